/*
 * Window-free rules for the counterparties grid: column lists, sort index names, state captions,
 * the delete question, a forward search over all fields, the search history and PS/VXY conversion.
 * The search relies on TekstSzukany and PoleZawiera, and the converters on NumerNaVXY and
 * KodNaNumer.
 */
#include "core/counterparties_logic.h"

#include "core/brumo_tools.h"
#include "core/search_text.h"
#include "platform/codepage.h"

#include <algorithm>
#include <charconv>

namespace kontr {

std::vector<db::Column> KolumnyKontrahentow(bool opcjaPA)
{
    std::vector<db::Column> k{
        {"NA", cp::q("Nazwa kontrahenta"), 180},
        {"ID", cp::q("Numer rachunku bankowego"), 220},
        {"UL", cp::q("Ulica i numer lokalu"), 150},
        {"PT", cp::q("Kod pocztowy i miejscowo\x9C\xE6"), 150},
        {"TO", cp::q("Domy\x9Clny tytu\xB3 operacji"), 180},
        {"KO", cp::q("Domy\x9Clna kwota"), 90},
    };
    if (opcjaPA) {
        k.push_back({"PA", cp::q("Parametry"), 90});
        k.push_back({"ND", cp::q("Numer PS"), 90});
    }
    return k;
}

std::string IndeksSortowania(int wybor)
{
    switch (wybor) {
    case 1:
        return "adr";
    case 2:
        return "rach";
    default:
        return "nazw";
    }
}

std::string TytulStanu(db::State stan)
{
    switch (stan) {
    case db::State::Edit:
        return "Modyfikacja danych kontrahenta";
    case db::State::Insert:
        return "Dodawanie nowego kontrahenta";
    case db::State::Browse:
    case db::State::Inactive:
        // Browse, Inactive and any other value fall through to the browsing caption.
        break;
    }
    return "Przegl\xB9"
           "danie bazy kontrahent\xF3w";
}

std::string PytanieUsuniecia(int n)
{
    if (n < 2)
        return "Czy chcesz usun\xB9\xE6 zaznaczon\xB9 pozycj\xEA?";
    const int j = n % 10;
    const int d = n % 100;
    // 24 takes the "zaznaczone pozycje" form, but 14 does not.
    const bool kilka = j >= 2 && j <= 4 && (d < 12 || d > 14);
    return "Czy chcesz usun\xB9\xE6 " + std::to_string(n) + (kilka ? " zaznaczone pozycje?" : " zaznaczonych pozycji?");
}

std::optional<Trafienie> Szukaj(const db::Table& t, std::string_view tekst)
{
    const int ile = t.recordCount();
    if (tekst.empty() || ile == 0)
        return std::nullopt;
    const std::string szukany = TekstSzukany(tekst);
    // With 10 rows and the cursor on row 4, the scan starts at row 5. On row 10 it starts at row
    // 10, so the last row is searched again. The callback returns false to stop at the first hit.
    const int od = std::min(t.recNo() + 1, ile);
    std::optional<Trafienie> wynik;
    t.scan(od, [&](const db::Row& r) {
        for (int i = 0; i < r.fieldCount(); ++i) {
            if (PoleZawiera(r.value(i), szukany)) {
                wynik = Trafienie{r.recNo(), i};
                return false;
            }
        }
        return true;
    });
    return wynik;
}

std::string NieZnaleziono(std::string_view tekst)
{
    return "Nie znaleziono ci\xB9gu: " + std::string(tekst);
}

void DodajDoHistorii(std::vector<std::string>& historia, const std::string& tekst)
{
    // Whole byte strings are compared, so a text differing only in case is added as a new entry.
    for (const auto& h : historia)
        if (h == tekst)
            return;
    historia.insert(historia.begin(), tekst);
}

std::optional<std::string> PSnaVXY(std::string_view ps)
{
    std::string_view s = ps;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int n = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // "+12" gives NumerNaVXY(12). "", "+", "12a" and numbers too big for int give nothing, while
    // from_chars also accepts a leading minus.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return NumerNaVXY(n);
}

std::string VXYnaPS(std::string_view vxy)
{
    std::string s(vxy);
    // Erasing from the back keeps the earlier positions in place, so "1A2B3C" becomes "ABC".
    if (s.size() == 6) {
        s.erase(4, 1);
        s.erase(2, 1);
        s.erase(0, 1);
    }
    if (s.size() != 3)
        return {};
    return std::to_string(KodNaNumer(s));
}

} // namespace kontr
