#include "update/net/net_http_client.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"
#include "update/net/net_url.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDevice>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kRecvStep = 8192;
// In body mode a larger read costs nothing and spares system calls.
constexpr int kBodyRecv = 65536;
constexpr int kSendPiece = 8192;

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

std::string connectErrorText(int error)
{
    return NetSocketErrorDesc(error) + " (Error #" + std::to_string(error) + ")";
}

// Splits "host:port" of the proxy setting.
void splitHostPort(const std::string& text, std::string& host, std::string& port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        port.clear();
    } else {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
}

} // namespace

THttpClient::THttpClient(QObject* owner)
    : TNetWndControl(owner)
{
    FContentCoding = std::make_unique<THttpCodingHandler>(&RcvdStream, [this](const char* data, int len) {
        if (OnDocData)
            OnDocData(this, data, len);
    });
    FCtrlSocket = CreateSocket();
    FCtrlSocket->OnSessionClosed = [this](TCustomNetSocket*, int error) {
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
    FCtrlSocket->MultiThreaded = v;
}

void THttpClient::SetRequestVer(const std::string& v)
{
    if (v != "1.0" && v != "1.1")
        throw EHttpException("Insupported HTTP version", 5);
    FRequestVer = v;
}

void THttpClient::SetOptions(THttpClientOptions o)
{
    FOptions = o;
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
    return FNetLogger && FNetLogger->Has(o);
}

void THttpClient::DebugLog(TLogOption o, const std::string& msg)
{
    if (FNetLogger)
        FNetLogger->DoDebugLog(this, o, msg);
}

void THttpClient::ThreadDetach()
{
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
    if (FState != httpReady && rq != httpCLOSE)
        throw EHttpException("HTTP component " + objectName().toStdString() + " is busy", 1);
    if ((rq == httpPOST || rq == httpPUT) && !SendStream)
        throw EHttpException("HTTP component has nothing to post or put", 2);
    // Whatever the last request left queued belongs to it, not to this one.
    RemovePosted(msgSetReady);
    RemovePosted(msgLogin);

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
    path = path.substr(0, path.find('#'));
    if (path.empty())
        path = "/";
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

    FAuthNTLMState = FProxyAuthNTLMState = 0;
    FAuthDigestState = FProxyAuthDigestState = 0;
    FAuthBasicState = FProxyAuthBasicState = 0;
    AuthPrepareRequest();

    if (FCtrlSocket->State() == wsConnected && !SameConnection()) {
        // The old connection goes quietly: its close is not this request's.
        FRelocationClosing = false;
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
    if (!FCtrlSocket->Counter())
        FCtrlSocket->CreateCounter();
    FCtrlSocket->Counter()->SetConnected();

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
            const qint64 idle = netlib::tickCount() - FCtrlSocket->Counter()->LastAliveTick();
            if (idle >= static_cast<qint64>(Timeout) * 1000)
                Abandon(httperrTimeout, "Request aborted on timeout");
        }
    }
    if (StatusCode >= 400 && StatusCode != 401 && StatusCode != 407)
        throw EHttpException(ReasonPhrase, StatusCode);
}

void THttpClient::Abandon(int error, const std::string& reason)
{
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
    StateChange(httpReady);
}

std::string THttpClient::ExtractDocName(const std::string& path)
{
    std::string name = path.substr(0, path.find('?'));
    if (name.empty() || name.back() == '/')
        return "document.htm";
    const auto slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.size() > 255)
        name.resize(255);
    return name.substr(0, name.find('?'));
}

bool THttpClient::SameConnection() const
{
    return FCtrlSocket->State() == wsConnected && FHostName == FCurrentHost && FPort == FCurrentPort
        && FProtocol == FCurrentProtocol;
}

void THttpClient::Login()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "Login " + FHostName);
    FRelocationClosing = false;
    RemovePosted(msgSetReady);
    // Bytes left from an earlier answer on a kept connection are no part of this one.
    FRcvBuf.Clear();
    if (FCtrlSocket->State() == wsConnected) {
        char scratch[4096];
        while (FCtrlSocket->GetRcvdCount() > 0 && FCtrlSocket->Receive(scratch, sizeof scratch) > 0) { }
        SessionConnected(0);
        return;
    }
    FCtrlSocket->DnsResult.clear();
    StateChange(httpDnsLookup);
    FCtrlSocket->SetLocalAddr(LocalAddr);
    FCtrlSocket->DnsLookup(FHostName);
}

void THttpClient::PrepareSocket()
{
    FCtrlSocket->SetAddr(FCtrlSocket->DnsResult);
    FCtrlSocket->SetLocalAddr(LocalAddr);
    FCtrlSocket->SetPort(FPort);
    FCtrlSocket->SetProto("tcp");
    FCtrlSocket->SetSocksServer(SocksServer);
    FCtrlSocket->SetSocksLevel(SocksLevel);
    FCtrlSocket->SetSocksPort(SocksPort);
    FCtrlSocket->SocksUsercode = SocksUsercode;
    FCtrlSocket->SocksPassword = SocksPassword;
    FCtrlSocket->SocksAuthentication = SocksAuthentication;
}

void THttpClient::DnsLookupDone(int error)
{
    if (FState != httpDnsLookup)
        return;
    if (error != 0) {
        FRequestDoneError = error;
        StatusCode = 404;
        ReasonPhrase = "can't resolve hostname to IP address";
        SessionClosed(error);
        return;
    }
    StateChange(httpDnsLookupDone);
    PrepareSocket();
    FCurrentHost = FHostName;
    FCurrentPort = FPort;
    FCurrentProtocol = FProtocol;
    if (FProtocol != "http") {
        FRequestDoneError = FCtrlSocket->LastError;
        StatusCode = 501;
        ReasonPhrase = "Protocol \"" + FProtocol + "\" not implemented";
        FCtrlSocket->Close();
        SessionClosed(FRequestDoneError);
        return;
    }
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "connect to " + FCtrlSocket->DnsResult + "/" + FPort);
    FCtrlSocket->Connect();
    // A connect refused before it began (a bad port, no socket) ends here.
    if (FCtrlSocket->State() == wsClosed && FState == httpDnsLookupDone) {
        const int code = FCtrlSocket->LastError ? FCtrlSocket->LastError : wsa::EINVAL_;
        FRequestDoneError = code;
        StatusCode = 404;
        ReasonPhrase = connectErrorText(code);
        SessionClosed(code);
    }
}

void THttpClient::SessionConnected(int error)
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "SessionConnected");
    if (error != 0) {
        FRequestDoneError = error;
        StatusCode = 404;
        ReasonPhrase = connectErrorText(error);
        if (OnSessionConnected)
            OnSessionConnected(this, error);
        return;
    }
    QPointer<THttpClient> alive(this);
    FConnected = true;
    StateChange(httpConnected);
    if (OnSessionConnected)
        OnSessionConnected(this, error);
    if (!alive || FState != httpConnected)
        return;
    FNext = &THttpClient::GetHeaderLineNext;
    StateChange(httpWaitingHeader);
    switch (FRequestType) {
    case httpPOST:
    case httpPUT:
        SendRequest(FRequestType == httpPOST ? "POST" : "PUT", FRequestVer);
        if (!alive)
            return;
        if (!NtlmNegotiating()) {
            FAllowedToSend = true;
            FDelaySetReady = false;
            if (OnSendBegin)
                OnSendBegin(this);
            if (alive)
                DataSent(0);
        }
        break;
    case httpHEAD:
        SendRequest("HEAD", FRequestVer);
        break;
    default:
        SendRequest("GET", FRequestVer);
        break;
    }
}

bool THttpClient::NtlmNegotiating() const
{
    return FAuthNTLMState == 1 || FProxyAuthNTLMState == 1;
}

std::string THttpClient::RFC1123Date(const QDateTime& utc)
{
    static const char* const days = "MonTueWedThuFriSatSun";
    static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const QDate d = utc.date();
    const QTime t = utc.time();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3s, %2.2d %.3s %4.4d %2.2d:%2.2d:%2.2d", days + (d.dayOfWeek() - 1) * 3, d.day(),
                  months + (d.month() - 1) * 3, d.year(), t.hour(), t.minute(), t.second());
    return buf;
}

void THttpClient::SendRequest(const std::string& method, const std::string& version)
{
    if (FOptions & httpoBandwidthControl) {
        if (!FBandwidthTimer) {
            FBandwidthTimer = std::make_unique<TNetTimer>(this);
            FBandwidthTimer->SetOnTimer([this](QObject*) { BandwidthTick(); });
        }
        FBandwidthTimer->SetInterval(static_cast<unsigned>(std::max(1, BandwidthSampling)));
        FBandwidthMaxCount = static_cast<int64_t>(BandwidthLimit) * BandwidthSampling / 1000;
        FBandwidthCount = 0;
        FBandwidthPaused = false;
        FBandwidthTimer->SetEnabled(true);
        FCtrlSocket->ComponentOptions |= wsoNoReceiveLoop;
    }
    if (OnRequestHeaderBegin)
        OnRequestHeaderBegin(this);

    std::vector<std::string> lines;
    const auto add = [&lines](const std::string& head, const std::string& value) {
        if (!value.empty())
            lines.push_back(head + value);
    };
    lines.push_back(method + " " + FPath + " HTTP/" + version);
    add("From: ", Sender);
    add("Accept: ", Accept);
    add("Referer: ", Reference);
    add("Connection: ", FCurrConnection);
    add("Accept-Language: ", AcceptLanguage);
    if (FRequestType != httpHEAD)
        add("Accept-Encoding: ", FContentCoding->HeaderText());
    if (FRequestType == httpPOST || FRequestType == httpPUT)
        add("Content-Type: ", ContentTypePost);
    add("User-Agent: ", Agent);
    if (!FTargetHost.empty())
        lines.push_back("Host: " + FTargetHost
                        + (FTargetPort.empty() || FTargetPort == "80" ? std::string() : ":" + FTargetPort));
    if (NoCache)
        lines.push_back("Pragma: no-cache");
    add("Proxy-Connection: ", FCurrProxyConnection);
    if (FRequestType == httpPOST || FRequestType == httpPUT) {
        if (NtlmNegotiating())
            lines.push_back("Content-Length: 0");
        else
            lines.push_back("Content-Length: " + std::to_string(SendStream ? SendStream->bytesAvailable() : 0));
    }
    // Universal time, as the header's "GMT" says.
    if (ModifiedSince.isValid())
        lines.push_back("If-Modified-Since: " + RFC1123Date(ModifiedSince.toUTC()) + " GMT");
    AuthAddHeaderLines(method, lines);
    add("Cookie: ", Cookie);
    if (!ContentRangeBegin.empty() || !ContentRangeEnd.empty()) {
        lines.push_back("Range: bytes=" + ContentRangeBegin + "-" + ContentRangeEnd);
        ContentRangeBegin.clear();
        ContentRangeEnd.clear();
    }
    FAcceptRanges.clear();

    if (CheckLogOptions(loProtSpecInfo)) {
        std::string text = std::to_string(lines.size()) + " header lines to send\r\n";
        for (const auto& l : lines)
            text += "  " + l + "\r\n";
        DebugLog(loProtSpecInfo, text);
    }
    if (OnBeforeHeaderSend)
        OnBeforeHeaderSend(this, method, lines);
    for (const auto& l : lines)
        SendCommand(l);
    if (OnRequestHeaderEnd)
        OnRequestHeaderEnd(this);
    SendCommand(std::string());
    if (FCtrlSocket->State() == wsConnected)
        FCtrlSocket->Send(nullptr, 0);
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "SendRequest Done");
}

void THttpClient::SendCommand(const std::string& cmd)
{
    std::string s = cmd;
    if (OnCommand)
        OnCommand(this, s);
    // A value with a line break would smuggle in header lines of its own.
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
    s += "\r\n";
    FCtrlSocket->PutDataInSendBuffer(s.data(), static_cast<int>(s.size()));
}

void THttpClient::DataSent(int)
{
    if (!FAllowedToSend || !SendStream)
        return;
    if (FSendBuffer.size() < kSendPiece)
        FSendBuffer.resize(kSendPiece);
    const qint64 n = SendStream->read(FSendBuffer.data(), kSendPiece);
    if (n <= 0) {
        FAllowedToSend = false;
        if (OnSendEnd)
            OnSendEnd(this);
        if (FDelaySetReady) {
            FDelaySetReady = false;
            SetReady();
        }
        return;
    }
    SentCount += n;
    if (OnSendData)
        OnSendData(this, FSendBuffer.data(), static_cast<int>(n));
    if (FCtrlSocket->State() == wsConnected)
        FCtrlSocket->Send(FSendBuffer.data(), static_cast<int>(n));
}

void THttpClient::BandwidthTick()
{
    if (FBandwidthPaused) {
        FBandwidthCount = std::max<int64_t>(0, FBandwidthCount - FBandwidthMaxCount);
        FBandwidthPaused = false;
        FCtrlSocket->Resume();
    } else {
        FBandwidthCount = 0;
    }
}

// ---- receiving

void THttpClient::DataAvailable(int error)
{
    // Under a bandwidth limit the small step keeps the overshoot small.
    const int want = FState == httpWaitingBody && FRcvBuf.Size() == 0 && !(FOptions & httpoBandwidthControl)
        ? kBodyRecv
        : kRecvStep;
    if (FRecvChunk.size() < static_cast<size_t>(want))
        FRecvChunk.resize(static_cast<size_t>(want));
    char* const chunk = FRecvChunk.data();
    const int n = FCtrlSocket->Receive(chunk, want);
    if (n <= 0) {
        if (CheckLogOptions(loProtSpecInfo))
            DebugLog(loProtSpecInfo, "**data available. Len=" + std::to_string(n));
        return;
    }
    if (CheckLogOptions(loProtSpecDump))
        DebugLog(loProtSpecDump, "Data available. Len=" + std::to_string(n));
    if (FRequestType == httpABORT)
        return;
    if (FOptions & httpoBandwidthControl) {
        FBandwidthCount += n;
        if (FBandwidthMaxCount > 0 && FBandwidthCount > FBandwidthMaxCount && !FBandwidthPaused) {
            FBandwidthPaused = true;
            FCtrlSocket->Pause();
        }
    }
    // Body bytes with nothing buffered go straight on.
    if (FState == httpWaitingBody && FRcvBuf.Size() == 0 && FRequestType != httpHEAD) {
        TakeBody(chunk, static_cast<size_t>(n));
        return;
    }
    FRcvBuf.Append(chunk, static_cast<size_t>(n));

    QPointer<THttpClient> alive(this);
    while (alive && FState != httpWaitingBody && FRcvBuf.TakeLine(FLine, &FRawLine)) {
        if (CheckLogOptions(loProtSpecDump))
            DebugLog(loProtSpecDump, ">|" + FLine + "|");
        FHeaderBytes += FRawLine.size();
        if (FState == httpWaitingHeader || FState == httpWaitingBody) {
            if (FHeaderBytes > http::MaxHeaderSize) {
                FailResponse(httperrBadResponse, "Response header too long");
                return;
            }
            if (FNext)
                (this->*FNext)();
            else
                SetReady();
        } else if (OnDataPush) {
            OnDataPush(this, error);
        }
    }
    if (!alive)
        return;
    if (FState != httpWaitingBody) {
        if (FState == httpWaitingHeader && FRcvBuf.LineTooLong())
            FailResponse(httperrBadResponse, "Response header too long");
        return;
    }
    if (FRequestType == httpHEAD) {
        FRcvBuf.Clear();
        FCtrlSocket->Abort();
        return;
    }
    if (FRcvBuf.Size() > 0) {
        // The body's first bytes came with the header.
        std::string rest(FRcvBuf.Data(), FRcvBuf.Size());
        FRcvBuf.Clear();
        TakeBody(rest.data(), rest.size());
    }
}

void THttpClient::TakeBody(const char* data, size_t len)
{
    QPointer<THttpClient> alive(this);
    size_t give = len;
    if (!FChunked && ContentLength >= 0)
        give = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(len), ContentLength - RcvdCount));
    FBodyData = data;
    FBodyDataLen = give;
    GetBodyLineNext();
    if (!alive)
        return;
    // What follows the body stays for the connection's next answer.
    if (FChunked && FNext == nullptr && FBodyDataLen < len)
        FRcvBuf.Append(data + FBodyDataLen, len - FBodyDataLen);
    else if (!FChunked && give < len)
        FRcvBuf.Append(data + give, len - give);
    if (FNext == nullptr && FLocationFlag && FState == httpBodyReceived)
        StartRelocation();
}

void THttpClient::GetHeaderLineNext()
{
    QPointer<THttpClient> alive(this);
    ++FHeaderLineCount;
    if (FHeaderLineCount == 1) {
        if (!FNextIsInterim && OnHeaderBegin)
            OnHeaderBegin(this);
        FNextIsInterim = false;
        if (!alive)
            return;
        if (http::IsHeaderlessHtml(FLine)) {
            FHeaderless = true;
            if (ContentType.empty())
                ContentType = "text/html";
            StateChange(httpWaitingBody);
            FNext = &THttpClient::GetBodyLineNext;
            FBodyExpected = true;
            if (OnHeaderEnd)
                OnHeaderEnd(this);
            if (!alive || FState != httpWaitingBody)
                return;
            const std::string raw = FRawLine;
            TakeBody(raw.data(), raw.size());
            return;
        }
    }
    if (FLine.empty()) {
        HeaderEnded();
        return;
    }
    RcvdHeader.push_back(FLine);
    if (FHeaderLineCount == 1) {
        const http::TStatusLine s = http::ParseStatusLine(FLine);
        if (!s.IsHttp) {
            if (OnDataPush2)
                OnDataPush2(this);
        } else {
            FResponseVer = s.Version;
            FCloseReq = FRequestVer == "1.0" || FResponseVer == "1.0";
            if (CheckLogOptions(loProtSpecDump))
                DebugLog(loProtSpecDump, std::string("FCloseReq=") + (FCloseReq ? "1" : "0"));
            StatusCode = s.Code;
            ReasonPhrase = s.Reason;
        }
    } else {
        std::string name, value;
        if (http::SplitField(FLine, name, value)) {
            if (name == "location") {
                if (FRequestType == httpPUT)
                    Location = value;
                else
                    NewLocation(value);
            } else if (name == "content-length") {
                ContentLength = http::ParseContentLength(value);
            } else if (name == "transfer-encoding") {
                TransferEncoding = netlib::lower(value);
            } else if (name == "content-range") {
                http::ParseContentRange(value, ContentRangeBegin, ContentRangeEnd);
            } else if (name == "accept-ranges") {
                FAcceptRanges = value;
            } else if (name == "content-type") {
                ContentType = netlib::lower(value);
            } else if (name == "www-authenticate" || name == "proxy-authenticate") {
                FAuthChallenges.push_back(value);
            } else if (name == "set-cookie") {
                bool accept = true;
                if (OnCookie)
                    OnCookie(this, value, accept);
            } else if (name == "connection" || name == "proxy-connection") {
                const std::string v = netlib::lower(netlib::trim(value));
                if (v == "close")
                    FCloseReq = true;
                else if (v == "keep-alive")
                    FCloseReq = false;
            } else if (name == "content-encoding") {
                ContentEncoding = value;
            }
        }
    }
    if (alive && OnHeaderData)
        OnHeaderData(this);
}

void THttpClient::HeaderEnded()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "End of header");
    if (FResponseVer == "1.1" && StatusCode == 100) {
        RcvdHeader.clear();
        FHeaderLineCount = 0;
        FNextIsInterim = true;
        return;
    }
    QPointer<THttpClient> alive(this);
    if (OnHeaderEnd)
        OnHeaderEnd(this);
    if (!alive)
        return;
    if (FState == httpReady) {
        FRcvBuf.Clear();
        return;
    }
    // Without a status there is nothing to go by, not even where the body ends.
    if (StatusCode == 0) {
        FailResponse(httperrBadResponse, "Invalid HTTP response");
        return;
    }
    FChunked = netlib::trim(TransferEncoding) == "chunked";
    const bool noBody = FRequestType == httpHEAD || http::StatusForbidsBody(StatusCode) || ContentLength == 0
        || (ContentLength < 0 && !FChunked
            && (StatusCode < 200 || StatusCode == 301 || StatusCode == 302 || StatusCode == 401 || StatusCode == 407));
    if (noBody) {
        NoBodyFollows();
        return;
    }
    // The name a downloaded page is saved under.
    const auto dot = DocName.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : netlib::lower(DocName.substr(dot));
    const std::string media = netlib::trim(ContentType.substr(0, ContentType.find(';')));
    if ((ext.empty() || ext == ".exe") && media == "text/html")
        DocName = (dot == std::string::npos ? DocName : DocName.substr(0, dot)) + ".htm";
    FBodyExpected = true;
    StateChange(httpWaitingBody);
    FNext = &THttpClient::GetBodyLineNext;
}

void THttpClient::NoBodyFollows()
{
    FNext = nullptr;
    FDocComplete = true;
    if (FRequestType == httpHEAD)
        FRcvBuf.Clear();
    if (FLocationFlag) {
        StartRelocation();
    } else if (!FCloseReq) {
        if (FRequestType == httpHEAD)
            PostToSelf(msgSetReady);
        else
            SetReady();
    } else {
        StateChange(httpBodyReceived);
        FCtrlSocket->CloseDelayed();
    }
}

void THttpClient::GetBodyLineNext()
{
    if (CheckLogOptions(loProtSpecDump))
        DebugLog(loProtSpecDump, "GetBodyLineNext begin");
    QPointer<THttpClient> alive(this);
    if (FBodyLineCount++ == 0) {
        FChunk.Reset();
        if (OnDocBegin)
            OnDocBegin(this);
        if (!alive)
            return;
        FContentCoding->Prepare(ContentEncoding);
        FRcvdStreamStartSize = RcvdStream ? RcvdStream->size() : -1;
    }
    if (FBodyDataLen == 0)
        return;
    if (!FChunked) {
        RcvdCount += static_cast<int64_t>(FBodyDataLen);
        FContentCoding->WriteBuffer(FBodyData, static_cast<int>(FBodyDataLen));
        if (!alive || StreamFailed())
            return;
        if (ContentLength >= 0 && RcvdCount >= ContentLength)
            DocumentEnded();
    } else {
        const size_t used = FChunk.Feed(FBodyData, FBodyDataLen, [this](const char* p, size_t n) {
            RcvdCount += static_cast<int64_t>(n);
            FContentCoding->WriteBuffer(p, static_cast<int>(n));
        });
        if (!alive || StreamFailed())
            return;
        FBodyDataLen = used;
        if (FChunk.Result() == http::TChunkDecoder::Done) {
            if (CheckLogOptions(loProtSpecInfo))
                DebugLog(loProtSpecInfo, "httpChunkDone, end of document");
            DocumentEnded();
        } else if (FChunk.Result() == http::TChunkDecoder::Error) {
            FailResponse(httperrBadResponse, "Invalid chunked body");
            return;
        }
    }
    if (CheckLogOptions(loProtSpecDump))
        DebugLog(loProtSpecDump, "GetBodyLineNext end");
}

void THttpClient::DocumentEnded()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "End of document");
    FBodyLineCount = 0;
    FNext = nullptr;
    FDocComplete = true;
    StateChange(httpBodyReceived);
    if (FBandwidthTimer)
        FBandwidthTimer->SetEnabled(false);
    FContentCoding->Complete();
    if (auto* file = qobject_cast<QFileDevice*>(RcvdStream))
        file->flush();
    if (StreamFailed())
        return;
    if (!ContentEncoding.empty() && CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo,
                 ContentEncoding + " content uncompressed from " + std::to_string(ContentLength) + " bytes to "
                     + std::to_string(RcvdStream ? RcvdStream->size() : 0) + " bytes");
    QPointer<THttpClient> alive(this);
    if (OnDocEnd)
        OnDocEnd(this);
    if (!alive)
        return;
    if (FCloseReq)
        FCtrlSocket->CloseDelayed();
    else if (!FLocationFlag)
        SetReady();
}

// A response that cannot be read on: the request ends as failed and the
// connection goes, since nothing after it can be trusted.
void THttpClient::FailResponse(int error, const std::string& reason)
{
    FRcvBuf.Clear();
    FNext = nullptr;
    FLocationFlag = false;
    FRelocationClosing = false;
    FRequestDoneError = error;
    StatusCode = 404;
    ReasonPhrase = reason;
    FCtrlSocket->Abort();
    if (FState != httpReady)
        SetReady();
}

// A document that could not be stored whole (a full disk, a stream not open
// for writing) ends the request as failed.
bool THttpClient::StreamFailed()
{
    if (!RcvdStream)
        return false;
    const auto* file = qobject_cast<QFileDevice*>(RcvdStream);
    const bool failed = !RcvdStream->isWritable() || (file && file->error() != QFileDevice::NoError);
    if (!failed)
        return false;
    FailResponse(httperrWriteFailed,
                 "Cannot write the document"
                     + (file && file->error() != QFileDevice::NoError ? ": " + file->errorString().toStdString()
                                                                      : std::string()));
    return true;
}

void THttpClient::SessionClosed(int error)
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "SessionClosed Error: " + std::to_string(error));
    QPointer<THttpClient> alive(this);
    FRcvBuf.Clear();
    // A reset after the whole document has come takes nothing from it.
    if (error != 0 && FState != httpReady && !(FDocComplete && FState == httpBodyReceived))
        FRequestDoneError = error;
    FConnected = false;
    if (FState == httpWaitingHeader && FHeaderLineCount > 0) {
        if (OnHeaderEnd)
            OnHeaderEnd(this);
        if (!alive)
            return;
        if (FLocationFlag) {
            ResumeRelocation();
            return;
        }
    }
    if (FState == httpWaitingBody || FBodyLineCount > 0) {
        // Without a length or chunks the close is the end; otherwise it came early.
        if (FState == httpWaitingBody && !FChunked && ContentLength < 0 && error == 0) {
            FDocComplete = true;
            FContentCoding->Complete();
            if (auto* file = qobject_cast<QFileDevice*>(RcvdStream))
                file->flush();
            StreamFailed();
        }
        FNext = nullptr;
        FBodyLineCount = 0;
        if (FBandwidthTimer)
            FBandwidthTimer->SetEnabled(false);
        if (OnDocEnd)
            OnDocEnd(this);
        if (!alive)
            return;
        if (FState == httpWaitingBody)
            StateChange(httpBodyReceived);
    }
    if (!FLocationFlag) {
        if (OnSessionClosed)
            OnSessionClosed(this);
        if (alive && FState != httpReady)
            SetReady();
    } else {
        ResumeRelocation();
    }
}

void THttpClient::SetReady()
{
    if (FAllowedToSend && (StatusCode == 401 || StatusCode == 407)) {
        FDelaySetReady = true;
        return;
    }
    PostToSelf(msgSetReady);
}

void THttpClient::StateChange(THttpState newState)
{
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
    if (FBodyExpected && !FDocComplete) {
        FRequestDoneError = httperrIncomplete;
        StatusCode = 404;
        ReasonPhrase = "Connection closed before the whole document arrived";
    }
}

void THttpClient::WndProc(NetEvent& msg)
{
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
    ContentLength = -1;
    ContentType.clear();
    TransferEncoding.clear();
    ContentEncoding.clear();
    FAllowedToSend = false;
    FDelaySetReady = false;
    Location = URL;
    FAuthChallenges.clear();
    FCloseReq = FRequestVer == "1.0";
    FChunked = false;
    FChunk.Reset();
    FHeaderless = false;
    FBodyExpected = false;
    FDocComplete = false;
    FRcvdStreamStartSize = RcvdStream ? RcvdStream->size() : -1;
}

void THttpClient::TruncateRcvdStream()
{
    if (!RcvdStream || FRcvdStreamStartSize < 0 || RcvdStream->size() <= FRcvdStreamStartSize)
        return;
    if (auto* file = qobject_cast<QFileDevice*>(RcvdStream)) {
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

// ---- relocation

void THttpClient::NewLocation(const std::string& value)
{
    std::string proto = FProtocol, host = FTargetHost, port = FTargetPort, path;
    const std::string v = netlib::trim(value);
    if (!v.empty() && v[0] == '/') {
        path = v;
    } else if (!netlib::startsWithText(v, "http://") && !netlib::startsWithText(v, "https://")) {
        const std::string current = FDocPath.substr(0, FDocPath.find('?'));
        const auto slash = current.rfind('/');
        path = (slash == std::string::npos ? std::string("/") : current.substr(0, slash + 1)) + v;
    } else {
        std::string user, pass;
        ParseURL(v, proto, user, pass, host, port, path);
        if (port.empty())
            port = "80";
        if (path.empty())
            path = "/";
        if (FollowRelocation && (!user.empty() || !pass.empty())) {
            FCurrUsername = user;
            FCurrPassword = pass;
        }
    }
    // A fragment names a place inside the document; servers never see it.
    const auto hash = path.find('#');
    if (hash != std::string::npos)
        path.resize(hash);
    if (path.empty())
        path = "/";
    Location = proto + "://" + host + (port.empty() || port == "80" ? std::string() : ":" + port) + path;
    if (!FollowRelocation)
        return;
    FLocationFlag = true;
    FProtocol = proto;
    FTargetHost = host;
    FTargetPort = port;
    FDocPath = path;
    if (Proxy.empty()) {
        FHostName = host;
        FPort = port.empty() ? "80" : port;
        FPath = path;
    } else {
        FPath = Location;
    }
}

void THttpClient::StartRelocation()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "Starting relocation process");
    RcvdCount = 0;
    FRcvBuf.Clear();
    FHeaderLineCount = 0;
    FBodyLineCount = 0;
    FNext = nullptr;
    ++FLocationChangeCurCount;
    if (FLocationChangeCurCount > LocationChangeMaxCount) {
        bool allow = false;
        if (OnLocationChangeExceeded)
            OnLocationChangeExceeded(this, FLocationChangeCurCount, allow);
        if (!allow) {
            FLocationFlag = false;
            if (FCloseReq)
                FCtrlSocket->CloseDelayed();
            else
                SetReady();
            return;
        }
    }
    if (SameConnection() && !FCloseReq) {
        FLocationFlag = false;
        QPointer<THttpClient> alive(this);
        if (OnLocationChange)
            OnLocationChange(this);
        if (!alive)
            return;
        const std::string location = Location;
        TruncateRcvdStream();
        RewindSendStream();
        ResetResponse();
        Location = location;
        DocName = ExtractDocName(FDocPath);
        if (FRequestType == httpPOST)
            FRequestType = httpGET;
        PostToSelf(msgLogin);
        return;
    }
    FRelocationClosing = true;
    if (FCtrlSocket->State() == wsClosed)
        ResumeRelocation();
    else
        FCtrlSocket->CloseDelayed();
}

void THttpClient::ResumeRelocation()
{
    FRelocationClosing = false;
    const auto hash = Location.find('#');
    if (hash != std::string::npos)
        Location.resize(hash);
    DocName = ExtractDocName(FDocPath);
    FConnected = false;
    FLocationFlag = false;
    if (FRequestType == httpPOST)
        FRequestType = httpGET;
    ++FLocationChangeCurCount;
    if (FLocationChangeCurCount > LocationChangeMaxCount) {
        bool allow = false;
        if (OnLocationChangeExceeded)
            OnLocationChangeExceeded(this, FLocationChangeCurCount, allow);
        if (!allow) {
            if (FState != httpReady)
                SetReady();
            return;
        }
    }
    QPointer<THttpClient> alive(this);
    if (OnLocationChange)
        OnLocationChange(this);
    if (!alive)
        return;
    RcvdHeader.clear();
    RcvdCount = 0;
    FHeaderLineCount = 0;
    FBodyLineCount = 0;
    FHeaderBytes = 0;
    ContentLength = -1;
    ContentType.clear();
    StatusCode = 0;
    ReasonPhrase.clear();
    TransferEncoding.clear();
    ContentEncoding.clear();
    FAuthChallenges.clear();
    FChunked = false;
    FHeaderless = false;
    FBodyExpected = false;
    FDocComplete = false;
    FRequestDoneError = 0;
    FCloseReq = FRequestVer == "1.0";
    if (!Proxy.empty()) {
        std::string proxyHost, proxyPort;
        splitHostPort(Proxy, proxyHost, proxyPort);
        FPort = proxyPort.empty() ? ProxyPort : proxyPort;
    }
    TruncateRcvdStream();
    RewindSendStream();
    PostToSelf(msgLogin);
}
