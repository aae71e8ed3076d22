// Docks and tool windows on a form with four docks, driven with the mouse
// as a user would: docking, floating, moving and resizing bars.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/tool_window.h"

#include "widgets/hook_hub.h"
#include "widgets/toolbar_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <string>

namespace {

// A bar with a fixed content size: Along x Across when docked or floating.
class TestBar : public TCustomToolWindow
{
public:
    // Builds a form with a dock on each side and drives TCustomToolWindow bars with simulated
    // mouse and key events. It checks geometry, dock membership, signals, menus and painted
    // pixels. TestBar reports a fixed base size and content size per orientation, and snaps
    // floating resizes to 20-pixel steps through BeginSizing, SizingStep and EndSizing, recording
    // each edge. Gallery owns the form and its four docks; its settle drains pending events so
    // layouts finish before a check. ToolWindowTest makes the application-active probe read its
    // active field for every test and clears it afterwards.
    TestBar(QWidget* parent, int along = 60, int across = 20)
        : TCustomToolWindow(parent)
        , Along(along)
        , Across(across)
    {
    }

    // Along is the content's length along the dock and Across its thickness, which is also the
    // base size the dock sizes rows by.
    int Along;
    int Across;
    // Floating width chosen by a resize, snapped to steps of 20.
    int FloatAlong = 0;
    // Written by each SizingStep and copied into FloatAlong only when EndSizing accepts, so a
    // cancelled resize leaves FloatAlong as it was.
    int PendingAlong = 0;
    // The edge code given to each BeginSizing call: the tests see 1 for the right edge and 0 for
    // the left.
    std::vector<int> Edges;

protected:
    int GetBaseSize(BarOrientation) override { return Across; }
    // In a vertical dock the content turns to Across x Along. Floating after an accepted resize,
    // it is FloatAlong wide and twice Across high. Otherwise it is Along x Across, so 60 x 20
    // floats as 68 x 43 inside a 4-pixel border and 15-pixel caption.
    QSize ArrangeControls(bool, BarOrientation, TDock* DockingTo) override
    {
        const BarOrientation o = DockingTo ? DockingTo->Orientation() : BarOrientation::Floating;
        if (o == BarOrientation::Vertical)
            return QSize(Across, Along);
        if (o == BarOrientation::Floating && FloatAlong > 0)
            return QSize(FloatAlong, Across * 2);
        return QSize(Along, Across);
    }
    // As toolbars: no standard alignment, no corners, no cursor clipping.
    void GetParams(bool& UseStandardAlign, bool& SizeFromCorners, bool& ClipCursorWhileSizing) override
    {
        UseStandardAlign = SizeFromCorners = ClipCursorWhileSizing = false;
    }
    void BeginSizing(int Edge) override { Edges.push_back(Edge); }
    void SizingStep(QRect& NewRect, const QRect&) override
    {
        // Trace: a 115-wide rectangle with 4 + 4 frame leaves 107, which snaps down to 100 and
        // gives width 108 and height 40 + 19 + 4 = 63. The floor of 20 keeps at least one step.
        const QMargins m = NonClientSize();
        const int client = std::max(20, (NewRect.width() - m.left() - m.right()) / 20 * 20);
        PendingAlong = client;
        NewRect.setWidth(client + m.left() + m.right());
        NewRect.setHeight(Across * 2 + m.top() + m.bottom());
    }
    void EndSizing(bool Accept) override
    {
        if (Accept)
            FloatAlong = PendingAlong;
    }
};

// The form: docks on all four sides around a plain middle.
struct Gallery
{
    // The docks are children of the form, so destroying the form destroys them and any bars docked
    // in them.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    TDock* top;
    TDock* bottom;
    TDock* left;
    TDock* right;

    // Vertical layout: top dock, then left dock, stretch and right dock in one row, then bottom
    // dock. The empty side docks take no width, so the top dock spans the whole 500-pixel form.
    Gallery()
    {
        form->setObjectName(QStringLiteral("Gallery"));
        auto* outer = new QVBoxLayout(form.get());
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        top = new TDock(form.get(), dpTop);
        bottom = new TDock(form.get(), dpBottom);
        left = new TDock(form.get(), dpLeft);
        right = new TDock(form.get(), dpRight);
        auto* middle = new QHBoxLayout;
        middle->setSpacing(0);
        middle->addWidget(left);
        middle->addStretch(1);
        middle->addWidget(right);
        outer->addWidget(top);
        outer->addLayout(middle, 1);
        outer->addWidget(bottom);
        form->setGeometry(100, 100, 500, 350);
    }

    void show()
    {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        settle();
    }

    // Runs the event loop three times, so events posted while one pass is handled are handled too.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

class ToolWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The probe reads active when it is called, so a test can change the answer and then call
        // NotifyApplicationActivation.
        SetApplicationActiveProbe([this] { return active; });
    }
    void TearDown() override { SetApplicationActiveProbe(nullptr); }

    bool active = true;
};

// Point of a widget in the form window, where the test's mouse acts.
QPoint inForm(QWidget* w, QPoint local)
{
    // The tests send mouse events to the form, so points must be given in the form's coordinates.
    return w->mapTo(w->window(), local);
}

// A drag as the user does it: press, a few moves, release.
void drag(QWidget* window, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mousePress(window, Qt::LeftButton, mods, from);
    // The steps use integer division, so the third move goes to exactly to whatever the remainder.
    const QPoint step = (to - from) / 3;
    QTest::mouseMove(window, from + step);
    QTest::mouseMove(window, from + step * 2);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, mods, to);
    Gallery::settle();
}

// Each misuse throws EInvalidOperation with a fixed message. The failed position change leaves the
// dock at dpTop, and the orphan's error names it by object name.
TEST(Dock, PlacementErrorsNameTheComponent)
{
    QWidget form;
    TDock dock(&form);
    try {
        TDock inner(&dock);
        FAIL() << "a dock inside a dock";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "A TDock control cannot be placed inside a tool window or another TDock");
    }
    TestBar bar(&dock);
    bar.FinishLoading();
    try {
        dock.setPosition(dpLeft);
        FAIL() << "position changed under a bar";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot change Position of a TDock if it already contains controls");
    }
    EXPECT_EQ(dock.Position(), dpTop);
    QWidget panel(&form);
    try {
        TestBar misplaced(&panel);
        FAIL() << "a bar on a plain panel";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "A tool window can only be placed on a TDock or directly on the form");
    }
    TestBar orphan(nullptr);
    orphan.setObjectName(QStringLiteral("Pasek1"));
    orphan.FinishLoading();
    try {
        orphan.setDockedTo(nullptr);
        FAIL() << "floated without a form";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Control 'Pasek1' has no parent window");
    }
    EXPECT_EQ(dock.Version(), QStringLiteral("Toolbar version 1.0"));
    EXPECT_EQ(bar.Version(), QStringLiteral("Toolbar version 1.0"));
}

TEST_F(ToolWindowTest, DockThicknessFollowsItsRows)
{
    Gallery g;
    g.show();
    EXPECT_EQ(g.top->height(), 0);
    g.top->setFixAlign(true);
    EXPECT_EQ(g.top->height(), 1);
    // The main window's case: a 39-pixel button in a dock without dragging.
    g.top->setAllowDrag(false);
    g.top->setLimitToOneRow(true);
    // 633 along and 39 across with a 2-pixel frame make the bar 637 x 43, the height the dock
    // takes. The bound lines at 840 add 1 above and 1 below, moving the bar to y 1. Once the bar
    // is hidden, only FixAlign's 1 pixel remains.
    auto* bar = new TestBar(g.top, 633, 39);
    bar->setBorderStyle(bsNone);
    bar->FinishLoading();
    Gallery::settle();
    EXPECT_EQ(g.top->height(), 43);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 637, 43));
    EXPECT_EQ(bar->ClientOrigin(), QPoint(2, 2));
    g.top->setBoundLines(blTop | blBottom);
    Gallery::settle();
    EXPECT_EQ(g.top->height(), 45);
    EXPECT_EQ(bar->geometry(), QRect(0, 1, 637, 43));
    bar->hide();
    Gallery::settle();
    EXPECT_EQ(g.top->height(), 1);
}

TEST_F(ToolWindowTest, BottomDockGrowsUpwards)
{
    Gallery g;
    auto* first = new TestBar(g.bottom);
    first->FinishLoading();
    g.show();
    const int bottomEdge = g.bottom->geometry().bottom();
    // A 20-across bar makes the row 24 thick. The second bar in row 1 adds 30 + 4 and sits under
    // the first at y 24, and the dock keeps its bottom edge, so it grows upward.
    EXPECT_EQ(g.bottom->height(), 4 + 20);
    auto* second = new TestBar(g.bottom, 60, 30);
    second->setDockRow(1);
    second->FinishLoading();
    second->show();
    Gallery::settle();
    EXPECT_EQ(g.bottom->height(), 24 + 34);
    EXPECT_EQ(g.bottom->geometry().bottom(), bottomEdge);
    EXPECT_EQ(second->geometry().top(), 24);
}

TEST_F(ToolWindowTest, ShrinkingPushesBarsInAndWideningBringsThemBack)
{
    Gallery g;
    auto* a = new TestBar(g.top, 100);
    auto* b = new TestBar(g.top, 100);
    a->FinishLoading();
    b->FinishLoading();
    b->setDockPos(300);
    g.show();
    // 100 along plus a 13-pixel frame with the handle.
    EXPECT_EQ(b->x(), 300);
    g.form->resize(250, 350);
    Gallery::settle();
    // The form shrinks to 250, so b is pulled in to end at the edge: 250 - 113 = 137. Its stored
    // DockPos keeps 300, which brings it back once the form is wide again.
    EXPECT_EQ(b->x(), 250 - 113);
    EXPECT_EQ(b->DockPos(), 300);
    g.form->resize(500, 350);
    Gallery::settle();
    EXPECT_EQ(b->x(), 300);
}

TEST_F(ToolWindowTest, BarInDockWithoutDraggingHasPlainFrameAndIgnoresPresses)
{
    Gallery g;
    g.top->setAllowDrag(false);
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    // With dragging off the frame is 2 all round, so (1, 5) is frame. Neither the press nor the
    // double click there starts a drag or floats the bar.
    EXPECT_EQ(bar->NonClientSize(), QMargins(2, 2, 2, 2));
    const QRect before = bar->geometry();
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, inForm(bar, QPoint(1, 5)));
    EXPECT_FALSE(bar->Dragging());
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, inForm(bar, QPoint(1, 5)));
    QTest::mouseDClick(g.form.get(), Qt::LeftButton, {}, inForm(bar, QPoint(1, 5)));
    Gallery::settle();
    EXPECT_EQ(bar->DockedTo(), g.top);
    EXPECT_EQ(bar->geometry(), before);
}

// Mouse events as strings: kind, button, point in client coordinates.
struct MouseLog
{
    std::vector<std::string> events;

    static std::string text(const char* kind, int buttons, QPoint p)
    {
        return std::string(kind) + " " + std::to_string(buttons) + " " + std::to_string(p.x()) + ","
            + std::to_string(p.y());
    }
    template <class T> void watch(T* w)
    {
        QObject::connect(w, &T::MouseDown, [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
            events.push_back(text("down", b, p));
        });
        QObject::connect(w, &T::MouseMove, [this](Qt::MouseButtons b, Qt::KeyboardModifiers, QPoint p) {
            events.push_back(text("move", b, p));
        });
        QObject::connect(w, &T::MouseUp, [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
            events.push_back(text("up", b, p));
        });
    }
};

TEST_F(ToolWindowTest, BarInDockWithoutDraggingReportsPressesOnItsFrameAsClient)
{
    Gallery g;
    g.top->setAllowDrag(false);
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    MouseLog log;
    log.watch(bar);
    // The frame is 2 pixels: (1, 5) of the bar is (-1, 3) of its client area.
    QTest::mouseMove(g.form.get(), inForm(bar, QPoint(30, 10)));
    QTest::mouseMove(g.form.get(), inForm(bar, QPoint(1, 5)));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, inForm(bar, QPoint(1, 5)));
    QTest::mouseMove(g.form.get(), inForm(bar, QPoint(200, 100))); // held: still the bar's
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, inForm(bar, QPoint(200, 100)));
    QTest::mouseMove(g.form.get(), inForm(bar, QPoint(200, 101))); // free: no longer
    // The moves before the press report no buttons. The move while held is reported even far
    // outside the bar, at 200 - 2 and 100 - 2, and nothing comes after the release.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"move 0 28,8", "move 0 -1,3", "down 1 -1,3", "move 1 198,98", "up 1 198,98"}));
}

struct FloatingPressCase
{
    std::string name;
    Qt::MouseButton button;
    QPoint at; // in the floating bar, 68 x 43: border 4, caption 15
    std::vector<std::string> events;
};

class FloatingPresses : public ToolWindowTest, public ::testing::WithParamInterface<FloatingPressCase>
{
};

// The bar floats at (200, 200) as 68 x 43 with its client at (4, 19), so points are reported less
// that origin, for example (10, 25) as 6,6 and (20, 8) as 16,-11.
TEST_P(FloatingPresses, OnlyTheClientAndCaptionReport)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    bar->setFloatingPosition(QPoint(200, 200));
    bar->setDockedTo(nullptr);
    Gallery::settle();
    ASSERT_EQ(bar->geometry(), QRect(200, 200, 68, 43));
    ASSERT_EQ(bar->ClientOrigin(), QPoint(4, 19));
    QTest::mouseMove(bar, GetParam().at);
    MouseLog log;
    log.watch(bar);
    QTest::mousePress(bar, GetParam().button, {}, GetParam().at);
    QTest::mouseRelease(bar, GetParam().button, {}, GetParam().at);
    Gallery::settle();
    EXPECT_EQ(log.events, GetParam().events);
    EXPECT_FALSE(bar->Dragging());
    EXPECT_FALSE(bar->Resizing());
}

// The right border's zone starts at 68 - 5 = 63 and the close button sits near the top-right, so
// presses at (63, 25) and (60, 10) are handled by the frame. Neither of them produces a mouse
// signal with either button.
INSTANTIATE_TEST_SUITE_P(
    ToolWindow, FloatingPresses,
    ::testing::Values(FloatingPressCase{"Client", Qt::LeftButton, QPoint(10, 25), {"down 1 6,6"}},
                      // The drag begun by the press takes its release.
                      FloatingPressCase{"CaptionStartsADrag", Qt::LeftButton, QPoint(20, 8), {"down 1 16,-11"}},
                      FloatingPressCase{
                          "RightOnCaption", Qt::RightButton, QPoint(20, 8), {"down 2 16,-11", "up 2 16,-11"}},
                      FloatingPressCase{"RightEdgeResizes", Qt::LeftButton, QPoint(63, 25), {}},
                      FloatingPressCase{"RightOnRightEdge", Qt::RightButton, QPoint(63, 25), {}},
                      FloatingPressCase{"CloseButton", Qt::LeftButton, QPoint(60, 10), {}}),
    [](const auto& row) { return row.param.name; });

TEST_F(ToolWindowTest, DockReportsTheMouseOverItsClientArea)
{
    Gallery g;
    g.left->setBoundLines(blLeft | blTop);
    auto* bar = new TestBar(g.left);
    bar->FinishLoading();
    g.show();
    // The left bound line and the 4-pixel frame around the 20-across bar make 25.
    ASSERT_EQ(g.left->width(), 1 + 20 + 4);
    MouseLog log;
    log.watch(g.left);
    const QPoint below(10, bar->geometry().bottom() + 50);
    QTest::mouseMove(g.form.get(), inForm(g.left, below));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, inForm(g.left, below));
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, inForm(g.left, below));
    // The bound line on the left is frame.
    QTest::mouseMove(g.form.get(), inForm(g.left, QPoint(0, below.y())));
    QTest::mousePress(g.form.get(), Qt::RightButton, {}, inForm(g.left, QPoint(0, below.y())));
    QTest::mouseRelease(g.form.get(), Qt::RightButton, {}, inForm(g.left, QPoint(0, below.y())));
    // The left and top bound lines shift the dock's client area by one pixel, so (10, y) is
    // reported as (9, y - 1). The right click on the line at x 0 adds nothing to the log.
    const std::string at = "9," + std::to_string(below.y() - 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"move 0 " + at, "down 1 " + at, "up 1 " + at}));
}

TEST_F(ToolWindowTest, DockingToTheSameDockChangesNothing)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    QSignalSpy changing(bar, &TCustomToolWindow::DockChanging);
    QSignalSpy changed(bar, &TCustomToolWindow::DockChanged);
    const QRect before = bar->geometry();
    // Docking into the dock the bar is already in sends neither signal and moves nothing.
    bar->setDockedTo(g.top);
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar->geometry(), before);
}

TEST_F(ToolWindowTest, ChangesOfDockAnnounceThemselvesInOrder)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    std::vector<std::string> events;
    QObject::connect(bar, &TCustomToolWindow::DockChanging, [&] { events.push_back("Changing"); });
    QObject::connect(bar, &TCustomToolWindow::DockChangingEx, [&](TDock* d) {
        events.push_back(d == g.left ? "ChangingEx(left)" : d ? "ChangingEx(?)" : "ChangingEx(none)");
    });
    QObject::connect(bar, &TCustomToolWindow::Recreating, [&] { events.push_back("Recreating"); });
    QObject::connect(bar, &TCustomToolWindow::DockChangingHidden, [&] { events.push_back("Hidden"); });
    QObject::connect(bar, &TCustomToolWindow::Moved, [&] { events.push_back("Move"); });
    QObject::connect(bar, &TCustomToolWindow::Recreated, [&] { events.push_back("Recreated"); });
    QObject::connect(bar, &TCustomToolWindow::DockChanged, [&] { events.push_back("Changed"); });
    bar->setDockedTo(g.left);
    // Moving to a dock announces Changing, then ChangingEx with the new dock, then Recreating,
    // Hidden, Move and Recreated, and finally Changed.
    const std::vector<std::string> toLeft{"Changing", "ChangingEx(left)", "Recreating", "Hidden",
                                          "Move",     "Recreated",        "Changed"};
    EXPECT_EQ(events, toLeft);
    EXPECT_EQ(bar->parentWidget(), g.left);
    EXPECT_EQ(bar->LastDock(), g.left);
    Gallery::settle();
    // A left dock holds the bar as a column: across 20 + 4, along 60 + 13.
    EXPECT_EQ(bar->size(), QSize(24, 73));
    EXPECT_EQ(g.left->width(), 24);
    EXPECT_EQ(g.top->height(), 0);
    events.clear();
    // Floating announces ChangingEx with no dock and turns the bar into a top-level window.
    // LastDock keeps the dock it left, for a later return.
    bar->setDockedTo(nullptr);
    EXPECT_EQ(events.front(), "Changing");
    EXPECT_EQ(events[1], "ChangingEx(none)");
    EXPECT_EQ(events.back(), "Changed");
    EXPECT_TRUE(bar->Floating());
    EXPECT_TRUE(bar->isWindow());
    EXPECT_EQ(bar->LastDock(), g.left);
    EXPECT_EQ(g.left->width(), 0);
}

TEST_F(ToolWindowTest, DragOutOfADockFloatsTheBarWhereTheOutlineWas)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    const QPoint handle = inForm(bar, QPoint(5, 10));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, handle);
    ASSERT_TRUE(bar->Dragging());
    QTest::mouseMove(g.form.get(), handle + QPoint(60, 60));
    QTest::mouseMove(g.form.get(), handle + QPoint(120, 150));
    EXPECT_EQ(bar->DragTarget(), nullptr);
    // Floating: 60 + 8 wide, 20 + 23 high; grabbed at (5, 10) of 73 x 24.
    const QRect outline = bar->DragOutlineRect();
    EXPECT_EQ(outline.size(), QSize(68, 43));
    const QPoint cursor = g.form->mapToGlobal(handle + QPoint(120, 150));
    // Floating outline 68 x 43. The grab (5, 10) of the 73 x 24 docked bar scales by the sizes
    // less one: 67 * 5 / 72 = 4 and 42 * 10 / 23 = 18, so the outline's top-left is the cursor
    // less (4, 18).
    EXPECT_EQ(outline.topLeft(), cursor - QPoint(67 * 5 / 72, 42 * 10 / 23));
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, handle + QPoint(120, 150));
    Gallery::settle();
    EXPECT_FALSE(bar->Dragging());
    EXPECT_TRUE(bar->Floating());
    EXPECT_TRUE(bar->isWindow());
    EXPECT_EQ(bar->parentWidget(), g.form.get());
    EXPECT_EQ(bar->geometry(), outline);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(g.top->height(), 0);
    EXPECT_EQ(bar->LastDock(), g.top);
}

TEST_F(ToolWindowTest, FloatingBarMovesAndDocksIntoTheLeftDock)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    bar->setFloatingPosition(QPoint(300, 250));
    bar->setDockedTo(nullptr);
    Gallery::settle();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(300, 250, 68, 43));
    // Move it by its caption.
    drag(bar, QPoint(10, 8), QPoint(40, 28));
    EXPECT_TRUE(bar->Floating());
    // A caption drag by (30, 20) moves the floating bar by the same amount, from (300, 250) to
    // (330, 270).
    EXPECT_EQ(bar->geometry(), QRect(330, 270, 68, 43));
    // Now over the empty left dock: the outline takes the column's size.
    const QPoint grab(10, 8);
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    // The target is the left dock's point (0, 100), expressed in the floating bar's own
    // coordinates because the mouse events go to the bar.
    const QPoint target = g.left->mapToGlobal(QPoint(0, 100)) - bar->pos();
    QTest::mouseMove(bar, grab + (target - grab) / 2);
    QTest::mouseMove(bar, target);
    EXPECT_EQ(bar->DragTarget(), g.left);
    EXPECT_EQ(bar->DragOutlineRect().size(), QSize(24, 73));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, target);
    Gallery::settle();
    EXPECT_FALSE(bar->Floating());
    EXPECT_EQ(bar->DockedTo(), g.left);
    EXPECT_EQ(bar->parentWidget(), g.left);
    EXPECT_EQ(g.left->width(), 24);
    EXPECT_EQ(bar->size(), QSize(24, 73));
    // Dropped where the outline's top was.
    const int outlineTop = g.left->mapToGlobal(QPoint(0, 100)).y() - 72 * 8 / 42;
    EXPECT_EQ(bar->DockPos(), outlineTop - g.left->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_EQ(bar->y(), bar->DockPos());
}

TEST_F(ToolWindowTest, EscapeCancelsAndCtrlNeverDocks)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    const QRect before = bar->geometry();
    const QPoint handle = inForm(bar, QPoint(5, 10));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(g.form.get(), handle + QPoint(50, 150));
    // Escape ends the drag at once; the later release changes nothing and the bar keeps its old
    // place.
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_FALSE(bar->Dragging());
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, handle + QPoint(50, 150));
    Gallery::settle();
    EXPECT_EQ(bar->DockedTo(), g.top);
    EXPECT_EQ(bar->geometry(), before);

    // Over the bottom dock with Ctrl held: floating outline; Ctrl let go
    // during the drag: the dock takes it at once.
    const QPoint overBottom = g.bottom->mapTo(g.form.get(), QPoint(30, 0));
    QTest::mousePress(g.form.get(), Qt::LeftButton, Qt::ControlModifier, handle);
    QTest::keyPress(bar, Qt::Key_Control);
    QTest::mouseMove(g.form.get(), overBottom);
    // Holding Ctrl keeps the floating outline even over the bottom dock. Releasing the key
    // re-targets the drag with no mouse move, and the drop docks the bar there as a 24-pixel row.
    EXPECT_EQ(bar->DragTarget(), nullptr);
    EXPECT_EQ(bar->DragOutlineRect().size(), QSize(68, 43));
    QTest::keyRelease(bar, Qt::Key_Control);
    EXPECT_EQ(bar->DragTarget(), g.bottom);
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, overBottom);
    Gallery::settle();
    EXPECT_EQ(bar->DockedTo(), g.bottom);
    EXPECT_EQ(g.bottom->height(), 24);
}

TEST_F(ToolWindowTest, BarThatCannotFloatStaysWhenDroppedAway)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->setDockMode(dmCannotFloat);
    bar->FinishLoading();
    g.show();
    const QRect before = bar->geometry();
    const QPoint handle = inForm(bar, QPoint(5, 10));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(g.form.get(), handle + QPoint(200, 150));
    // A bar that cannot float gets no outline away from the docks and shows the forbidden cursor.
    // After the release the cursor override is gone and the bar is back where it was.
    EXPECT_TRUE(bar->DragOutlineRect().isNull());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, handle + QPoint(200, 150));
    Gallery::settle();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bar->DockedTo(), g.top);
    EXPECT_EQ(bar->geometry(), before);
}

TEST_F(ToolWindowTest, DropBetweenRowsOpensANewRowAndFullSizeBarsGetTheirOwn)
{
    Gallery g;
    auto* a = new TestBar(g.top);
    auto* b = new TestBar(g.top);
    a->FinishLoading();
    b->FinishLoading();
    g.show();
    // Equal rows: the later bar, still at -1, comes first.
    ASSERT_EQ(b->x(), 0);
    ASSERT_EQ(a->x(), 73);
    // a dropped low in the dock's only row, at its bottom edge: a new row
    // below.
    const QPoint handle = inForm(a, QPoint(5, 10));
    // a's handle is at 78 in the form and is moved to 18, so with the grab at 5 the bar lands at
    // 13. At 10 + 12 = 22 the cursor is within the last 5 pixels of row 0 (0..23), which opens row
    // 1 below.
    drag(g.form.get(), handle, handle + QPoint(-60, 12));
    EXPECT_EQ(a->DockRow(), 1);
    EXPECT_EQ(b->DockRow(), 0);
    EXPECT_EQ(g.top->height(), 48);
    EXPECT_EQ(a->geometry(), QRect(13, 24, 73, 24));
    // A full-size bar dropped into b's row opens a row of its own below it.
    auto* full = new TestBar(g.bottom);
    full->setFullSize(true);
    full->FinishLoading();
    full->show();
    Gallery::settle();
    EXPECT_EQ(full->width(), g.bottom->width());
    const QPoint fullHandle = inForm(full, QPoint(5, 10));
    // Dropped into b's row, the full-size bar takes row 1 for itself, spanning the dock's width,
    // and a moves on to row 2.
    const QPoint intoRow0 = inForm(b, QPoint(30, 12));
    drag(g.form.get(), fullHandle, intoRow0);
    EXPECT_EQ(full->DockedTo(), g.top);
    EXPECT_EQ(b->DockRow(), 0);
    EXPECT_EQ(full->DockRow(), 1);
    EXPECT_EQ(a->DockRow(), 2);
    EXPECT_EQ(full->geometry(), QRect(0, 24, g.top->width(), 24));
}

TEST_F(ToolWindowTest, DoubleClickFloatsAndReturnsToTheLastDock)
{
    Gallery g;
    auto* bar = new TestBar(g.right);
    bar->FinishLoading();
    g.show();
    // The double click floats the bar rather than starting a drag. A bar that never floated is
    // placed at the work area's top-left, and a double click on its caption returns it to the last
    // dock.
    QTest::mouseDClick(g.form.get(), Qt::LeftButton, {}, inForm(bar, QPoint(10, 5)));
    Gallery::settle();
    EXPECT_FALSE(bar->Dragging());
    ASSERT_TRUE(bar->Floating());
    // Never floated before: placed at the top-left of the work area.
    EXPECT_EQ(bar->pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(10, 8));
    Gallery::settle();
    EXPECT_EQ(bar->DockedTo(), g.right);
    EXPECT_EQ(g.right->width(), 24);
}

TEST_F(ToolWindowTest, FloatingBarResizesByItsEdgeInSteps)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    bar->setFloatingPosition(QPoint(200, 200));
    bar->setDockedTo(nullptr);
    Gallery::settle();
    ASSERT_EQ(bar->geometry(), QRect(200, 200, 68, 43));
    // The right edge zone: border 4, one pixel deeper.
    drag(bar, QPoint(63, 25), QPoint(63 + 47, 25));
    ASSERT_EQ(bar->Edges, std::vector<int>{1});
    // 68 + 47 = 115 wide: client 107, snapped to 100.
    EXPECT_EQ(bar->FloatAlong, 100);
    EXPECT_EQ(bar->geometry(), QRect(200, 200, 108, 63));
    // Dragging the left edge keeps the right edge.
    drag(bar, QPoint(1, 25), QPoint(41, 25));
    EXPECT_EQ(bar->Edges, (std::vector<int>{1, 0}));
    EXPECT_EQ(bar->FloatAlong, 60);
    EXPECT_EQ(bar->geometry(), QRect(240, 200, 68, 63));
    // Escape cancels a resize.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(63, 25));
    QTest::mouseMove(bar, QPoint(150, 25));
    ASSERT_TRUE(bar->Resizing());
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(150, 25));
    EXPECT_EQ(bar->FloatAlong, 60);
    EXPECT_EQ(bar->geometry(), QRect(240, 200, 68, 63));
}

TEST_F(ToolWindowTest, CloseButtonHidesUnlessTheQueryRefuses)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->setCloseButtonWhenDocked(true);
    bar->FinishLoading();
    g.show();
    // The docked close button makes the leading side 16 wide; (8, 7) of the bar falls on that
    // button.
    EXPECT_EQ(bar->NonClientSize(), QMargins(16, 2, 2, 2));
    bool allow = false;
    bar->OnCloseQuery = [&](TCustomToolWindow*, bool& canClose) { canClose = allow; };
    QSignalSpy closed(bar, &TCustomToolWindow::Close);
    const QPoint button = inForm(bar, QPoint(8, 7));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(bar->CloseButtonDown());
    // Leaving the button lets it up; coming back pushes it again.
    QTest::mouseMove(g.form.get(), button + QPoint(30, 0));
    // The button shows pressed only while the held mouse is over it. A release over it asks
    // OnCloseQuery first, and a refusal leaves the bar shown with no Close signal.
    EXPECT_FALSE(bar->CloseButtonDown());
    QTest::mouseMove(g.form.get(), button);
    EXPECT_TRUE(bar->CloseButtonDown());
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, button);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(bar->isVisible());
    allow = true;
    QTest::mouseClick(g.form.get(), Qt::LeftButton, {}, button);
    Gallery::settle();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(bar->isVisible());
    // Closing hides the bar, and the top dock, now without shown bars, shrinks to 0.
    EXPECT_EQ(g.top->height(), 0);

    // The floating caption's close button.
    bar->show();
    bar->setFloatingPosition(QPoint(200, 200));
    bar->setDockedTo(nullptr);
    Gallery::settle();
    ASSERT_TRUE(bar->isVisible());
    // The floating close button sits 8 from the bar's right edge within the caption row, and a
    // click there also goes through Close.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 8, 10));
    Gallery::settle();
    EXPECT_EQ(closed.count(), 2);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ToolWindowTest, FloatingBarFollowsItsFormAndTheApplication)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    bar->setDockedTo(nullptr);
    Gallery::settle();
    ASSERT_TRUE(bar->isVisible());
    g.form->showMinimized();
    Gallery::settle();
    // A floating bar hides while its form is minimised and comes back with it.
    EXPECT_FALSE(bar->isVisible());
    g.form->showNormal();
    Gallery::settle();
    EXPECT_TRUE(bar->isVisible());
    // Inactive application: hidden, or shown with an inactive caption.
    active = false;
    NotifyApplicationActivation(false);
    // With the application inactive the bar hides. With HideWhenInactive off it shows again with
    // an inactive caption, which clears once the application is active again.
    EXPECT_FALSE(bar->isVisible());
    bar->setHideWhenInactive(false);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->InactiveCaption());
    active = true;
    NotifyApplicationActivation(true);
    EXPECT_FALSE(bar->InactiveCaption());
}

TEST_F(ToolWindowTest, RequestDockMayRefuse)
{
    Gallery g;
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    g.bottom->OnRequestDock = [](TDock*, TCustomToolWindow*, bool& accept) { accept = false; };
    const QPoint handle = inForm(bar, QPoint(5, 10));
    QTest::mousePress(g.form.get(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(g.form.get(), g.bottom->mapTo(g.form.get(), QPoint(30, 0)));
    // OnRequestDock refuses, so the bottom dock is never a target. Escape then ends the drag, so
    // the release leaves the bar docked.
    EXPECT_EQ(bar->DragTarget(), nullptr);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::mouseRelease(g.form.get(), Qt::LeftButton, {}, handle);
}

struct PopupCase
{
    std::string name;
    bool barMenu;
    bool dockMenu;
    // Where the right click goes: on the bar's client, its button, the dock.
    enum { Bar, Button, Dock } where;
    enum { None, BarsMenu, DocksMenu } shows;
};

class Popups : public ToolWindowTest, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(Popups, RightClickShowsTheNearestMenu)
{
    Gallery g;
    auto* bar = new TestBar(g.top, 100, 30);
    auto* button = new TToolbarButton(bar);
    // The button sits 60 into the bar's client area, 30 square, to the right of the point used for
    // clicks on the bar itself.
    button->setGeometry(QRect(bar->ClientOrigin() + QPoint(60, 0), QSize(30, 30)));
    bar->FinishLoading();
    QMenu barMenu, dockMenu;
    barMenu.addAction(QStringLiteral("Ukryj pasek"));
    dockMenu.addAction(QStringLiteral("Pokaż paski"));
    if (GetParam().barMenu)
        bar->setPopupMenu(&barMenu);
    if (GetParam().dockMenu)
        g.top->setPopupMenu(&dockMenu);
    g.show();
    QPoint at;
    switch (GetParam().where) {
    case PopupCase::Bar:
        at = inForm(bar, bar->ClientOrigin() + QPoint(10, 10));
        break;
    case PopupCase::Button:
        at = inForm(button, QPoint(5, 5));
        break;
    case PopupCase::Dock:
        at = inForm(g.top, QPoint(g.top->width() - 20, 10));
        break;
    }
    // A click on the bar or on its button opens the bar's menu. A click on the dock opens the
    // dock's menu, and so does a click on a bar without one. With no menu set nothing opens, and
    // an open menu appears at the clicked point.
    QTest::mouseClick(g.form->windowHandle(), Qt::RightButton, {}, at);
    QWidget* shown = QApplication::activePopupWidget();
    QWidget* expected = GetParam().shows == PopupCase::BarsMenu ? static_cast<QWidget*>(&barMenu)
        : GetParam().shows == PopupCase::DocksMenu              ? static_cast<QWidget*>(&dockMenu)
                                                                : nullptr;
    EXPECT_EQ(shown, expected);
    if (shown) {
        EXPECT_EQ(shown->pos(), g.form->mapToGlobal(at));
        shown->close();
    }
}

INSTANTIATE_TEST_SUITE_P(ToolWindow, Popups,
                         ::testing::Values(PopupCase{"OnTheBar", true, true, PopupCase::Bar, PopupCase::BarsMenu},
                                           PopupCase{"OnItsButton", true, true, PopupCase::Button, PopupCase::BarsMenu},
                                           PopupCase{"OnTheDock", true, true, PopupCase::Dock, PopupCase::DocksMenu},
                                           PopupCase{"BarWithoutMenu", false, true, PopupCase::Bar,
                                                     PopupCase::DocksMenu},
                                           PopupCase{"NoMenuAtAll", false, false, PopupCase::Button, PopupCase::None}),
                         [](const auto& row) { return row.param.name; });

TEST_F(ToolWindowTest, MenuThatWentIsNotShown)
{
    Gallery g;
    auto* bar = new TestBar(g.top, 100, 30);
    bar->FinishLoading();
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("Ukryj pasek"));
    bar->setPopupMenu(menu);
    g.top->setPopupMenu(menu);
    delete menu;
    // Deleting the menu clears both references, so the right click later opens nothing.
    EXPECT_EQ(bar->PopupMenu(), nullptr);
    EXPECT_EQ(g.top->PopupMenu(), nullptr);
    g.show();
    QTest::mouseClick(g.form->windowHandle(), Qt::RightButton, {}, inForm(bar, bar->ClientOrigin() + QPoint(5, 5)));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ToolWindowTest, DockBackgroundContinuesIntoItsBars)
{
    Gallery g;
    // A 5 x 3 tile with every pixel different shows any origin error.
    QImage tile(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            tile.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    g.top->setBackground(QPixmap::fromImage(tile));
    g.top->setColor(Qt::white);
    auto* bar = new TestBar(g.top, 100, 30);
    bar->setBorderStyle(bsNone);
    bar->setColor(QColor(0, 58, 130));
    bar->FinishLoading();
    g.show();
    const QImage shot = g.form->grab().toImage();
    const QPoint barAt = bar->mapTo(g.form.get(), QPoint(0, 0));
    // The ring in the bar's colour, the rest the dock's pattern.
    EXPECT_EQ(shot.pixel(barAt), qRgb(0, 58, 130));
    EXPECT_EQ(shot.pixel(barAt + QPoint(bar->width() - 1, 5)), qRgb(0, 58, 130));
    for (const QPoint p :
         {barAt + QPoint(1, 1), barAt + QPoint(30, 15), barAt + QPoint(3, 20), QPoint(g.top->width() - 3, 10)}) {
        const QPoint inDock = p - g.top->pos();
        const QPoint inParent = g.top->mapTo(g.form.get(), inDock);
        // The expected pixel is the tile indexed by the point's place in the form, modulo 5 and 3.
        // This shows the dock's pattern running on across the bar's client area and the empty dock
        // with no seam or shift.
        EXPECT_EQ(shot.pixel(p), tile.pixel(inParent.x() % 5, inParent.y() % 3)) << p.x() << "," << p.y();
    }
}

} // namespace

namespace {

TEST_F(ToolWindowTest, DockedFrameShowsTheHandleLinesAndBoundLines)
{
    Gallery g;
    g.top->setBoundLines(blTop | blBottom);
    auto* bar = new TestBar(g.top, 60, 20);
    bar->setColor(QColor(10, 20, 30));
    bar->FinishLoading();
    g.show();
    const QPalette pal = QApplication::palette();
    const QRgb light = pal.color(QPalette::Light).rgb();
    const QRgb dark = pal.color(QPalette::Dark).rgb();
    const QRgb face = pal.color(QPalette::Button).rgb();
    const QRgb own = qRgb(10, 20, 30);
    const QImage img = bar->grab().toImage();
    const int h = bar->height();
    // A 20-across bar plus its 2-pixel frame above and below.
    ASSERT_EQ(h, 24);
    // The thin raised edge, its top-right and bottom-left corners dark.
    EXPECT_EQ(img.pixel(0, 0), light);
    EXPECT_EQ(img.pixel(0, h - 2), light);
    EXPECT_EQ(img.pixel(bar->width() - 1, 0), dark);
    EXPECT_EQ(img.pixel(0, h - 1), dark);
    // The strip around the lines in the bar's colour.
    EXPECT_EQ(img.pixel(1, 1), own);
    EXPECT_EQ(img.pixel(2, 10), own);
    EXPECT_EQ(img.pixel(3, 10), own);
    EXPECT_EQ(img.pixel(10, 10), own);
    // Two lines three wide at 4 and 7, from 2 down to the client's bottom.
    for (int x : {4, 7}) {
        EXPECT_EQ(img.pixel(x, 2), light) << x;
        EXPECT_EQ(img.pixel(x, 10), light) << x;
        EXPECT_EQ(img.pixel(x + 1, 10), face) << x;
        EXPECT_EQ(img.pixel(x + 2, 2), dark) << x;
        EXPECT_EQ(img.pixel(x + 1, h - 3), dark) << x;
        // The highlight pixel at the line's bottom-left.
        EXPECT_EQ(img.pixel(x, h - 3), light) << x;
        EXPECT_EQ(img.pixel(x, h - 2), own) << x;
    }
    const QImage dock = g.top->grab().toImage();
    // The dock's top bound line is dark and its bottom one is light.
    EXPECT_EQ(dock.pixel(200, 0), dark);
    EXPECT_EQ(dock.pixel(200, g.top->height() - 1), light);
}

TEST_F(ToolWindowTest, TransparentBackgroundShowsTheDockColour)
{
    Gallery g;
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(1, 2, 3));
    tile.setPixel(1, 0, qRgb(9, 9, 9));
    // The bottom-left pixel's colour counts as transparent. It also occupies (1, 0), so every
    // odd-parity pixel of the pattern has that colour.
    tile.setPixel(0, 1, qRgb(9, 9, 9)); // bottom-left: the transparent colour
    tile.setPixel(1, 1, qRgb(1, 2, 3));
    g.top->setBackground(QPixmap::fromImage(tile));
    g.top->setColor(QColor(200, 100, 50));
    auto* bar = new TestBar(g.top);
    bar->FinishLoading();
    g.show();
    QImage shot = g.top->grab().toImage();
    const QPoint at(300, 10);
    // Points with an even x + y show (1, 2, 3) and the others (9, 9, 9). Once transparency is on,
    // the latter show the dock's own colour, and the neighbour one pixel to the right has the
    // opposite parity.
    const bool even = (at.x() + at.y()) % 2 == 0;
    EXPECT_EQ(shot.pixel(at), even ? qRgb(1, 2, 3) : qRgb(9, 9, 9));
    g.top->setBackgroundTransparent(true);
    shot = g.top->grab().toImage();
    EXPECT_EQ(shot.pixel(at), even ? qRgb(1, 2, 3) : qRgb(200, 100, 50));
    EXPECT_EQ(shot.pixel(at + QPoint(1, 0)), even ? qRgb(200, 100, 50) : qRgb(1, 2, 3));
}

} // namespace

namespace {

TEST_F(ToolWindowTest, ButtonsLearnWhereTheirBarIsDocked)
{
    Gallery g;
    auto* bar = new TestBar(g.left);
    auto* button = new TToolbarButton(bar);
    bar->FinishLoading();
    g.show();
    ASSERT_TRUE(DockPositionQuery);
    // The query answers 2 for a left dock and 1 for the bottom one. It answers 4 for a floating
    // bar, and also for a widget that is not on any bar.
    EXPECT_EQ(DockPositionQuery(button), 2);
    bar->setDockedTo(g.bottom);
    EXPECT_EQ(DockPositionQuery(button), 1);
    bar->setDockedTo(nullptr);
    EXPECT_EQ(DockPositionQuery(button), 4);
    QWidget loose;
    EXPECT_EQ(DockPositionQuery(&loose), 4);
}

} // namespace

namespace {

TEST_F(ToolWindowTest, ADockThatGoesLeavesNoBarPointingAtIt)
{
    Gallery g;
    auto* bar = new TestBar(g.right);
    bar->FinishLoading();
    bar->setDefaultDock(g.left);
    g.show();
    bar->setDockedTo(nullptr);
    Gallery::settle();
    ASSERT_EQ(bar->LastDock(), g.right);
    delete g.right;
    delete g.left;
    // Deleting the docks clears both references the floating bar held, so the double click has no
    // dock to go back to and the bar stays floating.
    EXPECT_EQ(bar->LastDock(), nullptr);
    EXPECT_EQ(bar->DefaultDock(), nullptr);
    // With neither dock left, a double click on the floating bar does
    // nothing.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(10, 8));
    Gallery::settle();
    EXPECT_TRUE(bar->Floating());
    // A docked bar whose dock goes is destroyed with it.
    QPointer<TestBar> docked = new TestBar(g.top);
    docked->FinishLoading();
    delete g.top;
    // A bar docked in a deleted dock is destroyed as its child, as the QPointer going null shows.
    EXPECT_TRUE(docked.isNull());
}

} // namespace
