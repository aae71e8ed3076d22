// The template converter's input: every line of a foreign file goes through
// the skip and replacement rules, the field cutting, the account and the
// amount, with a separated and a fixed-column template, read in every code
// page the user may choose (columns of UTF-8 count characters).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/generic_converter.h"
#include "convert/template_fields.h"

namespace {

// Builds one of two templates on a fresh default: fields cut at ';' with '"' quotes, or fixed
// column ranges. Both take the amount from one field and carry skip and replacement rules, some
// with 8-bit bytes.
Szablon szablon(bool separator)
{
    Szablon s;
    NowySzablon(s);
    s.ustaw("RachunekWinien", "03187000060000000012345678");
    s.zaznacz("CzySeparator", separator);
    s.ustaw("Separator", ";");
    s.ustaw("Cudzyslow", "\"");
    s.zaznacz("CzyKwotaW1Polu", true);
    s.ustaw("SEP_KO", ",");
    if (separator) {
        s.zaznacz("CzyRachW1Polu", true);
        s.ustaw("NP_ID", "1");
        s.ustaw("NP_KO", "2");
        s.ustaw("NP_NA", "3");
        s.ustaw("NP_TO", "4");
        s.PomijajLinie = {{"", "", "5", "x"}, {"2", "9", "", "#"}, {"3", "40", "", "\xB9"}};
        s.ZamianaZnakow = {{"", "", "3", "  ", " "}, {"", "", "", "a", "aa"}, {"", "", "4", "\x84", "\x9C"}};
    } else {
        s.ustaw("OD_ID_LK", "1");
        s.ustaw("DO_ID_LK", "2");
        s.ustaw("OD_ID_NO", "3");
        s.ustaw("DO_ID_NO", "10");
        s.ustaw("OD_ID_RA", "11");
        s.ustaw("DO_ID_RA", "26");
        s.ustaw("OD_KO", "28");
        s.ustaw("DO_KO", "37");
        s.ustaw("KO_miejsc_po_przec", "3");
        // Clears the ',' set above, for the fixed-column template only.
        s.ustaw("SEP_KO", "");
        s.ustaw("OD_NA", "39");
        s.ustaw("DO_NA", "200");
        s.ustaw("Zapisz1_1", "True");
        s.ZamianaZnakow = {{"5", "30", "", "0", ""}, {"1", "1", "", "\t", "    "}, {"39", "60", "", "\xA3", "L"}};
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const Szablon separowany = szablon(true);
    static const Szablon kolumny = szablon(false);
    for (const Szablon* s : {&separowany, &kolumny}) {
        for (const int strona : {0, 1, 2, 3, 4}) {
            // Code pages 1 and 3 also switch the file type to index 1, so both file types are
            // tried.
            const bool elixir = strona % 2 == 1;
            Szablon t = *s;
            t.ustawIndeks("TypPliku", elixir ? 1 : 0);
            UstawieniaKonwersji u;
            u.kodowanie = strona;
            // The fixed date keeps a run repeatable whatever day it runs on.
            KonwerterSzablonu k(t, u, QDate(2026, 3, 5));
            std::vector<std::string> w, r;
            size_t start = 0;
            // The "<=" also feeds the empty piece after a final '\n', and one empty line for empty
            // input: "a\n" gives "a", then "" with start 2 and end 2, then start 3 ends the loop.
            while (start <= bytes.size()) {
                size_t end = bytes.find('\n', start);
                if (end == std::string_view::npos)
                    end = bytes.size();
                k.linia(bytes.substr(start, end - start), w, r);
                start = end + 1;
            }
            (void)k.glowa(QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
            (void)k.stopka();
            (void)k.koniecRaportu();
        }
    }
    (void)LiczbaPol(",", bytes, "'");
    (void)KwotaSzablonu(true, bytes, {}, {}, ".", "2");
    return 0;
}
