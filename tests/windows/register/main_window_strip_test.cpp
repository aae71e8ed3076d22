// The main window's tool strip: its buttons in the order and at the places
// the form gives, their look, and the tools button's menu.
#include "widgets/toolbar.h"
#include "widgets/toolbar_button.h"
#include "windows/register/main_window_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace mwtest;

namespace {

class Strip : public MainWindow
{
};

TEST_F(Strip, ButtonsInTheFormsOrder)
{
    const TToolbar* bar = c<TToolbar>("ToolBar1");
    QStringList order;
    for (QWidget* w : bar->OrderList())
        order << w->objectName();
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("DodajBtn"), QStringLiteral("ModyfikujBtn"), QStringLiteral("UsunBtn"),
                           QStringLiteral("EksportBtn"), QStringLiteral("NarzedziaBtn"),
                           QStringLiteral("OProgramieBtn"), QStringLiteral("WyjscieBtn")}));
    // Inside the bar's two-pixel docked frame.
    EXPECT_EQ(c("DodajBtn")->geometry(), QRect(2, 2, 80, 39));
    EXPECT_EQ(c("EksportBtn")->geometry(), QRect(242, 2, 153, 39));
    EXPECT_EQ(c("WyjscieBtn")->geometry(), QRect(555, 2, 80, 39));
    EXPECT_EQ(bar->size(), QSize(633 + 4, 39 + 4));
}

TEST_F(Strip, ButtonsLetTheStripShowThrough)
{
    auto* dodaj = c<TToolbarButton>("DodajBtn");
    EXPECT_FALSE(dodaj->opaque());
    EXPECT_EQ(dodaj->layout(), blGlyphTop);
    EXPECT_EQ(c<TToolbarButton>("EksportBtn")->layout(), blGlyphRight);
    EXPECT_EQ(dodaj->toolTip(), QStringLiteral("Dodaj nową pozycję"));
    const QImage img = c("ToolBar1")->grab().toImage();
    // The dock's dark-blue weave shows through, not the button's colour.
    const QRgb under = img.pixel(2 + 1, 2 + 1);
    EXPECT_TRUE(under == qRgb(0, 58, 130) || under == qRgb(0, 52, 120)) << std::hex << under;
}

TEST_F(Strip, ToolsButtonOpensItsMenuOnPress)
{
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    QTest::mousePress(c("NarzedziaBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    QTest::mouseRelease(c("NarzedziaBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    EXPECT_EQ(shown, c<QMenu>("NarzedziaMenu"));
}

} // namespace
