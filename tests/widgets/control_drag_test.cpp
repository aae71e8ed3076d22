// Dragging a button onto other controls: who is asked, who gets the drop,
// what the source hears, and what the cursor shows meanwhile.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/control_drag.h"

#include "widgets/dock.h"
#include "widgets/hook_hub.h"
#include "widgets/toolbar.h"
#include "widgets/toolbar_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a toolbar-button drag through the form window with simulated mouse events and checks
// three things: the order of start, over, drop and end callbacks with their coordinates, the
// override cursor, and TDragControl::DragSource. The handlers append each callback to a log as
// text, and stateName turns a TDragState into the word used there, or "?" for any other value. The
// DragTest fixture builds one form holding a source button, a target button and a plain widget.
// The target's OnDragOver answers with the accepting field. It also stubs the application-active
// and cursor probes so a drag can run, and clears them once the form has gone.
const char* stateName(TDragState s)
{
    switch (s) {
    case dsDragEnter:
        return "enter";
    case dsDragLeave:
        return "leave";
    case dsDragMove:
        return "move";
    }
    return "?";
}

class DragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probes make the drag see an active application and no system cursor; TearDown sets
        // both back to empty functions after the form is destroyed.
        SetApplicationActiveProbe([] { return true; });
        TToolbarButton::setCursorProbe([] { return nullptr; });
        form = std::make_unique<QWidget>();
        // Form coordinates: src covers 10..49 by 10..39, so a press at (20, 20) lands on it, and
        // dst starts at (60, 10), so form point (65, 15) is (5, 5) inside dst, as the logs show.
        form->setGeometry(100, 100, 300, 100);
        src = new TToolbarButton(QStringLiteral("Źródło"), form.get());
        src->setObjectName(QStringLiteral("src"));
        src->setGeometry(10, 10, 40, 30);
        // With dmAutomatic the press itself starts the drag: the first test sees DragSource set
        // and the button still drawn up right after the press.
        src->setDragMode(dmAutomatic);
        dst = new TToolbarButton(QStringLiteral("Cel"), form.get());
        dst->setObjectName(QStringLiteral("dst"));
        dst->setGeometry(60, 10, 40, 30);
        plain = new QWidget(form.get());
        plain->setGeometry(200, 10, 40, 30);
        src->OnStartDrag = [this](QWidget* s) { log.push_back("start " + name(s)); };
        src->OnEndDrag = [this](QWidget* s, QWidget* target, int x, int y) {
            log.push_back("end " + name(s) + " " + name(target) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        dst->OnDragOver = [this](QWidget* s, QWidget* source, int x, int y, TDragState st, bool& accept) {
            log.push_back(std::string("over ") + stateName(st) + " " + name(s) + " " + name(source) + " "
                          + std::to_string(x) + "," + std::to_string(y));
            // Each test sets accepting before the drag, so one handler serves both the accepting
            // and the refusing cases.
            accept = accepting;
        };
        dst->OnDragDrop = [this](QWidget* s, QWidget* source, int x, int y) {
            log.push_back("drop " + name(s) + " " + name(source) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        // Heard only in the last part of DragEnds, after the button has been switched to dmManual,
        // to show that plain clicks still work.
        QObject::connect(src, &TToolbarButton::clicked, [this] { log.push_back("click src"); });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // (290, 90) lies outside src, dst and plain, so each test's first move starts from a point
        // over no control.
        QTest::mouseMove(win(), QPoint(290, 90));
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents(); // the finished drag goes
        TToolbarButton::setCursorProbe({});
        SetApplicationActiveProbe({});
    }

    // Null prints as "none", which is how an end without a target logs "end src none 0,0".
    static std::string name(QWidget* w) { return w ? w->objectName().toStdString() : std::string("none"); }
    QWindow* win() { return form->windowHandle(); }
    void press(QPoint p)
    {
        QTest::mouseMove(win(), p);
        QTest::mousePress(win(), Qt::LeftButton, Qt::NoModifier, p);
    }
    void move(QPoint p) { QTest::mouseMove(win(), p); }
    void release(QPoint p) { QTest::mouseRelease(win(), Qt::LeftButton, Qt::NoModifier, p); }
    Qt::CursorShape cursor()
    {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::BitmapCursor; // BitmapCursor: none set
    }

    std::unique_ptr<QWidget> form;
    TToolbarButton* src = nullptr;
    TToolbarButton* dst = nullptr;
    QWidget* plain = nullptr;
    bool accepting = true;
    std::vector<std::string> log;
};

TEST_F(DragTest, DropOnATargetThatTakesTheSource)
{
    // Trace: the press starts the drag over src, which is not a target, so the cursor is
    // forbidden. Moving to (65, 15) gives dst an enter and a move at 5,5, and the accepted drag
    // shows DragMoveCursor. (70, 20) gives a move at 10,10. The release then drops at 10,10 and
    // ends with dst as target at the same point.
    press(QPoint(20, 20));
    EXPECT_EQ(TDragControl::DragSource(), src);
    EXPECT_EQ(src->drawState(), bdsUp) << "the press belongs to the drag";
    EXPECT_EQ(cursor(), Qt::ForbiddenCursor);
    move(QPoint(65, 15));
    EXPECT_EQ(cursor(), Qt::DragMoveCursor);
    move(QPoint(70, 20));
    release(QPoint(70, 20));
    EXPECT_EQ(TDragControl::DragSource(), nullptr);
    // BitmapCursor is the helper's value for no override cursor, so the drag took its cursor back
    // when it ended.
    EXPECT_EQ(cursor(), Qt::BitmapCursor);
    const std::vector<std::string> expected{
        "start src",          "over enter dst src 5,5", "over move dst src 5,5", "over move dst src 10,10",
        "drop dst src 10,10", "end src dst 10,10",
    };
    EXPECT_EQ(log, expected);
}

// One way a drag can end without a drop: whether dst accepts, the last point, and whether Escape
// is pressed before the release.
struct EndCase
{
    std::string name;
    bool accepting;
    QPoint last; // where the drag ends (form coordinates)
    bool escape;
    std::vector<std::string> expected;
};

class DragEnds : public DragTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(DragEnds, WithoutADropTheSourceHearsOfNoTarget)
{
    accepting = GetParam().accepting;
    src->setDragCursor(Qt::PointingHandCursor);
    press(QPoint(20, 20));
    move(QPoint(65, 15));
    // An accepting target shows the button's own drag cursor, set just above; a refusing one shows
    // the forbidden cursor.
    EXPECT_EQ(cursor(), accepting ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    move(GetParam().last);
    if (GetParam().escape)
        QTest::keyClick(win(), Qt::Key_Escape);
    release(GetParam().last); // after Escape it goes to no drag
    EXPECT_EQ(TDragControl::DragSource(), nullptr);
    EXPECT_EQ(cursor(), Qt::BitmapCursor);
    EXPECT_EQ(log, GetParam().expected);
    // The button works as before afterwards.
    src->setDragMode(dmManual);
    log.clear();
    press(QPoint(20, 20));
    release(QPoint(20, 20));
    EXPECT_EQ(log, std::vector<std::string>{"click src"});
}

// Refused: the last move reaches dst at 6,6, the release brings a leave at the same point, and the
// end has no target. OnAControlThatTakesNothing: (210, 20) is over plain, yet dst's leave is given
// in dst's coordinates, 210 - 60 and 20 - 10, so 150,10. Escape: the same log as Refused, although
// dst accepts.
INSTANTIATE_TEST_SUITE_P(
    Drag, DragEnds,
    ::testing::Values(EndCase{"Refused",
                              false,
                              QPoint(66, 16),
                              false,
                              {"start src", "over enter dst src 5,5", "over move dst src 5,5", "over move dst src 6,6",
                               "over leave dst src 6,6", "end src none 0,0"}},
                      EndCase{"OnAControlThatTakesNothing",
                              true,
                              QPoint(210, 20),
                              false,
                              {"start src", "over enter dst src 5,5", "over move dst src 5,5",
                               "over leave dst src 150,10", "end src none 0,0"}},
                      EndCase{"Escape",
                              true,
                              QPoint(66, 16),
                              true,
                              {"start src", "over enter dst src 5,5", "over move dst src 5,5", "over move dst src 6,6",
                               "over leave dst src 6,6", "end src none 0,0"}}),
    [](const auto& row) { return row.param.name; });

// A disabled dst is never asked: there is no over line, the cursor stays forbidden, and the end
// comes with no target.
TEST_F(DragTest, DisabledControlsAreNotAsked)
{
    dst->setEnabled(false);
    press(QPoint(20, 20));
    move(QPoint(65, 15));
    EXPECT_EQ(cursor(), Qt::ForbiddenCursor);
    release(QPoint(65, 15));
    EXPECT_EQ(log, (std::vector<std::string>{"start src", "end src none 0,0"}));
}

// The first over call deletes src and logs nothing. The log therefore holds nothing after "start
// src": no end is heard from the deleted source, and the drag has cleared its source and cursor by
// the time the move returns.
TEST_F(DragTest, SourceDestroyedDuringTheDragEndsIt)
{
    QPointer<TToolbarButton> watch(src);
    dst->OnDragOver = [this](QWidget*, QWidget*, int, int, TDragState, bool& accept) {
        delete src;
        src = nullptr;
        accept = true;
    };
    press(QPoint(20, 20));
    move(QPoint(65, 15));
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(TDragControl::DragSource(), nullptr);
    EXPECT_EQ(cursor(), Qt::BitmapCursor);
    release(QPoint(65, 15));
    EXPECT_EQ(log, std::vector<std::string>{"start src"});
}

TEST_F(DragTest, BarTakesDropsInItsClientCoordinates)
{
    auto* dock = new TDock(form.get(), dpBottom);
    // Without dragging the bar has a plain 2-pixel frame, which is why its client origin is (2,
    // 2).
    dock->setAllowDrag(false);
    dock->setGeometry(0, 80, 300, 0);
    auto* bar = new TToolbar(dock);
    bar->setObjectName(QStringLiteral("bar"));
    bar->FinishLoading();
    dock->show();
    ASSERT_EQ(bar->ClientOrigin(), QPoint(2, 2));
    bar->OnDragOver = [this](QWidget* s, QWidget* source, int x, int y, TDragState st, bool& accept) {
        log.push_back(std::string("over ") + stateName(st) + " " + name(s) + " " + name(source) + " "
                      + std::to_string(x) + "," + std::to_string(y));
        accept = true;
    };
    bar->OnDragDrop = [this](QWidget* s, QWidget* source, int x, int y) {
        log.push_back("drop " + name(s) + " " + name(source) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    // The point is (4, 3) in the bar's client area, that is (6, 5) of the bar widget. The log
    // shows 4,3 for the over, drop and end calls, so the bar reports drags in client coordinates.
    const QPoint on = bar->mapTo(form.get(), QPoint(2 + 4, 2 + 3));
    press(QPoint(20, 20));
    move(on);
    release(on);
    const std::vector<std::string> expected{
        "start src", "over enter bar src 4,3", "over move bar src 4,3", "drop bar src 4,3", "end src bar 4,3",
    };
    EXPECT_EQ(log, expected);
}

} // namespace
