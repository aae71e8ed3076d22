// Line mode and the synchronous wait.
#include "loopback_peer.h"

#include "update/net/line_buffer.h"
#include "update/net/net_line_socket.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// Each wait below ends as soon as its condition holds, so only a failing test sits out the full 30
// s.
constexpr int kWait = 30000;

// Records the events of a socket in line mode. A read made while line mode is on lands in `lines`;
// a read made after the mode was switched off lands in `raw`.
struct LineClient
{
    LineClient()
    {
        s.SetLineMode(true);
        // One read per event. An empty result records nothing. The target vector is chosen by the
        // mode after the read, so `onLine` switching the mode off affects only later reads.
        s.OnDataAvailable = [this](TCustomNetSocket* sock, int) {
            const std::string l = sock->ReceiveStr();
            if (l.empty())
                return;
            (static_cast<TNetSocket*>(sock)->LineMode() ? lines : raw).push_back(l);
            if (onLine)
                onLine(l);
        };
        s.OnSessionClosed = [this](TCustomNetSocket*, int e) {
            closed.push_back(e);
            // Taken in the close event, so a test can check that every line was handed over before
            // the close.
            linesAtClose = lines.size();
        };
        s.OnSessionConnected = [this](TCustomNetSocket*, int e) { connected.push_back(e); };
    }
    void connectTo(const LoopbackPeer& peer)
    {
        s.SetAddr("127.0.0.1");
        s.SetPort(peer.portText());
        s.Connect();
    }
    TNetSocket s;
    std::vector<std::string> lines, raw;
    std::vector<int> closed, connected;
    size_t linesAtClose = 0;
    std::function<void(const std::string&)> onLine;
};

// The peer splits "\r\n" across two sends: first "one\r", then, after the client's one-byte
// acknowledgement, "\ntwo\r\nthree\r\nlast". That is 1+5+7+4 = 17 bytes. After that the peer's
// script returns and the connection closes.
TEST(LineMode, LineEndSplitAcrossReadsAndLastLineWithoutEnd)
{
    LoopbackPeer peer([](int fd) {
        LoopbackPeer::sendAll(fd, "one\r", 4);
        std::string ack;
        LoopbackPeer::recvExactly(fd, ack, 1); // the client has read "one\r"
        LoopbackPeer::sendAll(fd, "\ntwo\r\nthree\r\nlast", 17);
    });
    LineClient c;
    c.connectTo(peer);
    // Four bytes read but no line yet: a lone "\r" does not end a line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.s.ReadCount() >= 4; }, kWait));
    EXPECT_TRUE(c.lines.empty());
    // This byte lets the peer send the rest, so the line end really arrives in two separate reads.
    c.s.SendStr("k");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.closed.empty(); }, kWait));
    EXPECT_EQ(c.lines, (std::vector<std::string>{"one\r\n", "two\r\n", "three\r\n", "last"}));
    // "last" has no line end, yet it is delivered before the close event rather than dropped.
    EXPECT_EQ(c.linesAtClose, 4u);
    EXPECT_EQ(c.closed, std::vector<int>{0});
}

TEST(LineMode, SwitchedOffInTheHandlerGivesTheRestUnsplit)
{
    LoopbackPeer peer([](int fd) {
        LoopbackPeer::sendAll(fd, "head\r\nbody1\r\nbody2", 18);
        // The peer blocks here until the client closes, which happens when `c` is destroyed before
        // `peer`.
        char c;
        ::recv(fd, &c, 1, 0);
    });
    LineClient c;
    // The first line is recorded before this runs. "body1\r\nbody2" then comes through unsplit,
    // possibly over several reads, which is why the wait joins `raw`.
    c.onLine = [&](const std::string&) { c.s.SetLineMode(false); };
    c.connectTo(peer);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::string all;
            for (const auto& r : c.raw)
                all += r;
            return all == "body1\r\nbody2";
        },
        kWait));
    EXPECT_EQ(c.lines, std::vector<std::string>{"head\r\n"});
}

// 70000 bytes with no line end overrun the line limit. The peer sends "ok\r\n" only after the
// client has acknowledged the limit event.
TEST(LineMode, LimitExceededClearsTheBuffer)
{
    LoopbackPeer peer([](int fd) {
        const std::string big(70000, 'x');
        LoopbackPeer::sendAll(fd, big.data(), big.size());
        std::string ack;
        LoopbackPeer::recvExactly(fd, ack, 1); // the client saw the limit
        LoopbackPeer::sendAll(fd, "ok\r\n", 4);
        char c;
        ::recv(fd, &c, 1, 0);
    });
    LineClient c;
    std::vector<int> exceeded;
    // The event may fire more than once while the big block arrives, so only the first call sends
    // the acknowledgement. `clear` arrives set to true and is left that way.
    c.s.OnLineLimitExceeded = [&](TCustomNetSocket*, int count, bool& clear) {
        exceeded.push_back(count);
        EXPECT_TRUE(clear);
        if (exceeded.size() == 1)
            c.s.SendStr("k");
    };
    c.connectTo(peer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.lines.empty(); }, kWait));
    ASSERT_FALSE(exceeded.empty());
    EXPECT_GT(exceeded[0], 65536);
    // The cleared bytes are gone: the line holds at most what came after them.
    ASSERT_EQ(c.lines.size(), 1u);
    // Once more than 65536 bytes have been cleared, at most 70000 - 65537 'x' bytes can remain
    // ahead of "ok\r\n". The line is therefore shorter than 4468 bytes.
    EXPECT_LT(c.lines[0].size(), 70000u - 65536u + 4u);
    EXPECT_EQ(c.lines[0].substr(c.lines[0].size() - 4), "ok\r\n");
}

// On its first event the handler sends the acknowledgement without reading. The line "ignored\r\n"
// is lost, but the later line still arrives, so the event loop kept running.
TEST(LineMode, HandlerThatNeitherReadsNorLeavesLineModeLosesTheLineNotTheLoop)
{
    LoopbackPeer peer([](int fd) {
        LoopbackPeer::sendAll(fd, "ignored\r\n", 9);
        std::string ack;
        LoopbackPeer::recvExactly(fd, ack, 1);
        LoopbackPeer::sendAll(fd, "read\r\n", 6);
        char c;
        ::recv(fd, &c, 1, 0);
    });
    LineClient c;
    int calls = 0;
    // The recording handler is kept so it can be called from the second event on.
    auto reader = c.s.OnDataAvailable;
    c.s.OnDataAvailable = [&](TCustomNetSocket* sock, int e) {
        if (++calls == 1) {
            sock->SendStr("k"); // and leaves the line unread
            return;
        }
        reader(sock, e);
    };
    c.connectTo(peer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.lines.empty(); }, kWait));
    EXPECT_EQ(c.lines, std::vector<std::string>{"read\r\n"});
}

// SendLine returns the bytes written. An empty line sends nothing (0). "abc" plus "\r\n" gives 5,
// and "de" plus "\n" gives 3.
TEST(LineMode, SendLineAddsTheLineEnd)
{
    LoopbackPeer peer(&LoopbackPeer::echo);
    LineClient c;
    c.connectTo(peer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.connected.empty(); }, kWait));
    EXPECT_EQ(c.s.SendLine(""), 0);
    EXPECT_EQ(c.s.SendLine("abc"), 5);
    c.s.LineEnd = "\n";
    EXPECT_EQ(c.s.SendLine("de"), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.lines.size() >= 2; }, kWait));
    // The echoed "de\n" comes back as a line of its own, so the changed LineEnd also splits what
    // is read.
    EXPECT_EQ(c.lines, (std::vector<std::string>{"abc\r\n", "de\n"}));
}

// One editing case. `kept` is what the buffer holds after `input`; `echo` is what Append writes
// for the terminal when `echoOn` is set.
struct EditCase
{
    const char* name;
    const char* input;
    bool echoOn;
    const char* kept;
    const char* echo;
};

class LineEditing : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(LineEditing, BackspaceAndTab)
{
    const auto& c = GetParam();
    // The second argument to Append is true here and false in LineBuffer.FindsLinesAndTakesThem,
    // where the input holds no backspace or tab.
    TLineBuffer b;
    std::string echo;
    b.Append(c.input, true, c.echoOn, "\r\n", echo);
    EXPECT_EQ(std::string(b.Data(), b.Size()), c.kept);
    EXPECT_EQ(echo, c.echo);
}

// "abx\bc" drops the x and echoes "\b \b" to wipe it on screen. A backspace at the start, or right
// after "\r\n", removes nothing and echoes nothing. A tab pads to the next multiple of 8 counted
// from the line start: "ab" gets 6 spaces, and a full "12345678" gets 8.
INSTANTIATE_TEST_SUITE_P(Cases, LineEditing,
                         ::testing::Values(EditCase{"Backspace", "abx\bc", true, "abc", "abx\b \bc"},
                                           EditCase{"BackspaceAtStart", "\ba", true, "a", "a"},
                                           EditCase{"NotIntoTheLineBefore", "a\r\n\bb", false, "a\r\nb", ""},
                                           EditCase{"TabToEight", "ab\tc", true, "ab      c", "ab      c"},
                                           EditCase{"TabOnFullColumn", "12345678\t", false, "12345678        ", ""},
                                           EditCase{"TabCountsFromLineStart", "xyz\r\nab\t", false, "xyz\r\nab      ",
                                                    ""}),
                         [](const auto& row) { return std::string(row.param.name); });

// FindLine returns the length of the first whole line including its end, or 0 when there is none.
// "a\r\nbb\r" gives 3. After Take(3), "bb\r" gives 0 until the "\n" arrives. The search from
// offset 1 then reports 4, counted from the buffer start.
TEST(LineBuffer, FindsLinesAndTakesThem)
{
    TLineBuffer b;
    std::string echo;
    b.Append("a\r\nbb\r", false, false, "\r\n", echo);
    EXPECT_EQ(b.FindLine("\r\n", 0), 3u);
    std::string out;
    b.Take(3, &out);
    EXPECT_EQ(out, "a\r\n");
    EXPECT_EQ(b.FindLine("\r\n", 0), 0u);
    b.Append("\n", false, false, "\r\n", echo);
    EXPECT_EQ(b.FindLine("\r\n", 1), 4u);
}

// With the flag never set, WaitUntilReady returns 12001 once Timeout (200 ms) has passed.
// Synchronize runs the action and then waits. The flag is set 50 ms later by a timer, so the wait
// must keep processing events.
TEST(SyncWait, TimeOutGives12001AndAFlagSetByAnEventGivesZero)
{
    TNetSocket s;
    s.Timeout = 200;
    bool flag = false;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(s.WaitUntilReady(flag), 12001);
    EXPECT_GE(t.elapsed(), 199);

    s.Timeout = kWait;
    const int rc = s.Synchronize([&] { QTimer::singleShot(50, [&] { flag = true; }); }, flag);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(flag);
}

} // namespace
