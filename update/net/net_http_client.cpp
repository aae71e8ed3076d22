// The client's life and the life of a request: settings, starting a
// request, waiting for a synchronous one, and its end (ready, done, retried
// by authentication). Building the request, reading the answer, relocation
// and the socket's events live in the other net_http_*.cpp files.
#include "update/net/net_http_client.h"

#include "update/net/net_http_internal.h"
#include "update/net/net_library.h"
#include "update/net/net_url.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDevice>
#include <QTimer>

#include <algorithm>

using http_detail::connectErrorText;
using http_detail::splitHostPort;

namespace {

// Gives each state the name written to the debug log; a value outside the enum gets nullptr, which
// TriggerStateChange logs as "INVALID STATE".
const char* stateName(THttpState s)
{
    switch (s) {
    case httpReady:
        return "httpReady";
    case httpNotConnected:
        return "httpNotConnected";
    case httpConnected:
        return "httpConnected";
    case httpDnsLookup:
        return "httpDnsLookup";
    case httpDnsLookupDone:
        return "httpDnsLookupDone";
    case httpWaitingHeader:
        return "httpWaitingHeader";
    case httpWaitingBody:
        return "httpWaitingBody";
    case httpBodyReceived:
        return "httpBodyReceived";
    case httpWaitingProxyConnect:
        return "httpWaitingProxyConnect";
    case httpClosing:
        return "httpClosing";
    case httpAborting:
        return "httpAborting";
    }
    return nullptr;
}

} // namespace

THttpClient::THttpClient(QObject* owner)
    : TNetWndControl(owner)
{
    // The coding handler gets the address of the RcvdStream member rather than its current value.
    // Its output also reaches OnDocData through this callback.
    FContentCoding = std::make_unique<THttpCodingHandler>(&RcvdStream, [this](const char* data, int len) {
        if (OnDocData)
            OnDocData(this, data, len);
    });
    // The client owns the socket made by CreateSocket and forwards each of its events either to a
    // member or to the matching client event.
    FCtrlSocket = CreateSocket();
    FCtrlSocket->OnSessionClosed = [this](TCustomNetSocket*, int error) {
        // While a relocation is closing the old connection, that close resumes the relocation
        // instead of ending the request.
        if (FRelocationClosing)
            ResumeRelocation();
        else
            SessionClosed(error);
    };
    FCtrlSocket->OnDataAvailable = [this](TCustomNetSocket*, int error) { DataAvailable(error); };
    FCtrlSocket->OnSessionConnected = [this](TCustomNetSocket*, int error) { SessionConnected(error); };
    FCtrlSocket->OnDataSent = [this](TCustomNetSocket*, int error) { DataSent(error); };
    FCtrlSocket->OnDnsLookupDone = [this](TCustomNetSocket*, int error) { DnsLookupDone(error); };
    FCtrlSocket->OnSocksConnected = [this](TCustomNetSocket*, int error) {
        if (OnSocksConnected)
            OnSocksConnected(this, error);
    };
    FCtrlSocket->OnSocksError = [this](TCustomNetSocket*, int error, const std::string& msg) {
        if (OnSocksError)
            OnSocksError(this, error, msg);
    };
    FCtrlSocket->OnSocksAuthState = [this](TCustomNetSocket*, TSocksAuthState state) {
        if (OnSocksAuthState)
            OnSocksAuthState(this, state);
    };
    // The socket's errors become the request's; they never escape as exceptions.
    FCtrlSocket->OnError = [this](TCustomNetSocket*) {
        if (OnSocketError)
            OnSocketError(this);
    };
}

THttpClient::~THttpClient()
{
    // The socket's last events must not reach a client half gone.
    FCtrlSocket->OnSessionClosed = nullptr;
    FCtrlSocket->OnDataAvailable = nullptr;
    FCtrlSocket->OnSessionConnected = nullptr;
    FCtrlSocket->OnDataSent = nullptr;
    FCtrlSocket->OnDnsLookupDone = nullptr;
    FCtrlSocket->OnSocksConnected = nullptr;
    FCtrlSocket->OnSocksError = nullptr;
    FCtrlSocket->OnSocksAuthState = nullptr;
    FCtrlSocket->OnError = nullptr;
    // The socket was created with no parent, so only this delete frees it.
    delete FCtrlSocket;
}

TNetSocket* THttpClient::CreateSocket()
{
    return new TNetSocket(nullptr);
}

// ---- settings

void THttpClient::SetMultiThreaded(bool v)
{
    MultiThreaded = v;
    // The socket is kept in step with the client's own setting.
    FCtrlSocket->MultiThreaded = v;
}

void THttpClient::SetRequestVer(const std::string& v)
{
    // Only "1.0" and "1.1" are taken; anything else throws with code 5 and leaves the version
    // unchanged.
    if (v != "1.0" && v != "1.1")
        throw EHttpException("Insupported HTTP version", 5);
    FRequestVer = v;
}

void THttpClient::SetOptions(THttpClientOptions o)
{
    FOptions = o;
    // The coding handler sees the option bits only through this setter, so each change of options
    // passes them on again.
    FContentCoding->SetEnabled((o & httpoEnableContentCoding) != 0);
    FContentCoding->SetUseQuality((o & httpoUseQuality) != 0);
}

void THttpClient::SetNetLogger(TNetLogger* logger)
{
    FNetLogger = logger;
    FCtrlSocket->NetLogger = logger;
}

bool THttpClient::CheckLogOptions(TLogOption o) const
{
    // False when there is no logger, so callers can skip building a message that would go nowhere.
    return FNetLogger && FNetLogger->Has(o);
}

void THttpClient::DebugLog(TLogOption o, const std::string& msg)
{
    if (FNetLogger)
        FNetLogger->DoDebugLog(this, o, msg);
}

void THttpClient::ThreadDetach()
{
    // The bandwidth timer is stopped before detaching. ThreadAttach re-enables it only when
    // FBandwidthPaused is set.
    if (FBandwidthTimer)
        FBandwidthTimer->SetEnabled(false);
    TNetWndControl::ThreadDetach();
    FCtrlSocket->ThreadDetach();
}

void THttpClient::ThreadAttach()
{
    TNetWndControl::ThreadAttach();
    FCtrlSocket->ThreadAttach();
    if (FBandwidthTimer && FBandwidthPaused)
        FBandwidthTimer->SetEnabled(true);
}

// A 204 counts as complete: NoBodyFollows sets FDocComplete with no body at all. A headerless HTML
// answer counts with StatusCode 0.
bool THttpClient::DocumentComplete() const
{
    // A part of the document (206) is not the document.
    const bool success
        = (StatusCode >= 200 && StatusCode < 300 && StatusCode != 206) || (StatusCode == 0 && FHeaderless);
    return FState == httpReady && FRequestDoneError == 0 && FDocComplete && success;
}

// ---- requests

void THttpClient::Get()
{
    // Each new request starts its relocation count from zero; Close and CloseAsync leave it as it
    // is.
    FLocationChangeCurCount = 0;
    RequestSync(httpGET);
}

void THttpClient::Post()
{
    FLocationChangeCurCount = 0;
    RequestSync(httpPOST);
}

void THttpClient::Put()
{
    FLocationChangeCurCount = 0;
    RequestSync(httpPUT);
}

void THttpClient::Head()
{
    FLocationChangeCurCount = 0;
    RequestSync(httpHEAD);
}

void THttpClient::Close()
{
    RequestSync(httpCLOSE);
}

void THttpClient::GetAsync()
{
    FLocationChangeCurCount = 0;
    RequestAsync(httpGET);
}

void THttpClient::PostAsync()
{
    FLocationChangeCurCount = 0;
    RequestAsync(httpPOST);
}

void THttpClient::PutAsync()
{
    FLocationChangeCurCount = 0;
    RequestAsync(httpPUT);
}

void THttpClient::HeadAsync()
{
    FLocationChangeCurCount = 0;
    RequestAsync(httpHEAD);
}

void THttpClient::CloseAsync()
{
    RequestAsync(httpCLOSE);
}

void THttpClient::RequestAsync(THttpRequest rq)
{
    // Only httpCLOSE may start while a request is in progress. A busy client throws code 1; a POST
    // or PUT without SendStream throws code 2.
    if (FState != httpReady && rq != httpCLOSE)
        throw EHttpException("HTTP component " + objectName().toStdString() + " is busy", 1);
    if ((rq == httpPOST || rq == httpPUT) && !SendStream)
        throw EHttpException("HTTP component has nothing to post or put", 2);
    // Whatever the last request left queued belongs to it, not to this one.
    RemovePosted(msgSetReady);
    RemovePosted(msgLogin);

    // A close reports 200 "OK" by itself. If the socket is already closed, msgSetReady is posted
    // so the request still ends through the queue; otherwise the delayed close ends it.
    if (rq == httpCLOSE) {
        FRequestType = rq;
        StatusCode = 200;
        ReasonPhrase = "OK";
        StateChange(httpClosing);
        if (FCtrlSocket->State() == wsClosed)
            PostToSelf(msgSetReady);
        else
            FCtrlSocket->CloseDelayed();
        return;
    }

    FRequestType = rq;
    ResetResponse();
    FReceivedTotal = 0;
    FCurrUsername = Username;
    FCurrPassword = Password;
    FCurrConnection = Connection;
    FCurrProxyConnection = ProxyConnection;

    std::string proto, user, pass, host, port, path;
    ParseURL(URL, proto, user, pass, host, port, path);
    if (!user.empty() || !pass.empty()) {
        FCurrUsername = user;
        FCurrPassword = pass;
    }
    if (proto.empty())
        proto = "http";
    // The fragment never goes to the server. For example, "/a#b" becomes "/a" and "?q" becomes
    // "/?q".
    path = path.substr(0, path.find('#'));
    // "http://host?q" asks the root with a query; a request line needs the "/".
    if (path.empty() || path[0] == '?')
        path = "/" + path;
    FProtocol = proto;
    FDocPath = path;
    FTargetHost = host;
    FTargetPort = port;
    if (Proxy.empty()) {
        FHostName = host;
        FPort = port.empty() ? "80" : port;
        FPath = path;
    } else {
        FPath = proto + "://" + host + (port.empty() ? "" : ":" + port) + path;
        std::string proxyHost, proxyPort;
        splitHostPort(Proxy, proxyHost, proxyPort);
        FHostName = proxyHost;
        FPort = proxyPort.empty() ? ProxyPort : proxyPort;
    }

    DocName = ExtractDocName(FDocPath);

    // All six states start from none so that nothing from the last exchange is sent.
    // AuthPrepareRequest then picks what goes out first.
    FAuthNTLMState = FProxyAuthNTLMState = 0;
    FAuthDigestState = FProxyAuthDigestState = 0;
    FAuthBasicState = FProxyAuthBasicState = 0;
    AuthPrepareRequest();

    if (FCtrlSocket->State() == wsConnected && !SameConnection()) {
        // The old connection goes quietly: its close is not this request's.
        FRelocationClosing = false;
        // The close handler is taken out while Abort runs and put back afterwards, so the next
        // connection still reports its close.
        auto handler = std::move(FCtrlSocket->OnSessionClosed);
        FCtrlSocket->Abort();
        FCtrlSocket->OnSessionClosed = std::move(handler);
        FConnected = false;
    }
    StateChange(httpNotConnected);
    Login();
}

void THttpClient::RequestSync(THttpRequest rq)
{
    RequestAsync(rq);
    // Idle time is measured against the counter's LastAliveTick, so a counter must exist before
    // the wait.
    if (!FCtrlSocket->Counter())
        FCtrlSocket->CreateCounter();
    FCtrlSocket->Counter()->SetConnected();

    // A callback run inside processEvents may delete the client; the guard makes the wait return
    // without touching members.
    QPointer<THttpClient> alive(this);
    // Wakes the wait at least once a second to look at the time-out.
    QTimer tick;
    tick.start(1000);
    while (alive && FState != httpReady) {
        QEventLoop loop;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive)
            return;
        if (FState == httpReady)
            break;
        if (Terminated || QCoreApplication::closingDown()) {
            Abandon(httperrAborted, "Request aborted");
        } else {
            // Timeout is compared after multiplying by 1000 into tickCount units. For example,
            // Timeout 30 abandons the request once 30000 ticks pass without the alive tick moving.
            const qint64 idle = netlib::tickCount() - FCtrlSocket->Counter()->LastAliveTick();
            if (idle >= static_cast<qint64>(Timeout) * 1000)
                Abandon(httperrTimeout, "Request aborted on timeout");
        }
    }
    // Errors mapped to 404 by CheckResponseEnd or Abandon throw as well. A 401 or 407 returns
    // normally for the caller to inspect.
    if (StatusCode >= 400 && StatusCode != 401 && StatusCode != 407)
        throw EHttpException(ReasonPhrase, StatusCode);
}

void THttpClient::Abandon(int error, const std::string& reason)
{
    // During a DNS lookup there is no connection to abort, so the lookup is cancelled and
    // SessionClosed runs directly. Otherwise the relocation flags are cleared so that the abort's
    // close cannot resume a relocation.
    const bool lookingUp = FState == httpDnsLookup;
    StateChange(httpAborting);
    StatusCode = 404;
    ReasonPhrase = reason;
    FRequestDoneError = error;
    if (lookingUp) {
        FCtrlSocket->CancelDnsLookup();
        SessionClosed(0);
    } else {
        FRelocationClosing = false;
        FLocationFlag = false;
        FCtrlSocket->Abort();
    }
    // Because the old state is httpAborting, StateChange skips the authentication retry here.
    StateChange(httpReady);
}

bool THttpClient::SameConnection() const
{
    // Through a proxy, FHostName is the proxy itself, so requests for different targets through
    // the same proxy share one connection.
    return FCtrlSocket->State() == wsConnected && FHostName == FCurrentHost && FPort == FCurrentPort
        && FProtocol == FCurrentProtocol;
}

// ---- the end of a request

void THttpClient::SetReady()
{
    // While FAllowedToSend is set, a 401 or 407 does not end the request yet; FDelaySetReady
    // records that the end is still owed.
    if (FAllowedToSend && (StatusCode == 401 || StatusCode == 407)) {
        FDelaySetReady = true;
        return;
    }
    PostToSelf(msgSetReady);
}

void THttpClient::StateChange(THttpState newState)
{
    // OnStateChange fires once per real change, never for a repeated state.
    if (FState == newState)
        return;
    const THttpState old = FState;
    FState = newState;
    TriggerStateChange();
    if (newState != httpReady)
        return;
    // Authentication may send the request again instead of ending it.
    if (FRequestType != httpCLOSE && old != httpAborting && FRequestDoneError == 0 && AuthTakesResponse()) {
        TruncateRcvdStream();
        RewindSendStream();
        FRcvBuf.Clear();
        const std::string doc = DocName;
        ResetResponse();
        DocName = doc;
        return;
    }
    if (FRequestType != httpCLOSE)
        CheckResponseEnd();
    // OnRequestDone runs later from the queue, after CheckResponseEnd has settled the final
    // status.
    PostToSelf(msgRequestDone);
}

void THttpClient::TriggerStateChange()
{
    if (CheckLogOptions(loProtSpecInfo)) {
        const char* name = stateName(FState);
        DebugLog(loProtSpecInfo, name ? std::string("State = ") + name : std::string("State = INVALID STATE"));
    }
    if (OnStateChange)
        OnStateChange(this);
}

// A request that ended on an error, with an unusable answer or with part of
// its document never counts as a success.
void THttpClient::CheckResponseEnd()
{
    if (FRequestDoneError != 0) {
        FDocComplete = false;
        // A server status of 400 or above is kept; a lower one becomes 404 with the connection
        // error's text.
        if (StatusCode < 400) {
            StatusCode = 404;
            ReasonPhrase = connectErrorText(FRequestDoneError);
        }
        return;
    }
    if (StatusCode == 0 && !FHeaderless) {
        FDocComplete = false;
        FRequestDoneError = httperrBadResponse;
        StatusCode = 404;
        ReasonPhrase = "Invalid HTTP response";
        return;
    }
    // For example, a 200 with Content-Length 1000 whose connection closes after 600 bytes ends
    // here with httperrIncomplete and status 404.
    if (FBodyExpected && !FDocComplete) {
        FRequestDoneError = httperrIncomplete;
        StatusCode = 404;
        ReasonPhrase = "Connection closed before the whole document arrived";
    }
}

void THttpClient::WndProc(NetEvent& msg)
{
    // Posted messages run here one by one, outside the socket event that posted them; unknown
    // kinds go to the base class.
    switch (msg.Kind) {
    case msgRequestDone:
        if (CheckLogOptions(loProtSpecInfo))
            DebugLog(loProtSpecInfo, "RequestDone");
        if (OnRequestDone)
            OnRequestDone(this, FRequestType, FRequestDoneError);
        break;
    case msgSetReady:
        StateChange(httpReady);
        break;
    case msgLogin:
        Login();
        break;
    default:
        TNetWndControl::WndProc(msg);
    }
}

void THttpClient::ResetResponse()
{
    RcvdHeader.clear();
    FRequestDoneError = 0;
    DocName.clear();
    StatusCode = 0;
    ReasonPhrase.clear();
    RcvdCount = 0;
    SentCount = 0;
    FHeaderLineCount = 0;
    FBodyLineCount = 0;
    FHeaderBytes = 0;
    FNextIsInterim = false;
    FField.clear();
    FHeaderComplete = false;
    ContentLength = -1;
    FLengthFields.Reset();
    FAnswerStarted = false;
    ContentType.clear();
    TransferEncoding.clear();
    ContentEncoding.clear();
    FAllowedToSend = false;
    FDelaySetReady = false;
    Location = URL;
    FAuthChallenges.clear();
    // An HTTP/1.0 request expects the connection to close until a Connection field says otherwise.
    FCloseReq = FRequestVer == "1.0";
    FChunked = false;
    FChunk.Reset();
    FHeaderless = false;
    FBodyExpected = false;
    FDocComplete = false;
    // This size is the point that TruncateRcvdStream cuts back to when authentication retries; -1
    // means there is no stream.
    FRcvdStreamStartSize = RcvdStream ? RcvdStream->size() : -1;
}

void THttpClient::TruncateRcvdStream()
{
    // Only files and QBuffer can be cut; any other stream keeps what it received.
    if (!RcvdStream || FRcvdStreamStartSize < 0 || RcvdStream->size() <= FRcvdStreamStartSize)
        return;
    if (auto* file = qobject_cast<QFileDevice*>(RcvdStream)) {
        // The file is flushed before the resize so that buffered bytes are not written past the
        // cut. For example, 100 bytes before the request plus a 300-byte 401 body leaves 100
        // bytes, with the position at 100.
        file->flush();
        file->resize(FRcvdStreamStartSize);
        file->seek(FRcvdStreamStartSize);
    } else if (auto* buffer = qobject_cast<QBuffer*>(RcvdStream)) {
        buffer->buffer().resize(FRcvdStreamStartSize);
        buffer->seek(FRcvdStreamStartSize);
    }
}

void THttpClient::RewindSendStream()
{
    if (SendStream && SentCount > 0 && !SendStream->isSequential())
        SendStream->seek(std::max<qint64>(0, SendStream->pos() - SentCount));
    SentCount = 0;
}
