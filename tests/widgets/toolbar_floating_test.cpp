// A toolbar of five buttons floated and resized by its edge with the mouse:
// narrowed it wraps into rows, widened it comes back to one row.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/hook_hub.h"
#include "widgets/toolbar.h"

#include <gtest/gtest.h>

#include <QtTest>

#include <memory>

namespace {

// Every test starts from a 500 x 300 form whose top dock holds a toolbar of five 20 x 20 children
// side by side, 100 pixels in one row.
class FloatingToolbar : public testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationActiveProbe([] { return true; });
        form->setGeometry(100, 100, 500, 300);
        dock = new TDock(form.get(), dpTop);
        dock->setGeometry(0, 0, 500, 0);
        bar = new TToolbar(dock);
        for (int i = 0; i < 5; ++i) {
            auto* b = new QWidget(bar);
            b->setGeometry(i * 20, 0, 20, 20);
        }
        bar->FinishLoading();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override { SetApplicationActiveProbe(nullptr); }

    // Drags with the left button in the bar's own coordinates, passing the midpoint before the
    // target; processEvents then handles what the drag posted before the caller reads geometry.
    void dragEdge(QPoint from, QPoint to)
    {
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, (from + to) / 2);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }

    // Root of the widget tree: dock and bar are its Qt children and are deleted with it after
    // TearDown.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    TDock* dock = nullptr;
    TToolbar* bar = nullptr;
};

TEST_F(FloatingToolbar, NarrowedItWrapsWidenedItComesBackToOneRow)
{
    bar->setFloatingPosition(QPoint(200, 200));
    bar->setDockedTo(nullptr);
    QCoreApplication::processEvents();
    // One row: margins 4 + 100 + 4 by 2 + 20 + 1, in a border of 4 with a
    // 15-pixel caption.
    ASSERT_EQ(bar->geometry(), QRect(200, 200, 116, 46));
    const std::vector<QSize> sizes = bar->GetFloatingSizes();
    ASSERT_GE(sizes.size(), 2u);
    // Grabs 4 pixels inside the right edge of the 116-wide frame, within its border, and pulls 52
    // pixels left.
    dragEdge(QPoint(112, 30), QPoint(60, 30));
    EXPECT_EQ(bar->pos(), QPoint(200, 200));
    EXPECT_LT(bar->width(), 116);
    EXPECT_GT(bar->height(), 46);
    EXPECT_EQ(bar->FloatRightX(), bar->width() - 8);
    // The new frame must be an offered size plus 8 across and 23 down, as 108 x 23 becomes 116 x
    // 46.
    bool offered = false;
    for (const QSize& s : sizes)
        offered = offered || s + QSize(8, 23) == bar->size();
    EXPECT_TRUE(offered);
    // Three pixels in from the right edge; a 100-pixel widening passes the one-row width.
    const int right = bar->width() - 3;
    dragEdge(QPoint(right, 30), QPoint(right + 100, 30));
    EXPECT_EQ(bar->geometry(), QRect(200, 200, 116, 46));
    EXPECT_EQ(bar->FloatRightX(), 0);
}

} // namespace
