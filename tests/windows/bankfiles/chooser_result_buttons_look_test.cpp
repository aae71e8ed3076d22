// The file chooser's and the conversion result window's buttons as drawn:
// the face in its colour, the whole caption in its colour, and the picture
// right of the caption, 4 pixels inside the frame.
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/bankfiles/file_chooser.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QRgb kGrey = qRgb(193, 193, 193); // $C1C1C1
const QRgb kRed = qRgb(227, 25, 47); // $2F19E3
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kTick = qRgb(0, 128, 0);
const QRgb kCross = qRgb(242, 242, 242);
const QRgb kGlass = qRgb(0, 70, 160);

struct LookCase
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> window;
    const char* button;
    QRgb face;
    QRgb text;
    QRgb picture; // a colour only the picture has
};

// Smoothed letters: their cores are the text colour or close to it.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40
        && std::abs(qBlue(a) - qBlue(b)) <= 40;
}

std::unique_ptr<QWidget> chooserWithAFileChosen()
{
    auto w = std::make_unique<TForm19>();
    // Disabled it is drawn etched; chosen, in black.
    w->findChild<TToolbarButton*>(QStringLiteral("BitBtn1"))->setEnabled(true);
    return w;
}

class ChooserResultButtonLook : public ::testing::TestWithParam<LookCase>
{
};

TEST_P(ChooserResultButtonLook, FaceCaptionAndPictureOnTheRight)
{
    const LookCase c = GetParam();
    std::unique_ptr<QWidget> window = c.window();
    auto* b = window->findChild<TToolbarButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(b, nullptr);
    const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(b->width(), 25));
    // Not hot, not pressed: no frame, the face reaches the edges.
    EXPECT_EQ(img.pixel(0, 0), c.face);
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), c.face);
    int textPixels = 0, textLeft = img.width(), textRight = -1;
    int picturePixels = 0, pictureLeft = img.width(), pictureRight = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == c.picture) {
                ++picturePixels;
                pictureLeft = std::min(pictureLeft, x);
                pictureRight = std::max(pictureRight, x);
            } else if (near(p, c.text)) {
                ++textPixels;
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
        }
    EXPECT_GT(textPixels, 40) << "the caption is drawn in its colour";
    EXPECT_GT(picturePixels, 5) << "the picture is drawn";
    EXPECT_GE(textLeft, 4);
    EXPECT_LT(textRight, pictureLeft);
    // The 16-pixel cell ends 1 (frame) + 4 (margin) pixels inside the edge.
    EXPECT_LE(pictureRight, img.width() - 1 - 5);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ChooserResultButtonLook,
    ::testing::Values(
        LookCase{"ChooserConfirm", chooserWithAFileChosen, "BitBtn1", kGrey, kBlack, kTick},
        LookCase{"ChooserAnuluj", [] { return std::make_unique<TForm19>(); }, "ToolbarButton2", kRed, kWhite, kCross},
        LookCase{"ResultZamknij", [] { return std::make_unique<TForm18>(); }, "ToolbarButton1", kRed, kWhite, kCross},
        LookCase{"ResultView", [] { return std::make_unique<TForm18>(); }, "ToolbarButton2", kGrey, kBlack, kGlass},
        LookCase{"ResultViewUs", [] { return std::make_unique<TForm18>(); }, "ToolbarButton3", kGrey, kBlack, kGlass}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
