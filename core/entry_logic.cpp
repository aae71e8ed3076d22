/*
 * Implements the window-free rules of the order entry window: fixed combo lists, mapping a stored
 * operation code to the type combo's index, lookups in the KontaZUS account table by a 0..3 title
 * index, checks run on leaving a field that return messages instead of throwing, per-key filters
 * and the list of required controls. No function keeps state; each works only on its arguments,
 * the shared KontaZUS table and the upper-casing and identifier-checksum helpers. TytulZRachunku,
 * RachunekPrzyZmianieTypu and RachunekTytulu all use the same title index. The flag TypSM computes
 * is the one NumeryDeklaracji and BladNumeruDeklaracji both take.
 */
#include "core/entry_logic.h"

#include "core/brumo_tools.h"
#include "core/validation.h"

#include <charconv>

namespace wpis {

namespace {

bool zawiera(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

// A whole decimal number with an optional sign; nothing else.
std::optional<int> liczba(std::string_view s)
{
    // from_chars does not accept a leading '+', so it is dropped here first; a '-' is left for
    // from_chars to parse.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Empty text, an out-of-range value or trailing characters all give nullopt. For example,
    // "12a" stops parsing at 'a', so p falls short of the end.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::string dwieCyfry(int n)
{
    std::string s = std::to_string(n);
    // Only 0..9 gain a leading zero: 7 becomes "07", while 12 and 123 stay as they are.
    return n < 10 ? "0" + s : s;
}

char pierwszy(std::string_view s)
{
    // '\0' for empty text matches no case letter in the callers' switches, so an empty selection
    // falls to their default branch.
    return s.empty() ? '\0' : s.front();
}

} // namespace

std::vector<std::string> PozycjeTypuPrzelewu()
{
    return {"Przelew", "Wynagrodzenie",
            "Sk\xB3"
            "adka ZUS",
            "Przelew na Urz\xB9"
            "d Skarbowy"};
}

int TypZKodu(std::optional<int> SO)
{
    if (!SO)
        return kBrak;
    switch (*SO) {
    case 43:
        return kPrzelew;
    case 60:
        return kWynagrodzenie;
    case 340:
        return kZUS;
    case 342:
        return kUS;
    default:
        return kBrak;
    }
}

std::vector<std::string> PozycjeTytuluPlatnosci()
{
    return {"Sk\xB3"
            "adka z tyt. Ubezpiecze\xF1 Spo\xB3"
            "ecznych (51)",
            "Sk\xB3"
            "adka z tyt. Ubezpieczenia Zdrowotnego. (52)",
            "Sk\xB3"
            "adka z tyt. Funduszu Pracy i F.G.\x8C.P.  (53)",
            "Sk\xB3"
            "adka z tyt. Funduszu Emerytur Pomostowych (54)"};
}

std::vector<std::string> PozycjeTypuWplaty()
{
    return {"A - dodatkowa op\xB3"
            "ata za b\xB3"
            "edy p\xB3"
            "atnika",
            "B - dodatkowa op\xB3"
            "ata za b\xB3"
            "edy instytucji obs\xB3uguj\xB9"
            "cej wp\xB3"
            "aty",
            "D - p\xB3"
            "atnik wp\xB3"
            "aca op\xB3"
            "at\xEA dodatkow\xB9 wymierzon\xB9 przez ZUS",
            "E - wp\xB3"
            "ata dotyczy koszt\xF3w egzekucyjnych",
            "M - wp\xB3"
            "ata dotyczy sk\xB3"
            "adki za okres d\xB3u\xBFszy ni\xBF jeden miesi\xB9"
            "c",
            "S - wp\xB3"
            "ata dotyczy sk\xB3"
            "adki za jeden miesi\xB9"
            "c",
            "T - p\xB3"
            "atnik uzyska\xB3 zgod\xEA na odroczenie terminu p\xB3"
            "atno\x9C"
            "ci",
            "U - p\xB3"
            "atnik dokonuje wp\xB3"
            "aty w ramach uk\xB3"
            "adu ratalnego"};
}

std::vector<std::string> PozycjeTypuDokumentu(bool zus, bool nusp)
{
    const std::string dowod = "1 - Dow\xF3"
                              "d osobisty";
    if (!zus)
        return {"P - PESEL", "N - NIP", dowod, "2 - Paszport", "3 - Inny dokument"};
    // For a ZUS order the list starts with REGON and always ends with the " brak" item, so NUSP,
    // when allowed, is inserted just before it and moves that last item's index up by one.
    std::vector<std::string> v{"R - REGON", "P - PESEL", dowod, "2 - Paszport"};
    if (nusp)
        v.push_back("N - NUSP");
    v.push_back(" brak");
    return v;
}

Etykiety EtykietyDokumentu(bool zus)
{
    if (zus)
        return {"Typ drugiego identyfikatora p\xB3"
                "atnika",
                "Drugi identyfikator p\xB3"
                "atnika"};
    return {"Typ identyfikatora dokumentu", "Identyfikator dokumentu"};
}

int TytulZRachunku(std::string_view rachunek)
{
    // Spaces are removed first, so an account typed or shown in groups still matches the unbroken
    // forms stored in KontaZUS.
    const std::string bez = UsunSpacjeProste(rachunek);
    for (int i = 0; i < 4; ++i) {
        const KontoZUS& k = KontaZUS[i];
        // Titles are tried in order 0..3 and the first hit wins. An empty stary is skipped because
        // find of an empty string always succeeds, which would match every text.
        if (zawiera(bez, k.cyfry) || (*k.stary && zawiera(bez, k.stary)))
            return i;
    }
    return -1;
}

std::string RachunekPrzyZmianieTypu(int tytul)
{
    if (tytul < 0 || tytul > 3)
        return {};
    const KontoZUS& k = KontaZUS[tytul];
    // Falls back to the grouped form when the title has no compact form.
    return *k.kompaktowy ? k.kompaktowy : k.grupowany;
}

std::string RachunekTytulu(int tytul)
{
    if (tytul < 0 || tytul > 3)
        return {};
    return KontaZUS[tytul].grupowany;
}

std::string DomyslnyOkres(const QDate& dzis)
{
    // January gives month 0, which rolls back to December of the previous year. March 2015 goes
    // straight through as "032015".
    int miesiac = dzis.month() - 1;
    int rok = dzis.year();
    if (miesiac == 0) {
        miesiac = 12;
        --rok;
    }
    return dwieCyfry(miesiac) + std::to_string(rok);
}

bool TypSM(std::string_view typWplaty)
{
    const char c = pierwszy(typWplaty);
    return c == 'S' || c == 'M';
}

std::vector<std::string> NumeryDeklaracji(bool sm)
{
    if (!sm)
        return {"01", "40", "51", "70", "80"};
    std::vector<std::string> v;
    // Builds 88 items, 1..89 without 50, the same range BladNumeruDeklaracji accepts for S and M.
    for (int i = 1; i <= 89; ++i)
        if (i != 50)
            v.push_back(dwieCyfry(i));
    return v;
}

std::vector<std::string> BledyDeklaracji(std::string_view d)
{
    std::vector<std::string> bledy;
    // Either part of the MMRRRR text may be missing. The two checks run independently, so a text
    // bad in both parts gets two messages, the year's first.
    const auto [miesiac, rok] = CzytajOkresDeklaracji(d);
    if (!rok || *rok < 1990 || *rok > 2050)
        bledy.push_back("B\xB3\xEA"
                        "dny rok w deklaracji");
    if (!miesiac || *miesiac < 1 || *miesiac > 12)
        bledy.push_back("B\xB3\xEA"
                        "dny miesi\xB9"
                        "c w deklaracji");
    return bledy;
}

std::optional<std::string> BladNumeruDeklaracji(std::string_view numer, bool sm)
{
    // One parser serves both lists, so "1", "01" and "+1" all count as 01; only the numeric value
    // is compared.
    const auto n = liczba(numer);
    if (sm) {
        if (!n || *n < 1 || *n > 89 || *n == 50)
            return "B\xB3\xEA"
                   "dny numer deklaracji. Oczekiwana warto\x9C\xE6 z zakresu 01 - 49 lub 51 - 89";
        return std::nullopt;
    }
    if (!n || (*n != 1 && *n != 40 && *n != 51 && *n != 70 && *n != 80))
        return "B\xB3\xEA"
               "dny numer deklaracji. Oczekiwana warto\x9C\xE6: 01,40,51,70 lub 80";
    return std::nullopt;
}

std::optional<std::string> BladNIP(std::string_view nip)
{
    // An empty NIP produces no message here.
    if (!nip.empty() && !SprawdzNIP(nip))
        return "B\xB3\xEA"
               "dny NIP";
    return std::nullopt;
}

std::optional<std::string> BladNumeruDokumentu(std::string_view pozycja, std::string_view numer)
{
    switch (pierwszy(pozycja)) {
    case 'N':
        // Any item starting with 'N' reaches this case, but only one whose upper-cased text
        // contains NIP is checked, so the NUSP item passes unchecked.
        if (zawiera(DuzeLitery(pozycja), "NIP") && !SprawdzNIP(numer))
            return "B\xB3\xEA"
                   "dny NIP!";
        break;
    case 'P':
        // PESEL and REGON are checked whatever else the item says, and an empty number goes
        // through the same check.
        if (!SprawdzPESEL(numer))
            return "B\xB3\xEA"
                   "dny pesel!";
        break;
    case 'R':
        if (!SprawdzREGON(numer))
            return "B\xB3\xEA"
                   "dny REGON!";
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> BladRachunku(std::string_view rachunek, bool wymaganyNRB)
{
    if (rachunek.empty())
        return std::nullopt;
    if (wymaganyNRB) {
        // When NRB is required, only this standard check runs and the detailed codes below are not
        // consulted.
        if (!SprawdzRachunek(rachunek, false))
            return "b\xB3\xEA"
                   "dna liczba kontrolna rachunku NRB\nlub rachunek niezgodny ze standardem NRB";
        return std::nullopt;
    }
    // KodBleduRachunku's codes 1, 2 and 3 each have their own message; any other code passes.
    switch (KodBleduRachunku(rachunek)) {
    case 1:
        return "B\xB3\xEA"
               "dna liczba kontrolna rachunku";
    case 2:
        return "B\xB3\xEA"
               "dny numer banku";
    case 3:
        return "B\xB3\xEA"
               "dny numer starego rachunku Velorn";
    default:
        return std::nullopt;
    }
}

std::string FormatRachunku(std::string_view rachunek)
{
    // Text that is empty or fails the check is returned exactly as typed, so the user's input is
    // not rearranged.
    if (rachunek.empty() || !SprawdzRachunek(rachunek, false))
        return std::string(rachunek);
    // The account is reduced by TylkoZnaki before FormatujRachunek regroups it, so the output
    // layout does not depend on how it was typed.
    return FormatujRachunek(TylkoZnaki(rachunek));
}

bool NazwaUrzeduSkarbowego(std::string_view nazwa)
{
    // The save-time check knows the name without the diacritic as well.
    const std::string d = DuzeLitery(nazwa);
    return (zawiera(d,
                    "URZ\xA5"
                    "D")
            || zawiera(d, "URZAD"))
        && zawiera(d, "SKARBOWY");
}

std::string HintUrzeduSkarbowego()
{
    return "Dla przelewu na Urz\xB9"
           "d Skarbowy nale\xBFy wybra\xE6 Typ operacji: Przelew na Urz\xB9"
           "d Skarbowy";
}

std::string OczyscSymbol(std::string_view symbol)
{
    std::string s;
    // Upper-casing comes before the filter, so lower-case letters end up upper-cased in the
    // symbol.
    for (char c : DuzeLitery(symbol))
        if (c != ':' && c != '"' && c != '|' && c != ' ')
            s += c;
    return s;
}

std::string BezMyslnikow(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (c != '-')
            s += c;
    return s;
}

std::vector<std::string> LataOkresu(const QDate& dzis)
{
    std::vector<std::string> v;
    for (int r = dzis.year() - 10; r <= dzis.year() + 10; ++r)
        v.push_back(dwieCyfry(((r % 100) + 100) % 100));
    return v;
}

PodzialOkresu PodzialDlaTypu(std::string_view litera)
{
    // numery sizes the first part and miesiace the second. 'D' gives 01..04 plus a month 01..12,
    // and 'J' gives 01..31 plus a month. 'K', 'M' and 'P' give only the first part, 'R' gives
    // neither, and any other letter hides both and gives an empty hint.
    switch (pierwszy(litera)) {
    case 'D':
        return {4, 12, "Dekada"};
    case 'J':
        return {31, 12, "Dzie\xF1"};
    case 'K':
        return {4, 0, "Kwarta\xB3"};
    case 'M':
        return {12, 0,
                "Miesi\xB9"
                "c"};
    case 'P':
        return {2, 0, "P\xF3\xB3rocze"};
    case 'R':
        return {0, 0, "Rok"};
    default:
        return {0, 0, ""};
    }
}

std::vector<std::string> DwucyfroweDo(int n)
{
    std::vector<std::string> v;
    // An n of 0 or less gives an empty list.
    for (int i = 1; i <= n; ++i)
        v.push_back(dwieCyfry(i));
    return v;
}

std::string KodOkresu(std::string_view rok, std::string_view typ, std::string_view nr, std::string_view miesiac)
{
    std::string s(rok);
    // Parts are joined with no separator or padding, so the code's layout depends on the widths
    // the parts already have: "15", "M", "03", "" gives "15M03".
    s.append(typ).append(nr).append(miesiac);
    return s;
}

bool PoleWymagane(std::string_view k, int typ, std::string_view typWplaty, std::string_view typDokumentu)
{
    const bool zus = typ == kZUS;
    const bool us = typ == kUS;
    // These five controls are required for every type, kBrak included.
    if (k == "DBEdit1" || k == "DBEdit6" || k == "DBLookupComboBox1" || k == "DBEdit4" || k == "DBEdit5")
        return true;
    if (k == "DBEdit3" || k == "NIP")
        return zus;
    if (k == "TytPlatn" || k == "TypWpl")
        return zus || us;
    if (k == "TypDokum" || k == "SYmbol")
        return us;
    // A contribution checks the number of a PESEL or a REGON only.
    if (k == "NrDokum") {
        const char d = pierwszy(typDokumentu);
        // A tax-office order always needs the number. A ZUS order needs it only when the
        // identifier item starts with P or R, so an empty identifier item leaves it optional.
        return us || (zus && (d == 'P' || d == 'R'));
    }
    // The period of an additional fee (D, E) may stay empty.
    if (k == "Deklaracja") {
        const char w = pierwszy(typWplaty);
        // Every type other than ZUS needs the period. An empty payment item counts as neither D
        // nor E, so ZUS also needs it then.
        return !(zus && (w == 'D' || w == 'E'));
    }
    if (k == "Deklaracja1")
        return true;
    if (k == "DBEdit2")
        return !TypSM(typWplaty);
    // The four parts of the tax period; a part the period's type does not use is hidden.
    if (k == "OKRok" || k == "OKTyp" || k == "OKre1" || k == "OKre2")
        return us;
    return false;
}

bool PrzepuscZnak(Filtr f, unsigned char znak, const StanEdycji& e)
{
    if (znak < 32)
        return true;
    // The year filter returns before FiltrKlawisza, so its keys never go through the shared key
    // filter.
    if (f == Filtr::Rok)
        return znak == ' ' || (znak >= '0' && znak <= '9');
    char c = static_cast<char>(znak);
    // FiltrKlawisza may change the byte in place; if it sets the byte to zero, the key is refused
    // whatever the filter.
    FiltrKlawisza(c);
    if (c == 0)
        return false;

    // The text as it would be without the selection the key replaces.
    std::string reszta = e.tekst;
    int kursor = e.kursor;
    // The selection is applied only when it starts inside the text. std::string::erase clips the
    // count at the end of the text, and the caret moves to the selection start.
    if (e.zaznOd >= 0 && e.zaznDl > 0 && e.zaznOd <= static_cast<int>(reszta.size())) {
        reszta.erase(static_cast<size_t>(e.zaznOd), static_cast<size_t>(e.zaznDl));
        kursor = e.zaznOd;
    }

    switch (f) {
    case Filtr::Wspolny:
        return true;
    case Filtr::Rachunek:
        return znak != ',';
    case Filtr::Symbol:
        return znak != ' ';
    case Filtr::TytulUS:
        // Length is measured after the selection is removed. Typing over 3 selected characters of
        // a full 40-character title therefore sees 37 and is accepted.
        return reszta.size() < 40;
    case Filtr::Deklaracja:
        return znak > 127 || (znak >= '0' && znak <= '9');
    case Filtr::Kwota: {
        // What an amount field takes at all: digits, sign and the comma.
        const bool cyfra = znak >= '0' && znak <= '9';
        if (!cyfra && znak != ',' && znak != '-' && znak != '+')
            return false;
        const size_t przecinek = reszta.find(',');
        // A second comma is refused unless the existing one lies inside the selection being
        // replaced.
        if (znak == ',')
            return przecinek == std::string::npos;
        // A digit after the comma passes only while fewer than two decimals exist: "12,5" takes
        // one more and "12,50" none. Digits typed before the comma are not limited.
        if (cyfra && przecinek != std::string::npos && kursor > static_cast<int>(przecinek))
            return reszta.size() - przecinek - 1 < 2;
        return true;
    }
    case Filtr::Rok:
        // Rok has already returned above; this case only completes the switch.
        break;
    }
    return true;
}

void KopiujDaneOdbiorcy(db::Table& z, db::Table& cel)
{
    for (const char* pole : {"ID", "NA", "UL", "PT", "TO"}) {
        const std::string v = z.field(pole).asString();
        // Empty strings are not written, so a payee field empty in z keeps whatever cel already
        // holds.
        if (!v.empty())
            cel.field(pole).setAsString(v);
    }
    const db::Field ko = z.field("KO");
    // A null or zero KO is skipped in the same way, keeping cel's amount.
    if (!ko.isNull() && !ko.asAmount().isZero())
        cel.field("KO").setAsAmount(ko.asAmount());
}

} // namespace wpis
