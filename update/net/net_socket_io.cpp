// Receiving and sending: reading the socket, the loop that hands arrivals to
// the data handler, and the send buffer pushed out as the socket takes it.
#include "update/net/net_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"
#include "update/net/net_socket_internal.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

using socket_detail::lastNetError;

namespace {

// Scope guard for the send buffer: it locks on construction and unlocks on destruction, so each
// early return in TryToSend releases the lock. Copying is deleted so the unlock runs exactly once.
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

// These codes make TryToSend close the session. Any other failing code goes to SocketError
// instead.
bool isFatalSendError(int code)
{
    return code == 10054 || code == 10038 || code == 10057 || code == 10022 || code == 10053;
}

} // namespace

// ---- receiving

int TCustomNetSocket::RawRecv(char* buffer, int size, int flags)
{
    // MSG_DONTWAIT keeps each read non-blocking whatever the socket's mode, so an empty socket
    // returns -1 with the would-block code rather than stalling. A result of 0 (peer closed)
    // leaves the counters alone.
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

// This is the virtual read point. The SOCKS subclass overrides it to serve bytes left over from
// negotiation first, while RawRecv always reads the socket itself.
int TCustomNetSocket::DoRecv(char* buffer, int size, int flags)
{
    return RawRecv(buffer, size, flags);
}

int TCustomNetSocket::Receive(void* buffer, int size)
{
    // With no socket this gives -1 and a not-connected LastError. With an open socket and size <=
    // 0 it gives 0 without touching the socket or LastError.
    if (FHSocket < 0 || size <= 0) {
        if (FHSocket < 0)
            LastError = wsa::ENOTCONN_;
        return FHSocket < 0 ? -1 : 0;
    }
    return DoRecv(static_cast<char*>(buffer), size, 0);
}

std::string TCustomNetSocket::ReceiveStr()
{
    // The virtual count lets a SOCKS socket report its leftover bytes. When 0 is reported, a
    // 255-byte read is still tried. The string is cut to what was read, e.g. 40 bytes read into
    // 255 leaves length 40.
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
    // A negative size is clamped to 0 before the size_t cast. Unlike RawRecv, a zero-length result
    // still stamps the receive tick.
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
    // Yields -1 both for a closed socket and for a failed ioctl; GetRcvdCount tells the two apart
    // through FHSocket.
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
    // The data handler may delete this socket; once alive is null, no member may be touched.
    QPointer<TCustomNetSocket> alive(this);
    int previous = -1;
    for (;;) {
        // LastError is cleared each round, so the checks below see only this pass's errors.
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
        // When the handler took nothing, the data is drained into scratch and dropped until the
        // socket would block, so the same bytes do not raise readiness again. Would-block is then
        // cleared because it is not a failure.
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
        // Read readiness passes wsoNoReceiveLoop, so it gets one pass. The close path clears the
        // flag so the loop drains what remains.
        if (options & wsoNoReceiveLoop)
            return;
        if (LastError != 0 && LastError != -1)
            return;
        // The loop continues only while bytes still wait. A count of 0 or a failed query ends it.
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
        // For example, 100 bytes waiting twice in a row means the handler read nothing, so the
        // loop stops.
        previous = waiting;
    }
}

// ---- sending

void TCustomNetSocket::PutDataInSendBuffer(const void* data, int len)
{
    // FBufferedByteCount counts bytes queued but not yet sent; TryToSend lowers it as the socket
    // accepts data.
    if (len <= 0)
        return;
    FBufHandler.Lock();
    FBufHandler.Write(static_cast<const char*>(data), len);
    FBufferedByteCount += len;
    FBufHandler.Unlock();
}

int TCustomNetSocket::Send(const void* data, int len)
{
    // Sending needs the connected or SOCKS-connected state; otherwise an error is reported and
    // nothing is queued.
    if (FState != wsConnected && FState != wsSocksConnected) {
        SocketError("Send", wsa::ENOTCONN_);
        return -1;
    }
    // Only TryToSend emptying the buffer sets FAllSent again.
    FAllSent = false;
    if (len > 0)
        PutDataInSendBuffer(data, len);
    // Even an empty send pushes what waits.
    TryToSend();
    // Posting a write select lets DispatchSelect run TryToSend and TriggerDataSent from the event
    // loop.
    if (FAllSent && FHSocket >= 0) {
        // OnDataSent always comes from the loop, never inside Send.
        PostToSelf(msgSelect, FHSocket, fd::WRITE);
    }
    // The result is the number of bytes queued, some of which may still be buffered.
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

// SendTo bypasses the send buffer and does not stamp FCounter's send tick. The write message is
// posted only when no buffered data is pending.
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

// Makes one system call per chunk: datagram sockets send to FSin and stream sockets use send.
// OnSendData receives each accepted count.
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
    // The buffer stays locked for the whole pass, including the handlers reached through RealSend
    // and InternalClose.
    HandlerLock g(FBufHandler);
    if (FHSocket < 0 || FBufHandler.IsEmpty()) {
        FAllSent = true;
        return;
    }
    QPointer<TCustomNetSocket> alive(this);
    for (;;) {
        const char* data = nullptr;
        // Peek points data at the front block and returns its length without removing it; only
        // accepted bytes are removed below.
        const int len = FBufHandler.Peek(data);
        if (len <= 0) {
            FAllSent = true;
            return;
        }
        const int sent = RealSend(data, len);
        if (!alive)
            return;
        // A zero result stops without setting FAllSent or asking for write readiness.
        if (sent == 0)
            return;
        if (sent < 0) {
            const int code = LastError;
            // On would-block, write readiness is requested; PollAndDispatch then raises fd::WRITE
            // and this runs again.
            if (code == wsa::EWOULDBLOCK_) {
                FWantWrite = true;
                UpdateNotifiers();
                return;
            }
            if (isFatalSendError(code)) {
                if (CheckLogOptions(loWsockErr))
                    DebugLog(loWsockErr,
                             objectName().toStdString() + " Winsock Send failed - " + NetSocketErrorMsgFromCode(code));
                // Setting this before closing keeps the close branch of DispatchSelect from firing
                // TriggerSessionClosed a second time.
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
        // For example, if 4096 bytes are peeked and 1000 are sent, 1000 are removed, 3096 remain,
        // and the next write readiness is awaited.
        if (sent < len) {
            FWantWrite = true;
            UpdateNotifiers();
            return;
        }
    }
}
