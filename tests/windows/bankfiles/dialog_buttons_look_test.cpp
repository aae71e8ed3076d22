// The bank-file windows' dialog buttons as drawn: the face in its colour,
// the caption in its colour and whole inside the button, and a picture,
// where there is one, right of the caption, 4 pixels inside the frame.
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/bankfiles/export_wizard.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/bankfiles/preview_window.h"
#include "windows/bankfiles/sign_info_window.h"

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
const QRgb kNoPicture = 0;

struct LookCase
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> window;
    const char* button;
    QRgb face;
    QRgb text;
    QRgb picture = kNoPicture; // a colour only the picture has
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

class DialogButtonLook : public ::testing::TestWithParam<LookCase>
{
};

TEST_P(DialogButtonLook, FaceWholeCaptionAndPictureInTheirColours)
{
    const LookCase c = GetParam();
    std::unique_ptr<QWidget> window = c.window();
    auto* b = window->findChild<TToolbarButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->height(), 25);
    EXPECT_GE(b->width(), 89);
    const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), b->size());
    // Not hot, not pressed: no frame, the face reaches the edges.
    EXPECT_EQ(img.pixel(0, 0), c.face);
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), c.face);
    int textPixels = 0, textLeft = img.width(), textRight = -1;
    int picturePixels = 0, pictureLeft = img.width(), pictureRight = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (c.picture != kNoPicture && p == c.picture) {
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
    // Whole: air on both sides, nothing under the edges.
    EXPECT_GE(textLeft, 4);
    EXPECT_LE(textRight, img.width() - 5);
    if (c.picture == kNoPicture)
        return;
    EXPECT_GT(picturePixels, 5) << "the picture is drawn";
    EXPECT_LT(textRight, pictureLeft);
    // The picture's cell ends 1 (frame) + 4 (margin) pixels inside the edge.
    EXPECT_LE(pictureRight, img.width() - 1 - 5);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DialogButtonLook,
    ::testing::Values(
        LookCase{"WizardNext", [] { return std::make_unique<TForm9>(); }, "BitBtn3", kGrey, kBlack},
        LookCase{"WizardClose", [] { return std::make_unique<TForm9>(); }, "BitBtn9", kGrey, kBlack},
        LookCase{"WizardPrinterSetUp", [] { return std::make_unique<TForm9>(); }, "SpeedButton2", kGrey, kBlack},
        LookCase{"PreviewClose", [] { return std::make_unique<TForm20>(); }, "BitBtn2", kRed, kWhite},
        LookCase{"PreviewSave", [] { return std::make_unique<TForm20>(); }, "BitBtn4", kGrey, kBlack},
        LookCase{"PreviewFind", [] { return std::make_unique<TForm20>(); }, "BitBtn1", kGrey, kBlack},
        LookCase{"SignNext", [] { return std::make_unique<TForm17>(); }, "ToolbarButton1", kRed, kWhite},
        LookCase{"SignClose", [] { return std::make_unique<TForm17>(); }, "ToolbarButton2", kGrey, kBlack},
        LookCase{"ChooserConfirm", chooserWithAFileChosen, "BitBtn1", kGrey, kBlack, kTick},
        LookCase{"ChooserAnuluj", [] { return std::make_unique<TForm19>(); }, "ToolbarButton2", kRed, kWhite, kCross},
        LookCase{"ResultZamknij", [] { return std::make_unique<TForm18>(); }, "ToolbarButton1", kRed, kWhite, kCross},
        LookCase{"ResultView", [] { return std::make_unique<TForm18>(); }, "ToolbarButton2", kGrey, kBlack, kGlass},
        LookCase{"ResultViewUs", [] { return std::make_unique<TForm18>(); }, "ToolbarButton3", kGrey, kBlack, kGlass}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
