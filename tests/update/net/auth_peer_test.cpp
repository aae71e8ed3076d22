// The authentication values as real servers take them: Basic, Digest and
// NTLM messages built by our routines, sent by hand over a plain socket to
// apache2, squid and tinyproxy on loopback.
#include <gtest/gtest.h>

#include "tests/update/net/auth_peers.h"
#include "update/net/net_digest.h"
#include "update/net/net_mime.h"
#include "update/net/net_ntlm.h"

using namespace authpeer;

namespace {

// The servers are started with these credentials. The wrong-password rows send "zle" instead.
const std::string kUser = "jan";
const std::string kPassword = "Tajne7haslo"; // tinyproxy takes no blanks here

// status stays 0 when any request or answer of the exchange failed. connections counts the
// connections the client opened.
struct Exchange
{
    int status = 0;
    std::string body;
    int connections = 0;
};

// One request and its answer on a kept connection, reconnecting when the
// peer closed it.
class RawClient
{
public:
    explicit RawClient(int port)
        : port_(port)
    {
    }
    ~RawClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Connects on first use or after the peer closed the connection, counting each connection and
    // dropping leftover bytes of the old one. pending_ keeps bytes read past one answer for the
    // next. It returns false when connecting, sending or reading the answer fails.
    bool Ask(const std::string& request, Head& head, std::string& body)
    {
        if (fd_ < 0) {
            fd_ = Connect(port_);
            ++connections;
            pending_.clear();
        }
        if (fd_ < 0 || !SendAll(fd_, request) || !ReadMessage(fd_, pending_, head, body, false))
            return false;
        // The connection is kept when the answer says keep-alive, or when it is HTTP/1.1 and does
        // not say close. Otherwise it is closed and the next Ask reconnects. For a proxy the
        // Proxy-Connection field is read.
        const std::string c = Lower(head.Get(proxy ? "proxy-connection" : "connection"));
        if (c != "keep-alive" && !(head.first.rfind("HTTP/1.1", 0) == 0 && c != "close")) {
            ::close(fd_);
            fd_ = -1;
        }
        return true;
    }
    bool proxy = false;
    int connections = 0;

private:
    int port_;
    int fd_ = -1;
    std::string pending_;
};

// In "HTTP/1.1 407 Proxy..." the code sits at characters 9 to 11. A shorter first line gives 0,
// and non-digits there make std::stoi throw.
int Status(const Head& h)
{
    return h.first.size() >= 12 ? std::stoi(h.first.substr(9, 3)) : 0;
}

// The challenge of `scheme` among the peer's, from the last to the first.
std::string Challenge(const Head& h, bool proxy, const std::string& scheme)
{
    // The scheme prefix is compared without regard to case. The result is empty when no challenge
    // has it.
    const auto all = h.All(proxy ? "proxy-authenticate" : "www-authenticate");
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (Lower(it->substr(0, scheme.size())) == Lower(scheme))
            return *it;
    return {};
}

// Fetches `path` through the scheme's exchange, as the client would.
Exchange Fetch(int port, bool proxy, const std::string& path, const std::string& host, const std::string& scheme,
               const std::string& password)
{
    // The requests are HTTP/1.0 with an explicit keep-alive header, so the peer keeps one
    // connection across the two steps of Digest and NTLM.
    Exchange out;
    RawClient c(port);
    c.proxy = proxy;
    const std::string field = proxy ? "Proxy-Authorization: " : "Authorization: ";
    const std::string keep = proxy ? "Proxy-Connection: Keep-alive\r\n" : "Connection: Keep-alive\r\n";
    auto request = [&](const std::string& auth) {
        return "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n" + keep
            + (auth.empty() ? "" : field + auth + "\r\n") + "\r\n";
    };
    Head h;
    std::string body;
    // Basic sends the credentials on the first and only request.
    if (scheme == "Basic") {
        if (!c.Ask(request("Basic " + Base64Encode(kUser + ":" + password)), h, body))
            return out;
    } else if (scheme == "Digest") {
        // Digest first asks without credentials to get the challenge. substr(7) drops "Digest ",
        // and the nonce count is 1. With no challenge, h stays the first answer, so its refusal is
        // the status.
        if (!c.Ask(request(""), h, body))
            return out;
        const std::string challenge = Challenge(h, proxy, "Digest");
        if (!challenge.empty()) {
            TAuthDigestChallengeInfo info = DigestParseChallenge(std::string_view(challenge).substr(7));
            EXPECT_TRUE(DigestCheckChallenge(info)) << challenge;
            if (!c.Ask(request("Digest " + DigestBuildAuthorization(kUser, password, "GET", path, 1, info)), h, body))
                return out;
        }
    } else {
        // NTLM sends message 1 and takes the server's message 2 from the challenge, after "NTLM ".
        // Message 3, built from its Challenge, goes out on the same connection.
        if (!c.Ask(request("NTLM " + NtlmGetMessage1("", "")), h, body))
            return out;
        const std::string challenge = Challenge(h, proxy, "NTLM");
        EXPECT_GT(challenge.size(), 5u);
        const TNTLM_Msg2_Info info = NtlmGetMessage2(std::string_view(challenge).substr(5));
        EXPECT_TRUE(info.Valid) << challenge;
        if (!c.Ask(request("NTLM " + NtlmGetMessage3("", "wirgo", kUser, password, info.Challenge)), h, body))
            return out;
    }
    // Reached only when every Ask succeeded. Earlier returns leave status 0.
    out.status = Status(h);
    out.body = body;
    out.connections = c.connections;
    return out;
}

struct PeerRow
{
    const char* name;
    const char* peer; // "apache2", "squid", "tinyproxy"
    const char* scheme;
    bool rightPassword;
    int status;
};

class AuthPeer : public testing::TestWithParam<PeerRow>
{
};

// apache2 serves the 150000-byte document itself under /basic or /digest. A proxy is asked for the
// absolute URL of a DocumentOrigin on loopback. The body must come back byte for byte, and the
// peer log is shown when the status differs.
TEST_P(AuthPeer, CredentialsAreTakenOrRefused)
{
    const PeerRow& row = GetParam();
    const std::string document = Document(150000);
    const std::string password = row.rightPassword ? kPassword : "zle";
    const std::string peer = row.peer;
    Exchange got;
    std::string log;
    if (peer == "apache2") {
        Apache apache;
        AUTHPEER_REQUIRE_STARTED(apache.start(kUser, kPassword, document), apache, "apache2");
        const std::string path = std::string(row.scheme) == "Basic" ? "/basic/doc.bin" : "/digest/doc.bin";
        got = Fetch(apache.port(), false, path, "127.0.0.1:" + apache.portText(), row.scheme, password);
        log = apache.log();
    } else {
        DocumentOrigin origin(document);
        const std::string url = "http://127.0.0.1:" + origin.portText() + "/doc.bin";
        bool started = false;
        const auto proxy = StartProxy(peer, Lower(row.scheme), kUser, kPassword, started);
        AUTHPEER_REQUIRE_STARTED(started, *proxy, peer);
        got = Fetch(proxy->port(), true, url, "127.0.0.1:" + origin.portText(), row.scheme, password);
        log = proxy->log();
    }
    EXPECT_EQ(got.status, row.status) << log;
    if (row.status == 200) {
        EXPECT_EQ(got.body.size(), document.size());
        EXPECT_TRUE(got.body == document) << "the document arrived changed";
        if (std::string(row.scheme) == "NTLM") {
            EXPECT_EQ(got.connections, 1) << "the handshake needs one connection throughout";
        }
    }
}

// squid's NTLM helper takes any well-formed message, so a wrong NTLM
// password is not a case; tinyproxy refuses a wrong proxy password with 401.
INSTANTIATE_TEST_SUITE_P(Peers, AuthPeer,
                         testing::Values(PeerRow{"ApacheBasic", "apache2", "Basic", true, 200},
                                         PeerRow{"ApacheBasicWrong", "apache2", "Basic", false, 401},
                                         PeerRow{"ApacheDigest", "apache2", "Digest", true, 200},
                                         PeerRow{"ApacheDigestWrong", "apache2", "Digest", false, 401},
                                         PeerRow{"SquidBasic", "squid", "Basic", true, 200},
                                         PeerRow{"SquidBasicWrong", "squid", "Basic", false, 407},
                                         PeerRow{"SquidDigest", "squid", "Digest", true, 200},
                                         PeerRow{"SquidDigestWrong", "squid", "Digest", false, 407},
                                         PeerRow{"SquidNtlm", "squid", "NTLM", true, 200},
                                         PeerRow{"TinyproxyBasic", "tinyproxy", "Basic", true, 200},
                                         PeerRow{"TinyproxyBasicWrong", "tinyproxy", "Basic", false, 401}),
                         [](const testing::TestParamInfo<PeerRow>& i) { return std::string(i.param.name); });

} // namespace
