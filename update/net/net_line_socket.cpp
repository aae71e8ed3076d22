/*
 * Splits received bytes into lines: TriggerDataAvailable pulls raw bytes from the SOCKS layer into
 * FBuf, finds each LineEnd, and DeliverLine exposes one line at a time through DoRecv and
 * GetRcvdCount until the OnDataAvailable handler reads it. When line mode is switched off,
 * buffered bytes are handed out whole before the socket's own. A posted msgLineData reruns
 * delivery later through DeferredData. The sync socket pumps events until a flag is set or Timeout
 * passes.
 */
#include "update/net/net_line_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"

#include <QCoreApplication>

#include <cstring>

TCustomLineNetSocket::TCustomLineNetSocket(QObject* owner)
    : TCustomSocksNetSocket(owner)
{
}

void TCustomLineNetSocket::SetLineMode(bool on)
{
    if (on == FLineMode)
        return;
    FLineMode = on;
    // Bytes buffered under the old mode are delivered later under the new one, through a posted
    // message, not from inside the handler that switched.
    if (FBuf.Size() > 0 || FLineReceivedFlag)
        PostToSelf(msgLineData);
}

int TCustomLineNetSocket::SendLine(const std::string& s)
{
    if (s.empty())
        return 0;
    PutDataInSendBuffer(s.data(), static_cast<int>(s.size()));
    if (SendStr(LineEnd) < 0)
        return -1;
    // "QUIT" with LineEnd "\r\n" returns 6.
    return static_cast<int>(s.size() + LineEnd.size());
}

int TCustomLineNetSocket::GetRcvdCount()
{
    // In line mode only the current line counts (0 when no whole line is ready), so a reader
    // cannot ask past the line end.
    if (FLineMode)
        return static_cast<int>(FLineLength);
    if (FBuf.Size() > 0)
        return static_cast<int>(FBuf.Size());
    return TCustomSocksNetSocket::GetRcvdCount();
}

int TCustomLineNetSocket::DoRecv(char* buffer, int size, int flags)
{
    if (FLineMode && FLineLength > 0) {
        // At most the line's length is copied: a 10-byte line read with size 4 gives 4 and leaves
        // 6. MSG_PEEK leaves line and buffer as they were.
        const size_t n = std::min(FLineLength, static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, FBuf.Data(), n);
        if (!(flags & MSG_PEEK)) {
            FBuf.Take(n, nullptr);
            FLineLength -= n;
        }
        return static_cast<int>(n);
    }
    // Buffered bytes with no whole line report would-block instead of reaching the socket, which
    // would pass over the buffered bytes.
    if (FLineMode && FBuf.Size() > 0) {
        // No complete line yet: nothing to read.
        LastError = wsa::EWOULDBLOCK_;
        return -1;
    }
    // Bytes left from line mode are read before any new ones, so order is kept.
    if (!FLineMode && FBuf.Size() > 0) {
        const size_t n = std::min(FBuf.Size(), static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, FBuf.Data(), n);
        if (!(flags & MSG_PEEK))
            FBuf.Take(n, nullptr);
        return static_cast<int>(n);
    }
    return TCustomSocksNetSocket::DoRecv(buffer, size, flags);
}

void TCustomLineNetSocket::TriggerLineLimitExceeded(int count, bool& clear)
{
    if (OnLineLimitExceeded)
        OnLineLimitExceeded(this, count, clear);
}

void TCustomLineNetSocket::DeliverLine(size_t length)
{
    QPointer<TCustomLineNetSocket> alive(this);
    // Set before the handler runs, so DoRecv and GetRcvdCount see this line.
    FLineLength = length;
    FLineReceivedFlag = true;
    if (!OnDataAvailable) {
        FBuf.Take(length, nullptr); // nobody takes lines: dropped
        FLineLength = 0;
    }
    // The handler must read the line or leave line mode; one that does
    // neither would loop here for ever, so its line is dropped.
    while (alive && FLineMode && FLineLength > 0) {
        const size_t before = FLineLength;
        TCustomNetSocket::TriggerDataAvailable(0);
        if (!alive)
            return;
        if (FLineLength == before) {
            FBuf.Take(FLineLength, nullptr);
            FLineLength = 0;
        }
    }
    if (!alive)
        return;
    FLineReceivedFlag = false;
    // DeferredData compares this counter to tell whether a pass still produced lines.
    ++FLinesDelivered;
    // A handler that left line mode has the length reset, so DoRecv then reads the buffer whole.
    if (!FLineMode)
        FLineLength = 0;
}

void TCustomLineNetSocket::DeliverRest()
{
    // Line mode switched off: what remains goes without splitting.
    QPointer<TCustomLineNetSocket> alive(this);
    while (alive && !FLineMode && FBuf.Size() > 0 && OnDataAvailable) {
        const size_t before = FBuf.Size();
        TCustomNetSocket::TriggerDataAvailable(0);
        // A handler that reads nothing would loop here for ever, so delivery stops.
        if (!alive || FBuf.Size() == before)
            return;
    }
}

bool TCustomLineNetSocket::TriggerDataAvailable(int error)
{
    // Without line mode, with no LineEnd, or during SOCKS negotiation, nothing is split.
    if (Negotiating() || !FLineMode || LineEnd.empty()) {
        if (!FLineMode && FBuf.Size() > 0 && !Negotiating()) {
            DeliverRest();
            return true;
        }
        return TCustomSocksNetSocket::TriggerDataAvailable(error);
    }
    QPointer<TCustomLineNetSocket> alive(this);
    int count = SocksRcvdCount();
    // Reads as much as the SOCKS layer reports, or 255 when it reports none.
    if (count <= 0)
        count = 255;
    std::string incoming(static_cast<size_t>(count), '\0');
    const int n = TCustomSocksNetSocket::DoRecv(incoming.data(), count, 0);
    // No new bytes and none buffered: a would-block is cleared, as it is no error for the caller.
    if (n <= 0 && FBuf.Size() == 0) {
        if (n < 0 && LastError == wsa::EWOULDBLOCK_)
            LastError = 0;
        return true;
    }
    const size_t oldCount = FBuf.Size();
    if (n > 0) {
        incoming.resize(static_cast<size_t>(n));
        std::string echo;
        FBuf.Append(incoming, LineEdit, LineEcho, LineEnd, echo);
        FLineClearData = false;
        // Echo bytes from line editing go back only while the socket is connected.
        if (!echo.empty() && (FState == wsConnected || FState == wsSocksConnected))
            SendStr(echo);
        if (!alive)
            return true;
    } else if (LastError == wsa::EWOULDBLOCK_) {
        LastError = 0;
    }
    // Start a little before the new bytes: a line end may be split across reads.
    size_t from = oldCount > LineEnd.size() ? oldCount - LineEnd.size() : 0;
    for (;;) {
        const size_t len = FBuf.FindLine(LineEnd, from);
        if (len == 0)
            break;
        DeliverLine(len);
        if (!alive)
            return true;
        if (!FLineMode) {
            DeliverRest();
            return true;
        }
        // Each delivery takes bytes from the front, so the next search starts at 0.
        from = 0;
    }
    // A partial line longer than LineLimit (65536 by default) is reported to the handler; unless
    // it sets clear to false the buffer is emptied, and FLineClearData keeps the close from
    // delivering a remnant until more data arrives.
    if (LineLimit > 0 && FBuf.Size() > static_cast<size_t>(LineLimit)) {
        bool clear = true;
        TriggerLineLimitExceeded(static_cast<int>(FBuf.Size()), clear);
        if (!alive)
            return true;
        if (clear) {
            FBuf.Clear();
            FLineClearData = true;
        }
    }
    return true;
}

void TCustomLineNetSocket::DeferredData()
{
    QPointer<TCustomLineNetSocket> alive(this);
    int pass = 0;
    while (alive && FBuf.Size() > 0) {
        const int lines = FLinesDelivered;
        const size_t before = FBuf.Size();
        TriggerDataAvailable(0);
        if (!alive)
            return;
        ++pass;
        if (FLineMode) {
            // In line mode it gives up after 4 passes once a pass adds no line; in raw mode, once
            // a pass takes no bytes.
            if (pass >= 4 && FLinesDelivered == lines)
                return;
        } else if (FBuf.Size() == before) {
            return;
        }
    }
}

void TCustomLineNetSocket::WndProc(NetEvent& msg)
{
    if (msg.Kind == msgLineData) {
        DeferredData();
        return;
    }
    TCustomSocksNetSocket::WndProc(msg);
}

void TCustomLineNetSocket::TriggerSessionClosed(int error)
{
    QPointer<TCustomLineNetSocket> alive(this);
    // The last line may lack its line end.
    if (FLineMode && FBuf.Size() > 0 && !FLineClearData && OnDataAvailable) {
        DeliverLine(FBuf.Size());
        if (!alive)
            return;
    }
    // Emptied before the base close, so nothing carries over into the next connection.
    FBuf.Clear();
    FLineLength = 0;
    TCustomSocksNetSocket::TriggerSessionClosed(error);
}

int TCustomSyncNetSocket::Synchronize(const std::function<void()>& proc, bool& flag)
{
    // The flag is cleared before proc runs, so a proc that finishes at once sets it and
    // WaitUntilReady returns without waiting.
    flag = false;
    if (proc)
        proc();
    return WaitUntilReady(flag);
}

int TCustomSyncNetSocket::WaitUntilReady(bool& flag)
{
    // The deadline is computed even for Timeout 0 but used only when Timeout is above 0.
    const qint64 deadline = netlib::tickCount() + Timeout;
    QPointer<TCustomSyncNetSocket> alive(this);
    while (!flag) {
        // The alive check comes first, since the object may be deleted while events are pumped;
        // 12001 is returned then too.
        if (!alive || Terminated || QCoreApplication::closingDown())
            return 12001;
        const qint64 now = netlib::tickCount();
        // With Timeout 5000 the wait ends after about 5000 ms; each pump waits at most 100 ms, so
        // Terminated and closing down are checked often.
        if (Timeout > 0 && now >= deadline)
            return 12001;
        // Waits for events instead of spinning; wakes at the deadline.
        PumpWait(Timeout > 0 ? static_cast<int>(std::min<qint64>(deadline - now, 100)) : 100);
    }
    return 0;
}
