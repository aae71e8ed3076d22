// The transfer loop: connecting (look-up, connect, reuse of a kept
// connection), the socket's arrivals split into header lines and body bytes,
// the bandwidth limit, and the connection's close.
#include "update/net/net_http_client.h"

#include "update/net/net_http_internal.h"

#include <QFileDevice>

#include <algorithm>

using http_detail::connectErrorText;

namespace {

constexpr int kRecvStep = 8192;

// Empty (the default port) or a number from 1 to 65535.
bool ValidUrlPort(const std::string& port)
{
    if (port.empty())
        return true;
    long n = 0;
    for (const char c : port) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
        if (n > 65535)
            return false;
    }
    return n >= 1;
}

} // namespace

void THttpClient::Login()
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "Login " + FHostName);
    FRelocationClosing = false;
    RemovePosted(msgSetReady);
    // Bytes left from an earlier answer on a kept connection are no part of this one.
    FRcvBuf.Clear();
    FAnswerStarted = false;
    FReused = FCtrlSocket->State() == wsConnected;
    if (FReused) {
        char scratch[4096];
        while (FCtrlSocket->GetRcvdCount() > 0 && FCtrlSocket->Receive(scratch, sizeof scratch) > 0) { }
        SessionConnected(0);
        return;
    }
    // Only IPv4 is spoken; split at its colons, such an address would only
    // come back as a name that cannot be resolved.
    for (const std::string* part : {&FHostName, &FPort, &FTargetHost, &FTargetPort})
        if (part->find_first_of("[]") != std::string::npos) {
            FRequestDoneError = httperrUnsupportedAddress;
            StatusCode = 404;
            ReasonPhrase = "IPv6 addresses are not supported";
            SessionClosed(0);
            return;
        }
    for (const std::string* part : {&FHostName, &FPort, &FTargetHost, &FTargetPort})
        if (std::any_of(part->begin(), part->end(), [](char ch) {
                const auto c = static_cast<unsigned char>(ch);
                return c <= 0x20 || c >= 0x7F;
            })) {
            FRequestDoneError = httperrBadAddress;
            StatusCode = 404;
            ReasonPhrase = "Invalid host name";
            SessionClosed(0);
            return;
        }
    // A URL's port is digits alone: "18161x" must not reach port 18161 (the
    // socket reads a number as far as it goes). A proxy's own port may
    // still be a service's name.
    for (const std::string* port : {&FTargetPort, Proxy.empty() ? &FPort : nullptr})
        if (port && !ValidUrlPort(*port)) {
            FRequestDoneError = httperrBadPort;
            StatusCode = 404;
            ReasonPhrase = "Invalid port";
            SessionClosed(0);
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
        // A connection lost while the header went out takes the request elsewhere.
        if (!alive || FState != httpWaitingHeader)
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

void THttpClient::DataAvailable(int error)
{
    // Under a bandwidth limit the small step keeps the overshoot small; in
    // body mode otherwise a larger read costs nothing and spares system calls.
    const int want = FState == httpWaitingBody && FRcvBuf.Size() == 0 && !(FOptions & httpoBandwidthControl)
        ? kBodyRead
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
    FAnswerStarted = true;
    // Every byte counts, not the body's alone: an endless chunk extension or
    // trailer must end as soon as an endless body does.
    FReceivedTotal += n;
    if (MaxReceived > 0 && FReceivedTotal > MaxReceived) {
        FailResponse(httperrTooLarge, "Response larger than allowed");
        return;
    }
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

void THttpClient::SessionClosed(int error)
{
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "SessionClosed Error: " + std::to_string(error));
    if (FReused && !FAnswerStarted && FState != httpReady && FState != httpAborting && FState != httpClosing) {
        // The server had ended the kept connection before it read this
        // request (closed, reset): it goes once more, on a new connection.
        FReused = false;
        FConnected = false;
        FRcvBuf.Clear();
        FAllowedToSend = false;
        FDelaySetReady = false;
        RewindSendStream();
        RemovePosted(msgLogin);
        RemovePosted(msgSetReady);
        StateChange(httpNotConnected);
        PostToSelf(msgLogin);
        return;
    }
    QPointer<THttpClient> alive(this);
    FRcvBuf.Clear();
    // A reset after the whole document has come takes nothing from it.
    if (error != 0 && FState != httpReady && !(FDocComplete && FState == httpBodyReceived))
        FRequestDoneError = error;
    FConnected = false;
    if (FState == httpWaitingHeader && FHeaderLineCount > 0) {
        // The close ends the last whole field line: nothing can go on with it.
        if (!FField.empty()) {
            TakeField();
            if (!alive)
                return;
        }
        if (OnHeaderEnd)
            OnHeaderEnd(this);
        if (!alive)
            return;
        if (FLocationFlag) {
            ResumeRelocation();
            return;
        }
        // The connection ended inside the header (RFC 9112, section 8): what
        // came says nothing for sure, not even that nothing more was to come.
        if (!FHeaderComplete && FRequestDoneError == 0) {
            FRequestDoneError = httperrIncomplete;
            StatusCode = 404;
            ReasonPhrase = "Connection closed before the whole header arrived";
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
