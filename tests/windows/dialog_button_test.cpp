// The dialog button helper: the button is as wide as its caption and its
// picture need, never narrower than the form's 89 pixels.
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"

#include "cut_text.h"
#include "widgets/toolbar_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace {

// Each row gives the gtest name, the caption as UTF-8, whether a picture goes to the right of it,
// and whether the button must come out wider than 89 pixels or exactly 89.
struct FitCase
{
    const char* name;
    const char* caption;
    bool picture;
    bool wide; // wider than 89 pixels
};

class DialogButtonFit : public ::testing::TestWithParam<FitCase>
{
};

// The 600 by 100 window leaves the button room to grow. The height stays 25 whatever the caption.
// The second ucieteTeksty call sits in the failure message, so it runs only when the check fails
// and prints what was cut.
TEST_P(DialogButtonFit, CaptionAndPictureAreWhole)
{
    const FitCase c = GetParam();
    QWidget window;
    window.resize(600, 100);
    TToolbarButton* b = PrzyciskDialogu(&window, "B", QString::fromUtf8(c.caption));
    if (c.picture)
        ObrazekPoPrawej(b, obrazki::ok());
    window.show();
    EXPECT_EQ(b->height(), 25);
    if (c.wide)
        EXPECT_GT(b->width(), 89);
    else
        EXPECT_EQ(b->width(), 89);
    EXPECT_TRUE(wintest::ucieteTeksty(&window).isEmpty())
        << wintest::ucieteTeksty(&window).join(QLatin1Char('\n')).toStdString();
}

// With "&&" the caption reads "A & B", which still fits in 89 pixels. Each row's name becomes the
// test's suffix, as in Captions/DialogButtonFit.CaptionAndPictureAreWhole/LongPlain.
INSTANTIATE_TEST_SUITE_P(Captions, DialogButtonFit,
                         ::testing::Values(FitCase{"ShortPlain", "&Tak", false, false},
                                           FitCase{"ShortWithPicture", "&Ok", true, false},
                                           FitCase{"LongPlain", "Zapisz raport do archiwum", false, true},
                                           // Fits alone in 89 pixels, no longer beside the picture.
                                           FitCase{"MediumWithPicture", "Wczytaj plik", true, true},
                                           FitCase{"DoubleAmpersand", "A && B", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The two buttons have the same caption, so any difference in width comes from the picture. The
// check uses GE rather than EQ, so it allows room beyond the picture's own width.
TEST(DialogButtonFit, APictureMakesTheButtonWiderThanTheSameCaptionAlone)
{
    QWidget window;
    TToolbarButton* sam = PrzyciskDialogu(&window, "Sam", QStringLiteral("Aktualizuj teraz"));
    TToolbarButton* zObrazkiem = PrzyciskDialogu(&window, "ZObrazkiem", QStringLiteral("Aktualizuj teraz"));
    ObrazekPoPrawej(zObrazkiem, obrazki::ok());
    EXPECT_GE(zObrazkiem->width() - sam->width(), obrazki::ok().width());
}

} // namespace
