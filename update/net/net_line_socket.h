#pragma once
// Line mode (received data handed over line by line), the synchronous wait
// that keeps the program's windows live, and the socket the HTTP client uses.
#include "update/net/line_buffer.h"
#include "update/net/net_socks_socket.h"

class TCustomLineNetSocket : public TCustomSocksNetSocket
{
    Q_OBJECT
public:
    explicit TCustomLineNetSocket(QObject* owner = nullptr);

    bool LineMode() const { return FLineMode; }
    virtual void SetLineMode(bool on);
    std::string LineEnd = "\r\n";
    int LineLimit = 65536;
    bool LineEcho = false;
    bool LineEdit = false;
    int LineLength() const { return static_cast<int>(FLineLength); }
    bool LineReceivedFlag() const { return FLineReceivedFlag; }
    std::function<void(TCustomNetSocket* sender, int count, bool& clear)> OnLineLimitExceeded;

    // Queues s and sends LineEnd; the count sent, 0 for an empty s, -1 on
    // failure.
    virtual int SendLine(const std::string& s);
    int GetRcvdCount() override;

protected:
    void WndProc(NetEvent& msg) override;
    bool TriggerDataAvailable(int error) override;
    void TriggerSessionClosed(int error) override;
    int DoRecv(char* buffer, int size, int flags) override;
    virtual void TriggerLineLimitExceeded(int count, bool& clear);

private:
    // Hands the line at the front to OnDataAvailable until it is read.
    void DeliverLine(size_t length);
    void DeliverRest();
    void DeferredData();

    bool FLineMode = false;
    TLineBuffer FBuf;
    size_t FLineLength = 0;
    bool FLineReceivedFlag = false;
    bool FLineClearData = false;
    int FLinesDelivered = 0;
};

class TCustomSyncNetSocket : public TCustomLineNetSocket
{
    Q_OBJECT
public:
    using TCustomLineNetSocket::TCustomLineNetSocket;

    // Milliseconds; 0 waits without limit.
    int Timeout = 0;

    virtual int Synchronize(const std::function<void()>& proc, bool& flag);
    // Pumps messages until flag is set: 0, or 12001 on time-out or when the
    // application or the component is ending.
    virtual int WaitUntilReady(bool& flag);
};

class TNetSocket : public TCustomSyncNetSocket
{
    Q_OBJECT
public:
    using TCustomSyncNetSocket::TCustomSyncNetSocket;
};
