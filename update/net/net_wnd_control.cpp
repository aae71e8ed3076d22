/*
 * Components post themselves events on the Qt event loop of the thread they live on, and
 * TNetWndControl dispatches each one to WndProc by kind. Every post gets a rising sequence number,
 * so RemovePosted can drop events of one kind that are already queued. An exception thrown while
 * handling an event or a timer tick is caught and passed to HandleBgException. OnBgException may
 * then keep the component open; otherwise AbortComponent runs. TNetTimer ticks through a precise
 * Qt timer, skips early ticks and reports its exceptions to the owning component.
 */
#include "update/net/net_wnd_control.h"

#include "update/net/net_errors.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

QEvent::Type NetEvent::type()
{
    // Registered on the first call only, and a function-local static is initialised once even
    // across threads, so every NetEvent shares this one type.
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

TNetWndControl::TNetWndControl(QObject* owner)
    : QObject(owner)
{
}

TNetWndControl::~TNetWndControl() = default;

void TNetWndControl::PostToSelf(int kind, qintptr wParam, qintptr lParam)
{
    PostToSelf(new NetEvent(kind, wParam, lParam));
}

void TNetWndControl::PostToSelf(NetEvent* msg)
{
    // Numbers start at 1, so a Seq of 0 marks an event that did not come through here, and event()
    // never drops it.
    msg->Seq = ++FSeq;
    QCoreApplication::postEvent(this, msg);
}

void TNetWndControl::RemovePosted(int kind)
{
    if (kind == 0) {
        QCoreApplication::removePostedEvents(this, NetEvent::type());
        return;
    }
    // Qt removes by event type only: those of this kind already queued are
    // skipped when they arrive.
    FDropUpTo[kind] = FSeq;
}

bool TNetWndControl::event(QEvent* e)
{
    if (e->type() != NetEvent::type())
        return QObject::event(e);
    auto& msg = static_cast<NetEvent&>(*e);
    if (const auto it = FDropUpTo.find(msg.Kind); it != FDropUpTo.end() && msg.Seq != 0 && msg.Seq <= it->second)
        return true;
    // No exception may cross Qt's dispatch.
    try {
        WndProc(msg);
    } catch (const std::exception& ex) {
        HandleBgException(ex);
    } catch (...) {
        HandleBgException(std::runtime_error("Unknown exception"));
    }
    // Dropped events also count as handled, so they never reach QObject::event.
    return true;
}

void TNetWndControl::WndProc(NetEvent& msg)
{
    if (msg.Kind == msgRelease)
        DoRelease();
}

void TNetWndControl::HandleBgException(const std::exception& e)
{
    // Starts true, so with no handler set the component is aborted; only the handler can clear it.
    bool canClose = true;
    try {
        TriggerBgException(e, canClose);
    } catch (...) {
    }
    if (canClose) {
        try {
            // Errors from the handler or the abort are swallowed, since this runs inside Qt's
            // dispatch or a timer event.
            AbortComponent();
        } catch (...) {
        }
    }
}

void TNetWndControl::TriggerBgException(const std::exception& e, bool& canClose)
{
    if (OnBgException)
        OnBgException(this, e, canClose);
}

void TNetWndControl::DoRelease()
{
    // Not deleteLater: that waits for the loop that asked, and waits run
    // nested loops.
    delete this;
}

void TNetWndControl::Release()
{
    PostToSelf(msgRelease);
}

void TNetWndControl::ThreadAttach()
{
    // A non-null thread means the object is still attached; only one moved to no thread can be
    // adopted.
    if (thread())
        throw ENetException("Cannot attach when not detached");
    moveToThread(QThread::currentThread());
}

void TNetWndControl::ThreadDetach()
{
    // Qt allows moveToThread only from the thread the object lives on.
    if (thread() != QThread::currentThread())
        throw ENetException("Cannot detach from another thread");
    moveToThread(nullptr);
}

void TNetWndControl::MessageLoop()
{
    QEventLoop loop;
    loop.exec();
    Terminated = true;
}

bool TNetWndControl::ProcessMessage()
{
    auto* d = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!d)
        return false;
    // True when some event was processed, so ProcessThreadMessages loops until the queue is empty.
    return d->processEvents(QEventLoop::AllEvents);
}

void TNetWndControl::ProcessThreadMessages()
{
    while (ProcessMessage()) { }
}

void TNetWndControl::ProcessMessages()
{
    QCoreApplication::processEvents();
}

TNetTimer::TNetTimer(TNetWndControl* owner)
    : QObject(owner)
    , FOwner(owner)
{
    if (!owner)
        throw ENetTimerException("Owner not assigned");
    // The clock gives the millisecond times that WMTimer compares against FLastTick.
    FClock.start();
}

TNetTimer::~TNetTimer()
{
    if (FTimerId)
        killTimer(FTimerId);
}

void TNetTimer::SetInterval(unsigned ms)
{
    if (ms == FInterval)
        return;
    FInterval = ms;
    UpdateTimer();
}

void TNetTimer::SetEnabled(bool on)
{
    if (on == FEnabled)
        return;
    FEnabled = on;
    UpdateTimer();
}

void TNetTimer::SetOnTimer(std::function<void(QObject*)> fn)
{
    FOnTimer = std::move(fn);
    UpdateTimer();
}

void TNetTimer::UpdateTimer()
{
    if (FTimerId) {
        killTimer(FTimerId);
        FTimerId = 0;
    }
    // A timer runs only with a non-zero interval, enabled, and with a callback; each setter
    // restarts it, which also resets FLastTick.
    if (FInterval != 0 && FEnabled && FOnTimer) {
        // Precise: a coarse timer may fire early, and early ticks are skipped.
        FTimerId = startTimer(static_cast<int>(FInterval), Qt::PreciseTimer);
        // startTimer returns 0 on failure; FEnabled is cleared so the state matches having no
        // timer.
        if (!FTimerId) {
            FEnabled = false;
            throw ENetTimerException("No more timers");
        }
        FLastTick = FClock.elapsed();
    }
}

void TNetTimer::WMTimer(qint64 now)
{
    // Example: interval 1000, last tick at 5000, event at 5990: the callback is skipped, but
    // FLastTick moves to 5990, so the next call needs 6990 or later.
    if (FOnTimer && now - FLastTick >= static_cast<qint64>(FInterval))
        FOnTimer(this);
    FLastTick = now;
}

void TNetTimer::timerEvent(QTimerEvent* e)
{
    // Ignores timer events whose id is not the current timer's.
    if (e->timerId() != FTimerId)
        return;
    try {
        WMTimer(FClock.elapsed());
    } catch (const std::exception& ex) {
        FOwner->HandleBgException(ex);
    } catch (...) {
        FOwner->HandleBgException(std::runtime_error("Unknown exception"));
    }
}
