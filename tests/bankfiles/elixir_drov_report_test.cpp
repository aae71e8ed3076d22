// The preview's ELIXIR and DROV reports: golden reports worked out by hand,
// headings, skipped lines, field splitting and UTF-8 slicing.
#include "bankfiles/elixir_drov_report.h"
#include "bankfiles/verifier.h"
#include "verifier_fixtures.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// The report heading splits this path into the name line "A0312INT.1" and the folder line
// "/tmp/dane/", both of which naglowek expects.
const QString kPath = QStringLiteral("/tmp/dane/A0312INT.1");
// The 92-dash line that the expected reports put before each operation and before the totals.
const std::string kKreski(92, '-');

// Each expected line is passed through fx::w in the given order, so the report is compared with
// the same bytes that the report's own lines hold.
std::vector<std::string> cp1250(std::initializer_list<std::string> utf8)
{
    std::vector<std::string> v;
    for (const std::string& s : utf8)
        v.push_back(fx::w(s));
    return v;
}

// "%-70s" of a UTF-8 text whose characters are all in Windows-1250.
std::string l70(const std::string& utf8)
{
    const std::string w = fx::w(utf8);
    // The pad is measured on fx::w(utf8) but added to the UTF-8 text. "Opłata za usługi" is 16
    // characters but 18 UTF-8 bytes and still gets 54 blanks. A text of 70 or more gets no pad.
    return utf8 + std::string(w.size() < 70 ? 70 - w.size() : 0, ' ');
}

// ISO-8859-2: ł B3, Ś A6, ą B1, ó F3, ę EA, ś B6, ń F1.
const std::string kElixir1
    = "110,20150312,1234,10901014,0,\"61109010140000071219812874\","
      "\"60102010260000042270201111\",\"P\xB3"
      "atnik||ul. \xA6liska 2|00-001 Miasto\",\"W\xB1ska Sp. z o.o.||ul. Polna 1|31-100 Krak\xF3w\","
      "0,10201026,\"Zap\xB3"
      "ata|za faktur\xEA||\",\"\",\"\",51,\"\"";
// The second order is 66 groszy with code 51 and reference "REF1". With kElixir1's 1234 groszy,
// the total line must read 13,00 zł.
const std::string kElixir2 = "110,20150312,66,10901014,0,\"61109010140000071219812874\","
                             "\"32101000712223147244000000\",\"P\xB3"
                             "atnik||ul. \xA6liska 2|00-001 Miasto\",\"Odbiorca||ul. Le\xB6na 3|Gda\xF1sk\","
                             "0,10100071,\"Czynsz|||\",\"\",\"\",51,\"REF1\"";

std::vector<std::string> naglowek(const char* tytul)
{
    // The title, a blank line, the name and folder lines from kPath, a blank line, then
    // "OPERACJE:". Every golden report below starts this way.
    return cp1250({tytul, "", " * Nazwa pliku:      A0312INT.1", " * Ścieżka do pliku: /tmp/dane/", "", "OPERACJE:"});
}

std::vector<std::string> razem(std::vector<std::string> a, const std::vector<std::string>& b)
{
    // a is taken by value, so the caller's heading vector is appended to without being changed.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RaportElixir, TwoOrdersGoldenReport)
{
    // Both lines end in CRLF. The content tab must still hold exactly two lines, so the empty text
    // after the last CRLF is not a line.
    const std::string plik = kElixir1 + "\r\n" + kElixir2 + "\r\n";
    // RaportDlaPliku has to pick the ELIXIR kind from the contents alone, because the path's name
    // says nothing about the format.
    const RaportPliku r = RaportDlaPliku(plik, kPath);
    EXPECT_EQ(r.rodzaj, RodzajPliku::Elixir);
    // Traced from the fields: field 8 "Płatnik||ul. Śliska 2|00-001 Miasto" splits on '|'. Parts 1
    // and 2 are joined by a blank, giving "Płatnik " with a trailing blank because part 2 is
    // empty, and parts 3 and 4 give the address line. The title shows parts 1 and 2 the same way.
    // An account is printed as two digits and then groups of four. Amount 1234 shows as 12,34 zł.
    const std::vector<std::string> oczekiwany
        = razem(naglowek("RAPORT DLA PLIKU W FORMACIE \"ELIXIR\""),
                cp1250({kKreski,
                        "1 PRZELEW",
                        "  Zapłata za fakturę",
                        "  * Z RACHUNKU:  61 1090 1014 0000 0712 1981 2874                kwota:             12,34 zł",
                        "  Płatnik ",
                        "  ul. Śliska 2 00-001 Miasto",
                        "  * NA RACHUNEK: 60 1020 1026 0000 0422 7020 1111",
                        "  Wąska Sp. z o.o. ",
                        "  ul. Polna 1 31-100 Kraków",
                        kKreski,
                        "2 PRZELEW",
                        "  Czynsz ",
                        "  * Z RACHUNKU:  61 1090 1014 0000 0712 1981 2874                kwota:              0,66 zł",
                        "  Płatnik ",
                        "  ul. Śliska 2 00-001 Miasto",
                        "  * NA RACHUNEK: 32 1010 0071 2223 1472 4400 0000",
                        "  Odbiorca ",
                        "  ul. Leśna 3 Gdańsk",
                        kKreski,
                        "                                                             Suma kwot:             13,00 zł",
                        "_______________",
                        "Koniec wydruku."}));
    EXPECT_EQ(r.raport, oczekiwany);
    // The content tab shows the file as it stands.
    EXPECT_EQ(r.zawartosc, (std::vector<std::string>{kElixir1, kElixir2}));
}

struct ElixirCase
{
    const char* name;
    std::string plik;
    std::vector<std::string> operacje; // UTF-8, "1 PRZELEW" etc. and the total
};

class ElixirHeadings : public ::testing::TestWithParam<ElixirCase>
{
};

// The numbered headings and the total line.
TEST_P(ElixirHeadings, NumbersKindsAndTotal)
{
    // RaportElixir is called directly, so these lines are read as ELIXIR whatever their contents
    // look like.
    const RaportPliku r = RaportElixir(GetParam().plik, kPath);
    std::vector<std::string> wybrane;
    // Only lines starting with a digit (the numbered headings) and the "Suma kwot" line are kept.
    // Names, accounts and separators are left out of the comparison.
    for (const std::string& l : r.raport)
        if ((!l.empty() && l[0] >= '0' && l[0] <= '9') || l.find("Suma kwot") != std::string::npos)
            wybrane.push_back(l);
    std::vector<std::string> oczekiwane;
    for (const std::string& o : GetParam().operacje)
        oczekiwane.push_back(fx::w(o));
    EXPECT_EQ(wybrane, oczekiwane);
    EXPECT_EQ(r.raport.back(), "Koniec wydruku.");
}

// The amount column is 17 places wide before " zł": 13 blanks plus "0,00". The 500,00 case has 11
// blanks plus 6.
const std::string kSuma0 = std::string(61, ' ') + "Suma kwot: " + std::string(13, ' ') + "0,00 zł";

INSTANTIATE_TEST_SUITE_P(
    Cases, ElixirHeadings,
    ::testing::Values(
        ElixirCase{
            "SocialInsurance",
            "120,20150312,50000,1,0,\"1\",\"2\",\"a\",\"b\",0,1,\"1234563218|P44051401359|S20150301|1\",\"\",\"\","
            "51,\"\"\r\n",
            {"1 PŁATNOŚĆ ZUS", std::string(61, ' ') + "Suma kwot: " + std::string(11, ' ') + "500,00 zł"}},
        ElixirCase{"TaxClassification71",
                   "110,20150312,100,1,0,\"1\",\"2\",\"a\",\"b\",0,1,\"t\",\"\",\"\",71,\"\"\n",
                   {"1 PŁATNOŚĆ PODATKOWA", std::string(61, ' ') + "Suma kwot: " + std::string(13, ' ') + "1,00 zł"}},
        // Empty lines are not counted; a line of no whole amount is counted
        // but not listed.
        ElixirCase{"SkippedLinesKeepTheirNumbers",
                   "\r\n110,1,12x,1\r\n\r\n110,1,1234567,1\r\n110,1\r\n120,1,-5,1\r\n",
                   {"2 PRZELEW", "4 PŁATNOŚĆ ZUS",
                    std::string(61, ' ') + "Suma kwot: " + std::string(8, ' ')
                        + "12\xC2\xA0"
                          "345,62 zł"}},
        ElixirCase{"NothingListed", "110,\r\n", {kSuma0}},
        // A quoted field not followed by its comma ends the fields.
        ElixirCase{"BrokenQuotes", "110,\"1\"x,500,1\r\n", {kSuma0}}),
    [](const auto& i) { return std::string(i.param.name); });

// The sender's name as the file holds it, and as the report shows it.
struct LetterCase
{
    const char* name;
    std::string plik; // ISO-8859-2
    const char* pokazany; // UTF-8
};

class ElixirLetters : public ::testing::TestWithParam<LetterCase>
{
};

TEST_P(ElixirLetters, ShownInWindows1250)
{
    // The tested name goes into field 8 followed by '|', so its second part is empty and the
    // report line is the name plus a joining blank.
    const std::string plik
        = "110,1,100,1,0,\"1\",\"2\",\"" + GetParam().plik + "|\",\"b\",0,1,\"t\",\"\",\"\",51,\"\"\r\n";
    const RaportPliku r = RaportElixir(plik, kPath);
    const std::string oczekiwany = "  " + fx::w(GetParam().pokazany) + " ";
    // Only the presence of the name line is checked. Its position depends on the other fields of
    // the line.
    EXPECT_NE(std::find(r.raport.begin(), r.raport.end(), oczekiwany), r.raport.end());
}

INSTANTIATE_TEST_SUITE_P(Cases, ElixirLetters,
                         ::testing::Values(LetterCase{"PolishLettersThatDiffer", "\xA1\xA6\xAC\xB1\xB6\xBC", "ĄŚŹąśź"},
                                           LetterCase{"LettersBeyondPolish", "\xA9\xAE\xA5\xB9\xBE\xB5", "ŠŽĽšžľ"},
                                           // A file written before held Windows-1250's signs.
                                           LetterCase{"SignsOfAFileWrittenBefore",
                                                      "\x84"
                                                      "A\x94 \x96",
                                                      "„A” –"}),
                         [](const auto& i) { return std::string(i.param.name); });

struct CsvCase
{
    const char* name;
    int n;
    std::string text;
    std::string field;
};

class PobierzPoleCSVTest : public ::testing::TestWithParam<CsvCase>
{
};

TEST_P(PobierzPoleCSVTest, Field)
{
    // The cases show the rules: n counts from 1, and 0 also gives the first field. A quoted field
    // runs to the next quote, even past commas. With no closing quote it runs to the end of the
    // text. A closing quote followed by anything but the separator gives "" for every later field.
    // Asking past the last field gives "".
    EXPECT_EQ(PobierzPoleCSV(GetParam().n, GetParam().text, ',', '"'), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PobierzPoleCSVTest,
    ::testing::Values(CsvCase{"First", 1, "a,b", "a"}, CsvCase{"Last", 2, "a,b", "b"},
                      CsvCase{"CommaInsideQuotes", 2, "\"a,b\",c", "c"}, CsvCase{"QuotedField", 1, "\"a,b\",c", "a,b"},
                      CsvCase{"EmptyQuoted", 2, "1,\"\",3", ""}, CsvCase{"AfterEmptyQuoted", 3, "1,\"\",3", "3"},
                      CsvCase{"MissingClosingQuoteRunsToEnd", 2, "1,\"ab,c", "ab,c"},
                      CsvCase{"QuoteNotFollowedBySeparator", 2, "\"a\"b,c", ""},
                      CsvCase{"QuotedAtTheEndOfText", 2, "\"a\"", ""}, CsvCase{"FieldsRunOut", 4, "a,b", ""},
                      CsvCase{"EmptyLastField", 3, "a,b,", ""},
                      // Doubled quotes mean nothing special: the field ends at the second.
                      CsvCase{"DoubledQuotes", 1, "\"a\"\"b\",c", "a"}, CsvCase{"ZeroIsFirst", 0, "a,b", "a"}),
    [](const auto& i) { return std::string(i.param.name); });

struct Utf8Case
{
    const char* name;
    std::string text;
    int od, dO;
    std::string part;
};

class ZnakiUtf8Test : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(ZnakiUtf8Test, Part)
{
    // The cases show that the characters od..dO are counted from 1, inclusive, and kept whole. For
    // example, "zażółć" from 2 to 4 gives "ażó", five bytes. An end past the text is cut to the
    // text. A start past the end, or a start after the end, gives "". A lone or cut UTF-8 lead
    // byte counts as one character.
    EXPECT_EQ(ZnakiUtf8(GetParam().text, GetParam().od, GetParam().dO), GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZnakiUtf8Test,
                         ::testing::Values(Utf8Case{"Ascii", "abcdef", 2, 4, "bcd"},
                                           Utf8Case{"PolishLetters", "zażółć", 2, 4, "ażó"},
                                           Utf8Case{"ThreeByteCharacters",
                                                    "a\xE2\x80\x9E"
                                                    "b\xE2\x80\x9D",
                                                    2, 3,
                                                    "\xE2\x80\x9E"
                                                    "b"},
                                           Utf8Case{"PastTheEnd", "ab", 3, 5, ""},
                                           Utf8Case{"ToPastTheEnd", "abc", 2, 70, "bc"},
                                           // A byte beginning no character counts as one.
                                           Utf8Case{"BrokenSequence",
                                                    "a\xC4"
                                                    "bc",
                                                    2, 3,
                                                    "\xC4"
                                                    "b"},
                                           Utf8Case{"CutSequenceAtEnd", "ab\xE2\x80", 3, 4, "\xE2\x80"},
                                           Utf8Case{"Reversed", "abc", 3, 2, ""}),
                         [](const auto& i) { return std::string(i.param.name); });

std::string rekordL(std::initializer_list<std::pair<int, std::string>> pola)
{
    // Thirty-six empty fields with field 1 set to the record type "L". The pairs use 1-based field
    // numbers, so n must be 1 to 36, and n = 1 would replace the "L".
    std::vector<std::string> f(36);
    f[0] = "L";
    for (const auto& [n, v] : pola)
        f[static_cast<size_t>(n - 1)] = v;
    std::string out;
    for (size_t i = 0; i < f.size(); ++i)
        out += (i ? ";" : "") + f[i];
    return out;
}

TEST(RaportDROV, GoldenReport)
{
    // 69 letters, "ą" as the 70th character and "ę" as the 71st.
    const std::string opis = std::string(69, 'a') + "ąę" + std::string(29, 'b');
    // Trace: field 8 is 100 characters and is split after the 70th character, not the 70th byte,
    // so "ą" ends the first line and "ę" starts the second. Field 18 "1234,5" shows as 1 234,50
    // zł. "X;inny rekord" and the empty line are not listed. The second L record's "abc" and the D
    // record's "1.5" both show as 0,00 zł.
    const std::string plik = "N;1;2026-01-01\r\n"
        + rekordL({{3, "Opłata za usługi"},
                   {7, "Tekst siedem"},
                   {8, opis},
                   {16, "FV/1/2026"},
                   {18, "1234,5"},
                   {24, "123"},
                   {36, "61109010140000071219812874"}})
        + "\r\nD;ITEM;Usługa;;x;1000,00\r\nD;TAX;VAT 23%;Podatek VAT;x;234,50\r\nX;inny rekord\r\n\r\n"
        + rekordL({{3, "Bez rachunku"}, {18, "abc"}, {24, "7"}}) + "\r\nD;ITEM;Pozycja;;x;1.5\r\n";
    const RaportPliku r = RaportDlaPliku(plik, kPath);
    EXPECT_EQ(r.rodzaj, RodzajPliku::DROV);
    // In both L records the signature from field 24 is right-aligned, so "123" and "7" end in the
    // same column. A D record with field 4 set ("Podatek VAT") shows it on its own line, then
    // field 3 with the amount. Suma L is 1234,50 + 0. Suma D is 1000,00 + 234,50 + 0.
    const std::vector<std::string> oczekiwany = razem(
        naglowek("RAPORT DLA PLIKU DLA DROV"),
        cp1250({kKreski,
                "1",
                "  " + std::string(69, 'a') + "ą",
                "  " + l70("ę" + std::string(29, 'b')),
                "  " + l70("Tekst siedem"),
                "  Sygnatura:      123, numer faktury dostawcy: FV/1/2026",
                "  " + l70("Rachunek NRB dostawcy: 61 1090 1014 0000 0712 1981 2874") + "         1\u00A0234,50 zł",
                "",
                "  " + l70("Opłata za usługi") + "         1\u00A0234,50 zł",
                "  " + std::string(90, '-'),
                "  " + l70("Usługa") + "         1\u00A0000,00 zł",
                "  " + l70("Podatek VAT"),
                "  " + l70("VAT 23%") + "           234,50 zł",
                kKreski,
                "2",
                "  Sygnatura:        7, numer faktury dostawcy: ",
                "  " + l70("Bez rachunku") + "             0,00 zł",
                "  " + std::string(90, '-'),
                "  " + l70("Pozycja") + "             0,00 zł",
                kKreski,
                " " + l70("Suma L") + "          1\u00A0234,50 zł",
                " " + l70("Suma D") + "          1\u00A0234,50 zł",
                "_______________",
                "Koniec wydruku."}));
    EXPECT_EQ(r.raport, oczekiwany);
    // The content tab shows the UTF-8 file's letters.
    ASSERT_GE(r.zawartosc.size(), 3u);
    // Index 2 is the third line, the first D record. The content tab holds it as fx::w of its
    // UTF-8 text, not as the raw file bytes.
    EXPECT_EQ(r.zawartosc[2], fx::w("D;ITEM;Usługa;;x;1000,00"));
}

TEST(RaportDROVKsiegowania, GoldenReport)
{
    // Trace: field 4 "1" gives UZNANIOWA and "0" gives OBCIĄŻENIOWA. Field 5 is in groszy, so
    // 10000 is 100,00 zł and 5050 is 50,50 zł. Fields 6 to 13 are joined by dots, so empty ones
    // leave "1......." or seven bare dots. Fields 14 and 15 are text lines, skipped when empty.
    // The comma inside quotes stays in the text. "komentarz" and the blank line are not listed.
    const std::string plik
        = "\"A\",\"B\",\"20260105\",\"1\",\"10000\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\","
          "\"Wpłata, z przecinkiem\",\"\"\r\n"
          "komentarz\r\n"
          "\"A\",\"B\",\"20260106\",\"0\",\"10000\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"9\","
          "\"Obciążenie\",\"Druga część\"\r\n"
          "\r\n"
          "\"A\",\"B\",\"0107\",\"1\",\"5050\",\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
          "\"A\",\"B\",\"0108\",\"0\",\"x\"\r\n";
    const RaportPliku r = RaportDlaPliku(plik, kPath);
    EXPECT_EQ(r.rodzaj, RodzajPliku::DROVKsiegowania);
    // Suma L adds the UZNANIOWA amounts, 100,00 + 50,50 = 150,50. Suma D adds the OBCIĄŻENIOWA
    // ones, 100,00 + 0,00 from "x". The date field is right-aligned, so "0107" gets extra blanks.
    const std::vector<std::string> oczekiwany
        = razem(naglowek("RAPORT DLA PLIKU DLA DROV (księgowanie do księgi głównej)"),
                cp1250({kKreski,
                        "UZNANIOWA",
                        "  " + l70("Wpłata, z przecinkiem"),
                        "  Data: 20260105",
                        "  " + l70("1.2.3.4.5.6.7.8") + "           100,00 zł",
                        "OBCIĄŻENIOWA",
                        "  " + l70("Obciążenie"),
                        "  " + l70("Druga część"),
                        "  Data: 20260106",
                        "  " + l70("1.2.3.4.5.6.7.9") + "           100,00 zł",
                        kKreski,
                        "UZNANIOWA",
                        "  Data:     0107",
                        "  " + l70("1.......") + "            50,50 zł",
                        "OBCIĄŻENIOWA",
                        "  Data:     0108",
                        "  " + l70(".......") + "             0,00 zł",
                        kKreski,
                        " " + l70("Suma L") + "            150,50 zł",
                        " " + l70("Suma D") + "            100,00 zł",
                        "_______________",
                        "Koniec wydruku."}));
    EXPECT_EQ(r.raport, oczekiwany);
}

TEST(RaportDROV, BrokenUtf8AndShortRecordsDoNotBreakTheReport)
{
    // An "N;" header with no date, an L and a D with no fields, and an L whose fields hold bytes
    // that are not whole UTF-8 sequences. The report must still reach its final line.
    const std::string plik = "N;\r\nL\r\nD\r\nL;;\xC4\xFF;;;;;\xE2\x82\r\n";
    const RaportPliku r = RaportDROV(plik, kPath);
    EXPECT_EQ(r.raport.back(), "Koniec wydruku.");
    // Four lines, because the empty text after the last CRLF is not counted.
    EXPECT_EQ(r.zawartosc.size(), 4u);
    EXPECT_EQ(r.zawartosc[3], "L;;\xC4\xFF;;;;;\xE2\x82"); // not UTF-8: shown as read
}

} // namespace
