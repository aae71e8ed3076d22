// The socket's life: its counter, creation and defaults, properties, errors
// and logging, the events to the user, and closing, pausing and flushing.
// Readiness, receiving and sending, connecting, and addresses and name
// look-ups live in the other net_socket_*.cpp files.
#include "update/net/net_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <sys/socket.h>

// Clearing the receive and send ticks makes LastAliveTick count from the moment of connecting.
void TNetSocketCounter::SetConnected()
{
    ConnectDT = QDateTime::currentDateTime();
    ConnectTick = netlib::tickCount();
    LastRecvTick = LastSendTick = 0;
}

// The latest of the connect, last receive and last send ticks.
qint64 TNetSocketCounter::LastAliveTick() const
{
    return std::max({ConnectTick, LastRecvTick, LastSendTick});
}

TCustomNetSocket::TCustomNetSocket(QObject* owner)
    : TNetWndControl(owner)
{
    // The buffer size is set once here; ResetDefaults, which runs again on every close, leaves it
    // alone.
    FBufHandler.BufSize = TNetBufferHandler::DefaultBufSize;
    ResetDefaults();
}

TCustomNetSocket::~TCustomNetSocket()
{
    // Set first so that ChangeState fires no OnChangeState and InternalClose no OnSessionClosed
    // while the object is going away; any exception from closing is swallowed.
    FDestroying = true;
    CancelDnsLookup();
    if (FState != wsClosed || FHSocket >= 0) {
        try {
            InternalClose(true, 0);
        } catch (...) {
        }
    }
    CloseNotifiers();
}

void TCustomNetSocket::CreateCounter()
{
    // Made only on request; ConnectionEstablished updates the counter only when it exists.
    if (!FCounter)
        FCounter = std::make_unique<TNetSocketCounter>();
}

void TCustomNetSocket::ResetDefaults()
{
    // Returns address, port and protocol settings to those of a closed TCP socket and clears
    // FCloseInvoked for the next session; it drops the handle value without closing it, so callers
    // close the handle first.
    FSin = sockaddr_in{};
    FSin.sin_family = AF_INET;
    FAddrStr.clear();
    FPortStr.clear();
    FAddrAssigned = FPortAssigned = false;
    FAddrResolved = FPortResolved = FLocalPortResolved = false;
    FProtoStr = "tcp";
    FProto = IPPROTO_TCP;
    FType = SOCK_STREAM;
    FProtoAssigned = true;
    FProtoResolved = true;
    FLocalPortStr = "0";
    FLocalPortAssigned = false;
    FLocalAddr = "0.0.0.0";
    LingerOnOff = wsLingerOn;
    LingerTimeout = 0;
    FHSocket = -1;
    FSelectEvent = 0;
    FState = wsClosed;
    FAllSent = true;
    FPaused = false;
    FCloseInvoked = false;
    FlushTimeout = 60;
}

// ---- properties

// Addr, Port and Proto change only while closed; a new value is resolved again.
void TCustomNetSocket::SetResolvable(const char* name, const std::string& v, std::string& str, bool& assigned,
                                     bool& resolved)
{
    if (FState != wsClosed) {
        RaiseException(std::string("Cannot change ") + name + " if not closed");
        return;
    }
    const std::string t = netlib::trim(v);
    // Setting the same trimmed text again keeps the resolved result; " host " after "host" changes
    // nothing.
    if (assigned && t == str)
        return;
    str = t;
    // Blank text leaves the value unassigned.
    assigned = !t.empty();
    resolved = false;
}

void TCustomNetSocket::SetAddr(const std::string& v)
{
    SetResolvable("Addr", v, FAddrStr, FAddrAssigned, FAddrResolved);
}

void TCustomNetSocket::SetPort(const std::string& v)
{
    SetResolvable("Port", v, FPortStr, FPortAssigned, FPortResolved);
}

void TCustomNetSocket::SetProto(const std::string& v)
{
    SetResolvable("Proto", v, FProtoStr, FProtoAssigned, FProtoResolved);
}

void TCustomNetSocket::SetLocalAddr(const std::string& v)
{
    if (FState != wsClosed) {
        RaiseException("Cannot change LocalAddr if not closed");
        return;
    }
    const std::string t = netlib::trim(v);
    FLocalAddr = t.empty() ? std::string("0.0.0.0") : t;
}

void TCustomNetSocket::SetLocalPort(const std::string& v)
{
    if (FState != wsClosed) {
        RaiseException("Cannot change LocalPort if not closed");
        return;
    }
    FLocalPortStr = netlib::trim(v);
    FLocalPortAssigned = !FLocalPortStr.empty();
    FLocalPortResolved = false;
}

TSocketSendFlags TCustomNetSocket::SendFlags() const
{
    // Unlike the setter, this throws directly instead of going through OnError.
    if (FSendFlags != wsSendNormal && FSendFlags != wsSendUrgent)
        throw ESocketException("Invalid internal SendFlags");
    return FSendFlags;
}

void TCustomNetSocket::SetSendFlags(TSocketSendFlags v)
{
    if (v != wsSendNormal && v != wsSendUrgent) {
        RaiseException("Invalid SendFlags");
        return;
    }
    FSendFlags = v;
}

// ---- errors and logging

void TCustomNetSocket::RaiseException(const std::string& msg)
{
    FLastErrorText = msg;
    // With an OnError handler the error is only recorded and the call returns, so the callers here
    // return right after RaiseException.
    if (OnError) {
        OnError(this);
        return;
    }
    throw ESocketException(msg);
}

void TCustomNetSocket::SocketError(const std::string& op, int code)
{
    // On a reset or unconnected socket, CloseHandleSilently runs and the state becomes closed
    // before the error is raised; FCloseInvoked lets OnSessionClosed run at most once per session.
    if (code == wsa::ECONNRESET_ || code == wsa::ENOTCONN_) {
        CloseHandleSilently();
        if (FState != wsClosed) {
            ChangeState(wsClosed);
            if (!FCloseInvoked) {
                FCloseInvoked = true;
                TriggerSessionClosed(code);
            }
        }
    }
    // Set before raising, so an OnError handler can read the code.
    LastError = code;
    RaiseException(NetSocketErrorDesc(code) + " (#" + std::to_string(code) + " in " + op + ")");
}

bool TCustomNetSocket::CheckLogOptions(TLogOption o) const
{
    return NetLogger && NetLogger->Has(o);
}

void TCustomNetSocket::DebugLog(TLogOption o, const std::string& msg)
{
    if (NetLogger)
        NetLogger->DoDebugLog(this, o, msg);
}

// ---- events to the user

void TCustomNetSocket::ChangeState(TSocketState s)
{
    const TSocketState old = FState;
    FState = s;
    // Notifiers are refreshed even when the state is unchanged; the event fires only on a real
    // change and never during destruction.
    UpdateNotifiers();
    if (old != s && !FDestroying)
        TriggerChangeState(old, s);
}

void TCustomNetSocket::TriggerChangeState(TSocketState oldState, TSocketState newState)
{
    if (OnChangeState)
        OnChangeState(this, oldState, newState);
}

bool TCustomNetSocket::TriggerDataAvailable(int error)
{
    // False tells the caller that no handler took the data.
    if (!OnDataAvailable)
        return false;
    OnDataAvailable(this, error);
    return true;
}

void TCustomNetSocket::TriggerSessionAvailable(int error)
{
    if (OnSessionAvailable)
        OnSessionAvailable(this, error);
}

void TCustomNetSocket::ConnectionEstablished(int error)
{
    if (error == 0 && FType == SOCK_STREAM && FCounter)
        FCounter->SetConnected();
    TriggerSessionConnected(error);
}

void TCustomNetSocket::TriggerSessionConnected(int error)
{
    FReadCount = FWriteCount = 0;
    if (OnSessionConnected)
        OnSessionConnected(this, error);
}

void TCustomNetSocket::TriggerSessionClosed(int error)
{
    if (OnSessionClosed)
        OnSessionClosed(this, error);
}

void TCustomNetSocket::TriggerDataSent(int error)
{
    if (OnDataSent)
        OnDataSent(this, error);
}

void TCustomNetSocket::TriggerDnsLookupDone(int error)
{
    if (OnDnsLookupDone)
        OnDnsLookupDone(this, error);
}

// ---- closing

void TCustomNetSocket::Close()
{
    InternalClose(true, 0);
}

void TCustomNetSocket::CloseDelayed()
{
    // Only posts msgCloseDelayed to this object; nothing is closed during this call.
    PostToSelf(msgCloseDelayed);
}

void TCustomNetSocket::Abort()
{
    InternalAbort(0);
}

void TCustomNetSocket::InternalAbort(int error)
{
    CancelDnsLookup();
    FBufHandler.DeleteAllData();
    FBufferedByteCount = 0;
    // A zeroed linger structure turns lingering off; pending data has already been discarded, and
    // InternalClose is then called without a shutdown.
    if (FHSocket >= 0 && FState == wsConnected && FType == SOCK_STREAM) {
        LingerOnOff = wsLingerOff;
        linger l{};
        setsockopt(FHSocket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    InternalClose(false, error);
}

void TCustomNetSocket::InternalClose(bool shut, int error)
{
    // Without a handle there is nothing to shut down: the state is forced to closed, msgSelect
    // posts are removed and defaults are restored, but no OnSessionClosed fires.
    if (FHSocket < 0) {
        if (FState != wsClosed)
            ChangeState(wsClosed);
        RemovePosted(msgSelect);
        ResetDefaults();
        return;
    }
    if (FState == wsClosed)
        return;
    // How 1 is SHUT_WR: the peer is told no more data follows before the handle is closed.
    if (shut)
        Shutdown(1);
    CloseHandleSilently();
    RemovePosted(msgSelect);
    // Handlers run from here may delete the socket, so the guard is checked after each one before
    // members are touched.
    QPointer<TCustomNetSocket> alive(this);
    ChangeState(wsClosed);
    if (!alive)
        return;
    if (!FDestroying && !FCloseInvoked) {
        FCloseInvoked = true;
        TriggerSessionClosed(error);
        if (!alive)
            return;
    }
    // A handler may already have started the next connection.
    if (FHSocket < 0)
        ResetDefaults();
}

void TCustomNetSocket::Shutdown(int how)
{
    if (CheckLogOptions(loWsockInfo)) {
        char addr[16];
        std::snprintf(addr, sizeof addr, "%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
        DebugLog(loWsockInfo,
                 std::string(addr) + " TCustomNetSocket.Shutdown " + std::to_string(how) + " "
                     + std::to_string(FHSocket));
    }
    if (FHSocket >= 0)
        ::shutdown(FHSocket, how);
}

void TCustomNetSocket::Pause()
{
    FPaused = true;
    UpdateNotifiers();
}

void TCustomNetSocket::Resume()
{
    FPaused = false;
    UpdateNotifiers();
}

void TCustomNetSocket::ThreadDetach()
{
    TNetWndControl::ThreadDetach();
    // Notifiers belong to a thread: the old ones stop delivering now.
    CloseNotifiers();
}

void TCustomNetSocket::ThreadAttach()
{
    TNetWndControl::ThreadAttach();
    if (FHSocket >= 0 && FSelectEvent != 0)
        OpenNotifiers();
}

void TCustomNetSocket::PumpWait(int ms)
{
    QEventLoop loop;
    // The timer bounds the wait: processEvents blocks until some event arrives, at the latest the
    // timer's after ms.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TCustomNetSocket::Flush()
{
    // Bounded by FlushTimeout seconds: a peer that stops reading would hang it.
    const qint64 deadline = netlib::tickCount() + static_cast<qint64>(std::max(1, FlushTimeout)) * 1000;
    QPointer<TCustomNetSocket> alive(this);
    while (alive && FHSocket >= 0 && !FAllSent && netlib::tickCount() < deadline) {
        TryToSend();
        if (!alive || FAllSent)
            break;
        // Between send attempts the event loop runs in 50 ms slices, so other events keep being
        // handled.
        PumpWait(50);
    }
}

void TCustomNetSocket::WaitForClose()
{
    QPointer<TCustomNetSocket> alive(this);
    // Polls every 50 ms until the handle or the open state is gone; data already waiting goes to
    // OnDataAvailable first.
    while (alive && FHSocket >= 0 && FState != wsClosed) {
        PumpWait(50);
        if (!alive || FHSocket < 0)
            return;
        const int n = RawRcvdCount();
        if (n < 0)
            return;
        if (n > 0)
            TriggerDataAvailable(0);
        if (!alive || FHSocket < 0)
            return;
        char c;
        const int r = DoRecv(&c, 1, 0);
        // A one-byte read returns 0 at end of stream; that, or any error other than would-block,
        // ends the wait.
        if (r == 0 || (r < 0 && LastError != wsa::EWOULDBLOCK_))
            return;
        QCoreApplication::processEvents();
    }
}
