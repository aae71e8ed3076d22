// Components' private messages, self-release, background exceptions, timer.
#include "update/net/net_errors.h"
#include "update/net/net_wnd_control.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Upper bound in milliseconds for each qWaitFor below; a wait returns as soon as its condition
// holds.
constexpr int kWait = 30000;

// Records every message kind it handles and counts AbortComponent calls before passing the message
// on to the base handler; HandleBgException is made public so a test can call it directly.
class Probe : public TNetWndControl
{
public:
    using TNetWndControl::HandleBgException;
    std::vector<int> kinds;
    std::function<void(int)> onKind;
    int aborted = 0;

protected:
    void WndProc(NetEvent& msg) override
    {
        // The kind is logged before onKind runs, so it is recorded even when the handler throws or
        // releases the object.
        kinds.push_back(msg.Kind);
        QPointer<Probe> alive(this);
        if (onKind)
            onKind(msg.Kind);
        if (alive) // a handler may have released it in a nested loop
            TNetWndControl::WndProc(msg);
    }
    void AbortComponent() override { ++aborted; }
};

// Only 21 may arrive: the message queued for the deleted Probe must reach neither that Probe nor
// the next one.
TEST(NetWndControl, FreedComponentNeverGetsItsQueuedMessage)
{
    std::vector<int>* seen = nullptr;
    {
        auto* p = new Probe;
        seen = &p->kinds;
        p->PostToSelf(20);
        delete p;
    }
    (void)seen;
    Probe other;
    other.PostToSelf(21);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.kinds.empty(); }, kWait));
    EXPECT_EQ(other.kinds, std::vector<int>{21});
}

TEST(NetWndControl, RemovedKindIsDroppedOthersKeepOrder)
{
    Probe p;
    p.PostToSelf(20);
    p.PostToSelf(21);
    p.PostToSelf(20);
    // Trace: 20, 21, 20 are queued, and removing 20 leaves only 21. The 20 and 22 posted
    // afterwards stay, giving 21, 20, 22.
    p.RemovePosted(20);
    p.PostToSelf(20);
    p.PostToSelf(22);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.kinds.size() >= 3; }, kWait));
    // One more event pass lets any message that was wrongly kept arrive before the exact
    // comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.kinds, (std::vector<int>{21, 20, 22}));
}

TEST(NetWndControl, ReleaseFromInsideAHandlerAndANestedLoopFreesIt)
{
    QPointer<Probe> p = new Probe;
    p->onKind = [&](int kind) {
        if (kind != 20)
            return;
        p->Release();
        // A nested loop, as a synchronous wait runs: the release still happens.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    };
    p->PostToSelf(20);
    // The QPointer becomes null only once the Probe is deleted, after the handler and its nested
    // loop have returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, kWait));
}

TEST(NetWndControl, HandlerExceptionGoesToBgExceptionThenAbort)
{
    Probe p;
    std::string seen;
    p.OnBgException = [&](QObject* sender, const std::exception& e, bool& canClose) {
        EXPECT_EQ(sender, &p);
        EXPECT_TRUE(canClose);
        seen = e.what();
    };
    p.onKind = [](int) { throw ENetException("boom"); };
    p.PostToSelf(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, kWait));
    EXPECT_EQ(seen, "boom");
    // The exception reached OnBgException with canClose still true, so the abort ran once.
    EXPECT_EQ(p.aborted, 1);

    // CanClose cleared: no abort; a throwing event handler is swallowed.
    p.OnBgException = [](QObject*, const std::exception&, bool& canClose) { canClose = false; };
    p.HandleBgException(ENetException("x"));
    EXPECT_EQ(p.aborted, 1);
    p.OnBgException = [](QObject*, const std::exception&, bool&) { throw ENetException("again"); };
    EXPECT_NO_THROW(p.HandleBgException(ENetException("x")));
    // An OnBgException that throws still leads to the abort, so the count goes from 1 to 2.
    EXPECT_EQ(p.aborted, 2);
}

TEST(NetWndControl, ThreadDetachOnlyFromItsThread)
{
    Probe p;
    // Attaching while already attached throws. After ThreadDetach the object has no thread, and
    // ThreadAttach gives it the calling thread.
    EXPECT_THROW(p.ThreadAttach(), ENetException);
    p.ThreadDetach();
    EXPECT_EQ(p.thread(), nullptr);
    p.ThreadAttach();
    EXPECT_EQ(p.thread(), QThread::currentThread());
}

TEST(NetTimer, NeedsAnOwner)
{
    try {
        TNetTimer t(nullptr);
        FAIL();
    } catch (const ENetTimerException& e) {
        EXPECT_STREQ(e.what(), "Owner not assigned");
    }
}

TEST(NetTimer, TicksNeverCloserThanTheInterval)
{
    Probe owner;
    TNetTimer t(&owner);
    t.SetInterval(100);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> at;
    // The ticks come from the event loop that qWaitFor runs while waiting for five of them.
    t.SetOnTimer([&](QObject*) { at.push_back(clock.elapsed()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return at.size() >= 5; }, kWait));
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], 99) << i; // millisecond rounding of the two readings
}

TEST(NetTimer, EarlyTickSkippedIntervalZeroStopsKeepingEnabled)
{
    Probe owner;
    TNetTimer t(&owner);
    int ticks = 0;
    t.SetInterval(100);
    t.SetOnTimer([&](QObject*) { ++ticks; });
    // The argument is a time in ms. Trace with interval 100: 1000 ticks. 1099 is 99 later, so it
    // is skipped but its time is kept. 1198 is 99 after that, so it is skipped too. 1298 is 100
    // later, so it ticks.
    t.WMTimer(1000);
    EXPECT_EQ(ticks, 1);
    t.WMTimer(1099); // early
    EXPECT_EQ(ticks, 1);
    t.WMTimer(1198); // 99 after the stored early tick
    EXPECT_EQ(ticks, 1);
    t.WMTimer(1298);
    EXPECT_EQ(ticks, 2);

    // Interval zero stops the ticks while Enabled stays true, and a 300 ms wait brings no new
    // tick.
    t.SetInterval(0);
    EXPECT_TRUE(t.Enabled());
    const int before = ticks;
    QTest::qWait(300);
    EXPECT_EQ(ticks, before);
}

} // namespace
