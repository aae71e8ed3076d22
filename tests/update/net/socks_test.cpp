// SOCKS 4, 4A and 5 against a scripted proxy (every reply the protocols
// define, split and joined replies) and against microsocks and dante.
#include "loopback_peer.h"
#include "loopback_port.h"
#include "peer_process.h"

#include "update/net/net_line_socket.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kWait = 30000;

// The proxy's side: read a request of n bytes, answer in pieces.
struct Step
{
    size_t read;
    std::vector<std::string> replies;
};

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

struct Recorder
{
    std::mutex lock;
    std::string got;
};

LoopbackPeer::Script play(std::vector<Step> steps, bool echoAfter, std::shared_ptr<Recorder> rec)
{
    return [steps, echoAfter, rec](int fd) {
        for (const auto& s : steps) {
            std::string req;
            if (s.read && !LoopbackPeer::recvExactly(fd, req, s.read))
                return;
            {
                std::lock_guard g(rec->lock);
                rec->got += req;
            }
            for (size_t i = 0; i < s.replies.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                LoopbackPeer::sendAll(fd, s.replies[i].data(), s.replies[i].size());
            }
        }
        if (echoAfter) {
            LoopbackPeer::echo(fd);
        } else {
            char c;
            ::recv(fd, &c, 1, 0); // until the client closes
        }
    };
}

// A socket through a proxy, its events recorded.
struct SocksClient
{
    SocksClient()
    {
        s.OnDataAvailable = [this](TCustomNetSocket* sock, int) {
            char buf[4096];
            int n;
            while ((n = sock->Receive(buf, sizeof buf)) > 0)
                received.append(buf, static_cast<size_t>(n));
        };
        s.OnSessionConnected = [this](TCustomNetSocket*, int e) { connected.push_back(e); };
        s.OnSessionClosed = [this](TCustomNetSocket*, int e) { closed.push_back(e); };
        s.OnSocksError = [this](TCustomNetSocket*, int e, const std::string& m) {
            socksErrors.push_back(e);
            socksMsg = m;
        };
        s.OnSocksAuthState = [this](TCustomNetSocket*, TSocksAuthState a) { auth.push_back(a); };
        s.OnError = [this](TCustomNetSocket* sock) { errors.push_back(sock->LastErrorText()); };
    }
    void start(const std::string& level, const std::string& proxyPort, const std::string& destPort, bool withUser,
               const std::string& password = "tajne")
    {
        s.SetAddr("127.0.0.1");
        s.SetPort(destPort);
        s.SetSocksServer("127.0.0.1");
        s.SetSocksPort(proxyPort);
        s.SetSocksLevel(level);
        s.SocksUsercode = "jan";
        s.SocksPassword = password;
        s.SocksAuthentication = withUser ? socksAuthenticateUsercode : socksNoAuthentication;
        s.Connect();
    }
    TNetSocket s;
    std::string received;
    std::vector<int> connected, closed, socksErrors;
    std::string socksMsg;
    std::vector<TSocksAuthState> auth;
    std::vector<std::string> errors;
};

const std::string kOk5 = bytes({5, 0, 0, 1, 1, 2, 3, 4, 0x12, 0x34});
const std::string kReq5 = bytes({5, 1, 0, 3, 9}) + "127.0.0.1" + bytes({0x10, 0x92}); // port 4242
const std::string kAuth = bytes({1, 3}) + "jan" + bytes({5}) + "tajne";
const std::string kReq4 = bytes({4, 1, 0x10, 0x92, 127, 0, 0, 1}) + "jan" + bytes({0});
const std::string kReq4A = bytes({4, 1, 0x10, 0x92, 0, 0, 0, 1}) + "jan" + bytes({0}) + "127.0.0.1" + bytes({0});

struct SocksCase
{
    std::string name;
    const char* level;
    bool withUser;
    std::vector<Step> steps;
    int code; // 0: the connection goes through
    const char* msg;
    std::string expectedRequest;
};

class SocksScripted : public ::testing::TestWithParam<SocksCase>
{
};

TEST_P(SocksScripted, ReplyGivesItsNumberAndText)
{
    const auto& c = GetParam();
    auto rec = std::make_shared<Recorder>();
    auto peer = std::make_unique<LoopbackPeer>(play(c.steps, c.code == 0, rec));
    auto cl = std::make_unique<SocksClient>();
    cl->start(c.level, peer->portText(), "4242", c.withUser);
    ASSERT_TRUE(cl->errors.empty()) << cl->errors[0];
    if (c.code == 0) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cl->connected.empty(); }, kWait));
        EXPECT_EQ(cl->connected, std::vector<int>{0});
        EXPECT_TRUE(cl->socksErrors.empty());
        cl->s.SendStr("ping");
        ASSERT_TRUE(QTest::qWaitFor([&] { return cl->received.find("ping") != std::string::npos; }, kWait));
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cl->closed.empty(); }, kWait));
        EXPECT_EQ(cl->socksErrors, std::vector<int>{c.code});
        EXPECT_EQ(cl->socksMsg, c.msg);
        EXPECT_EQ(cl->connected, std::vector<int>{c.code});
        EXPECT_EQ(cl->closed, std::vector<int>{c.code});
        EXPECT_EQ(cl->s.State(), wsClosed);
    }
    cl.reset();
    peer.reset();
    EXPECT_EQ(rec->got, c.expectedRequest);
}

const std::string kGreet = bytes({5, 1, 0});
const std::string kGreetUser = bytes({5, 1, 2});

std::vector<SocksCase> scriptedCases()
{
    std::vector<SocksCase> v = {
        {"Socks5SplitReplies",
         "5",
         false,
         {{3, {bytes({5}), bytes({0})}}, {16, {kOk5.substr(0, 3), kOk5.substr(3, 4), kOk5.substr(7)}}},
         0,
         "",
         kGreet + kReq5},
        {"Socks5MethodRefused",
         "5",
         false,
         {{3, {bytes({5, 255})}}},
         20003,
         "authentification method not acceptable",
         kGreet},
        {"Socks5MethodBadVersion", "5", false, {{3, {bytes({4, 0})}}}, 20002, "socks version error", kGreet},
        {"Socks5ReplyBadVersion",
         "5",
         false,
         {{3, {bytes({5, 0})}}, {16, {bytes({4, 0, 0, 1, 0, 0, 0, 0, 0, 0})}}},
         20002,
         "socks version error",
         kGreet + kReq5},
        {"Socks5AddressTypeSix",
         "5",
         false,
         {{3, {bytes({5, 0})}}, {16, {bytes({5, 0, 0, 4, 0, 0, 0, 0, 0, 0})}}},
         20011,
         "address type not supported",
         kGreet + kReq5},
        {"Socks5UserAccepted",
         "5",
         true,
         {{3, {bytes({5, 2})}}, {11, {bytes({1}), bytes({0})}}, {16, {kOk5}}},
         0,
         "",
         kGreetUser + kAuth + kReq5},
        {"Socks5UserRefused",
         "5",
         true,
         {{3, {bytes({5, 2})}}, {11, {bytes({1, 1})}}},
         20015,
         "socks authentication failed",
         kGreetUser + kAuth},
        {"Socks5AuthBadVersion",
         "5",
         true,
         {{3, {bytes({5, 2})}}, {11, {bytes({5, 0})}}},
         20002,
         "socks version error",
         kGreetUser + kAuth},
        {"Socks5AuthTooLong",
         "5",
         true,
         {{3, {bytes({5, 2})}}, {11, {bytes({1, 0, 0})}}},
         20001,
         "too much data availaible",
         kGreetUser + kAuth},
        {"Socks4Granted", "4", false, {{12, {bytes({0, 90, 0, 0}), bytes({0, 0, 0, 0})}}}, 0, "", kReq4},
        {"Socks4AGranted", "4a", false, {{22, {bytes({0, 90, 0, 0, 0, 0, 0, 0})}}}, 0, "", kReq4A},
        {"Socks4Rejected",
         "4",
         false,
         {{12, {bytes({0, 91, 0, 0, 0, 0, 0, 0})}}},
         20016,
         "request rejected or failed",
         kReq4},
        {"Socks4Refused", "4", false, {{12, {bytes({0, 92, 0, 0, 0, 0, 0, 0})}}}, 20008, "connection refused", kReq4},
        {"Socks4AuthFailed",
         "4",
         false,
         {{12, {bytes({0, 93, 0, 0, 0, 0, 0, 0})}}},
         20015,
         "authentification failed",
         kReq4},
        {"Socks4Unassigned",
         "4",
         false,
         {{12, {bytes({0, 94, 0, 0, 0, 0, 0, 0})}}},
         20012,
         "unassigned error #94",
         kReq4},
        {"Socks4BadVersion",
         "4",
         false,
         {{12, {bytes({4, 90, 0, 0, 0, 0, 0, 0})}}},
         20002,
         "socks version error",
         kReq4},
    };
    const char* texts[] = {"general SOCKS server failure", "connection not allowed by ruleset",
                           "network unreachable",          "host unreachable",
                           "connection refused",           "time to live expired",
                           "command not supported",        "address type not supported"};
    for (int rep = 1; rep <= 9; ++rep) {
        SocksCase c{"",
                    "5",
                    false,
                    {{3, {bytes({5, 0})}}, {16, {bytes({5, rep, 0, 1, 0, 0, 0, 0, 0, 0})}}},
                    rep <= 8 ? 20003 + rep : 20012,
                    rep <= 8 ? texts[rep - 1] : "unassigned error #9",
                    kGreet + kReq5};
        c.name = "Socks5Rep" + std::to_string(rep);
        v.push_back(c);
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Replies, SocksScripted, ::testing::ValuesIn(scriptedCases()),
                         [](const auto& row) { return row.param.name; });

TEST(SocksScripted, DataInTheReplySegmentAndNameBoundAddress)
{
    const std::string name(255, 'a');
    const std::string reply = bytes({5, 0, 0, 3, 255}) + name + bytes({0x01, 0xBB}) + "hello";
    for (const std::string level : {"5", "4"}) {
        auto rec = std::make_shared<Recorder>();
        const std::vector<Step> steps = level == "5"
            ? std::vector<Step>{{3, {bytes({5, 0})}}, {16, {reply.substr(0, 100), reply.substr(100)}}}
            : std::vector<Step>{{12, {bytes({0, 90, 0, 0, 0, 0, 0, 0}) + "hello"}}};
        LoopbackPeer peer(play(steps, true, rec));
        SocksClient cl;
        cl.start(level, peer.portText(), "4242", false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cl.received.size() >= 5; }, kWait)) << level;
        EXPECT_EQ(cl.connected, std::vector<int>{0});
        EXPECT_EQ(cl.received, "hello");
        if (level == "5") {
            EXPECT_EQ(cl.s.BoundAddr(), name);
            EXPECT_EQ(cl.s.BoundPort(), "443");
        }
    }
}

TEST(SocksSettings, LevelPortServerAndLimits)
{
    TNetSocket s;
    std::vector<std::string> errors;
    s.OnError = [&](TCustomNetSocket* sock) { errors.push_back(sock->LastErrorText()); };
    s.SetSocksLevel(" 4a ");
    EXPECT_EQ(s.SocksLevel(), "4A");
    s.SetSocksLevel("6");
    EXPECT_EQ(errors.back(), "Invalid socks level. Must be 4, 4A or 5.");
    EXPECT_EQ(s.SocksLevel(), "4A");
    s.SetSocksServer("127.0.0.1");
    s.SetAddr("127.0.0.1");
    s.SetPort("1");
    s.SetProto("udp");
    s.Connect();
    EXPECT_EQ(errors.back(), "TCP is the only protocol supported thru socks server");
    s.Listen();
    EXPECT_EQ(errors.back(), "Listening is not supported thru socks server");
    s.SetProto("tcp");
    s.SocksUsercode = std::string(256, 'u');
    s.Connect();
    EXPECT_EQ(errors.back(), "Socks user code, password or host name longer than 255 characters");
    EXPECT_EQ(s.State(), wsClosed);
}

TEST(SocksSettings, CloseForgetsTheProxy)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    TNetSocket s;
    s.SetSocksServer("127.0.0.1");
    s.SetSocksLevel("4");
    s.Close();
    EXPECT_EQ(s.SocksServer(), "");
    EXPECT_EQ(s.SocksLevel(), "5");
}

// ---- real proxies

// A proxy in the foreground, stopped by its process id.
struct Proxy
{
    ~Proxy() { loopback::Stop(p, 10000); }
    bool start(const QString& program, const QStringList& args)
    {
        port = loopback::FreePort();
        QStringList a = args;
        for (auto& s : a)
            s.replace(QStringLiteral("PORT"), QString::number(port));
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return loopback::StartServing(p, program, a, port, kWait);
    }
    QProcess p;
    int port = 0;
};

struct RealCase
{
    const char* name;
    const char* proxy; // "microsocks" or "danted"
    const char* level;
    bool withUser;
    const char* password;
    bool goesThrough;
};

class SocksReal : public ::testing::TestWithParam<RealCase>
{
};

TEST_P(SocksReal, EchoThroughTheProxy)
{
    const auto& c = GetParam();
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(c.proxy),
                                                       {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    if (exe.isEmpty())
        GTEST_SKIP() << c.proxy << " is not installed";
    QTemporaryDir dir;
    Proxy proxy;
    bool started = false;
    if (std::string(c.proxy) == "microsocks") {
        QStringList args{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QStringLiteral("PORT")};
        if (c.withUser)
            args << QStringLiteral("-u") << QStringLiteral("jan") << QStringLiteral("-P") << QStringLiteral("tajne");
        started = proxy.start(exe, args);
    } else {
        if (geteuid() != 0)
            GTEST_SKIP() << "danted needs root here";
        const QString conf = dir.filePath(QStringLiteral("danted.conf"));
        QFile f(conf);
        f.open(QIODevice::WriteOnly);
        f.write("logoutput: stderr\n"
                "internal: 127.0.0.1 port = PORT\n"
                "external: 127.0.0.1\n"
                "clientmethod: none\n"
                "socksmethod: none\n"
                "user.privileged: root\n"
                "user.unprivileged: nobody\n"
                "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 protocol: tcp }\n");
        f.close();
        // The port goes into the file, so pick it first.
        const int port = loopback::FreePort();
        QString text;
        {
            QFile r(conf);
            r.open(QIODevice::ReadOnly);
            text = QString::fromLatin1(r.readAll()).replace(QStringLiteral("PORT"), QString::number(port));
        }
        {
            QFile w(conf);
            w.open(QIODevice::WriteOnly | QIODevice::Truncate);
            w.write(text.toLatin1());
        }
        proxy.port = port;
        proxy.p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        started = loopback::StartServing(
            proxy.p, exe, {QStringLiteral("-f"), conf, QStringLiteral("-p"), dir.filePath(QStringLiteral("pid"))}, port,
            kWait);
    }
    ASSERT_TRUE(started) << c.proxy;

    LoopbackPeer peer(&LoopbackPeer::echo);
    SocksClient cl;
    cl.start(c.level, std::to_string(proxy.port), peer.portText(), c.withUser, c.password);
    if (c.goesThrough) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cl.connected.empty(); }, kWait));
        ASSERT_EQ(cl.connected, std::vector<int>{0});
        std::string data(100000, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i % 251);
        cl.s.SendStr(data);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cl.received.size() >= data.size(); }, kWait));
        EXPECT_EQ(cl.received, data);
        if (c.withUser) {
            EXPECT_EQ(cl.auth, (std::vector<TSocksAuthState>{socksAuthStart, socksAuthSuccess}));
        }
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cl.closed.empty(); }, kWait));
        // Refused by status, or the proxy just hangs up after the user's data.
        const bool refused = !cl.connected.empty() && cl.connected[0] == 20015;
        const bool hungUp = cl.connected.empty() && !cl.auth.empty() && cl.auth.back() == socksAuthFailure;
        EXPECT_TRUE(refused || hungUp);
    }
    cl.s.Close();
}

INSTANTIATE_TEST_SUITE_P(Proxies, SocksReal,
                         ::testing::Values(RealCase{"Microsocks5", "microsocks", "5", false, "tajne", true},
                                           RealCase{"Microsocks5User", "microsocks", "5", true, "tajne", true},
                                           RealCase{"Microsocks5WrongPassword", "microsocks", "5", true, "zle", false},
                                           RealCase{"Dante5", "danted", "5", false, "", true},
                                           RealCase{"Dante4", "danted", "4", false, "", true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
