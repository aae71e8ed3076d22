// The Polish case-insensitive order of the secondary indexes.
#include "db_fixture.h"

#include "platform/codepage.h"
#include "platform/db/collation.h"

using namespace dbtest;

namespace {

// Two Windows-1250 texts and the expected sign of their order with case ignored.
struct Pair
{
    const char* name;
    const char* a;
    const char* b;
    int sign; // of plCompare(a, b) with case ignored (0: equal but for case)
};

class DbCollation : public ::testing::TestWithParam<Pair>
{
};

TEST_P(DbCollation, PolishAlphabetIgnoringCase)
{
    const auto& c = GetParam();
    // Folding both texts with plFold before plCompare gives the case-insensitive order.
    const std::string fa = db::plFold(c.a), fb = db::plFold(c.b);
    const int folded = db::plCompare(fa, fb);
    EXPECT_EQ(folded, c.sign);
    // The order is total: equal folded texts still differ by their bytes.
    const int full = db::plCompare(c.a, c.b);
    if (c.sign != 0)
        EXPECT_EQ(full, c.sign);
    else
        EXPECT_EQ(full == 0, std::string(c.a) == c.b);
    // Swapping the arguments must negate the result.
    EXPECT_EQ(db::plCompare(c.b, c.a), -full);
    // The stored sort keys order the same way byte by byte.
    const int keys = db::plSortKey(c.a).compare(db::plSortKey(c.b));
    // Reduced to a sign so it compares with plCompare's result.
    EXPECT_EQ((keys > 0) - (keys < 0), full);
}

// Maps any int to -1, 0 or 1, since std::string::compare promises only the sign of its result.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Random texts over letters of both cases, Polish letters, digits, blanks
// and punctuation: the byte order of their sort keys is the collation's.
TEST(DbSortKey, ByteOrderIsThePolishOrder)
{
    // Letters of both cases, digits, a blank, punctuation, a control byte and Windows-1250 bytes
    // to draw from.
    const std::string alphabet = std::string("aAbBcCzZ09 -.,'\x01")
        + "\xB9\xA5\xE6\xC6\xEA\xCA\xB3\xA3\xF1\xD1\xF3\xD3\x9C\x8C\x9F\x8F\xBF\xAF\xE9\xFC";
    // A fixed seed for the linear congruential generator makes every run draw the same 20000
    // pairs, so a failure repeats.
    uint32_t rnd = 7;
    const auto text = [&] {
        rnd = rnd * 1103515245u + 12345u;
        // Lengths of 0 to 4 bytes make empty texts and shared prefixes common.
        std::string s((rnd >> 16) % 5, ' ');
        for (auto& c : s) {
            rnd = rnd * 1103515245u + 12345u;
            c = alphabet[(rnd >> 16) % alphabet.size()];
        }
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = text(), b = text();
        const int expected = db::plCompare(a, b);
        ASSERT_EQ(sign(db::plSortKey(a).compare(db::plSortKey(b))), expected) << "\"" << a << "\" vs \"" << b << "\"";
        // The UTF-8 forms of the same texts must give the same sort key, match it, and order as
        // plCompare does.
        const std::string ua = cp::cp1250ToUtf8(a), ub = cp::cp1250ToUtf8(b);
        ASSERT_EQ(db::plSortKeyUtf8(ua), db::plSortKey(a));
        ASSERT_TRUE(db::plSortKeyMatchesUtf8(ua, db::plSortKey(a)));
        ASSERT_EQ(db::plSortKeyMatchesUtf8(ua, db::plSortKey(b)), db::plSortKey(a) == db::plSortKey(b));
        ASSERT_EQ(sign(db::plCompareUtf8(ua, ub)), expected);
    }
    EXPECT_EQ(db::plSortKey(""), std::string(1, '\0'));
}

// In CaseDoesNotOrder, "ala" comes before "ALB" because only the folded letters decide. In
// BlankBeforeLetters, "a b" comes before "ab" because the blank sorts before letters.
INSTANTIATE_TEST_SUITE_P(
    Letters, DbCollation,
    ::testing::Values(Pair{"AThenAOgonek", "a", "\xB9", -1}, Pair{"AOgonekThenB", "\xB9", "b", -1},
                      Pair{"CThenCAcute", "cz", "\xE6", -1}, Pair{"EOgonekThenF", "\xEA", "f", -1},
                      Pair{"LThenLStroke", "lz",
                           "\xB3"
                           "a",
                           -1},
                      Pair{"LStrokeThenM", "\xA3", "m", -1}, Pair{"NAcuteThenO", "\xF1", "o", -1},
                      Pair{"OAcuteThenP", "\xF3", "p", -1}, Pair{"SAcuteThenT", "\x9C", "t", -1},
                      Pair{"ZThenZAcute", "z", "\x9F", -1}, Pair{"ZAcuteThenZDot", "\x9F", "\xBF", -1},
                      Pair{"CaseIgnored", "Kowalski", "KOWALSKI", 0},
                      Pair{"PolishCaseIgnored", "\xBF\xF3\xB3w", "\xAF\xD3\xA3W", 0},
                      Pair{"CaseDoesNotOrder", "ala", "ALB", -1}, Pair{"PrefixFirst", "Nowak", "nowakowski", -1},
                      Pair{"DigitsBeforeLetters", "9", "a", -1}, Pair{"BlankBeforeLetters", "a b", "ab", -1}),
    [](const ::testing::TestParamInfo<Pair>& p) { return std::string(p.param.name); });

TEST(DbFold, FoldsExactlyTheUpperCasingPairs)
{
    // Each lower-case letter becomes its upper-case pair, and blanks stay.
    EXPECT_EQ(db::plFold("abc xyz \xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"),
              "ABC XYZ \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    // Other accented letters are left as they are.
    EXPECT_EQ(db::plFold("\xE9\xFC\xE4"), "\xE9\xFC\xE4");
}

using DbIndexOrder = DbTest;

TEST_F(DbIndexOrder, NameIndexSortsInPolishOrderIgnoringCase)
{
    // makeTable, add and names come from the shared fixture.
    auto t = makeTable();
    for (const char* n : {"\xAF"
                          "aba",
                          "zebra", "\xA3ukasz", "lew", "\xC6ma", "cyna", "Ala",
                          "\xB9"
                          "b",
                          "ALB",
                          "\x9F"
                          "dziebko",
                          "\x8Cwit", "sowa"})
        add(*t, n);
    // The rows are read back through the "nazw" index, whose order names() returns.
    t->setIndexName("nazw");
    // Ala precedes ALB although they differ in case, and Polish letters sit right after their base
    // letters.
    EXPECT_EQ(names(*t),
              (std::vector<std::string>{"Ala", "ALB",
                                        "\xB9"
                                        "b",
                                        "cyna", "\xC6ma", "lew", "\xA3ukasz", "sowa", "\x8Cwit", "zebra",
                                        "\x9F"
                                        "dziebko",
                                        "\xAF"
                                        "aba"}));
}

} // namespace
