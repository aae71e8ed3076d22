// Toolbar arrangement worked out by hand: rows, margins, wrapping at groups,
// separators that end a wrapped row, side docks.
#include "widgets/toolbar_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets only the size; every other field keeps ToolbarItem's defaults, and hidden() then clears
// Visible.
ToolbarItem button(int w, int h)
{
    ToolbarItem item;
    item.Width = w;
    item.Height = h;
    return item;
}

ToolbarItem hidden(int w, int h)
{
    ToolbarItem item = button(w, h);
    item.Visible = false;
    return item;
}

// Gets no size here: the arrangement makes it 6 along the flow and the full row depth, as 6 x 25
// in ReportStrip and 30 x 6 on a side dock, or 0 wide where it ends a wrapped row.
ToolbarItem sep(bool blank = false)
{
    ToolbarItem item;
    item.Separator = true;
    item.Blank = blank;
    return item;
}

// One expected arrangement: Bounds must match entry for entry, with an empty QRect for each hidden
// control while the rest close up, and the row lines and client size must match too.
struct ArrangeCase
{
    std::string name;
    std::vector<ToolbarItem> items;
    // Vertical stacks controls down y, centred across the widest one, so a 23-wide button sits at
    // (30 - 23) / 2 = 3; Horizontal ignores floatRightX, as DockedNeverWraps shows with 30.
    BarOrientation orientation;
    // Wrap width when Floating, 0 meaning one row: a row breaks when what is placed plus the next
    // group plus the 4-pixel end margin exceeds it. With 4 + 20 placed and a separator group of 6
    // + 20, 54 fits exactly and 53 wraps.
    int floatRightX;
    // Row depth; 0 takes the tallest visible control, while 26 centres a 22-high button at (26 -
    // 22) / 2 = 2.
    int rowSize;
    std::vector<QRect> bounds;
    // One entry per wrap at a separator: the new row's top and that separator's Blank flag, as
    // {28, true} for a blank one.
    std::vector<RowLine> rowLines;
    // Floating adds 4 left and right, 2 above and 1 below: two groups of 20 + 20 and 6 + 20 + 20
    // give 4 + 86 + 4 = 94 by 2 + 20 + 1 = 23, and no items give 16 x 11 around the base of 8.
    QSize clientSize;
};

class Arrange : public ::testing::TestWithParam<ArrangeCase>
{
};

TEST_P(Arrange, PlacesEveryChild)
{
    const ArrangeCase& c = GetParam();
    const ToolbarArrangement a = ArrangeControls(c.items, c.orientation, c.floatRightX, c.rowSize);
    ASSERT_EQ(a.Bounds.size(), c.bounds.size());
    for (size_t i = 0; i < c.bounds.size(); ++i)
        EXPECT_EQ(a.Bounds[i], c.bounds[i]) << "item " << i;
    EXPECT_EQ(a.RowLines, c.rowLines);
    EXPECT_EQ(a.ClientSize, c.clientSize);
}

const BarOrientation H = BarOrientation::Horizontal;
const BarOrientation V = BarOrientation::Vertical;
const BarOrientation F = BarOrientation::Floating;

// Two 20 x 20 buttons, a separator, two more: the floating wrap fixture.
std::vector<ToolbarItem> twoGroups(bool blank)
{
    return {button(20, 20), button(20, 20), sep(blank), button(20, 20), button(20, 20)};
}

// With width 60 the first row of twoGroups ends at 4 + 40 = 44 and its separator goes to 0 wide;
// the next row starts 6 below the first row's bottom, at 22 + 6 = 28, for 4 + 40 + 4 = 48 by 28 +
// 20 + 1 = 49. A group too wide for 50 instead continues straight below, at 22, adding no row
// line.
INSTANTIATE_TEST_SUITE_P(
    Toolbar, Arrange,
    ::testing::Values(
        ArrangeCase{"EmptyDocked", {}, H, 0, 0, {}, {}, QSize(8, 8)},
        ArrangeCase{"EmptyFloating", {}, F, 0, 0, {}, {}, QSize(16, 11)},
        // The main window's strip: seven buttons, the fourth one wider.
        ArrangeCase{"MainStrip",
                    {button(80, 39), button(80, 39), button(80, 39), button(153, 39), button(80, 39), button(80, 39),
                     button(80, 39)},
                    H,
                    0,
                    0,
                    {QRect(0, 0, 80, 39), QRect(80, 0, 80, 39), QRect(160, 0, 80, 39), QRect(240, 0, 153, 39),
                     QRect(393, 0, 80, 39), QRect(473, 0, 80, 39), QRect(553, 0, 80, 39)},
                    {},
                    QSize(633, 39)},
        ArrangeCase{
            "ShortButtonCentredInTallerRow", {button(23, 22)}, H, 0, 26, {QRect(0, 2, 23, 22)}, {}, QSize(23, 26)},
        // Close button, separator, four page buttons, separator, label and
        // zoom box, the shorter ones centred across the row.
        ArrangeCase{"ReportStrip",
                    {button(50, 25), sep(), button(32, 25), button(32, 25), button(32, 25), button(32, 25), sep(),
                     button(70, 13), button(60, 21)},
                    H,
                    0,
                    0,
                    {QRect(0, 0, 50, 25), QRect(50, 0, 6, 25), QRect(56, 0, 32, 25), QRect(88, 0, 32, 25),
                     QRect(120, 0, 32, 25), QRect(152, 0, 32, 25), QRect(184, 0, 6, 25), QRect(190, 6, 70, 13),
                     QRect(260, 2, 60, 21)},
                    {},
                    QSize(320, 25)},
        // Hidden children are skipped and the rest closes up.
        ArrangeCase{
            "HiddenChildrenLeaveNoGap",
            {button(50, 25), sep(), hidden(32, 25), hidden(32, 25), sep(), button(60, 21)},
            H,
            0,
            0,
            {QRect(0, 0, 50, 25), QRect(50, 0, 6, 25), QRect(), QRect(), QRect(56, 0, 6, 25), QRect(62, 2, 60, 21)},
            {},
            QSize(122, 25)},
        ArrangeCase{"SideDockSwapsAxes",
                    {button(23, 22), button(30, 20), sep(), button(23, 22)},
                    V,
                    0,
                    0,
                    {QRect(3, 0, 23, 22), QRect(0, 22, 30, 20), QRect(0, 42, 30, 6), QRect(3, 48, 23, 22)},
                    {},
                    QSize(30, 70)},
        ArrangeCase{"DockedNeverWraps",
                    twoGroups(false),
                    H,
                    30,
                    0,
                    {QRect(0, 0, 20, 20), QRect(20, 0, 20, 20), QRect(40, 0, 6, 20), QRect(46, 0, 20, 20),
                     QRect(66, 0, 20, 20)},
                    {},
                    QSize(86, 20)},
        ArrangeCase{"FloatingOneRowHasMargins",
                    twoGroups(false),
                    F,
                    0,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 20, 20), QRect(44, 2, 6, 20), QRect(50, 2, 20, 20),
                     QRect(70, 2, 20, 20)},
                    {},
                    QSize(94, 23)},
        // The separator ending the first row shrinks to nothing and becomes
        // a row line above the second row.
        ArrangeCase{"FloatingWrapAtSeparator",
                    twoGroups(false),
                    F,
                    60,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 20, 20), QRect(44, 2, 0, 20), QRect(4, 28, 20, 20),
                     QRect(24, 28, 20, 20)},
                    {{28, false}},
                    QSize(48, 49)},
        ArrangeCase{"FloatingWrapAtBlankSeparator",
                    twoGroups(true),
                    F,
                    60,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 20, 20), QRect(44, 2, 0, 20), QRect(4, 28, 20, 20),
                     QRect(24, 28, 20, 20)},
                    {{28, true}},
                    QSize(48, 49)},
        // Along + group + end margin equal to the width still fits.
        ArrangeCase{"FloatingExactFitStaysInRow",
                    {button(20, 20), sep(), button(20, 20)},
                    F,
                    54,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 6, 20), QRect(30, 2, 20, 20)},
                    {},
                    QSize(54, 23)},
        ArrangeCase{"FloatingOnePixelShortWraps",
                    {button(20, 20), sep(), button(20, 20)},
                    F,
                    53,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 0, 20), QRect(4, 28, 20, 20)},
                    {{28, false}},
                    QSize(28, 49)},
        // A width below the widest control + 8 is raised to it.
        ArrangeCase{"FloatingWidthNeverBelowWidestControl",
                    {button(20, 20), sep(), button(20, 20)},
                    F,
                    10,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 0, 20), QRect(4, 28, 20, 20)},
                    {{28, false}},
                    QSize(28, 49)},
        // A group wider than the width breaks inside itself with no row
        // line, then forces a new row after it.
        ArrangeCase{"FloatingGroupWiderThanWidth",
                    {button(20, 20), button(20, 20), button(20, 20), button(20, 20), sep(), button(20, 20)},
                    F,
                    50,
                    0,
                    {QRect(4, 2, 20, 20), QRect(24, 2, 20, 20), QRect(4, 22, 20, 20), QRect(24, 22, 20, 20),
                     QRect(44, 22, 0, 20), QRect(4, 48, 20, 20)},
                    {{48, false}},
                    QSize(48, 69)}),
    [](const auto& row) { return row.param.name; });

// Largest depth across the bar with a floor of 8: a 5 x 5 button gives 8, and with 40 x 22 and 30
// x 25 shown the horizontal answer is 25 and the vertical one 40.
TEST(ToolbarBaseSize, TallestControlOrEight)
{
    EXPECT_EQ(GetBaseSize({}, BarOrientation::Horizontal), 8);
    EXPECT_EQ(GetBaseSize({button(5, 5), sep()}, BarOrientation::Horizontal), 8);
    // Separators and hidden controls do not count; a side dock goes by width.
    const std::vector<ToolbarItem> items{button(40, 22), hidden(90, 90), button(30, 25)};
    EXPECT_EQ(GetBaseSize(items, BarOrientation::Horizontal), 25);
    EXPECT_EQ(GetBaseSize(items, BarOrientation::Vertical), 40);
}

} // namespace
