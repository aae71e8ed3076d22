// Colours as the forms write them and the edges around buttons.
#include "widgets/win_look.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The number's low byte is red and its high byte blue: 0x2F19E3 gives red 0xE3 = 227, green 0x19 =
// 25 and blue 0x2F = 47.
TEST(WinColor, ExplicitColoursAreBlueGreenRed)
{
    // The report window's red close button is stated both ways.
    EXPECT_EQ(toQColor(0x2F19E3), QColor(227, 25, 47));
    EXPECT_EQ(toQColor(0x823A00), QColor(0, 58, 130));
    EXPECT_EQ(toQColor(0xE6E6E6), QColor(230, 230, 230));
}

TEST(WinColor, SystemColoursFollowThePaletteAndStayApart)
{
    // The edge colours must differ from the face, or the pixel checks that draw them against it
    // could not tell them apart.
    EXPECT_EQ(toQColor(clBtnFace), sysQColor(SysColor::BtnFace));
    EXPECT_NE(sysQColor(SysColor::BtnHighlight), sysQColor(SysColor::BtnFace));
    EXPECT_NE(sysQColor(SysColor::BtnShadow), sysQColor(SysColor::BtnFace));
}

struct EdgeCase
{
    const char* name;
    Edge edge;
    SysColor topLeft;
    SysColor bottomRight;
};

class Edges : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(Edges, FarCornersTakeTheBottomRightColour)
{
    QImage img(10, 8, QImage::Format_RGB32);
    // Magenta marks every pixel that drawEdge leaves alone.
    img.fill(Qt::magenta);
    {
        QPainter p(&img);
        drawEdge(p, QRect(0, 0, 10, 8), GetParam().edge);
    }
    const QRgb tl = sysQColor(GetParam().topLeft).rgb();
    const QRgb br = sysQColor(GetParam().bottomRight).rgb();
    EXPECT_EQ(img.pixel(0, 0), tl);
    EXPECT_EQ(img.pixel(8, 0), tl);
    EXPECT_EQ(img.pixel(0, 6), tl);
    // The far corners belong to the bottom-right lines: the right column and bottom row run their
    // whole length, while the top row and left column stop one pixel short.
    EXPECT_EQ(img.pixel(9, 0), br); // top-right
    EXPECT_EQ(img.pixel(0, 7), br); // bottom-left
    EXPECT_EQ(img.pixel(9, 7), br);
    EXPECT_EQ(img.pixel(4, 7), br);
    EXPECT_EQ(img.pixel(4, 4), QColor(Qt::magenta).rgb()) << "a flat edge leaves the inside alone";
}

INSTANTIATE_TEST_SUITE_P(
    Flat, Edges,
    ::testing::Values(EdgeCase{"Hot", Edge::RaisedInner, SysColor::BtnHighlight, SysColor::BtnShadow},
                      EdgeCase{"Pressed", Edge::SunkenOuter, SysColor::BtnShadow, SysColor::BtnHighlight}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
