/*
 * Tests the pre-save checks for transfer orders (BazadBeforePost) and for own accounts
 * (RachunkiBeforePost) through gtest parameter tables. An order case starts from one of three
 * complete base orders built by zbuduj: ordinary, ZUS or US. It applies a mutation and runs the
 * check with the window values in ctx. It then compares the error lines in order, the Zapis mark
 * left on the row, the composed notice box and any extra stored fields. The Validation fixture
 * resets the global app() state and pins the clock around every test, so flags such as WymaganyNRB
 * and the stamped date never leak between cases. Further suites cross every payment type with
 * declaration periods, and match wpis::PoleWymagane against the checks when one control is
 * emptied.
 */
#include "core/app_state.h"
#include "core/entry_logic.h"
#include "core/validation.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Expected texts are written in UTF-8 here and converted, so a wrong byte
// escape in the code cannot hide behind the same escape in the test.
std::string W(const char* utf8)
{
    // The checks report their texts in code page 1250, so every expected line goes through this
    // conversion before it is compared byte for byte with r.lines or the notice text.
    return cp::utf8ToCp1250(utf8);
}

// Converts element by element and keeps the order, because r.lines is compared as an ordered
// vector. An empty input gives an empty vector, which is how a case says "no lines at all".
std::vector<std::string> Ws(const std::vector<const char*>& utf8)
{
    // Built locally and returned by value, so each call yields an independent vector the caller
    // can compare or keep.
    std::vector<std::string> out;
    for (const char* s : utf8)
        out.push_back(W(s));
    return out;
}

// Builds an Amount from text in the comma-decimal form the cases use, e.g. "100,00" or "-12,50".
// The parse result is dereferenced directly, so every literal passed here must parse.
Amount zl(const char* text)
{
    // Unwraps the parsed value; an empty Amount is made separately through reset() in the cases
    // that need one.
    return *Amount::parse(text);
}

// Valid numbers (checked with python3-stdnum).
constexpr const char* kNrbInny = "60 1020 1026 0000 0422 7020 1111";
// Passes the own-account check (validNrb). kNrbInny is refused there with the other-bank line, so
// the two numbers are not interchangeable in the account table.
constexpr const char* kNrbWlasny = "03 1870 0006 0000 0000 1234 5678";
// An account in the old dashed form. It is accepted only when WymaganyNRB is false; with NRB
// required it yields the NRB line (nrbRequiredOldForm, oldFormNrbRequired).
constexpr const char* kStaryWlasny = "18700006-12-345-67-890";
// Also checked with its last digit changed in badPesel, where the shifted value ...358 must be
// refused.
constexpr const char* kPesel = "44051401359";
// Appears as the stored ND in regonTypedWithHyphens, where "123-456-785" is typed, so the check is
// expected to strip the hyphens before storing.
constexpr const char* kRegon = "123456785";
// Both the US identifier and the normalised form of the window NIP "526-025-02-74", which the ZUS
// and salary paths store into NP.
constexpr const char* kNip = "5260250274";

// Heading of the notice when at least one line blocks saving; each line is appended after it as
// "\r - " plus the line.
constexpr const char* kBledy = "Operacja nie będzie zapisana do pliku z powodu niepełnych lub błędnych danych:";
// Heading used instead of kBledy when the only line is the tax-office warning, which does not
// block saving.
constexpr const char* kUwaga = "UWAGA:";
constexpr const char* kOstrzezenie
    = "próba wykonania przelewu na Urząd Skarbowy jako zwykły przelew -\n   operacja może zostać odrzucona przez bank!";
// Reported when an ordinary or salary transfer targets an account that the checks recognise as a
// ZUS account in NRB, compact or old form.
constexpr const char* kNaZUS = "nie można wykonać zwykłego przelewu na ZUS";
// Given when WymaganyNRB is true. With it false the shorter check-digit line, or no line for a
// valid old form, appears instead.
constexpr const char* kNrb = "błędna liczba kontrolna rachunku NRB lub rachunek niezgodny ze standardem NRB";
// The trailing space belongs to the expected text. Used for type S, where 49 and 51 pass and 0,
// 50, 90 and "$1" are refused.
constexpr const char* kNumerSM = "błędny numer deklaracji - oczekiwana wartość z zakresu 01-49 lub 51-89 ";
// Used for the other payment types and when no type is chosen: "01" passes but "1" is refused, so
// the number is matched as two characters.
constexpr const char* kNumerInne = "błędny numer deklaracji - oczekiwana wartość: 01,40,51,70 lub 80";

// Selects which complete base order zbuduj returns; each kind maps to one TypPrzelewu value in the
// window context.
enum class Baza { Zwykly, ZUS, US };

// Pairs the stored row with the values the entry window holds. Passing &ctx posts as the window
// does, passing nullptr posts the row on its own.
struct Zlecenie
{
    TPrzelew row;
    EntryContext ctx;
};

// Returns an order that passes every check, so each case can break exactly one thing. Each kind
// sets own account 1 in both the row and the window, and marks the row "T" so a notice box can
// appear.
Zlecenie zbuduj(Baza b)
{
    Zlecenie z;
    // Row and window both hold account 1; the window value wins when set (ownAccountFromWindow),
    // and only both empty gives an error.
    z.row.Nr_r = 1;
    z.row.Zapis = "T";
    z.ctx.Nr_r = 1;
    switch (b) {
    case Baza::Zwykly:
        z.row.ID = kNrbInny;
        z.row.NA = "Jan Kowalski";
        z.row.TO = "Faktura 7/2015";
        z.row.KO = zl("100,00");
        // TypPrzelewu 0 is an ordinary transfer, stored with ZS "N" and SO 43 as the valid case
        // asserts. Value 1, set by wynagrodzenie, is stored with SO 60.
        z.ctx.TypPrzelewu = 0;
        break;
    case Baza::ZUS:
        // Converted through W because the name contains non-ASCII letters that must reach the
        // check in code page 1250.
        z.row.NA = W("Zakład Ubezpieczeń Społecznych");
        z.row.PT = "00-001 Warszawa";
        z.row.KO = zl("500,00");
        // A six-character period, month first: "022015" is month 02 of year 2015, inside the
        // accepted range.
        z.row.D1 = "022015";
        z.row.D2 = "01";
        // TypPrzelewu 2 makes the check fill the stored ZUS fields, e.g. TD "P" and TW "S", taking
        // the first character of each chosen window item.
        z.ctx.TypPrzelewu = 2;
        // A chosen payment title (non-negative) lets the check supply the payee account, so this
        // base has no ID; with -1 the account must be typed (emptyAccountOnceForZus).
        z.ctx.TytPlatn = 0;
        // Typed with hyphens; the check stores it as kNip in NP, as title53 asserts.
        z.ctx.NIP = "526-025-02-74";
        z.ctx.TypDokum = "P - PESEL";
        z.ctx.NrDokum = kPesel;
        // Only the leading letter "S" is stored, and for S the check empties D3, as title53
        // asserts.
        z.ctx.TypWpl = W("S - wpłata dotyczy składki za jeden miesiąc");
        break;
    case Baza::US:
        z.row.ID = kNrbInny;
        z.row.NA = W("Urząd Skarbowy Kraków-Krowodrza");
        z.row.TO = "PIT-4R";
        z.row.KO = zl("120,00");
        z.row.SY = "PIT4R";
        z.row.ND = kNip;
        // TypPrzelewu 3 is stored with ZS "U" and SO 342, and gets no tax-office warning even
        // though NA names one.
        z.ctx.TypPrzelewu = 3;
        z.ctx.OKRok = "15";
        // Year "15" and type "R" are joined into the stored OK "15R"; a month type with OKre1 "03"
        // gives "15M03".
        z.ctx.OKTyp = "R";
        // Stored as TD "N". The identifier is read from the row's ND here, which is why oproznij
        // clears both ND and NrDokum.
        z.ctx.TypDokum = "N - NIP";
        z.ctx.NrDokum = kNip;
        break;
    }
    return z;
}

// Which notice a case expects: none, the blocking kBledy box, or the warning-only kUwaga box.
enum class Box { None, Bledy, Uwaga };

// One row of an order table. zmien breaks the base order, lines lists the expected messages in
// output order and zapis is the mark expected afterwards. sprawdz holds extra asserts on the
// stored row.
struct OrderCase
{
    const char* name;
    Baza baza;
    // Empty when the base order is tested unchanged; the test calls it only when set.
    std::function<void(Zlecenie&)> zmien;
    std::vector<const char*> lines;
    // Compared with the row's Zapis after the check, so it covers both turning "T" into "N" and
    // keeping an empty mark.
    const char* zapis;
    Box box;
    bool nrb = true; // WymaganyNRB
    // Defaults to empty so most cases can stop after the box field.
    std::function<void(const TPrzelew&)> sprawdz = {};
};

// gtest prints parameters through this overload; printing just the name keeps failure output
// readable instead of dumping the std::function members.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class Validation : public ::testing::Test
{
protected:
    // Runs before every test so a flag changed by an earlier case, such as WymaganyNRB or
    // EdycjaZFormularza, starts from its default again.
    void SetUp() override
    {
        resetAppStateForTests();
        // Pins the clock so the date and time stamped on each row are fixed, as
        // StoresDateTimeAndWindowValues checks to the millisecond.
        clk::setForTests(QDateTime(QDate(2015, 3, 16), QTime(10, 20, 30, 456)));
    }
    void TearDown() override
    {
        // Lifts the clock override first, then resets the state again so nothing set here reaches
        // tests outside this fixture.
        clk::setForTests(std::nullopt);
        resetAppStateForTests();
    }
};

// Parameterised form of the fixture; every INSTANTIATE_TEST_SUITE_P with OrderChecks feeds
// OrderCase rows into LinesMarkAndBox.
class OrderChecks : public Validation, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(OrderChecks, LinesMarkAndBox)
{
    const auto& c = GetParam();
    // Set before the check runs, because the account checks read the NRB requirement from the
    // global state.
    app().WymaganyNRB = c.nrb;
    Zlecenie z = zbuduj(c.baza);
    // Base-order cases leave zmien empty, so the call is guarded.
    if (c.zmien)
        c.zmien(z);

    // Changes the row in place, setting Zapis and filling stored fields from the window, so z.row
    // is inspected afterwards and not only the result.
    const OrderValidation r = BazadBeforePost(z.row, &z.ctx);

    // Expected lines are converted once and reused both for the comparison and for composing the
    // box text.
    const auto expected = Ws(c.lines);
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(z.row.Zapis, c.zapis);
    // A lone tax-office warning is not an error; e.g. urzadSkarbowyAsOrdinary has one line, so
    // error is false and Zapis stays "T".
    const bool tylkoOstrzezenie = expected.size() == 1 && expected[0] == W(kOstrzezenie);
    // Any other non-empty list counts as an error, e.g. warningAmongErrors with two lines gives
    // true.
    EXPECT_EQ(r.error, !expected.empty() && !tylkoOstrzezenie);
    switch (c.box) {
    // Also covers error cases whose row was not marked "T" on entry; those report lines but show
    // no box (emptyNameZeroAmountMarkedN, errorsClearAnEmptyMark).
    case Box::None:
        EXPECT_FALSE(r.notice);
        break;
    case Box::Bledy:
    case Box::Uwaga: {
        ASSERT_TRUE(r.notice);
        // Both headings are shown as Information notices; only the account checks use
        // NoticeKind::Error.
        EXPECT_EQ(r.notice->kind, NoticeKind::Information);
        // Composes the text the way the check does: heading, then "\r - " before each line, e.g.
        // kBledy + "\r - zerowa kwota przelewu" + "\r - brak nazwy odbiorcy".
        std::string text = W(c.box == Box::Bledy ? kBledy : kUwaga);
        for (const auto& line : expected)
            text += "\r - " + line;
        EXPECT_EQ(r.notice->text, text);
        break;
    }
    }
    // Run last, after Zapis and the box, so field asserts see the row exactly as the check left
    // it.
    if (c.sprawdz)
        c.sprawdz(z.row);
}

// Plain pointers rather than constexpr, compared with the row's std::string Zapis through
// EXPECT_EQ.
const char* kZapisN = "N";
const char* kZapisT = "T";

// Returns n ASCII letters cycling A to Z, e.g. znaki(28) is "ABC…ZAB", so each character is one
// byte when a title length is measured.
std::string znaki(size_t n)
{
    std::string s;
    // i % 26 restarts the alphabet so any n stays within 'A'..'Z'.
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + i % 26);
    return s;
}

// Ordinary transfers. A negative amount is checked by its size and stored positive, so 2147483644
// whole units is the largest accepted. Both 2147483645 and -2147483644,01 exceed it and give "zbyt
// duża kwota".
INSTANTIATE_TEST_SUITE_P(
    Ordinary, OrderChecks,
    ::testing::Values(
        OrderCase{"valid",
                  Baza::Zwykly,
                  {},
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) {
                      // An ordinary transfer is stored with ZS "N" and SO 43, so both values come
                      // from TypPrzelewu 0.
                      EXPECT_EQ(r.ZS, "N");
                      EXPECT_EQ(r.SO, 43);
                  }},
        OrderCase{"negativeAmountStoredPositive",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.KO = zl("-12,50"); },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.KO, zl("12,50")); }},
        OrderCase{"amountAboveLimit",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.KO = Amount::fromZloty(2147483645); },
                  {"zbyt duża kwota"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"amountAtLimit",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.KO = Amount::fromZloty(2147483644); },
                  {},
                  kZapisT,
                  Box::None},
        OrderCase{"negativeAboveLimit",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.KO = zl("-2147483644,01"); },
                  {"zbyt duża kwota"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"emptyAmountOnly",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.KO.reset(); },
                  {"brak kwoty przelewu"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"emptyNameZeroAmount",
                  Baza::Zwykly,
                  [](Zlecenie& z) {
                      // An empty name and a zero amount are both reported, amount first, showing
                      // the fixed order the check adds lines in.
                      z.row.NA.clear();
                      // A default Amount is zero, which gives "zerowa kwota przelewu"; a reset one
                      // gives "brak kwoty przelewu" instead.
                      z.row.KO = Amount();
                  },
                  {"zerowa kwota przelewu", "brak nazwy odbiorcy"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"emptyNameZeroAmountMarkedN",
                  Baza::Zwykly,
                  [](Zlecenie& z) {
                      z.row.NA.clear();
                      z.row.KO = Amount();
                      // A row already marked "N" still gets its lines, but no box is shown and the
                      // mark stays "N".
                      z.row.Zapis = "N";
                  },
                  {"zerowa kwota przelewu", "brak nazwy odbiorcy"},
                  kZapisN,
                  Box::None},
        OrderCase{"errorsClearAnEmptyMark",
                  Baza::Zwykly,
                  [](Zlecenie& z) {
                      z.row.NA.clear();
                      // An empty mark is turned into "N" by the errors, yet no box appears, since
                      // only a row marked "T" shows one.
                      z.row.Zapis.clear();
                  },
                  {"brak nazwy odbiorcy"},
                  kZapisN,
                  Box::None},
        OrderCase{
            "emptyMarkKeptWithoutErrors", Baza::Zwykly, [](Zlecenie& z) { z.row.Zapis.clear(); }, {}, "", Box::None},
        OrderCase{"emptyTitle",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.TO.clear(); },
                  {"brak tytułu przelewu"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"emptyAccountOnce",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.row.ID.clear(); },
                  {"brak rachunku odbiorcy"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"noOwnAccount",
                  Baza::Zwykly,
                  [](Zlecenie& z) {
                      // Both sources must be empty for the own-account error; clearing only the
                      // window keeps the row's 1 (emptyChooserKeepsOwnAccount).
                      z.row.Nr_r.reset();
                      z.ctx.Nr_r.reset();
                  },
                  {"nie podano rachunku wlasnego"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"ownAccountFromWindow",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.ctx.Nr_r = 5; },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.Nr_r, 5); }},
        OrderCase{"emptyChooserKeepsOwnAccount",
                  Baza::Zwykly,
                  [](Zlecenie& z) { z.ctx.Nr_r.reset(); },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.Nr_r, 1); }},
        OrderCase{"everythingEmptyInOrder",
                  Baza::Zwykly,
                  [](Zlecenie& z) {
                      // A default TPrzelew has every field empty. The five lines then come in the
                      // check's fixed order: title, amount, name, payee account, own account.
                      z.row = TPrzelew{};
                      z.row.Zapis = "T";
                      // Without this the window's account 1 would be copied in and the last line
                      // would not appear.
                      z.ctx.Nr_r.reset();
                  },
                  {"brak tytułu przelewu", "brak kwoty przelewu", "brak nazwy odbiorcy", "brak rachunku odbiorcy",
                   "nie podano rachunku wlasnego"},
                  kZapisN,
                  Box::Bledy}),
    [](const auto& p) { return std::string(p.param.name); });

// The warning is given when NA names a tax office in any of the tested spellings (accented or not,
// any letter case) for an ordinary transfer or a salary. Another office name or the US kind gives
// none.
INSTANTIATE_TEST_SUITE_P(TaxOfficeWarning, OrderChecks,
                         ::testing::Values(OrderCase{"urzadSkarbowyAsOrdinary",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) { z.row.NA = W("Urząd Skarbowy w Krakowie"); },
                                                     {kOstrzezenie},
                                                     kZapisT,
                                                     Box::Uwaga},
                                           OrderCase{"lowerCaseWithoutAccent",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) { z.row.NA = "urzad skarbowy Wola"; },
                                                     {kOstrzezenie},
                                                     kZapisT,
                                                     Box::Uwaga},
                                           OrderCase{"lowerCaseAccent",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) { z.row.NA = W("drugi urząd skarbowy"); },
                                                     {kOstrzezenie},
                                                     kZapisT,
                                                     Box::Uwaga},
                                           OrderCase{"salaryToo",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) {
                                                         z.row.NA = W("URZĄD SKARBOWY");
                                                         // A salary with a tax-office name is warned exactly
                                                         // like an ordinary transfer.
                                                         z.ctx.TypPrzelewu = 1;
                                                     },
                                                     {kOstrzezenie},
                                                     kZapisT,
                                                     Box::Uwaga},
                                           OrderCase{"warningAmongErrors",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) {
                                                         z.row.NA = W("Urząd Skarbowy");
                                                         // The warning comes first and the zero amount
                                                         // second; the real error turns Zapis to "N" and the
                                                         // box heading to kBledy.
                                                         z.row.KO = Amount();
                                                     },
                                                     {kOstrzezenie, "zerowa kwota przelewu"},
                                                     kZapisN,
                                                     Box::Bledy},
                                           OrderCase{"warningOnUnmarkedIsSilent",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) {
                                                         z.row.NA = W("Urząd Skarbowy");
                                                         // A row marked "N" gets the warning line but no box,
                                                         // the same as errors on an unmarked row.
                                                         z.row.Zapis = "N";
                                                     },
                                                     {kOstrzezenie},
                                                     kZapisN,
                                                     Box::None},
                                           OrderCase{"otherOffice",
                                                     Baza::Zwykly,
                                                     [](Zlecenie& z) { z.row.NA = W("Urząd Miasta Krakowa"); },
                                                     {},
                                                     kZapisT,
                                                     Box::None},
                                           OrderCase{"taxOfficeTypeNoWarning",
                                                     Baza::US,
                                                     {},
                                                     {},
                                                     kZapisT,
                                                     Box::None,
                                                     true,
                                                     [](const TPrzelew& r) {
                                                         // The US kind stores ZS "U" and SO 342, and OK joins
                                                         // OKRok and OKTyp into "15R".
                                                         EXPECT_EQ(r.ZS, "U");
                                                         EXPECT_EQ(r.SO, 342);
                                                         EXPECT_EQ(r.OK, "15R");
                                                     }}),
                         [](const auto& p) { return std::string(p.param.name); });

// Payee accounts. Old-form cases pass false for nrb so the NRB requirement adds no line. A
// 36-character old-form number passes while 37 characters (8+1+19+1+2+1+5) are too long. Under NRB
// the length line is followed by kNrb.
INSTANTIATE_TEST_SUITE_P(
    PayeeAccount, OrderChecks,
    ::testing::Values(OrderCase{"zus51AsOrdinary",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "83 1010 1023 0000 2613 9510 0000"; },
                                {kNaZUS},
                                kZapisN,
                                Box::Bledy},
                      OrderCase{"zus54DigitsAsSalary",
                                Baza::Zwykly,
                                [](Zlecenie& z) {
                                    // Twenty-six digits without spaces are still recognised, here
                                    // with TypPrzelewu 1, so salaries are refused the same way.
                                    z.row.ID = "68101010230000261395400000";
                                    z.ctx.TypPrzelewu = 1;
                                },
                                {kNaZUS},
                                kZapisN,
                                Box::Bledy},
                      OrderCase{"zusCompactAsOrdinary",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "78 10101023 0000261395200000"; },
                                {kNaZUS},
                                kZapisN,
                                Box::Bledy},
                      OrderCase{"zusOld51WithBlank",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "10101023-26-139-51 -111"; },
                                {kNaZUS},
                                kZapisN,
                                Box::Bledy,
                                false},
                      OrderCase{"zusOld52",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "10101023-26-139-52-111"; },
                                {kNaZUS},
                                kZapisN,
                                Box::Bledy,
                                false},
                      // A blank must not let the old ZUS number through as an ordinary transfer.
                      OrderCase{"zusOld53WithBlank",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "10101023-26-139-53 -111"; },
                                {kNaZUS},
                                kZapisN,
                                Box::Bledy,
                                false},
                      OrderCase{"tooLongNrbRequired",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "60102010260000042270201111 12345678901"; },
                                {"rachunek za długi (>36 znaków)", kNrb},
                                kZapisN,
                                Box::Bledy},
                      OrderCase{"tooLongOldForm",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "18700006-1234567890123456789-90-12345"; },
                                {"rachunek za długi (>36 znaków)"},
                                kZapisN,
                                Box::Bledy,
                                false},
                      OrderCase{"thirtySixIsNotTooLong",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "18700006-1234567890123456789-90-1234"; },
                                {},
                                kZapisT,
                                Box::None,
                                false},
                      OrderCase{"nrbRequiredOldForm",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = kStaryWlasny; },
                                {kNrb},
                                kZapisN,
                                Box::Bledy},
                      OrderCase{"nrbNotRequiredOldForm",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = kStaryWlasny; },
                                {},
                                kZapisT,
                                Box::None,
                                false},
                      OrderCase{"nrbRequiredBadCheck",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "61 1020 1026 0000 0422 7020 1111"; },
                                {kNrb},
                                kZapisN,
                                Box::Bledy},
                      OrderCase{"nrbNotRequiredBadCheck",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "61 1020 1026 0000 0422 7020 1111"; },
                                {"błędna liczba kontrolna rachunku"},
                                kZapisN,
                                Box::Bledy,
                                false},
                      OrderCase{"badBankNumber",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "18700007-12-345-67-890"; },
                                {"błędny numer banku"},
                                kZapisN,
                                Box::Bledy,
                                false},
                      OrderCase{"badOldVelornNumber",
                                Baza::Zwykly,
                                [](Zlecenie& z) { z.row.ID = "18700006-12345"; },
                                {"błędny numer starego rachunku Velorn"},
                                kZapisN,
                                Box::Bledy,
                                false}),
    [](const auto& p) { return std::string(p.param.name); });

// Fills the payment type and the three declaration fields in one call, converting the type text to
// code page 1250 as the window list would hold it.
void typWplaty(Zlecenie& z, const char* item, const char* d1, const char* d2, const char* d3)
{
    // Only the leading letter of the item decides the rules, e.g. "A" requires a decision number
    // in D3 and uses kNumerInne for D2.
    z.ctx.TypWpl = W(item);
    z.row.D1 = d1;
    z.row.D2 = d2;
    z.row.D3 = d3;
}

// ZUS orders. Type S accepts numbers 01-49 and 51-89. Types A, T and U use kNumerInne. D and E
// allow an empty period, but refuse years outside their range with kRokDE, including 2051.
INSTANTIATE_TEST_SUITE_P(
    SocialInsurance, OrderChecks,
    ::testing::Values(
        OrderCase{"title53",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // Title 2 makes the check supply the account, replace the typed title with a
                      // fixed text and empty D3 for payment type S.
                      z.ctx.TytPlatn = 2;
                      z.row.TO = "cokolwiek";
                      z.row.D3 = "ABC";
                  },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) {
                      // Set by the check from TytPlatn 2; the base row had no account at all.
                      EXPECT_EQ(r.ID, "73 1010 1023 0000 2613 9530 0000");
                      EXPECT_EQ(r.ZS, "T");
                      EXPECT_EQ(r.SO, 340);
                      EXPECT_EQ(r.TO, "Przelew na ZUS");
                      EXPECT_EQ(r.NP, kNip);
                      EXPECT_EQ(r.TD, "P");
                      EXPECT_EQ(r.ND, kPesel);
                      EXPECT_EQ(r.TW, "S");
                      EXPECT_EQ(r.D3, ""); // emptied for S
                  }},
        OrderCase{"noTitleKeepsAccount",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // With no title chosen the typed account is kept as given, provided it is
                      // recognised as a ZUS account.
                      z.ctx.TytPlatn = -1;
                      z.row.ID = "78 1010 1023 0000 2613 9520 0000";
                  },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.ID, "78 1010 1023 0000 2613 9520 0000"); }},
        OrderCase{"allMissing",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // Each removal adds its own line. With no payment type, D2 "01" still passes
                      // but an empty D2 is refused with kNumerInne, and the empty D3 is reported.
                      z.row.PT.clear();
                      // With no type chosen the stored TW becomes a single space, as the sprawdz
                      // assert checks.
                      z.ctx.TypWpl.reset();
                      // "123" is too short to be a NIP, giving "błędny NIP".
                      z.ctx.NIP = "123";
                      // Eleven digits with a wrong check digit give "błędny PESEL".
                      z.ctx.NrDokum = "12345678901";
                      z.row.D1.clear();
                      z.row.D2.clear();
                  },
                  {"brak kodu i miasta", "nie wybrano typu wpłaty", "błędny NIP", "błędny PESEL", "błędna deklaracja",
                   "błędny rok w deklaracji", "błędny miesiąc w deklaracji",
                   "brak numeru decyzji/umowy/tytułu wykonawczego", kNumerInne},
                  kZapisN,
                  Box::Bledy,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.TW, " "); }},
        OrderCase{"badRegon",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // Only the last digit differs from the valid kRegon, so the refusal comes
                      // from the check digit alone.
                      z.ctx.TypDokum = "R - REGON";
                      z.ctx.NrDokum = "123456784";
                  },
                  {"błędny REGON"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"regonTypedWithHyphens",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      z.ctx.TypDokum = "R - REGON";
                      // Typed with hyphens; ND is stored as the nine digits of kRegon.
                      z.ctx.NrDokum = "123-456-785";
                  },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.ND, kRegon); }},
        OrderCase{"nuspNotAllowed",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // This identifier type is refused for a ZUS order, and ND is left empty
                      // rather than taking "X".
                      z.ctx.TypDokum = "N - NUSP";
                      z.ctx.NrDokum = "X";
                  },
                  {"błędny typ dokumentu"},
                  kZapisN,
                  Box::Bledy,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.ND, ""); }},
        OrderCase{"noIdentifier",
                  Baza::ZUS,
                  [](Zlecenie& z) { z.ctx.TypDokum = " brak"; },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.TD, " "); }},
        OrderCase{"unknownZusAccount",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // A valid NRB that is not a ZUS account is refused when no title was chosen
                      // to supply one.
                      z.ctx.TytPlatn = -1;
                      z.row.ID = kNrbInny;
                  },
                  {"błędny rachunek ZUS (nie wybrano tytulu wplaty)"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"compactZusAccount",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      z.ctx.TytPlatn = -1;
                      // A ZUS account in compact spacing is accepted as typed.
                      z.row.ID = "83 10101023 0000261395100000";
                  },
                  {},
                  kZapisT,
                  Box::None},
        OrderCase{"oldZusAccount",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      z.ctx.TytPlatn = -1;
                      // Accepted only with nrb false in this case, since an old-form number under
                      // the NRB requirement would add kNrb.
                      z.row.ID = "10101023-26-139-53-111";
                  },
                  {},
                  kZapisT,
                  Box::None,
                  false},
        OrderCase{"emptyAccountOnceForZus",
                  Baza::ZUS,
                  [](Zlecenie& z) { z.ctx.TytPlatn = -1; },
                  {"brak rachunku odbiorcy"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"typeS_D2_50", Baza::ZUS, [](Zlecenie& z) { z.row.D2 = "50"; }, {kNumerSM}, kZapisN, Box::Bledy},
        OrderCase{"typeS_D2_49", Baza::ZUS, [](Zlecenie& z) { z.row.D2 = "49"; }, {}, kZapisT, Box::None},
        OrderCase{"typeS_D2_51", Baza::ZUS, [](Zlecenie& z) { z.row.D2 = "51"; }, {}, kZapisT, Box::None},
        OrderCase{"typeS_D2_0", Baza::ZUS, [](Zlecenie& z) { z.row.D2 = "0"; }, {kNumerSM}, kZapisN, Box::Bledy},
        OrderCase{"typeS_D2_90", Baza::ZUS, [](Zlecenie& z) { z.row.D2 = "90"; }, {kNumerSM}, kZapisN, Box::Bledy},
        OrderCase{"typeS_D2_hex", Baza::ZUS, [](Zlecenie& z) { z.row.D2 = "$1"; }, {kNumerSM}, kZapisN, Box::Bledy},
        OrderCase{"typeM_D2_89",
                  Baza::ZUS,
                  [](Zlecenie& z) {
                      // Type M uses the same ranges as S, so the top value 89 passes.
                      typWplaty(z, "M - wpłata dotyczy składki za okres dłuższy niż jeden miesiąc", "022015", "89", "");
                  },
                  {},
                  kZapisT,
                  Box::None},
        OrderCase{"typeA_D2_40",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "A - dodatkowa opłata za błedy płatnika", "022015", "40", "1/15"); },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.D3, "1/15"); }},
        OrderCase{"typeA_D2_1",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "A - dodatkowa opłata za błedy płatnika", "022015", "1", "1/15"); },
                  {kNumerInne},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"typeA_D2_01",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "A - dodatkowa opłata za błedy płatnika", "022015", "01", "1/15"); },
                  {},
                  kZapisT,
                  Box::None},
        OrderCase{"typeA_noDecision",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "A - dodatkowa opłata za błedy płatnika", "022015", "80", ""); },
                  {"brak numeru decyzji/umowy/tytułu wykonawczego"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"typeA_month13",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "A - dodatkowa opłata za błedy płatnika", "132015", "01", "1"); },
                  {"błędny miesiąc w deklaracji"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{
            "typeT_year1989",
            Baza::ZUS,
            [](Zlecenie&
                   z) { typWplaty(z, "T - płatnik uzyskał zgodę na odroczenie terminu płatności", "011989", "01", "1"); },
            {"błędny rok w deklaracji"},
            kZapisN,
            Box::Bledy},
        OrderCase{
            "typeU_shortPeriod",
            Baza::ZUS,
            [](Zlecenie&
                   z) { typWplaty(z, "U - płatnik dokonuje wpłaty w ramach układu ratalnego", "0115", "01", "1"); },
            {"błędna deklaracja", "błędny rok w deklaracji"},
            kZapisN,
            Box::Bledy},
        OrderCase{
            "typeD_year1998",
            Baza::ZUS,
            [](Zlecenie&
                   z) { typWplaty(z, "D - płatnik wpłaca opłatę dodatkową wymierzoną przez ZUS", "121998", "01", "1"); },
            {"błędny rok (<=1998) w deklaracji"},
            kZapisN,
            Box::Bledy},
        OrderCase{
            "typeD_year1999",
            Baza::ZUS,
            [](Zlecenie&
                   z) { typWplaty(z, "D - płatnik wpłaca opłatę dodatkową wymierzoną przez ZUS", "121999", "01", "1"); },
            {},
            kZapisT,
            Box::None},
        OrderCase{"typeE_year2051",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "E - wpłata dotyczy kosztów egzekucyjnych", "122051", "01", "1"); },
                  {"błędny rok (<=1998) w deklaracji"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"typeE_noPeriod",
                  Baza::ZUS,
                  [](Zlecenie& z) { typWplaty(z, "E - wpłata dotyczy kosztów egzekucyjnych", "", "01", "1"); },
                  {},
                  kZapisT,
                  Box::None}),
    [](const auto& p) { return std::string(p.param.name); });

// The declaration period of a contribution, for every payment type: an
// additional fee (D, E) may go without one, but a period that is filled in
// is checked as any other, so no month 13 reaches a bank file. Each row is
// checked as the entry window posts it and again as a bulk command or the
// import does (the row's own fields, no window, no box).
struct OkresCase
{
    // Used as the parameter's display name through PrintTo and as the suffix of each instantiated
    // test name.
    const char* name;
    // Stored back unchanged whatever the outcome; FilledIsCheckedForEveryPaymentType checks that.
    const char* d1;
    std::vector<const char*> inne; // lines for every other payment type
    std::vector<const char*> dodatkowa; // lines for D and E
};

// Keeps gtest output to the row name instead of a byte dump of the vectors.
void PrintTo(const OkresCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reported when D1 is not exactly six characters, e.g. "12015" or "0220150".
constexpr const char* kDeklaracja = "błędna deklaracja";
constexpr const char* kRok = "błędny rok w deklaracji";
// Replaces kRok for types D and E, for years below 1999 and for 2051 alike.
constexpr const char* kRokDE = "błędny rok (<=1998) w deklaracji";
constexpr const char* kMiesiac = "błędny miesiąc w deklaracji";

// Other types accept years 1990-2050 and D/E accept 1999-2050, months 01-12. "12015" also fails
// the year, while "0220150" only fails the length. An empty period gives three lines except for D
// and E.
const OkresCase kOkresy[] = {
    {"empty", "", {kDeklaracja, kRok, kMiesiac}, {}},
    {"good", "022015", {}, {}},
    {"firstYear", "011990", {}, {kRokDE}},
    {"firstYearOfAFee", "121999", {}, {}},
    {"lastYear", "122050", {}, {}},
    {"month00", "002015", {kMiesiac}, {kMiesiac}},
    {"month13", "132015", {kMiesiac}, {kMiesiac}},
    {"short", "12015", {kDeklaracja, kRok}, {kDeklaracja, kRokDE}},
    {"long", "0220150", {kDeklaracja}, {kDeklaracja}},
    {"lettersForMonth", "XX2015", {kMiesiac}, {kMiesiac}},
    {"lettersForYear", "02ROKU", {kRok}, {kRokDE}},
    {"signedMonth", "+12015", {kMiesiac}, {kMiesiac}},
    {"year1989", "011989", {kRok}, {kRokDE}},
    {"year2051", "012051", {kRok}, {kRokDE}},
};

// Parameterised over the payment-type item text and one period row; the fixture's reset and clock
// apply to each combination.
class DeclarationPeriod : public Validation, public ::testing::WithParamInterface<std::tuple<std::string, OkresCase>>
{
};

// Posts the same order twice, once with the window and once without, expecting the same lines both
// times.
TEST_P(DeclarationPeriod, FilledIsCheckedForEveryPaymentType)
{
    const auto& [typ, c] = GetParam();
    // Only the leading letter is used, so every D or E item picks the dodatkowa column.
    const bool dodatkowa = typ[0] == 'D' || typ[0] == 'E';
    const auto expected = Ws(dodatkowa ? c.dodatkowa : c.inne);
    // Any line blocks saving here, because a period line is never the warning-only case.
    const char* zapis = expected.empty() ? kZapisT : kZapisN;

    Zlecenie z = zbuduj(Baza::ZUS);
    z.ctx.TypWpl = typ;
    z.row.D1 = c.d1;
    // "01" is valid in both number ranges and "1/15" satisfies any decision check, so only D1 can
    // cause a line.
    z.row.D2 = "01";
    z.row.D3 = "1/15";
    const OrderValidation zOkna = BazadBeforePost(z.row, &z.ctx);
    EXPECT_EQ(zOkna.lines, expected);
    EXPECT_EQ(z.row.Zapis, zapis);
    EXPECT_EQ(z.row.D1, c.d1) << "the period is stored as typed";
    if (expected.empty()) {
        EXPECT_FALSE(zOkna.notice);
    } else {
        ASSERT_TRUE(zOkna.notice);
        std::string text = W(kBledy);
        for (const auto& line : expected)
            text += "\r - " + line;
        EXPECT_EQ(zOkna.notice->text, text);
    }

    // Cleared before the windowless post so it runs as a bulk command or import would, which is
    // why no notice is expected below.
    app().EdycjaZFormularza = false;
    TPrzelew seryjnie = z.row;
    // The first post may have set "N"; resetting to "T" makes the second post start from the same
    // mark and reach the same result on its own.
    seryjnie.Zapis = "T";
    const OrderValidation bezOkna = BazadBeforePost(seryjnie, nullptr);
    EXPECT_EQ(bezOkna.lines, expected);
    EXPECT_EQ(seryjnie.Zapis, zapis);
    // Without the window and with EdycjaZFormularza false the lines are still produced, but no box
    // is built.
    EXPECT_FALSE(bezOkna.notice);
}

// Combine gives one test per pair of payment type and period row, i.e. the item count times the
// fourteen rows.
INSTANTIATE_TEST_SUITE_P(EveryPaymentType, DeclarationPeriod,
                         ::testing::Combine(::testing::ValuesIn(wpis::PozycjeTypuWplaty()),
                                            ::testing::ValuesIn(kOkresy)),
                         [](const auto& p) {
                             // Names each test by the type's leading letter and the row name, e.g.
                             // "S_month13", so names stay short and unique.
                             return std::get<0>(p.param).substr(0, 1) + "_" + std::get<1>(p.param).name;
                         });

// US orders. The title limit is forty characters: znaki(40) passes and 41 fails. The nine accented
// letters count one each after W, so 9 + 32 gives 41. A year type with a number is refused, yet OK
// is stored as "15R01".
INSTANTIATE_TEST_SUITE_P(
    TaxOffice, OrderChecks,
    ::testing::Values(
        OrderCase{"title40", Baza::US, [](Zlecenie& z) { z.row.TO = znaki(40); }, {}, kZapisT, Box::None},
        OrderCase{"title41",
                  Baza::US,
                  [](Zlecenie& z) { z.row.TO = znaki(41); },
                  {"za długi (41 zn.) tytuł operacji dla US (maksymalna długość 40 znaków)"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"title41WithPolishLetters",
                  Baza::US,
                  [](Zlecenie& z) { z.row.TO = W("ąęśćżźółń") + znaki(32); },
                  {"za długi (41 zn.) tytuł operacji dla US (maksymalna długość 40 znaków)"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"yearWithNumber",
                  Baza::US,
                  [](Zlecenie& z) { z.ctx.OKre1 = "01"; },
                  {"błędny okres"},
                  kZapisN,
                  Box::Bledy,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.OK, "15R01"); }},
        OrderCase{"monthPeriod",
                  Baza::US,
                  [](Zlecenie& z) {
                      // A month period stores OK as year, type and number joined, "15M03".
                      z.ctx.OKTyp = "M";
                      z.ctx.OKre1 = "03";
                  },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.OK, "15M03"); }},
        OrderCase{"nothingFilled",
                  Baza::US,
                  [](Zlecenie& z) {
                      // Four lines in order: period, symbol, identifier type, identifier number.
                      // The check reads the number from the emptied ND.
                      z.ctx.OKRok.clear();
                      z.ctx.OKTyp.clear();
                      z.ctx.TypDokum.reset();
                      z.row.SY.clear();
                      z.row.ND.clear();
                  },
                  {"błędny okres", "brak symbolu formularza lub platnosci", "nie wybrano typu dokumentu",
                   "brak numeru dokumentu"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{"badPesel",
                  Baza::US,
                  [](Zlecenie& z) {
                      z.ctx.TypDokum = "P - PESEL";
                      // The base PESEL with its last digit changed, so only the check digit fails.
                      z.ctx.NrDokum = "44051401358";
                  },
                  {"błędny PESEL"},
                  kZapisN,
                  Box::Bledy},
        OrderCase{
            "badNip", Baza::US, [](Zlecenie& z) { z.row.ND = "5260250275"; }, {"błędny NIP"}, kZapisN, Box::Bledy},
        OrderCase{"identityCard",
                  Baza::US,
                  [](Zlecenie& z) {
                      // For this identifier type the number is not checked and ND keeps the typed
                      // value.
                      z.ctx.TypDokum = W("1 - Dowód osobisty");
                      z.row.ND = "ABC123456";
                  },
                  {},
                  kZapisT,
                  Box::None,
                  true,
                  [](const TPrzelew& r) { EXPECT_EQ(r.ND, "ABC123456"); }}),
    [](const auto& p) { return std::string(p.param.name); });

// The entry window draws a control light red exactly when the checks refuse
// a complete order whose value in that control is left empty: one row per
// control the window shows for the kind, payment type and identifier type.
struct ColourCase
{
    // Used as the test name and as the parameter's printout.
    const char* name;
    Baza baza;
    // A control name understood by both oproznij and wpis::PoleWymagane; an unknown name fails in
    // oproznij.
    const char* kontrolka;
    // Empty for the plain base order; otherwise a helper such as typA or dowod switches to the
    // variant whose controls the row checks.
    std::function<void(Zlecenie&)> przygotuj; // the complete order of this row
};

// Prints only the name, since the std::function member has no readable form.
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

// Parameterised over ColourCase; each row empties one control and compares the colour rule with
// the outcome of the checks.
class ColourAgreesWithTheChecks : public Validation, public ::testing::WithParamInterface<ColourCase>
{
};

// Empties what the control shows, as a user leaves it blank or unchosen.
void oproznij(Zlecenie& z, std::string_view k)
{
    // Maps each control to the field it edits. Some controls clear two fields, because the check
    // could otherwise refill the value from the other source.
    if (k == "DBEdit1")
        z.row.NA.clear();
    else if (k == "DBEdit7")
        z.row.UL.clear();
    else if (k == "DBEdit3")
        z.row.PT.clear();
    else if (k == "DBEdit4")
        z.row.ID.clear();
    else if (k == "DBEdit6")
        z.row.KO.reset();
    else if (k == "DBEdit5")
        z.row.TO.clear();
    else if (k == "DBLookupComboBox1") {
        // Both the row's and the window's own account go, as in noOwnAccount; clearing one leaves
        // the other to pass.
        z.row.Nr_r.reset();
        z.ctx.Nr_r.reset();
    } else if (k == "TytPlatn")
        z.ctx.TytPlatn = -1;
    else if (k == "NIP")
        z.ctx.NIP.clear();
    else if (k == "TypDokum")
        z.ctx.TypDokum.reset();
    else if (k == "NrDokum") {
        z.ctx.NrDokum.clear();
        // ND is cleared as well, because the US base keeps its identifier in the row and the check
        // reads it from there.
        z.row.ND.clear();
    } else if (k == "TypWpl")
        z.ctx.TypWpl.reset();
    else if (k == "Deklaracja")
        z.row.D1.clear();
    else if (k == "Deklaracja1")
        z.row.D2.clear();
    else if (k == "DBEdit2")
        z.row.D3.clear();
    else if (k == "SYmbol")
        z.row.SY.clear();
    else if (k == "OKRok")
        z.ctx.OKRok.clear();
    else if (k == "OKTyp")
        z.ctx.OKTyp.clear();
    else if (k == "OKre1")
        z.ctx.OKre1.clear();
    else if (k == "OKre2")
        z.ctx.OKre2.clear();
    else
        ADD_FAILURE() << "no such control " << k;
}

TEST_P(ColourAgreesWithTheChecks, RequiredExactlyWhenAnEmptyValueIsRefused)
{
    const auto& c = GetParam();
    // Built afresh per row so the emptied control is the only difference from a passing order.
    Zlecenie z = zbuduj(c.baza);
    if (c.przygotuj)
        c.przygotuj(z);
    {
        // Checked on a copy because the post rewrites the row, e.g. fills the ZUS account or
        // stored codes, which would hide an empty value in z.
        Zlecenie pelne = z;
        const OrderValidation r = BazadBeforePost(pelne.row, &pelne.ctx);
        // A broken base stops the test here; otherwise a false "required" would compare against an
        // error unrelated to the control.
        ASSERT_FALSE(r.error) << "the complete order passes";
    }
    // Captured before emptying, so the chosen payment and identifier types decide which controls
    // are required even when the control being emptied is one of them.
    const std::string tw = z.ctx.TypWpl.value_or("");
    const std::string td = z.ctx.TypDokum.value_or("");
    oproznij(z, c.kontrolka);
    const OrderValidation r = BazadBeforePost(z.row, &z.ctx);
    // The control must be marked required exactly when emptying it makes the check refuse the
    // order; both directions are compared.
    EXPECT_EQ(wpis::PoleWymagane(c.kontrolka, z.ctx.TypPrzelewu, tw, td), r.error);
}

// A type A order with period, number and decision filled, so emptying D3 shows whether type A
// requires a decision.
void typA(Zlecenie& z)
{
    typWplaty(z, "A - dodatkowa opłata za błedy płatnika", "022015", "01", "12/2015");
}

// Type D allows an empty period, so zusPeriodD expects the period control not to be required.
void typD(Zlecenie& z)
{
    typWplaty(z, "D - płatnik wpłaca opłatę dodatkową wymierzoną przez ZUS", "022015", "01", "7/2015");
}

// Identity-card identifier, whose number is kept unchecked; only emptying it can make it fail.
void dowod(Zlecenie& z)
{
    z.ctx.TypDokum = W("1 - Dowód osobisty");
    z.ctx.NrDokum = "ABC123456";
}

// REGON identifier, already valid, so only emptying NrDokum can make it fail.
void regon(Zlecenie& z)
{
    z.ctx.TypDokum = "R - REGON";
    z.ctx.NrDokum = kRegon;
}

// Switches the window to a salary (TypPrzelewu 1), keeping the ordinary base row.
void wynagrodzenie(Zlecenie& z)
{
    z.ctx.TypPrzelewu = 1;
}

// A month period whose number OKre1 is required once OKTyp is "M".
void miesiac(Zlecenie& z)
{
    z.ctx.OKTyp = "M";
    z.ctx.OKre1 = "03";
}

// A decade period with both OKre1 and OKre2 filled, so each can be emptied separately.
void dekada(Zlecenie& z)
{
    z.ctx.OKTyp = "D";
    z.ctx.OKre1 = "02";
    z.ctx.OKre2 = "05";
}

// One row per control the window shows for each kind, payment type and identifier type.
// PoleWymagane is judged against the check in every row.
INSTANTIATE_TEST_SUITE_P(
    EntryWindow, ColourAgreesWithTheChecks,
    ::testing::Values(
        // An ordinary transfer and a salary.
        ColourCase{"transferName", Baza::Zwykly, "DBEdit1", {}},
        ColourCase{"transferStreet", Baza::Zwykly, "DBEdit7", {}},
        ColourCase{"transferTown", Baza::Zwykly, "DBEdit3", {}},
        ColourCase{"transferAccount", Baza::Zwykly, "DBEdit4", {}},
        ColourCase{"transferAmount", Baza::Zwykly, "DBEdit6", {}},
        ColourCase{"transferTitle", Baza::Zwykly, "DBEdit5", {}},
        ColourCase{"transferOwnAccount", Baza::Zwykly, "DBLookupComboBox1", {}},
        ColourCase{"salaryTitle", Baza::Zwykly, "DBEdit5", wynagrodzenie},
        ColourCase{"salaryTown", Baza::Zwykly, "DBEdit3", wynagrodzenie},
        // A social-insurance contribution.
        ColourCase{"zusName", Baza::ZUS, "DBEdit1", {}}, ColourCase{"zusAmount", Baza::ZUS, "DBEdit6", {}},
        ColourCase{"zusOwnAccount", Baza::ZUS, "DBLookupComboBox1", {}},
        ColourCase{"zusTitle", Baza::ZUS, "TytPlatn", {}}, ColourCase{"zusNip", Baza::ZUS, "NIP", {}},
        ColourCase{"zusIdentifierType", Baza::ZUS, "TypDokum", {}}, ColourCase{"zusPesel", Baza::ZUS, "NrDokum", {}},
        ColourCase{"zusRegon", Baza::ZUS, "NrDokum", regon}, ColourCase{"zusIdentityCard", Baza::ZUS, "NrDokum", dowod},
        ColourCase{"zusPaymentType", Baza::ZUS, "TypWpl", {}}, ColourCase{"zusPeriodS", Baza::ZUS, "Deklaracja", {}},
        ColourCase{"zusPeriodA", Baza::ZUS, "Deklaracja", typA},
        ColourCase{"zusPeriodD", Baza::ZUS, "Deklaracja", typD}, ColourCase{"zusNumberS", Baza::ZUS, "Deklaracja1", {}},
        ColourCase{"zusNumberD", Baza::ZUS, "Deklaracja1", typD}, ColourCase{"zusDecisionS", Baza::ZUS, "DBEdit2", {}},
        ColourCase{"zusDecisionA", Baza::ZUS, "DBEdit2", typA},
        // A tax-office payment.
        ColourCase{"taxName", Baza::US, "DBEdit1", {}}, ColourCase{"taxStreet", Baza::US, "DBEdit7", {}},
        ColourCase{"taxTown", Baza::US, "DBEdit3", {}}, ColourCase{"taxAccount", Baza::US, "DBEdit4", {}},
        ColourCase{"taxAmount", Baza::US, "DBEdit6", {}}, ColourCase{"taxTitle", Baza::US, "DBEdit5", {}},
        ColourCase{"taxOwnAccount", Baza::US, "DBLookupComboBox1", {}},
        ColourCase{"taxIdentifierType", Baza::US, "TypDokum", {}}, ColourCase{"taxIdentifier", Baza::US, "NrDokum", {}},
        ColourCase{"taxIdentityCard", Baza::US, "NrDokum", dowod}, ColourCase{"taxSymbol", Baza::US, "SYmbol", {}},
        ColourCase{"taxYear", Baza::US, "OKRok", {}}, ColourCase{"taxPeriodType", Baza::US, "OKTyp", {}},
        ColourCase{"taxMonthNumber", Baza::US, "OKre1", miesiac},
        ColourCase{"taxDecadeNumber", Baza::US, "OKre1", dekada},
        ColourCase{"taxDecadeMonth", Baza::US, "OKre2", dekada}),
    [](const auto& p) { return std::string(p.param.name); });

// A salary posted from the window: stamped with the pinned clock, SO 60 and ZS "N", NIP and REGON
// normalised, TD "R", and TW a single space because no payment type is chosen.
TEST_F(Validation, StoresDateTimeAndWindowValues)
{
    Zlecenie z = zbuduj(Baza::Zwykly);
    z.ctx.TypPrzelewu = 1;
    z.ctx.NIP = "526-025-02-74";
    z.ctx.TypDokum = "R - REGON";
    z.ctx.NrDokum = "123-456-785";
    const OrderValidation r = BazadBeforePost(z.row, &z.ctx);
    // A complete salary order produces no lines, so Zapis stays "T".
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(z.row.Data, QDate(2015, 3, 16));
    EXPECT_EQ(z.row.Czas, QTime(10, 20, 30, 456));
    EXPECT_EQ(z.row.SO, 60);
    EXPECT_EQ(z.row.ZS, "N");
    EXPECT_EQ(z.row.NP, kNip);
    EXPECT_EQ(z.row.TD, "R");
    EXPECT_EQ(z.row.ND, kRegon);
    EXPECT_EQ(z.row.TW, " ");
    EXPECT_EQ(z.row.Zapis, "T");
}

// For a passport the stored TD is the leading "2" and ND keeps its hyphen. A window NIP that fails
// the check does not replace the stored NP.
TEST_F(Validation, OtherIdentifierTypesKeepTheNumberAsStored)
{
    Zlecenie z = zbuduj(Baza::US);
    z.ctx.TypDokum = "2 - Paszport";
    z.ctx.NrDokum = "AB-123";
    z.row.ND = "AB-123";
    z.ctx.NIP = "123";
    z.row.NP = "9999";
    // The result is not inspected; the test only looks at what the post wrote into the row.
    BazadBeforePost(z.row, &z.ctx);
    EXPECT_EQ(z.row.TD, "2");
    EXPECT_EQ(z.row.ND, "AB-123");
    EXPECT_EQ(z.row.NP, "9999"); // an invalid NIP in the window is not taken over
}

// The expected text is written with raw byte escapes rather than through W, so the heading is
// checked independently of the converter used elsewhere.
TEST_F(Validation, ComposedBoxTextIsExact)
{
    Zlecenie z = zbuduj(Baza::Zwykly);
    z.row.NA.clear();
    z.row.KO = Amount();
    const OrderValidation r = BazadBeforePost(z.row, &z.ctx);
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->text,
              "Operacja nie b\xEA"
              "dzie zapisana do pliku z powodu niepe\xB3nych lub b\xB3\xEA"
              "dnych danych:\r - zerowa kwota przelewu\r - brak nazwy odbiorcy");
}

// Under SerialWork the window is ignored: own account 9 and TypPrzelewu 2 are not taken over, ZS,
// SO and TW stay as stored, and no box is shown. The row is still checked, marked "N" and
// date-stamped.
TEST_F(Validation, SerialPostTakesNothingFromTheWindowAndShowsNothing)
{
    Zlecenie z = zbuduj(Baza::Zwykly);
    z.row.SO = 43;
    z.row.ZS = "N";
    z.row.NA.clear();
    z.ctx.TypPrzelewu = 2; // a stale window must not turn the row into a ZUS order
    z.ctx.Nr_r = 9;
    OrderValidation r;
    {
        // Created in its own block so the serial state lasts only for this post; the asserts run
        // after it is destroyed.
        SerialWork serial;
        r = BazadBeforePost(z.row, &z.ctx);
    }
    EXPECT_EQ(r.lines, Ws({"brak nazwy odbiorcy"}));
    EXPECT_FALSE(r.notice);
    EXPECT_EQ(z.row.Zapis, "N");
    EXPECT_EQ(z.row.Nr_r, 1);
    EXPECT_EQ(z.row.ZS, "N");
    EXPECT_EQ(z.row.SO, 43);
    EXPECT_EQ(z.row.TW, "");
    EXPECT_EQ(z.row.Data, QDate(2015, 3, 16)); // still stamped
}

// A stored ZUS row posted without a window is checked on its own fields and gets the same stored
// adjustments: the fixed title text and D3 emptied for type S.
TEST_F(Validation, PostWithoutWindowKeepsStoredFields)
{
    // A stored ZUS order re-posted from elsewhere: its own fields are checked.
    TPrzelew row;
    row.Nr_r = 2;
    row.Zapis = "T";
    row.ZS = "T";
    row.SO = 340;
    row.ID = "83 1010 1023 0000 2613 9510 0000";
    row.NA = "ZUS";
    row.PT = "Warszawa";
    row.KO = zl("1");
    row.TW = "S";
    row.NP = kNip;
    row.TD = "P";
    row.ND = kPesel;
    row.D1 = "022015";
    row.D2 = "01";
    row.D3 = "X";
    app().WymaganyNRB = true;
    // nullptr means no window, so the row's TW, TD and ND are the values checked.
    const OrderValidation r = BazadBeforePost(row, nullptr);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(row.TO, "Przelew na ZUS");
    EXPECT_EQ(row.D3, "");
    EXPECT_EQ(row.Zapis, "T");
}

// ---- own accounts ----

struct AccountCase
{
    // Names both the instantiated test and the gtest printout of the case.
    const char* name;
    const char* nr;
    // Copied into app().WymaganyNRB before the check.
    bool nrb;
    // Copied into app().EdycjaZFormularza. With it false only some failures become notices, so
    // failed and shown can differ.
    bool edycja;
    // Every failure line the check records, in order.
    std::vector<const char*> failed;
    // Only the failures shown as notices; compared as texts, with each expected to be of kind
    // Error.
    std::vector<const char*> shown;
    // The account number expected afterwards; an empty one is replaced by "brak".
    const char* nrAfter;
    const char* zapis;
};

// Prints the case name only, keeping parameter output short.
void PrintTo(const AccountCase& c, std::ostream* os)
{
    *os << c.name;
}

// Parameterised over AccountCase with the same reset and clock as the order tests.
class AccountChecks : public Validation, public ::testing::WithParamInterface<AccountCase>
{
};

// Reported for any number not of the expected bank, including an empty one; it is shown even in
// serial work (otherBankShownInSerialWork).
constexpr const char* kInnyBank = "Nie można robić przelewów z innych banków niż Velorn!";
// Given instead of kKontrolna when the NRB standard is required.
constexpr const char* kNrbKonto = "Błędna liczba kontrolna rachunku NRB lub rachunek niezgodny ze standardem NRB.";
constexpr const char* kKontrolna = "Błędna liczba kontrolna rachunku";

TEST_P(AccountChecks, BoxesAndMark)
{
    const auto& c = GetParam();
    // Both flags are set before the check, which reads them from the global state.
    app().WymaganyNRB = c.nrb;
    app().EdycjaZFormularza = c.edycja;
    TRachunekWlasny row;
    row.Nr_rach = c.nr;
    // Filled with non-default values so the test can see that the check keeps them instead of
    // applying defaults.
    row.Opis = W("Konto bieżące");
    row.PA = "P1";
    row.Zapis = "T";

    // Changes the row in place: Zapis and, for an empty number, Nr_rach.
    const AccountValidation r = RachunkiBeforePost(row);

    EXPECT_EQ(r.failed, Ws(c.failed));
    std::vector<std::string> shown;
    // Each displayed notice must be an Error, unlike the Information boxes of the order checks.
    for (const auto& n : r.notices) {
        EXPECT_EQ(n.kind, NoticeKind::Error);
        shown.push_back(n.text);
    }
    EXPECT_EQ(shown, Ws(c.shown));
    EXPECT_EQ(row.Nr_rach, c.nrAfter);
    EXPECT_EQ(row.Zapis, c.zapis);
    EXPECT_EQ(row.Opis, W("Konto bieżące"));
    EXPECT_EQ(row.PA, "P1");
}

// An empty number records the other-bank line plus the NRB or check-digit line and is replaced by
// "brak". In serial work with NRB off the check-digit failure is recorded but not shown
// (emptySerial, badCheckSerial). Every failure marks the row "N".
INSTANTIATE_TEST_SUITE_P(
    Table, AccountChecks,
    ::testing::Values(
        AccountCase{"validNrb", kNrbWlasny, true, true, {}, {}, kNrbWlasny, "T"},
        AccountCase{"validOldForm", kStaryWlasny, false, true, {}, {}, kStaryWlasny, "T"},
        AccountCase{"emptyNrbRequired", "", true, true, {kInnyBank, kNrbKonto}, {kInnyBank, kNrbKonto}, "brak", "N"},
        AccountCase{"emptySerial", "", false, false, {kInnyBank, kKontrolna}, {kInnyBank}, "brak", "N"},
        AccountCase{"otherBank", kNrbInny, true, true, {kInnyBank}, {kInnyBank}, kNrbInny, "N"},
        AccountCase{"otherBankShownInSerialWork", kNrbInny, false, false, {kInnyBank}, {kInnyBank}, kNrbInny, "N"},
        AccountCase{"tooLong",
                    "18700006-1234567890123456789-90-12345",
                    false,
                    true,
                    {"Rachunek za długi (>36 znaków)"},
                    {"Rachunek za długi (>36 znaków)"},
                    "18700006-1234567890123456789-90-12345",
                    "N"},
        AccountCase{"oldFormNrbRequired", kStaryWlasny, true, true, {kNrbKonto}, {kNrbKonto}, kStaryWlasny, "N"},
        AccountCase{"badCheck",
                    "04 1870 0006 0000 0000 1234 5678",
                    false,
                    true,
                    {kKontrolna},
                    {kKontrolna},
                    "04 1870 0006 0000 0000 1234 5678",
                    "N"},
        AccountCase{"badCheckSerial",
                    "04 1870 0006 0000 0000 1234 5678",
                    false,
                    false,
                    {kKontrolna},
                    {},
                    "04 1870 0006 0000 0000 1234 5678",
                    "N"},
        AccountCase{"badSortCode",
                    "18700007-12-345-67-890",
                    false,
                    true,
                    {"Błędny numer banku"},
                    {"Błędny numer banku"},
                    "18700007-12-345-67-890",
                    "N"},
        AccountCase{"badOldVelorn",
                    "18700006-12345",
                    false,
                    true,
                    {"Błędny numer starego rachunku Velorn"},
                    {"Błędny numer starego rachunku Velorn"},
                    "18700006-12345",
                    "N"},
        AccountCase{"colon",
                    "18700006-12-345-67:890",
                    false,
                    true,
                    {"Błędny numer rachunku: w numerze rach. nie może być znaku \":\"(dwukropek)"},
                    {"Błędny numer rachunku: w numerze rach. nie może być znaku \":\"(dwukropek)"},
                    "18700006-12-345-67:890",
                    "N"}),
    [](const auto& p) { return std::string(p.param.name); });

// Defaults are applied only to empty fields: Opis becomes "brak opisu" and PA "brak", while a
// valid NRB leaves the number and the "T" mark as they were.
TEST_F(Validation, AccountDefaultsFillEmptyDescriptionAndParameters)
{
    TRachunekWlasny row;
    row.Nr_rach = kNrbWlasny;
    row.Zapis = "T";
    app().WymaganyNRB = true;
    const AccountValidation r = RachunkiBeforePost(row);
    EXPECT_TRUE(r.failed.empty());
    EXPECT_EQ(row.Opis, "brak opisu");
    EXPECT_EQ(row.PA, "brak");
    EXPECT_EQ(row.Zapis, "T");
}

} // namespace
