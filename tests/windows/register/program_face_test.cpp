// The program's own face: its mark shipped in every size the desktop asks
// for, the logo where the splash, about and start windows show the product's
// picture, and the mark as the icon of every window.
#include "platform/icon_files.h"
#include "platform/ui/logo.h"
#include "windows/register/about_window.h"
#include "windows/register/settings_window_fixture.h"
#include "windows/register/splash_window.h"
#include "windows/register/start_window.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <memory>

using namespace wintest;

namespace {

bool czerwony(QColor k)
{
    return k.alpha() > 200 && k.red() > 180 && k.green() < 90 && k.blue() < 100;
}
bool bialy(QColor k)
{
    return k.alpha() > 200 && k.red() > 200 && k.green() > 200 && k.blue() > 200;
}

// A white "V" on a red disc, transparent outside the disc, at every size.
TEST(ProgramMark, ShippedInEverySizeAsAWhiteVOnARedDisc)
{
    for (int r : kRozmiaryIkony) {
        SCOPED_TRACE(r);
        const QImage obraz(ZasobIkony(r));
        ASSERT_EQ(obraz.size(), QSize(r, r));
        const auto punkt = [&](double x, double y) { return obraz.pixelColor(int(x * r), int(y * r)); };
        EXPECT_EQ(punkt(0, 0).alpha(), 0) << "a corner outside the disc";
        int czerwonych = 0, bialych = 0;
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < r; ++x) {
                czerwonych += czerwony(obraz.pixelColor(x, y));
                bialych += bialy(obraz.pixelColor(x, y));
            }
        EXPECT_GT(czerwonych, r * r * 3 / 10);
        EXPECT_GT(bialych, r * r / 16);
        if (r >= 48) {
            EXPECT_TRUE(czerwony(punkt(0.5, 0.06))) << "the rim";
            EXPECT_TRUE(czerwony(punkt(0.12, 0.5)));
            EXPECT_TRUE(czerwony(punkt(0.5, 0.5))) << "between the arms of the V";
            EXPECT_TRUE(bialy(punkt(0.5, 0.7))) << "the foot of the V";
            EXPECT_TRUE(bialy(punkt(0.33, 0.3))) << "its left arm";
            EXPECT_TRUE(bialy(punkt(0.67, 0.3))) << "its right arm";
        }
    }
    // Every size is in the icon the windows carry.
    const QList<QSize> rozmiary = IkonaProgramu().availableSizes();
    for (int r : kRozmiaryIkony)
        EXPECT_TRUE(rozmiary.contains(QSize(r, r))) << r;
}

class ProgramFace : public WindowEnv
{
protected:
    void TearDown() override
    {
        QApplication::setWindowIcon(QIcon());
        WindowEnv::TearDown();
    }
    static QImage obraz(const QLabel* l) { return l->pixmap().toImage(); }
};

TEST_F(ProgramFace, SplashAboutAndStartShowTheLogoAndEveryWindowTheMark)
{
    UstawIkoneProgramu();
    TForm11 splash({});
    TForm5 oProgramie;
    TForm16 start;
    splash.show();
    oProgramie.show();
    start.show();

    const QImage logo = LogoProgramu(52).toImage();
    EXPECT_EQ(obraz(splash.Image1), logo);
    EXPECT_EQ(obraz(oProgramie.Logo), logo);
    EXPECT_EQ(obraz(start.Image1), logo);
    EXPECT_TRUE(splash.Image1->text().isEmpty());
    // The product's icon in the about window is the mark, not the system's.
    EXPECT_EQ(obraz(oProgramie.Image1), IkonaProgramu().pixmap(48, 48).toImage());

    const QImage znak = IkonaProgramu().pixmap(32, 32).toImage();
    for (QWidget* okno : QApplication::topLevelWidgets()) {
        if (!okno->isVisible())
            continue;
        EXPECT_EQ(okno->windowIcon().pixmap(32, 32).toImage(), znak) << okno->objectName().toStdString();
    }
}

} // namespace
