#pragma once
// The large exports the conversion benchmarks read, written into a folder
// once: a Windows-1250 export for a user template (a third of its lines
// bad), a UTF-8 one with its byte-order mark (every Polish letter, one line
// in fifty bad), a Windows-1250 ASCII file for the built-in converter (a
// third of its records bad) and an XML payment file; and the template and
// settings they are converted with. Size in MiB from WIRGO_BENCH_MIB (100 by
// default).
#include "convert/builtin_convert.h"
#include "convert/generic_converter.h"
#include "platform/codepage.h"
#include "tests/convert/semicolon_template.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

namespace benchconv {

inline int64_t rozmiarMiB()
{
    const char* env = std::getenv("WIRGO_BENCH_MIB");
    return env ? std::atoll(env) : 100;
}

// Writes `blok` again and again until the file holds the size asked for;
// a file already there is taken as it is.
inline QString plik(const QString& folder, const char* nazwa, const std::string& glowa, const std::string& blok,
                    const std::string& stopka)
{
    const QString p = QDir(folder).filePath(QLatin1String(nazwa));
    if (QFile::exists(p))
        return p;
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(glowa.data(), static_cast<qint64>(glowa.size()));
    for (int64_t n = 0; n < rozmiarMiB() * 1024 * 1024; n += static_cast<int64_t>(blok.size()))
        f.write(blok.data(), static_cast<qint64>(blok.size()));
    f.write(stopka.data(), static_cast<qint64>(stopka.size()));
    return p;
}

inline const std::string WN = "57187000060000000000000001";
inline const std::string MA = "67105014451000000000000003";

inline QString plikSzablonu(const QString& folder)
{
    std::string blok;
    for (int i = 0; i < 1000; ++i) {
        blok += "48109010140000000123456789;" + std::to_string(i % 997 + 1) + ",25;\"Kowalski\xB3\xF3; Jan\";"
            + "Faktura " + std::to_string(i) + "/2026 za us\xB3ugi\r\n";
        if (i % 3 == 0)
            blok += "12345;1,00;Z\xB3y rachunek;x\r\n";
    }
    return plik(folder, "szablon.csv", {}, blok, {});
}

inline QString plikUtf8(const QString& folder)
{
    std::string blok;
    for (int i = 0; i < 1000; ++i) {
        blok += "48109010140000000123456789;" + std::to_string(i % 997 + 1)
            + ",25;\"Gra\xBFyna \x8Cl\xB9ska-\xA3\xEA"
              "cka\";Faktura "
            + std::to_string(i) + "/2026 za \x9F\x72\xF3\x64\xB3o \xE6wiczenia\r\n";
        if (i % 50 == 0)
            blok += "PL12345;1,00;Z\xB3y rachunek;x\r\n";
    }
    return plik(folder, "utf8.csv", "\xEF\xBB\xBF", cp::cp1250ToUtf8(blok), {});
}

inline QString plikASCII(const QString& folder)
{
    std::string blok;
    for (int i = 0; i < 1000; ++i) {
        blok += "1;" + WN + ";" + MA + ";Jan Nowak;Warszawa;Le\x9Cna 5;00-001;" + std::to_string(i % 997 + 1)
            + ",50;;Czynsz " + std::to_string(i) + "\r\n";
        // A bad record every third line: the report grows with the input.
        if (i % 3 == 0)
            blok += "X;" + WN + ";" + MA + ";Jan;Warszawa;;;1,00;;x\r\n";
    }
    return plik(folder, "ascii.txt", {}, blok, {});
}

inline QString plikXML(const QString& folder)
{
    std::string blok;
    for (int i = 0; i < 1000; ++i)
        blok += "<przelew><rach_obc>" + WN + "</rach_obc><rachunek>" + MA + "</rachunek><kwota>"
            + std::to_string(1 + i % 5000) + ".25</kwota><nazwa>\xC5\x9Al\xC4\x85sk Sp. z o.o.</nazwa><tresc>Faktura "
            + std::to_string(i) + "</tresc><bank>10501445</bank></przelew>\n";
    return plik(folder, "przelewy.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy>\n", blok,
                "</przelewy>\n");
}

// The template of the Windows-1250 export, with a replacement rule that
// finds its text in every good line.
inline Szablon szablon()
{
    Szablon s = convfix::sredniki();
    s.SNazwa = "Bench";
    s.ZamianaZnakow = {{"", "", "4", "us\xB3ugi", "uslugi"}};
    return s;
}

inline Szablon szablonUtf8()
{
    Szablon s = convfix::sredniki();
    s.SNazwa = "Bench";
    return s;
}

inline UstawieniaKonwersjiWbudowanej wbudowany(int format)
{
    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = format;
    u.NA_WN = "Firma";
    u.UL_WN = "Polna 1";
    u.PT_WN = "00-950 Warszawa";
    u.WybierzKodowanie = [](const QString&) { return 2; };
    return u;
}

} // namespace benchconv
