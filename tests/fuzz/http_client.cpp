// The HTTP client whole, as a server's answers drive it: the end of the
// header, where the body ends, relocations, the choice among challenges and
// the answers to them, content codings, kept and closed connections. Each
// connection the client opens gets the next scripted answer.
//
// Input: one byte of settings, then the bytes each connection sends,
// separated by a line "--next--"; a script ending in "--reset--" ends its
// connection with a reset instead of a close. An input ending in a line
// "--limit--" lets the answers take only half its bytes. What the client
// sends as its request line is checked as it goes out.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QBuffer>

#include "loopback_pair.h"
#include "update/net/net_http_client.h"
#include "update/net/net_resolve.h"

namespace {

int noSuchHost(const std::string&, std::vector<uint32_t>&)
{
    return 11001;
}

class ScriptedClient : public THttpClient
{
public:
    std::vector<std::string> scripts;

    ~ScriptedClient() override
    {
        for (int fd : farEnds_)
            ::close(fd);
    }

protected:
    void Login() override
    {
        if (CtrlSocket()->State() == wsConnected || FProtocol != "http") {
            THttpClient::Login();
            return;
        }
        int near = -1, far = -1;
        if (next_ >= scripts.size() || !fuzzloop::connectedPair(near, far)) {
            // No server left: the look-up fails, nothing reaches the network.
            FHostName = "none.invalid";
            THttpClient::Login();
            return;
        }
        std::string answer = scripts[next_++];
        CtrlSocket()->Dup(near);
        FCurrentHost = FHostName;
        FCurrentPort = FPort;
        FCurrentProtocol = FProtocol;
        THttpClient::Login();
        CheckRequestLine(far);
        // The answer comes after the request, as a server's would.
        constexpr std::string_view reset = "--reset--";
        const bool abortive
            = answer.size() >= reset.size() && answer.compare(answer.size() - reset.size(), reset.size(), reset) == 0;
        if (abortive)
            answer.resize(answer.size() - reset.size());
        fuzzloop::writeSome(far, answer.data(), answer.size());
        if (abortive) {
            fuzzloop::resetAndClose(far);
        } else {
            ::shutdown(far, SHUT_WR);
            farEnds_.push_back(far);
        }
    }

private:
    // Straight to the server, the request line is the method, the path and
    // the version between two blanks: whatever a Location held, no blank,
    // control or 8-bit byte reaches it.
    void CheckRequestLine(int far) const
    {
        if (!Proxy.empty())
            return;
        char sent[16384];
        const ssize_t got = ::recv(far, sent, sizeof sent, MSG_DONTWAIT);
        if (got <= 0)
            return;
        const std::string_view request(sent, static_cast<size_t>(got));
        const size_t end = request.find("\r\n");
        if (end == std::string_view::npos)
            return;
        int blanks = 0;
        for (const char ch : request.substr(0, end)) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == ' ')
                ++blanks;
            else if (c < 0x21 || c > 0x7E)
                __builtin_trap();
        }
        if (blanks != 2)
            __builtin_trap();
    }

    size_t next_ = 0;
    std::vector<int> farEnds_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    fuzzloop::ensureApplication();
    SetNetHostResolver(&noSuchHost);
    const uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::string_view limit = "\n--limit--";
    const bool limited = rest.size() >= limit.size() && rest.substr(rest.size() - limit.size()) == limit;
    if (limited)
        rest.remove_suffix(limit.size());

    auto client = std::make_unique<ScriptedClient>();
    constexpr std::string_view sep = "\n--next--\n";
    for (size_t from = 0;;) {
        const size_t at = rest.find(sep, from);
        client->scripts.emplace_back(
            rest.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            break;
        from = at + sep.size();
    }
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    ScriptedClient& c = *client;
    c.RcvdStream = &body;
    c.URL = "http://update.invalid/systemy/WG2Akt.bin";
    c.Timeout = 5;
    c.SetRequestVer(flags & 1 ? "1.1" : "1.0");
    if (flags & 2)
        c.SetOptions(httpoEnableContentCoding | httpoUseQuality);
    static const THttpAuthType auths[] = {httpAuthNone, httpAuthBasic, httpAuthDigest, httpAuthNtlm};
    c.ServerAuth = auths[(flags >> 2) & 3];
    c.Username = "jan";
    c.Password = "tajne";
    c.FollowRelocation = !(flags & 32);
    if (flags & 64) {
        c.Proxy = "proxy.invalid";
        c.ProxyAuth = c.ServerAuth;
        c.ProxyUsername = "pj";
        c.ProxyPassword = "ph";
    }
    if (flags & 128)
        c.LocationChangeMaxCount = 1;
    if (limited)
        c.MaxReceived = static_cast<int64_t>(rest.size() / 2);
    try {
        if (flags & 16)
            c.Head();
        else
            c.Get();
    } catch (const EHttpException&) {
    }
    if (c.State() != httpReady)
        __builtin_trap();
    // A whole document is never one that failed, and only identity is known.
    if (c.DocumentComplete() && c.RequestDoneError() != 0)
        __builtin_trap();
    if (body.size() > static_cast<qint64>(size))
        __builtin_trap();
    // Nothing of what came past the limit is stored, and a request stopped
    // by it had gone past it.
    if (c.MaxReceived > 0 && body.size() > c.MaxReceived)
        __builtin_trap();
    if (c.RequestDoneError() == httperrTooLarge && c.ReceivedTotal() <= c.MaxReceived)
        __builtin_trap();
    fuzzloop::settle();
    client.reset();
    fuzzloop::settle();
    return 0;
}
