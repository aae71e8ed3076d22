/*
 * Runs the client side of a SOCKS 4, 4A or 5 handshake on top of TCustomNetSocket. Connect
 * resolves the proxy into FSin and the destination port (and for level 4 the destination address),
 * marks the socket as negotiating, and opens a plain TCP connection to the proxy.
 * ConnectionEstablished then sends either the SOCKS 5 method greeting or the level 4 connect
 * request. While FSocksState is not socksData, TriggerDataAvailable reads each arrival into
 * FRcvBuf and moves the state on from methods to authenticate to connect, using the SocksParse
 * helpers. On success the user's connect event fires, and any bytes behind the proxy reply are
 * served from FRcvBuf before the socket is read again. On failure SocksEnd reports the error and
 * closes the socket.
 */
#include "update/net/net_socks_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"
#include "update/net/net_resolve.h"

#include <arpa/inet.h>
#include <cstring>

TCustomSocksNetSocket::TCustomSocksNetSocket(QObject* owner)
    : TCustomNetSocket(owner)
{
    ResetDefaults();
}

// Resets the base first, then returns to the data state with no server, level "5" and zeroed
// counters, so a reused socket starts with no pending handshake.
void TCustomSocksNetSocket::ResetDefaults()
{
    TCustomNetSocket::ResetDefaults();
    FSocksState = socksData;
    FSocksServer.clear();
    FSocksPortStr.clear();
    FSocksServerAssigned = FSocksPortAssigned = false;
    FSocksLevel = "5";
    FSocksRcvdCnt = FSocksRcvdPtr = 0;
    FRcvCnt = 0;
}

// The server, port and level setters work only while the socket is closed. An empty trimmed value
// unassigns the proxy, so Connect then goes direct.
void TCustomSocksNetSocket::SetSocksServer(const std::string& v)
{
    if (FState != wsClosed) {
        RaiseException("Can't change socks server if not closed");
        return;
    }
    FSocksServer = netlib::trim(v);
    FSocksServerAssigned = !FSocksServer.empty();
}

void TCustomSocksNetSocket::SetSocksPort(const std::string& v)
{
    if (FState != wsClosed) {
        RaiseException("Can't change socks port if not closed");
        return;
    }
    FSocksPortStr = netlib::trim(v);
    FSocksPortAssigned = !FSocksPortStr.empty();
}

void TCustomSocksNetSocket::SetSocksLevel(const std::string& v)
{
    if (FState != wsClosed) {
        RaiseException("Can't change socks level if not closed");
        return;
    }
    // The level is trimmed and upper-cased before checking, so " 4a " is stored as "4A". A
    // rejected value leaves the old level in place.
    const std::string t = netlib::upper(netlib::trim(v));
    if (t != "4" && t != "5" && t != "4A") {
        RaiseException("Invalid socks level. Must be 4, 4A or 5.");
        return;
    }
    FSocksLevel = t;
}

void TCustomSocksNetSocket::Listen()
{
    if (FSocksServerAssigned) {
        RaiseException("Listening is not supported thru socks server");
        return;
    }
    TCustomNetSocket::Listen();
}

void TCustomSocksNetSocket::Connect()
{
    if (!FSocksServerAssigned) {
        TCustomNetSocket::Connect();
        return;
    }
    // The protocol is accepted as "tcp" in any case, or as "6".
    const std::string proto = netlib::lower(FProtoStr);
    if (proto != "tcp" && proto != "6") {
        RaiseException("TCP is the only protocol supported thru socks server");
        return;
    }
    if (!ReadyToConnect())
        return;
    // The lengths go in single bytes: a longer value would wrap.
    if (FAddrStr.size() > 255 || SocksUsercode.size() > 255 || SocksPassword.size() > 255) {
        RaiseException("Socks user code, password or host name longer than 255 characters");
        return;
    }
    try {
        // FSin holds the proxy because the TCP connection goes there. The destination address is
        // resolved only for level 4, since 4A and 5 send the host name to the proxy.
        if (!FPortResolved || !FAddrResolved) {
            FSin.sin_port = htons(NetSocketResolvePort(FSocksPortStr, "tcp"));
            FSin.sin_addr.s_addr = NetSocketResolveHost(FSocksServer);
            FPortResolved = FAddrResolved = true;
        }
        FSocksDestPort = NetSocketResolvePort(FPortStr, "tcp");
        if (FSocksLevel == "4")
            FSocksDestAddr = NetSocketResolveHost(FAddrStr);
    } catch (const ESocketException& e) {
        RaiseException(e.what());
        return;
    }
    // The state and counters are set before the base Connect, so the first readiness is treated as
    // negotiation. The bound address of an earlier session is cleared.
    FSocksState = socksNegociateMethods;
    FRcvCnt = 0;
    FSocksRcvdCnt = FSocksRcvdPtr = 0;
    FBoundAddr.clear();
    FBoundPort.clear();
    TCustomNetSocket::Connect();
}

void TCustomSocksNetSocket::TriggerSocksConnected(int error)
{
    if (OnSocksConnected)
        OnSocksConnected(this, error);
}

void TCustomSocksNetSocket::TriggerSocksError(int error, const std::string& msg)
{
    if (OnSocksError)
        OnSocksError(this, error, msg);
}

void TCustomSocksNetSocket::TriggerSocksAuthState(TSocksAuthState state)
{
    if (OnSocksAuthState)
        OnSocksAuthState(this, state);
}

// While negotiating, reaching the proxy is not yet the user's connection. The base
// ConnectionEstablished fires only on error here, or later from SocksEnd or SocksConnected.
void TCustomSocksNetSocket::ConnectionEstablished(int error)
{
    if (FSocksState != socksNegociateMethods) {
        TCustomNetSocket::ConnectionEstablished(error);
        return;
    }
    QPointer<TCustomSocksNetSocket> alive(this);
    TriggerSocksConnected(error);
    if (!alive)
        return;
    if (error != 0) {
        FSocksState = socksData;
        TCustomNetSocket::ConnectionEstablished(error);
        return;
    }
    // The SOCKS 5 greeting offers one method: 2 when user code authentication is chosen, otherwise
    // 0. Levels 4 and 4A skip method negotiation.
    if (FSocksLevel[0] == '5') {
        FSocksAuthNumber = SocksAuthentication == socksAuthenticateUsercode ? 2 : 0;
        const char greeting[3] = {5, 1, static_cast<char>(FSocksAuthNumber)};
        FRcvCnt = 0;
        Send(greeting, 3);
    } else {
        SocksDoConnect();
    }
}

// For level 5 the request is the bytes 5, 1, 0, 3, then the host name with a one-byte length
// prefix, then the port high byte first. For example, port 443 ends the request with 0x01, 0xBB.
void TCustomSocksNetSocket::SocksDoConnect()
{
    FSocksState = socksConnect;
    FRcvCnt = 0;
    std::string req;
    if (FSocksLevel[0] == '5') {
        req = {5, 1, 0, 3, static_cast<char>(FAddrStr.size())};
        req += FAddrStr;
    } else {
        req = {4, 1};
        req.push_back(static_cast<char>(FSocksDestPort >> 8));
        req.push_back(static_cast<char>(FSocksDestPort & 0xFF));
        // For 4A the address field carries htonl(1), and the host name follows the user code with
        // its own NUL.
        uint32_t addr = FSocksLevel == "4A" ? htonl(1) : FSocksDestAddr;
        char ip[4];
        std::memcpy(ip, &addr, 4);
        req.append(ip, 4);
        req += SocksUsercode;
        req.push_back('\0');
        if (FSocksLevel == "4A") {
            req += FAddrStr;
            req.push_back('\0');
        }
        Send(req.data(), static_cast<int>(req.size()));
        return;
    }
    req.push_back(static_cast<char>(FSocksDestPort >> 8));
    req.push_back(static_cast<char>(FSocksDestPort & 0xFF));
    Send(req.data(), static_cast<int>(req.size()));
}

// The request starts with byte 1, followed by the user code and password, each prefixed by its
// length. Connect already refused lengths over 255.
void TCustomSocksNetSocket::SocksDoAuthenticate()
{
    FSocksState = socksAuthenticate;
    FRcvCnt = 0;
    QPointer<TCustomSocksNetSocket> alive(this);
    TriggerSocksAuthState(socksAuthStart);
    if (!alive)
        return;
    std::string req;
    req.push_back(1);
    req.push_back(static_cast<char>(SocksUsercode.size()));
    req += SocksUsercode;
    req.push_back(static_cast<char>(SocksPassword.size()));
    req += SocksPassword;
    Send(req.data(), static_cast<int>(req.size()));
}

// The user sees OnSocksError, then a failed ConnectionEstablished in the data state, then the
// socket closes.
void TCustomSocksNetSocket::SocksEnd(int code, const std::string& msg)
{
    QPointer<TCustomSocksNetSocket> alive(this);
    TriggerSocksError(code, msg);
    if (!alive)
        return;
    FSocksState = socksData;
    TCustomNetSocket::ConnectionEstablished(code);
    if (!alive)
        return;
    InternalClose(true, code);
}

// For example, a 10-byte reply with FRcvCnt 25 sets the pointer to 10 and leaves 15 bytes for
// DoRecv.
void TCustomSocksNetSocket::SocksConnected(int length)
{
    // What came behind the reply is the application's.
    FSocksRcvdPtr = length;
    FSocksRcvdCnt = FRcvCnt - length;
    FSocksState = socksData;
    QPointer<TCustomSocksNetSocket> alive(this);
    TCustomNetSocket::ConnectionEstablished(0);
    if (!alive || FHSocket < 0)
        return;
    // The leftover bytes were already taken from the socket, so no readiness may come for them;
    // they are handed over at once.
    TriggerDataAvailable(0);
}

bool TCustomSocksNetSocket::TriggerDataAvailable(int error)
{
    if (FSocksState == socksData)
        return TCustomNetSocket::TriggerDataAvailable(error);
    if (error != 0) {
        SocksEnd(error, "data receive error");
        return true;
    }
    // The method reply is read alone; the others take what has come.
    const int want = FSocksState == socksNegociateMethods ? 2 - FRcvCnt : static_cast<int>(sizeof FRcvBuf) - FRcvCnt;
    // A full buffer with no complete reply ends the handshake.
    if (want <= 0) {
        SocksEnd(20013, "internal error");
        return true;
    }
    const int n = RawRecv(reinterpret_cast<char*>(FRcvBuf) + FRcvCnt, want, 0);
    if (n < 0) {
        if (LastError != wsa::EWOULDBLOCK_)
            SocksEnd(LastError, "data receive error");
        else
            LastError = 0;
        return true;
    }
    if (n == 0)
        return true; // the close event follows
    FRcvCnt += n;
    SocksReply r;
    switch (FSocksState) {
    case socksNegociateMethods:
        if (FRcvCnt < 2)
            return true;
        if (FSocksLevel[0] == '4') {
            SocksEnd(20001, "TNetSocket logic error");
            return true;
        }
        r = SocksParseMethodReply(FRcvBuf, FRcvCnt);
        if (r.kind == SocksReply::Error) {
            SocksEnd(r.code, r.msg);
        } else if (r.value == 0) {
            QPointer<TCustomSocksNetSocket> alive(this);
            if (FSocksAuthNumber == 2)
                TriggerSocksAuthState(socksAuthNotRequired);
            if (alive)
                SocksDoConnect();
        } else {
            SocksDoAuthenticate();
        }
        return true;
    case socksAuthenticate:
        // An incomplete reply leaves the state and FRcvCnt unchanged, so the next arrival is
        // appended and parsed again.
        r = SocksParseAuthReply(FRcvBuf, FRcvCnt);
        if (r.kind == SocksReply::Error) {
            SocksEnd(r.code, r.msg);
        } else if (r.kind == SocksReply::Done) {
            QPointer<TCustomSocksNetSocket> alive(this);
            TriggerSocksAuthState(socksAuthSuccess);
            if (alive)
                SocksDoConnect();
        }
        return true;
    case socksConnect:
        r = FSocksLevel[0] == '5' ? SocksParseConnectReply5(FRcvBuf, FRcvCnt)
                                  : SocksParseConnectReply4(FRcvBuf, FRcvCnt);
        if (r.kind == SocksReply::Error) {
            SocksEnd(r.code, r.msg);
        } else if (r.kind == SocksReply::Done) {
            FBoundAddr = r.boundAddr;
            FBoundPort = r.boundPort;
            SocksConnected(r.length);
        }
        return true;
    default:
        SocksEnd(20013, "internal error");
        return true;
    }
}

// A close while authenticating is reported as an authentication failure before the session-closed
// event.
void TCustomSocksNetSocket::TriggerSessionClosed(int error)
{
    if (FSocksState == socksAuthenticate) {
        QPointer<TCustomSocksNetSocket> alive(this);
        TriggerSocksAuthState(socksAuthFailure);
        if (!alive)
            return;
    }
    TCustomNetSocket::TriggerSessionClosed(error);
}

int TCustomSocksNetSocket::SocksRcvdCount()
{
    if (FSocksRcvdCnt > 0)
        return FSocksRcvdCnt;
    return TCustomNetSocket::GetRcvdCount();
}

int TCustomSocksNetSocket::GetRcvdCount()
{
    return SocksRcvdCount();
}

// Leftover bytes and socket bytes never mix in one call: with 15 left and size 100, 15 are
// returned. MSG_PEEK leaves the pointer and FReadCount unchanged.
int TCustomSocksNetSocket::DoRecv(char* buffer, int size, int flags)
{
    if (FSocksRcvdCnt <= 0)
        return TCustomNetSocket::DoRecv(buffer, size, flags);
    const int n = std::min(size, FSocksRcvdCnt);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, FRcvBuf + FSocksRcvdPtr, static_cast<size_t>(n));
    if (!(flags & MSG_PEEK)) {
        FSocksRcvdPtr += n;
        FSocksRcvdCnt -= n;
        FReadCount += static_cast<quint64>(n);
    }
    return n;
}
