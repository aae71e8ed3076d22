// The addresses of both ends, the system's buffer sizes, and name look-ups
// off the socket's thread.
#include "update/net/net_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"
#include "update/net/net_resolve.h"
#include "update/net/net_socket_internal.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

using socket_detail::lastNetError;

// ---- addresses

int TCustomNetSocket::GetPeerName(sockaddr_in& name)
{
    // Only a connected socket has a peer; this early -1 leaves LastError untouched, while a
    // getpeername failure stores its code.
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
    // Both failures return the literal text error, but only the getpeername one is reported
    // through SocketError.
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

// Unlike GetPeerName there is no state check; with no handle the call fails and sets LastError.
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
    // Only these states have a bound local address; failures here return error silently, without
    // SocketError.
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
    // Caches the size that was asked for, not one read back from the system; on failure the old
    // cached value stays.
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
    // A new guard per look-up, so a pool task of an older look-up keeps holding its own guard and
    // cannot reach this one.
    FLookupGuard = std::make_shared<LookupGuard>();
    FLookupGuard->Target = this;
    // Ids come from a sequence that only grows, so each look-up is told apart from the ones it
    // superseded.
    FDnsLookupId = ++FLookupSeq;
    const int id = FDnsLookupId;
    std::shared_ptr<LookupGuard> guard = FLookupGuard;
    // The resolver is copied now and the task captures only copies and the guard, never this, so
    // it touches none of the socket's members off its thread.
    const NetHostResolver resolver = GetNetHostResolver();
    QThreadPool::globalInstance()->start([guard, kind, text, id, resolver] {
        auto* msg = new NetEvent(kind, id, 0);
        if (kind == msgDnsName) {
            std::vector<uint32_t> addrs;
            const int rc = resolver(text, addrs);
            // LParam holds the resolver's error code and WParam the look-up id; each address is
            // added as dotted text.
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
                // The matching herr values map to their codes; any other failure becomes
                // HOST_NOT_FOUND_.
                msg->LParam = herr == TRY_AGAIN ? wsa::TRY_AGAIN_
                    : herr == NO_RECOVERY       ? wsa::NO_RECOVERY_
                    : herr == NO_DATA           ? wsa::NO_DATA_
                                                : wsa::HOST_NOT_FOUND_;
            } else {
                // The canonical name comes first, then each alias.
                msg->Texts.emplace_back(result->h_name ? result->h_name : "");
                for (char** alias = result->h_aliases; alias && *alias; ++alias)
                    msg->Texts.emplace_back(*alias);
            }
        }
        // The lock is held across the check and the post, so CancelDnsLookup cannot clear Target
        // in between; once posted, Qt owns and deletes the event.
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
    // Clearing the id first makes any further result carrying this id be ignored.
    FDnsLookupId = 0;
    FLookupGuard.reset();
    const int error = static_cast<int>(msg.LParam);
    // On an error or an empty list DnsResult stays as it was cleared when the look-up started.
    if (error == 0 && !msg.Texts.empty()) {
        DnsResultList = msg.Texts;
        DnsResult = DnsResultList.front();
    }
    TriggerDnsLookupDone(error);
}

void TCustomNetSocket::DnsLookup(const std::string& hostName)
{
    if (hostName.empty()) {
        // If RaiseException returns, the done event still fires with EINVAL_.
        RaiseException("DNS lookup: invalid host name.");
        TriggerDnsLookupDone(wsa::EINVAL_);
        return;
    }
    // A look-up still pending is cancelled first and reports EINTR_ before the new one starts.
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
    // Blocks the calling thread; text of 257 characters or more is refused, and any pending
    // asynchronous look-up is left running.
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
        // Every failure, whatever herr says, is reported as HOST_NOT_FOUND_.
        error = wsa::HOST_NOT_FOUND_;
    } else {
        DnsResultList.emplace_back(result->h_name ? result->h_name : "");
        for (char** alias = result->h_aliases; alias && *alias; ++alias)
            DnsResultList.emplace_back(*alias);
        DnsResult = DnsResultList.front();
    }
    // LastError becomes 0 on success.
    LastError = error;
    TriggerDnsLookupDone(error);
}

void TCustomNetSocket::CancelDnsLookup()
{
    // With nothing pending nothing happens and no event fires.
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
