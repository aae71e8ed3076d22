// Text routines, code pages and number checks of the utility unit, worked
// out by hand from the rules.
#include "core/brumo_tools.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace {

// Upper-case hex with a blank after every byte, so "\xB9a" becomes "B9 61 " and a failed
// comparison shows which byte differs.
std::string hex(const std::string& s)
{
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
        out += ' ';
    }
    return out;
}

// Uses the case's name as the test name, so names must be unique within a suite.
template <class P> std::string rowName(const ::testing::TestParamInfo<P>& info)
{
    return info.param.name;
}

// ---- code-page detection ----

struct DetectCase
{
    const char* name;
    std::string text;
    int page;
};

class Detect : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P(Detect, Page)
{
    // 0 stands for no page; each case lists its page in the table.
    EXPECT_EQ(WykryjKodowanie(GetParam().text), GetParam().page);
}

// A file read in pieces gives the page of the whole text, however the pieces
// cut its characters.
TEST_P(Detect, SamePageInPieces)
{
    const std::string& t = GetParam().text;
    for (size_t kawalek = 1; kawalek <= 4; ++kawalek) {
        WykrywaczKodowania w;
        for (size_t i = 0; i < t.size(); i += kawalek)
            w.dodaj(std::string_view(t).substr(i, kawalek));
        EXPECT_EQ(w.wynik(), GetParam().page) << "pieces of " << kawalek;
    }
}

// A tie between pages, as in sharedLettersTie and tieWithLaterPage, gives 0 rather than either
// page.
INSTANTIATE_TEST_SUITE_P(
    Table, Detect,
    ::testing::Values(
        DetectCase{"empty", "", 0}, DetectCase{"blank", " \t\r\n\x01 ", 0},
        DetectCase{"asciiOnly", "zazolc gesla jazn", 0},
        // żółć in Windows-1250: only letters ISO-8859-2 shares
        DetectCase{"sharedLettersTie", "\xBF\xF3\xB3\xE6", 0}, DetectCase{"win1250", "\xB9\x9C", 2},
        DetectCase{"iso88592", "\xB1\xB6", 1}, DetectCase{"cp852", "za\xBE\xA2\x88\x86", 3},
        // ISO 3, Windows 1, CP852 3: a later page ties the kept one
        DetectCase{"tieWithLaterPage", "\xA1\xA1\xA1\xA4\xA4\xA5", 0}, DetectCase{"win1250Majority", "\xB9\xA5\xA1", 2},
        DetectCase{"blankAroundLetters", "  \xB9\x9C\r\n", 2},
        DetectCase{"utf8Polish", "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 4},
        DetectCase{"utf8CapitalOnly",
                   "\xC5\x9A"
                   "ciana",
                   4},
        // valid UTF-8 without a Polish letter is UTF-8 all the same (é = C3 A9, where A9
        // would be CP852's ę; ü = C3 BC, where BC would be ISO-8859-2's ź)
        DetectCase{"utf8WithoutPolish", "caf\xC3\xA9", 4},
        DetectCase{"utf8ForeignNames", "Hans M\xC3\xBCller, Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k, \xC5\xA0koda", 4},
        // Windows-1250's typographic quotes and dash around shared letters: bytes
        // 0x80-0x9F are control codes in ISO-8859-2, so no tie with it
        DetectCase{"win1250SignsAndSharedLetters", "\x84\xBF\xF3\xB3w\x94 \x96 \xA3\xEA\x63zna", 2},
        // Windows-1250's Slovak Ľ (BC, ISO-8859-2's ź) three times and one Ś (8C)
        DetectCase{"win1250SlovakL", "\xBCubom\xEDr \xBCupt\xE1k, \xBCubica, \x8Cwider", 2},
        // signs alone tell Windows-1250 from CP852 nothing
        DetectCase{"c1WithoutLetters", "\x84Test\x94 \x96 1", 0},
        // a UTF-8 ż followed by a stray byte is not UTF-8: BC counts as ISO ź
        DetectCase{"brokenUtf8", "\xC5\xBC\xFF", 1},
        // a text ending inside a UTF-8 letter is no UTF-8: BC counts as ISO ź
        DetectCase{"utf8CutAtTheEnd", "\xC5\xBC\xC5", 1}, DetectCase{"utf8FourBytes", "\xC5\xBC\xF0\x9F\x98\x80", 4}),
    rowName<DetectCase>);

// ---- conversion ----

struct ConvertCase
{
    const char* name;
    std::string text;
    int from, to;
    std::string expected;
};

class Convert : public ::testing::TestWithParam<ConvertCase>
{
};

// Converts from page from to page to and compares the bytes as hex.
TEST_P(Convert, Bytes)
{
    const auto& c = GetParam();
    EXPECT_EQ(hex(KonwertujKodowanie(c.text, c.from, c.to)), hex(c.expected));
}

// Pages outside 1-4 leave the text unchanged (pageZero, pageFive). Each byte is mapped once, so
// one letter's result is never mapped again. From UTF-8, a character the target lacks and an
// invalid byte each become '?', even from UTF-8 to UTF-8, unlike the same-page case for page 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Convert,
    ::testing::Values(ConvertCase{"samePage",
                                  "\xB9\xF3\x8A"
                                  "abc",
                                  2, 2,
                                  "\xB9\xF3\x8A"
                                  "abc"},
                      ConvertCase{"winToIso", "\xB9\xF3", 2, 1, "\xB1\xF3"},
                      ConvertCase{"winToIsoLeavesOtherBytes", "\x8A\xB1\x80", 2, 1, "\x8A\xB1\x80"},
                      // Ć -> 8F must not go on as Ź (8F -> 8D)
                      ConvertCase{"winToCp852NoChain", "\xC6\x8F", 2, 3, "\x8F\x8D"},
                      // Ą -> A5 must not go on as ą (A5 -> B9)
                      ConvertCase{"cp852ToWinNoChain", "\xA4\xA5", 3, 2, "\xA5\xB9"},
                      ConvertCase{"isoToCp852", "\xA1\xB1\xBF", 1, 3, "\xA4\xA5\xBE"},
                      ConvertCase{"isoToUtf8", "\xB1x", 1, 4, "\xC4\x85x"},
                      ConvertCase{"utf8ToWin", "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", 4, 2, "za\xBF\xF3\xB3\xE6"},
                      ConvertCase{"utf8ToCp852", "\xC4\x84", 4, 3, "\xA4"},
                      ConvertCase{"utf8LackingCharacter", "\xC3\xB1|\xFF", 4, 2, "?|?"},
                      ConvertCase{"utf8ToUtf8", "\xC3\xB1\xC5\xBC", 4, 4, "?\xC5\xBC"},
                      ConvertCase{"blank", "  ", 2, 3, "  "}, ConvertCase{"pageZero", "\xB9", 0, 1, "\xB9"},
                      ConvertCase{"pageFive", "\xB9", 2, 5, "\xB9"}),
    rowName<ConvertCase>);

// Six byte values change in each direction; every other byte stays.
TEST(SixLetterSwap, OnlyTheSixLettersChange)
{
    const std::string iso = "\xA1\xA6\xAC\xB1\xB6\xBC\xC6\xBF\x8A x";
    const std::string win = "\xA5\x8C\x8F\xB9\x9C\x9F\xC6\xBF\x8A x";
    EXPECT_EQ(hex(IsoNaWin(iso)), hex(win));
    EXPECT_EQ(hex(WinNaIso(win)), hex(iso));
    EXPECT_EQ(IsoNaWin(""), "");
    // Š (8A) and ± (B1) are no Polish letters of Windows-1250
    EXPECT_EQ(hex(WinNaIso("\x8A\xB1")), hex("\x8A\xB1"));
}

// ---- text ----

TEST(DuzeLitery, AsciiAndPolishPairs)
{
    EXPECT_EQ(hex(DuzeLitery("za\xBF\xF3\xB3\xE6")), hex("ZA\xAF\xD3\xA3\xC6")); // zażółć
    EXPECT_EQ(hex(DuzeLitery("\xB9\xEA\xF1\x9C\x9F")), hex("\xA5\xCA\xD1\x8C\x8F"));
    // Among ASCII bytes only a-z change; the '`' and '{' beside them stay.
    EXPECT_EQ(DuzeLitery("`az{@AZ[09"), "`AZ{@AZ[09");
    EXPECT_EQ(hex(DuzeLitery("\xE4\xDF\xFF\x9A")), hex("\xE4\xDF\xFF\x9A")); // ä ß ˙ š stay
}

// Of all 256 bytes exactly 35 change: the 26 ASCII lower-case letters and nine more. Any extra or
// missing mapping shows in the count, and the length never changes.
TEST(DuzeLitery, EveryByteKeepsLength)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string u = DuzeLitery(all);
    ASSERT_EQ(u.size(), 256u);
    int changed = 0;
    for (int b = 0; b < 256; ++b)
        changed += u[b] != all[b];
    EXPECT_EQ(changed, 26 + 9);
}

// TylkoCyfry keeps digits, and with true also '-'. TylkoZnaki drops the hyphen here. UsunSpacje
// drops blanks and 0xA0 but not tabs, and UsunSpacjeProste drops only plain blanks.
TEST(TextFilters, DigitsAndSpaces)
{
    // Literals are split after \xB3 and \xA0 because a hex escape swallows every following hex
    // digit: "\xA0c" would be one escape.
    EXPECT_EQ(TylkoCyfry("a1-2 3\xB3"
                         "9",
                         false),
              "1239");
    EXPECT_EQ(TylkoCyfry("-a1-2 3-", true), "-1-23-");
    EXPECT_EQ(TylkoZnaki("1-2"), "12");
    EXPECT_EQ(UsunSpacje(" a b\xA0"
                         "c\t"),
              "abc\t");
    EXPECT_EQ(UsunSpacjeProste(" a b\xA0"
                               "c\t"),
              "ab\xA0"
              "c\t");
}

struct ReplaceCase
{
    const char* name;
    std::string stary, nowy, text, expected;
};

class Replace : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(Replace, Result)
{
    const auto& c = GetParam();
    EXPECT_EQ(ZamienWszystko(c.stary, c.nowy, c.text), c.expected);
}

// A shorter New rescans from the start, so aa→a on "aaaa" goes aaa, aa, a. An equal or longer New
// is one left-to-right pass, so ab→ba turns "aab" into "aba" and stops. An empty Old leaves the
// text unchanged.
INSTANTIATE_TEST_SUITE_P(Table, Replace,
                         ::testing::Values(ReplaceCase{"colonBySpace", ":", " ", "a:b:c", "a b c"},
                                           ReplaceCase{"restartsWhenShrinking", "aa", "a", "aaaa", "a"},
                                           ReplaceCase{"newOccurrenceAfterReplacement", "ab", "a", "abbb", "a"},
                                           ReplaceCase{"occurrenceFormedAcrossReplacement", "ab", "", "aabb", ""},
                                           ReplaceCase{"removal", "-", "", "12-34-5", "12345"},
                                           ReplaceCase{"oldEqualsNew", "a", "a", "aaa", "aaa"},
                                           ReplaceCase{"emptyOld", "", "x", "abc", "abc"},
                                           ReplaceCase{"noOccurrence", "q", "", "abc", "abc"},
                                           // would never end when rescanned
                                           ReplaceCase{"newHoldsOld", "a", "aa", "aba", "aabaa"},
                                           ReplaceCase{"newRegeneratesOld", "ab", "bbaa", "abb", "bbaab"},
                                           ReplaceCase{"equalLengthOnePass", "ab", "ba", "aab", "aba"},
                                           ReplaceCase{"emptyText", "a", "", "", ""}),
                         rowName<ReplaceCase>);

// The literal rule for a shorter New: delete the first occurrence, insert
// New there, search again from the start.
std::string replaceFromStart(const std::string& stary, const std::string& nowy, std::string text)
{
    // This terminates because each replacement shortens the text, so it is only used with a New
    // shorter than Old.
    for (size_t p; (p = text.find(stary)) != std::string::npos;)
        text.replace(p, stary.size(), nowy);
    return text;
}

TEST(ZamienWszystko, ShorterNewAgreesWithRescanningFromTheStart)
{
    // Every Old of one to three letters over "ab", every shorter New, every
    // text up to eight letters.
    auto words = [](size_t maxLen) {
        // words(n) lists every string over {a, b} of length up to n, shortest first: 1 + 2 + … +
        // 256 = 511 for n = 8. The vector grows while it is scanned, so indexing rather than
        // iterators keeps this loop valid.
        std::vector<std::string> out{""};
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].size() < maxLen)
                for (char c : {'a', 'b'})
                    out.push_back(out[i] + c);
        return out;
    };
    const auto texts = words(8);
    const auto olds = words(3);
    for (const auto& stary : olds) {
        // Skipping the empty Old keeps stary.size() - 1 from wrapping around to the largest
        // size_t.
        if (stary.empty())
            continue;
        // For Old "aba", New runs over the seven words of length 0 to 2.
        for (const auto& nowy : words(stary.size() - 1))
            for (const auto& text : texts)
                ASSERT_EQ(ZamienWszystko(stary, nowy, text), replaceFromStart(stary, nowy, text))
                    << stary << " -> " << nowy << " in " << text;
    }
}

TEST(UsunZnakiSpecjalne, SeparatorsBecomeSpacesThenTrim)
{
    // ':', '"', '|' and control bytes become blanks; then blanks and tabs at both ends are
    // trimmed.
    EXPECT_EQ(UsunZnakiSpecjalne(" a:b\"c|d \t"), "a b c d");
    EXPECT_EQ(UsunZnakiSpecjalne(":|\""), "");
    EXPECT_EQ(UsunZnakiSpecjalne("\x01"
                                 "a\x1F"),
              "a");
    // bytes above 127 are no blanks, the non-breaking space included
    EXPECT_EQ(hex(UsunZnakiSpecjalne("\xA0x\x80")), hex("\xA0x\x80"));
    EXPECT_EQ(UsunZnakiSpecjalne(""), "");
}

// od and dO are 1-based byte positions, both inclusive.
struct CopyCase
{
    const char* name;
    std::string text;
    int od, dO;
    std::string expected;
};

class Copy : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(Copy, Bytes)
{
    const auto& c = GetParam();
    EXPECT_EQ(hex(KopiujZnaki(c.text, c.od, c.dO)), hex(c.expected));
}

// Positions count bytes. An od below 1 counts as 1, a dO past the end is cut to the length, and a
// dO before od or an od past the end gives "". For example, 140 bytes copied from 71 to 140 are
// the 70 bytes of the second half.
INSTANTIATE_TEST_SUITE_P(
    Table, Copy,
    ::testing::Values(CopyCase{"middle",
                               "\xB9"
                               "bc",
                               2, 4, "bc"},
                      // Windows-1250 ą is one byte, so it fits
                      CopyCase{"polishLetterIsOneByte",
                               "\xB9"
                               "bc",
                               1, 1, "\xB9"},
                      CopyCase{"polishLetters", "\xB9\xEA\xB3\xF1", 2, 3, "\xEA\xB3"},
                      // the UTF-8 bytes of ąbc: each byte counts as one character
                      CopyCase{"utf8BytesFromSecond",
                               "\xC4\x85"
                               "bc",
                               2, 4,
                               "\x85"
                               "bc"},
                      CopyCase{"utf8LeadByteAlone",
                               "\xC4\x85"
                               "bc",
                               1, 1, "\xC4"},
                      CopyCase{"toBeforeFrom", "abc", 3, 2, ""}, CopyCase{"shorterThanFrom", "abc", 4, 5, ""},
                      CopyCase{"lastByte", "abc", 3, 3, "c"}, CopyCase{"toCutToLength", "abc", 2, 99, "bc"},
                      CopyCase{"emptyText", "", 1, 1, ""}, CopyCase{"fromZero", "abc", 0, 2, "ab"},
                      CopyCase{"fromNegative", "abc", -5, 1, "a"}, CopyCase{"bothZero", "abc", 0, 0, ""},
                      CopyCase{"secondHalfOf140", std::string(70, 'a') + std::string(70, 'b'), 71, 140,
                               std::string(70, 'b')}),
    rowName<CopyCase>);

// The same three separators that UsunZnakiSpecjalne turns into blanks are dropped as keys by
// setting the char to 0. Others, ';' and '/' included, pass.
TEST(FiltrKlawisza, DropsBankFileSeparators)
{
    for (char c : {':', '"', '|'}) {
        char k = c;
        FiltrKlawisza(k);
        EXPECT_EQ(k, 0) << c;
    }
    for (char c : {'a', ';', '\'', '\xB9', '/'}) {
        char k = c;
        FiltrKlawisza(k);
        EXPECT_EQ(k, c);
    }
}

// ---- number checks ----

struct CheckCase
{
    const char* name;
    std::string text;
    bool expected;
};

// Declares a parameterized class and its single test for one routine. The call expression may use
// t, the case's text, which also labels a failure.
#define CHECK_SUITE(Suite, call)                                                                                       \
    class Suite : public ::testing::TestWithParam<CheckCase>                                                           \
    {                                                                                                                  \
    };                                                                                                                 \
    TEST_P(Suite, Result)                                                                                              \
    {                                                                                                                  \
        const std::string& t = GetParam().text;                                                                        \
        EXPECT_EQ(call, GetParam().expected) << t;                                                                     \
    }

// Blanks and either case of the PL prefix are accepted. The length is not fixed at 26, and six
// digits is the shortest accepted.
CHECK_SUITE(Nrb, SprawdzNRB(t))
INSTANTIATE_TEST_SUITE_P(Table, Nrb,
                         ::testing::Values(CheckCase{"valid", "83101010230000261395100000", true},
                                           CheckCase{"withSpaces", "83 1010 1023 0000 2613 9510 0000", true},
                                           CheckCase{"withPl", "PL83101010230000261395100000", true},
                                           CheckCase{"withLowerPl", "pl83101010230000261395100000", true},
                                           CheckCase{"checkDigitChanged", "84101010230000261395100000", false},
                                           CheckCase{"lastDigitChanged", "83101010230000261395100001", false},
                                           CheckCase{"transposed", "83101010230000261395010000", false},
                                           // sort code inside is not checked here
                                           CheckCase{"wrongSortCodeInside", "58101010240000261395100000", true},
                                           // 72252100 mod 97 = 1, yet five digits are too few
                                           CheckCase{"fiveDigits", "00072", false},
                                           CheckCase{"sixDigits", "000072", true},
                                           CheckCase{"nineteenDigits", "7822275463134113657", true},
                                           CheckCase{"empty", "", false}),
                         rowName<CheckCase>);

// Twenty-six bare digits are read eight at a time, any other text digit by
// digit: both ways agree on every pair of check digits of many numbers.
TEST(NrbDwieDrogi, BareDigitsAndSpacedDigitsAgree)
{
    // A fixed seed gives a reproducible set of tails.
    std::mt19937 los(20260305);
    int dobre = 0;
    for (int n = 0; n < 200; ++n) {
        std::string reszta;
        for (int i = 0; i < 24; ++i)
            reszta += static_cast<char>('0' + los() % 10);
        for (int k = 0; k < 100; ++k) {
            const std::string nrb
                = std::string(1, static_cast<char>('0' + k / 10)) + static_cast<char>('0' + k % 10) + reszta;
            std::string odstepy;
            // A blank before indices 2, 6, 10, … gives "83 1010 1023 …", which is not bare digits
            // and so takes the digit-by-digit path.
            for (size_t i = 0; i < nrb.size(); ++i)
                odstepy += (i % 4 == 2 ? " " : "") + nrb.substr(i, 1);
            ASSERT_EQ(SprawdzNRB(nrb), SprawdzNRB(odstepy)) << nrb;
            // Counts valid bare numbers over all 200 × 100 inputs.
            dobre += SprawdzNRB(nrb);
        }
    }
    // Two check digits of a hundred fit each number: 97 of the 100 pairs
    // give distinct remainders, so one or two fit.
    EXPECT_GE(dobre, 200);
    // A letter among 26 characters is no bare digit.
    EXPECT_FALSE(SprawdzNRB("8310101023000026139510000O"));
    EXPECT_FALSE(SprawdzNRB("83101010230000261395100:00"));
}

struct AccountCase
{
    const char* name;
    std::string text;
    bool pl, expected;
};

class Rachunek : public ::testing::TestWithParam<AccountCase>
{
};

TEST_P(Rachunek, Result)
{
    // With pl true, only 26 bare digits or upper-case PL plus 26 digits pass. Without it, any text
    // whose digits form a valid 26-digit number passes, whatever the prefix. Nineteen digits are
    // refused either way, though SprawdzNRB takes them.
    EXPECT_EQ(SprawdzRachunek(GetParam().text, GetParam().pl), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Rachunek,
                         ::testing::Values(AccountCase{"digitsPl", "83101010230000261395100000", true, true},
                                           AccountCase{"prefixPl", "PL83101010230000261395100000", true, true},
                                           AccountCase{"otherCountryPl", "DE83101010230000261395100000", true, false},
                                           AccountCase{"lowerPrefixPl", "pl83101010230000261395100000", true, false},
                                           AccountCase{"spacedPl", "83 1010 1023 0000 2613 9510 0000", true, false},
                                           AccountCase{"spaced", "83 1010 1023 0000 2613 9510 0000", false, true},
                                           AccountCase{"otherCountry", "DE83101010230000261395100000", false, true},
                                           AccountCase{"invalid", "84101010230000261395100000", false, false},
                                           AccountCase{"nineteenDigits", "7822275463134113657", false, false},
                                           AccountCase{"nineteenDigitsPl", "7822275463134113657", true, false}),
                         rowName<AccountCase>);

class NumerBanku : public ::testing::TestWithParam<AccountCase>
{
};

// In the valid case "10101023", the first seven digits give 1·3 + 1·7 + 1·3 + 2·7 = 27, and (10 −
// 7) mod 10 = 3 is the last digit; "10101024" fails.
TEST_P(NumerBanku, Result)
{
    EXPECT_EQ(SprawdzNumerBanku(GetParam().text, GetParam().pl), GetParam().expected);
}

// `pl` stands for the digits-only flag here.
INSTANTIATE_TEST_SUITE_P(Table, NumerBanku,
                         ::testing::Values(AccountCase{"valid", "10101023", true, true},
                                           AccountCase{"own", NumerRozliczeniowyWlasny, true, true},
                                           AccountCase{"wrongCheck", "10101024", true, false},
                                           AccountCase{"sevenDigits", "1010102", false, false},
                                           AccountCase{"hyphenFiltered", "1010-1023", false, true},
                                           AccountCase{"hyphenUnfiltered", "1010-1023", true, false},
                                           AccountCase{"nonDigitUnfiltered", "1010102X", true, false},
                                           // ':' read as the digit 10 would make the sum 47
                                           AccountCase{"colonAsDigit", "101010:7", true, false},
                                           AccountCase{"nineDigits", "101010230", false, false}),
                         rowName<AccountCase>);

// Only the check digit counts. Exactly eleven digits must remain after blanks are dropped; month
// 13 and all zeros pass.
CHECK_SUITE(Pesel, SprawdzPESEL(t))
INSTANTIATE_TEST_SUITE_P(
    Table, Pesel,
    ::testing::Values(CheckCase{"valid", "44051401359", true}, CheckCase{"wrongCheck", "44051401358", false},
                      CheckCase{"spaces", "440514 01359", true}, CheckCase{"zeros", "00000000000", true},
                      // dates are not checked
                      CheckCase{"month13", "44133101357", true}, CheckCase{"ten", "4405140135", false},
                      CheckCase{"twelve", "440514013590", false}),
    rowName<CheckCase>);

// Hyphens, blanks and surrounding text are dropped, and exactly ten digits must remain.
CHECK_SUITE(Nip, SprawdzNIP(t))
INSTANTIATE_TEST_SUITE_P(
    Table, Nip,
    ::testing::Values(CheckCase{"valid", "8567346215", true}, CheckCase{"hyphens", "856-734-62-15", true},
                      CheckCase{"prefixAndText", "NIP: PL 856 734 62 15", true},
                      CheckCase{"wrongCheck", "8567346216", false}, CheckCase{"zeros", "0000000000", true},
                      // 3*7 = 21, remainder 10: no last digit is valid
                      CheckCase{"remainder10_0", "0000000030", false}, CheckCase{"remainder10_1", "0000000031", false},
                      CheckCase{"remainder10_9", "0000000039", false}, CheckCase{"nine", "856734621", false},
                      CheckCase{"eleven", "85673462150", false}),
    rowName<CheckCase>);

// Unlike NIP, a remainder of 10 makes 0 the valid last digit. Only bare 9 or 14 digits pass,
// separators and 13 digits are refused, and for 14 digits only the last one is checked.
CHECK_SUITE(Regon, SprawdzREGON(t))
INSTANTIATE_TEST_SUITE_P(
    Table, Regon,
    ::testing::Values(CheckCase{"nine", "123456785", true}, CheckCase{"nineWrong", "123456786", false},
                      CheckCase{"remainder10", "000000030", true}, CheckCase{"hyphens", "123-456-785", false},
                      CheckCase{"spaces", "123 456 785", false}, CheckCase{"nonDigit", "12345678X", false},
                      // ':' read as the digit 10 gives 80 mod 11 = 3
                      CheckCase{"colonAsDigit", ":00000003", false}, CheckCase{"fourteen", "12345678512347", true},
                      // the 9-digit prefix is not checked
                      CheckCase{"fourteenBadPrefix", "12345678612342", true},
                      CheckCase{"fourteenWrong", "12345678512348", false},
                      CheckCase{"thirteen", "1234567851234", false}, CheckCase{"empty", "", false}),
    rowName<CheckCase>);

// Separators are allowed, and 13 or 14 digits are judged by their first nine; lengths 10 to 12 are
// refused.
CHECK_SUITE(Regon9, SprawdzREGON9(t))
INSTANTIATE_TEST_SUITE_P(
    Table, Regon9,
    ::testing::Values(CheckCase{"nine", "123456785", true}, CheckCase{"hyphens", "123-456-785", true},
                      CheckCase{"wrong", "123456786", false}, CheckCase{"fourteenTakesPrefix", "12345678599999", true},
                      CheckCase{"thirteenTakesPrefix", "1234567850000", true},
                      CheckCase{"fourteenBadPrefix", "12345678612342", false},
                      CheckCase{"twelve", "123456785000", false}, CheckCase{"ten", "1234567850", false}),
    rowName<CheckCase>);

// The table accepts 3 to 5 hyphens after a leading 187, with blanks allowed. Two or six hyphens,
// or another start, are refused.
CHECK_SUITE(StaryRachunek, CzyStaryRachunek(t))
INSTANTIATE_TEST_SUITE_P(Table, StaryRachunek,
                         ::testing::Values(CheckCase{"threeHyphens", "18700006-12-345-6789", true},
                                           CheckCase{"fiveHyphens", "187-0-0-0-0-6", true},
                                           CheckCase{"spaces", " 187 00006-12-345-6789", true},
                                           CheckCase{"twoHyphens", "18700006-12-3456789", false},
                                           CheckCase{"sixHyphens", "187-0-0-0-0-0-6", false},
                                           CheckCase{"otherBank", "10101023-26-139-51-111", false}),
                         rowName<CheckCase>);

struct CodeCase
{
    const char* name;
    std::string text;
    int code;
};

class KodBledu : public ::testing::TestWithParam<CodeCase>
{
};

// By the table: 0 is valid, whether a new number or an old one with a good sort code. 1 is invalid
// new-form text, blank included, and 2 an old number whose first eight characters fail as a sort
// code. 3 is empty text or a 187 number with too few hyphens.
TEST_P(KodBledu, Code)
{
    EXPECT_EQ(KodBleduRachunku(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Table, KodBledu,
                         ::testing::Values(CodeCase{"empty", "", 3}, CodeCase{"valid", "83101010230000261395100000", 0},
                                           CodeCase{"validSpaced", "PL83 1010 1023 0000 2613 9510 0000", 0},
                                           CodeCase{"wrongSortCodeInside", "PL58101010240000261395100000", 0},
                                           CodeCase{"invalid", "84101010230000261395100000", 1},
                                           CodeCase{"blank", "   ", 1},
                                           CodeCase{"oldOtherBank", "10101023-26-139-51-111", 0},
                                           CodeCase{"oldBadSortCode", "10101024-26-139-51-111", 2},
                                           // the first eight characters hold a space
                                           CodeCase{"oldSpacedSortCode", "1010 1023-26-139-51-111", 2},
                                           CodeCase{"ownTooFewHyphens", "18700006-12", 3},
                                           CodeCase{"ownOld", "18700006-12-345-6789", 0}),
                         rowName<CodeCase>);

// Valid numbers come back as bare digits; invalid and old-style ones come back unchanged.
TEST(NormalizujRachunek, DigitsOnlyWhenValid)
{
    EXPECT_EQ(NormalizujRachunek("PL83 1010 1023 0000 2613 9510 0000"), "83101010230000261395100000");
    EXPECT_EQ(NormalizujRachunek("84 1010 1023 0000 2613 9510 0000"), "84 1010 1023 0000 2613 9510 0000");
    EXPECT_EQ(NormalizujRachunek("10101023-26-139-51-111"), "10101023-26-139-51-111");
}

// Only valid bare numbers are grouped: 26 digits as 2 then six groups of 4, and 19 digits as 2, 8
// and 9. Prefixed, invalid and six-digit text stays as given.
TEST(FormatujRachunek, Groups)
{
    EXPECT_EQ(FormatujRachunek("83101010230000261395100000"), "83 1010 1023 0000 2613 9510 0000");
    EXPECT_EQ(FormatujRachunek("7822275463134113657"), "78 22275463 134113657");
    EXPECT_EQ(FormatujRachunek("PL83101010230000261395100000"), "PL83101010230000261395100000");
    EXPECT_EQ(FormatujRachunek("84101010230000261395100000"), "84101010230000261395100000");
    EXPECT_EQ(FormatujRachunek("000072"), "000072");
}

// The rows show two year digits, a capital letter, and a number for that letter. R takes none, M
// takes 01-12, and K takes 1-4 and P 1-2 in one or two digits. J and D take two digits, a day up
// to 31 for J, then a month 01-12. Bytes past the seventh are not looked at.
CHECK_SUITE(Okres, SprawdzOkres(t))
INSTANTIATE_TEST_SUITE_P(
    Table, Okres,
    ::testing::Values(CheckCase{"month", "05M03", true}, CheckCase{"year", "05R", true},
                      CheckCase{"day", "05J1503", true}, CheckCase{"yearWithNumber", "05R01", false},
                      CheckCase{"month13", "05M13", false}, CheckCase{"month0", "05M00", false},
                      CheckCase{"quarterOneDigit", "05K4", true}, CheckCase{"quarter5", "05K05", false},
                      CheckCase{"halfYear2", "05P02", true}, CheckCase{"halfYear3", "05P3", false},
                      CheckCase{"tenDay", "05D0412", true}, CheckCase{"tenDayMonth13", "05D0413", false},
                      CheckCase{"tenDayNoMonth", "05D04", false}, CheckCase{"day31", "05J3112", true},
                      CheckCase{"day32", "05J3212", false}, CheckCase{"monthTailNotExamined", "05M0312", true},
                      CheckCase{"beyondSeventh", "05J1503xyz", true}, CheckCase{"lowerLetter", "05m03", false},
                      CheckCase{"otherLetter", "05X03", false}, CheckCase{"yearNotNumber", "0AM03", false},
                      CheckCase{"numberNotNumber", "05K4X", false}, CheckCase{"short", "05", false},
                      CheckCase{"empty", "", false}),
    rowName<CheckCase>);

// ---- base-35 code ----

TEST(Kod35, FixedValues)
{
    // Three symbols over '1'-'9' then 'A'-'Z' are 35 values with '1' as 0, encoding n - 1. So 1
    // gives "111", 35 gives "11Z" (34), and 36 gives "121" (35 = 1·35 + 0); the top value, 35³ =
    // 42875, gives "ZZZ".
    EXPECT_EQ(NumerNaKod(1), "111");
    EXPECT_EQ(NumerNaKod(35), "11Z");
    EXPECT_EQ(NumerNaKod(36), "121");
    EXPECT_EQ(NumerNaKod(42875), "ZZZ");
    // Outside 1-42875, a message string comes back instead of a code.
    EXPECT_EQ(NumerNaKod(0), "przekroczony zakres");
    EXPECT_EQ(NumerNaKod(42876), "przekroczony zakres");
    EXPECT_EQ(NumerNaKod(-1), "przekroczony zakres");
    // The three symbols of "121" follow V, X and Y.
    EXPECT_EQ(NumerNaVXY(36), "V1X2Y1");
    EXPECT_EQ(NumerNaVXY(0), "przekroczony zakres");
    // KodNaNumer returns -1 for '0', lower case, a length other than three or an embedded NUL.
    EXPECT_EQ(KodNaNumer("1Z0"), -1);
    EXPECT_EQ(KodNaNumer("1z1"), -1);
    EXPECT_EQ(KodNaNumer("11"), -1);
    EXPECT_EQ(KodNaNumer("1111"), -1);
    // The literal is split so "\0" is not read together with the following "1" as one octal
    // escape. The explicit length 3 keeps the NUL in the string.
    EXPECT_EQ(KodNaNumer(std::string("1\0"
                                     "1",
                                     3)),
              -1);
    EXPECT_EQ(KodNaNumer("ZZZ"), 42875);
}

TEST(Kod35, RoundTripOverTheWholeRange)
{
    // Every value of the range, 42875 in all, encodes and decodes back to itself.
    for (int n = 1; n <= 42875; ++n)
        ASSERT_EQ(KodNaNumer(NumerNaKod(n)), n) << n;
}

} // namespace
