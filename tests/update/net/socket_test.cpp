// The event-driven socket against a real peer on loopback.
#include "loopback_peer.h"
#include "loopback_port.h"

#include "update/net/net_errors.h"
#include "update/net/net_resolve.h"
#include "update/net/net_socket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <QElapsedTimer>
#include <QEventLoop>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Generous: eight builds share the machine.
constexpr int kWait = 30000;

// Each byte depends on its position, so a lost, doubled or reordered piece of an echo would show.
// For example, i = 1 gives 131, and i = 512 gives 67072 ^ 1, which keeps 1 in the low byte.
std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return s;
}

// A socket with its events recorded.
struct Client
{
    // The data handler reads until Receive returns 0 or less, so each event drains what is ready.
    Client()
    {
        s.OnDataAvailable = [this](TCustomNetSocket* sock, int) {
            char buf[8192];
            int n;
            while ((n = sock->Receive(buf, sizeof buf)) > 0)
                received.append(buf, static_cast<size_t>(n));
        };
        s.OnSessionConnected = [this](TCustomNetSocket*, int e) {
            connected.push_back(e);
            order += "C";
        };
        s.OnSessionClosed = [this](TCustomNetSocket*, int e) {
            closed.push_back(e);
            order += "X";
            receivedAtClose = received.size();
        };
        // `inSend` is set only around SendStr. `sentInsideSend` therefore shows whether OnDataSent
        // fired from inside the send call rather than later from the event loop.
        s.OnDataSent = [this](TCustomNetSocket*, int) {
            ++dataSent;
            if (inSend)
                sentInsideSend = true;
        };
        s.OnChangeState = [this](TCustomNetSocket*, TSocketState, TSocketState n) { states.push_back(n); };
        s.OnError = [this](TCustomNetSocket* sock) { errors.push_back(sock->LastErrorText()); };
    }
    void connectTo(const std::string& port)
    {
        s.SetAddr("127.0.0.1");
        s.SetPort(port);
        s.Connect();
    }
    // Marks the call so that a DataSent event raised during it can be caught.
    int send(const std::string& data)
    {
        inSend = true;
        const int n = s.SendStr(data);
        inSend = false;
        return n;
    }

    TCustomNetSocket s;
    std::string received;
    size_t receivedAtClose = 0;
    std::vector<int> connected, closed;
    std::vector<TSocketState> states;
    std::vector<std::string> errors;
    std::string order;
    int dataSent = 0;
    bool inSend = false;
    bool sentInsideSend = false;
};

// 1 MiB goes out in 3000-byte pieces, 350 sends with a shorter last one. Both counters must end at
// exactly 1048576. The pieces are queued, so OnDataSent fires at least once, but only from the
// loop and never within SendStr.
TEST(NetSocket, EchoOfOneMegabyteInPiecesComesBackWholeAndDataSentComesFromTheLoop)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    ASSERT_EQ(c.connected, std::vector<int>{0});
    EXPECT_EQ(c.s.State(), wsConnected);
    const std::string data = pattern(1 << 20);
    for (size_t off = 0; off < data.size(); off += 3000)
        ASSERT_GE(c.send(data.substr(off, 3000)), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.received.size() >= data.size(); }, kWait));
    EXPECT_EQ(c.received, data);
    EXPECT_GE(c.dataSent, 1);
    EXPECT_FALSE(c.sentInsideSend);
    EXPECT_EQ(c.s.ReadCount(), data.size());
    EXPECT_EQ(c.s.WriteCount(), data.size());
    EXPECT_TRUE(c.closed.empty());
}

// The peer sends 300000 bytes and returns, which closes the connection. All data must be read
// before the single close event. The extra 50 ms gives a second close the chance to show up.
TEST(NetSocket, PeerThatSendsAndClosesGivesAllDataThenOneClose)
{
    const std::string data = pattern(300000);
    LoopbackPeer peer([&](int fd) { LoopbackPeer::sendAll(fd, data.data(), data.size()); });
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.closed.empty(); }, kWait));
    QTest::qWait(50);
    EXPECT_EQ(c.closed, std::vector<int>{0});
    EXPECT_EQ(c.receivedAtClose, data.size());
    EXPECT_EQ(c.received, data);
    EXPECT_EQ(c.order, "CX");
    EXPECT_EQ(c.s.State(), wsClosed);
}

// After one byte arrives, the peer sets linger 0; its thread then closes the socket, which resets
// the connection.
TEST(NetSocket, PeerResetGives10054)
{
    LoopbackPeer peer([](int fd) {
        std::string one;
        LoopbackPeer::recvExactly(fd, one, 1);
        LoopbackPeer::abortive(fd);
    });
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.send("x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.closed.empty(); }, kWait));
    EXPECT_EQ(c.closed, std::vector<int>{10054});
}

// The peer shuts both directions. With the socket paused no close event is read, so the sends keep
// trying until one fails. The failure must come back as 10054 rather than a SIGPIPE that would end
// the test process.
TEST(NetSocket, SendingToAClosedPeerGives10054WithoutSigpipe)
{
    LoopbackPeer peer([](int fd) { ::shutdown(fd, SHUT_RDWR); });
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.s.Pause(); // no close event: the sends must find out
    const std::string piece(1000, 'z');
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Sending stops once the socket left wsConnected, so no send is made on a closed
            // socket.
            if (c.closed.empty() && c.s.State() == wsConnected)
                c.send(piece);
            return !c.closed.empty();
        },
        kWait));
    EXPECT_EQ(c.closed, std::vector<int>{10054});
    EXPECT_EQ(c.s.State(), wsClosed);
}

// A port that is bound but not listening refuses the connection. The socket still passes through
// wsConnected: the connected event carries 10061, and then a close with 0 follows.
TEST(NetSocket, RefusedConnectionPassesThroughConnectedToClosed)
{
    int port = 0;
    {
        // A port nobody listens on: bound, never listening.
        const int fd = loopback::Bind(port);
        Client c;
        c.connectTo(std::to_string(port));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.closed.empty(); }, kWait));
        ::close(fd);
        EXPECT_EQ(c.states, (std::vector<TSocketState>{wsOpened, wsConnecting, wsConnected, wsClosed}));
        EXPECT_EQ(c.connected, std::vector<int>{10061});
        EXPECT_EQ(c.closed, std::vector<int>{0});
        EXPECT_EQ(c.order, "CX");
    }
}

// Without a handler, the 7 echoed bytes are read and counted by ReadCount but dropped. The next
// echo reaches the restored handler alone.
TEST(NetSocket, DataWithoutHandlerIsDroppedAndConnectionStaysUsable)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    auto handler = c.s.OnDataAvailable;
    c.s.OnDataAvailable = nullptr;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.send("dropped");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.s.ReadCount() >= 7; }, kWait));
    c.s.OnDataAvailable = handler;
    c.send("kept");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.received.size() >= 4; }, kWait));
    EXPECT_EQ(c.received, "kept");
    EXPECT_TRUE(c.closed.empty());
}

// After Close, Connect reports a missing port through OnError, so the port is not kept. Sending on
// the closed socket returns -1 with LastError 10057.
TEST(NetSocket, AfterCloseAddrAndPortMustBeGivenAgain)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.s.Close();
    EXPECT_EQ(c.closed, std::vector<int>{0});
    EXPECT_EQ(c.s.State(), wsClosed);
    c.s.Connect();
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0], "Connect: No Port Specified");
    EXPECT_EQ(c.s.SendStr("x"), -1);
    EXPECT_EQ(c.s.LastError, 10057);
    EXPECT_EQ(c.errors.back(), "Socket is not connected (#10057 in Send)");
}

// While the socket is not closed, each setter reports its error through OnError. Once OnError is
// cleared, the error from Connect on the open socket is thrown instead.
TEST(NetSocket, SettersRefuseWhileOpenAndRaiseWithoutHandler)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    c.connectTo(peer.portText());
    c.s.SetAddr("10.0.0.1");
    c.s.SetPort("1");
    c.s.SetProto("udp");
    c.s.SetLocalAddr("127.0.0.1");
    c.s.SetLocalPort("5");
    EXPECT_EQ(c.errors,
              (std::vector<std::string>{"Cannot change Addr if not closed", "Cannot change Port if not closed",
                                        "Cannot change Proto if not closed", "Cannot change LocalAddr if not closed",
                                        "Cannot change LocalPort if not closed"}));
    c.s.OnError = nullptr;
    EXPECT_THROW(c.s.Connect(), ESocketException);
    c.s.Close();
}

struct BindCase
{
    const char* name;
    const char* localAddr;
    bool portInUse;
    const char* text;
    int code;
};

class NetSocketBind : public ::testing::TestWithParam<BindCase>
{
};

// Local address and port are set before connecting. A bind failure is reported once with its
// number, and the socket is left closed with no handle (-1).
TEST_P(NetSocketBind, FailsWithNumberAndLeavesSocketClosed)
{
    const auto& p = GetParam();
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    c.s.SetLocalAddr(p.localAddr);
    c.s.SetLocalPort(p.portInUse ? peer.portText() : "0");
    c.connectTo(peer.portText());
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0], p.text);
    EXPECT_EQ(c.s.LastError, p.code);
    EXPECT_EQ(c.s.State(), wsClosed);
    EXPECT_EQ(c.s.HSocket(), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetSocketBind,
                         ::testing::Values(BindCase{"NotALocalAddress", "192.0.2.1", false,
                                                    "Bind socket failed - Address not available (#10049)", 10049},
                                           BindCase{"PortInUse", "127.0.0.1", true,
                                                    "Bind socket failed - Address already in use (#10048)", 10048}),
                         [](const auto& row) { return std::string(row.param.name); });

// DispatchSelect feeds events by hand. A close event during connecting changes nothing. A write
// event with an empty send buffer still raises exactly one OnDataSent.
TEST(NetSocket, CloseEventWhileConnectingIsIgnoredAndEmptyWriteSaysAllSent)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    c.connectTo(peer.portText());
    ASSERT_EQ(c.s.State(), wsConnecting);
    c.s.DispatchSelect(fd::CLOSE, 0);
    EXPECT_TRUE(c.closed.empty());
    EXPECT_EQ(c.s.State(), wsConnecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    const int before = c.dataSent;
    c.s.DispatchSelect(fd::WRITE, 0);
    EXPECT_EQ(c.dataSent, before + 1);
}

// A dotted address is answered inside DnsLookup. A name is answered later from the event loop, so
// `done` is still empty when the call returns.
TEST(NetSocket, DnsLookupOfDottedAddressAnswersAtOnceAndNamesLater)
{
    TCustomNetSocket s;
    std::vector<int> done;
    s.OnDnsLookupDone = [&](TCustomNetSocket*, int e) { done.push_back(e); };
    s.DnsLookup("127.0.0.1");
    EXPECT_EQ(done, std::vector<int>{0});
    EXPECT_EQ(s.DnsResult, "127.0.0.1");
    done.clear();
    s.DnsLookup("localhost");
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.empty(); }, kWait));
    EXPECT_EQ(done, std::vector<int>{0});
    EXPECT_EQ(s.DnsResult, "127.0.0.1");
    EXPECT_EQ(s.DnsResultList.front(), "127.0.0.1");
}

// Installed to make every lookup fail with 11001.
int failingResolver(const std::string&, std::vector<uint32_t>&)
{
    return 11001;
}

TEST(NetSocket, DnsLookupFailureAndCancel)
{
    SetNetHostResolver(&failingResolver);
    TCustomNetSocket s;
    std::vector<int> done;
    s.OnDnsLookupDone = [&](TCustomNetSocket*, int e) { done.push_back(e); };
    s.DnsLookup("no.such.host.example");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.empty(); }, kWait));
    EXPECT_EQ(done, std::vector<int>{11001});
    done.clear();
    s.DnsLookup("other.example");
    // Cancelling reports 10004 at once. The resolver's answer for "other.example" may still come
    // back, and the 200 ms wait checks that it adds no second report.
    s.CancelDnsLookup();
    EXPECT_EQ(done, std::vector<int>{10004});
    QTest::qWait(200); // the late answer is dropped
    EXPECT_EQ(done, std::vector<int>{10004});
    SetNetHostResolver(nullptr);
}

TEST(NetSocket, ListeningSocketAcceptsAndServes)
{
    TCustomNetSocket server;
    std::unique_ptr<TCustomNetSocket> served;
    server.SetAddr("127.0.0.1");
    // Port "0" lets the system pick; after Listen, Port() gives the port actually bound, which the
    // client then uses.
    server.SetPort("0");
    server.OnSessionAvailable = [&](TCustomNetSocket* l, int) {
        served = std::make_unique<TCustomNetSocket>();
        served->OnDataAvailable = [](TCustomNetSocket* sock, int) {
            const std::string s = sock->ReceiveStr();
            if (!s.empty())
                sock->SendStr("<" + s + ">");
        };
        // The accepted handle moves to `served`, which lives outside the handler so the connection
        // outlasts the event. Its handler answers each read wrapped in "<" and ">".
        served->Dup(l->Accept());
    };
    server.Listen();
    ASSERT_EQ(server.State(), wsListening);
    Client c;
    c.connectTo(server.Port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty() && served; }, kWait));
    c.send("hi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.received.size() >= 4; }, kWait));
    EXPECT_EQ(c.received, "<hi>");
    EXPECT_EQ(served->State(), wsConnected);
    EXPECT_EQ(served->GetPeerAddr(), "127.0.0.1");
    // The client's peer port is the listening port, as reported by the server socket.
    EXPECT_EQ(c.s.GetPeerPort(), server.Port());
}

// Posting msgTest makes the socket throw inside its own message handling. The exception reaches
// OnBgException with `canClose` true, and the socket ends closed.
TEST(NetSocket, ExceptionInHandlerReachesBgExceptionAndAborts)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    std::vector<std::string> seen;
    c.s.OnBgException = [&](QObject*, const std::exception& e, bool& canClose) {
        seen.push_back(e.what());
        EXPECT_TRUE(canClose);
    };
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.s.PostToSelf(TCustomNetSocket::msgTest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, kWait));
    EXPECT_EQ(seen[0], "Test exception in NetSocket");
    EXPECT_EQ(c.s.State(), wsClosed);
}

// The close handler throws. The exception is passed to OnBgException instead of leaving the event
// loop, the 3 bytes were already read, and the socket still reaches wsClosed.
TEST(NetSocket, ExceptionInAnEventHandlerNeverLeavesTheLoop)
{
    const std::string data = "bye";
    LoopbackPeer peer([&](int fd) { LoopbackPeer::sendAll(fd, data.data(), data.size()); });
    Client c;
    std::vector<std::string> seen;
    c.s.OnBgException = [&](QObject*, const std::exception& e, bool&) { seen.push_back(e.what()); };
    c.s.OnSessionClosed = [&](TCustomNetSocket*, int) { throw std::runtime_error("handler failed"); };
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, kWait));
    EXPECT_EQ(seen[0], "handler failed");
    EXPECT_EQ(c.received, data);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.s.State() == wsClosed; }, kWait));
}

// The socket is detached and attached again on a worker thread with its own event loop. It must be
// detached there before the join and attached again here before Close.
TEST(NetSocket, DetachedFromItsThreadAndAttachedToAnotherItGoesOn)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.s.ThreadDetach();
    std::string got;
    std::thread worker([&] {
        // The socket now lives on this thread and its loop.
        QEventLoop loop;
        c.s.ThreadAttach();
        c.s.OnDataAvailable = [&](TCustomNetSocket* sock, int) { got += sock->ReceiveStr(); };
        c.s.SendStr("moved");
        QElapsedTimer t;
        t.start();
        while (got.size() < 5 && t.elapsed() < kWait)
            loop.processEvents(QEventLoop::WaitForMoreEvents, 100);
        c.s.ThreadDetach();
    });
    worker.join();
    c.s.ThreadAttach();
    EXPECT_EQ(got, "moved");
    c.s.Close();
}

// A socket pair gives a connected handle with no connect step. The peer end sends 10 bytes and
// closes before any event is dispatched.
TEST(NetSocketDispatch, ReadAndCloseTogetherDeliverTheDataFirst)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Client c;
    c.s.Dup(pair[0]);
    ASSERT_EQ(c.s.State(), wsConnected);
    ASSERT_EQ(::send(pair[1], "last words", 10, 0), 10);
    ::close(pair[1]);
    // Both events in one message, as the system may report them.
    c.s.DispatchSelect(fd::READ | fd::CLOSE, 0);
    // Read is handled before close in one dispatch, so all 10 bytes are in before the close event.
    EXPECT_EQ(c.received, "last words");
    EXPECT_EQ(c.receivedAtClose, 10u);
    EXPECT_EQ(c.closed, std::vector<int>{0});
    EXPECT_EQ(c.s.State(), wsClosed);
}

// Six bytes are queued without a send. One write event sends them and then raises OnDataSent once,
// leaving the buffer empty.
TEST(NetSocketDispatch, WriteWithQueuedDataSendsItBeforeSayingAllSent)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Client c;
    c.s.Dup(pair[0]);
    c.s.PutDataInSendBuffer("queued", 6);
    EXPECT_FALSE(c.s.BufferedByteCount() == 0);
    c.s.DispatchSelect(fd::WRITE, 0);
    EXPECT_EQ(c.dataSent, 1);
    EXPECT_EQ(c.s.BufferedByteCount(), 0);
    char buf[16] = {};
    EXPECT_EQ(::recv(pair[1], buf, sizeof buf, MSG_DONTWAIT), 6);
    EXPECT_EQ(std::string(buf, 6), "queued");
    c.s.Close();
    ::close(pair[1]);
}

// With loWsockInfo on, Connect logs its target right away, before any event runs. Close adds
// exactly one more line, mentioning Shutdown.
TEST(NetSocket, LoggerGetsTheConnectLine)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    TNetLogger log;
    std::vector<std::string> lines;
    log.SetLogOptions(logBit(loDestEvent) | logBit(loWsockInfo));
    log.SetOnNetLogEvent([&](QObject*, TLogOption, const std::string& m) { lines.push_back(m); });
    Client c;
    c.s.NetLogger = &log;
    c.connectTo(peer.portText());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "TNetSocket will connect to 127.0.0.1:" + peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    c.s.Close();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(" TCustomNetSocket.Shutdown 1 "), std::string::npos);
}

// The peer accepts but never reads, so 32 MiB cannot all leave. A FlushTimeout of 1 makes Flush
// give up after at least 999 ms with data still buffered, so the value is in seconds.
TEST(NetSocket, FlushGivesUpAfterFlushTimeoutWhenThePeerStopsReading)
{
    std::atomic<bool> release{false};
    LoopbackPeer peer([&](int) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    Client c;
    c.connectTo(peer.portText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    const std::string big(32 << 20, 'b'); // more than the kernel buffers hold
    c.send(big);
    c.s.FlushTimeout = 1;
    QElapsedTimer t;
    t.start();
    c.s.Flush();
    EXPECT_GE(t.elapsed(), 999);
    EXPECT_FALSE(c.s.AllSent());
    EXPECT_GT(c.s.BufferedByteCount(), 0);
    // This ends the peer's script so its thread can be joined; Abort drops what is still queued.
    release = true;
    c.s.Abort();
}

} // namespace
