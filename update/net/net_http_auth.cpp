// Authentication of the HTTP client against servers (401) and proxies (407):
// Basic, Digest and NTLM, each with a small state per request and side.
#include <cstdio>

#include "update/net/net_http_client.h"
#include "update/net/net_mime.h"
#include "update/net/net_resolve.h"

namespace {

// NTLM: none, negotiate to send, authenticate to send, done; Digest and
// Basic: none, credentials to send, accepted.
constexpr int ntlmNone = 0, ntlmMsg1 = 1, ntlmMsg3 = 3, ntlmDone = 4;
constexpr int authNone = 0, authSend = 1, authDone = 2;

bool StartsWithNoCase(const std::string& s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] - 'A' + 'a') : s[i];
        const char b = prefix[i] >= 'A' && prefix[i] <= 'Z' ? char(prefix[i] - 'A' + 'a') : prefix[i];
        if (a != b)
            return false;
    }
    return true;
}

const char* SchemeName(THttpAuthType t)
{
    switch (t) {
    case httpAuthNtlm:
        return "NTLM";
    case httpAuthDigest:
        return "Digest";
    case httpAuthBasic:
        return "Basic";
    case httpAuthNone:
        break;
    }
    return "";
}

} // namespace

// The server keeps an NTLM connection only when asked to under HTTP/1.0, or
// before the first answer tells its version.
bool THttpClient::AuthNeedsKeepAlive() const
{
    return FRequestVer == "1.0" || FResponseVer == "1.0" || FResponseVer.empty();
}

void THttpClient::AuthPrepareRequest()
{
    if (!Proxy.empty() && ProxyAuth != httpAuthNone && !ProxyUsername.empty() && !ProxyPassword.empty()) {
        // A kept connection to the proxy is already authenticated.
        const bool kept = SameConnection();
        switch (ProxyAuth) {
        case httpAuthNtlm:
            FProxyAuthNTLMState = kept ? ntlmDone : ntlmMsg1;
            if (AuthNeedsKeepAlive())
                FCurrProxyConnection = "Keep-alive";
            break;
        case httpAuthDigest:
            // A Digest value answers a challenge of this very exchange: sent
            // before one came (or with an old, stale nonce) it is refused and
            // ends the request, so the first 407 starts it.
            if (kept)
                FProxyAuthDigestState = authDone;
            break;
        case httpAuthBasic:
            FProxyAuthBasicState = kept ? authDone : authSend;
            break;
        case httpAuthNone:
            break;
        }
    }
    if (ServerAuth != httpAuthNone && !FCurrUsername.empty() && !FCurrPassword.empty()) {
        switch (ServerAuth) {
        case httpAuthNtlm:
            FAuthNTLMState = ntlmMsg1;
            if (AuthNeedsKeepAlive())
                FCurrConnection = "Keep-alive";
            break;
        case httpAuthDigest:
            // As for the proxy: the first 401 starts it.
            break;
        case httpAuthBasic:
            FAuthBasicState = authSend;
            break;
        case httpAuthNone:
            break;
        }
    }
}

std::string THttpClient::AuthHeaderValue(bool proxy, const std::string& method)
{
    const int ntlm = proxy ? FProxyAuthNTLMState : FAuthNTLMState;
    const std::string& user = proxy ? ProxyUsername : FCurrUsername;
    const std::string& password = proxy ? ProxyPassword : FCurrPassword;
    if (ntlm == ntlmMsg1)
        return "NTLM " + NtlmGetMessage1("", "");
    if (ntlm == ntlmMsg3)
        return "NTLM "
            + NtlmGetMessage3("", LocalHostName(), user, password,
                              (proxy ? FProxyNTLMMsg2Info : FNTLMMsg2Info).Challenge);
    if ((proxy ? FProxyAuthDigestState : FAuthDigestState) == authSend) {
        unsigned& count = proxy ? FProxyAuthDigestNonceCount : FAuthDigestNonceCount;
        // The server's count starts again with each request; the proxy's goes on.
        count = proxy ? count + 1 : 1;
        const std::string value = DigestBuildAuthorization(user, password, method, FPath, count,
                                                           proxy ? FProxyAuthDigestInfo : FAuthDigestInfo);
        // Empty when a value would break the header line.
        return value.empty() ? std::string() : "Digest " + value;
    }
    if ((proxy ? FProxyAuthBasicState : FAuthBasicState) == authSend)
        return "Basic " + Base64Encode(user + ":" + password);
    return {};
}

void THttpClient::AuthAddHeaderLines(const std::string& method, std::vector<std::string>& lines)
{
    // While the proxy negotiates NTLM the server's turn has not come.
    if (FProxyAuthNTLMState != ntlmMsg1) {
        const std::string v = AuthHeaderValue(false, method);
        if (!v.empty())
            lines.push_back("Authorization: " + v);
    }
    const std::string v = AuthHeaderValue(true, method);
    if (!v.empty())
        lines.push_back("Proxy-Authorization: " + v);
}

bool THttpClient::AuthTakesResponse()
{
    const bool is401 = StatusCode == 401;
    const bool is407 = StatusCode == 407;
    auto advance = [](int& state, int sent, int done, bool passed, bool refused) {
        if (state == sent && passed)
            state = done;
        else if (state == done && refused)
            state = authNone;
    };
    advance(FAuthNTLMState, ntlmMsg3, ntlmDone, !is401 && !is407, is401);
    advance(FAuthDigestState, authSend, authDone, !is401 && !is407, is401);
    advance(FAuthBasicState, authSend, authDone, !is401 && !is407, is401);
    advance(FProxyAuthNTLMState, ntlmMsg3, ntlmDone, !is407, is407);
    advance(FProxyAuthDigestState, authSend, authDone, !is407, is407);
    advance(FProxyAuthBasicState, authSend, authDone, !is407, is407);
    if (!is401 && !is407)
        return false;

    THttpAuthType chosen = httpAuthNone;
    if (PrepareAuth(httpAuthNtlm))
        chosen = httpAuthNtlm;
    if (CheckLogOptions(loProtSpecDump)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "PrepareNTLMAuth end, FStatusCode = %d FProxyAuthNTLMState=%d FAuthNTLMState=%d", StatusCode,
                      FProxyAuthNTLMState, FAuthNTLMState);
        DebugLog(loProtSpecDump, text);
    }
    if (chosen == httpAuthNone && PrepareAuth(httpAuthDigest))
        chosen = httpAuthDigest;
    else if (chosen == httpAuthNone && PrepareAuth(httpAuthBasic))
        chosen = httpAuthBasic;
    if (chosen == httpAuthNone)
        return false;
    if (is401) {
        auto reset = [this](int& state, int done, int first) {
            if (FCloseReq) {
                if (state == done)
                    state = first;
            } else if (state != done) {
                state = authNone;
            }
        };
        reset(FProxyAuthNTLMState, ntlmDone, ntlmMsg1);
        reset(FProxyAuthDigestState, authDone, authSend);
        reset(FProxyAuthBasicState, authDone, authSend);
    }
    // In its sending state the scheme has posted the request again; back at
    // none it was refused and the request ends with this answer.
    bool resend;
    switch (chosen) {
    case httpAuthNtlm: {
        const int state = is407 ? FProxyAuthNTLMState : FAuthNTLMState;
        resend = state == ntlmMsg1 || state == ntlmMsg3;
        break;
    }
    case httpAuthDigest:
        resend = (is407 ? FProxyAuthDigestState : FAuthDigestState) == authSend;
        break;
    default:
        resend = (is407 ? FProxyAuthBasicState : FAuthBasicState) == authSend;
        break;
    }
    // The request is not over while it waits to go out again, so a
    // synchronous wait goes on.
    if (resend)
        StateChange(httpNotConnected);
    return resend;
}

// Whether the scheme takes this 401 or 407; when it does, its start step has
// run.
bool THttpClient::PrepareAuth(THttpAuthType scheme)
{
    const bool proxy = StatusCode == 407;
    const THttpAuthType configured = proxy ? ProxyAuth : ServerAuth;
    const unsigned stop = scheme == httpAuthNtlm ? httpoNoNTLMAuth
        : scheme == httpAuthDigest               ? httpoNoDigestAuth
                                                 : httpoNoBasicAuth;
    if ((FOptions & stop) && configured == scheme)
        return false;
    int& ntlm = proxy ? FProxyAuthNTLMState : FAuthNTLMState;
    int& digest = proxy ? FProxyAuthDigestState : FAuthDigestState;
    int& basic = proxy ? FProxyAuthBasicState : FAuthBasicState;
    const bool othersIdle = scheme == httpAuthNtlm ? digest == 0 && basic == 0
        : scheme == httpAuthDigest                 ? ntlm == 0 && basic == 0
                                                   : ntlm == 0 && digest == 0;
    const std::string& user = proxy ? ProxyUsername : FCurrUsername;
    const std::string& password = proxy ? ProxyPassword : FCurrPassword;
    if (FAuthChallenges.empty() || !othersIdle || user.empty() || password.empty())
        return false;

    const std::string name = SchemeName(scheme);
    bool found = false;
    for (auto it = FAuthChallenges.rbegin(); it != FAuthChallenges.rend() && !found; ++it) {
        if (!StartsWithNoCase(*it, name))
            continue;
        bool allow = true;
        if (OnBeforeAuth)
            OnBeforeAuth(this, scheme, proxy, *it, allow);
        if (!allow)
            continue;
        if (scheme == httpAuthDigest) {
            TAuthDigestChallengeInfo info = DigestParseChallenge(it->size() > 7 ? it->substr(7) : std::string());
            if (!DigestCheckChallenge(info))
                continue;
            (proxy ? FProxyAuthDigestInfo : FAuthDigestInfo) = info;
        }
        found = true;
    }
    if (!found)
        return false;

    switch (scheme) {
    case httpAuthNtlm:
        if (proxy)
            StartProxyAuthNTLM();
        else
            StartAuthNTLM();
        break;
    case httpAuthDigest:
        if (proxy)
            StartProxyAuthDigest();
        else
            StartAuthDigest();
        break;
    default:
        if (proxy)
            StartProxyAuthBasic();
        else
            StartAuthBasic();
        break;
    }
    return true;
}

void THttpClient::AuthStep(bool proxy, int& state, const char* scheme)
{
    const std::string owner = proxy ? "ProxyAuth" : "Auth";
    const bool ntlm = std::string_view(scheme) == "NTLM";
    if (state == authNone) {
        if (CheckLogOptions(loProtSpecInfo))
            DebugLog(loProtSpecInfo,
                     "Starting " + (proxy ? std::string("Proxy ") : std::string()) + scheme + " authentication");
        state = authSend;
        if (ntlm) {
            // Basic of the same side gives way; the connection must stay for
            // the three messages.
            (proxy ? FProxyAuthBasicState : FAuthBasicState) = authNone;
            if (AuthNeedsKeepAlive())
                (proxy ? FCurrProxyConnection : FCurrConnection) = "Keep-alive";
        } else if (std::string_view(scheme) == "Digest") {
            (proxy ? FProxyAuthNTLMState : FAuthNTLMState) = ntlmNone;
            (proxy ? FProxyAuthBasicState : FAuthBasicState) = authNone;
        } else {
            (proxy ? FProxyAuthNTLMState : FAuthNTLMState) = ntlmNone;
            (proxy ? FProxyAuthDigestState : FAuthDigestState) = authNone;
        }
        PostToSelf(msgLogin);
        return;
    }
    if (ntlm && state == ntlmMsg1) {
        std::string text;
        for (auto it = FAuthChallenges.rbegin(); it != FAuthChallenges.rend(); ++it)
            if (StartsWithNoCase(*it, "NTLM")) {
                text = it->size() > 5 ? it->substr(5) : std::string();
                break;
            }
        TNTLM_Msg2_Info& info = proxy ? FProxyNTLMMsg2Info : FNTLMMsg2Info;
        info = NtlmGetMessage2(text);
        // Without a readable challenge there is nothing to answer: the
        // refusal stands.
        if (!info.Valid) {
            FAuthChallenges.clear();
            state = ntlmNone;
            return;
        }
        state = ntlmMsg3;
        PostToSelf(msgLogin);
        return;
    }
    if (state == (ntlm ? ntlmMsg3 : authSend)) {
        // The credentials were refused: the request ends with this answer.
        FAuthChallenges.clear();
        state = ntlmNone;
        return;
    }
    throw EHttpException("Unexpected " + owner + scheme + "State", 6);
}

void THttpClient::StartAuthNTLM()
{
    AuthStep(false, FAuthNTLMState, "NTLM");
}

void THttpClient::StartProxyAuthNTLM()
{
    AuthStep(true, FProxyAuthNTLMState, "NTLM");
}

void THttpClient::StartAuthDigest()
{
    AuthStep(false, FAuthDigestState, "Digest");
}

void THttpClient::StartProxyAuthDigest()
{
    AuthStep(true, FProxyAuthDigestState, "Digest");
}

void THttpClient::StartAuthBasic()
{
    AuthStep(false, FAuthBasicState, "Basic");
}

void THttpClient::StartProxyAuthBasic()
{
    AuthStep(true, FProxyAuthBasicState, "Basic");
}
