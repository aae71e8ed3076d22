#pragma once
// The base of the socket library's components: each posts itself events on
// Qt's event loop of its thread, where the original had a hidden window and
// private window messages. Also the component timer.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One private message of a component: a kind and two parameters, plus texts
// for results that come back from another thread (name look-ups).
class NetEvent : public QEvent
{
public:
    NetEvent(int kind, qintptr wParam, qintptr lParam)
        : QEvent(type())
        , Kind(kind)
        , WParam(wParam)
        , LParam(lParam)
    {
    }
    static QEvent::Type type();

    int Kind;
    qintptr WParam;
    qintptr LParam;
    std::vector<std::string> Texts;
    quint64 Seq = 0;
};

class TNetWndControl : public QObject
{
    Q_OBJECT
public:
    // Message kinds; a derived class takes its own from msgFirstFree on.
    enum { msgRelease = 1, msgFirstFree = 16 };

    using BgExceptionFn = std::function<void(QObject* sender, const std::exception& e, bool& canClose)>;

    explicit TNetWndControl(QObject* owner = nullptr);
    ~TNetWndControl() override;

    void PostToSelf(int kind, qintptr wParam = 0, qintptr lParam = 0);
    void PostToSelf(NetEvent* msg);
    // Drops the component's queued messages of that kind (all when 0).
    void RemovePosted(int kind = 0);

    // Frees the component once its release message arrives.
    virtual void Release();
    // Moves the component to the calling thread / away from its thread.
    virtual void ThreadAttach();
    virtual void ThreadDetach();

    // The pumps used by waits: the calling thread's queue.
    void MessageLoop();
    bool ProcessMessage();
    void ProcessThreadMessages();
    virtual void ProcessMessages();

    BgExceptionFn OnBgException;
    bool Terminated = false;
    bool MultiThreaded = false;

protected:
    bool event(QEvent* e) override;
    virtual void WndProc(NetEvent& msg);
    virtual void HandleBgException(const std::exception& e);
    virtual void TriggerBgException(const std::exception& e, bool& canClose);
    virtual void DoRelease();
    virtual void AbortComponent() { }

    friend class TNetTimer;

private:
    quint64 FSeq = 0;
    std::map<int, quint64> FDropUpTo;
};

class TNetTimer : public QObject
{
    Q_OBJECT
public:
    // The owner must be given; it receives the timer's exceptions.
    explicit TNetTimer(TNetWndControl* owner);
    ~TNetTimer() override;

    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on);
    void SetOnTimer(std::function<void(QObject*)> fn);

    // One tick at the given time (ms); an early one is skipped.
    void WMTimer(qint64 now);

protected:
    void timerEvent(QTimerEvent* e) override;
    virtual void UpdateTimer();

private:
    TNetWndControl* FOwner;
    unsigned FInterval = 1000;
    bool FEnabled = true;
    std::function<void(QObject*)> FOnTimer;
    int FTimerId = 0;
    qint64 FLastTick = 0;
    QElapsedTimer FClock;
};
