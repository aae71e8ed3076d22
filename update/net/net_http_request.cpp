// Building and sending a request: the header lines in their order, the
// blank line, and a POST or PUT body in pieces as the socket takes them.
#include "update/net/net_http_client.h"

#include <algorithm>
#include <cstdio>

namespace {

// Size of each read from SendStream in DataSent, and so the most bytes one socket send carries;
// FSendBuffer is grown to at least this size before reading.
constexpr int kSendPiece = 8192;

} // namespace

// Takes the last path segment before any query as a file name: "/a/b.zip?x=1" gives "b.zip". An
// empty path or one ending in a slash gives "document.htm", and a long name is cut to 255
// characters.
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

// State 1 of either the server's or the proxy's NTLM exchange counts as a handshake in progress;
// during it SendRequest announces a zero length and SessionConnected starts no body.
bool THttpClient::NtlmNegotiating() const
{
    return FAuthNTLMState == 1 || FProxyAuthNTLMState == 1;
}

std::string THttpClient::RFC1123Date(const QDateTime& utc)
{
    // Three-letter names packed end to end; dayOfWeek runs 1 (Monday) to 7 and month 1 to 12, so
    // (value - 1) * 3 is a name's offset: month 3 gives offset 6, "Mar".
    static const char* const days = "MonTueWedThuFriSatSun";
    static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const QDate d = utc.date();
    const QTime t = utc.time();
    char buf[64];
    // "%.3s" copies exactly one three-letter name from each packed table; the caller appends "
    // GMT".
    std::snprintf(buf, sizeof buf, "%.3s, %2.2d %.3s %4.4d %2.2d:%2.2d:%2.2d", days + (d.dayOfWeek() - 1) * 3, d.day(),
                  months + (d.month() - 1) * 3, d.year(), t.hour(), t.minute(), t.second());
    return buf;
}

// Only the header goes out here: lines are queued through SendCommand, then the blank line. A POST
// or PUT body follows piece by piece from DataSent.
void THttpClient::SendRequest(const std::string& method, const std::string& version)
{
    // The timer fires every BandwidthSampling milliseconds (at least 1), and FBandwidthMaxCount is
    // the byte budget for one such period: a limit of 10000 bytes per second with 500 ms sampling
    // gives 5000.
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
    // A header whose value is empty is left out, so unset fields send nothing.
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
    // Port 80 or no port is left out of Host: host "example.com" with port 8080 gives "Host:
    // example.com:8080".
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
    // A range serves one request only: both ends are cleared, so the next request asks for the
    // whole document. Begin "100" with no end gives "bytes=100-".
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
    // The handler may edit the lines; the log above shows them as they were before it ran.
    if (OnBeforeHeaderSend)
        OnBeforeHeaderSend(this, method, lines);
    for (const auto& l : lines)
        SendCommand(l);
    if (OnRequestHeaderEnd)
        OnRequestHeaderEnd(this);
    // The empty command becomes the bare CRLF that ends the header.
    SendCommand(std::string());
    // The lines were only queued through PutDataInSendBuffer; this empty Send follows them when
    // the socket is connected.
    if (FCtrlSocket->State() == wsConnected)
        FCtrlSocket->Send(nullptr, 0);
    if (CheckLogOptions(loProtSpecInfo))
        DebugLog(loProtSpecInfo, "SendRequest Done");
}

void THttpClient::SendCommand(const std::string& cmd)
{
    // OnCommand may rewrite the line, but CR and LF are stripped after it runs, so a handler
    // cannot add line breaks either; the one CRLF is appended last.
    std::string s = cmd;
    if (OnCommand)
        OnCommand(this, s);
    // A value with a line break would smuggle in header lines of its own.
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
    s += "\r\n";
    FCtrlSocket->PutDataInSendBuffer(s.data(), static_cast<int>(s.size()));
}

// Each call sends one piece of at most kSendPiece bytes; SessionConnected calls it once to start,
// and it is called again as sends complete. The argument is ignored.
void THttpClient::DataSent(int)
{
    if (!FAllowedToSend || !SendStream)
        return;
    if (FSendBuffer.size() < kSendPiece)
        FSendBuffer.resize(kSendPiece);
    const qint64 n = SendStream->read(FSendBuffer.data(), kSendPiece);
    // A read of 0 or -1 (end of stream or error) ends the upload alike: no more pieces, OnSendEnd,
    // and a SetReady that was held back until the body was out.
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
