// A whole conversion driven by a foreign template file: the input's bytes up
// to the first form feed are WGS.cfg, the rest is the file to convert. Every
// template the file holds converts it (user templates read in every code
// page the user may choose and with none, built-in entries through their own
// converter), writing only into a temporary folder. Every bank file written
// holds ISO-8859-2 text only: no byte 0x80-0x9F, no control code.
#include <cstdint>
#include <string>
#include <string_view>

#include <QFile>
#include <QTemporaryDir>

#include "bank_text.h"
#include "convert/builtin_convert.h"
#include "convert/generic_converter.h"
#include "convert/template_file.h"
#include "core/brumo_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t ff = bytes.find('\f');
    const std::string_view cfg = bytes.substr(0, ff);
    const std::string_view wejscie = ff == std::string_view::npos ? std::string_view() : bytes.substr(ff + 1);

    static QTemporaryDir dir;
    const QString plik = dir.filePath(QStringLiteral("wejscie.txt"));
    {
        QFile f(plik);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(wejscie.data(), static_cast<qint64>(wejscie.size()));
    }

    const ListaLinii linie = LinieZBajtow(cfg);
    int ile = 0;
    for (const std::string& nazwa : NazwySekcji(linie)) {
        // A file of many sections converts with the first few only.
        if (++ile > 8)
            break;
        Szablon s;
        const WynikWczytania w = WczytajSzablon(linie, nazwa, s);
        if (!w.znaleziony)
            continue;
        // Outputs stay in the temporary folder whatever the file says.
        s.ustaw("Sciezka", "");
        if (const int format = IndeksWbudowanego(nazwa)) {
            UstawieniaKonwersjiWbudowanej u;
            u.FormatWbudowany = format;
            u.NA_WN = s.tekst("NA_WN");
            u.UL_WN = s.tekst("UL_WN");
            u.PT_WN = s.tekst("PT_WN");
            u.Separator = s.tekst("Separator");
            u.plikElixir = s.indeks("TypPliku") == 1;
            const WynikKonwersjiWbudowanej wynik
                = KonwertujPlikWbudowany(plik, dir.filePath(QStringLiteral("wynik")), u);
            fuzzinput::SprawdzTekstBanku(wynik.plikWyjsciowy);
            fuzzinput::SprawdzTekstBanku(wynik.plikUS);
            continue;
        }
        for (const int kodowanie : {0, 1, 2, 3, 4}) {
            UstawieniaKonwersji u;
            u.kodowanie = kodowanie;
            u.WymaganyNRB = kodowanie != 0;
            const WynikKonwersji wynik = KonwertujSzablonem(s, plik, u);
            fuzzinput::SprawdzTekstBanku(wynik.plikWynikowy);
        }
    }
    return 0;
}
