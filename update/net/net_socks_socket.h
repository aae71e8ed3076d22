#pragma once
// A socket that connects through a SOCKS 4, 4A or 5 proxy, with user and
// password for SOCKS 5. The user sees OnSessionConnected only once the proxy
// has answered.
#include "update/net/net_socket.h"
#include "update/net/socks_reply.h"

enum TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };
enum TSocksAuthState { socksAuthStart, socksAuthSuccess, socksAuthFailure, socksAuthNotRequired };

class TCustomSocksNetSocket : public TCustomNetSocket
{
    Q_OBJECT
public:
    explicit TCustomSocksNetSocket(QObject* owner = nullptr);

    const std::string& SocksServer() const { return FSocksServer; }
    virtual void SetSocksServer(const std::string& v);
    const std::string& SocksPort() const { return FSocksPortStr; }
    virtual void SetSocksPort(const std::string& v);
    const std::string& SocksLevel() const { return FSocksLevel; }
    void SetSocksLevel(const std::string& v);
    std::string SocksUsercode;
    std::string SocksPassword;
    TSocksAuthentication SocksAuthentication = socksNoAuthentication;
    const std::string& BoundAddr() const { return FBoundAddr; }
    const std::string& BoundPort() const { return FBoundPort; }

    std::function<void(TCustomNetSocket* sender, int errCode)> OnSocksConnected;
    std::function<void(TCustomNetSocket* sender, int error, const std::string& msg)> OnSocksError;
    std::function<void(TCustomNetSocket* sender, TSocksAuthState state)> OnSocksAuthState;

    void Connect() override;
    void Listen() override;
    int GetRcvdCount() override;

protected:
    enum TSocksState { socksData, socksNegociateMethods, socksAuthenticate, socksConnect };

    void ResetDefaults() override;
    bool TriggerDataAvailable(int error) override;
    void ConnectionEstablished(int error) override;
    void TriggerSessionClosed(int error) override;
    int DoRecv(char* buffer, int size, int flags) override;
    virtual void TriggerSocksConnected(int error);
    virtual void TriggerSocksError(int error, const std::string& msg);
    virtual void TriggerSocksAuthState(TSocksAuthState state);
    bool Negotiating() const { return FSocksState != socksData; }
    // The bytes the socket has waiting, without the buffering of a derived class.
    int SocksRcvdCount();

private:
    void SocksDoConnect();
    void SocksDoAuthenticate();
    void SocksEnd(int code, const std::string& msg);
    void SocksConnected(int length);

    std::string FSocksServer, FSocksPortStr, FSocksLevel = "5";
    bool FSocksServerAssigned = false, FSocksPortAssigned = false;
    TSocksState FSocksState = socksData;
    int FSocksAuthNumber = 0;
    uint16_t FSocksDestPort = 0;
    uint32_t FSocksDestAddr = 0;
    // Room for the longest reply and data the proxy's peer sent right behind it.
    uint8_t FRcvBuf[1024] = {};
    int FRcvCnt = 0;
    int FSocksRcvdCnt = 0;
    int FSocksRcvdPtr = 0;
    std::string FBoundAddr, FBoundPort;
};
