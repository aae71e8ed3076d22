// The order bars and toolbar children come out in, equal keys included.
#include "widgets/sort_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// A key with a tag that tells equal keys apart.
struct Item
{
    int Key;
    char Tag;
};

int byKey(const Item& a, const Item& b)
{
    return a.Key - b.Key;
}

std::string tags(const std::vector<Item>& items)
{
    std::string s;
    for (const Item& i : items)
        s += i.Tag;
    return s;
}

struct SortCase
{
    std::string name;
    std::vector<Item> items;
    std::string expected;
};

class Sort : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(Sort, GivesTheRoutinesOrder)
{
    std::vector<Item> items = GetParam().items;
    SortList(items, byKey);
    EXPECT_EQ(tags(items), GetParam().expected);
}

// Worked by hand through the partition passes.
INSTANTIATE_TEST_SUITE_P(
    SortList, Sort,
    ::testing::Values(SortCase{"Empty", {}, ""}, SortCase{"One", {{5, 'a'}}, "a"},
                      SortCase{"EqualPairReversed", {{1, 'a'}, {1, 'b'}}, "ba"},
                      SortCase{"EqualTripleReversed", {{1, 'a'}, {1, 'b'}, {1, 'c'}}, "cba"},
                      SortCase{"Sorted", {{1, 'a'}, {2, 'b'}, {3, 'c'}}, "abc"},
                      SortCase{"Reversed", {{3, 'a'}, {2, 'b'}, {1, 'c'}}, "cba"},
                      // Pivot 2 (b): a and c swap, then b stays; the pair of
                      // threes is swapped by the right part's pass.
                      SortCase{"MixedDuplicates", {{3, 'a'}, {2, 'b'}, {1, 'c'}, {3, 'd'}}, "cbda"},
                      // The main window's strip: the tools button stored first
                      // with the fifth Left value.
                      SortCase{"ToolsButtonStoredFirst",
                               {{393, 'N'}, {0, 'D'}, {80, 'M'}, {160, 'U'}, {240, 'T'}, {473, 'O'}, {553, 'W'}},
                               "DMUTNOW"}),
    [](const auto& row) { return row.param.name; });

TEST(SortList, ShortListsAreNotCompared)
{
    int calls = 0;
    auto counting = [&calls](const Item& a, const Item& b) {
        ++calls;
        return a.Key - b.Key;
    };
    std::vector<Item> none;
    SortList(none, counting);
    std::vector<Item> one{{1, 'a'}};
    SortList(one, counting);
    EXPECT_EQ(calls, 0);
}

TEST(SortList, RandomListsComeOutSortedAndWhole)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<Item> items;
        const int n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i)
            items.push_back({static_cast<int>(rng() % 6), static_cast<char>('A' + i)});
        std::vector<Item> sorted = items;
        SortList(sorted, byKey);
        ASSERT_TRUE(
            std::is_sorted(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.Key < b.Key; }));
        std::string before = tags(items), after = tags(sorted);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        ASSERT_EQ(before, after);
    }
}

} // namespace
