// Readiness: the socket's notifiers turned into the select messages of
// connect, read, write, accept and close, dispatched in that order.
#include "update/net/net_socket.h"

#include "update/net/net_errors.h"
#include "update/net/net_socket_internal.h"

#include <QSocketNotifier>

#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>

using socket_detail::lastNetError;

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
