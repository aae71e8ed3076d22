/*
 * Declares TCustomNetSocket, a non-blocking socket built on TNetWndControl's message dispatch.
 * Readiness seen by its read and write notifiers, and msgSelect messages posted to itself, are
 * turned into fd bits and dispatched to the protected Trigger methods, which call the public
 * std::function handlers. Addresses, ports and protocol are kept as strings with Assigned and
 * Resolved flags and turned into FSin, FProto, FType and FLocalPortNum when Connect or Listen
 * starts. Every state change goes through ChangeState, whose OnChangeState handler runs inside the
 * call, so callers check FState again afterwards. Name look-ups run on a pool thread and post
 * their result back, matched by FDnsLookupId.
 */
#pragma once
// The event-driven socket: non-blocking, never blocks its thread (except the
// synchronous name resolution of Connect), turns the socket's readiness into
// connect, read, write, accept and close events in that fixed order, and keeps
// its errors in the Windows Sockets numbering.
#include "update/net/net_buffer.h"
#include "update/net/net_logger.h"
#include "update/net/net_wnd_control.h"

#include <QDateTime>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <vector>

class QSocketNotifier;

// States a socket passes through. Connect goes to Opened, then to Connecting, or straight to
// Connected for datagrams. A stream Listen goes to Bound, then Listening, while a datagram or raw
// Listen continues on to Connected. A failed open returns to Closed.
enum TSocketState {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsSocksConnected,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed
};
enum TSocketSendFlags { wsSendNormal, wsSendUrgent };
// wsLingerNoSet leaves SO_LINGER at the system default; On and Off set l_onoff and pass
// LingerTimeout as the linger time.
enum TSocketLingerOnOff { wsLingerOff, wsLingerOn, wsLingerNoSet };
// Off sets nothing, OnSystem turns SO_KEEPALIVE on with system timings, and OnCustom also sets the
// idle time and probe interval from KeepAliveTime and KeepAliveInterval.
enum TSocketKeepAliveOnOff { wsKeepAliveOff, wsKeepAliveOnCustom, wsKeepAliveOnSystem };
// ComponentOptions bits.
enum TNetSocketOption : unsigned { wsoNoReceiveLoop = 1, wsoTcpNoDelay = 2, wsoSIO_RCVALL = 4 };

// Event bits of the select message.
namespace fd {
// A msgSelect message carries these bits in its low 16 bits and an error code above them, so
// Connect posts CONNECT | code << 16 for a connect that failed at once.
constexpr int READ = 1, WRITE = 2, OOB = 4, ACCEPT = 8, CONNECT = 16, CLOSE = 32;
}

// Timestamps of one session; it exists only after CreateCounter, so Counter() may return null, and
// Dup marks it connected.
class TNetSocketCounter
{
public:
    void SetConnected();
    qint64 LastAliveTick() const;

    QDateTime ConnectDT;
    qint64 ConnectTick = 0;
    qint64 LastRecvTick = 0;
    qint64 LastSendTick = 0;
};

class TCustomNetSocket : public TNetWndControl
{
    Q_OBJECT
public:
    // Message ids start at msgFirstFree so they follow the base class's own; a posted msgDnsName
    // or msgDnsAddr carries the look-up id in WParam, the error in LParam and the names in Texts.
    enum { msgSelect = msgFirstFree, msgDnsName, msgDnsAddr, msgCloseDelayed, msgTest, msgLineData };

    using ErrEvent = std::function<void(TCustomNetSocket* sender, int errCode)>;

    explicit TCustomNetSocket(QObject* owner = nullptr);
    ~TCustomNetSocket() override;

    // Properties; the setters work only while closed, on trimmed values.
    const std::string& Addr() const { return FAddrStr; }
    void SetAddr(const std::string& v);
    const std::string& Port() const { return FPortStr; }
    virtual void SetPort(const std::string& v);
    const std::string& Proto() const { return FProtoStr; }
    virtual void SetProto(const std::string& v);
    const std::string& LocalAddr() const { return FLocalAddr; }
    void SetLocalAddr(const std::string& v);
    const std::string& LocalPort() const { return FLocalPortStr; }
    void SetLocalPort(const std::string& v);
    TSocketSendFlags SendFlags() const;
    void SetSendFlags(TSocketSendFlags v);
    TSocketState State() const { return FState; }
    int HSocket() const { return FHSocket; }
    bool AllSent() const { return FAllSent; }
    int BufferedByteCount() const { return FBufferedByteCount; }
    quint64 ReadCount() const { return FReadCount; }
    quint64 WriteCount() const { return FWriteCount; }
    int SndBufSize() const { return FSocketSndBufSize; }
    int RcvBufSize() const { return FSocketRcvBufSize; }
    int BufSize() const { return FBufHandler.BufSize; }
    // Zero or a negative size falls back to the buffer handler's default, e.g. SetBufSize(0) gives
    // TNetBufferHandler::DefaultBufSize.
    void SetBufSize(int n) { FBufHandler.BufSize = n > 0 ? n : TNetBufferHandler::DefaultBufSize; }
    // The text of the last component error, for an OnError handler.
    const std::string& LastErrorText() const { return FLastErrorText; }
    TNetSocketCounter* Counter() const { return FCounter.get(); }
    void CreateCounter();

    // Used only by datagram sockets: Connect sets the outgoing TTL and interface, and Listen joins
    // MultiCastAddrStr on the bound address.
    bool MultiCast = false;
    std::string MultiCastAddrStr;
    // Only a value other than 1 is written to IP_MULTICAST_TTL, narrowed to one byte.
    int MultiCastIpTTL = 1;
    int FlushTimeout = 60;
    TSocketLingerOnOff LingerOnOff = wsLingerOn;
    int LingerTimeout = 0;
    TSocketKeepAliveOnOff KeepAliveOnOff = wsKeepAliveOff;
    // In milliseconds; custom keep-alive rounds both up to whole seconds, at least one.
    int KeepAliveTime = 0;
    int KeepAliveInterval = 0;
    int LastError = 0;
    // Read only by a datagram Listen; Connect sets SO_REUSEADDR on stream and raw sockets
    // regardless.
    bool ReuseAddr = false;
    unsigned ComponentOptions = 0;
    // Queue length passed to listen() by a stream Listen.
    int ListenBacklog = 5;
    uint8_t ReqVerLow = 1;
    uint8_t ReqVerHigh = 1;
    QPointer<TNetLogger> NetLogger;

    // Cleared when a look-up starts and set to the first entry of DnsResultList only when a
    // look-up succeeds with at least one name.
    std::string DnsResult;
    std::vector<std::string> DnsResultList;

    ErrEvent OnDataAvailable;
    ErrEvent OnDataSent;
    std::function<void(TCustomNetSocket* sender, int bytesSent)> OnSendData;
    ErrEvent OnSessionClosed;
    ErrEvent OnSessionAvailable;
    ErrEvent OnSessionConnected;
    std::function<void(TCustomNetSocket* sender, TSocketState oldState, TSocketState newState)> OnChangeState;
    ErrEvent OnDnsLookupDone;
    std::function<void(TCustomNetSocket* sender)> OnError;

    // Resolves protocol, ports and address synchronously, opens a non-blocking handle and starts
    // connect(); a datagram socket is reported connected at once, a stream one stays wsConnecting
    // until its connect event.
    virtual void Connect();
    void Close();
    void CloseDelayed();
    void Abort();
    void Flush();
    void WaitForClose();
    virtual void Listen();
    // Returns a new non-blocking descriptor from the pending queue, or -1 after reporting the
    // error; the listening socket stays wsListening and the caller owns the descriptor, for
    // example to hand it to another socket's Dup.
    int Accept();
    // Takes over an open descriptor, such as one from Accept, closing any handle this socket
    // already had.
    void Dup(int handle);
    void Shutdown(int how);
    void Pause();
    void Resume();
    // Moving to another thread: the readiness watch goes with the socket.
    void ThreadAttach() override;
    void ThreadDetach() override;

    int Receive(void* buffer, int size);
    std::string ReceiveStr();
    int ReceiveFrom(void* buffer, int size, sockaddr_in& from);
    int Send(const void* data, int len);
    int SendStr(const std::string& s);
    int SendChar(char c);
    int SendTo(const sockaddr_in& dest, const void* data, int len);
    void PutDataInSendBuffer(const void* data, int len);
    virtual int GetRcvdCount();

    // Asynchronous except for a dotted address, which completes inside the call; OnDnsLookupDone
    // reports the result either way.
    void DnsLookup(const std::string& hostName);
    void ReverseDnsLookup(const std::string& addr);
    void ReverseDnsLookupSync(const std::string& addr);
    void CancelDnsLookup();

    std::string GetPeerAddr();
    std::string GetPeerPort();
    int GetPeerName(sockaddr_in& name);
    std::string GetXAddr();
    std::string GetXPort();
    int GetSockName(sockaddr_in& name);

    void SetSocketSndBufSize(int n);
    void SetSocketRcvBufSize(int n);

    bool CheckLogOptions(TLogOption o) const;
    void DebugLog(TLogOption o, const std::string& msg);

    // Runs one select message as if the system had sent it (tests drive the
    // dispatch with it).
    void DispatchSelect(int bits, int err);

protected:
    void WndProc(NetEvent& msg) override;
    void AbortComponent() override;

    virtual void ResetDefaults();
    virtual void TryToSend();
    virtual void InternalClose(bool shut, int error);
    virtual void InternalAbort(int error);
    virtual int RealSend(const char* data, int len);
    virtual void RaiseException(const std::string& msg);
    void SetResolvable(const char* name, const std::string& v, std::string& str, bool& assigned, bool& resolved);
    // The socket-error path: text with the number and operation.
    void SocketError(const std::string& op, int code);
    virtual bool TriggerDataAvailable(int error);
    virtual void TriggerSessionAvailable(int error);
    virtual void ConnectionEstablished(int error);
    virtual void TriggerSessionConnected(int error);
    virtual void TriggerSessionClosed(int error);
    virtual void TriggerDataSent(int error);
    virtual void TriggerChangeState(TSocketState oldState, TSocketState newState);
    virtual void TriggerDnsLookupDone(int error);
    virtual int DoRecv(char* buffer, int size, int flags);
    void ChangeState(TSocketState s);
    void ReceiveLoop(int error, unsigned options);
    // Reads the socket itself, past any buffering of derived classes.
    int RawRecv(char* buffer, int size, int flags);
    int RawRcvdCount();
    void PumpWait(int ms);
    // Connect's checks of the socket's state, port and address; false after
    // raising.
    bool ReadyToConnect();

    // Raw property text; FProtoAssigned starts true because the protocol defaults to tcp, and the
    // local end defaults to any address, port 0.
    std::string FAddrStr, FPortStr, FProtoStr = "tcp", FLocalAddr = "0.0.0.0", FLocalPortStr = "0";
    bool FAddrAssigned = false, FPortAssigned = false, FProtoAssigned = true, FLocalPortAssigned = false;
    // Set once a string has been turned into a number; Connect skips any value already resolved,
    // while Listen resolves everything again each time.
    bool FAddrResolved = false, FPortResolved = false, FProtoResolved = false, FLocalPortResolved = false;
    // Remote address and port for Connect; for Listen, the local address to bind, then rewritten
    // with the bound address by getsockname.
    sockaddr_in FSin{};
    // Defaults match the tcp protocol string: protocol 6 is IPPROTO_TCP.
    int FProto = 6;
    int FType = 1; // SOCK_STREAM
    uint16_t FLocalPortNum = 0;
    int FHSocket = -1;
    TSocketState FState = wsClosed;
    // The fd bits this socket waits for in its current state, set just before the notifiers are
    // opened.
    int FSelectEvent = 0;
    bool FAllSent = true;
    int FBufferedByteCount = 0;
    // Cleared whenever a new handle is opened or taken by Dup.
    bool FCloseInvoked = false;
    bool FPaused = false;
    // While set, cancelling a look-up fires no OnDnsLookupDone.
    bool FDestroying = false;
    quint64 FReadCount = 0, FWriteCount = 0;
    int FSocketSndBufSize = 0, FSocketRcvBufSize = 0;
    TSocketSendFlags FSendFlags = wsSendNormal;
    TNetBufferHandler FBufHandler;
    std::unique_ptr<TNetSocketCounter> FCounter;
    std::string FLastErrorText;

private:
    // Shared between the socket and its pool task; cancelling clears Target under Lock, so a late
    // result is deleted instead of posted to a socket that no longer waits for it.
    struct LookupGuard
    {
        std::mutex Lock;
        TCustomNetSocket* Target;
    };
    void StartLookup(int kind, const std::string& text);
    void HandleLookupDone(NetEvent& msg);
    void OpenNotifiers();
    void CloseNotifiers();
    void UpdateNotifiers();
    void OnReadiness();
    void PollAndDispatch();
    void CloseHandleSilently();
    bool ApplyLinger();
    bool ApplyKeepAlive();
    bool ApplyNoDelay();
    bool BindSocket();
    bool OpenHandle(const std::string& op);
    bool ApplyReuseAddr();
    void ReadBufSizes();
    // Closes the socket of a Connect or Listen that failed halfway, then reports.
    void FailOpen(const std::string& op, int code);

    QSocketNotifier* FReadNotifier = nullptr;
    QSocketNotifier* FWriteNotifier = nullptr;
    bool FWantWrite = false;
    std::shared_ptr<LookupGuard> FLookupGuard;
    // Id of the pending look-up, 0 when none; FLookupSeq only grows, so a result of an older
    // look-up never matches.
    int FDnsLookupId = 0;
    int FLookupSeq = 0;
    int FAcceptedHandle = -1;
};
