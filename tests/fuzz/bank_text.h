#pragma once
// What every bank file a conversion writes must hold, whatever its input:
// ISO-8859-2 text in lines ended by CR LF, so no byte 0x80-0x9F (a C1
// control to the bank) and no other control code (a TAB, a NUL, DEL).
#include <QString>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzzinput {

// Stops the run at the first byte a bank file may not hold; an empty name
// (no file written) passes.
inline void SprawdzTekstBanku(const QString& plik)
{
    if (plik.isEmpty())
        return;
    std::ifstream f(plik.toStdString(), std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        const bool koniecLinii
            = (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') || (c == '\n' && i > 0 && b[i - 1] == '\r');
        if ((c < 0x20 && !koniecLinii) || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            std::abort();
    }
}

} // namespace fuzzinput
