// Line splitting, ":"-fields and tag reading shared by the bank-file readers.
#include "bankfiles/verifier.h"
#include "bankfiles/verifier_text.h"
#include "platform/pl_locale.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class PodzielLinieTest : public ::testing::TestWithParam<SplitCase>
{
};

// Lines come back as views; the comparison copies them into strings.
TEST_P(PodzielLinieTest, SplitsAtEveryKindOfLineEnd)
{
    const auto& c = GetParam();
    const auto got = PodzielLinie(c.text);
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(std::string(got[i]), c.lines[i]) << i;
}

// CR LF, LF and a lone CR each end one line, while LF followed by CR is two ends and leaves an
// empty line between. A final line end adds no empty line, and NUL bytes stay inside their line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PodzielLinieTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoEnd", "abc", {"abc"}},
                      SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, SplitCase{"Lf", "a\nb\n", {"a", "b"}},
                      SplitCase{"LoneCr", "a\rb\r", {"a", "b"}}, SplitCase{"LfCr", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"TwoEndsAtEnd", "a\r\n\r\n", {"a", ""}}, SplitCase{"OnlyEnd", "\r\n", {""}},
                      SplitCase{"Nul", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}}),
    [](const auto& tp) { return tp.param.name; });

struct FieldCase
{
    const char* name;
    int n;
    const char* text;
    const char* field;
};

class PobierzPoleTest : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(PobierzPoleTest, TakesTheNthField)
{
    const auto& c = GetParam();
    EXPECT_EQ(PobierzPole(c.n, c.text, ':'), c.field);
    // Both readers must agree on every case.
    EXPECT_EQ(WezPole(c.n, c.text), c.field);
}

// Fields count from 1, so a header starting with ":" has an empty field 1 and its date in field 5.
// Field 0 reads as field 1, the last field runs to the end of the text, and fields past the end
// are empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PobierzPoleTest,
    ::testing::Values(FieldCase{"HeaderDate", 5, ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:", "20150312"},
                      FieldCase{"HeaderVersion", 8, ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:", "2.37"},
                      FieldCase{"LastEmpty", 9, ":QVTX:1.0:9:2:1:w:2.37:", ""},
                      FieldCase{"PastTheEnd", 10, ":QVTX:1.0:9:2:1:w:2.37:", ""},
                      FieldCase{"FirstOfLine", 1, "ID123:SO43", "ID123"}, FieldCase{"NoSeparator", 1, "abc", "abc"},
                      FieldCase{"NoSeparatorSecond", 2, "abc", ""}, FieldCase{"ZeroIsFirst", 0, "a:b", "a"},
                      FieldCase{"RestOfText", 2, "a:bc", "bc"}),
    [](const auto& tp) { return tp.param.name; });

// Tags are recognised only at the start of a field, so letters inside a value never start a tag.
// "D201" gives tag D2 the value "01".
TEST(TagiLinii, ValuesAreNeverReadAsTags)
{
    // "PTWarszawa" holds "TW" and "ND123456785" holds "D1": neither is a tag.
    const TagiLinii t("ID83101010230000261395100000:SO340:KO150000:PTWarszawa:ZST:ND123456785:TWS:D1201503:D201:");
    EXPECT_EQ(t.wartosc("TW"), "S");
    EXPECT_EQ(t.wartosc("D1"), "201503");
    EXPECT_EQ(t.wartosc("D2"), "01");
    EXPECT_EQ(t.wartosc("KO"), "150000");
    EXPECT_EQ(t.wartosc("ID"), "83101010230000261395100000");
    // An absent tag reads as an empty value, so ma is the only way to tell it from a present but
    // empty one.
    EXPECT_FALSE(t.ma("TD"));
    EXPECT_EQ(t.wartosc("TD"), "");
}

TEST(TagiLinii, FirstOccurrenceWins)
{
    // The second NA and PT in the line are ignored.
    const TagiLinii t("IDx:NAfirst:PTa:ZST:NAsecond:PTb:");
    EXPECT_EQ(t.wartosc("NA"), "first");
    EXPECT_EQ(t.wartosc("PT"), "a");
}

TEST(TagiLinii, ParameterHoldingTagLettersDoesNotHideTheAmount)
{
    // "PA"'s value holds the letters of KO and SO, and the real amount and code must still be
    // found.
    const TagiLinii t("ID1:PAKO12SO9:SO43:KO1234:");
    EXPECT_EQ(t.wartosc("KO"), "1234");
    EXPECT_EQ(t.wartosc("SO"), "43");
    EXPECT_EQ(t.wartosc("PA"), "KO12SO9");
}

// Accepts an optional minus followed by digits only. Eighteen nines fit in long long and nineteen
// overflow, so the longer one is rejected.
TEST(CzytajLiczbe, WholeNumbersOnly)
{
    long long v = 0;
    EXPECT_TRUE(CzytajLiczbe("302600", v));
    EXPECT_EQ(v, 302600);
    EXPECT_TRUE(CzytajLiczbe("-5", v));
    EXPECT_EQ(v, -5);
    EXPECT_TRUE(CzytajLiczbe("999999999999999999", v));
    EXPECT_EQ(v, 999999999999999999LL);
    // Spaces, commas, hex and a bare minus are all rejected.
    for (const char* bad : {"", "-", "12a", "1,5", " 1", "1 ", "9999999999999999999", "0x10"})
        EXPECT_FALSE(CzytajLiczbe(bad, v)) << bad;
}

TEST(KwotaGroszy, MatchesTheFixedMoneyFormat)
{
    // Within the range the amount type holds, the output must match the application's money
    // format.
    for (long long g : {0LL, 1LL, 9LL, 66LL, 1234LL, 151300LL, 100000000LL, 12345678901LL, -5LL, -123456LL})
        EXPECT_EQ(KwotaGroszy(g), pl::formatNumber(Amount::fromGrosze(g), 2)) << g;
    // Beyond what the amount type holds, the sum still reads right.
    const __int128 huge = static_cast<__int128>(1000000000000000000LL) * 1000;
    EXPECT_EQ(KwotaGroszy(huge),
              "10\xA0"
              "000\xA0"
              "000\xA0"
              "000\xA0"
              "000\xA0"
              "000\xA0"
              "000,00");
}

TEST(GrupujPoCztery, EightGroupsOfASignature)
{
    EXPECT_EQ(GrupujPoCztery("A1A2DB9EE93AAE96B3AAF5EC48280FB8"), "A1A2 DB9E E93A AE96 B3AA F5EC 4828 0FB8");
}

TEST(Przytnij, CodesUpTo32AtBothEnds)
{
    // Bytes with codes up to 32 go from both ends, while inner spaces stay. 0xA0 is above 32 and
    // is kept.
    EXPECT_EQ(Przytnij(std::string("\t a  b \x01\r", 9)), "a  b");
    EXPECT_EQ(Przytnij("   "), "");
    EXPECT_EQ(Przytnij("\xA0x\xA0"), "\xA0x\xA0");
}

} // namespace
