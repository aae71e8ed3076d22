// Rows of bars in a dock, frames of bars, hit zones, drop targets and
// on-screen clamping worked out by hand.
#include "widgets/dock_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the pure layout functions behind docks and tool windows against numbers worked out by
// hand, with no widgets shown. One group turns bars into rows, positions, rectangles and a dock
// thickness, and chooses the row for a drop. Another group describes a bar's frame: margins,
// handle offset, close buttons and hit zones. The rest place a dragged or floating bar and shorten
// captions. The bar and frame helpers fill in defaults, so each table row states only what it
// changes.
DockedBar bar(int row, int pos, int length, int base = 20, bool fullSize = false, bool shown = true)
{
    DockedBar b;
    b.DockRow = row;
    b.DockPos = pos;
    b.Length = length;
    b.BaseSize = base;
    b.FullSize = fullSize;
    b.Shown = shown;
    return b;
}

// One run of ArrangeDock: the bars as stored, the inner length they must fit in, the one-row limit
// and the commit flag, with the stored rows and positions and the rectangles expected afterwards.
struct ArrangeCase
{
    std::string name;
    std::vector<DockedBar> bars;
    int inner;
    bool limitToOneRow;
    bool commit;
    std::vector<int> rows; // stored afterwards
    std::vector<int> positions; // stored afterwards
    std::vector<QRect> placement;
    int thickness; // without bound lines, FixAlign off
};

class ArrangeDockTest : public testing::TestWithParam<ArrangeCase>
{
};

// Each row is as thick as its tallest shown bar's base size plus 4, with a floor of 12: base 20
// gives 24, 39 gives 43 and 3 gives 12. DockThickness with no extra and FixAlign off sums the
// rows, for example 14 + 34 = 48.
TEST_P(ArrangeDockTest, RowsPositionsAndThickness)
{
    const ArrangeCase& c = GetParam();
    const DockArrangement a = ArrangeDock(c.bars, c.inner, c.limitToOneRow, c.commit);
    EXPECT_EQ(a.DockRow, c.rows);
    EXPECT_EQ(a.DockPos, c.positions);
    EXPECT_EQ(a.Placement, c.placement);
    EXPECT_EQ(DockThickness(a, 0, false), c.thickness);
}

// OverlapRaisedToEnd: the second bar wants 50 but the first covers 10..109, so it moves to 110 and
// that is stored. BlankRowsClosedUp: rows 4 and 1 become 1 and 0. FullSizeTakesItsRowAlone: the
// full-size bar gets row 0, 400 wide, and the others move down. BackwardPassPushesNeighbours: the
// last bar is pulled to 300 - 100 = 200, which pushes the middle one to 100, while the stored
// positions stay. OverlongRowSticksOut: 200 + 200 exceeds 300 and the row runs to 400.
// HiddenBarKeepsItsRowNumber: the hidden bar has an empty rectangle and takes no height.
INSTANTIATE_TEST_SUITE_P(
    Dock, ArrangeDockTest,
    testing::Values(
        ArrangeCase{"Empty", {}, 500, false, false, {}, {}, {}, 0},
        ArrangeCase{"OnlyHiddenBars", {bar(3, 10, 50, 20, false, false)}, 500, false, false, {3}, {10}, {QRect()}, 0},
        // The main window: one bar whose tallest button is 39 high.
        ArrangeCase{"TallestButton39", {bar(0, -1, 637, 39)}, 800, true, false, {0}, {0}, {QRect(0, 0, 637, 43)}, 43},
        ArrangeCase{"RowAtLeast8", {bar(0, 0, 30, 3)}, 800, false, false, {0}, {0}, {QRect(0, 0, 30, 12)}, 12},
        ArrangeCase{"OverlapRaisedToEnd",
                    {bar(0, 10, 100), bar(0, 50, 80)},
                    500,
                    false,
                    false,
                    {0, 0},
                    {10, 110},
                    {QRect(10, 0, 100, 24), QRect(110, 0, 80, 24)},
                    24},
        ArrangeCase{"OneRowLimitOrdersByPosition",
                    {bar(1, 200, 50), bar(2, 20, 50), bar(0, 100, 50)},
                    500,
                    true,
                    false,
                    {0, 0, 0},
                    {200, 20, 100},
                    {QRect(200, 0, 50, 24), QRect(20, 0, 50, 24), QRect(100, 0, 50, 24)},
                    24},
        ArrangeCase{"BlankRowsClosedUp",
                    {bar(4, 0, 50, 30), bar(1, 0, 50, 10)},
                    500,
                    false,
                    false,
                    {1, 0},
                    {0, 0},
                    {QRect(0, 14, 50, 34), QRect(0, 0, 50, 14)},
                    48},
        ArrangeCase{"FullSizeTakesItsRowAlone",
                    {bar(0, 0, 50), bar(0, 60, 300, 20, true), bar(1, 0, 40)},
                    400,
                    false,
                    false,
                    {1, 0, 2},
                    {0, 0, 0},
                    {QRect(0, 24, 50, 24), QRect(0, 0, 400, 24), QRect(0, 48, 40, 24)},
                    72},
        // Shrinking shows the bars inside the dock but keeps their wish...
        ArrangeCase{"ShrunkKeepsWishedPositions",
                    {bar(0, 0, 100), bar(0, 300, 100)},
                    250,
                    false,
                    false,
                    {0, 0},
                    {0, 300},
                    {QRect(0, 0, 100, 24), QRect(150, 0, 100, 24)},
                    24},
        // ...unless a drop commits what is shown.
        ArrangeCase{"ShrunkAndCommitted",
                    {bar(0, 0, 100), bar(0, 300, 100)},
                    250,
                    false,
                    true,
                    {0, 0},
                    {0, 150},
                    {QRect(0, 0, 100, 24), QRect(150, 0, 100, 24)},
                    24},
        ArrangeCase{"BackwardPassPushesNeighbours",
                    {bar(0, 0, 100), bar(0, 120, 100), bar(0, 260, 100)},
                    300,
                    false,
                    false,
                    {0, 0, 0},
                    {0, 120, 260},
                    {QRect(0, 0, 100, 24), QRect(100, 0, 100, 24), QRect(200, 0, 100, 24)},
                    24},
        ArrangeCase{"OverlongRowSticksOut",
                    {bar(0, 0, 200), bar(0, 0, 200)},
                    300,
                    false,
                    false,
                    {0, 0},
                    {200, 0},
                    {QRect(200, 0, 200, 24), QRect(0, 0, 200, 24)},
                    24},
        // Equal keys: the quicksort puts the second bar first.
        ArrangeCase{"EqualKeysReversed",
                    {bar(0, 5, 40), bar(0, 5, 60)},
                    500,
                    false,
                    false,
                    {0, 0},
                    {65, 5},
                    {QRect(65, 0, 40, 24), QRect(5, 0, 60, 24)},
                    24},
        ArrangeCase{"HiddenBarKeepsItsRowNumber",
                    {bar(0, 0, 50), bar(1, 0, 50, 20, false, false), bar(2, 0, 50, 30)},
                    500,
                    false,
                    false,
                    {0, 1, 2},
                    {0, 0, 0},
                    {QRect(0, 0, 50, 24), QRect(), QRect(0, 24, 50, 34)},
                    58}),
    [](const testing::TestParamInfo<ArrangeCase>& row) { return row.param.name; });

TEST(DockThickness, EmptyDockIsZeroOrOneWithFixAlign)
{
    // The extra argument is added only when there are rows: the empty dock stays 0 with 2 given,
    // while one 43-pixel row gives 43 + 2 = 45. FixAlign raises an empty dock to 1.
    const DockArrangement empty = ArrangeDock({}, 100, false, false);
    EXPECT_EQ(DockThickness(empty, 2, false), 0);
    EXPECT_EQ(DockThickness(empty, 2, true), 1);
    const DockArrangement one = ArrangeDock({bar(0, 0, 50, 39)}, 100, false, false);
    EXPECT_EQ(DockThickness(one, 2, false), 45);
}

// A position along the dock's thickness and the row GetDesiredRow should answer, with its flag for
// opening a new row there.
struct RowCase
{
    std::string name;
    int position;
    DesiredRow expected;
};

class DesiredRowTest : public testing::TestWithParam<RowCase>
{
};

// Rows of 39 and 20: row 0 spans 0..42, row 1 spans 43..66.
TEST_P(DesiredRowTest, BoundariesOpenNewRows)
{
    // The rows measure 39 + 4 and 20 + 4. The 5 pixels on each side of a row boundary open a new
    // row: 0..4 opens row 0, 38..47 opens row 1 and 62 onward opens row 2. Positions well inside a
    // row join it: 5..37 join row 0 and 48..61 join row 1.
    EXPECT_EQ(GetDesiredRow({39, 20}, GetParam().position), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Dock, DesiredRowTest,
                         testing::Values(RowCase{"Above", -1, {0, true}}, RowCase{"Top", 0, {0, true}},
                                         RowCase{"FourIn", 4, {0, true}}, RowCase{"FiveIn", 5, {0, false}},
                                         RowCase{"InRow0", 37, {0, false}}, RowCase{"FiveBeforeEnd", 38, {1, true}},
                                         RowCase{"LastOfRow0", 42, {1, true}}, RowCase{"FourIntoRow1", 47, {1, true}},
                                         RowCase{"InRow1", 48, {1, false}}, RowCase{"EndOfRow1", 61, {1, false}},
                                         RowCase{"NearBottom", 62, {2, true}}, RowCase{"Below", 70, {2, true}}),
                         [](const testing::TestParamInfo<RowCase>& row) { return row.param.name; });

TEST(DesiredRow, EmptyDockAndEmptyRows)
{
    // {20, 0, 20} spans 0..23 for row 0, nothing for row 1 and 24..47 for row 2, so 30 lies 6
    // inside row 2 and joins it.
    EXPECT_EQ(GetDesiredRow({}, 3), (DesiredRow{0, true}));
    // A row without shown bars takes no room.
    EXPECT_EQ(GetDesiredRow({20, 0, 20}, 30), (DesiredRow{2, false}));
}

// The comparator returns the key difference as a three-way result. Equal keys come back reversed,
// {3, 1, 2} sorts to indexes 1, 2, 0, and one key or none needs no comparison.
TEST(SortIndexes, EqualKeysComeOutInTheQuicksortsOrder)
{
    auto sortKeys = [](std::vector<int> keys) {
        std::vector<int> idx;
        for (size_t i = 0; i < keys.size(); ++i)
            idx.push_back(static_cast<int>(i));
        int calls = 0;
        SortIndexes(idx, [&](int a, int b) {
            ++calls;
            return keys[a] - keys[b];
        });
        return std::make_pair(idx, calls);
    };
    EXPECT_EQ(sortKeys({1, 1}).first, (std::vector<int>{1, 0}));
    EXPECT_EQ(sortKeys({1, 1, 1}).first, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(sortKeys({3, 1, 2}).first, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(sortKeys({5}).second, 0);
    EXPECT_EQ(sortKeys({}).second, 0);
}

// Frame parameters with the margins FrameMargins should give; handleOffset is checked only for
// docked bars that allow dragging.
struct FrameCase
{
    std::string name;
    FrameParams params;
    QMargins margins;
    int handleOffset;
};

// Builds FrameParams from the settings these tests vary, with the caption shown unless told
// otherwise.
FrameParams frame(BarOrientation place, bool allowDrag, TDragHandleStyle style, bool closeDocked,
                  bool showCaption = true)
{
    FrameParams p;
    p.Place = place;
    p.AllowDrag = allowDrag;
    p.DragHandleStyle = style;
    p.CloseButtonWhenDocked = closeDocked;
    p.ShowCaption = showCaption;
    return p;
}

class FrameTest : public testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameTest, Margins)
{
    EXPECT_EQ(FrameMargins(GetParam().params), GetParam().margins);
    if (GetParam().params.Place != BarOrientation::Floating && GetParam().params.AllowDrag) {
        EXPECT_EQ(DragHandleOffset(GetParam().params), GetParam().handleOffset);
    }
}

// A docked frame is 2 on each side. A double handle adds 9 to the leading side and a single one
// adds 6. A docked close button makes that side 16 with any handle style. A vertical dock puts the
// extra on top. A floating frame has a border of 4 plus a 15-pixel caption, so 19 on top, or 4
// without a caption. The handle sits 4 or 3 in, or 5 or 7 when a close button shares the side.
INSTANTIATE_TEST_SUITE_P(
    ToolWindow, FrameTest,
    testing::Values(
        FrameCase{"NoDragging", frame(BarOrientation::Horizontal, false, dhDouble, true), QMargins(2, 2, 2, 2), 0},
        FrameCase{"Double", frame(BarOrientation::Horizontal, true, dhDouble, false), QMargins(11, 2, 2, 2), 4},
        FrameCase{"Single", frame(BarOrientation::Horizontal, true, dhSingle, false), QMargins(8, 2, 2, 2), 3},
        FrameCase{"NoHandle", frame(BarOrientation::Horizontal, true, dhNone, false), QMargins(2, 2, 2, 2), 0},
        FrameCase{"DoubleWithClose", frame(BarOrientation::Horizontal, true, dhDouble, true), QMargins(16, 2, 2, 2), 5},
        FrameCase{"SingleWithClose", frame(BarOrientation::Horizontal, true, dhSingle, true), QMargins(16, 2, 2, 2), 7},
        FrameCase{"NoHandleWithClose", frame(BarOrientation::Horizontal, true, dhNone, true), QMargins(16, 2, 2, 2), 0},
        FrameCase{"VerticalDouble", frame(BarOrientation::Vertical, true, dhDouble, false), QMargins(2, 11, 2, 2), 4},
        FrameCase{"Floating", frame(BarOrientation::Floating, true, dhDouble, true), QMargins(4, 19, 4, 4), 0},
        FrameCase{"FloatingNoCaption", frame(BarOrientation::Floating, true, dhDouble, false, false),
                  QMargins(4, 4, 4, 4), 0}),
    [](const testing::TestParamInfo<FrameCase>& row) { return row.param.name; });

TEST(ToolWindowFrame, CloseButtons)
{
    // Docked close buttons are 11 square: at (3, 2) in a horizontal bar, and at the far end in a
    // vertical one. With dragging off there is no button, so the rectangle is null. The floating
    // one is 14 square at 100 - 4 - 14 = 82, inside the right border.
    EXPECT_EQ(DockedCloseButton(frame(BarOrientation::Horizontal, true, dhNone, true), QSize(100, 30)),
              QRect(3, 2, 11, 11));
    // Client 96 wide: the button sits at 96 - 9.
    EXPECT_EQ(DockedCloseButton(frame(BarOrientation::Vertical, true, dhDouble, true), QSize(100, 30)),
              QRect(87, 3, 11, 11));
    EXPECT_TRUE(DockedCloseButton(frame(BarOrientation::Horizontal, false, dhNone, true), QSize(100, 30)).isNull());
    EXPECT_EQ(FloatingCloseButton(frame(BarOrientation::Floating, true, dhNone, false), QSize(100, 40)),
              QRect(82, 4, 14, 14));
}

struct HitCase
{
    std::string name;
    QPoint point;
    bool corners;
    HitCode expected;
};

class HitTest : public testing::TestWithParam<HitCase>
{
};

// A floating 100 x 40 bar, border 4, caption 15.
TEST_P(HitTest, FloatingZones)
{
    HitParams p;
    p.Frame = frame(BarOrientation::Floating, true, dhDouble, false);
    p.SizeFromCorners = GetParam().corners;
    // The top zone is the 4-pixel border, rows 0..3. The bottom and right zones are 5 deep: rows
    // 35..39 and columns 95..99 in 100 x 40. At (0, 0) without corners the top wins. The caption
    // answers HTCLIENT, and (90, 10) falls inside the close button at (82, 4, 14, 14). With
    // SizeFromCorners, points near a corner answer the corner code, while (50, 1) stays plain top.
    EXPECT_EQ(FrameHitTest(p, QSize(100, 40), GetParam().point), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ToolWindow, HitTest,
    testing::Values(HitCase{"Top", {50, 3}, false, HTTOP}, HitCase{"BelowTop", {50, 4}, false, HTCLIENT},
                    HitCase{"Bottom", {50, 35}, false, HTBOTTOM}, HitCase{"AboveBottom", {50, 34}, false, HTCLIENT},
                    HitCase{"Left", {3, 20}, false, HTLEFT}, HitCase{"Right", {95, 20}, false, HTRIGHT},
                    HitCase{"LeftOfRight", {94, 20}, false, HTCLIENT}, HitCase{"TopWinsOverLeft", {0, 0}, false, HTTOP},
                    HitCase{"Caption", {20, 10}, false, HTCLIENT}, HitCase{"Close", {90, 10}, false, HTCLOSE},
                    HitCase{"CornerTopLeft", {2, 2}, true, HTTOPLEFT},
                    HitCase{"CornerBottomRight", {99, 39}, true, HTBOTTOMRIGHT},
                    HitCase{"LeftEdgeNearBottom", {1, 30}, true, HTBOTTOMLEFT},
                    HitCase{"TopMiddleNoCorner", {50, 1}, true, HTTOP}),
    [](const testing::TestParamInfo<HitCase>& row) { return row.param.name; });

TEST(ToolWindowFrame, DockedHitTestAnswersClientExceptOnClose)
{
    HitParams p;
    p.Frame = frame(BarOrientation::Horizontal, true, dhDouble, true);
    // (5, 5) lies inside the docked close button at (3, 2, 11, 11); every other point of a docked
    // bar, frame corners included, is client.
    EXPECT_EQ(FrameHitTest(p, QSize(100, 30), QPoint(5, 5)), HTCLOSE);
    EXPECT_EQ(FrameHitTest(p, QSize(100, 30), QPoint(0, 0)), HTCLIENT);
    EXPECT_EQ(FrameHitTest(p, QSize(100, 30), QPoint(99, 29)), HTCLIENT);
}

TEST(Dragging, OnePixelBarDoesNotDivideByZero)
{
    // A zero-sized span gives a share of 0, and a 1 x 1 bar keeps the grab at its origin, so none
    // of these divides by the bar's size less one.
    EXPECT_EQ(ProportionalShare(32, 0, 1), 0);
    EXPECT_EQ(ProportionalShare(32, 0, 0), 0);
    EXPECT_EQ(ProportionalGrab(QPoint(0, 0), QSize(1, 1), QSize(50, 20)), QPoint(0, 0));
    const std::vector<DockTarget> docks{{QRect(0, 0, 400, 30), false, QSize(1, 1)}};
    EXPECT_EQ(ChooseDock(docks, QPoint(10, 10), QPoint(0, 0), QSize(1, 1)), 0);
}

// A cursor and a grab point in the bar, with the index ChooseDock should return, or -1 for no
// dock.
struct ChooseCase
{
    std::string name;
    QPoint cursor;
    QPoint grab;
    int expected;
};

class ChooseDockTest : public testing::TestWithParam<ChooseCase>
{
};

// A top dock 400 x 30 at (100, 100) and an empty left dock at (100, 130)
// 0 wide and 200 high; the bar is 101 x 21 and 61 x 41 in the left dock.
TEST_P(ChooseDockTest, WidenedZoneAndMeeting)
{
    const std::vector<DockTarget> docks{{QRect(100, 100, 400, 30), false, QSize(101, 21)},
                                        {QRect(100, 130, 0, 200), true, QSize(21, 101)}};
    // The top dock covers columns 100..499 and rows 100..129. With the grab at (0, 0) the 20-pixel
    // widening goes upward, so row 80 is in and 79 is out. With the grab at (100, 20) it goes
    // right: 531 is 32 past column 499 and is in, 532 is out. The empty left dock covers rows
    // 130..329, so 331 is refused.
    EXPECT_EQ(ChooseDock(docks, GetParam().cursor, GetParam().grab, QSize(101, 21)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Dragging, ChooseDockTest,
                         testing::Values(ChooseCase{"InsideTop", {200, 110}, {0, 0}, 0},
                                         // Grabbed at the left edge the whole 20 of height extend upwards.
                                         ChooseCase{"AboveWithinTwenty", {200, 80}, {0, 0}, 0},
                                         ChooseCase{"AboveBeyondTwenty", {200, 79}, {0, 0}, -1},
                                         // Grabbed at the bottom-right the widening goes right and down.
                                         ChooseCase{"RightWithinThirtyTwo", {531, 110}, {100, 20}, 0},
                                         ChooseCase{"RightBeyond", {532, 110}, {100, 20}, -1},
                                         ChooseCase{"LeftNeedsGrabOnTheLeft", {90, 110}, {100, 20}, -1},
                                         ChooseCase{"LeftWithGrabOnTheLeft", {90, 110}, {0, 0}, 0},
                                         // The empty left dock counts one pixel wide.
                                         ChooseCase{"EmptyLeftDock", {101, 200}, {5, 5}, 1},
                                         // Inside the widened zone, but below the left dock's own height.
                                         ChooseCase{"LeftDockNeedsItsHeight", {101, 331}, {5, 5}, -1}),
                         [](const testing::TestParamInfo<ChooseCase>& row) { return row.param.name; });

// The outline's top-left is placed so the grab keeps its proportion. Plain case: 50 * 120 / 100 =
// 60 and 15 * 50 / 30 = 25, giving 300 - 60 and 300 - 25, that is (240, 275).
TEST(Dragging, FloatingOutlineStaysReachable)
{
    const QRect work(0, 0, 800, 600);
    const FloatMetrics m; // border 4, caption 15
    // Plain: grab point kept proportional (100 x 30 bar into 120 x 50).
    EXPECT_EQ(FloatingOutline(QPoint(300, 300), QPoint(50, 15), QSize(101, 31), QSize(121, 51), work, m, true),
              QRect(240, 275, 121, 51));
    // Far left: at least 8 pixels stay inside.
    EXPECT_EQ(FloatingOutline(QPoint(0, 300), QPoint(100, 0), QSize(101, 31), QSize(121, 51), work, m, true).right(),
              8);
    // The caption may hide at most 15 pixels above the top.
    EXPECT_EQ(FloatingOutline(QPoint(50, 0), QPoint(0, 30), QSize(101, 31), QSize(121, 51), work, m, true).top(), -15);
    // With the last argument false the caption may not go above the work area, so the top stops at
    // 0.
    EXPECT_EQ(FloatingOutline(QPoint(50, 0), QPoint(0, 30), QSize(101, 31), QSize(121, 51), work, m, false).top(), 0);
    // The cursor is kept inside the work area first.
    EXPECT_EQ(FloatingOutline(QPoint(900, 700), QPoint(0, 0), QSize(101, 31), QSize(121, 51), work, m, true).topLeft(),
              QPoint(791, 591));
}

TEST(Dragging, MoveOnScreen)
{
    const QRect work(0, 30, 800, 570);
    // The work area spans 0..799 by 30..599. The rectangle is pushed back to end on those edges:
    // 850 - 800 = 50 gives x 700, and 630 - 600 = 30 gives y 550.
    EXPECT_EQ(MoveOnScreen(QRect(750, 580, 100, 50), work, false), QRect(700, 550, 100, 50));
    // Too large: the top-left wins.
    EXPECT_EQ(MoveOnScreen(QRect(-50, 0, 900, 50), work, false), QRect(0, 30, 900, 50));
    // With true, a rectangle that still overlaps the work area is left where it is; one fully
    // outside is brought in as before.
    EXPECT_EQ(MoveOnScreen(QRect(750, 580, 100, 50), work, true), QRect(750, 580, 100, 50));
    EXPECT_EQ(MoveOnScreen(QRect(900, 700, 100, 50), work, true), QRect(700, 550, 100, 50));
}

TEST(Caption, ShortenedWithDots)
{
    // Five pixels per character: "Narzędzia" is 9 characters, 45 wide, and fits 45. At 40 it keeps
    // 5 characters and the 3 dots, 8 characters, which is 40.
    auto measure = [](const QString& s) { return static_cast<int>(s.size()) * 5; };
    EXPECT_EQ(ShortenCaption(QStringLiteral("Narzędzia"), 45, measure), QStringLiteral("Narzędzia"));
    EXPECT_EQ(ShortenCaption(QStringLiteral("Narzędzia"), 40, measure), QStringLiteral("Narzę..."));
    // Never shorter than one character and the dots.
    EXPECT_EQ(ShortenCaption(QStringLiteral("Narzędzia"), 5, measure), QStringLiteral("N..."));
    EXPECT_EQ(ShortenCaption(QStringLiteral("Ab"), 5, measure), QStringLiteral("A..."));
}

} // namespace
