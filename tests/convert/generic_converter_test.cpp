// Conversion with a user template: amounts, skip and replacement rules,
// accounts, and whole files (tests/data/convert/<case>/) compared byte for
// byte with outputs and reports worked out by hand, then checked by the
// bank-file verifier.
#include "convert/generic_converter.h"
#include "semicolon_template.h"

#include "bankfiles/md5.h"
#include "bankfiles/verifier.h"
#include "convert/template_fields.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

std::string czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return "<brak pliku " + sciezka.toStdString() + ">";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

struct AmountCase
{
    const char* name;
    bool oneField;
    const char* whole;
    const char* zl;
    const char* fraction;
    const char* separator;
    const char* decimals;
    bool ok;
    const char* text;
};

class KwotaZSzablonu : public ::testing::TestWithParam<AmountCase>
{
};

TEST_P(KwotaZSzablonu, WholeGroszeOrAReportedText)
{
    const auto& c = GetParam();
    const KwotaLinii k = KwotaSzablonu(c.oneField, c.whole, c.zl, c.fraction, c.separator, c.decimals);
    EXPECT_EQ(k.ok, c.ok);
    EXPECT_EQ(k.tekst, c.text);
    if (c.ok) {
        EXPECT_EQ(std::to_string(k.grosze), c.text);
    }
}

const AmountCase kAmountCases[] = {
    {"OneFractionDigitPaddedRight", true, "12,5", "", "", ",", "", true, "1250"},
    {"ThirdDigitBelowHalfDropped", true, "12,344", "", "", ",", "", true, "1234"},
    {"HalfRoundsUp", true, "12,345", "", "", ",", "", true, "1235"},
    {"CarryIntoZloty", true, "12,999", "", "", ",", "", true, "1300"},
    {"CarryThroughNines", true, "99,995", "", "", ",", "", true, "10000"},
    {"OnlyTheThirdDigitCounts", true, "1,004999", "", "", ",", "", true, "100"},
    {"ZeroIsBad", true, "0,00", "", "", ",", "", false, "0"},
    {"EmptyIsBadZero", true, "", "", "", ",", "", false, "0"},
    {"NegativeIsBad", true, "-12,50", "", "", ",", "", false, "-1250"},
    {"NegativeStaysNegativeThroughCarry", true, "-0,999", "", "", ",", "", false, "-100"},
    {"NoSeparatorTwoDecimals", true, "12345", "", "", ",", "2", true, "12345"},
    {"NoSeparatorNoDecimalsIsGrosze", true, "12345", "", "", ",", "", true, "12345"},
    {"ShortTextPaddedLeft", true, "5", "", "", ",", "2", true, "5"},
    {"ShortTextThreeDecimals", true, "12", "", "", ",", "3", true, "1"},
    {"ThreeDecimalsRounded", true, "12345", "", "", "", "3", true, "1235"},
    {"ZeroDecimalsIsZloty", true, "12", "", "", "", "0", true, "1200"},
    {"EmptySeparatorNeverFound", true, "12,50", "", "", "", "", false, "12,50"},
    {"LettersAreBad", true, "12a,50", "", "", ",", "", false, "12a,50"},
    {"ThousandsSeparatorIsBad", true, "1.234,50", "", "", ",", "", false, "1.234,50"},
    {"SecondSeparatorIsBad", true, "1,234,50", "", "", ",", "", false, "1,234,50"},
    {"BlankInsideIsBad", true, "12 ,50", "", "", ",", "", false, "12 ,50"},
    // ':' follows '9' in ASCII: no digit, neither before nor after the separator.
    {"ColonInZlotyIsBad", true, "1:,50", "", "", ",", "", false, "1:,50"},
    {"ColonInFractionIsBad", true, "12,5:", "", "", ",", "", false, "12,5:"},
    {"TooLargeIsBad", true, "9999999999999999,00", "", "", ",", "", false, "999999999999999900"},
    {"TwoFields", false, "", "12", "5", "", "", true, "1250"},
    {"TwoFieldsRounded", false, "", "0", "995", "", "", true, "100"},
    {"TwoFieldsLetters", false, "", "1x", "00", "", "", false, "1x,00"},
    {"LeadingZerosDropped", true, "0007,05", "", "", ",", "", true, "705"},
};
INSTANTIATE_TEST_SUITE_P(Kwoty, KwotaZSzablonu, ::testing::ValuesIn(kAmountCases),
                         [](const auto& row) { return std::string(row.param.name); });

using convfix::sredniki;

const char* const kDobry = "48109010140000000123456789";

// Fixed columns: the account in 1-26, the amount in 27-30, the name in 31-36.
Szablon kolumny()
{
    Szablon s;
    NowySzablon(s);
    s.zaznacz("CzyRachW1Polu", true);
    s.ustaw("OD_ID", "1");
    s.ustaw("DO_ID", "26");
    s.zaznacz("CzyKwotaW1Polu", true);
    s.ustaw("OD_KO", "27");
    s.ustaw("DO_KO", "30");
    s.ustaw("OD_NA", "31");
    s.ustaw("DO_NA", "36");
    s.ustaw("RachunekWinien", "03187000060000000012345678");
    return s;
}

struct Przebieg
{
    std::vector<std::string> wyjscie, raport;
};

Przebieg przepusc(const Szablon& s, const std::vector<std::string>& linie, UstawieniaKonwersji u = {})
{
    KonwerterSzablonu k(s, u, QDate(2026, 3, 5));
    Przebieg p;
    for (const auto& l : linie)
        k.linia(l, p.wyjscie, p.raport);
    return p;
}

TEST(RegulyPomijania, ColumnsMustHoldTheWholeFirstOccurrence)
{
    Szablon s = sredniki();
    s.zaznacz("CzySeparator", false);
    s.PomijajLinie = {{"5", "10", "", "ABC"}};
    KonwerterSzablonu k(s, {}, QDate(2026, 3, 5));
    std::vector<std::string> w, r;
    k.linia("xxxxABCxxxxxxxxx", w, r); // columns 5 to 7: skipped, nothing reported
    EXPECT_TRUE(r.empty());
    k.linia("xxxxxxxxxxxABCxx", w, r); // column 12: kept, so the line is reported as bad
    EXPECT_FALSE(r.empty());
    EXPECT_EQ(r.back(), "w linii: xxxxxxxxxxxABCxx");
}

TEST(RegulyPomijania, ARuleNamingAFieldDecidesByThatFieldOnly)
{
    Szablon s = sredniki();
    s.PomijajLinie = {{"", "", "3", "SUMA"}, {"", "", "", ""}};
    const auto p = przepusc(s, {std::string(kDobry) + ";1,00;SUMA;x", std::string(kDobry) + ";2,00;Jan;SUMA"});
    ASSERT_EQ(p.wyjscie.size(), 1u); // the title holding SUMA is no reason to drop the order
    EXPECT_EQ(p.wyjscie[0], "ID" + std::string(kDobry) + ":SO60:KO200:ELT:NAJan:TOSUMA:");
    EXPECT_TRUE(p.raport.empty());
}

TEST(RegulyPomijania, WithoutColumnsAnyOccurrenceSkips)
{
    Szablon s = sredniki();
    s.PomijajLinie = {{"", "", "", "#"}};
    const auto p = przepusc(s, {"# komentarz", std::string(kDobry) + ";1,00;A#;x"});
    EXPECT_TRUE(p.wyjscie.empty());
    EXPECT_TRUE(p.raport.empty());
}

struct ReplaceCase
{
    const char* name;
    std::vector<std::string> rule; // Od, Do, Nr pola, F, R
    const char* name3; // the name field of the line after replacing
};

class RegulyZamiany : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(RegulyZamiany, ReplaceBeforeReading)
{
    const auto& c = GetParam();
    Szablon s = sredniki();
    s.ZamianaZnakow = {c.rule};
    const auto p = przepusc(s, {std::string(kDobry) + ";1,00;Jan    Nowak;T  x"});
    ASSERT_EQ(p.wyjscie.size(), 1u) << (p.raport.empty() ? "" : p.raport.back());
    EXPECT_EQ(p.wyjscie[0], "ID" + std::string(kDobry) + ":SO60:KO100:ELT:NA" + c.name3 + ":TOT  x:");
}

const ReplaceCase kReplaceCases[] = {
    {"RunsCollapseInTheField", {"", "", "3", "  ", " "}, "Jan Nowak"},
    {"EmptySearchMatchesNothing", {"", "", "3", "", "-"}, "Jan    Nowak"},
    {"SameTextPassedOver", {"", "", "3", "a", "a"}, "Jan    Nowak"},
    {"ReplacementHoldingTheSearchEnds", {"", "", "3", "a", "aa"}, "Jaan    Nowaak"},
    {"ColumnsOnly", {"36", "39", "", " ", "_"}, "Jan____Nowak"},
    {"EqualColumnsMeanTheWholeLine", {"5", "5", "", "o", "0"}, "Jan    N0wak"},
};
INSTANTIATE_TEST_SUITE_P(Zamiana, RegulyZamiany, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A replacement is made in the line, and the line is cut again: a
// separator put in or taken out moves the fields behind it, one that stays
// out of it only shifts them.
TEST(RegulyZamiany, FieldsBehindAReplacementAreCutFromTheNewLine)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rule;
        const char* wynik;
    };
    const Case cases[] = {
        {"SeparatorPutIn", {"", "", "3", "    ", ";"}, ":NAJan:TONowak:"},
        {"SeparatorTakenOut", {"", "", "", "Nowak;", "Nowak "}, ":NAJan    Nowak T  x:"},
        {"QualifierPutIn", {"", "", "3", "Jan", "\"J;n\""}, ":NAJ;n:TONowak:"},
        {"LengthOnlyChanges", {"", "", "3", "Jan", "Janina Maria"}, ":NAJanina Maria    Nowak:TOT  x:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Szablon s = sredniki();
        s.ZamianaZnakow = {c.rule};
        const auto p = przepusc(s, {std::string(kDobry) + ";1,00;Jan    Nowak;T  x"});
        ASSERT_EQ(p.wyjscie.size(), 1u) << (p.raport.empty() ? "" : p.raport.front());
        EXPECT_EQ(p.wyjscie[0], "ID" + std::string(kDobry) + ":SO60:KO100:ELT" + c.wynik);
    }
}

TEST(RachunekZCzesci, NrbPartsJoinedOrTheOldFormBuilt)
{
    Szablon s = sredniki();
    s.zaznacz("CzyRachW1Polu", false);
    s.ustaw("NP_ID_LK", "1");
    s.ustaw("NP_ID_NO", "5");
    s.ustaw("NP_ID_RA", "6");
    s.ustaw("NP_ID_KO", "7");
    s.ustaw("NP_KO", "2");
    s.ustaw("NP_NA", "3");
    s.ustaw("NP_TO", "4");
    auto p = przepusc(s, {"48;1,00;Jan;T;10901014;0000000123456789"});
    ASSERT_EQ(p.wyjscie.size(), 1u);
    EXPECT_EQ(p.wyjscie[0], "ID" + std::string(kDobry) + ":SO60:KO100:ELT:NAJan:TOT:");
    // No check digits: the older form with its zeros dropped.
    p = przepusc(s, {"00;1,00;Jan;T;18700006;000123456;360"});
    ASSERT_EQ(p.wyjscie.size(), 1u) << p.raport.front();
    EXPECT_EQ(p.wyjscie[0], "ID18700006-123456-360-0-0/0:SO60:KO100:ELT:NAJan:TOT:");
    p = przepusc(s, {"00;1,00;Jan;T;10901015;000123456"});
    EXPECT_EQ(p.raport,
              (std::vector<std::string>{"\"10901015-123456-0-0-0/0\" - b\xB3\xEA"
                                        "dny numer banku",
                                        "w linii: 00;1,00;Jan;T;10901015;000123456"}));
    // The sort code given in the template replaces the field.
    s.ustaw("DOMYSLNA_ID_NO", " 10901014 ");
    p = przepusc(s, {"48;1,00;Jan;T;99999999;0000000123456789"});
    ASSERT_EQ(p.wyjscie.size(), 1u) << p.raport.front();
}

TEST(Konwersja, DefaultsReplaceTheFileValuesAndTextsAreCut)
{
    Szablon s = sredniki();
    s.ustaw("DOMYSLNA_TO", " Sta\xB3y tytu\xB3 ");
    s.ustaw("DOMYSLNA_SO_MA", "");
    s.ustaw("NP_SO_MA", "5");
    const std::string dlugi(80, 'N');
    auto p = przepusc(s, {std::string(kDobry) + ";1,00;" + dlugi + ";x;51", std::string(kDobry) + ";1,00;A;x;"});
    ASSERT_EQ(p.wyjscie.size(), 2u);
    EXPECT_EQ(p.wyjscie[0],
              "ID" + std::string(kDobry) + ":SO51:KO100:ELT:NA" + std::string(70, 'N') + ":TOSta\xB3y tytu\xB3:");
    EXPECT_EQ(p.wyjscie[1], "ID" + std::string(kDobry) + ":SO60:KO100:ELT:NAA:TOSta\xB3y tytu\xB3:");
}

TEST(Konwersja, WithNrbRequiredTheMessageTakesTwoReportLines)
{
    UstawieniaKonwersji u;
    u.WymaganyNRB = true;
    const auto p = przepusc(sredniki(), {"18700006-123456-360;1,00;A;x"}, u);
    EXPECT_EQ(p.raport,
              (std::vector<std::string>{"\"18700006-123456-360\" - b\xB3\xEA"
                                        "dna liczba kontrolna rachunku NRB",
                                        "lub rachunek niezgodny ze standardem NRB",
                                        "w linii: 18700006-123456-360;1,00;A;x"}));
}

TEST(Konwersja, LimitWarningOnlyPastTheLimitAndWithTheLock)
{
    Szablon s = sredniki();
    for (bool blokada : {true, false}) {
        UstawieniaKonwersji u;
        u.BlokadaLimituLinii = blokada;
        KonwerterSzablonu k(s, u, QDate(2026, 3, 5));
        std::vector<std::string> w, r;
        const std::string l = std::string(kDobry) + ";0,01;A;x";
        for (int i = 0; i < 3000; ++i)
            k.linia(l, w, r);
        EXPECT_EQ(k.koniecRaportu().size(), 5u);
        k.linia(l, w, r);
        const auto koniec = k.koniecRaportu();
        ASSERT_EQ(koniec.size(), blokada ? 6u : 5u);
        if (blokada) {
            EXPECT_EQ(koniec[0],
                      "Uwaga! Przekroczona zosta\xB3"
                      "a maksymalna liczba linii w pliku wynikowym (>3000)");
        }
        EXPECT_EQ(koniec[koniec.size() - 2], "*           suma kwot : 30,01                                *");
    }
}

// An account field holding anything but digits, blanks, "-" and "/" is a
// bad line, whatever its digits say.
TEST(Konwersja, AccountWithForeignCharactersIsABadLine)
{
    struct Case
    {
        const char* name;
        std::string field;
        std::string written; // "" when the line is bad
        std::string reported = {}; // the account as the report shows it, when not the field without blanks
    };
    const Case cases[] = {
        {"Blanks", "48 1090 1014 0000 0001 2345 6789", kDobry},
        {"CountryPrefix", std::string("PL") + kDobry, ""},
        // Read as Windows-1250 (no page chosen): ď » ż, the » as the bank's plain quote.
        {"ByteOrderMark", std::string("\xEF\xBB\xBF") + kDobry, "", std::string("\xEF\"\xBF") + kDobry},
        {"LetterOForZero", "481090101400000001234567O9", ""},
        {"Tab", "4810901014000000\t0123456789", ""},
        {"BrokenLetter", "48109010140000000123456789\xC5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string linia = c.field + ";1,00;A;x";
        const auto p = przepusc(sredniki(), {linia});
        if (!c.written.empty()) {
            EXPECT_TRUE(p.raport.empty());
            EXPECT_EQ(p.wyjscie, std::vector<std::string>{"ID" + c.written + ":SO60:KO100:ELT:NAA:TOx:"});
            continue;
        }
        EXPECT_TRUE(p.wyjscie.empty());
        std::string id = c.reported.empty() ? c.field : c.reported;
        id.erase(std::remove(id.begin(), id.end(), ' '), id.end());
        EXPECT_EQ(
            p.raport,
            (std::vector<std::string>{"\"" + id + "\" - niedozwolone znaki w numerze rachunku", "w linii: " + linia}));
    }
}

// UTF-8 input: columns count characters, and every text of the bank line,
// the template's included, is ISO-8859-2 with the six letters that differ
// from Windows-1250 in their ISO places.
TEST(Konwersja, Utf8ColumnsCountCharactersAndTextIsIso)
{
    Szablon s = kolumny();
    s.ustaw("DOMYSLNA_TO", "\x8C\xB9\x9F \xA5\x8F");
    UstawieniaKonwersji u;
    u.kodowanie = kUTF8;
    const std::string ascii = std::string(kDobry) + "1234";
    auto p = przepusc(s,
                      {ascii
                           + "\xC5\x9A\x63\x69\xC4\x85\x67\xC5\xBA"
                             "XYZ",
                       ascii
                           + "\xC3\xB1\xC3\xB8\xE2\x82\xAC\xF0\x9F\x98\x80"
                             "ab\xFF"},
                      u);
    ASSERT_EQ(p.wyjscie.size(), 2u) << (p.raport.empty() ? "" : p.raport[0]);
    // "Ściągź" is six characters; "XYZ" lies beyond the column.
    EXPECT_EQ(p.wyjscie[0],
              "ID" + std::string(kDobry)
                  + ":SO60:KO1234:ELT:NA\xA6"
                    "ci\xB1g\xBC:TO\xA6\xB1\xBC \xA1\xAC:");
    // Plain letters for what ISO-8859-2 lacks, blanks for the rest and for a broken byte.
    EXPECT_EQ(p.wyjscie[1], "ID" + std::string(kDobry) + ":SO60:KO1234:ELT:NAno  ab:TO\xA6\xB1\xBC \xA1\xAC:");
}

// Typographic quotes inside a quoted UTF-8 field are the field's own text:
// they end nothing, every field stays in its place, and they reach the bank
// as plain quotes, which cleaning blanks.
TEST(Konwersja, TypographicQuotesInsideAQuotedFieldKeepTheFieldsInPlace)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> pola; // key, field number
        std::string linia; // UTF-8
        std::string wynik; // ISO-8859-2
    };
    const std::string nazwa = "\"Wydawnictwo \xE2\x80\x9E\xC5\xB9r\xC3\xB3"
                              "de\xC5\x82ko\xE2\x80\x9D sp. j.\"";
    const std::string nazwaIso = "Wydawnictwo  \xACr\xF3"
                                 "de\xB3ko  sp. j.";
    const Case cases[] = {
        // Split after the conversion, the amount behind the name was refused.
        {"AmountBehindTheName",
         {{"NP_NA", "2"}, {"NP_KO", "3"}, {"NP_TO", "4"}},
         std::string(kDobry) + ";" + nazwa + ";12,50;\"Faktura 1\"",
         "ID" + std::string(kDobry) + ":SO60:KO1250:ELT:NA" + nazwaIso + ":TOFaktura 1:"},
        // ... and with no checked field behind it, street, town, title and
        // operation code were taken from the wrong fields.
        {"TextsBehindTheName",
         {{"NP_KO", "2"}, {"NP_NA", "3"}, {"NP_UL", "4"}, {"NP_PT", "5"}, {"NP_TO", "6"}, {"NP_SO_MA", "7"}},
         std::string(kDobry) + ";7,00;" + nazwa + ";\"D\xC5\x82uga 1\";\"00-950 Warszawa\";\"Faktura 3\";99",
         "ID" + std::string(kDobry) + ":SO99:KO700:ELT:NA" + nazwaIso + ":ULD\xB3uga 1:PT00-950 Warszawa:TOFaktura 3:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Szablon s = sredniki();
        s.ustaw("DOMYSLNA_SO_MA", "");
        for (const auto& [klucz, nr] : c.pola)
            s.ustaw(klucz, nr);
        UstawieniaKonwersji u;
        u.kodowanie = kUTF8;
        const auto p = przepusc(s, {c.linia}, u);
        EXPECT_TRUE(p.raport.empty()) << p.raport.front();
        EXPECT_EQ(p.wyjscie, std::vector<std::string>{c.wynik});
    }
}

// A control code inside a name, street, town or title (NUL, 0x01, TAB, VT,
// FF, the DOS end of file, ESC, DEL) reaches the bank as a blank, in every
// page and output kind, and so does one typed into the template's own texts.
// It is blanked in what is cut out, so a TAB that separates the fields still
// does, and a fixed-column line's columns count as before.
TEST(Konwersja, ControlCodesInTextsBecomeBlanks)
{
    using namespace std::string_literals;
    Szablon tab = sredniki();
    tab.ustaw("Separator", "\t");
    tab.ustaw("NP_UL", "4");
    tab.ustaw("NP_PT", "5");
    tab.ustaw("NP_TO", "6");
    const std::string tabLinia = std::string(kDobry)
        + "\t1,00\t\"Jan\tKowal\x01ski\"\t\"Polna\x0C"
          "5\x7F"
          "A\"\t"
        + "\"00-950\x1AWarszawa\"\t\"Czynsz\x0B"s + '\0' + "marzec\x1B\"";
    Szablon kol = kolumny();
    kol.ustaw("OD_TO", "37");
    kol.ustaw("DO_TO", "45");
    // Name in columns 31-36, title in 37-45, each control code one column.
    const std::string kolLinia = std::string(kDobry) + "1234Ja\tn\x01K" + "XYZ\x1A"
        + "1\x7F"
          "2";
    const struct
    {
        const char* name;
        const Szablon* szablon;
        std::string linia;
        std::string teksty; // the order line's texts after the amount
    } uklady[] = {
        {"TabSeparated", &tab, tabLinia, ":NAJan Kowal ski:ULPolna 5 A:PT00-950 Warszawa:TOCzynsz  marzec:"},
        {"Columns", &kol, kolLinia, ":NAJa n K:TOXYZ 1 2:"},
    };
    for (const auto& uklad : uklady) {
        for (const int strona : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::string(uklad.name) + " " + std::to_string(strona));
            UstawieniaKonwersji u;
            u.kodowanie = strona;
            const std::string kwota = uklad.szablon == &tab ? "100" : "1234";
            // Collective QVTX.
            auto p = przepusc(*uklad.szablon, {uklad.linia}, u);
            EXPECT_TRUE(p.raport.empty()) << p.raport.front();
            EXPECT_EQ(
                p.wyjscie,
                std::vector<std::string>{"ID" + std::string(kDobry) + ":SO60:KO" + kwota + ":ELT" + uklad.teksty});
            // Pairs, the template's own texts holding control codes too.
            Szablon s = *uklad.szablon;
            s.zaznacz("Zapisz1_1", true);
            s.ustaw("NA_WN", "Firma\tNowak\x1A");
            s.ustaw("PT_WN", "00-950\x01Warszawa");
            s.ustaw("RF_WN",
                    "REF\x7F"
                    "1");
            s.ustaw("TO_WN", "x");
            p = przepusc(s, {uklad.linia}, u);
            const std::string tytul = uklad.teksty.substr(uklad.teksty.find(":TO"));
            EXPECT_EQ(
                p.wyjscie,
                (std::vector<std::string>{"ID03187000060000000012345678:SO593:KO" + kwota
                                              + ":ELT:NAFirma Nowak:PT00-950 Warszawa" + tytul + "RFREF 1:",
                                          "ID" + std::string(kDobry) + ":SO60:KO" + kwota + ":ELT" + uklad.teksty}));
            // ELIXIR: the payer's and payee's parts, the title's and the reference.
            s.ustawIndeks("TypPliku", 1);
            p = przepusc(s, {uklad.linia}, u);
            const std::string ma = uklad.szablon == &tab ? "Jan Kowal ski||Polna 5 A|00-950 Warszawa" : "Ja n K|||";
            const std::string tytulElixir = uklad.szablon == &tab ? "Czynsz  marzec|||" : "XYZ 1 2|||";
            EXPECT_EQ(p.wyjscie,
                      std::vector<std::string>{"110,20260305," + kwota + ",18700006,0,\"03187000060000000012345678\",\""
                                               + std::string(kDobry) + "\",\"Firma Nowak|||00-950 Warszawa\",\"" + ma
                                               + "\",0,10901014,\"" + tytulElixir + "\",\"\",\"\",51,\"REF 1\""});
        }
    }
}

// A line whose payee name is empty, or holds nothing cleaning leaves, is a
// bad line in every layout, as the built-in converters refuse it.
TEST(Konwersja, LineWithoutPayeeNameIsRefused)
{
    struct Uklad
    {
        const char* name;
        std::function<void(Szablon&)> ustaw;
    };
    const Uklad uklady[] = {
        {"Collective", [](Szablon&) {}},
        {"OneToOne", [](Szablon& s) { s.zaznacz("Zapisz1_1", true); }},
        {"Elixir", [](Szablon& s) { s.ustawIndeks("TypPliku", 1); }},
    };
    const char* const nazwy[] = {"", "\"\"", "   ", "\":|\"", "\" \"\"\""};
    for (const auto& uklad : uklady) {
        for (const char* n : nazwy) {
            SCOPED_TRACE(std::string(uklad.name) + " [" + n + "]");
            Szablon s = sredniki();
            uklad.ustaw(s);
            const std::string linia = std::string(kDobry) + ";1,00;" + n + ";x";
            const auto p = przepusc(s, {linia});
            EXPECT_TRUE(p.wyjscie.empty());
            EXPECT_EQ(p.raport, (std::vector<std::string>{" - brak nazwy odbiorcy", "w linii: " + linia}));
        }
    }
    // Fixed columns, and a name found only in its continuation.
    Szablon s = kolumny();
    s.ustaw("OD_TO", "37");
    s.ustaw("DO_TO", "40");
    const std::string bez = std::string(kDobry) + "1234      Tyt.";
    auto p = przepusc(s, {bez});
    EXPECT_TRUE(p.wyjscie.empty());
    EXPECT_EQ(p.raport, (std::vector<std::string>{" - brak nazwy odbiorcy", "w linii: " + bez}));
    s.ustaw("OD_NA_CD", "41");
    s.ustaw("DO_NA_CD", "44");
    p = przepusc(s, {bez + "Ewa"});
    EXPECT_TRUE(p.raport.empty());
    EXPECT_EQ(p.wyjscie, std::vector<std::string>{"ID" + std::string(kDobry) + ":SO60:KO1234:ELT:NAEwa:TOTyt.:"});
    // Every error of a line is reported, the missing name after the others.
    p = przepusc(sredniki(), {"1234;0;;x"});
    ASSERT_EQ(p.raport.size(), 4u);
    EXPECT_EQ(p.raport[2], " - brak nazwy odbiorcy");
}

// Blank lines, as exports leave at their end, are no orders and no errors.
TEST(Konwersja, BlankLinesAreSkippedWithoutAReport)
{
    const std::string linie[] = {"", " ", "\t", " \t \x0B\x01 "};
    for (const int strona : {0, static_cast<int>(kWin1250), static_cast<int>(kUTF8)}) {
        for (const auto& l : linie) {
            UstawieniaKonwersji u;
            u.kodowanie = strona;
            const auto p = przepusc(sredniki(), {l}, u);
            EXPECT_TRUE(p.wyjscie.empty());
            EXPECT_TRUE(p.raport.empty()) << strona << " [" << l << "]: " << p.raport.front();
        }
    }
    // A line holding anything more is read and reported.
    const auto p = przepusc(sredniki(), {" x "});
    EXPECT_EQ(p.raport.back(), "w linii:  x ");
}

// The operation code goes into the bank file as the orders table would
// hold it: a whole decimal number of its 32-bit integer, without leading
// zeros. Anything else makes the line a bad one, in every layout, whether
// it comes from the line or from the template's default.
TEST(Konwersja, OperationCodeIsAWholeNumberTheOrdersTableHolds)
{
    struct Case
    {
        const char* name;
        const char* pole; // the line's code column
        const char* domyslny; // DOMYSLNA_SO_MA
        const char* zapisany; // the code written, nullptr: a bad line
        const char* wRaporcie; // the code the report names
    };
    const Case cases[] = {
        {"Usual", "43", "", "43", ""},
        {"EmptyIsSalary", "", "", "60", ""},
        {"LeadingZerosDropped", "0043", "", "43", ""},
        {"LargestTheTableHolds", "2147483647", "", "2147483647", ""},
        {"OneBeyondTheTable", "2147483648", "", nullptr, "2147483648"},
        {"ElevenDigits", "99999999999", "", nullptr, "99999999999"},
        {"Letters", "XYZ", "", nullptr, "XYZ"},
        {"Negative", "-5", "", nullptr, "-5"},
        {"Plus", "+5", "", nullptr, "+5"},
        {"BlankInside", "6 0", "", nullptr, "6 0"},
        {"Fraction", "60,5", "", nullptr, "60,5"},
        {"SeparatorCleanedToABlank", "6|0", "", nullptr, "6 0"},
        {"DefaultReplacesTheColumn", "XYZ", " 0342 ", "342", ""},
        {"BadDefault", "43", "X1", nullptr, "X1"},
    };
    struct Uklad
    {
        const char* name;
        std::function<void(Szablon&)> ustaw;
        std::function<std::string(const std::string&)> linia; // the bank line of a good code
    };
    const std::string id = "ID" + std::string(kDobry);
    const Uklad uklady[] = {
        {"Collective", [](Szablon&) {}, [&](const std::string& k) { return id + ":SO" + k + ":KO100:ELT:NAJan:TOT:"; }},
        {"OneToOne", [](Szablon& s) { s.zaznacz("Zapisz1_1", true); },
         [&](const std::string& k) { return id + ":SO" + k + ":KO100:ELT:NAJan:TOT:"; }},
        // ELIXIR carries no code, but the line is no order all the same.
        {"Elixir", [](Szablon& s) { s.ustawIndeks("TypPliku", 1); },
         [](const std::string&) {
             return "110,20260305,100,18700006,0,\"03187000060000000012345678\",\"" + std::string(kDobry)
                 + "\",\"|||\",\"Jan|||\",0,10901014,\"T|||\",\"\",\"\",51,\"\"";
         }},
    };
    for (const auto& uklad : uklady) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(uklad.name) + " " + c.name);
            Szablon s = sredniki();
            uklad.ustaw(s);
            s.ustaw("NP_SO_MA", "5");
            s.ustaw("DOMYSLNA_SO_MA", c.domyslny);
            const std::string linia = std::string(kDobry) + ";1,00;Jan;T;" + c.pole;
            const auto p = przepusc(s, {linia});
            if (c.zapisany) {
                EXPECT_TRUE(p.raport.empty()) << p.raport.front();
                ASSERT_FALSE(p.wyjscie.empty());
                EXPECT_EQ(p.wyjscie.back(), uklad.linia(c.zapisany));
                continue;
            }
            EXPECT_TRUE(p.wyjscie.empty());
            EXPECT_EQ(p.raport,
                      (std::vector<std::string>{std::string(" - b\xB3\xEA"
                                                            "dny kod operacji: ")
                                                    + c.wRaporcie,
                                                "w linii: " + linia}));
        }
    }
}

TEST(Konwersja, HeadAndTrailerOfNoOrdersHoldADebitOfNothing)
{
    Szablon s = sredniki();
    KonwerterSzablonu k(s, {}, QDate(2026, 3, 5));
    const auto glowa = k.glowa(QDateTime(QDate(2026, 3, 5), QTime(23, 59)));
    EXPECT_EQ(glowa,
              (std::vector<std::string>{":QVTX:1.0:18700006:20260305:2359:wirgos.exe:2.37:",
                                        "ID03187000060000000012345678:SO593:KO0:ELT:"}));
    EXPECT_EQ(k.stopka(), std::vector<std::string>{":1:0:"});
}

// A debit account typed in groups of four reaches the bank without its
// blanks, in the collective and the per-order debit line and in ELIXIR.
TEST(Konwersja, DebitAccountTypedInGroupsIsWrittenWithoutBlanks)
{
    Szablon s = sredniki();
    s.ustaw("RachunekWinien", "03 1870 0006 0000 0000 1234 5678");
    KonwerterSzablonu k(s, {}, QDate(2026, 3, 5));
    EXPECT_EQ(k.glowa(QDateTime(QDate(2026, 3, 5), QTime(9, 7)))[1], "ID03187000060000000012345678:SO593:KO0:ELT:");
    const std::string linia = std::string(kDobry) + ";1,00;Jan;x";
    s.zaznacz("Zapisz1_1", true);
    auto p = przepusc(s, {linia});
    ASSERT_EQ(p.wyjscie.size(), 2u) << (p.raport.empty() ? "" : p.raport.front());
    EXPECT_EQ(p.wyjscie[0], "ID03187000060000000012345678:SO593:KO100:ELT:");
    s.ustawIndeks("TypPliku", 1);
    p = przepusc(s, {linia});
    ASSERT_EQ(p.wyjscie.size(), 1u) << (p.raport.empty() ? "" : p.raport.front());
    EXPECT_EQ(p.wyjscie[0],
              "110,20260305,100,18700006,0,\"03187000060000000012345678\",\"" + std::string(kDobry)
                  + "\",\"|||\",\"Jan|||\",0,10901014,\"x|||\",\"\",\"\",51,\"\"");
}

TEST(Konwersja, NamesOfTheFiles)
{
    EXPECT_EQ(NazwaPlikuWyjsciowego(QStringLiteral("/dane/p.txt"), ""), QStringLiteral("/dane/p.txt.wgs"));
    EXPECT_EQ(NazwaPlikuWyjsciowego(QStringLiteral("/dane/p.txt"), "/wy"), QStringLiteral("/wy/p.txt.wgs"));
    EXPECT_EQ(NazwaPlikuWyjsciowego(QStringLiteral("/dane/p.txt"), "/wy/"), QStringLiteral("/wy/p.txt.wgs"));
    EXPECT_EQ(NazwaPlikuRaportu(QStringLiteral("/dane/p.txt")), QStringLiteral("/dane/p.txt.rap"));
}

TEST(Konwersja, SummaryGroupsTheDigest)
{
    EXPECT_EQ(PodsumowanieKonwersji(QStringLiteral("/a/p.wgs"), "0123456789ABCDEF0123456789ABCDEF", {}, {},
                                    QStringLiteral("/a/p.rap")),
              (std::vector<std::string>{"ZAKO\xD1"
                                        "CZONO KONWERSJ\xCA",
                                        "", "Zbi\xF3r wynikowy    : /a/p.wgs",
                                        "Liczba MD5        : 0123 4567 89AB CDEF 0123 4567 89AB CDEF", "",
                                        "Raport z konwersji: /a/p.rap"}));
    // A built-in conversion to ELIXIR signs nothing: its text stands whole,
    // not cut into fours as a digest is.
    EXPECT_EQ(PodsumowanieKonwersji(QStringLiteral("/a/p.elx"), "brak (typ pliku ELIXIR)", {}, {},
                                    QStringLiteral("/a/p.rap"))[3],
              "Liczba MD5        : brak (typ pliku ELIXIR)");
}

// Whole files.
struct FileCase
{
    const char* name; // folder under tests/data/convert
    const char* input;
    const char* szablon;
    bool nrb; // WymaganyNRB
    bool md55;
    bool elixir;
    int64_t count, sum, bad;
    int kodowanie = 0; // the page chosen in the dialog
    const char* wersja = ""; // expected<wersja>.wgs and .rap
};

class KonwersjaPliku : public ::testing::TestWithParam<FileCase>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
};

TEST_P(KonwersjaPliku, OutputAndReportAsWorkedOutByHand)
{
    const auto& c = GetParam();
    const QString dane = QStringLiteral(WIRGO_TEST_DATA "/convert/") + QLatin1String(c.name) + QLatin1Char('/');
    const QString wejscie = dir.filePath(QLatin1String(c.input));
    ASSERT_TRUE(QFile::copy(dane + QLatin1String(c.input), wejscie));
    Szablon s;
    const auto w = WczytajSzablon(WczytajPlikSzablonow(dane + QStringLiteral("WGS.cfg")), c.szablon, s);
    ASSERT_TRUE(w.znaleziony && w.ok) << w.blad;

    UstawieniaKonwersji u;
    u.WymaganyNRB = c.nrb;
    u.md55 = c.md55;
    u.kodowanie = c.kodowanie;
    const WynikKonwersji r = KonwertujSzablonem(s, wejscie, u);
    ASSERT_TRUE(r.ok) << r.blad;
    EXPECT_EQ(r.plikWynikowy, wejscie + QStringLiteral(".wgs"));
    EXPECT_EQ(r.plikRaportu, wejscie + QStringLiteral(".rap"));
    EXPECT_EQ(r.liczba, c.count);
    EXPECT_EQ(r.suma, c.sum);
    EXPECT_EQ(r.bledne, c.bad);
    const QString oczekiwany = dane + QStringLiteral("expected") + QLatin1String(c.wersja);
    EXPECT_EQ(czytaj(r.plikRaportu), czytaj(oczekiwany + QStringLiteral(".rap")));
    const std::string wgs = czytaj(r.plikWynikowy);
    // Only the temporary files' absence and the three files remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    if (c.elixir) {
        EXPECT_EQ(wgs, czytaj(oczekiwany + QStringLiteral(".wgs")));
        EXPECT_EQ(r.md5, czytaj(oczekiwany + QStringLiteral(".md5")));
        return;
    }
    if (c.md55) {
        EXPECT_EQ(wgs, czytaj(oczekiwany + QStringLiteral(".wgs")));
    } else {
        // The salt changes the signature line only.
        const std::string oczekiwane = czytaj(oczekiwany + QStringLiteral(".wgs"));
        const size_t bez = oczekiwane.rfind("\r\n", oczekiwane.size() - 3) + 2;
        EXPECT_EQ(wgs.substr(0, bez), oczekiwane.substr(0, bez));
        EXPECT_EQ(wgs.substr(bez), MD5StringHex(oczekiwane.substr(0, bez) + "wendoal\r\n") + "\r\n");
    }
    EXPECT_EQ(r.md5 + "\r\n", wgs.substr(wgs.size() - 34));
    const RaportPliku raport = RaportQVTX(wgs, r.plikWynikowy);
    EXPECT_TRUE(raport.formatPoprawny);
    EXPECT_EQ(raport.podpis, c.md55 ? WariantPodpisu::Zwykly : WariantPodpisu::Szablon);
    EXPECT_TRUE(raport.zgodnaIlosc);
    EXPECT_TRUE(raport.zgodnaSuma);
}

const FileCase kFileCases[] = {
    // No page chosen for a UTF-8 file: read as Windows-1250 ("ś" C5 9B is Ĺ
    // and a plain apostrophe for ›), no byte 0x80-0x9F in the bank.
    {"separator_utf8_collective", "przelewy.csv", "Sredniki", false, true, false, 2, 1350, 2},
    {"separator_utf8_collective", "przelewy.csv", "Sredniki", false, false, false, 2, 1350, 2},
    // No page chosen: a CP852 file read as Windows-1250 (ł 88 a blank, Ś 97 a
    // dash), its bytes 0x80-0x9F never in the bank.
    {"columns_cp852_1_1", "kolumny.txt", "Kolumny", false, true, false, 4, 2510, 2},
    // CP852 chosen: every letter in ISO-8859-2, the report's line in Windows-1250.
    {"columns_cp852_1_1", "kolumny.txt", "Kolumny", false, true, false, 4, 2510, 2, kCP852, "_iso"},
    // Windows-1250 chosen: typographic quotes inside a quoted field end
    // nothing, quotes and dashes reach the bank as plain signs (the quotes
    // then blanked), the euro sign as a blank, the template's texts in
    // ISO-8859-2 too; the blank lines at the end are no orders.
    {"separator_cp1250_elixir", "przelewy.txt", "Elixir 1250", false, true, true, 2, 1555, 0, kWin1250},
    {"separator_iso_elixir", "iso.txt", "Elixir", true, true, true, 1, 10001, 2, kISO88592},
    // The mark alone says UTF-8; bank lines and the template's debit line
    // come out in ISO-8859-2 alike, letters the page lacks as plain ones.
    {"utf8_bom_qvtx", "przelewy.csv", "Utf8", false, true, false, 2, 1555, 1},
    // Columns count characters of a file the user says is UTF-8.
    {"utf8_columns_elixir", "kolumny.txt", "Kolumny UTF-8", false, true, true, 2, 1257, 1, kUTF8},
    // Codes that are no operation code (letters, a sign, eleven digits, a
    // title a plain quote in a quoted name shifted into the code column) are
    // bad lines; the others are written, count and sum theirs alone.
    {"operation_codes_1_1", "kody.txt", "Kody", false, true, false, 6, 4000, 4},
};
INSTANTIATE_TEST_SUITE_P(Pliki, KonwersjaPliku, ::testing::ValuesIn(kFileCases), [](const auto& row) {
    return std::string(row.param.name) + (row.param.md55 ? "" : "_salt") + row.param.wersja;
});

class KonwersjaBledy : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString plik(const char* nazwa, const std::string& tresc = {})
    {
        const QString p = dir.filePath(QLatin1String(nazwa));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc.data(), static_cast<qint64>(tresc.size()));
        return p;
    }
};

TEST_F(KonwersjaBledy, DebitAccountOfAnotherBankWritesNothing)
{
    Szablon s = sredniki();
    s.ustaw("RachunekWinien", kDobry);
    const QString we = plik("a.txt", std::string(kDobry) + ";1,00;A;x\r\n");
    const auto r = KonwertujSzablonem(s, we, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.blad, "Nie mo\xBFna robi\xE6 przelew\xF3w z innych bank\xF3w ni\xBF Velorn!");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The debit side's code of a QVTX file is the template's own: one that is
// no operation code stops the conversion before anything is written. Its
// leading zeros are dropped; ELIXIR carries no such code.
TEST_F(KonwersjaBledy, DebitCodeThatIsNoOperationCodeWritesNothing)
{
    const QString we = plik("a.txt", std::string(kDobry) + ";1,00;A;x\r\n");
    for (const char* kod : {"XYZ", "-593", "99999999999", "5 93"}) {
        SCOPED_TRACE(kod);
        for (const bool jedenDoJednego : {false, true}) {
            Szablon s = sredniki();
            s.ustaw("SO_WN", kod);
            s.zaznacz("Zapisz1_1", jedenDoJednego);
            const auto r = KonwertujSzablonem(s, we, {});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.blad,
                      std::string("B\xB3\xEA"
                                  "dny symbol operacji obci\xB9\xBF"
                                  "eniowej w szablonie: ")
                          + kod + "\nSymbol operacji musi by\xE6 liczb\xB9 ca\xB3kowit\xB9, np. 593.");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        }
        Szablon s = sredniki();
        s.ustaw("SO_WN", kod);
        s.ustawIndeks("TypPliku", 1);
        const auto r = KonwertujSzablonem(s, we, {});
        EXPECT_TRUE(r.ok) << r.blad;
        EXPECT_EQ(r.liczba, 1);
        ASSERT_TRUE(QFile::remove(r.plikWynikowy));
        ASSERT_TRUE(QFile::remove(r.plikRaportu));
    }
    Szablon s = sredniki();
    s.ustaw("SO_WN", " 0840 ");
    KonwerterSzablonu k(s, {}, QDate(2026, 3, 5));
    std::string blad;
    EXPECT_TRUE(k.sprawdzKodWinien(blad));
    EXPECT_EQ(k.glowa(QDateTime(QDate(2026, 3, 5), QTime(9, 7)))[1], "ID03187000060000000012345678:SO840:KO0:ELT:");
}

TEST_F(KonwersjaBledy, MissingInputOrUnwritableFolderLeavesNoFile)
{
    Szablon s = sredniki();
    auto r = KonwertujSzablonem(s, dir.filePath(QStringLiteral("brak.txt")), {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.blad.find("brak.txt"), std::string::npos);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    const QString we = plik("a.txt", std::string(kDobry) + ";1,00;A;x\r\n");
    s.ustaw("Sciezka", dir.filePath(QStringLiteral("nie-ma-takiego")).toStdString());
    r = KonwertujSzablonem(s, we, {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.blad.find("nie-ma-takiego"), std::string::npos);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(KonwersjaBledy, OlderOutputsAreReplacedWhole)
{
    Szablon s = sredniki();
    const QString we = plik("a.txt", std::string(kDobry) + ";1,00;A;x");
    plik("a.txt.wgs", std::string(100000, '#'));
    plik("a.txt.rap", std::string(100000, '@'));
    const auto r = KonwertujSzablonem(s, we, {});
    ASSERT_TRUE(r.ok) << r.blad;
    const std::string wgs = czytaj(r.plikWynikowy);
    EXPECT_EQ(wgs.find('#'), std::string::npos);
    EXPECT_LT(wgs.size(), 300u);
    EXPECT_EQ(czytaj(r.plikRaportu).find('@'), std::string::npos);
}

// No order passed (an empty input, or only bad lines): no bank file, the
// report alone, and an older output of that name is left as it was.
TEST_F(KonwersjaBledy, NoGoodOrderWritesNoBankFile)
{
    const std::pair<const char*, std::string> wejscia[] = {
        {"Empty", ""},
        {"OnlyAMark", "\xEF\xBB\xBF"},
        {"OnlyBadLines", "1234;1,00;A;x\r\n"},
    };
    for (const auto& [nazwa, tresc] : wejscia) {
        SCOPED_TRACE(nazwa);
        const QString we = plik("a.txt", tresc);
        plik("a.txt.wgs", "stary");
        const auto r = KonwertujSzablonem(sredniki(), we, {});
        ASSERT_TRUE(r.ok) << r.blad;
        EXPECT_TRUE(r.plikWynikowy.isEmpty());
        EXPECT_EQ(r.liczba, 0);
        EXPECT_EQ(czytaj(we + QStringLiteral(".wgs")), "stary");
        const std::string raport = czytaj(r.plikRaportu);
        EXPECT_NE(raport.find("*               ilo\x9C\xE6 : 000000000000000000000"), std::string::npos);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
}

TEST(Konwersja, SummaryWithoutAFileSaysSoAndWhatToDo)
{
    const auto brak = PodsumowanieKonwersji({}, {}, {}, {}, QStringLiteral("/a/p.rap"), BrakPliku::NazwaZleceniodawcy);
    ASSERT_GE(brak.size(), 4u);
    EXPECT_EQ(brak[0], "NIE UTWORZONO PLIKU WYNIKOWEGO");
    EXPECT_NE(brak[3].find("Uzupe\xB3nij pole \"Nazwa zleceniodawcy\", zapisz szablon"), std::string::npos);
    EXPECT_EQ(brak.back(), "Raport z konwersji: /a/p.rap");
    for (BrakPliku p : {BrakPliku::ZlyPlik, BrakPliku::BrakPrzelewow, BrakPliku::BladPliku}) {
        const auto l = PodsumowanieKonwersji({}, {}, {}, {}, QStringLiteral("/a/p.rap"), p);
        EXPECT_EQ(l[0], "NIE UTWORZONO PLIKU WYNIKOWEGO");
        EXPECT_GE(l.size(), 5u);
    }
    // A tax-office file alone is a result.
    EXPECT_EQ(PodsumowanieKonwersji({}, {}, QStringLiteral("/a/p.us"), "X", QStringLiteral("/a/p.rap"))[0],
              "ZAKO\xD1"
              "CZONO KONWERSJ\xCA");
}

TEST(CzytanieLinii, AMarkBeforeTheFirstLineIsDroppedAndNowhereElse)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("d.txt"));
    const std::string tresc = "\xEF\xBB\xBF"
                              "a\r\n\xEF\xBB\xBF"
                              "b";
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc.data(), static_cast<qint64>(tresc.size()));
    }
    std::vector<std::string> linie;
    ASSERT_TRUE(CzytajLinie(
        p, [&](std::string_view l) { linie.emplace_back(l); }, nullptr));
    EXPECT_EQ(linie,
              (std::vector<std::string>{"a",
                                        "\xEF\xBB\xBF"
                                        "b"}));
}

// Progress comes once per piece read, from nothing to the whole size; an
// answer of "stop" at any point leaves no output, report or temporary file.
TEST_F(KonwersjaBledy, ProgressPerPieceAndStoppingWritesNothing)
{
    Szablon s = sredniki();
    std::string tresc;
    const std::string linia = std::string(kDobry) + ";1,00;Jan;x\r\n";
    while (tresc.size() < 2 * static_cast<size_t>(CzytnikLinii::kKawalek) + 100)
        tresc += linia;
    const QString we = plik("a.txt", tresc);
    const qint64 rozmiar = static_cast<qint64>(tresc.size());

    std::vector<qint64> postep;
    auto r = KonwertujSzablonem(s, we, {}, [&](qint64 przeczytane, qint64 calosc) {
        EXPECT_EQ(calosc, rozmiar);
        postep.push_back(przeczytane);
        return true;
    });
    ASSERT_TRUE(r.ok) << r.blad;
    EXPECT_EQ(postep, (std::vector<qint64>{0, CzytnikLinii::kKawalek, 2 * CzytnikLinii::kKawalek, rozmiar}));
    EXPECT_EQ(r.liczba, rozmiar / static_cast<qint64>(linia.size()));

    for (size_t stop = 0; stop < postep.size(); ++stop) {
        ASSERT_TRUE(QFile::remove(r.plikWynikowy));
        ASSERT_TRUE(QFile::remove(r.plikRaportu));
        size_t n = 0;
        const auto a = KonwertujSzablonem(s, we, {}, [&](qint64, qint64) { return n++ < stop; });
        EXPECT_TRUE(a.anulowano);
        EXPECT_FALSE(a.ok);
        EXPECT_TRUE(a.blad.empty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.txt")})
            << "stopped at " << stop;
        // Put the files back for the next round's removal.
        r = KonwertujSzablonem(s, we, {});
        ASSERT_TRUE(r.ok);
    }
}

TEST(CzytanieLinii, PiecesJoinAcrossTheReadSize)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("d.txt"));
    std::string tresc = "a\r\n\nb\rc\n";
    tresc += std::string((1 << 20) - 3, 'x') + "\r\n" + "koniec";
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc.data(), static_cast<qint64>(tresc.size()));
    }
    std::vector<std::string> linie;
    ASSERT_TRUE(CzytajLinie(
        p, [&](std::string_view l) { linie.emplace_back(l); }, nullptr));
    ASSERT_EQ(linie.size(), 6u);
    EXPECT_EQ(linie[0], "a");
    EXPECT_EQ(linie[1], "");
    // A lone CR ends a line too, as in old exports.
    EXPECT_EQ(linie[2], "b");
    EXPECT_EQ(linie[3], "c");
    EXPECT_EQ(linie[4], std::string((1 << 20) - 3, 'x'));
    EXPECT_EQ(linie[5], "koniec");
}

} // namespace
