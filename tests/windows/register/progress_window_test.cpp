// The progress note: it stays on top, and its red Anuluj closes it, by a
// click or by Escape.
#include "widgets/toolbar_button.h"
#include "windows/cut_text.h"
#include "windows/register/progress_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <functional>

namespace {

// Renders the button and checks its face colour and white text by pixels, not only by its
// properties.
TEST(ProgressWindow, AnulujIsARedFlatButtonWithWhiteText)
{
    TForm6 p;
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    auto* b = p.findChild<TToolbarButton*>(QStringLiteral("Anuluj"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(b->size(), QSize(89, 25));
    EXPECT_EQ(b->color(), WinColor(0x2F19E3));
    EXPECT_TRUE(b->font().bold());
    // Marked as cancel and not default, in line with the parametrised tests below: Escape closes
    // the window, Return does not.
    EXPECT_TRUE(b->cancel());
    EXPECT_FALSE(b->isDefault());
    // Converted to RGB32 so `pixel()` compares colours without an alpha channel.
    const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(3, 3), qRgb(227, 25, 47));
    int biale = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            biale += img.pixel(x, y) == qRgb(255, 255, 255);
    // More than 20 pure-white pixels shows the caption is drawn in white.
    EXPECT_GT(biale, 20);
    // No standard button types may be present; Anuluj is the only button.
    EXPECT_TRUE(p.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(wintest::ucieteTeksty(&p).isEmpty()) << wintest::ucieteTeksty(&p).join(QLatin1Char('\n')).toStdString();
}

struct Zamkniecie
{
    const char* name;
    // The step that must close the window, run after the keys that must not close it.
    std::function<void(TForm6&)> krok;
};

class ProgressWindowCloses : public ::testing::TestWithParam<Zamkniecie>
{
};

TEST_P(ProgressWindowCloses, AndStaysShutAfterLetters)
{
    TForm6 p;
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    // No letter is underlined: typing closes nothing.
    QTest::keyClick(&p, Qt::Key_A);
    // Alt+A is also checked, since the caption has no underlined letter.
    QTest::keyClick(&p, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(&p, Qt::Key_Return);
    EXPECT_TRUE(p.isVisible());
    GetParam().krok(p);
    EXPECT_FALSE(p.isVisible());
}

// Each case's `name` becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressWindowCloses,
    ::testing::Values(Zamkniecie{"Anuluj", [](TForm6& p) { QTest::mouseClick(p.Anuluj, Qt::LeftButton); }},
                      Zamkniecie{"Escape", [](TForm6& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
                      Zamkniecie{"EscapeOnTheText", [](TForm6& p) { QTest::keyClick(p.StaticText1, Qt::Key_Escape); }}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
