// The toolbar as a widget: its children's order, placement, separators and
// the sizes a floating bar may take.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/toolbar.h"

#include "widgets/button_glyph.h"
#include "widgets/toolbar_button.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace {

ToolbarButton* button(ToolBar* bar, const char* name, QRect at)
{
    auto* b = new ToolbarButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    return b;
}

QStringList names(const std::vector<QWidget*>& list)
{
    QStringList n;
    for (QWidget* w : list)
        n << w->objectName();
    return n;
}

TEST(ToolBar, FormPositionsDecideTheOrder)
{
    // Stored as the main window's form has them: the tools button first.
    ToolBar bar;
    button(&bar, "Narzedzia", QRect(393, 0, 80, 39));
    button(&bar, "Dodaj", QRect(0, 0, 80, 39));
    button(&bar, "Modyfikuj", QRect(80, 0, 80, 39));
    button(&bar, "Usun", QRect(160, 0, 80, 39));
    button(&bar, "Eksport", QRect(240, 0, 153, 39));
    button(&bar, "OProgramie", QRect(473, 0, 80, 39));
    button(&bar, "Wyjscie", QRect(553, 0, 80, 39));
    EXPECT_EQ(names(bar.orderList()).first(), QStringLiteral("Narzedzia"));
    bar.finishLoading();
    EXPECT_EQ(names(bar.orderList()),
              (QStringList{QStringLiteral("Dodaj"), QStringLiteral("Modyfikuj"), QStringLiteral("Usun"),
                           QStringLiteral("Eksport"), QStringLiteral("Narzedzia"), QStringLiteral("OProgramie"),
                           QStringLiteral("Wyjscie")}));
    EXPECT_EQ(bar.size(), QSize(633, 39));
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("Narzedzia"))->pos(), QPoint(393, 0));
}

TEST(ToolBar, EqualPositionsComeOutReversed)
{
    ToolBar bar;
    button(&bar, "First", QRect(10, 0, 30, 20));
    button(&bar, "Second", QRect(10, 0, 30, 20));
    bar.finishLoading();
    EXPECT_EQ(names(bar.orderList()), (QStringList{QStringLiteral("Second"), QStringLiteral("First")}));
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("Second"))->pos(), QPoint(0, 0));
}

class ReportStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar = std::make_unique<ToolBar>();
        close = button(bar.get(), "Zamknij", QRect(0, 0, 50, 25));
        sep1 = new ToolBarSeparator(bar.get());
        for (int i = 0; i < 4; ++i)
            page[i] = button(bar.get(), "Strona", QRect(0, 0, 32, 25));
        sep2 = new ToolBarSeparator(bar.get());
        label = new QLabel(QStringLiteral(" Powiększenie  "), bar.get());
        label->resize(70, 13);
        zoom = new QComboBox(bar.get());
        zoom->resize(60, 21);
        bar->arrange();
    }

    std::unique_ptr<ToolBar> bar;
    ToolbarButton* close = nullptr;
    ToolBarSeparator* sep1 = nullptr;
    ToolbarButton* page[4] = {};
    ToolBarSeparator* sep2 = nullptr;
    QLabel* label = nullptr;
    QComboBox* zoom = nullptr;
};

TEST_F(ReportStrip, ChildrenInOneRowCentredAcross)
{
    EXPECT_EQ(sep1->geometry(), QRect(50, 0, 6, 25));
    EXPECT_EQ(page[3]->pos(), QPoint(152, 0));
    EXPECT_EQ(sep2->geometry(), QRect(184, 0, 6, 25));
    EXPECT_EQ(label->pos(), QPoint(190, 6));
    EXPECT_EQ(zoom->pos(), QPoint(260, 2));
    EXPECT_EQ(bar->size(), QSize(320, 25));
}

TEST_F(ReportStrip, HiddenPageControlsLeaveNoGap)
{
    bar->show();
    for (ToolbarButton* b : page)
        b->hide();
    QTest::qWait(1); // the bar re-arranges once its children settle
    EXPECT_EQ(sep2->geometry(), QRect(56, 0, 6, 25));
    EXPECT_EQ(label->pos(), QPoint(62, 6));
    for (QWidget* w : std::initializer_list<QWidget*>{sep1, sep2, label, zoom})
        w->hide();
    QTest::qWait(1);
    EXPECT_EQ(bar->size(), QSize(50, 25));
}

TEST_F(ReportStrip, SeparatorIsAnEtchedLine)
{
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    const QImage img = bar->grab().toImage();
    EXPECT_EQ(img.pixel(50 + 2, 10), sysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(img.pixel(50 + 3, 10), sysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(50 + 1, 10), toQColor(bar->color()).rgb());
    sep1->setBlank(true);
    EXPECT_EQ(bar->grab().toImage().pixel(50 + 2, 10), toQColor(bar->color()).rgb());
}

TEST_F(ReportStrip, PressOnASeparatorIsAPressOnTheBar)
{
    struct Presses : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } presses;
    bar->installEventFilter(&presses);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(52, 10));
    EXPECT_EQ(presses.count, 1);
}

TEST(ToolBarSeparator, OnlyOnAToolbar)
{
    QWidget plain;
    try {
        ToolBarSeparator sep(&plain);
        FAIL();
    } catch (const InvalidOperation& e) {
        EXPECT_STREQ(e.what(), "TToolbarSep can only be placed on a TToolbar");
    }
    EXPECT_TRUE(plain.findChildren<QWidget*>().isEmpty());
    ToolBarSeparator loose(nullptr); // no parent is allowed
    EXPECT_EQ(loose.sizeHorz(), 6);
    EXPECT_EQ(loose.sizeVert(), 6);
    EXPECT_FALSE(loose.blank());
}

class Floating : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar = std::make_unique<ToolBar>();
        for (int i = 0; i < 3; ++i)
            button(bar.get(), "B", QRect(0, 0, 20, 20));
        sep = new ToolBarSeparator(bar.get());
        for (int i = 0; i < 2; ++i)
            button(bar.get(), "B", QRect(0, 0, 20, 20));
        bar->setOrientation(BarOrientation::Floating);
    }
    std::unique_ptr<ToolBar> bar;
    ToolBarSeparator* sep = nullptr;
};

TEST_F(Floating, SizesOnOfferWorkedByHand)
{
    EXPECT_EQ(bar->floatingSizes(), (std::vector<QSize>{QSize(114, 23), QSize(68, 49), QSize(48, 69), QSize(28, 109)}));
    EXPECT_EQ(bar->floatRightX(), 0) << "left as it was";
}

TEST_F(Floating, WrappedRowGetsEtchedLinesInPlaceOfItsSeparator)
{
    bar->setFloatRightX(68);
    EXPECT_EQ(bar->size(), QSize(68, 49));
    EXPECT_EQ(sep->width(), 0);
    ASSERT_EQ(bar->rowLines().size(), 1u);
    EXPECT_EQ(bar->rowLines()[0].Position, 28);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    const QImage img = bar->grab().toImage();
    EXPECT_EQ(img.pixel(30, 24), sysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(img.pixel(30, 25), sysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(0, 24), toQColor(bar->color()).rgb());
}

TEST_F(Floating, DockedBarsNeverWrap)
{
    bar->setFloatRightX(40);
    bar->setOrientation(BarOrientation::Horizontal);
    EXPECT_EQ(bar->size(), QSize(106, 20));
    EXPECT_TRUE(bar->rowLines().empty());
}

} // namespace
