// 100 MB through a loopback connection: the socket library receiving and
// sending, beside socat doing the same against the same peer.
#include "update/net/net_socket.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// 100 MiB, which is exactly 1,600 chunks of 65,536 bytes.
constexpr qint64 kTotal = 100ll * 1024 * 1024;

// A peer thread on 127.0.0.1: sends kTotal bytes, or reads and drops all.
class Peer
{
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back.
    // The thread serves one accepted connection.
    explicit Peer(bool source)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, source] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            std::vector<char> buf(1 << 16, 'x');
            if (source) {
                qint64 left = kTotal;
                while (left > 0) {
                    // MSG_NOSIGNAL makes a closed connection return an error instead of raising
                    // SIGPIPE; any n <= 0 ends sending.
                    const ssize_t n = ::send(fd, buf.data(), std::min<qint64>(left, buf.size()), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    left -= n;
                }
            } else {
                ssize_t n;
                // Reads until the other side shuts down its sending half (recv returns 0) or an
                // error occurs.
                while ((n = ::recv(fd, buf.data(), buf.size(), 0)) > 0)
                    got_ += n;
            }
            ::close(fd);
        });
    }
    // Joining blocks until the thread's single connection is served, so something must connect
    // before a Peer goes out of scope.
    ~Peer()
    {
        thread_.join();
        ::close(listen_);
    }
    int port() const { return port_; }
    qint64 got() const { return got_; }

private:
    int listen_;
    int port_;
    // Atomic because the peer thread writes it.
    std::atomic<qint64> got_{0};
    std::thread thread_;
};

// Socket callbacks fire only from processEvents, so this pumps the Qt event loop, sleeping until
// events arrive, until the predicate holds.
void run(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_NetSocketReceive(benchmark::State& state)
{
    for (auto _ : state) {
        Peer peer(true);
        QElapsedTimer t;
        t.start();
        TCustomNetSocket s;
        qint64 got = 0;
        bool closed = false;
        std::vector<char> buf(1 << 16);
        s.OnDataAvailable = [&](TCustomNetSocket* sock, int) {
            int n;
            // Drains everything already buffered on each notification, not just one 64 KiB read.
            while ((n = sock->Receive(buf.data(), static_cast<int>(buf.size()))) > 0)
                got += n;
        };
        // The peer closes after sending kTotal, which ends the wait below.
        s.OnSessionClosed = [&](TCustomNetSocket*, int) { closed = true; };
        s.SetAddr("127.0.0.1");
        s.SetPort(std::to_string(peer.port()));
        s.Connect();
        run([&] { return closed; });
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (got != kTotal)
            state.SkipWithError("short transfer");
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_NetSocketSend(benchmark::State& state)
{
    const std::string chunk(1 << 16, 'y');
    for (auto _ : state) {
        qint64 got = 0;
        QElapsedTimer t;
        {
            // The peer lives inside this block, so its join, which waits until every byte has been
            // read, falls inside the timed span.
            Peer peer(false);
            t.start();
            TCustomNetSocket s;
            qint64 queued = 0;
            bool done = false;
            // Keep a few chunks queued; queue more as the buffers empty.
            auto feed = [&](TCustomNetSocket* sock, int) {
                // Because kTotal is a whole number of chunks, queued reaches it exactly. The next
                // notification after that marks the send as done.
                if (queued >= kTotal) {
                    done = true;
                    return;
                }
                for (int i = 0; i < 4 && queued < kTotal; ++i) {
                    sock->SendStr(chunk);
                    queued += static_cast<qint64>(chunk.size());
                }
            };
            s.OnDataSent = feed;
            s.SetAddr("127.0.0.1");
            s.SetPort(std::to_string(peer.port()));
            s.LingerOnOff = wsLingerOff;
            s.Connect();
            run([&] { return done; });
            s.LingerOnOff = wsLingerOff;
            ::shutdown(s.HSocket(), SHUT_WR);
            s.Close();
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        (void)got;
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

// -u copies in one direction only. When receiving, socat copies from the TCP peer to /dev/null.
// When sending, it reads kTotal bytes from /dev/zero into the connection. Process startup counts
// in the time.
void socat(benchmark::State& state, bool receive)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (exe.isEmpty()) {
        state.SkipWithError("socat is not installed");
        for (auto _ : state) { }
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        {
            // The peer is scoped so its join, after the whole transfer, is timed.
            Peer peer(receive);
            const QString target = QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
            t.start();
            QProcess p;
            if (receive)
                p.start(exe, {QStringLiteral("-u"), target, QStringLiteral("OPEN:/dev/null,wronly")});
            else
                p.start(exe, {QStringLiteral("-u"), QStringLiteral("OPEN:/dev/zero,readbytes=%1").arg(kTotal), target});
            p.waitForFinished(-1);
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_SocatReceive(benchmark::State& state)
{
    socat(state, true);
}

void BM_SocatSend(benchmark::State& state)
{
    socat(state, false);
}

} // namespace

BENCHMARK(BM_NetSocketReceive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SocatReceive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NetSocketSend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SocatSend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // The QCoreApplication provides the event loop that run() pumps.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
