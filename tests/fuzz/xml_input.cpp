// XML payment files from outside: parsed, walked and turned into records.
// The streamed reader must give what a walk over the whole document gives:
// the same lines, or an error both ways. Both keep the program's rules: a
// NUL anywhere, a byte the declared page lacks and a mark that disagrees
// with the declaration refuse the file, wherever they stand.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "convert/builtin_input.h"

namespace {

// The lines of the "przelew" children of the root "przelewy", from the
// whole document; false when it is refused.
bool linieZDokumentu(std::string_view bytes, std::vector<std::string>& linie)
{
    try {
        xmldom::Document d;
        d.loadBytes(bytes);
        for (xmldom::Node c = d.node().firstChild(); c; c = c.nextSibling()) {
            if (!c.isElement() || c.name() != "przelewy")
                continue;
            for (xmldom::Node p = c.firstChild(); p; p = p.nextSibling()) {
                if (!p.isElement() || p.name() != "przelew")
                    continue;
                std::string l;
                for (int k = 0; k < 6; ++k) {
                    std::string v = p.childElement(kElementyXML[k]).text();
                    for (char& z : v)
                        if (z == '|')
                            z = ' ';
                    l += (k ? "|" : "") + v;
                }
                linie.push_back(l);
            }
        }
        const int n = LiczbaPrzelewowXML(d.node());
        for (int i = 1; i <= n && i <= 3; ++i)
            (void)WartoscElementuXML(d.node(), i, "tresc");
    } catch (const xmldom::XmlError&) {
        linie.clear();
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/fuzz_xml_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const bool ok = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (ok) {
        std::vector<std::string> strumien, dokument;
        const WynikWczytaniaPliku w = WczytajPlikXML(QString::fromLocal8Bit(path), strumien);
        const bool calosc = linieZDokumentu(std::string_view(reinterpret_cast<const char*>(data), size), dokument);
        // A document without payments is refused by the reader only.
        const bool zgodne = calosc && dokument.empty() ? !w.ok : w.ok == calosc && strumien == dokument;
        if (!zgodne)
            std::abort();
    }
    unlink(path);
    return 0;
}
