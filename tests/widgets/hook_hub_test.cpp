// Which events reach which registered callbacks, and how long the
// application-wide filter stays.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/hook_hub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds one call made to a callback: its kind, its window and its first parameter. The fourth
// parameter is dropped.
struct Call
{
    HookKind Kind;
    QObject* Window;
    qintptr WParam;
};

// calls is global because the callbacks are plain functions with no context argument. SetUp clears
// it, and tests clear it again right before the action they measure.
std::vector<Call> calls;

// The callback that tests register; it only logs each call into calls.
void recorder(HookKind kind, QObject* window, qintptr wParam, qintptr)
{
    calls.push_back({kind, window, wParam});
}

// Counts the logged calls of the given kind. Each comparison adds as 0 or 1.
int count(HookKind kind)
{
    int n = 0;
    for (const Call& c : calls)
        n += c.Kind == kind;
    return n;
}

// Shows a top-level window with one child. Waiting for the window to be exposed makes sure the
// window handle exists and takes simulated mouse input.
class HookHubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calls.clear();
        form = std::make_unique<QWidget>();
        form->resize(200, 100);
        child = new QWidget(form.get());
        child->setGeometry(10, 10, 50, 50);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        // Removes recorder until all three use counts are zero, whatever number of registrations a
        // test left behind, so none carries over into the next test.
        while (HookUseCount(0) + HookUseCount(1) + HookUseCount(2) > 0)
            RemoveHookProc(recorder);
    }

    std::unique_ptr<QWidget> form;
    QWidget* child = nullptr;
};

// One row gives the kinds to register, an action on the form or its child, the kind to count
// afterwards, and whether that kind must appear.
struct Source
{
    std::string name;
    HookKinds kinds;
    std::function<void(QWidget* form, QWidget* child)> act;
    HookKind expectedKind;
    bool called;
};

class HookSources : public HookHubTest, public ::testing::WithParamInterface<Source>
{
};

TEST_P(HookSources, ReachOnlyTheirKinds)
{
    const Source& s = GetParam();
    // calls is cleared after registering, so only calls caused by the action are counted.
    AddHookProc(recorder, s.kinds);
    calls.clear();
    s.act(form.get(), child);
    // A row that expects calls asks for at least one, since a single move or window change may
    // report more than once. A row that expects none asks for zero.
    if (s.called)
        EXPECT_GE(count(s.expectedKind), 1);
    else
        EXPECT_EQ(count(s.expectedKind), 0);
}

// The masks are built with hookKind and combined with |; windowKinds registers two kinds together.
const HookKinds mouseOnly = hookKind(HookKind::MouseMove);
const HookKinds windowKinds = hookKind(HookKind::ActivateApp) | hookKind(HookKind::WindowPosChanged);

// Moves to two different points, so at least one event is a real change of cursor position.
void realMove(QWidget* form, QWidget*)
{
    QTest::mouseMove(form->windowHandle(), QPoint(100, 50));
    QTest::mouseMove(form->windowHandle(), QPoint(120, 60));
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, HookSources,
    ::testing::Values(
        Source{"ActivationSkipsMouseOnly", mouseOnly, [](QWidget*, QWidget*) { NotifyApplicationActivation(true); },
               HookKind::ActivateApp, false},
        Source{"ActivationReachesWindowKinds", windowKinds,
               [](QWidget*, QWidget*) { NotifyApplicationActivation(false); }, HookKind::ActivateApp, true},
        Source{"RealMouseMove", mouseOnly, realMove, HookKind::MouseMove, true},
        Source{"SentMouseMoveIsNotTheUsers", mouseOnly,
               [](QWidget*, QWidget* child) {
                   // The synthetic move goes straight to the child and then to the window handle
                   // through sendEvent. The row expects neither delivery to reach a MouseMove
                   // callback.
                   QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                   QCoreApplication::sendEvent(child, &e);
                   QCoreApplication::sendEvent(child->window()->windowHandle(), &e);
               },
               HookKind::MouseMove, false},
        Source{"FormMoved", windowKinds, [](QWidget* form, QWidget*) { form->move(form->pos() + QPoint(7, 3)); },
               HookKind::WindowPosChanged, true},
        Source{"FormHidden", windowKinds, [](QWidget* form, QWidget*) { form->hide(); }, HookKind::WindowPosChanged,
               true},
        Source{"FormMinimised", windowKinds, [](QWidget* form, QWidget*) { form->showMinimized(); },
               HookKind::WindowPosChanged, true},
        Source{"ChildMoveIsNoWindowMove", windowKinds,
               [](QWidget*, QWidget* child) { child->move(child->pos() + QPoint(3, 3)); }, HookKind::WindowPosChanged,
               false},
        Source{"MouseMoveSkipsWindowKinds", windowKinds, realMove, HookKind::MouseMove, false}),
    [](const auto& row) { return row.param.name; });

// Two moves to two different points must give exactly two MouseMove calls, no more.
TEST_F(HookHubTest, OneRealMoveIsOneCall)
{
    AddHookProc(recorder, mouseOnly);
    calls.clear();
    QTest::mouseMove(child->window()->windowHandle(), QPoint(20, 20));
    QTest::mouseMove(child->window()->windowHandle(), QPoint(30, 25));
    EXPECT_EQ(count(HookKind::MouseMove), 2);
}

// The same callback is registered twice, so HookInstalled(2) stays true until it has been removed
// twice. Mouse kinds alone never make HookInstalled(0) true.
TEST_F(HookHubTest, DoubleRegistrationStaysUntilRemovedTwice)
{
    AddHookProc(recorder, mouseOnly);
    AddHookProc(recorder, mouseOnly);
    EXPECT_TRUE(HookInstalled(2));
    EXPECT_FALSE(HookInstalled(0));

    RemoveHookProc(recorder);
    EXPECT_TRUE(HookInstalled(2));
    calls.clear();
    realMove(form.get(), child);
    EXPECT_GE(count(HookKind::MouseMove), 1);

    RemoveHookProc(recorder);
    EXPECT_FALSE(HookInstalled(2));
    calls.clear();
    realMove(form.get(), child);
    EXPECT_EQ(count(HookKind::MouseMove), 0);
}

// A second registration with other kinds must not leave a hook behind once
// both are removed, nor take another callback's hook away early.
void other(HookKind, QObject*, qintptr, qintptr) { }

// other and recorder both register mouse kinds, which makes HookUseCount(2) equal 2; recorder's
// window kinds raise HookUseCount(0) to 1. Removing recorder twice takes away both of its
// registrations and leaves only other's count.
TEST_F(HookHubTest, ReRegistrationWithOtherKindsKeepsCountsBalanced)
{
    AddHookProc(other, mouseOnly);
    AddHookProc(recorder, mouseOnly);
    AddHookProc(recorder, windowKinds);
    EXPECT_EQ(HookUseCount(2), 2);
    EXPECT_EQ(HookUseCount(0), 1);
    RemoveHookProc(recorder);
    RemoveHookProc(recorder);
    EXPECT_EQ(HookUseCount(0), 0);
    EXPECT_EQ(HookUseCount(2), 1);
    EXPECT_TRUE(HookInstalled(2));
    RemoveHookProc(other);
    EXPECT_FALSE(HookInstalled(2));
    RemoveHookProc(other); // not registered: nothing happens
    EXPECT_EQ(HookUseCount(2), 0);
}

// DestroyingWindow must be reported exactly once, carrying the deleted top-level's pointer. gone
// keeps only the address for the comparison and is never dereferenced.
TEST_F(HookHubTest, DestroyedTopLevelIsReported)
{
    AddHookProc(recorder, hookKind(HookKind::DestroyingWindow));
    auto* floating = new QWidget;
    floating->show();
    QObject* gone = floating;
    calls.clear();
    delete floating;
    ASSERT_EQ(count(HookKind::DestroyingWindow), 1);
    EXPECT_EQ(calls.front().Window, gone);
}

// Whatever the probe returns, IsApplicationActive returns. An empty function removes the probe.
TEST(ApplicationActive, ProbeStandsInForTheSystem)
{
    SetApplicationActiveProbe([] { return true; });
    EXPECT_TRUE(IsApplicationActive());
    SetApplicationActiveProbe([] { return false; });
    EXPECT_FALSE(IsApplicationActive());
    SetApplicationActiveProbe({});
}

} // namespace
