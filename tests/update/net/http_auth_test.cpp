// The HTTP client answering 401 and 407: which challenge it takes, what it
// sends back, when it stops, against a scripted server and against apache2,
// squid and tinyproxy on loopback.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>

#include "tests/update/net/auth_peers.h"
#include "tests/update/net/http_fetch.h"
#include "update/net/net_http_client.h"
#include "update/net/net_mime.h"
#include "update/net/net_ntlm.h"

using namespace authpeer;

namespace {

using Request = ScriptServer::Request;

// Shared credentials for the scripted tests. Wrong-password cases pass their own password instead.
const std::string kUser = "jan";
const std::string kPassword = "Tajne7haslo";

// Wraps MemoryClient's http and records every challenge offered to OnBeforeAuth with its type and
// whether it came from a proxy. It also records the code of each finished request.
struct Client : MemoryClient
{
    Client()
    {
        // A timeout of 20 keeps a stuck exchange from hanging the test.
        http.Timeout = 20;
        http.OnBeforeAuth = [this](THttpClient*, THttpAuthType type, bool proxy, const std::string& hdr, bool& allow) {
            offered.push_back(hdr);
            offeredTypes.push_back(type);
            offeredProxy.push_back(proxy);
            // Without allow_, OnBeforeAuth leaves the client's own decision untouched.
            if (allow_)
                allow = allow_(hdr);
        };
        // done grows by one entry per finished request. Tests poll it with QTest::qWaitFor before
        // checking it.
        http.OnRequestDone = [this](THttpClient*, THttpRequest, int e) { done.push_back(e); };
    }
    std::function<bool(const std::string&)> allow_;
    std::vector<std::string> offered;
    std::vector<THttpAuthType> offeredTypes;
    std::vector<bool> offeredProxy;
    std::vector<int> done;
};

// Lowercase hex, the form the Digest computation below hashes and compares.
std::string Md5(const std::string& s)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Md5).toHex().toStdString();
}

// The value of `name=` in a Digest answer, quoted or not.
std::string Param(const std::string& value, const std::string& name)
{
    const size_t at = value.find(name + "=");
    if (at == std::string::npos)
        return "<none>";
    // p is just past the equals sign. A quote there means the value runs to the next quote, so
    // realm="second" gives second.
    size_t p = at + name.size() + 1;
    if (value[p] == '"')
        return value.substr(p + 1, value.find('"', p + 1) - p - 1);
    // An unquoted value runs to the next comma, or to the end of the text when no comma follows.
    // For example, nc=00000001, cnonce=... gives 00000001.
    return value.substr(p, value.find(',', p) == std::string::npos ? std::string::npos : value.find(',', p) - p);
}

// Checks a Digest answer by working the response out from its own parts.
void ExpectDigestAnswer(const std::string& field, const std::string& password, const std::string& nonce,
                        const std::string& uri, const std::string& nc)
{
    // rfind at position 0 checks only for the prefix.
    ASSERT_EQ(field.rfind("Digest ", 0), 0u) << field;
    EXPECT_EQ(Param(field, "username"), kUser);
    EXPECT_EQ(Param(field, "nonce"), nonce);
    EXPECT_EQ(Param(field, "uri"), uri);
    EXPECT_EQ(Param(field, "nc"), nc);
    const std::string cnonce = Param(field, "cnonce");
    // The client's cnonce must be eight characters long.
    EXPECT_EQ(cnonce.size(), 8u);
    // The realm is read from the answer itself, so the check holds whichever challenge was
    // answered. HA1 = MD5(user:realm:password), HA2 = MD5(GET:uri), and response =
    // MD5(HA1:nonce:nc:cnonce:auth:HA2), the qop=auth form.
    const std::string ha1 = Md5(kUser + ":" + Param(field, "realm") + ":" + password);
    const std::string ha2 = Md5("GET:" + uri);
    EXPECT_EQ(Param(field, "response"), Md5(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2));
}

const std::string kPage = "<html>document</html>";

// An NTLM challenge of target "DOM" with the server challenge 0123456789abcdef.
std::string Msg2()
{
    // The hex bytes are base64-encoded, the form a challenge takes after the NTLM scheme name in a
    // header.
    return Base64Encode(QByteArray::fromHex("4e544c4d5353500002000000060006003000000005820000"
                                            "0123456789abcdef00000000000000000000000000000000"
                                            "44004f004d00")
                            .toStdString());
}

std::string Ok()
{
    // The last Reply argument is the keep-alive flag, left off for the page.
    return ScriptServer::Reply("200 OK", {"Content-Type: text/html"}, kPage, false);
}

std::string Unauthorized(const std::vector<std::string>& challenges, bool keepAlive = false)
{
    std::vector<std::string> fields;
    for (const auto& c : challenges)
        fields.push_back("WWW-Authenticate: " + c);
    return ScriptServer::Reply("401 Unauthorized", fields, "<html>401</html>", keepAlive);
}

// ---- which challenge is taken

struct ChallengeRow
{
    const char* name;
    std::vector<std::string> challenges;
    const char* refused; // OnBeforeAuth says no to challenges holding this; "*" to all
    const char* answeredRealm; // empty: not answered
};

class ChallengeChoice : public testing::TestWithParam<ChallengeRow>
{
};

// The list is searched from the last challenge to the first; a refused or
// unusable one passes the turn to the one before it.
TEST_P(ChallengeChoice, AnswersTheLastUsable)
{
    const ChallengeRow& row = GetParam();
    ScriptServer server(
        [&](const Request& r, int) { return r.head.Has("authorization") ? Ok() : Unauthorized(row.challenges); });
    Client c;
    c.http.Username = kUser;
    c.http.Password = kPassword;
    // An empty refused marker leaves OnBeforeAuth's own answer in place.
    if (*row.refused)
        c.allow_ = [&](const std::string& h) {
            // "*" refuses everything; otherwise a challenge is refused when its header text
            // contains the marker.
            return std::string(row.refused) != "*" && h.find(row.refused) == std::string::npos;
        };
    // get returns the code of a raised error, 0 when nothing was raised, and c.message explains a
    // failure.
    EXPECT_EQ(c.get("http://127.0.0.1:" + server.portText() + "/a"), 0) << c.message;
    const auto reqs = server.requests();
    if (*row.answeredRealm) {
        EXPECT_EQ(c.http.StatusCode, 200);
        EXPECT_EQ(c.received(), kPage);
        ASSERT_EQ(reqs.size(), 2u);
        // The realm inside the answer names the challenge that was taken.
        EXPECT_EQ(Param(reqs[1].head.Get("authorization"), "realm"), row.answeredRealm);
    } else {
        // The 401 stands, with its body, and Get does not raise for it.
        EXPECT_EQ(c.http.StatusCode, 401);
        EXPECT_EQ(c.received(), "<html>401</html>");
        EXPECT_EQ(reqs.size(), 1u);
    }
    // Waits up to 30000 ms for OnRequestDone, then requires exactly one call, with code 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.done.empty(); }, 30000));
    EXPECT_EQ(c.done, std::vector<int>{0});
}

// LastOfTwo skips an unknown scheme at the end of the list. The auth-int and SHA-256 rows show
// that such challenges are passed over, or left unanswered when they are the only ones.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChallengeChoice,
    testing::Values(
        ChallengeRow{"LastOfTwo",
                     {"Digest realm=\"first\", nonce=\"n1\"", "Digest realm=\"second\", nonce=\"n2\"", "Unknown x=1"},
                     "",
                     "second"},
        ChallengeRow{"RefusedPassesToEarlier",
                     {"Digest realm=\"first\", nonce=\"n1\"", "Digest realm=\"second\", nonce=\"n2\""},
                     "second",
                     "first"},
        ChallengeRow{"CaseOfSchemeIgnored", {"dIgEsT realm=\"low\", nonce=\"n\""}, "", "low"},
        ChallengeRow{"AuthIntPassesToEarlier",
                     {"Digest realm=\"plain\", nonce=\"n1\", qop=\"auth\"",
                      "Digest realm=\"int\", nonce=\"n2\", qop=\"auth-int\""},
                     "",
                     "plain"},
        ChallengeRow{"AuthIntOnlyNotAnswered", {"Digest realm=\"int\", nonce=\"n\", qop=\"auth-int\""}, "", ""},
        ChallengeRow{"OtherAlgorithmNotAnswered", {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256"}, "", ""},
        ChallengeRow{"EveryOneRefused", {"Digest realm=\"a\", nonce=\"n\"", "Basic realm=\"a\"", "NTLM"}, "*", ""}),
    [](const testing::TestParamInfo<ChallengeRow>& i) { return std::string(i.param.name); });

// NTLM is tried before Digest and Basic, whatever the order of the list.
TEST(HttpAuth, NtlmFirstOfTheList)
{
    std::vector<std::string> seen;
    // i counts requests. The first gets three challenges on a kept connection, and every later one
    // gets a 403.
    ScriptServer server([&](const Request& r, int i) {
        seen.push_back(r.head.Get("authorization"));
        if (i == 0)
            return Unauthorized({"NTLM", "Negotiate", "Basic realm=\"b\""}, true);
        return ScriptServer::Reply("403 Forbidden", {}, "", false);
    });
    Client c;
    c.http.Username = kUser;
    c.http.Password = kPassword;
    // Unlike a 401 or 407, the final 403 is raised, and get hands back 403 as its code.
    EXPECT_EQ(c.get("http://127.0.0.1:" + server.portText() + "/a"), 403);
    ASSERT_EQ(seen.size(), 2u);
    // The second request carries the NTLM negotiate message, the one NtlmGetMessage1 builds from
    // two empty arguments.
    EXPECT_EQ(seen[1], "NTLM " + NtlmGetMessage1("", ""));
    // Only the NTLM challenge reaches OnBeforeAuth; Negotiate and Basic are never offered.
    EXPECT_EQ(c.offered, std::vector<std::string>{"NTLM"});
}

// ---- the NTLM exchange on one connection

struct NtlmRow
{
    const char* name;
    const char* version;
    bool proxy;
    bool configured; // NTLM set up: the first request already negotiates
};

class NtlmExchange : public testing::TestWithParam<NtlmRow>
{
};

TEST_P(NtlmExchange, KeepsOneConnection)
{
    const NtlmRow& row = GetParam();
    const std::string field = row.proxy ? "proxy-authorization" : "authorization";
    const std::string challengeField = row.proxy ? "Proxy-Authenticate: " : "WWW-Authenticate: ";
    const std::string status = row.proxy ? "407 Proxy Authentication Required" : "401 Unauthorized";
    const std::string negotiate = "NTLM " + NtlmGetMessage1("", "");
    ScriptServer server([&](const Request& r, int) {
        // A 1.1 server keeps the connection without saying so.
        const bool say = std::string(row.version) == "1.0";
        auto reply = [&](const std::string& st, const std::vector<std::string>& f, const std::string& b) {
            std::string out = "HTTP/" + std::string(row.version) + " " + st + "\r\n";
            for (const auto& x : f)
                out += x + "\r\n";
            // Each reply states its length, so the client can read the body and still reuse the
            // connection.
            out += "Content-Length: " + std::to_string(b.size()) + "\r\n";
            if (say)
                out += row.proxy ? "Proxy-Connection: keep-alive\r\n" : "Connection: keep-alive\r\n";
            return out + "\r\n" + b;
        };
        const std::string auth = r.head.Get(field);
        // The stage follows from the authorization field. No field gets a bare NTLM challenge, and
        // the negotiate message gets Msg2's challenge. Anything else counts as the final answer
        // and gets the page.
        if (auth.empty())
            return reply(status, {challengeField + "NTLM"}, "one");
        if (auth == negotiate)
            return reply(status, {challengeField + "NTLM " + Msg2()}, "two");
        return reply("200 OK", {}, kPage);
    });
    Client c;
    c.http.SetRequestVer(row.version);
    std::string url = "http://127.0.0.1:" + server.portText() + "/doc";
    // Configured rows negotiate from the first request. The others wait for the bare NTLM
    // challenge, which costs one more request.
    const THttpAuthType type = row.configured ? httpAuthNtlm : httpAuthNone;
    if (row.proxy) {
        c.http.Proxy = "127.0.0.1";
        c.http.ProxyPort = server.portText();
        c.http.ProxyAuth = type;
        c.http.ProxyUsername = kUser;
        c.http.ProxyPassword = kPassword;
        // With a proxy set, the target URL points elsewhere, and every request reaches the
        // scripted server as a proxy request.
        url = "http://127.0.0.2:8080/doc";
    } else {
        c.http.ServerAuth = type;
        c.http.Username = kUser;
        c.http.Password = kPassword;
    }
    EXPECT_EQ(c.get(url), 0) << c.message;
    EXPECT_EQ(c.http.StatusCode, 200);
    EXPECT_EQ(c.received(), kPage) << "the refused answers' bodies are dropped";
    const auto reqs = server.requests();
    // Two requests when configured (negotiate, authenticate), three otherwise (plain, negotiate,
    // authenticate).
    ASSERT_EQ(reqs.size(), row.configured ? 2u : 3u);
    for (const auto& r : reqs) {
        EXPECT_EQ(r.connection, 1) << "the handshake belongs to one connection";
        // Only the field for the side being authenticated may appear; the other one is never sent.
        EXPECT_FALSE(r.head.Has(row.proxy ? "authorization" : "proxy-authorization"));
    }
    // Under 1.0 the client asks to keep the connection from the negotiation on.
    if (std::string(row.version) == "1.0") {
        EXPECT_EQ(reqs.back().head.Get(row.proxy ? "proxy-connection" : "connection"), "Keep-alive");
    }
    // Whatever came before, the last two requests are the negotiate message and then the
    // authenticate message.
    EXPECT_EQ(reqs[reqs.size() - 2].head.Get(field), negotiate);
    const std::string type3 = reqs.back().head.Get(field);
    ASSERT_EQ(type3.rfind("NTLM ", 0), 0u);
    // Strips the scheme and decodes. A message shorter than 64 bytes could not hold the response
    // checked next.
    const std::string m = Base64Decode(type3.substr(5));
    ASSERT_GE(m.size(), 64u);
    const std::array<uint8_t, 8> challenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    const TNtlmResponse nt = NtlmResponse(NtlmNtHash(kPassword), challenge);
    // The NT response computed from the password's NT hash and the challenge in Msg2 must be the
    // last 24 bytes of the authenticate message.
    EXPECT_EQ(m.substr(m.size() - 24), std::string(reinterpret_cast<const char*>(nt.data()), 24));
    EXPECT_NE(m.find(std::string("j\0a\0n\0", 6)), std::string::npos) << "the user name in Unicode";
}

INSTANTIATE_TEST_SUITE_P(Versions, NtlmExchange,
                         testing::Values(NtlmRow{"Server10", "1.0", false, true},
                                         NtlmRow{"Server11", "1.1", false, true},
                                         NtlmRow{"Server10OnChallenge", "1.0", false, false},
                                         NtlmRow{"Server11OnChallenge", "1.1", false, false},
                                         NtlmRow{"Proxy10", "1.0", true, true}, NtlmRow{"Proxy11", "1.1", true, true},
                                         NtlmRow{"Proxy10OnChallenge", "1.0", true, false}),
                         [](const testing::TestParamInfo<NtlmRow>& i) { return std::string(i.param.name); });

// A proxy connection authenticated by NTLM stays so: the next request on it
// goes without a negotiation.
TEST(HttpAuth, KeptProxyConnectionStaysAuthenticated)
{
    const std::string negotiate = "NTLM " + NtlmGetMessage1("", "");
    std::vector<int> authenticated; // connections that finished the handshake
    ScriptServer proxy([&](const Request& r, int) {
        const std::string auth = r.head.Get("proxy-authorization");
        auto reply = [](const std::string& st, const std::vector<std::string>& f, const std::string& b) {
            std::string out = "HTTP/1.1 " + st + "\r\n";
            for (const auto& x : f)
                out += x + "\r\n";
            return out + "Content-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
        };
        // Negotiate gets the challenge, and any other NTLM answer marks its connection as
        // authenticated. Any request on an unmarked connection gets a bare 407.
        if (auth == negotiate)
            return reply("407 Proxy Authentication Required", {"Proxy-Authenticate: NTLM " + Msg2()}, "");
        if (auth.rfind("NTLM ", 0) == 0)
            authenticated.push_back(r.connection);
        // Authentication is remembered per connection number, so a request is only let through on
        // the connection that finished the handshake.
        if (std::find(authenticated.begin(), authenticated.end(), r.connection) == authenticated.end())
            return reply("407 Proxy Authentication Required", {"Proxy-Authenticate: NTLM"}, "");
        return reply("200 OK", {}, kPage);
    });
    Client c;
    c.http.SetRequestVer("1.1");
    c.http.Proxy = "127.0.0.1";
    c.http.ProxyPort = proxy.portText();
    c.http.ProxyAuth = httpAuthNtlm;
    c.http.ProxyUsername = kUser;
    c.http.ProxyPassword = kPassword;
    EXPECT_EQ(c.get("http://127.0.0.2:8080/one"), 0) << c.message;
    EXPECT_EQ(c.http.StatusCode, 200);
    EXPECT_EQ(c.get("http://127.0.0.2:8080/two"), 0) << c.message;
    EXPECT_EQ(c.http.StatusCode, 200);
    const auto reqs = proxy.requests();
    // Three requests: negotiate and authenticate for /one, then /two alone on connection 1 with no
    // proxy-authorization field.
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[2].connection, 1);
    EXPECT_EQ(reqs[2].head.first, "GET http://127.0.0.2:8080/two HTTP/1.1");
    EXPECT_FALSE(reqs[2].head.Has("proxy-authorization"));
}

// ---- when the exchange stops

struct StopRow
{
    const char* name;
    THttpAuthType configured;
    bool proxy;
    std::vector<std::string> challenges; // of every answer
    size_t requests; // that reach the server
    const char* firstField; // the first request's authorization, "" for none, "negotiate" for NTLM's
};

class AuthStops : public testing::TestWithParam<StopRow>
{
};

// Refused credentials end the request with the 401 or 407, which Get hands
// back without raising.
TEST_P(AuthStops, EndsWithTheRefusal)
{
    const StopRow& row = GetParam();
    const int status = row.proxy ? 407 : 401;
    // Every request gets the same refusal with the row's challenges, so the request count shows
    // when the client gives up.
    ScriptServer server([&](const Request&, int) {
        std::vector<std::string> fields;
        for (const auto& c : row.challenges)
            fields.push_back((row.proxy ? "Proxy-Authenticate: " : "WWW-Authenticate: ") + c);
        return ScriptServer::Reply(row.proxy ? "407 Proxy Authentication Required" : "401 Unauthorized", fields,
                                   "refused", false);
    });
    Client c;
    std::string url = "http://127.0.0.1:" + server.portText() + "/a";
    if (row.proxy) {
        c.http.Proxy = "127.0.0.1";
        c.http.ProxyPort = server.portText();
        c.http.ProxyAuth = row.configured;
        c.http.ProxyUsername = kUser;
        // A wrong password, so every answer is refused.
        c.http.ProxyPassword = "zle";
        url = "http://127.0.0.2:8080/a";
    } else {
        c.http.ServerAuth = row.configured;
        c.http.Username = kUser;
        c.http.Password = "zle";
    }
    EXPECT_EQ(c.get(url), 0) << c.message;
    EXPECT_EQ(c.http.StatusCode, status);
    EXPECT_EQ(c.received(), "refused");
    // After the refusal the client is back in httpReady.
    EXPECT_EQ(c.http.State(), httpReady);
    const auto reqs = server.requests();
    EXPECT_EQ(reqs.size(), row.requests);
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs[0].head.Get(row.proxy ? "proxy-authorization" : "authorization"),
              std::string(row.firstField) == "negotiate" ? "NTLM " + NtlmGetMessage1("", "") : row.firstField);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.done.empty(); }, 30000));
    EXPECT_EQ(c.done.size(), 1u);
}

// Digest never goes with the first request, even when set up, since it needs a nonce: one refused
// request, one answer. The unreadable NTLM challenge stops after the negotiate alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, AuthStops,
    testing::Values(
        // Basic set up goes with the first request; a 401 to it is final.
        StopRow{"BasicSentFirst", httpAuthBasic, false, {"Basic realm=\"r\""}, 1, "Basic amFuOnpsZQ=="},
        StopRow{"ProxyBasicSentFirst", httpAuthBasic, true, {"Basic realm=\"r\""}, 1, "Basic amFuOnpsZQ=="},
        StopRow{"BasicOnChallenge", httpAuthNone, false, {"Basic realm=\"r\""}, 2, ""},
        StopRow{"DigestWrongPassword", httpAuthDigest, false, {"Digest realm=\"r\", nonce=\"n\", qop=\"auth\""}, 2, ""},
        StopRow{"ProxyDigestWrongPassword", httpAuthDigest, true, {"Digest realm=\"r\", nonce=\"n\""}, 2, ""},
        // An NTLM challenge that cannot be read is a refusal too.
        StopRow{"NtlmUnreadableChallenge", httpAuthNtlm, false, {"NTLM !!!!"}, 1, "negotiate"},
        StopRow{"NtlmAnswerRefused", httpAuthNtlm, false, {"NTLM " + Msg2()}, 2, "negotiate"},
        StopRow{"ProxyNtlmAnswerRefused", httpAuthNtlm, true, {"NTLM " + Msg2()}, 2, "negotiate"}),
    [](const testing::TestParamInfo<StopRow>& i) { return std::string(i.param.name); });

// ---- Digest through a proxy

// The proxy's nonce count goes on from request to request; the answer's uri
// is the request's own, the whole URL.
TEST(HttpAuth, ProxyDigestAnswersTheWholeUrl)
{
    ScriptServer proxy([&](const Request& r, int) {
        // Only requests without proxy-authorization are challenged, and they all get the same
        // nonce abc.
        if (!r.head.Has("proxy-authorization"))
            return ScriptServer::Reply("407 Proxy Authentication Required",
                                       {"Proxy-Authenticate: Digest realm=\"Proxy\", nonce=\"abc\", qop=\"auth\", "
                                        "opaque=\"op\""},
                                       "", false);
        return Ok();
    });
    Client c;
    c.http.Proxy = "127.0.0.1";
    c.http.ProxyPort = proxy.portText();
    c.http.ProxyAuth = httpAuthDigest;
    c.http.ProxyUsername = kUser;
    c.http.ProxyPassword = kPassword;
    EXPECT_EQ(c.get("http://127.0.0.2:8080/x/y.bin"), 0) << c.message;
    EXPECT_EQ(c.get("http://127.0.0.2:8080/x/y.bin"), 0) << c.message;
    const auto reqs = proxy.requests();
    // Four requests: each get is challenged once and answers once. The second answer reuses nonce
    // abc, so its count goes on to 00000002.
    ASSERT_EQ(reqs.size(), 4u);
    // The request line carries the absolute URL and version 1.0, since no version was set.
    EXPECT_EQ(reqs[0].head.first, "GET http://127.0.0.2:8080/x/y.bin HTTP/1.0");
    ExpectDigestAnswer(reqs[1].head.Get("proxy-authorization"), kPassword, "abc", "http://127.0.0.2:8080/x/y.bin",
                       "00000001");
    // opaque is sent back as the proxy gave it.
    EXPECT_EQ(Param(reqs[1].head.Get("proxy-authorization"), "opaque"), "op");
    ExpectDigestAnswer(reqs[3].head.Get("proxy-authorization"), kPassword, "abc", "http://127.0.0.2:8080/x/y.bin",
                       "00000002");
    // OnBeforeAuth saw two proxy Digest challenges, one per get.
    EXPECT_EQ(c.offeredProxy, (std::vector<bool>{true, true}));
    EXPECT_EQ(c.offeredTypes, (std::vector<THttpAuthType>{httpAuthDigest, httpAuthDigest}));
}

// A server's 401 behind a proxy: the proxy's credentials go again with the
// answer on the new connection, beside the server's.
TEST(HttpAuth, ServerChallengeBehindProxyKeepsProxyCredentials)
{
    // The proxy expects Basic with its own user name, not the server's.
    const std::string proxyBasic = "Basic " + Base64Encode("proxy:" + kPassword);
    ScriptServer proxy([&](const Request& r, int) {
        // Proxy credentials are checked first, then the request gets a server Digest challenge,
        // then the page.
        if (r.head.Get("proxy-authorization") != proxyBasic)
            return ScriptServer::Reply("407 Proxy Authentication Required", {"Proxy-Authenticate: Basic realm=\"P\""},
                                       "", false);
        if (!r.head.Has("authorization"))
            return Unauthorized({"Digest realm=\"S\", nonce=\"sn\", qop=\"auth\""});
        return Ok();
    });
    TNetLogger logger;
    std::vector<std::string> log;
    // Captures protocol messages so the Digest start and the NTLM preparation line can be looked
    // up afterwards.
    logger.SetLogOptions(logBit(loProtSpecInfo) | logBit(loProtSpecDump) | logBit(loDestEvent));
    logger.SetOnNetLogEvent([&](QObject*, TLogOption, const std::string& m) { log.push_back(m); });
    Client c;
    c.http.SetNetLogger(&logger);
    c.http.Proxy = "127.0.0.1";
    c.http.ProxyPort = proxy.portText();
    c.http.ProxyAuth = httpAuthBasic;
    c.http.ProxyUsername = "proxy";
    c.http.ProxyPassword = kPassword;
    // The server's credentials come from the URL's user info, and the proxy's are set separately.
    EXPECT_EQ(c.get("http://" + kUser + ":" + kPassword + "@127.0.0.2:8080/s"), 0) << c.message;
    EXPECT_EQ(c.http.StatusCode, 200);
    const auto reqs = proxy.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].head.Get("proxy-authorization"), proxyBasic) << "set up, so sent at once";
    EXPECT_EQ(reqs[1].head.Get("proxy-authorization"), proxyBasic);
    // The server's Digest answer uses the whole URL as its uri, since the request goes through the
    // proxy.
    ExpectDigestAnswer(reqs[1].head.Get("authorization"), kPassword, "sn", "http://127.0.0.2:8080/s", "00000001");
    EXPECT_NE(std::find(log.begin(), log.end(), "Starting Digest authentication"), log.end());
    // The NTLM preparation line is matched verbatim: it ran after the 401 with both NTLM states at
    // 0.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "PrepareNTLMAuth end, FStatusCode = 401 FProxyAuthNTLMState=0 FAuthNTLMState=0"),
              log.end());
    // Exactly one log line begins with Starting, so only the server's Digest was started as an
    // exchange.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& m) { return m.find("Starting") == 0; }), 1);
}

// The options keep a scheme from answering only where that scheme is the
// one set up; a scheme that answers challenges on its own still does.
TEST(HttpAuth, OptionsStopTheSchemeSetUp)
{
    // With Digest set up, the option stops it, and the 401 stands after one request. With nothing
    // set up, Digest still answers the challenge, and a second request gets 200.
    for (const bool setUp : {true, false}) {
        ScriptServer server([&](const Request& r, int) {
            return r.head.Has("authorization") ? Ok() : Unauthorized({"Digest realm=\"r\", nonce=\"n\""});
        });
        Client c;
        c.http.ServerAuth = setUp ? httpAuthDigest : httpAuthNone;
        c.http.Username = kUser;
        c.http.Password = kPassword;
        c.http.SetOptions(httpoNoDigestAuth);
        EXPECT_EQ(c.get("http://127.0.0.1:" + server.portText() + "/a"), 0) << c.message;
        EXPECT_EQ(c.http.StatusCode, setUp ? 401 : 200);
        EXPECT_EQ(server.requests().size(), setUp ? 1u : 2u);
    }
}

// A posted body goes again, whole, with the answer to a challenge; during an
// NTLM negotiation it waits for the authenticate message.
TEST(HttpAuth, PostedBodyGoesWithTheAnswer)
{
    const std::string payload = Document(20000);
    for (const THttpAuthType scheme : {httpAuthDigest, httpAuthNtlm}) {
        ScriptServer server([&](const Request& r, int) {
            const std::string auth = r.head.Get("authorization");
            // No authorization gets a Digest challenge, and NTLM's negotiate gets the NTLM
            // challenge on a kept connection. Anything else gets the page.
            if (auth.empty())
                return Unauthorized({"Digest realm=\"r\", nonce=\"n\""});
            if (auth == "NTLM " + NtlmGetMessage1("", ""))
                return Unauthorized({"NTLM " + Msg2()}, true);
            return Ok();
        });
        Client c;
        QBuffer send;
        send.setData(QByteArray::fromStdString(payload));
        send.open(QIODevice::ReadOnly);
        // The body is read from this buffer, so it has to be sent again, whole, with the answer.
        c.http.SendStream = &send;
        c.http.ServerAuth = scheme;
        c.http.Username = kUser;
        c.http.Password = kPassword;
        c.http.URL = "http://127.0.0.1:" + server.portText() + "/form";
        EXPECT_NO_THROW(c.http.Post());
        EXPECT_EQ(c.http.StatusCode, 200);
        const auto reqs = server.requests();
        ASSERT_EQ(reqs.size(), 2u);
        // Under NTLM the first request is the negotiate, with Content-Length 0 and no body.
        // Digest's first request already carries the whole body.
        if (scheme == httpAuthNtlm) {
            EXPECT_EQ(reqs[0].head.Get("content-length"), "0");
            EXPECT_EQ(reqs[0].body, "");
        } else {
            // EXPECT_TRUE around == keeps a large body out of the failure output.
            EXPECT_TRUE(reqs[0].body == payload);
        }
        EXPECT_TRUE(reqs[1].body == payload) << "scheme " << scheme;
        // Without a proxy the request line holds the path alone, at version 1.0.
        EXPECT_EQ(reqs[1].head.first, "POST /form HTTP/1.0");
    }
}

// Credentials with a line break never reach the wire as header lines of
// their own.
TEST(HttpAuth, LineBreaksInCredentialsInjectNothing)
{
    for (const char* scheme : {"Basic realm=\"r\"", "Digest realm=\"r\", nonce=\"n\""}) {
        ScriptServer server([&](const Request&, int) { return Unauthorized({scheme}); });
        Client c;
        // The user name holds CRLF followed by text shaped like a header line.
        c.http.Username = "jan\r\nX-Injected: 1";
        c.http.Password = "p";
        // get's result is not checked: only what reached the server matters, and that the 401 ends
        // the request.
        c.get("http://127.0.0.1:" + server.portText() + "/a");
        for (const auto& r : server.requests())
            EXPECT_FALSE(r.head.Has("x-injected")) << scheme;
        EXPECT_EQ(c.http.StatusCode, 401);
    }
}

// ---- states that cannot be answered

class BrokenState : public THttpClient
{
public:
    // Sets every NTLM, Digest and Basic state to 2, which none of the Start methods accepts. It
    // then calls the one chosen by index and returns the raised code and text, or a marker when
    // nothing was raised.
    std::string Step(int which)
    {
        FAuthNTLMState = FProxyAuthNTLMState = 2;
        FAuthDigestState = FProxyAuthDigestState = FAuthBasicState = FProxyAuthBasicState = 2;
        try {
            switch (which) {
            case 0:
                StartAuthNTLM();
                break;
            case 1:
                StartProxyAuthNTLM();
                break;
            case 2:
                StartAuthDigest();
                break;
            case 3:
                StartProxyAuthDigest();
                break;
            case 4:
                StartAuthBasic();
                break;
            default:
                StartProxyAuthBasic();
                break;
            }
        } catch (const EHttpException& e) {
            // The code comes first, then a space and the exception text.
            return std::to_string(e.ErrorCode) + " " + e.what();
        }
        return "nothing raised";
    }
};

TEST(HttpAuth, UnexpectedStatesRaiseCode6)
{
    BrokenState c;
    // Each Start method raises code 6 with a text naming the state field it found unexpected.
    EXPECT_EQ(c.Step(0), "6 Unexpected AuthNTLMState");
    EXPECT_EQ(c.Step(1), "6 Unexpected ProxyAuthNTLMState");
    EXPECT_EQ(c.Step(2), "6 Unexpected AuthDigestState");
    EXPECT_EQ(c.Step(3), "6 Unexpected ProxyAuthDigestState");
    EXPECT_EQ(c.Step(4), "6 Unexpected AuthBasicState");
    EXPECT_EQ(c.Step(5), "6 Unexpected ProxyAuthBasicState");
}

// ---- real servers and proxies

struct PeerRow
{
    const char* name;
    const char* peer; // "apache2", "squid", "tinyproxy"
    THttpAuthType scheme;
    const char* version;
    bool rightPassword;
    int status;
};

class HttpAuthPeer : public testing::TestWithParam<PeerRow>
{
};

TEST_P(HttpAuthPeer, TurnsIntoTheDocumentOrEndsCleanly)
{
    const PeerRow& row = GetParam();
    const std::string document = Document(300000);
    const std::string password = row.rightPassword ? kPassword : "zle";
    const std::string peer = row.peer;
    Client c;
    c.http.SetRequestVer(row.version);
    int raised = 0;
    std::string log;
    // apache2 is the origin server asking for credentials. squid and tinyproxy are proxies in
    // front of DocumentOrigin, which serves the document.
    if (peer == "apache2") {
        Apache apache;
        AUTHPEER_REQUIRE_STARTED(apache.start(kUser, kPassword, document), apache, "apache2");
        c.http.ServerAuth = row.scheme;
        c.http.Username = kUser;
        c.http.Password = password;
        // Basic and Digest are protected under separate paths on the apache2 instance.
        const char* area = row.scheme == httpAuthBasic ? "/basic/doc.bin" : "/digest/doc.bin";
        raised = c.get("http://127.0.0.1:" + apache.portText() + area);
        log = apache.log();
    } else {
        DocumentOrigin origin(document);
        // The scheme name handed to StartProxy follows the row, with basic as the fallback.
        const char* scheme = row.scheme == httpAuthNtlm ? "ntlm" : row.scheme == httpAuthDigest ? "digest" : "basic";
        bool started = false;
        const auto proxy = StartProxy(peer, scheme, kUser, kPassword, started);
        AUTHPEER_REQUIRE_STARTED(started, *proxy, peer);
        c.http.Proxy = "127.0.0.1";
        c.http.ProxyPort = proxy->portText();
        c.http.ProxyAuth = row.scheme;
        c.http.ProxyUsername = kUser;
        c.http.ProxyPassword = password;
        raised = c.get("http://127.0.0.1:" + origin.portText() + "/doc.bin");
        log = proxy->log();
    }
    EXPECT_EQ(raised, 0) << c.message;
    // On a mismatch the reason phrase and the peer's log are printed.
    EXPECT_EQ(c.http.StatusCode, row.status) << c.http.ReasonPhrase << "\n" << log;
    EXPECT_EQ(c.http.State(), httpReady);
    if (row.status == 200) {
        EXPECT_TRUE(c.http.DocumentComplete());
        EXPECT_EQ(c.received().size(), document.size());
        // == inside EXPECT_TRUE keeps the whole document out of the failure output.
        EXPECT_TRUE(c.received() == document) << "the document arrived changed";
    }
}

// squid's fake NTLM helper takes any well-formed answer, so NTLM has no
// wrong-password row; tinyproxy refuses a wrong proxy password with 401.
INSTANTIATE_TEST_SUITE_P(Peers, HttpAuthPeer,
                         testing::Values(PeerRow{"ApacheBasic", "apache2", httpAuthBasic, "1.0", true, 200},
                                         PeerRow{"ApacheBasicWrong", "apache2", httpAuthBasic, "1.0", false, 401},
                                         PeerRow{"ApacheDigest", "apache2", httpAuthDigest, "1.0", true, 200},
                                         PeerRow{"ApacheDigest11", "apache2", httpAuthDigest, "1.1", true, 200},
                                         PeerRow{"ApacheDigestWrong", "apache2", httpAuthDigest, "1.0", false, 401},
                                         PeerRow{"SquidBasic", "squid", httpAuthBasic, "1.0", true, 200},
                                         PeerRow{"SquidBasicWrong", "squid", httpAuthBasic, "1.0", false, 407},
                                         PeerRow{"SquidDigest", "squid", httpAuthDigest, "1.0", true, 200},
                                         PeerRow{"SquidDigestWrong", "squid", httpAuthDigest, "1.0", false, 407},
                                         PeerRow{"SquidNtlm10", "squid", httpAuthNtlm, "1.0", true, 200},
                                         PeerRow{"SquidNtlm11", "squid", httpAuthNtlm, "1.1", true, 200},
                                         PeerRow{"TinyproxyBasic", "tinyproxy", httpAuthBasic, "1.0", true, 200},
                                         PeerRow{"TinyproxyBasicWrong", "tinyproxy", httpAuthBasic, "1.0", false, 401}),
                         [](const testing::TestParamInfo<PeerRow>& i) { return std::string(i.param.name); });

} // namespace
