// Placement of glyph, caption and arrow inside a flat button, worked by hand.
#include "widgets/button_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One hand-worked layout case: the button's inner rectangle, inputs, and the expected glyph,
// caption and arrow positions.
struct LayoutCase
{
    std::string name;
    QRect client;
    // Added to every position; the ArrowPressed case uses (1, 1).
    QPoint offset;
    TButtonLayout layout;
    // Margin and spacing of -1 are shared out evenly; a margin of -1 with a set spacing centres
    // the content.
    int margin;
    int spacing;
    QSize glyph;
    QSize text; // invalid: no caption
    bool arrow;
    QPoint glyphPos;
    // An empty QRect is expected when there is no caption.
    QRect textBounds;
    QPoint arrowPos;
};

class Layout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(Layout, PlacesGlyphCaptionAndArrow)
{
    const LayoutCase& c = GetParam();
    ButtonLayoutInput in;
    in.Client = c.client;
    in.Offset = c.offset;
    in.Layout = c.layout;
    in.Margin = c.margin;
    in.Spacing = c.spacing;
    in.GlyphSize = c.glyph;
    in.ShowArrow = c.arrow;
    // Without a MeasureText the layout sees no caption.
    if (c.text.isValid())
        in.MeasureText = [&c](int) { return c.text; };
    const ButtonLayoutResult r = ComputeLayout(in);
    EXPECT_EQ(r.GlyphPos, c.glyphPos);
    EXPECT_EQ(r.TextBounds, c.textBounds);
    EXPECT_EQ(r.ArrowPos, c.arrowPos);
}

const auto Left = blGlyphLeft;
const auto Right = blGlyphRight;
const auto Top = blGlyphTop;

// SpreadEvenly: 110 - 20 - 30 leaves 60, giving a margin and spacing of 20 each. So the glyph sits
// at 1 + 20 = 21 and the caption at 21 + 20 + 20 = 61.
INSTANTIATE_TEST_SUITE_P(Button, Layout,
                         ::testing::Values(
                             // Margin and spacing spread evenly: both 20 in a 110-pixel client.
                             LayoutCase{"SpreadEvenly",
                                        QRect(1, 1, 110, 20),
                                        {},
                                        Left,
                                        -1,
                                        -1,
                                        QSize(20, 20),
                                        QSize(30, 13),
                                        false,
                                        QPoint(21, 1),
                                        QRect(61, 5, 30, 13),
                                        QPoint(92, 9)},
                             // A dialog button 89 x 25, glyph on the right 4 pixels from the edge.
                             LayoutCase{"DialogGlyphRight",
                                        QRect(1, 1, 87, 23),
                                        {},
                                        Right,
                                        4,
                                        4,
                                        QSize(16, 16),
                                        QSize(40, 14),
                                        false,
                                        QPoint(68, 5),
                                        QRect(24, 6, 40, 14),
                                        QPoint(85, 11)},
                             // A main-strip button 80 x 39 with the picture above the caption.
                             LayoutCase{"StripGlyphTop",
                                        QRect(1, 1, 78, 37),
                                        {},
                                        Top,
                                        -1,
                                        4,
                                        QSize(20, 16),
                                        QSize(50, 14),
                                        false,
                                        QPoint(30, 3),
                                        QRect(15, 23, 50, 14),
                                        QPoint(51, 9)},
                             LayoutCase{"VerticalWithoutGlyphLaidOutLeft",
                                        QRect(0, 0, 60, 20),
                                        {},
                                        Top,
                                        -1,
                                        4,
                                        QSize(0, 0),
                                        QSize(30, 10),
                                        false,
                                        QPoint(15, 10),
                                        QRect(15, 5, 30, 10),
                                        QPoint(46, 8)},
                             LayoutCase{"NoCaption",
                                        QRect(0, 0, 23, 22),
                                        {},
                                        Left,
                                        -1,
                                        4,
                                        QSize(16, 16),
                                        QSize(),
                                        false,
                                        QPoint(4, 3),
                                        QRect(),
                                        QPoint(21, 9)},
                             // Content larger than the client: halving rounds toward zero.
                             LayoutCase{"TooLargeCentred",
                                        QRect(0, 0, 30, 10),
                                        {},
                                        Left,
                                        -1,
                                        4,
                                        QSize(20, 20),
                                        QSize(40, 10),
                                        false,
                                        QPoint(-16, -4),
                                        QRect(8, 0, 40, 10),
                                        QPoint(49, 4)},
                             LayoutCase{"TooLargeSpread",
                                        QRect(0, 0, 29, 10),
                                        {},
                                        Left,
                                        -1,
                                        -1,
                                        QSize(20, 20),
                                        QSize(40, 10),
                                        false,
                                        QPoint(-10, -4),
                                        QRect(0, 0, 40, 10),
                                        QPoint(41, 4)},
                             LayoutCase{"ArrowPressed", QRect(1, 1, 80, 22), QPoint(1, 1), Left, -1, 4, QSize(16, 16),
                                        QSize(30, 12), true, QPoint(13, 5), QRect(33, 7, 30, 12), QPoint(64, 11)}),
                         [](const auto& row) { return row.param.name; });

// Space for the arrow takes 9 pixels from the 80-pixel client, so the caption is measured in 71.
TEST(Layout, CaptionIsMeasuredInTheRoomLeft)
{
    int measuredIn = -1;
    ButtonLayoutInput in;
    in.Client = QRect(1, 1, 80, 22);
    in.GlyphSize = QSize(16, 16);
    in.ShowArrow = true;
    in.MeasureText = [&measuredIn](int w) {
        measuredIn = w;
        return QSize(30, 12);
    };
    ComputeLayout(in);
    EXPECT_EQ(measuredIn, 80 - 9);
    // With word wrap the caption's width also loses the glyph and spacing (16 + 4) and two margins
    // of 4, giving 43.
    in.WordWrap = true; // less glyph and spacing, and twice the spacing as margin
    ComputeLayout(in);
    EXPECT_EQ(measuredIn, 80 - 9 - (16 + 4) - 2 * 4);
}

} // namespace
