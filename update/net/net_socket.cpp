#include "update/net/net_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"
#include "update/net/net_resolve.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int lastNetError()
{
    return NetErrorFromErrno(errno);
}

struct HandlerLock
{
    explicit HandlerLock(TNetBufferHandler& h)
        : handler(h)
    {
        handler.Lock();
    }
    ~HandlerLock() { handler.Unlock(); }
    HandlerLock(const HandlerLock&) = delete;
    HandlerLock& operator=(const HandlerLock&) = delete;
    TNetBufferHandler& handler;
};

bool isFatalSendError(int code)
{
    return code == 10054 || code == 10038 || code == 10057 || code == 10022 || code == 10053;
}

} // namespace

void TNetSocketCounter::SetConnected()
{
    ConnectDT = QDateTime::currentDateTime();
    ConnectTick = netlib::tickCount();
    LastRecvTick = LastSendTick = 0;
}

qint64 TNetSocketCounter::LastAliveTick() const
{
    return std::max({ConnectTick, LastRecvTick, LastSendTick});
}

TCustomNetSocket::TCustomNetSocket(QObject* owner)
    : TNetWndControl(owner)
{
    FBufHandler.BufSize = TNetBufferHandler::DefaultBufSize;
    ResetDefaults();
}

TCustomNetSocket::~TCustomNetSocket()
{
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
    if (!FCounter)
        FCounter = std::make_unique<TNetSocketCounter>();
}

void TCustomNetSocket::ResetDefaults()
{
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
    if (assigned && t == str)
        return;
    str = t;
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
    if (OnError) {
        OnError(this);
        return;
    }
    throw ESocketException(msg);
}

void TCustomNetSocket::SocketError(const std::string& op, int code)
{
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

// ---- readiness: the select messages of the original

void TCustomNetSocket::OpenNotifiers()
{
    CloseNotifiers();
    FReadNotifier = new QSocketNotifier(FHSocket, QSocketNotifier::Read, this);
    FWriteNotifier = new QSocketNotifier(FHSocket, QSocketNotifier::Write, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TCustomNetSocket::OnReadiness);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, &TCustomNetSocket::OnReadiness);
    UpdateNotifiers();
}

void TCustomNetSocket::CloseNotifiers()
{
    // Deleted later: this may run inside one of their own signals.
    for (QSocketNotifier** n : {&FReadNotifier, &FWriteNotifier}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->disconnect(this);
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
    FWantWrite = false;
}

void TCustomNetSocket::UpdateNotifiers()
{
    const bool on = FHSocket >= 0 && !FPaused && FSelectEvent != 0;
    if (FReadNotifier)
        FReadNotifier->setEnabled(on);
    // A writable socket is always ready: watch it only while something waits.
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(on && (FState == wsConnecting || FWantWrite));
}

void TCustomNetSocket::OnReadiness()
{
    // Runs inside Qt's signal dispatch, which no exception may cross.
    try {
        PollAndDispatch();
    } catch (const std::exception& e) {
        HandleBgException(e);
    } catch (...) {
        HandleBgException(std::runtime_error("Unknown exception"));
    }
}

void TCustomNetSocket::PollAndDispatch()
{
    if (FHSocket < 0 || FPaused)
        return;
    pollfd p{FHSocket, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0)
        return;
    int bits = 0;
    int err = 0;
    if (FState == wsConnecting) {
        if (!(p.revents & (POLLOUT | POLLERR | POLLHUP)))
            return;
        int soerr = 0;
        socklen_t len = sizeof soerr;
        getsockopt(FHSocket, SOL_SOCKET, SO_ERROR, &soerr, &len);
        err = NetErrorFromErrno(soerr);
        bits = fd::CONNECT;
        // The system follows a connect with a write event.
        if (!err)
            bits |= fd::WRITE;
    } else if (FState == wsListening && FType == SOCK_STREAM) {
        if (p.revents & POLLIN)
            bits = fd::ACCEPT;
    } else {
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            int n = 0;
            if (ioctl(FHSocket, FIONREAD, &n) == 0 && n > 0) {
                bits |= fd::READ;
            } else if (FType != SOCK_STREAM) {
                bits |= fd::READ;
            } else {
                char c;
                const ssize_t r = recv(FHSocket, &c, 1, MSG_PEEK | MSG_DONTWAIT);
                if (r == 0) {
                    bits |= fd::CLOSE;
                } else if (r > 0) {
                    bits |= fd::READ;
                } else if (errno != EAGAIN && errno != EINTR) {
                    bits |= fd::CLOSE;
                    err = lastNetError();
                }
            }
        }
        if (FWantWrite && (p.revents & POLLOUT))
            bits |= fd::WRITE;
    }
    if (bits & fd::WRITE)
        FWantWrite = false;
    UpdateNotifiers();
    if (bits)
        DispatchSelect(bits & FSelectEvent, err);
}

void TCustomNetSocket::DispatchSelect(int bits, int err)
{
    if (FPaused)
        return;
    // A handler may free the socket; stop touching it then.
    QPointer<TCustomNetSocket> alive(this);
    if (bits & fd::CONNECT) {
        if (FState != wsConnected) {
            ChangeState(wsConnected);
            ConnectionEstablished(err);
            if (!alive)
                return;
        }
        if (err != 0 && FState != wsClosed) {
            Close();
            return;
        }
    }
    if (bits & fd::READ) {
        if (FState != wsConnected && FState != wsSocksConnected && FState != wsListening) {
            ChangeState(wsConnected);
            ConnectionEstablished(err);
            if (!alive)
                return;
        }
        // One pass per readiness, whatever waits: the event loop turns
        // between reads, so a peer that keeps the socket full holds off
        // neither the user's input nor a stop, and the readiness comes back
        // for the rest.
        ReceiveLoop(err, ComponentOptions | wsoNoReceiveLoop);
        if (!alive)
            return;
    }
    if (bits & fd::WRITE) {
        TryToSend();
        if (!alive)
            return;
        if (FAllSent)
            TriggerDataSent(err);
        if (!alive)
            return;
    }
    if (bits & fd::ACCEPT) {
        TriggerSessionAvailable(err);
        if (!alive)
            return;
    }
    if (bits & fd::CLOSE) {
        if (FState == wsConnecting || FHSocket < 0)
            return;
        ReceiveLoop(err, ComponentOptions & ~unsigned(wsoNoReceiveLoop));
        if (!alive)
            return;
        if (!FCloseInvoked) {
            FCloseInvoked = true;
            TriggerSessionClosed(err);
            if (!alive)
                return;
        }
        if (FState != wsClosed)
            InternalClose(false, err);
    }
}

void TCustomNetSocket::WndProc(NetEvent& msg)
{
    switch (msg.Kind) {
    case msgSelect:
        // A message for an earlier socket, or while paused, is ignored.
        if (msg.WParam == FHSocket && FHSocket >= 0)
            DispatchSelect(static_cast<int>(msg.LParam & 0xFFFF), static_cast<int>(msg.LParam >> 16));
        break;
    case msgDnsName:
    case msgDnsAddr:
        HandleLookupDone(msg);
        break;
    case msgCloseDelayed:
        Close();
        break;
    case msgTest:
        throw ESocketException("Test exception in NetSocket");
    default:
        TNetWndControl::WndProc(msg);
    }
}

void TCustomNetSocket::AbortComponent()
{
    Abort();
}

// ---- receiving

int TCustomNetSocket::RawRecv(char* buffer, int size, int flags)
{
    const ssize_t n = recv(FHSocket, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT);
    if (n < 0) {
        LastError = lastNetError();
        return -1;
    }
    if (n > 0) {
        FReadCount += static_cast<quint64>(n);
        if (FCounter)
            FCounter->LastRecvTick = netlib::tickCount();
    }
    return static_cast<int>(n);
}

int TCustomNetSocket::DoRecv(char* buffer, int size, int flags)
{
    return RawRecv(buffer, size, flags);
}

int TCustomNetSocket::Receive(void* buffer, int size)
{
    if (FHSocket < 0 || size <= 0) {
        if (FHSocket < 0)
            LastError = wsa::ENOTCONN_;
        return FHSocket < 0 ? -1 : 0;
    }
    return DoRecv(static_cast<char*>(buffer), size, 0);
}

std::string TCustomNetSocket::ReceiveStr()
{
    int count = GetRcvdCount();
    if (count < 0)
        return {};
    if (count == 0)
        count = 255;
    std::string s(static_cast<size_t>(count), '\0');
    const int n = Receive(s.data(), count);
    if (n < 1)
        return {};
    s.resize(static_cast<size_t>(n));
    return s;
}

int TCustomNetSocket::ReceiveFrom(void* buffer, int size, sockaddr_in& from)
{
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(FHSocket, buffer, static_cast<size_t>(std::max(size, 0)), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
        LastError = lastNetError();
        return -1;
    }
    FReadCount += static_cast<quint64>(n);
    if (FCounter)
        FCounter->LastRecvTick = netlib::tickCount();
    return static_cast<int>(n);
}

int TCustomNetSocket::RawRcvdCount()
{
    int n = 0;
    if (FHSocket < 0 || ioctl(FHSocket, FIONREAD, &n) != 0)
        return -1;
    return n;
}

int TCustomNetSocket::GetRcvdCount()
{
    const int n = RawRcvdCount();
    if (n < 0 && FHSocket >= 0)
        SocketError("ioctlSocket", lastNetError());
    return n;
}

void TCustomNetSocket::ReceiveLoop(int error, unsigned options)
{
    QPointer<TCustomNetSocket> alive(this);
    int previous = -1;
    for (;;) {
        LastError = 0;
        bool assigned = false;
        try {
            assigned = TriggerDataAvailable(error);
        } catch (...) {
            // An exception of the data handler ends the loop, and only that.
            return;
        }
        if (!alive || FHSocket < 0)
            return;
        if (!assigned) {
            char scratch[1024];
            for (;;) {
                const int n = DoRecv(scratch, sizeof scratch, 0);
                if (n <= 0) {
                    if (LastError == wsa::EWOULDBLOCK_)
                        LastError = 0;
                    break;
                }
            }
        }
        if (options & wsoNoReceiveLoop)
            return;
        if (LastError != 0 && LastError != -1)
            return;
        const int waiting = RawRcvdCount();
        if (waiting < 0) {
            LastError = lastNetError();
            return;
        }
        if (waiting == 0)
            return;
        // A handler that does not read would spin here; the next readiness
        // brings the data back.
        if (waiting == previous)
            return;
        previous = waiting;
    }
}

// ---- sending

void TCustomNetSocket::PutDataInSendBuffer(const void* data, int len)
{
    if (len <= 0)
        return;
    FBufHandler.Lock();
    FBufHandler.Write(static_cast<const char*>(data), len);
    FBufferedByteCount += len;
    FBufHandler.Unlock();
}

int TCustomNetSocket::Send(const void* data, int len)
{
    if (FState != wsConnected && FState != wsSocksConnected) {
        SocketError("Send", wsa::ENOTCONN_);
        return -1;
    }
    FAllSent = false;
    if (len > 0)
        PutDataInSendBuffer(data, len);
    // Even an empty send pushes what waits.
    TryToSend();
    if (FAllSent && FHSocket >= 0) {
        // OnDataSent always comes from the loop, never inside Send.
        PostToSelf(msgSelect, FHSocket, fd::WRITE);
    }
    return len > 0 ? len : 0;
}

int TCustomNetSocket::SendStr(const std::string& s)
{
    return Send(s.data(), static_cast<int>(s.size()));
}

int TCustomNetSocket::SendChar(char c)
{
    return Send(&c, 1);
}

int TCustomNetSocket::SendTo(const sockaddr_in& dest, const void* data, int len)
{
    const ssize_t n = sendto(FHSocket, data, static_cast<size_t>(std::max(len, 0)),
                             MSG_NOSIGNAL | (FSendFlags == wsSendUrgent ? MSG_OOB : 0),
                             reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
    if (n < 0) {
        LastError = lastNetError();
        return -1;
    }
    FWriteCount += static_cast<quint64>(n);
    if (FAllSent)
        PostToSelf(msgSelect, FHSocket, fd::WRITE);
    return static_cast<int>(n);
}

int TCustomNetSocket::RealSend(const char* data, int len)
{
    // MSG_NOSIGNAL: a closed peer is an error number, never SIGPIPE.
    const int flags = MSG_NOSIGNAL | (FSendFlags == wsSendUrgent ? MSG_OOB : 0);
    ssize_t n;
    if (FType == SOCK_DGRAM)
        n = sendto(FHSocket, data, static_cast<size_t>(len), flags, reinterpret_cast<const sockaddr*>(&FSin),
                   sizeof FSin);
    else
        n = send(FHSocket, data, static_cast<size_t>(len), flags);
    if (n < 0) {
        LastError = lastNetError();
        return -1;
    }
    FWriteCount += static_cast<quint64>(n);
    if (FCounter)
        FCounter->LastSendTick = netlib::tickCount();
    if (OnSendData)
        OnSendData(this, static_cast<int>(n));
    return static_cast<int>(n);
}

void TCustomNetSocket::TryToSend()
{
    HandlerLock g(FBufHandler);
    if (FHSocket < 0 || FBufHandler.IsEmpty()) {
        FAllSent = true;
        return;
    }
    QPointer<TCustomNetSocket> alive(this);
    for (;;) {
        const char* data = nullptr;
        const int len = FBufHandler.Peek(data);
        if (len <= 0) {
            FAllSent = true;
            return;
        }
        const int sent = RealSend(data, len);
        if (!alive)
            return;
        if (sent == 0)
            return;
        if (sent < 0) {
            const int code = LastError;
            if (code == wsa::EWOULDBLOCK_) {
                FWantWrite = true;
                UpdateNotifiers();
                return;
            }
            if (isFatalSendError(code)) {
                if (CheckLogOptions(loWsockErr))
                    DebugLog(loWsockErr,
                             objectName().toStdString() + " Winsock Send failed - " + NetSocketErrorMsgFromCode(code));
                FCloseInvoked = true;
                InternalClose(false, code);
                if (!alive)
                    return;
                TriggerSessionClosed(code);
                return;
            }
            SocketError("TryToSend failed", code);
            return;
        }
        FBufferedByteCount = std::max(0, FBufferedByteCount - sent);
        FBufHandler.Remove(sent);
        if (sent < len) {
            FWantWrite = true;
            UpdateNotifiers();
            return;
        }
    }
}

// ---- connecting

void TCustomNetSocket::ReadBufSizes()
{
    socklen_t l = sizeof FSocketSndBufSize;
    if (getsockopt(FHSocket, SOL_SOCKET, SO_SNDBUF, &FSocketSndBufSize, &l) != 0)
        SocketError("getsockopt(SO_SNDBUF)", lastNetError());
    l = sizeof FSocketRcvBufSize;
    if (getsockopt(FHSocket, SOL_SOCKET, SO_RCVBUF, &FSocketRcvBufSize, &l) != 0)
        SocketError("getsockopt(SO_RCVBUF)", lastNetError());
}

bool TCustomNetSocket::ApplyLinger()
{
    if (LingerOnOff == wsLingerNoSet)
        return true;
    if (FHSocket < 0) {
        RaiseException("Cannot set linger option at this time");
        return false;
    }
    linger l{};
    l.l_onoff = LingerOnOff == wsLingerOn ? 1 : 0;
    l.l_linger = LingerTimeout;
    if (setsockopt(FHSocket, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) {
        SocketError("setsockopt(SO_LINGER)", lastNetError());
        return false;
    }
    return true;
}

bool TCustomNetSocket::ApplyKeepAlive()
{
    if (KeepAliveOnOff == wsKeepAliveOff || FHSocket < 0)
        return true;
    const int on = 1;
    if (setsockopt(FHSocket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) {
        SocketError(KeepAliveOnOff == wsKeepAliveOnSystem ? "setsockopt(SO_KEEPALIVE)"
                                                          : "NetSocket_WSAIoctl(SIO_KEEPALIVE_VALS)",
                    lastNetError());
        return false;
    }
    if (KeepAliveOnOff == wsKeepAliveOnCustom) {
        // Milliseconds there, whole seconds here, at least one.
        const int idle = std::max(1, (KeepAliveTime + 999) / 1000);
        const int intvl = std::max(1, (KeepAliveInterval + 999) / 1000);
        if (setsockopt(FHSocket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0
            || setsockopt(FHSocket, IPPROTO_TCP, TCP_KEEPINTVL, &intvl, sizeof intvl) != 0) {
            SocketError("NetSocket_WSAIoctl(SIO_KEEPALIVE_VALS)", lastNetError());
            return false;
        }
    }
    return true;
}

bool TCustomNetSocket::ApplyNoDelay()
{
    const int on = (ComponentOptions & wsoTcpNoDelay) ? 1 : 0;
    if (setsockopt(FHSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        SocketError("setsockopt(IPPROTO_TCP, TCP_NODELAY)", lastNetError());
        return false;
    }
    return true;
}

bool TCustomNetSocket::BindSocket()
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    try {
        local.sin_addr.s_addr = NetSocketResolveHost(FLocalAddr.empty() ? std::string("0.0.0.0") : FLocalAddr);
        if (!FLocalPortResolved) {
            FLocalPortNum = NetSocketResolvePort(FLocalPortStr.empty() ? std::string("0") : FLocalPortStr, "tcp");
            FLocalPortResolved = true;
        }
    } catch (const ESocketException& e) {
        FailOpen("", 0);
        RaiseException(e.what());
        return false;
    }
    local.sin_port = htons(FLocalPortNum);
    if (bind(FHSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        const int code = lastNetError();
        FailOpen("", 0);
        LastError = code;
        RaiseException("Bind socket failed - " + NetSocketErrorMsgFromCode(code));
        return false;
    }
    socklen_t len = sizeof local;
    if (getsockname(FHSocket, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        const int code = lastNetError();
        FailOpen("", 0);
        LastError = code;
        RaiseException("Winsock get socket name failed - " + NetSocketErrorMsgFromCode(code));
        return false;
    }
    FLocalPortNum = ntohs(local.sin_port);
    FLocalPortStr = std::to_string(FLocalPortNum);
    return true;
}

void TCustomNetSocket::CloseHandleSilently()
{
    CloseNotifiers();
    if (FHSocket >= 0) {
        // Never retried: the descriptor is gone even when close() fails.
        ::close(FHSocket);
        FHSocket = -1;
    }
}

void TCustomNetSocket::FailOpen(const std::string& op, int code)
{
    // The half-opened socket goes, without a close event the user never asked
    // for.
    CloseHandleSilently();
    FBufHandler.DeleteAllData();
    FBufferedByteCount = 0;
    if (FState != wsClosed)
        ChangeState(wsClosed);
    if (!op.empty())
        SocketError(op, code);
}

// A fresh non-blocking handle for Connect and Listen, the buffers emptied.
bool TCustomNetSocket::OpenHandle(const std::string& op)
{
    FSin.sin_family = AF_INET;
    FBufHandler.DeleteAllData();
    FBufferedByteCount = 0;
    FHSocket = ::socket(AF_INET, FType | SOCK_NONBLOCK | SOCK_CLOEXEC, FType == SOCK_RAW ? FProto : 0);
    if (FHSocket < 0) {
        SocketError(op, lastNetError());
        return false;
    }
    FCloseInvoked = false;
    return true;
}

bool TCustomNetSocket::ApplyReuseAddr()
{
    const int on = 1;
    if (setsockopt(FHSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        FailOpen("setsockopt(SO_REUSEADDR)", lastNetError());
        return false;
    }
    return true;
}

bool TCustomNetSocket::ReadyToConnect()
{
    if (FHSocket >= 0 && FState != wsClosed) {
        RaiseException("Connect: Socket already in use");
        return false;
    }
    if (!FPortAssigned) {
        RaiseException("Connect: No Port Specified");
        return false;
    }
    if (!FAddrAssigned) {
        RaiseException("Connect: No IP Address Specified");
        return false;
    }
    return true;
}

void TCustomNetSocket::Connect()
{
    if (!ReadyToConnect())
        return;
    if (!FProtoAssigned) {
        RaiseException("Connect: No Protocol Specified");
        return;
    }
    try {
        if (!FProtoResolved) {
            FProto = NetSocketResolveProto(FProtoStr);
            FType = FProto == IPPROTO_TCP ? SOCK_STREAM : FProto == IPPROTO_UDP ? SOCK_DGRAM : SOCK_RAW;
            FProtoResolved = true;
        }
        if (!FPortResolved) {
            FSin.sin_port = htons(NetSocketResolvePort(FPortStr, FProtoStr));
            FPortResolved = true;
        }
        if (!FLocalPortResolved) {
            FLocalPortNum = NetSocketResolvePort(FLocalPortStr.empty() ? std::string("0") : FLocalPortStr, FProtoStr);
            FLocalPortResolved = true;
        }
        if (!FAddrResolved) {
            FSin.sin_addr.s_addr = NetSocketResolveHost(FAddrStr);
            FAddrResolved = true;
        }
    } catch (const ESocketException& e) {
        RaiseException(e.what());
        return;
    }
    FAllSent = true;
    if (!OpenHandle("Connect (socket)"))
        return;
    ReadBufSizes();
    ChangeState(wsOpened);
    if (FState != wsOpened) {
        FailOpen("Connect (Invalid operation in OnChangeState)", wsa::EINVAL_);
        return;
    }
    if (FType == SOCK_STREAM || FType == SOCK_RAW) {
        if (!ApplyReuseAddr())
            return;
        if (FType == SOCK_STREAM && (ComponentOptions & wsoTcpNoDelay) && !ApplyNoDelay())
            return;
        if (!ApplyLinger() || !ApplyKeepAlive())
            return;
        if ((FLocalPortNum != 0 || FLocalAddr != "0.0.0.0") && !BindSocket())
            return;
    } else {
        if (!BindSocket())
            return;
        if (MultiCast) {
            if (MultiCastIpTTL != 1) {
                const unsigned char ttl = static_cast<unsigned char>(MultiCastIpTTL);
                if (setsockopt(FHSocket, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
                    FailOpen("setsockopt(IP_MULTICAST_TTL)", lastNetError());
                    return;
                }
            }
            if (FLocalAddr != "0.0.0.0") {
                in_addr ifa{};
                ifa.s_addr = NetSocketResolveHost(FLocalAddr);
                if (setsockopt(FHSocket, IPPROTO_IP, IP_MULTICAST_IF, &ifa, sizeof ifa) != 0) {
                    FailOpen("setsockopt(IP_MULTICAST_IF)", lastNetError());
                    return;
                }
            }
        }
        if (FSin.sin_addr.s_addr == INADDR_BROADCAST) {
            const int on = 1;
            if (setsockopt(FHSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
                FailOpen("setsockopt(SO_BROADCAST)", lastNetError());
                return;
            }
        }
    }
    FSelectEvent = fd::READ | fd::WRITE | fd::CONNECT | fd::CLOSE;
    if (FType == SOCK_DGRAM) {
        OpenNotifiers();
        ChangeState(wsConnected);
        ConnectionEstablished(0);
        return;
    }
    if (CheckLogOptions(loWsockInfo))
        DebugLog(loWsockInfo,
                 "TNetSocket will connect to " + NetInetNtoa(FSin.sin_addr.s_addr) + ":"
                     + std::to_string(ntohs(FSin.sin_port)));
    const int rc = ::connect(FHSocket, reinterpret_cast<const sockaddr*>(&FSin), sizeof FSin);
    const int err = rc == 0 ? 0 : errno;
    if (rc != 0 && err != EINPROGRESS && err != EINTR && err != EAGAIN) {
        const int code = NetErrorFromErrno(err);
        if (code == 10061 || code == 10051 || code == 10065 || code == 10060) {
            // Reported the way the system does: as a connect event.
            ChangeState(wsConnecting);
            PostToSelf(msgSelect, FHSocket, fd::CONNECT | (static_cast<qintptr>(code) << 16));
            return;
        }
        LastError = code;
        FailOpen("Connect", code);
        return;
    }
    ChangeState(wsConnecting);
    OpenNotifiers();
}

void TCustomNetSocket::Listen()
{
    if (!FPortAssigned) {
        LastError = wsa::EINVAL_;
        RaiseException("listen: port not assigned");
        return;
    }
    if (!FProtoAssigned) {
        LastError = wsa::EINVAL_;
        RaiseException("listen: protocol not assigned");
        return;
    }
    if (!FAddrAssigned) {
        LastError = wsa::EINVAL_;
        RaiseException("listen: address not assigned");
        return;
    }
    try {
        if (netlib::lower(FProtoStr).rfind("raw_", 0) == 0) {
            FType = SOCK_RAW;
            FProto = NetSocketResolveProto(FProtoStr.substr(4));
        } else {
            FProto = NetSocketResolveProto(FProtoStr);
            FType = FProto == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
        }
        FProtoResolved = true;
        FSin.sin_port = htons(NetSocketResolvePort(FPortStr, FType == SOCK_DGRAM ? "udp" : "tcp"));
        FPortResolved = true;
        FSin.sin_addr.s_addr = NetSocketResolveHost(FAddrStr);
        FAddrResolved = true;
    } catch (const ESocketException& e) {
        RaiseException(e.what());
        return;
    }
    if (!OpenHandle("socket"))
        return;
    if (FType == SOCK_DGRAM && ReuseAddr) {
        if (!ApplyReuseAddr())
            return;
    }
    if (bind(FHSocket, reinterpret_cast<const sockaddr*>(&FSin), sizeof FSin) != 0) {
        FailOpen("Bind", lastNetError());
        return;
    }
    socklen_t len = sizeof FSin;
    getsockname(FHSocket, reinterpret_cast<sockaddr*>(&FSin), &len);
    FPortStr = std::to_string(ntohs(FSin.sin_port));
    ChangeState(wsBound);
    if (FType == SOCK_STREAM) {
        if (::listen(FHSocket, ListenBacklog) != 0) {
            FailOpen("Listen", lastNetError());
            return;
        }
        FSelectEvent = fd::ACCEPT | fd::CLOSE;
        OpenNotifiers();
        ChangeState(wsListening);
        return;
    }
    if (FType == SOCK_RAW && (ComponentOptions & wsoSIO_RCVALL)) {
        // Capturing everything has no counterpart here.
        FailOpen("WSAIoctl(SIO_RCVALL)", 10045);
        return;
    }
    if (FType == SOCK_DGRAM && MultiCast) {
        ip_mreq mreq{};
        try {
            mreq.imr_multiaddr.s_addr = NetSocketResolveHost(MultiCastAddrStr);
        } catch (const ESocketException& e) {
            FailOpen("", 0);
            RaiseException(e.what());
            return;
        }
        mreq.imr_interface.s_addr = FSin.sin_addr.s_addr;
        if (setsockopt(FHSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
            FailOpen("setsockopt(IP_ADD_MEMBERSHIP)", lastNetError());
            return;
        }
    }
    FSelectEvent = fd::READ | fd::WRITE | fd::ACCEPT | fd::CLOSE;
    OpenNotifiers();
    ChangeState(wsListening);
    ChangeState(wsConnected);
    ConnectionEstablished(0);
}

int TCustomNetSocket::Accept()
{
    if (FState != wsListening) {
        LastError = wsa::EINVAL_;
        RaiseException("not a listening socket");
        return -1;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    FAcceptedHandle = ::accept4(FHSocket, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (FAcceptedHandle < 0) {
        SocketError("Accept", lastNetError());
        return -1;
    }
    return FAcceptedHandle;
}

void TCustomNetSocket::Dup(int handle)
{
    if (handle < 0) {
        SocketError("Dup", wsa::EINVAL_);
        return;
    }
    if (FHSocket >= 0) {
        CloseHandleSilently();
        ChangeState(wsClosed);
    }
    FHSocket = handle;
    const int flags = fcntl(handle, F_GETFL);
    if (flags >= 0)
        fcntl(handle, F_SETFL, flags | O_NONBLOCK);
    FType = SOCK_STREAM;
    FCloseInvoked = false;
    socklen_t len = sizeof FSin;
    getpeername(handle, reinterpret_cast<sockaddr*>(&FSin), &len);
    ReadBufSizes();
    if ((ComponentOptions & wsoTcpNoDelay) && !ApplyNoDelay())
        return;
    if (!ApplyLinger() || !ApplyKeepAlive())
        return;
    FSelectEvent = fd::READ | fd::WRITE | fd::CLOSE;
    OpenNotifiers();
    if (FCounter)
        FCounter->SetConnected();
    FReadCount = FWriteCount = 0;
    ChangeState(wsConnected);
}

// ---- closing

void TCustomNetSocket::Close()
{
    InternalClose(true, 0);
}

void TCustomNetSocket::CloseDelayed()
{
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
    if (FHSocket >= 0 && FState == wsConnected && FType == SOCK_STREAM) {
        LingerOnOff = wsLingerOff;
        linger l{};
        setsockopt(FHSocket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    InternalClose(false, error);
}

void TCustomNetSocket::InternalClose(bool shut, int error)
{
    if (FHSocket < 0) {
        if (FState != wsClosed)
            ChangeState(wsClosed);
        RemovePosted(msgSelect);
        ResetDefaults();
        return;
    }
    if (FState == wsClosed)
        return;
    if (shut)
        Shutdown(1);
    CloseHandleSilently();
    RemovePosted(msgSelect);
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
        PumpWait(50);
    }
}

void TCustomNetSocket::WaitForClose()
{
    QPointer<TCustomNetSocket> alive(this);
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
        if (r == 0 || (r < 0 && LastError != wsa::EWOULDBLOCK_))
            return;
        QCoreApplication::processEvents();
    }
}

// ---- addresses

int TCustomNetSocket::GetPeerName(sockaddr_in& name)
{
    if (FState != wsConnected)
        return -1;
    socklen_t len = sizeof name;
    if (getpeername(FHSocket, reinterpret_cast<sockaddr*>(&name), &len) != 0) {
        LastError = lastNetError();
        return -1;
    }
    return 0;
}

std::string TCustomNetSocket::GetPeerAddr()
{
    if (FState != wsConnected)
        return "error";
    sockaddr_in a{};
    if (GetPeerName(a) != 0) {
        SocketError("GetPeerName", LastError);
        return "error";
    }
    return NetInetNtoa(a.sin_addr.s_addr);
}

std::string TCustomNetSocket::GetPeerPort()
{
    if (FState != wsConnected)
        return "error";
    sockaddr_in a{};
    if (GetPeerName(a) != 0) {
        SocketError("GetPeerPort", LastError);
        return "error";
    }
    return std::to_string(ntohs(a.sin_port));
}

int TCustomNetSocket::GetSockName(sockaddr_in& name)
{
    socklen_t len = sizeof name;
    if (getsockname(FHSocket, reinterpret_cast<sockaddr*>(&name), &len) != 0) {
        LastError = lastNetError();
        return -1;
    }
    return 0;
}

std::string TCustomNetSocket::GetXAddr()
{
    if (FState != wsBound && FState != wsConnected && FState != wsListening)
        return "error";
    sockaddr_in a{};
    if (GetSockName(a) != 0)
        return "error";
    return NetInetNtoa(a.sin_addr.s_addr);
}

std::string TCustomNetSocket::GetXPort()
{
    if (FState != wsBound && FState != wsConnected && FState != wsListening)
        return "error";
    sockaddr_in a{};
    if (GetSockName(a) != 0)
        return "error";
    return std::to_string(ntohs(a.sin_port));
}

void TCustomNetSocket::SetSocketSndBufSize(int n)
{
    if (setsockopt(FHSocket, SOL_SOCKET, SO_SNDBUF, &n, sizeof n) != 0) {
        SocketError("setsockopt(SO_SNDBUF)", lastNetError());
        return;
    }
    FSocketSndBufSize = n;
}

void TCustomNetSocket::SetSocketRcvBufSize(int n)
{
    if (setsockopt(FHSocket, SOL_SOCKET, SO_RCVBUF, &n, sizeof n) != 0) {
        SocketError("setsockopt(SO_RCVBUF)", lastNetError());
        return;
    }
    FSocketRcvBufSize = n;
}

// ---- name look-ups, off the socket's thread

void TCustomNetSocket::StartLookup(int kind, const std::string& text)
{
    FLookupGuard = std::make_shared<LookupGuard>();
    FLookupGuard->Target = this;
    FDnsLookupId = ++FLookupSeq;
    const int id = FDnsLookupId;
    std::shared_ptr<LookupGuard> guard = FLookupGuard;
    const NetHostResolver resolver = GetNetHostResolver();
    QThreadPool::globalInstance()->start([guard, kind, text, id, resolver] {
        auto* msg = new NetEvent(kind, id, 0);
        if (kind == msgDnsName) {
            std::vector<uint32_t> addrs;
            const int rc = resolver(text, addrs);
            msg->LParam = rc;
            for (uint32_t a : addrs)
                msg->Texts.push_back(NetInetNtoa(a));
        } else {
            in_addr a{};
            inet_aton(text.c_str(), &a);
            hostent he{};
            hostent* result = nullptr;
            int herr = 0;
            std::vector<char> buf(8192);
            if (gethostbyaddr_r(&a, sizeof a, AF_INET, &he, buf.data(), buf.size(), &result, &herr) != 0 || !result) {
                msg->LParam = herr == TRY_AGAIN ? wsa::TRY_AGAIN_
                    : herr == NO_RECOVERY       ? wsa::NO_RECOVERY_
                    : herr == NO_DATA           ? wsa::NO_DATA_
                                                : wsa::HOST_NOT_FOUND_;
            } else {
                msg->Texts.emplace_back(result->h_name ? result->h_name : "");
                for (char** alias = result->h_aliases; alias && *alias; ++alias)
                    msg->Texts.emplace_back(*alias);
            }
        }
        std::lock_guard g(guard->Lock);
        if (guard->Target)
            QCoreApplication::postEvent(guard->Target, msg);
        else
            delete msg;
    });
}

void TCustomNetSocket::HandleLookupDone(NetEvent& msg)
{
    // A cancelled or superseded look-up.
    if (msg.WParam != FDnsLookupId || FDnsLookupId == 0)
        return;
    FDnsLookupId = 0;
    FLookupGuard.reset();
    const int error = static_cast<int>(msg.LParam);
    if (error == 0 && !msg.Texts.empty()) {
        DnsResultList = msg.Texts;
        DnsResult = DnsResultList.front();
    }
    TriggerDnsLookupDone(error);
}

void TCustomNetSocket::DnsLookup(const std::string& hostName)
{
    if (hostName.empty()) {
        RaiseException("DNS lookup: invalid host name.");
        TriggerDnsLookupDone(wsa::EINVAL_);
        return;
    }
    CancelDnsLookup();
    DnsResult.clear();
    DnsResultList.clear();
    uint32_t a = 0;
    if (NetSocketIsDottedIP(hostName) && NetInetAddr(netlib::trim(hostName), a)) {
        DnsResult = NetInetNtoa(a);
        DnsResultList.push_back(DnsResult);
        TriggerDnsLookupDone(0);
        return;
    }
    StartLookup(msgDnsName, hostName);
}

void TCustomNetSocket::ReverseDnsLookup(const std::string& addr)
{
    in_addr a{};
    if (addr.empty() || inet_aton(netlib::trim(addr).c_str(), &a) == 0) {
        RaiseException("Reverse DNS Lookup: Invalid host name.");
        TriggerDnsLookupDone(wsa::EINVAL_);
        return;
    }
    CancelDnsLookup();
    DnsResult.clear();
    DnsResultList.clear();
    StartLookup(msgDnsAddr, netlib::trim(addr));
}

void TCustomNetSocket::ReverseDnsLookupSync(const std::string& addr)
{
    in_addr a{};
    if (addr.empty() || addr.size() >= 257 || inet_aton(netlib::trim(addr).c_str(), &a) == 0) {
        RaiseException("Reverse DNS Lookup: Invalid host name.");
        TriggerDnsLookupDone(wsa::EINVAL_);
        return;
    }
    DnsResult.clear();
    DnsResultList.clear();
    hostent he{};
    hostent* result = nullptr;
    int herr = 0;
    std::vector<char> buf(8192);
    int error = 0;
    if (gethostbyaddr_r(&a, sizeof a, AF_INET, &he, buf.data(), buf.size(), &result, &herr) != 0 || !result) {
        error = wsa::HOST_NOT_FOUND_;
    } else {
        DnsResultList.emplace_back(result->h_name ? result->h_name : "");
        for (char** alias = result->h_aliases; alias && *alias; ++alias)
            DnsResultList.emplace_back(*alias);
        DnsResult = DnsResultList.front();
    }
    LastError = error;
    TriggerDnsLookupDone(error);
}

void TCustomNetSocket::CancelDnsLookup()
{
    if (FDnsLookupId == 0)
        return;
    if (FLookupGuard) {
        std::lock_guard g(FLookupGuard->Lock);
        FLookupGuard->Target = nullptr;
    }
    FLookupGuard.reset();
    FDnsLookupId = 0;
    if (!FDestroying)
        TriggerDnsLookupDone(wsa::EINTR_);
}
