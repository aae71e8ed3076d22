// Connecting, listening and accepting: a fresh non-blocking handle, its
// options and binding, and the socket of a failed open closed again.
#include "update/net/net_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"
#include "update/net/net_resolve.h"
#include "update/net/net_socket_internal.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using socket_detail::lastNetError;

// Fills the cached system buffer sizes; a failure is reported but does not stop the caller.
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
    // NoSet leaves the system default and counts as success.
    if (LingerOnOff == wsLingerNoSet)
        return true;
    if (FHSocket < 0) {
        RaiseException("Cannot set linger option at this time");
        return false;
    }
    // l_linger is in seconds.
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
    // No handle yet counts as success here, unlike ApplyLinger, which raises.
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
        // E.g. KeepAliveTime 1500 gives idle (1500 + 999) / 1000 = 2 seconds, and
        // KeepAliveInterval 0 gives max(1, 0) = 1.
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
    // Writes 0 when the option bit is clear, though both callers call it only when the bit is set.
    const int on = (ComponentOptions & wsoTcpNoDelay) ? 1 : 0;
    if (setsockopt(FHSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        SocketError("setsockopt(IPPROTO_TCP, TCP_NODELAY)", lastNetError());
        return false;
    }
    return true;
}

// Binds the handle to the local address and port, then reads back what the system chose; with port
// 0 the chosen port number replaces the text 0 in FLocalPortStr.
bool TCustomNetSocket::BindSocket()
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    try {
        // The local address is resolved on every call, the local port only once; Connect has
        // already resolved the port with the socket's own protocol, so this tcp look-up applies
        // only when that has not happened.
        local.sin_addr.s_addr = NetSocketResolveHost(FLocalAddr.empty() ? std::string("0.0.0.0") : FLocalAddr);
        if (!FLocalPortResolved) {
            FLocalPortNum = NetSocketResolvePort(FLocalPortStr.empty() ? std::string("0") : FLocalPortStr, "tcp");
            FLocalPortResolved = true;
        }
    } catch (const ESocketException& e) {
        // The half-open handle is closed silently and the resolver's own message is raised instead
        // of a socket error.
        FailOpen("", 0);
        RaiseException(e.what());
        return false;
    }
    local.sin_port = htons(FLocalPortNum);
    if (bind(FHSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // The code is read before FailOpen, whose close and state-change handler could change
        // errno.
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
    // Notifiers go first so nothing keeps watching a descriptor number that close() frees for
    // reuse.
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
    // Avoids a second change event when the state is already closed.
    if (FState != wsClosed)
        ChangeState(wsClosed);
    // An empty op means the caller raises its own message instead.
    if (!op.empty())
        SocketError(op, code);
}

// A fresh non-blocking handle for Connect and Listen, the buffers emptied.
bool TCustomNetSocket::OpenHandle(const std::string& op)
{
    // Only IPv4; SOCK_NONBLOCK makes connect() return at once, and protocol 0 lets the system pick
    // except for raw sockets, which need FProto.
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
    // A handle counts as in use only while the state is not wsClosed.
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
        // Resolvers throw ESocketException; since no handle exists yet, nothing needs closing
        // before raising.
        if (!FProtoResolved) {
            FProto = NetSocketResolveProto(FProtoStr);
            // tcp gives a stream socket, udp a datagram one, and any other protocol a raw one.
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
    // The handler of this change may close or reuse the socket; if the state is no longer
    // wsOpened, the handle is dropped with EINVAL_.
    ChangeState(wsOpened);
    if (FState != wsOpened) {
        FailOpen("Connect (Invalid operation in OnChangeState)", wsa::EINVAL_);
        return;
    }
    if (FType == SOCK_STREAM || FType == SOCK_RAW) {
        // Stream and raw sockets always get SO_REUSEADDR here, whatever ReuseAddr says.
        if (!ApplyReuseAddr())
            return;
        if (FType == SOCK_STREAM && (ComponentOptions & wsoTcpNoDelay) && !ApplyNoDelay())
            return;
        if (!ApplyLinger() || !ApplyKeepAlive())
            return;
        // Explicit binding happens only when a local port or address was set; otherwise connect()
        // picks both.
        if ((FLocalPortNum != 0 || FLocalAddr != "0.0.0.0") && !BindSocket())
            return;
    } else {
        // A datagram socket is always bound, so it has a local port to receive on.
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
                // The outgoing multicast interface is the local address the socket was bound to.
                ifa.s_addr = NetSocketResolveHost(FLocalAddr);
                if (setsockopt(FHSocket, IPPROTO_IP, IP_MULTICAST_IF, &ifa, sizeof ifa) != 0) {
                    FailOpen("setsockopt(IP_MULTICAST_IF)", lastNetError());
                    return;
                }
            }
        }
        // Sending to the broadcast address needs SO_BROADCAST.
        if (FSin.sin_addr.s_addr == INADDR_BROADCAST) {
            const int on = 1;
            if (setsockopt(FHSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
                FailOpen("setsockopt(SO_BROADCAST)", lastNetError());
                return;
            }
        }
    }
    FSelectEvent = fd::READ | fd::WRITE | fd::CONNECT | fd::CLOSE;
    // A datagram socket makes no connect() call: it is watched at once and reported connected.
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
    // errno is captured straight after connect(), before any other call can change it.
    const int err = rc == 0 ? 0 : errno;
    // EINPROGRESS is the normal result of a non-blocking connect; EINTR and EAGAIN are treated the
    // same way, as still connecting.
    if (rc != 0 && err != EINPROGRESS && err != EINTR && err != EAGAIN) {
        const int code = NetErrorFromErrno(err);
        // These four codes are not raised here but delivered later as a connect event: e.g. code
        // 10061 posts LParam 16 + 10061 × 65536, while the handle stays open and no notifier is
        // opened.
        if (code == 10061 || code == 10051 || code == 10065 || code == 10060) {
            // Reported the way the system does: as a connect event.
            ChangeState(wsConnecting);
            PostToSelf(msgSelect, FHSocket, fd::CONNECT | (static_cast<qintptr>(code) << 16));
            return;
        }
        // Any other code closes the handle and reports at once.
        LastError = code;
        FailOpen("Connect", code);
        return;
    }
    ChangeState(wsConnecting);
    // The notifiers then wait for the connect to finish.
    OpenNotifiers();
}

void TCustomNetSocket::Listen()
{
    // Unlike Connect, each missing property also sets LastError to EINVAL_.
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
        // A raw_ prefix, in any case, asks for a raw socket, e.g. raw_icmp resolves the protocol
        // icmp.
        if (netlib::lower(FProtoStr).rfind("raw_", 0) == 0) {
            FType = SOCK_RAW;
            FProto = NetSocketResolveProto(FProtoStr.substr(4));
        } else {
            FProto = NetSocketResolveProto(FProtoStr);
            FType = FProto == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
        }
        // Listen ignores the Resolved flags and resolves everything again on each call.
        FProtoResolved = true;
        // The service name is looked up as udp for datagram sockets and as tcp for stream and raw
        // ones.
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
    // Reads back the bound port, so a requested port 0 is replaced in FPortStr by the one the
    // system chose.
    getsockname(FHSocket, reinterpret_cast<sockaddr*>(&FSin), &len);
    FPortStr = std::to_string(ntohs(FSin.sin_port));
    ChangeState(wsBound);
    // A stream socket listens for connections and waits only for accept and close events.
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
        // The group is joined on the address the socket was bound to.
        mreq.imr_interface.s_addr = FSin.sin_addr.s_addr;
        if (setsockopt(FHSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) {
            FailOpen("setsockopt(IP_ADD_MEMBERSHIP)", lastNetError());
            return;
        }
    }
    // Datagram and raw sockets have no listen(): they pass through wsListening to wsConnected and
    // report the connection at once, so OnChangeState sees both changes.
    FSelectEvent = fd::READ | fd::WRITE | fd::ACCEPT | fd::CLOSE;
    OpenNotifiers();
    ChangeState(wsListening);
    ChangeState(wsConnected);
    ConnectionEstablished(0);
}

int TCustomNetSocket::Accept()
{
    // Only a listening socket can accept; the check sets LastError to EINVAL_ before raising.
    if (FState != wsListening) {
        LastError = wsa::EINVAL_;
        RaiseException("not a listening socket");
        return -1;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    // The new descriptor is non-blocking and closed on exec, like handles from OpenHandle, and
    // remains the caller's to own.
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
    // An existing handle is closed without close events, only a change to wsClosed.
    if (FHSocket >= 0) {
        CloseHandleSilently();
        ChangeState(wsClosed);
    }
    FHSocket = handle;
    // The descriptor is forced non-blocking, since it may come from somewhere other than Accept.
    const int flags = fcntl(handle, F_GETFL);
    if (flags >= 0)
        fcntl(handle, F_SETFL, flags | O_NONBLOCK);
    // Always treated as a stream socket.
    FType = SOCK_STREAM;
    FCloseInvoked = false;
    socklen_t len = sizeof FSin;
    // FSin takes the peer's address.
    getpeername(handle, reinterpret_cast<sockaddr*>(&FSin), &len);
    ReadBufSizes();
    if ((ComponentOptions & wsoTcpNoDelay) && !ApplyNoDelay())
        return;
    if (!ApplyLinger() || !ApplyKeepAlive())
        return;
    // Unlike Connect, there is no CONNECT bit: the connection already exists.
    FSelectEvent = fd::READ | fd::WRITE | fd::CLOSE;
    OpenNotifiers();
    if (FCounter)
        FCounter->SetConnected();
    // Byte counts restart for the new session before the state becomes wsConnected.
    FReadCount = FWriteCount = 0;
    ChangeState(wsConnected);
}
