#pragma once
// An HTTP/1.0 and HTTP/1.1 client on one TNetSocket, driven by the socket's
// events and by events it posts itself: asynchronous requests that end in
// OnRequestDone, and synchronous ones that keep the thread's event loop
// running until the request has ended.
#include "update/net/http_response.h"
#include "update/net/net_coding.h"
#include "update/net/net_digest.h"
#include "update/net/net_line_socket.h"
#include "update/net/net_ntlm.h"

#include <QDateTime>
#include <QIODevice>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

enum THttpRequest { httpABORT, httpGET, httpPOST, httpPUT, httpHEAD, httpCLOSE };

enum THttpState {
    httpReady,
    httpNotConnected,
    httpConnected,
    httpDnsLookup,
    httpDnsLookupDone,
    httpWaitingHeader,
    httpWaitingBody,
    httpBodyReceived,
    httpWaitingProxyConnect,
    httpClosing,
    httpAborting
};

enum THttpAuthType { httpAuthNone, httpAuthBasic, httpAuthNtlm, httpAuthDigest };

// Options bits.
enum THttpClientOption : unsigned {
    httpoNoBasicAuth = 1,
    httpoNoNTLMAuth = 2,
    httpoBandwidthControl = 4,
    httpoEnableContentCoding = 8,
    httpoUseQuality = 16,
    httpoNoDigestAuth = 32
};
using THttpClientOptions = unsigned;

// Request errors (RequestDoneError) of the client's own; socket failures
// carry the socket's error number.
enum : int {
    httperrAborted = 3,
    httperrTimeout = 8,
    // The connection ended before the whole document had come.
    httperrIncomplete = 20,
    // What came back was no HTTP response, or its header was too long.
    httperrBadResponse = 21,
    // The document could not be written to RcvdStream.
    httperrWriteFailed = 22,
    // The URL names its host by an IPv6 address in brackets.
    httperrUnsupportedAddress = 23,
    // The URL's host or port holds a blank, a control or an 8-bit byte: no
    // server is named so, and such bytes must not reach a request's header.
    httperrBadAddress = 24,
    // The URL's port is no number from 1 to 65535 ("18161x", "70000").
    httperrBadPort = 25,
    // The answers took more bytes than MaxReceived.
    httperrTooLarge = 26
};

class EHttpException : public std::runtime_error
{
public:
    EHttpException(const std::string& msg, int code)
        : std::runtime_error(msg)
        , ErrorCode(code)
    {
    }
    int ErrorCode;
};

class THttpClient : public TNetWndControl
{
    Q_OBJECT
public:
    enum { msgRequestDone = msgFirstFree, msgSetReady, msgLogin };

    using NotifyEvent = std::function<void(THttpClient* sender)>;
    using DataEvent = std::function<void(THttpClient* sender, const char* data, int len)>;
    using ErrEvent = std::function<void(THttpClient* sender, int errCode)>;

    // The most body bytes one read of the socket takes.
    static constexpr int kBodyRead = 65536;

    explicit THttpClient(QObject* owner = nullptr);
    ~THttpClient() override;

    // ---- settings
    std::string URL;
    std::string LocalAddr = "0.0.0.0";
    std::string Proxy;
    std::string ProxyPort = "80";
    std::string Sender; // "From"
    std::string Reference; // "Referer"
    std::string Agent = "Mozilla/4.0 (compatible; NetHttp)";
    std::string Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    std::string AcceptLanguage;
    std::string Connection;
    std::string ProxyConnection;
    std::string Username;
    std::string Password;
    std::string ProxyUsername;
    std::string ProxyPassword;
    bool NoCache = false;
    QDateTime ModifiedSince; // not sent while invalid
    std::string Cookie;
    std::string ContentTypePost = "application/x-www-form-urlencoded";
    std::string ContentRangeBegin;
    std::string ContentRangeEnd;
    const std::string& AcceptRanges() const { return FAcceptRanges; }
    void SetMultiThreaded(bool v);
    const std::string& RequestVer() const { return FRequestVer; }
    // "1.0" or "1.1"; anything else raises code 5.
    void SetRequestVer(const std::string& v);
    bool FollowRelocation = true;
    int LocationChangeMaxCount = 5;
    int LocationChangeCurCount() const { return FLocationChangeCurCount; }
    THttpAuthType ServerAuth = httpAuthNone;
    THttpAuthType ProxyAuth = httpAuthNone;
    int BandwidthLimit = 10000; // bytes per second
    int BandwidthSampling = 1000; // milliseconds
    THttpClientOptions Options() const { return FOptions; }
    void SetOptions(THttpClientOptions o);
    TNetLogger* NetLogger() const { return FNetLogger; }
    void SetNetLogger(TNetLogger* logger);
    unsigned Timeout = 30; // seconds, for synchronous requests
    // The most bytes the answers to one request may take, every byte that
    // came counted (header lines, chunk sizes, extensions and trailers as
    // well as the body, relocations' answers too); past it the request
    // fails at once with httperrTooLarge. 0: no limit.
    int64_t MaxReceived = 0;
    std::string SocksServer;
    std::string SocksLevel = "5";
    std::string SocksPort;
    std::string SocksUsercode;
    std::string SocksPassword;
    TSocksAuthentication SocksAuthentication = socksNoAuthentication;

    // ---- response and request state
    int StatusCode = 0;
    std::string ReasonPhrase;
    std::string DocName;
    QIODevice* RcvdStream = nullptr; // not owned; set before the request or in OnDocBegin
    QIODevice* SendStream = nullptr; // not owned; the body of POST and PUT
    int64_t ContentLength = -1;
    std::string ContentType;
    std::string TransferEncoding;
    std::string ContentEncoding;
    int64_t RcvdCount = 0;
    int64_t SentCount = 0;
    // Every byte received for this request so far (see MaxReceived).
    int64_t ReceivedTotal() const { return FReceivedTotal; }
    std::vector<std::string> RcvdHeader;
    std::string Location;
    bool Connected() const { return FConnected; }
    THttpState State() const { return FState; }
    int RequestDoneError() const { return FRequestDoneError; }
    THttpRequest RequestType() const { return FRequestType; }
    TNetSocket* CtrlSocket() const { return FCtrlSocket; }
    THttpCodingHandler& ContentCoding() { return *FContentCoding; }
    // The request ended without error on a 2xx answer other than 206 (or
    // one without a header) and its document arrived whole: its Content-Length reached, its
    // last chunk read, or (without either) the server's orderly close.
    bool DocumentComplete() const;

    // ---- requests
    void Get();
    void Post();
    void Put();
    void Head();
    void Close();
    void GetAsync();
    void PostAsync();
    void PutAsync();
    void HeadAsync();
    void CloseAsync();
    virtual void RequestAsync(THttpRequest rq);
    // Returns when the request has ended; a final status of 400 or more,
    // other than 401 and 407, raises EHttpException with it as the code.
    virtual void RequestSync(THttpRequest rq);

    // ---- events
    NotifyEvent OnTrace;
    ErrEvent OnSessionConnected;
    NotifyEvent OnSessionClosed;
    NotifyEvent OnHeaderData;
    std::function<void(THttpClient* sender, std::string& s)> OnCommand;
    NotifyEvent OnHeaderBegin;
    NotifyEvent OnHeaderEnd;
    NotifyEvent OnRequestHeaderBegin;
    NotifyEvent OnRequestHeaderEnd;
    NotifyEvent OnDocBegin;
    DataEvent OnDocData;
    NotifyEvent OnDocEnd;
    NotifyEvent OnSendBegin;
    DataEvent OnSendData;
    NotifyEvent OnSendEnd;
    NotifyEvent OnStateChange;
    std::function<void(THttpClient* sender, THttpRequest rqType, int errCode)> OnRequestDone;
    NotifyEvent OnLocationChange;
    std::function<void(THttpClient* sender, int relocationCount, bool& allowMore)> OnLocationChangeExceeded;
    std::function<void(THttpClient* sender, const std::string& data, bool& accept)> OnCookie;
    ErrEvent OnDataPush;
    NotifyEvent OnDataPush2;
    std::function<void(THttpClient* sender, int errCode)> OnSocksConnected;
    std::function<void(THttpClient* sender, TSocksAuthState state)> OnSocksAuthState;
    std::function<void(THttpClient* sender, int error, const std::string& msg)> OnSocksError;
    NotifyEvent OnSocketError;
    std::function<void(THttpClient* sender, const std::string& method, std::vector<std::string>& headers)>
        OnBeforeHeaderSend;
    std::function<void(THttpClient* sender, THttpAuthType authType, bool proxyAuth, const std::string& authHdr,
                       bool& allow)>
        OnBeforeAuth;

    // "Mon, 07 Dec 2026 10:00:00" for a time in universal time.
    static std::string RFC1123Date(const QDateTime& utc);
    // The local name of a document path: what follows the last "/", without
    // a query; "document.htm" for a folder.
    static std::string ExtractDocName(const std::string& path);

protected:
    using LineHandler = void (THttpClient::*)();

    void WndProc(NetEvent& msg) override;
    void ThreadAttach() override;
    void ThreadDetach() override;

    bool CheckLogOptions(TLogOption o) const;
    void DebugLog(TLogOption o, const std::string& msg);
    virtual TNetSocket* CreateSocket();
    virtual void PrepareSocket();
    virtual void SendRequest(const std::string& method, const std::string& version);
    virtual void GetHeaderLineNext();
    virtual void GetBodyLineNext();
    virtual void SendCommand(const std::string& cmd);
    virtual void Login();
    virtual void ResetResponse();
    virtual void StartRelocation();
    virtual void ResumeRelocation();
    virtual void DnsLookupDone(int error);
    virtual void SessionClosed(int error);
    virtual void SessionConnected(int error);
    virtual void DataSent(int error);
    virtual void DataAvailable(int error);
    virtual void StateChange(THttpState newState);
    virtual void TriggerStateChange();
    virtual void SetReady();

    // ---- authentication, filled in by its own unit
    // Sets this request's states from the settings, after they were cleared.
    void AuthPrepareRequest();
    // Appends the server's and the proxy's authorization lines.
    void AuthAddHeaderLines(const std::string& method, std::vector<std::string>& lines);
    // At the end of a response: true when authentication takes it and has
    // posted msgLogin to send the request again; false ends the request (the
    // client then posts msgRequestDone itself).
    bool AuthTakesResponse();
    // The socket is open to the host, port and protocol of this request.
    bool SameConnection() const;
    // A negotiate message goes out now, for the server or the proxy.
    bool NtlmNegotiating() const;
    // NTLM asks to keep the connection for its three messages.
    bool AuthNeedsKeepAlive() const;
    // This request's Authorization or Proxy-Authorization value; empty for none.
    std::string AuthHeaderValue(bool proxy, const std::string& method);
    // Whether the scheme takes this 401 or 407; its start step has then run.
    bool PrepareAuth(THttpAuthType scheme);
    // The start step of one scheme for the server or the proxy.
    void AuthStep(bool proxy, int& state, const char* scheme);
    virtual void StartAuthNTLM();
    virtual void StartProxyAuthNTLM();
    virtual void StartAuthDigest();
    virtual void StartProxyAuthDigest();
    virtual void StartAuthBasic();
    virtual void StartProxyAuthBasic();
    // Per request, server and proxy: NTLM 0 none, 1 send negotiate, 3 send
    // authenticate, 4 done; Digest and Basic 0 none, 1 send, 2 accepted.
    int FAuthNTLMState = 0;
    int FProxyAuthNTLMState = 0;
    int FAuthDigestState = 0;
    int FProxyAuthDigestState = 0;
    int FAuthBasicState = 0;
    int FProxyAuthBasicState = 0;
    // Every WWW-Authenticate and Proxy-Authenticate value of the last
    // response, in arrival order.
    std::vector<std::string> FAuthChallenges;
    TNTLM_Msg2_Info FNTLMMsg2Info;
    TNTLM_Msg2_Info FProxyNTLMMsg2Info;
    TAuthDigestChallengeInfo FAuthDigestInfo;
    TAuthDigestChallengeInfo FProxyAuthDigestInfo;
    unsigned FAuthDigestNonceCount = 0;
    unsigned FProxyAuthDigestNonceCount = 0;

    // ---- this request
    THttpRequest FRequestType = httpGET;
    THttpState FState = httpReady;
    std::string FHostName; // where the connection goes (the proxy's with a proxy)
    std::string FPort;
    std::string FProtocol;
    std::string FTargetHost; // named in the URL
    std::string FTargetPort;
    std::string FPath; // the request path; the whole URL with a proxy
    std::string FDocPath; // the URL's own path
    std::string FCurrentHost; // of the connection now open
    std::string FCurrentPort;
    std::string FCurrentProtocol;
    std::string FCurrUsername;
    std::string FCurrPassword;
    std::string FCurrConnection;
    std::string FCurrProxyConnection;
    std::string FResponseVer;
    bool FCloseReq = false;
    bool FLocationFlag = false;
    bool FConnected = false;
    int FRequestDoneError = 0;
    TNetSocket* FCtrlSocket = nullptr;

private:
    void Abandon(int error, const std::string& reason);
    void HeaderEnded();
    // Acts on the field in FField, folded lines joined.
    void TakeField();
    void NoBodyFollows();
    void DocumentEnded();
    void FailResponse(int error, const std::string& reason);
    void CheckResponseEnd();
    bool StreamFailed();
    void TruncateRcvdStream();
    void RewindSendStream();
    void NewLocation(const std::string& value);
    void TakeBody(const char* data, size_t len);
    void BandwidthTick();

    std::string FRequestVer = "1.0";
    THttpClientOptions FOptions = 0;
    QPointer<TNetLogger> FNetLogger;
    std::string FAcceptRanges;
    int FLocationChangeCurCount = 0;
    http::TRecvBuffer FRcvBuf;
    std::string FLine; // the header line being handled
    std::string FRawLine; // the same as received
    int FHeaderLineCount = 0;
    int FBodyLineCount = 0;
    bool FNextIsInterim = false; // a new header after a 1xx answer
    std::string FField; // a header field whose next line may still go on with it
    bool FHeaderComplete = false; // the final answer's header has ended
    LineHandler FNext = nullptr;
    const char* FBodyData = nullptr;
    size_t FBodyDataLen = 0;
    size_t FHeaderBytes = 0;
    int64_t FReceivedTotal = 0;
    http::TChunkDecoder FChunk;
    http::TContentLength FLengthFields;
    // This request went out on a connection kept from an earlier one, and
    // nothing of its answer has come yet: a close now is the server's
    // quiet end of that connection, not an answer.
    bool FReused = false;
    bool FAnswerStarted = false;
    bool FChunked = false;
    bool FHeaderless = false;
    bool FBodyExpected = false;
    bool FDocComplete = false;
    qint64 FRcvdStreamStartSize = -1;
    bool FAllowedToSend = false;
    bool FDelaySetReady = false;
    bool FRelocationClosing = false; // the socket's close resumes a relocation
    THttpState FStateBeforeReady = httpReady;
    std::unique_ptr<THttpCodingHandler> FContentCoding;
    std::unique_ptr<TNetTimer> FBandwidthTimer;
    int64_t FBandwidthCount = 0;
    int64_t FBandwidthMaxCount = 0;
    bool FBandwidthPaused = false;
    std::vector<char> FSendBuffer;
    std::vector<char> FRecvChunk;
};
