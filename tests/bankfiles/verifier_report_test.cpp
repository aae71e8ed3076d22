// The QVTX report of the file preview: golden report, signature variants,
// count and sum checks, listing groups, and saving.
#include "bankfiles/verifier.h"
#include "bankfiles/verifier_text.h"
#include "platform/atomic_file.h"
#include "verifier_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The header block shows this path split into the directory "/home/user/velorn/" and the file
// name.
const QString kPath = QStringLiteral("/home/user/velorn/A0312INT.140327");

std::string fixture()
{
    // The 865-byte fixture: a header, five booking lines, the trailer ":5:302600:" and a plain
    // signature line.
    return fx::readFile(fx::data("verifier/A0312INT.140327"));
}

// The fixture without its signature line.
std::string body()
{
    const std::string f = fixture();
    // 34 bytes are the 32-character signature and its CR LF.
    return f.substr(0, f.size() - 34);
}

std::string signedPlain(const std::string& b)
{
    // Re-signing with the md5sum peer keeps the signature valid after the body is edited, so the
    // count and sum checks can be tested on their own.
    return b + fx::md5sum(b) + "\r\n";
}

std::string replaced(std::string s, std::string_view from, std::string_view to)
{
    // Only the first occurrence is replaced. When the text is missing, the failure names it and
    // the string comes back unchanged.
    const size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos)
        s.replace(p, from.size(), to);
    return s;
}

// The summary: the lines above "", "Zawartość pliku:".
std::vector<std::string> summary(const RaportPliku& r)
{
    // The heading is compared in Windows-1250, the form the report lines take.
    const std::string head = fx::w("Zawartość pliku:");
    // The loop starts at 1 so that i - 1, which drops the empty line above the heading, is never
    // negative. When there is no heading, the whole report is returned.
    for (size_t i = 1; i < r.raport.size(); ++i)
        if (r.raport[i] == head)
            return std::vector<std::string>(r.raport.begin(), r.raport.begin() + static_cast<long>(i) - 1);
    return r.raport;
}

std::vector<std::string> cp1250(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> v;
    for (const char* s : utf8)
        v.push_back(fx::w(s));
    return v;
}

std::vector<std::string> headerBlock()
{
    // The first five lines of every summary for kPath. The texts are in UTF-8 and are converted
    // before comparing.
    return cp1250({"RAPORT DLA PLIKU O NAZWIE: \"A0312INT.140327\"", "",
                   " * ścieżka do pliku             : /home/user/velorn/",
                   " * nazwa programu generującego  : wirgo.exe wersja 2.37",
                   " * data wygenerowania           : 2015-03-12, czas: 14:03"});
}

const char* const kPoprawny = " * podpis MD5 jest poprawny     : \"A1A2 DB9E E93A AE96 B3AA F5EC 4828 0FB8\"";
const char* const kIlosc = " * ilość przelewów              : 3";
// The thousands separator is a no-break space, so 151300 grosze read as "1 513,00 zł".
const char* const kKwota = " * kwota przelewów              : 1\u00a0513,00 zł";
const char* const kBledny = " *** UWAGA! Podpis MD5 jest BŁĘDNY (lub go brak)!";

TEST(RaportQVTX, GoldenReportOfAThreeOrderFile)
{
    const RaportPliku r = RaportQVTX(fixture(), kPath);
    EXPECT_EQ(TekstRaportu(r.raport), fx::readFile(fx::data("verifier/A0312INT.140327_raport.txt")));
    EXPECT_TRUE(r.formatPoprawny);
    EXPECT_EQ(r.podpis, WariantPodpisu::Zwykly);
    EXPECT_TRUE(r.zgodnaIlosc);
    EXPECT_TRUE(r.zgodnaSuma);
    // Eight content lines: the header, five booking lines, the trailer and the signature without
    // its CR LF.
    ASSERT_EQ(r.zawartosc.size(), 8u);
    EXPECT_EQ(r.zawartosc[0], ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:");
    EXPECT_EQ(r.zawartosc[7], "A1A2DB9EE93AAE96B3AAF5EC48280FB8");
}

struct SigCase
{
    const char* name;
    // A function rather than a string, so fixtures are read when the case runs and not when the
    // suite is instantiated.
    std::function<std::string()> file;
    WariantPodpisu podpis;
    // The "{POPRAWNY}" entry is replaced in the test by the line built from the file's own
    // signature.
    std::vector<std::string> rest; // the summary after the header block
};

// Eight groups of four, as the summary shows a good signature.
std::string grouped(const std::string& sig)
{
    std::string out;
    // For 32 characters, i runs 0, 4, …, 28, giving eight groups; only the first group has no
    // leading space.
    for (size_t i = 0; i < sig.size(); i += 4)
        out += (i ? " " : "") + sig.substr(i, 4);
    return out;
}

class PodpisTest : public ::testing::TestWithParam<SigCase>
{
};

TEST_P(PodpisTest, SummaryAsTheFileDeserves)
{
    const auto& c = GetParam();
    const RaportPliku r = RaportQVTX(c.file(), kPath);
    EXPECT_EQ(r.podpis, c.podpis);
    const std::string file = c.file();
    // Takes the 32 characters before the final CR LF. It is used only where rest holds
    // "{POPRAWNY}", and those files all end that way.
    const std::string sig = file.substr(file.size() - 34, 32);
    std::vector<std::string> expected = headerBlock();
    for (const std::string& line : c.rest)
        expected.push_back(line == "{POPRAWNY}" ? " * podpis MD5 jest poprawny     : \"" + grouped(sig) + "\"" : line);
    EXPECT_EQ(summary(r), expected);
    ASSERT_GE(r.raport.size(), 2u);
    EXPECT_EQ(r.raport.back(), "Koniec wydruku.");
}

// The trailer messages print the trailer value first and the counted value second. The trailer sum
// is rounded to whole units with halves going up: "302600,5" gives 302601, "-302600,5" gives
// -302600, "-302600,51" gives -302601, and "302600,49" gives 302600, which matches and prints
// nothing. Lowercase digits are rejected, a "suma:" prefix and surrounding spaces are accepted,
// and a file without a signature line shows its trailer as the signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, PodpisTest,
    ::testing::Values(
        SigCase{"Plain", fixture, WariantPodpisu::Zwykly, cp1250({kPoprawny, kIlosc, kKwota})},
        SigCase{
            "DateTimeLine", [] { return fx::readFile(fx::data("verifier/A0312INT.datetime")); },
            WariantPodpisu::DataCzas,
            cp1250({" * plik został wygenerowany przy pomocy programu Portalo off-line 2.37",
                    " * podpis MD5 jest poprawny     : \"A00D EFAD A232 B1C6 4664 9DA6 6C64 A38C\"", kIlosc, kKwota})},
        SigCase{
            "TemplateLine", [] { return fx::readFile(fx::data("verifier/A0312INT.szablon")); }, WariantPodpisu::Szablon,
            cp1250({" * plik został wygenerowany przy pomocy szablonów w programie Portalo off-line 2.37",
                    " * podpis MD5 jest poprawny     : \"07E7 A61F 596E B90F F027 A1DA B179 A5ED\"", kIlosc, kKwota})},
        SigCase{"OtherDigits", [] { return body() + "0123456789ABCDEF0123456789ABCDEF\r\n"; }, WariantPodpisu::Bledny,
                cp1250({kBledny, " * podpis MD5                   : \"0123456789ABCDEF0123456789ABCDEF\"", kIlosc,
                        kKwota})},
        SigCase{"LowerCase", [] { return body() + "a1a2db9ee93aae96b3aaf5ec48280fb8\r\n"; }, WariantPodpisu::Bledny,
                cp1250({kBledny, " * podpis MD5                   : \"a1a2db9ee93aae96b3aaf5ec48280fb8\"", kIlosc,
                        kKwota})},
        SigCase{"OneByteChanged", [] { return replaced(fixture(), "Kowalski", "Kowalsky"); }, WariantPodpisu::Bledny,
                cp1250({kBledny, " * podpis MD5                   : \"A1A2DB9EE93AAE96B3AAF5EC48280FB8\"", kIlosc,
                        kKwota})},
        SigCase{"LineRemoved",
                [] {
                    const std::string f = fixture();
                    // Dropping this 66-grosze line gives "5 <> 4" for the count and "302600 <>
                    // 302534" for the sum, and the signature breaks.
                    const size_t a = f.find("ID5698");
                    return f.substr(0, a) + f.substr(f.find("\r\n", a) + 2);
                },
                WariantPodpisu::Bledny,
                cp1250({kBledny, " * podpis MD5                   : \"A1A2DB9EE93AAE96B3AAF5EC48280FB8\"",
                        " * ilość przelewów              : 2", " * kwota przelewów              : 1\u00a0512,34 zł",
                        " *** nie zgadza się ilość 5 <> 4", " *** nie zgadza się suma 302600 <> 302534"})},
        SigCase{"TrailerCount", [] { return signedPlain(replaced(body(), ":5:302600:", ":4:302600:")); },
                WariantPodpisu::Zwykly, cp1250({"{POPRAWNY}", kIlosc, kKwota, " *** nie zgadza się ilość 4 <> 5"})},
        SigCase{"TrailerSum", [] { return signedPlain(replaced(body(), ":5:302600:", ":5:302601:")); },
                WariantPodpisu::Zwykly,
                cp1250({"{POPRAWNY}", kIlosc, kKwota, " *** nie zgadza się suma 302601 <> 302600"})},
        SigCase{"TrailerSumHalfRoundsUp", [] { return signedPlain(replaced(body(), ":5:302600:", ":5:302600,5:")); },
                WariantPodpisu::Zwykly,
                cp1250({"{POPRAWNY}", kIlosc, kKwota, " *** nie zgadza się suma 302601 <> 302600"})},
        SigCase{"TrailerSumNegativeHalfRoundsUp",
                [] { return signedPlain(replaced(body(), ":5:302600:", ":5:-302600,5:")); }, WariantPodpisu::Zwykly,
                cp1250({"{POPRAWNY}", kIlosc, kKwota, " *** nie zgadza się suma -302600 <> 302600"})},
        SigCase{"TrailerSumNegativeAboveHalf",
                [] { return signedPlain(replaced(body(), ":5:302600:", ":5:-302600,51:")); }, WariantPodpisu::Zwykly,
                cp1250({"{POPRAWNY}", kIlosc, kKwota, " *** nie zgadza się suma -302601 <> 302600"})},
        SigCase{"TrailerSumBelowHalf", [] { return signedPlain(replaced(body(), ":5:302600:", ":5:302600,49:")); },
                WariantPodpisu::Zwykly, cp1250({"{POPRAWNY}", kIlosc, kKwota})},
        SigCase{"LineFeedsOnly",
                [] {
                    std::string f = fixture(), out;
                    // With every CR removed, the same signature is still accepted as plain, so the
                    // check does not depend on the line-end style.
                    for (char ch : f)
                        if (ch != '\r')
                            out += ch;
                    return out;
                },
                WariantPodpisu::Zwykly, cp1250({kPoprawny, kIlosc, kKwota})},
        SigCase{"SumaPrefix", [] { return body() + "suma:  A1A2DB9EE93AAE96B3AAF5EC48280FB8 \r\n"; },
                WariantPodpisu::Zwykly, cp1250({kPoprawny, kIlosc, kKwota})},
        SigCase{"NoSignatureLine", body, WariantPodpisu::Bledny,
                cp1250({kBledny, " * podpis MD5                   : \":5:302600:\"", kIlosc, kKwota})}),
    [](const auto& tp) { return tp.param.name; });

struct KindCase
{
    const char* name;
    const char* first;
    RodzajPliku kind;
};

class RozpoznajPlikTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(RozpoznajPlikTest, ByTheFirstLine)
{
    EXPECT_EQ(RozpoznajPlik(GetParam().first), GetParam().kind);
}

// "N;" alone makes DROV, while "N" without ";" does not. A quote followed by more text makes the
// ledger, and a lone quote does not. Elixir needs something after "110,". Every other first line,
// the empty one included, falls back to QVTX.
INSTANTIATE_TEST_SUITE_P(Cases, RozpoznajPlikTest,
                         ::testing::Values(KindCase{"DrovInvoices", "N;123;x", RodzajPliku::DROV},
                                           KindCase{"DrovBeforeQuote", "N;\"", RodzajPliku::DROV},
                                           KindCase{"DrovLedger", "\"1\",\"2\"", RodzajPliku::DROVKsiegowania},
                                           KindCase{"OneQuote", "\"", RodzajPliku::QVTX},
                                           KindCase{"Elixir110", "110,20150312", RodzajPliku::Elixir},
                                           KindCase{"Elixir120", "120,2", RodzajPliku::Elixir},
                                           KindCase{"ElixirTooShort", "110,", RodzajPliku::QVTX},
                                           KindCase{"N", "N", RodzajPliku::QVTX},
                                           KindCase{"Qvtx", ":QVTX:1.0:", RodzajPliku::QVTX},
                                           KindCase{"Empty", "", RodzajPliku::QVTX}),
                         [](const auto& tp) { return tp.param.name; });

struct BadCase
{
    const char* name;
    std::string file;
};

class BadFormatTest : public ::testing::TestWithParam<BadCase>
{
};

// Files the preview cannot report on: the one line of a wrong format, and the
// content tab shows this file's own lines.
TEST_P(BadFormatTest, SaysTheFormatIsWrong)
{
    const auto& c = GetParam();
    // A different path from kPath, so the message visibly names the path it was given.
    const RaportPliku r = RaportDlaPliku(c.file, QStringLiteral("/tmp/dane/plik.txt"));
    EXPECT_EQ(r.raport,
              cp1250({"Format pliku \"/tmp/dane/plik.txt\" jest błędny!", "_______________", "Koniec wydruku."}));
    std::vector<std::string> lines;
    // The content tab holds the input split exactly as PodzielLinie splits it, and holds nothing
    // for the empty file.
    for (auto l : PodzielLinie(c.file))
        lines.emplace_back(l);
    EXPECT_EQ(r.zawartosc, lines);
    EXPECT_FALSE(r.formatPoprawny);
}

// ":US:" is an accepted header, so the last case fails only on its non-numeric trailer count.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFormatTest,
    ::testing::Values(BadCase{"Empty", ""}, BadCase{"OtherHeader", "X\r\nID1:SO43:KO1:\r\n:1:1:\r\n"},
                      BadCase{"HeaderOnly", ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n"},
                      BadCase{"NoBookingLines", ":QVTX:1.0:9:20150312:1403:w:2.37:\r\n:0:0:\r\nABC\r\n"},
                      BadCase{"TrailerNotNumbers", ":US:1.0:9:2:1:w:2:\r\nID1:SO43:KO5:\r\n:x:5:\r\nABC\r\n"}),
    [](const auto& tp) { return tp.param.name; });

TEST(RaportQVTX, TaxOfficeHeaderIsReported)
{
    const std::string b = ":US:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n"
                          "ID46990100011234567890123456:SO842:KO500:ELT:NAA:ULB:PTC:TOPodatek:\r\n"
                          "ID11:SO342:KO500:ELT:NAUrz\xB1"
                          "d:PTMiasto:TOPodatek:NAUrz\xB1"
                          "d:PTMiasto:TDN:ND1:OK15M03:SYVAT7:\r\n"
                          ":2:1000:\r\n";
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    EXPECT_EQ(r.podpis, WariantPodpisu::Zwykly);
    EXPECT_TRUE(r.zgodnaIlosc);
    EXPECT_TRUE(r.zgodnaSuma);
    // The TD, ND, OK and SY values are joined into one text. Its 49 characters plus 21 spaces fill
    // the 70 columns after the four-space indent.
    const std::string us = "    " + fx::w("US Typ dok. N, nr dok. 1, okres 15M03, Symb. VAT7") + std::string(21, ' ');
    EXPECT_NE(std::find(r.raport.begin(), r.raport.end(), us), r.raport.end());
    // Tag values pass from the file's code page: "Urząd".
    EXPECT_NE(std::find(r.raport.begin(), r.raport.end(), "    " + fx::w("Urząd") + std::string(65, ' ')),
              r.raport.end());
}

// One booking line and the listing line it must give: the tags' values come
// from the bank's page to their Windows-1250 places.
struct ListingCase
{
    const char* name;
    std::string linia; // ISO-8859-2, without its CR LF
    std::string pokazana; // Windows-1250
};

class ListingLetters : public ::testing::TestWithParam<ListingCase>
{
};

TEST_P(ListingLetters, ReadFromTheBanksPage)
{
    // One booking line with amount 5 and the trailer ":1:5:", so only the listing line varies
    // between cases.
    const std::string b = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n" + GetParam().linia + "\r\n:1:5:\r\n";
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    EXPECT_NE(std::find(r.raport.begin(), r.raport.end(), GetParam().pokazana), r.raport.end());
}

// "%-<n>.<n>s" of a UTF-8 text after `prefix`, in Windows-1250.
std::string padded(const char* prefix, const char* utf8, size_t n)
{
    std::string s = fx::w(utf8);
    s.resize(n, ' ');
    return prefix + s;
}

// Names and tax codes take 70 columns after the indent, and references take 35 after "Referencje:
// ".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingLetters,
    ::testing::Values(ListingCase{"PolishLettersThatDiffer",
                                  "ID1:SO43:KO5:ELT:NA\xA1\xA6\xAC\xB1\xB6\xBC:", padded("    ", "ĄŚŹąśź", 70)},
                      ListingCase{"LettersBeyondPolishInTheName",
                                  "ID1:SO43:KO5:ELT:NA\xA9\xAE\xA5\xB9\xBE\xB5:", padded("    ", "ŠŽĽšžľ", 70)},
                      ListingCase{"LettersBeyondPolishInTheReference",
                                  "ID1:SO593:KO5:ELT:NAP:TOT:RF\xA9koda \xB9\xBE\xB5/\xA6\xB1:",
                                  padded("    Referencje: ", "Škoda šžľ/Śą", 35)},
                      ListingCase{"LettersBeyondPolishInTaxCodes",
                                  "ID1:SO342:KO5:ELT:NAU:TDN:ND\xA9:OK15\xAE:SYPIT\xA5:",
                                  padded("    ", "US Typ dok. N, nr dok. Š, okres 15Ž, Symb. PITĽ", 70)},
                      // A file written before held Windows-1250's signs.
                      ListingCase{"SignsOfAFileWrittenBefore",
                                  "ID1:SO43:KO5:ELT:NA\x84"
                                  "A\x94 \x96:",
                                  padded("    ", "„A” –", 70)}),
    [](const auto& i) { return std::string(i.param.name); });

std::vector<std::string> structure(const RaportPliku& r)
{
    std::vector<std::string> v;
    for (const auto& l : r.raport)
        if (l.starts_with("<<<") || l.starts_with(">>>") || l.starts_with("---"))
            v.push_back(l);
    return v;
}

TEST(RaportQVTX, PairsModePrintsOneGroupPerOrder)
{
    const std::string b = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n"
                          "ID46990100011234567890123456:SO593:KO1234:ELT:NAP:ULU:PTT:TOFaktura:RFR1:\r\n"
                          "ID35987000440000123456789012:SO43:KO1234:ELT:NAH:ULU:PTT:TOFaktura:\r\n"
                          "ID46990100011234567890123456:SO593:KO66:ELT:NAP:ULU:PTT:TOWynagrodzenie:\r\n"
                          "ID56987000440000987654321098:SO60:KO66:ELT:NAK:ULU:PTT:TOWynagrodzenie:\r\n"
                          ":4:2600:\r\n";
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    // Separators are 92 dashes. The expected layout opens, separates and closes the two groups
    // with them.
    const std::string d(92, '-');
    EXPECT_EQ(structure(r),
              (std::vector<std::string>{d, "<<< PRZELEW Z RACHUNKU:", ">>> NA RACHUNEK:", d,
                                        "<<< PRZELEW Z RACHUNKU:", ">>> NA RACHUNEK:", d}));
}

TEST(RaportQVTX, CreditRunGetsOneHeadingAndUnbalancedFileOneClosingLine)
{
    // Both lines carry SO43 and no line pairs with them, so a single heading covers the run.
    const std::string b = ":QVTX:1.0:9:20150312:1403:w:2.37:\r\n"
                          "ID1:SO43:KO100:ELT:NAA:ULU:PTT:TOx:\r\n"
                          "ID2:SO43:KO50:ELT:NAB:ULU:PTT:TOy:\r\n"
                          ":2:150:\r\n";
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    const std::string d(92, '-');
    EXPECT_EQ(structure(r), (std::vector<std::string>{d, ">>> PRZELEW NA RACHUNEK:", d}));
}

TEST(RaportQVTX, SocialInsuranceLineWithWrongCodeIsNamedAtTheTop)
{
    // Gives the fixture's line with SO340 another code while its other tags stay.
    const std::string b = replaced(body(), ":SO340:", ":SO43:");
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    const auto s = summary(r);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2], fx::w(" *** BŁĘDNY SYMBOL OPERACJI NA ZUS - JEST 43 A POWINIEN BYĆ 340 w linii 5"));
    EXPECT_EQ(s.back(), "  >>" + std::string(PodzielLinie(b)[5]));
}

// A line named at the top is shown as the listing shows its values, its
// letters read from the bank's page: "Śląsk Škoda".
struct NamedLineCase
{
    const char* name;
    std::string linia; // ISO-8859-2
    const char* pokazana; // UTF-8
};

class NamedLine : public ::testing::TestWithParam<NamedLineCase>
{
};

TEST_P(NamedLine, ReadFromTheBanksPage)
{
    const std::string b = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n" + GetParam().linia + "\r\n:1:5:\r\n";
    // The named line is the last summary line, prefixed "  >>" and converted from the bank's page.
    const auto s = summary(RaportQVTX(signedPlain(b), kPath));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back(), "  >>" + fx::w(GetParam().pokazana));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedLine,
    ::testing::Values(NamedLineCase{"SocialInsuranceWithAnotherCode", "ID1:SO43:KO5:ELT:NA\xA6l\xB1sk \xA9koda:ZST:",
                                    "ID1:SO43:KO5:ELT:NAŚląsk Škoda:ZST:"},
                      NamedLineCase{"AmountThatIsNoNumber",
                                    "ID1:SO43:KO5,0:ELT:NA\xA6l\xB1sk \xA9koda:", "ID1:SO43:KO5,0:ELT:NAŚląsk Škoda:"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(RaportQVTX, MalformedAmountIsNamedAndTheReportGoesOn)
{
    const std::string b = replaced(body(), ":KO1234:", ":KO12,34:");
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    const auto s = summary(r);
    ASSERT_GE(s.size(), 2u);
    // "w linii 2" is the second booking line, the one that held ":KO1234:".
    EXPECT_EQ(s[s.size() - 2], fx::w(" *** BŁĘDNA KWOTA \"12,34\" w linii 2"));
    EXPECT_EQ(s.back(),
              "  >>"
                  + fx::w("ID35987000440000123456789012:SO43:KO12,34:ELT:NAHurtownia Ogrodnicza Zieleń Spółka Cywilna "
                          "Nowak i Wąs:ULul. Kwiatowa 3/5:PT30-001 Kraków:TOFaktura FV/12/2015  części zamienne:"));
    EXPECT_FALSE(r.zgodnaSuma);
    EXPECT_EQ(r.raport.back(), "Koniec wydruku.");
    // The other lines are still listed.
    const auto it
        = std::find_if(r.raport.begin(), r.raport.end(), [](const std::string& l) { return l.starts_with("  5 "); });
    EXPECT_NE(it, r.raport.end());
}

TEST(RaportQVTX, LineNumbersAreCutToThreeCharacters)
{
    std::string b = ":QVTX:1.0:9:20150312:1403:w:2.37:\r\n";
    // With 1000 lines, the three-character number column cuts "1000" to "100", so two lines start
    // alike.
    for (int i = 0; i < 1000; ++i)
        b += "ID1:SO43:KO1:ELT:NAA:ULU:PTT:TOx:\r\n";
    b += ":1000:1000:\r\n";
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    int cut = 0;
    for (const auto& l : r.raport)
        cut += l.starts_with("100 1 ") ? 1 : 0;
    EXPECT_EQ(cut, 2); // lines 100 and 1000
    EXPECT_TRUE(r.zgodnaIlosc);
}

TEST(RaportQVTX, ShortHeaderFieldsDoNotBreakTheDate)
{
    // Fields 6 to 8 are missing and the date and time are short. The date comes out as "2015--"
    // and the time as "1:", and nothing fails.
    const std::string b = ":QVTX:1.0:9:2015:1:\r\nID1:SO43:KO1:\r\n:1:1:\r\n";
    const RaportPliku r = RaportQVTX(signedPlain(b), kPath);
    ASSERT_GT(r.raport.size(), 4u);
    EXPECT_EQ(r.raport[3], fx::w(" * nazwa programu generującego  :  wersja "));
    EXPECT_EQ(r.raport[4], fx::w(" * data wygenerowania           : 2015--, czas: 1:"));
}

TEST(PodgladPliku, ReadsTheFileAndNamesTheWindow)
{
    const PodgladPlikuWynik w = PodgladPliku(fx::data("verifier/A0312INT.140327"));
    ASSERT_TRUE(w.otwarty);
    EXPECT_EQ(w.nazwa, QStringLiteral("A0312INT.140327"));
    // The window title is the file name after "Podgląd pliku ".
    EXPECT_EQ(w.tytul, QStringLiteral("Podgl\u0105d pliku A0312INT.140327"));
    EXPECT_EQ(w.raport.podpis, WariantPodpisu::Zwykly);
    EXPECT_EQ(w.raport.raport.front(), "RAPORT DLA PLIKU O NAZWIE: \"A0312INT.140327\"");
}

TEST(PodgladPliku, FileThatCannotBeOpened)
{
    QTemporaryDir dir;
    // Both a missing file and a directory count as not opened.
    EXPECT_FALSE(PodgladPliku(dir.filePath(QStringLiteral("brak.txt"))).otwarty);
    EXPECT_FALSE(PodgladPliku(dir.path()).otwarty);
    EXPECT_EQ(std::string(kBladOtwarciaPliku), fx::w("Wystąpił błąd podczas otwierania pliku:"));
}

TEST(ZapiszRaport, SavesTheLinesWithCrLfUnderTheOfferedName)
{
    // The report name is the file name with "_raport.txt" appended.
    EXPECT_EQ(NazwaRaportu(QStringLiteral("A0312INT.123")), QStringLiteral("A0312INT.123_raport.txt"));
    QTemporaryDir dir;
    const QString path = dir.filePath(NazwaRaportu(QStringLiteral("A0312INT.140327")));
    const RaportPliku r = RaportQVTX(fixture(), kPath);
    ASSERT_TRUE(ZapiszRaport(path, r.raport));
    // The saved bytes equal the golden report, so lines are written with CR LF in Windows-1250.
    EXPECT_EQ(fx::readFile(path), fx::readFile(fx::data("verifier/A0312INT.140327_raport.txt")));
}

TEST(ZapiszRaport, FailedWriteKeepsTheOlderFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a_raport.txt"));
    ASSERT_TRUE(fx::writeFile(path, "old report\r\n"));
    // Makes the atomic write fail partway. The reset to -1 comes before the assertions, so a
    // failing assertion cannot leave later tests failing too.
    atomicfile::failAfterForTests(10);
    QString error;
    const bool ok = ZapiszRaport(path, RaportQVTX(fixture(), kPath).raport, &error);
    atomicfile::failAfterForTests(-1);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fx::readFile(path), "old report\r\n");
    // A single file in the directory means the failed write left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace
