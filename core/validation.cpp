/*
 * Checks an order row and an own-account row before they are posted, gathering one message line
 * per problem. BazadBeforePost copies the entry window's data into the row when editing from the
 * form, stamps the current date and time, sets the operation code, then runs the general checks
 * and the recipient-account, social-insurance and tax helpers, which all append to one vector. A
 * row with errors gets Zapis "N", and a notice is built only when the row was marked "T" and
 * edited from the form. RachunkiBeforePost checks an own account the same way and fills empty
 * fields with defaults. RachunkiAfterInsert marks each newly inserted account "T".
 */
#include "core/validation.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace {

// Texts are Windows-1250 bytes.
constexpr const char* kNaglowekBledow = "Operacja nie b\xEA"
                                        "dzie zapisana do pliku z powodu niepe\xB3nych lub b\xB3\xEA"
                                        "dnych danych:";
constexpr const char* kNaglowekUwagi = "UWAGA:";
constexpr const char* kOstrzezenieUS = "pr\xF3"
                                       "ba wykonania przelewu na Urz\xB9"
                                       "d Skarbowy jako zwyk\xB3y przelew -\n   operacja mo\xBF"
                                       "e zosta\xE6 odrzucona przez bank!";
constexpr const char* kTytulZUS = "Przelew na ZUS";

// The payment types of a social-insurance order (first letters of the entry
// window's items).
constexpr std::string_view kTypyWplat = "ABDEMSTU";

bool zawiera(std::string_view text, std::string_view what)
{
    return text.find(what) != std::string_view::npos;
}

// A strict decimal integer: optional sign, then digits only. Anything else
// (blanks, hex forms, an empty text) is not a whole number.
std::optional<int64_t> liczbaCalkowita(std::string_view s)
{
    size_t i = 0;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        minus = s[i] == '-';
        ++i;
    }
    // A lone sign is refused, and so are more than 18 digits, which keeps v below 10^18 so it
    // cannot overflow int64_t. Example: "-07" gives -7 and "+" gives nullopt.
    if (i == s.size() || s.size() - i > 18)
        return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return minus ? -v : v;
}

// An empty item gives an empty string, because substr(0, 1) at the end of a string is allowed.
std::string pierwszyZnak(const std::string& item)
{
    return item.substr(0, 1);
}

// Each line follows the header after a carriage return and " - ", e.g. header, "\r - a", "\r - b".
std::string zLiniami(const char* naglowek, const std::vector<std::string>& lines)
{
    std::string text = naglowek;
    for (const auto& line : lines)
        text += "\r - " + line;
    return text;
}

// The data the entry window gives: own account, type, ZUS and tax fields.
void przejmijZFormularza(TPrzelew& row, const EntryContext& ctx)
{
    // Nr_r is overwritten only when the form gives one, and the earlier value stays otherwise.
    if (ctx.Nr_r)
        row.Nr_r = *ctx.Nr_r;

    // Type 2 gives ZS "T", type 3 gives "U", and any other value gives "N". A TytPlatn outside
    // 0..3 leaves ID unchanged.
    if (ctx.TypPrzelewu == 2) {
        row.ZS = "T";
        if (ctx.TytPlatn >= 0 && ctx.TytPlatn < 4)
            row.ID = KontaZUS[ctx.TytPlatn].grupowany;
    } else if (ctx.TypPrzelewu == 3) {
        row.ZS = "U";
        row.OK = ctx.OKRok + ctx.OKTyp + ctx.OKre1 + ctx.OKre2;
    } else {
        row.ZS = "N";
    }

    // NP is taken only when the typed NIP passes SprawdzNIP, so a bad entry leaves the earlier NP
    // in place.
    if (SprawdzNIP(ctx.NIP))
        row.NP = TylkoZnaki(ctx.NIP);

    if (ctx.TypDokum) {
        row.TD = pierwszyZnak(*ctx.TypDokum);
        if (row.TD == "P" || row.TD == "R")
            row.ND = TylkoZnaki(ctx.NrDokum);
    }

    // A missing TypWpl gives a single blank, which sprawdzZUS then rejects because a blank is not
    // one of kTypyWplat.
    row.TW = ctx.TypWpl ? pierwszyZnak(*ctx.TypWpl) : std::string(" ");
}

void ustawKodOperacji(TPrzelew& row, const EntryContext& ctx)
{
    // Indexed by TypPrzelewu: 0 kPrzelew, 1 kWynagrodzenie, 2 kZUS, 3 kUS. Any other value leaves
    // SO as it was.
    static constexpr int kKody[4] = {kPrzelew, kWynagrodzenie, kZUS, kUS};
    if (ctx.TypPrzelewu >= 0 && ctx.TypPrzelewu < 4)
        row.SO = kKody[ctx.TypPrzelewu];
}

void sprawdzRachunekOdbiorcy(const TPrzelew& row, std::vector<std::string>& e)
{
    if (UsunSpacjeProste(row.ID).size() > 36)
        e.push_back("rachunek za d\xB3ugi (>36 znak\xF3w)");
    // With WymaganyNRB set, only the SprawdzRachunek test runs and the KodBleduRachunku codes are
    // skipped.
    if (app().WymaganyNRB) {
        if (!SprawdzRachunek(row.ID, false))
            e.push_back("b\xB3\xEA"
                        "dna liczba kontrolna rachunku NRB lub rachunek niezgodny ze standardem NRB");
        return;
    }
    // Codes 1 to 3 each add one line, and any other code adds nothing.
    switch (KodBleduRachunku(row.ID)) {
    case 1:
        e.push_back("b\xB3\xEA"
                    "dna liczba kontrolna rachunku");
        break;
    case 2:
        e.push_back("b\xB3\xEA"
                    "dny numer banku");
        break;
    case 3:
        e.push_back("b\xB3\xEA"
                    "dny numer starego rachunku Velorn");
        break;
    default:
        break;
    }
}

// One line per ZUS account the payee account holds. Blanks are ignored in
// every form, so an old number typed with a blank is caught as well.
void sprawdzZwyklyNaZUS(const TPrzelew& row, std::vector<std::string>& e)
{
    const std::string bezSpacji = UsunSpacjeProste(row.ID);
    for (const auto& k : KontaZUS) {
        // The guard on an empty old number is needed because find of an empty text matches at
        // position 0, which would flag every account.
        const bool stary = *k.stary && zawiera(bezSpacji, k.stary);
        // An account that matches several entries gets the same line once per match.
        if (zawiera(bezSpacji, k.cyfry) || stary)
            e.push_back("nie mo\xBFna wykona\xE6 zwyk\xB3"
                        "ego przelewu na ZUS");
    }
}

void sprawdzZUS(TPrzelew& row, std::vector<std::string>& e)
{
    if (row.PT.empty())
        e.push_back("brak kodu i miasta");
    if (row.TW.size() != 1 || !zawiera(kTypyWplat, row.TW))
        e.push_back("nie wybrano typu wp\xB3"
                    "aty");
    if (!SprawdzNIP(row.NP))
        e.push_back("b\xB3\xEA"
                    "dny NIP");
    if (row.TD == "P" && (row.ND.empty() || !SprawdzPESEL(row.ND)))
        e.push_back("b\xB3\xEA"
                    "dny PESEL");
    if (row.TD == "R" && (row.ND.empty() || !SprawdzREGON(row.ND)))
        e.push_back("b\xB3\xEA"
                    "dny REGON");
    // Document type "N" is refused unless OpcjaNUSP is set.
    if (!app().OpcjaNUSP && row.TD == "N")
        e.push_back("b\xB3\xEA"
                    "dny typ dokumentu");
    // An empty account has its own line already.
    if (!row.ND.empty() && !row.ID.empty()) {
        const std::string bezSpacji = UsunSpacjeProste(row.ID);
        bool znany = false;
        for (const auto& k : KontaZUS)
            znany = znany || (*k.stary && row.ID == k.stary) || bezSpacji == k.cyfry;
        if (!znany)
            e.push_back("b\xB3\xEA"
                        "dny rachunek ZUS (nie wybrano tytulu wplaty)");
    }

    // An additional fee may go without a period; one that is given goes to
    // the bank, so it is checked as any other.
    const bool dodatkowa = row.TW == "D" || row.TW == "E";
    // The period is checked for every type but D and E. For those two it is checked only when D1
    // is given, e.g. TW "D" with an empty D1 skips the period checks.
    const bool zOkresem = !dodatkowa || !row.D1.empty();
    if (zOkresem && row.D1.size() != 6)
        e.push_back("b\xB3\xEA"
                    "dna deklaracja");

    // An empty TW already has its own line, and the checks that depend on the type are skipped.
    if (row.TW.empty())
        return;
    if (zOkresem) {
        // Month comes from the first two characters and year from the next four, e.g. "031999"
        // gives month 3 and year 1999.
        const auto [miesiac, rok] = CzytajOkresDeklaracji(row.D1);
        // D and E need a year from 1999 to 2050, and other types need one from 1990 to 2050.
        if (dodatkowa && (!rok || *rok <= 1998 || *rok > 2050))
            e.push_back("b\xB3\xEA"
                        "dny rok (<=1998) w deklaracji");
        if (!dodatkowa && (!rok || *rok < 1990 || *rok > 2050))
            e.push_back("b\xB3\xEA"
                        "dny rok w deklaracji");
        if (!miesiac || *miesiac < 1 || *miesiac > 12)
            e.push_back("b\xB3\xEA"
                        "dny miesi\xB9"
                        "c w deklaracji");
    }

    const bool skladkowa = row.TW == "S" || row.TW == "M";
    // S and M clear D3 so a leftover value is not posted. Every other type requires D3.
    if (skladkowa)
        row.D3.clear();
    else if (row.D3.empty())
        e.push_back("brak numeru decyzji/umowy/tytu\xB3u wykonawczego");

    // An empty D2 gives nullopt, which fails both branches below.
    const auto numer = row.D2.empty() ? std::nullopt : liczbaCalkowita(row.D2);
    if (skladkowa) {
        if (!numer || *numer <= 0 || *numer >= 90 || *numer == 50)
            e.push_back("b\xB3\xEA"
                        "dny numer deklaracji - oczekiwana warto\x9C\xE6 z zakresu 01-49 lub 51-89 ");
    } else {
        // For one, only the exact text "01" passes, while the other values compare numerically:
        // "1" is refused but "040" is accepted.
        const bool dobry = numer && (row.D2 == "01" || *numer == 40 || *numer == 51 || *numer == 70 || *numer == 80);
        if (!dobry)
            e.push_back("b\xB3\xEA"
                        "dny numer deklaracji - oczekiwana warto\x9C\xE6: 01,40,51,70 lub 80");
    }
}

void sprawdzUS(const TPrzelew& row, std::vector<std::string>& e)
{
    if (row.OK.empty() || !SprawdzOkres(row.OK))
        e.push_back("b\xB3\xEA"
                    "dny okres");
    if (row.SY.empty())
        e.push_back("brak symbolu formularza lub platnosci");
    if (row.TO.size() > 40)
        e.push_back("za d\xB3ugi (" + std::to_string(row.TO.size())
                    + " zn.) tytu\xB3 operacji dla US (maksymalna d\xB3ugo\x9C\xE6 40 znak\xF3w)");
    if (row.TD != "P" && row.TD != "N" && row.TD != "1" && row.TD != "2" && row.TD != "3")
        e.push_back("nie wybrano typu dokumentu");
    // An empty ND adds this line and, for TD "P" or "N", a second line below as well.
    if (row.ND.empty())
        e.push_back("brak numeru dokumentu");
    if (row.TD == "P" && (row.ND.empty() || !SprawdzPESEL(row.ND)))
        e.push_back("b\xB3\xEA"
                    "dny PESEL");
    if (row.TD == "N" && (row.ND.empty() || !SprawdzNIP(row.ND)))
        e.push_back("b\xB3\xEA"
                    "dny NIP");
}

} // namespace

// A shorter text gives shorter parts: "1" gives month 1 and no year, "" gives neither, and "12345"
// gives year 345.
OkresDeklaracji CzytajOkresDeklaracji(std::string_view mmrrrr)
{
    // Digits alone: a sign or a blank is no part of a period.
    const auto cyfry = [](std::string_view s) -> std::optional<int> {
        if (s.empty())
            return std::nullopt;
        int v = 0;
        for (const char c : s) {
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    OkresDeklaracji o;
    o.miesiac = cyfry(mmrrrr.substr(0, 2));
    if (mmrrrr.size() > 2)
        o.rok = cyfry(mmrrrr.substr(2, 4));
    return o;
}

OrderValidation BazadBeforePost(TPrzelew& row, const EntryContext* ctx)
{
    const bool zFormularza = app().EdycjaZFormularza;
    // Form data is used only when EdycjaZFormularza is set, and a given ctx is ignored otherwise.
    const EntryContext* okno = zFormularza ? ctx : nullptr;

    if (okno)
        przejmijZFormularza(row, *okno);
    // A negative KO is flipped, e.g. -12.50 becomes 12.50, before the range and zero checks.
    if (row.KO && *row.KO < Amount())
        row.KO = -*row.KO; // the invalid amount stays invalid
    // The time is stamped on every call, before any check, so a rejected row carries it too.
    const QDateTime teraz = clk::now();
    row.Data = teraz.date();
    row.Czas = teraz.time();
    if (okno)
        ustawKodOperacji(row, *okno);

    OrderValidation r;
    auto& e = r.lines;
    // This is read after ustawKodOperacji, so it sees the code set from the form.
    const bool naUS = row.SO == kUS;

    if (row.KO && (!row.KO->isValid() || *row.KO > kKwotaMaksymalna))
        e.push_back("zbyt du\xBF"
                    "a kwota");
    // Rows with ZS "T" always get the fixed title, so for them the missing-title check never
    // applies.
    if (row.ZS == "T")
        row.TO = kTytulZUS;
    else if (row.TO.empty())
        e.push_back("brak tytu\xB3u przelewu");
    if (!row.KO)
        e.push_back("brak kwoty przelewu");

    // The name is upper-cased and must hold both words. This sets the one warning line, and the
    // check is skipped for tax orders.
    if (!row.NA.empty() && !naUS) {
        const std::string nazwa = DuzeLitery(row.NA);
        if ((zawiera(nazwa,
                     "URZ\xA5"
                     "D")
             || zawiera(nazwa, "URZAD"))
            && zawiera(nazwa, "SKARBOWY")) {
            e.push_back(kOstrzezenieUS);
            r.warning = true;
        }
    }
    if (row.KO && row.KO->isZero())
        e.push_back("zerowa kwota przelewu");
    if (row.NA.empty())
        e.push_back("brak nazwy odbiorcy");
    if (row.ID.empty())
        e.push_back("brak rachunku odbiorcy");
    if (!row.Nr_r)
        e.push_back("nie podano rachunku wlasnego");
    if (!row.ID.empty())
        sprawdzRachunekOdbiorcy(row, e);
    // Any code but kZUS has social-insurance accounts refused as payee.
    if (row.SO != kZUS)
        sprawdzZwyklyNaZUS(row, e);
    if (row.ZS == "T")
        sprawdzZUS(row, e);
    if (naUS)
        sprawdzUS(row, e);

    // Only one warning line can exist, so a warning alone is no error, e.g. a warning plus one
    // other line gives 2 > 1, which is an error.
    r.error = e.size() > (r.warning ? 1u : 0u);
    const bool oznaczona = row.Zapis == "T";
    if (r.error) {
        // Whatever the mark was, an incomplete order stays out of the bank file.
        row.Zapis = "N";
        if (oznaczona && zFormularza)
            r.notice = Notice{NoticeKind::Information, zLiniami(kNaglowekBledow, e)};
    } else if (!e.empty() && oznaczona && zFormularza) {
        r.notice = Notice{NoticeKind::Information, zLiniami(kNaglowekUwagi, e)};
    }
    return r;
}

AccountValidation RachunkiBeforePost(TRachunekWlasny& row)
{
    AccountValidation r;
    const bool zFormularza = app().EdycjaZFormularza;
    // Every failure sets Zapis "N" and is recorded, but a notice is added only when zawsze is true
    // or the row comes from the form.
    auto blad = [&](const std::string& text, bool zawsze) {
        row.Zapis = "N";
        r.failed.push_back(text);
        if (zawsze || zFormularza)
            r.notices.push_back(Notice{NoticeKind::Error, text});
    };

    // An empty number becomes "brak" and is unmarked without a failure line, and the checks below
    // then run on "brak".
    if (row.Nr_rach.empty()) {
        row.Nr_rach = "brak";
        row.Zapis = "N";
    } else if (UsunSpacjeProste(row.Nr_rach).size() > 36) {
        blad("Rachunek za d\xB3ugi (>36 znak\xF3w)", false);
    }

    const auto pozycja = UsunSpacjeProste(row.Nr_rach).find(NumerBankuWlasnego);
    // The own bank number must begin at position 0 or 2 of the blank-free number. Not found (npos)
    // or found elsewhere is always reported.
    if (pozycja != 0 && pozycja != 2)
        blad("Nie mo\xBFna robi\xE6 przelew\xF3w z innych bank\xF3w ni\xBF Velorn!", true);

    if (app().WymaganyNRB) {
        if (!SprawdzRachunek(row.Nr_rach, false))
            blad("B\xB3\xEA"
                 "dna liczba kontrolna rachunku NRB lub rachunek niezgodny ze standardem NRB.",
                 false);
    } else {
        switch (KodBleduRachunku(row.Nr_rach)) {
        case 1:
            blad("B\xB3\xEA"
                 "dna liczba kontrolna rachunku",
                 false);
            break;
        case 2:
            blad("B\xB3\xEA"
                 "dny numer banku",
                 false);
            break;
        case 3:
            blad("B\xB3\xEA"
                 "dny numer starego rachunku Velorn",
                 false);
            break;
        default:
            break;
        }
    }

    // The colon test runs on the number as typed.
    if (zawiera(row.Nr_rach, ":"))
        blad("B\xB3\xEA"
             "dny numer rachunku: w numerze rach. nie mo\xBF"
             "e by\xE6 znaku \":\"(dwukropek)",
             false);

    // Defaults are filled whatever the checks found.
    if (row.Opis.empty())
        row.Opis = "brak opisu";
    if (row.PA.empty())
        row.PA = "brak";
    return r;
}

void RachunkiAfterInsert(TRachunekWlasny& row)
{
    // A new account is marked "T" after insertion, whatever RachunkiBeforePost set.
    row.Zapis = "T";
}
