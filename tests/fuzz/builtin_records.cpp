// Input files of the seven built-in formats: the first byte picks the
// format and the output kind, the second the code page (or, past the four
// pages and none, the page the file itself names or shows, as the dialog
// preselects it), the rest is the file. Whatever the input, every bank file
// written holds ISO-8859-2 text only: no byte 0x80-0x9F, no control code.
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "bank_text.h"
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
    const int page = data[1] % 6;
    if (page < 5)
        u.WybierzKodowanie = [page](const QString&) { return page; };
    const WynikKonwersjiWbudowanej w = KonwertujPlikWbudowany(in, dir.filePath(QStringLiteral("wy.txt")), u);
    fuzzinput::SprawdzTekstBanku(w.plikWyjsciowy);
    fuzzinput::SprawdzTekstBanku(w.plikUS);
    return 0;
}
