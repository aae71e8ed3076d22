// Input files of the seven built-in formats: the first byte picks the
// format and the output kind, the second the code page, the rest is the file.
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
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
    (void)KonwertujPlikWbudowany(in, dir.filePath(QStringLiteral("wy.txt")), u);
    return 0;
}
