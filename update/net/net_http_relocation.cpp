// Relocation: reading a Location into the next target, and going there on
// the same connection or on a new one, within the allowed count.
#include "update/net/net_http_client.h"

#include "update/net/net_http_internal.h"
#include "update/net/net_library.h"
#include "update/net/net_url.h"

#include <algorithm>
#include <cctype>

using http_detail::splitHostPort;

namespace {

// A request line holds no blank, control byte or 8-bit byte: each goes as
// %XX, as other clients send such a Location (a "%" already there stays).
std::string PercentEncoded(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes up to 0x20 (the blank and controls) and from 0x7F up are escaped by their two hex
        // digits. For example, byte 0xE9 gives 0xE9 >> 4 = 14 → 'E' and 0xE9 & 15 = 9 → '9', so it
        // becomes "%E9".
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

// Resolves a Location value against the current target and always sets Location from it. The
// target fields change only when FollowRelocation is set.
void THttpClient::NewLocation(const std::string& value)
{
    std::string proto = FProtocol, host = FTargetHost, port = FTargetPort, path;
    std::string v = netlib::trim(value);
    // "//host:port/path" keeps the scheme and names another server.
    if (v.size() >= 2 && v[0] == '/' && v[1] == '/')
        v = proto + ":" + v;
    const auto sep = v.find("://");
    const bool absolute = sep != std::string::npos && sep > 0
        && std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(sep), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                          });
    // Relative forms resolve against the current path with its query cut off.
    const std::string current = FDocPath.substr(0, FDocPath.find('?'));
    if (absolute) {
        std::string user, pass;
        ParseURL(v, proto, user, pass, host, port, path);
        if (port.empty())
            port = "80";
        // Credentials written in the URL replace the current ones, but only when the relocation
        // will be followed.
        if (FollowRelocation && (!user.empty() || !pass.empty())) {
            FCurrUsername = user;
            FCurrPassword = pass;
        }
    } else if (!v.empty() && v[0] == '/') {
        path = v;
    } else if (!v.empty() && v[0] == '?') {
        // Only a new query: the same document.
        path = current + v;
    } else {
        // Replaces the last segment: current "/a/b.htm" with "c.htm" gives "/a/c.htm". With no "/"
        // in the current path it gives "/c.htm".
        const auto slash = current.rfind('/');
        path = (slash == std::string::npos ? std::string("/") : current.substr(0, slash + 1)) + v;
    }
    // A fragment names a place inside the document; servers never see it.
    const auto hash = path.find('#');
    if (hash != std::string::npos)
        path.resize(hash);
    // An empty path becomes "/", and "?q" becomes "/?q".
    if (path.empty() || path[0] == '?')
        path = "/" + path;
    path = PercentEncoded(path);
    // "/a/../b" goes to the server as "/b": a server must not be asked to
    // climb above its root, and two spellings of one place are one place.
    path = RemoveDotSegments(path);
    if (path.empty() || path[0] != '/')
        path = "/" + path;
    Location = proto + "://" + host + (port.empty() || port == "80" ? std::string() : ":" + port) + path;
    // When relocation is not followed, only Location is set, for the caller to read.
    if (!FollowRelocation)
        return;
    FLocationFlag = true;
    FProtocol = proto;
    FTargetHost = host;
    FTargetPort = port;
    FDocPath = path;
    // With a proxy, FHostName and FPort stay the proxy's, and the request line carries the whole
    // URL.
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
    // Past the allowed count, only an allow from OnLocationChangeExceeded goes on. Otherwise the
    // request ends: through the socket's close when the server asked to close, else through
    // SetReady.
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
    // The same host, port and protocol with no close asked: the request goes out again on the open
    // socket.
    if (SameConnection() && !FCloseReq) {
        FLocationFlag = false;
        // OnLocationChange may destroy the client; the guard stops at once if it did.
        QPointer<THttpClient> alive(this);
        if (OnLocationChange)
            OnLocationChange(this);
        if (!alive)
            return;
        // Location is saved and put back around ResetResponse, so the new target stays readable.
        const std::string location = Location;
        TruncateRcvdStream();
        RewindSendStream();
        ResetResponse();
        Location = location;
        DocName = ExtractDocName(FDocPath);
        // A relocated POST is repeated as a GET.
        if (FRequestType == httpPOST)
            FRequestType = httpGET;
        FReused = true;
        PostToSelf(msgLogin);
        return;
    }
    // Otherwise the socket closes first, and FRelocationClosing makes that close call
    // ResumeRelocation. A socket that is already closed resumes at once.
    FRelocationClosing = true;
    if (FCtrlSocket->State() == wsClosed)
        ResumeRelocation();
    else
        FCtrlSocket->CloseDelayed();
}

void THttpClient::ResumeRelocation()
{
    FRelocationClosing = false;
    // The fragment is cut off the stored Location.
    const auto hash = Location.find('#');
    if (hash != std::string::npos)
        Location.resize(hash);
    DocName = ExtractDocName(FDocPath);
    // Marking the client not connected makes msgLogin open a new connection.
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
    // Clears the previous answer's header, length, codings, challenges and completeness, so the
    // new answer is judged on its own.
    RcvdHeader.clear();
    RcvdCount = 0;
    FHeaderLineCount = 0;
    FBodyLineCount = 0;
    FHeaderBytes = 0;
    FNextIsInterim = false;
    FField.clear();
    FHeaderComplete = false;
    ContentLength = -1;
    FLengthFields.Reset();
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
    // With request version "1.0", each answer ends its connection.
    FCloseReq = FRequestVer == "1.0";
    // With a proxy, its port comes from "host:port" in Proxy, else from ProxyPort. For example,
    // "p:3128" gives "3128".
    if (!Proxy.empty()) {
        std::string proxyHost, proxyPort;
        splitHostPort(Proxy, proxyHost, proxyPort);
        FPort = proxyPort.empty() ? ProxyPort : proxyPort;
    }
    // The received stream is cut back and the body to send is rewound before the request is posted
    // again.
    TruncateRcvdStream();
    RewindSendStream();
    PostToSelf(msgLogin);
}
