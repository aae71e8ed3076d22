// The table of MIME charset names and code pages.
#include "update/net/net_charset.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One row per checked table entry: name labels the test, codePage is looked up, and names is the
// expected space-separated alias list.
struct CharsetCase
{
    const char* name;
    int codePage;
    const char* names;
};

class CharsetTable : public ::testing::TestWithParam<CharsetCase>
{
};

TEST_P(CharsetTable, CodePageFindsItsNames)
{
    const auto& c = GetParam();
    // CodePageToCharset returns an index into the table, or -1 when the page is absent (as checked
    // further down).
    const int i = CodePageToCharset(c.codePage);
    ASSERT_GE(i, 0);
    EXPECT_EQ(CharsetEntry(i).CodePage, c.codePage);
    EXPECT_STREQ(CharsetEntry(i).MimeNames, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CharsetTable,
    ::testing::Values(CharsetCase{"Utf8", 65001, "utf-8"},
                      CharsetCase{"Windows1250", 1250, "windows-1250 cp1250 x-cp1250"},
                      CharsetCase{"Windows1251", 1251, "windows-1251 cp1251 x-cp1251"},
                      CharsetCase{"Windows1258", 1258, "windows-1258 cp1258"},
                      CharsetCase{"Latin2", 28592,
                                  "iso-8859-2 iso_8859-2:1987 iso-ir-101 iso_8859-2 latin2 l2 csisolatin2"},
                      CharsetCase{"Cp852", 852, "ibm852 852 cp852 cspcp852"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CharsetTable, EightyEntriesFirstIsTheSystemPage)
{
    // Entry 0 shares code page 1250 with a later entry, and lookup by page returns that later one.
    // That is why the uniqueness and round-trip checks start from index 1.
    EXPECT_EQ(CharsetEntry(0).CodePage, 1250);
    EXPECT_STREQ(CharsetEntry(0).MimeNames, "dummy");
    std::set<int> pages;
    for (int i = 1; i < CharsetCount; ++i) {
        EXPECT_TRUE(pages.insert(CharsetEntry(i).CodePage).second) << "twice: " << CharsetEntry(i).CodePage;
        EXPECT_EQ(CodePageToCharset(CharsetEntry(i).CodePage), i);
        // Every real entry must carry a non-empty description.
        EXPECT_NE(std::string(CharsetEntry(i).Description), "");
    }
    // 79 distinct pages over indices 1 to CharsetCount - 1, with no repeats allowed, ties
    // CharsetCount to 80.
    EXPECT_EQ(static_cast<int>(pages.size()), 79);
    EXPECT_EQ(CodePageToCharset(4242), -1);
}

TEST(CharsetTable, AliasesInAnyCase)
{
    // Lookup ignores case and surrounding spaces and accepts any alias in an entry's list. It
    // returns 0 both for entry 0's placeholder name and for unknown names.
    EXPECT_EQ(MimeCharsetToCodePage("Latin2"), 28592);
    EXPECT_EQ(MimeCharsetToCodePage(" CP852 "), 852);
    EXPECT_EQ(MimeCharsetToCodePage("x-cp1250"), 1250);
    EXPECT_EQ(MimeCharsetToCodePage("dummy"), 0);
    EXPECT_EQ(MimeCharsetToCodePage("klingon"), 0);
}

} // namespace
