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
    const ToolBar* bar = c<ToolBar>("ToolBar1");
    QStringList order;
    for (QWidget* w : bar->orderList())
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
    auto* dodaj = c<ToolbarButton>("DodajBtn");
    EXPECT_FALSE(dodaj->opaque());
    EXPECT_EQ(dodaj->layout(), ButtonLayout::GlyphTop);
    EXPECT_EQ(c<ToolbarButton>("EksportBtn")->layout(), ButtonLayout::GlyphRight);
    EXPECT_EQ(dodaj->toolTip(), QStringLiteral("Dodaj nową pozycję"));
    const QImage img = c("ToolBar1")->grab().toImage();
    EXPECT_EQ(img.pixel(2 + 1, 2 + 1), QColor(0, 58, 130).rgb()) << "the bar's dark blue, not the button's colour";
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
