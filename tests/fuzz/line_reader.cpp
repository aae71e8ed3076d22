// The line reader of foreign files: the first byte picks the piece size, the
// rest is the file. Its lines must equal those of a plain split of the whole
// text at CR LF, LF and CR (a byte-order mark at the start dropped),
// whatever the pieces cut.
#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/line_reader.h"

namespace {

std::vector<std::string> wzor(std::string_view t)
{
    if (t.substr(0, 3) == "\xEF\xBB\xBF")
        t.remove_prefix(3);
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' || t[i] == '\n') {
            out.emplace_back(t.substr(start, i - start));
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < t.size())
        out.emplace_back(t.substr(start));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 kawalek = 1 + data[0] % 16;
    const std::string_view tresc(reinterpret_cast<const char*>(data) + 1, size - 1);
    QByteArray bajty(tresc.data(), static_cast<qsizetype>(tresc.size()));
    QBuffer b(&bajty);
    if (!b.open(QIODevice::ReadOnly))
        std::abort();
    CzytnikLinii c(b, kawalek);
    std::vector<std::string> linie;
    for (std::string_view l; c.nastepna(l);)
        linie.emplace_back(l);
    if (c.blad() || linie != wzor(tresc) || c.przeczytane() != static_cast<qint64>(tresc.size()))
        std::abort();
    return 0;
}
