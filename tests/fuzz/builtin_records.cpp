// Input files of the seven built-in formats: the first byte picks the
// format and the output kind, the second the code page, the rest is the file.
// Whatever the input, no byte 0x80-0x9F (a C1 control to the bank) is
// written into a bank file.
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "convert/builtin_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("we.dat"));
    std::ofstream(in.toStdString(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = 1 + data[0] % 7;
    u.plikElixir = (data[0] / 7) % 2 == 1;
    u.NA_WN = "Firma";
    u.UL_WN = "Polna 1";
    u.PT_WN = "00-950 Warszawa";
    u.Separator = (data[0] & 0x80) ? "#|" : "";
    const int page = data[1] % 5;
    u.WybierzKodowanie = [page](const QString&) { return page; };
    const WynikKonwersjiWbudowanej w = KonwertujPlikWbudowany(in, dir.filePath(QStringLiteral("wy.txt")), u);
    for (const QString& plik : {w.plikWyjsciowy, w.plikUS}) {
        if (plik.isEmpty())
            continue;
        std::ifstream f(plik.toStdString(), std::ios::binary);
        for (char c; f.get(c);)
            if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F)
                std::abort();
    }
    return 0;
}
