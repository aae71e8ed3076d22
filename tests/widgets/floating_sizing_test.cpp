// Snapping a floating bar's resize to the sizes its contents can take.
#include "widgets/floating_sizing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ChoiceCase
{
    std::string name;
    int current;
    int direction;
    int cursor;
    int index;
};

class FloatingSizeChoice : public testing::TestWithParam<ChoiceCase>
{
};

// Window widths of four candidates, largest first: the snap distance is 12.
TEST_P(FloatingSizeChoice, SmallestBeyondWhenGrowingLargestWithinWhenShrinking)
{
    const std::vector<int> extents{116, 96, 76, 56};
    ASSERT_EQ(SnapDistance(extents), 12);
    const ChoiceCase& c = GetParam();
    const SizingChoice choice = ChooseFloatingSize(extents, 12, c.current, c.direction, c.cursor);
    EXPECT_EQ(choice.Index, c.index);
    EXPECT_EQ(choice.Current, extents[static_cast<size_t>(c.index)]);
}

INSTANTIATE_TEST_SUITE_P(FloatingSizing, FloatingSizeChoice,
                         testing::Values(ChoiceCase{"FirstStepWithinSnapStays", 116, 0, 110, 0},
                                         ChoiceCase{"FirstStepBeyondSnapShrinks", 116, 0, 100, 1},
                                         ChoiceCase{"GoingOnNeedsNoSnap", 96, -1, 90, 2},
                                         ChoiceCase{"TurningWithinSnapStays", 76, -1, 80, 2},
                                         ChoiceCase{"TurningBeyondSnapGrows", 76, -1, 90, 1},
                                         ChoiceCase{"PastTheLargest", 116, 1, 200, 0},
                                         ChoiceCase{"BelowTheSmallest", 56, -1, 10, 3}),
                         [](const testing::TestParamInfo<ChoiceCase>& row) { return row.param.name; });

TEST(FloatingSizing, SnapDistanceFollowsTheClosestCandidates)
{
    EXPECT_EQ(SnapDistance({116, 110, 50}), 5);
    EXPECT_EQ(SnapDistance({100, 100}), 0);
    EXPECT_EQ(SnapDistance({100}), 12);
}

// Client sizes of a bar: one row 108 x 23, then two and three rows.
const std::vector<QSize> sizes{{108, 23}, {68, 45}, {48, 67}};
const QMargins frame(4, 19, 4, 4);

TEST(FloatingSizing, RightEdgeKeepsTheLeftAndTakesWholeSizes)
{
    FloatingSizer s;
    const QRect start(200, 200, 116, 46);
    s.Begin(1, sizes, frame, start.size());
    QRect r = start.adjusted(0, 0, -30, 0); // cursor 86 wide
    s.Step(r, start);
    EXPECT_EQ(r, QRect(200, 200, 76, 68));
    EXPECT_EQ(s.FloatRightX(), 68);
    r = start.adjusted(0, 0, -70, 0); // 46: below the smallest
    s.Step(r, start);
    EXPECT_EQ(r, QRect(200, 200, 56, 90));
    EXPECT_EQ(s.FloatRightX(), 48);
    // Back out past the one-row width: the one row, which wraps nothing.
    r = start.adjusted(0, 0, 40, 0);
    s.Step(r, start);
    EXPECT_EQ(r, QRect(200, 200, 116, 46));
    EXPECT_EQ(s.FloatRightX(), 0);
}

TEST(FloatingSizing, LeftAndTopEdgesKeepTheFarSide)
{
    FloatingSizer s;
    const QRect start(200, 200, 116, 46);
    s.Begin(0, sizes, frame, start.size());
    QRect r = start.adjusted(35, 0, 0, 0); // 81 wide
    s.Step(r, start);
    EXPECT_EQ(r.right(), start.right());
    EXPECT_EQ(r.top(), start.top());
    EXPECT_EQ(r.size(), QSize(76, 68));
    // The bottom edge goes by height: pulled down to 70 high, the bar grows
    // to the smallest height beyond it, three rows: 90.
    FloatingSizer t;
    t.Begin(5, sizes, frame, start.size());
    r = QRect(200, 200, 116, 70);
    t.Step(r, start);
    EXPECT_EQ(r, QRect(200, 200, 56, 90));
    EXPECT_EQ(t.FloatRightX(), 48);
    // The top edge keeps the bottom.
    FloatingSizer u;
    u.Begin(2, sizes, frame, start.size());
    r = QRect(200, 180, 116, 66);
    u.Step(r, start);
    EXPECT_EQ(r.bottom(), start.bottom());
    EXPECT_EQ(r.size(), QSize(76, 68));
}

} // namespace
