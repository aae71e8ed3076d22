#pragma once
// A small TCP peer on 127.0.0.1 for the socket tests, on a port the kernel
// picks, served by a thread of plain blocking calls (independent of the code
// under test). Each accepted connection is handled by the chosen script.
#include "loopback_port.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LoopbackPeer
{
public:
    // Runs on the peer's thread with the accepted connection; returns when done.
    using Script = std::function<void(int fd)>;

    explicit LoopbackPeer(Script script)
        : script_(std::move(script))
    {
        listen_ = loopback::Listen(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackPeer()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    int connections() const { return accepted_; }
    // Set once the peer is going, for scripts that wait on their own.
    const std::atomic<bool>& stopping() const { return stop_; }

    // Scripts.
    static void echo(int fd)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            if (!sendAll(fd, buf, static_cast<size_t>(n)))
                return;
        }
    }
    static bool sendAll(int fd, const char* p, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
    static bool recvExactly(int fd, std::string& out, size_t n)
    {
        out.clear();
        char buf[4096];
        while (out.size() < n) {
            const ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (r <= 0)
                return false;
            out.append(buf, static_cast<size_t>(r));
        }
        return true;
    }
    // Closing with linger 0 sends a reset instead of an orderly end.
    static void abortive(int fd)
    {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }

private:
    void run()
    {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++accepted_;
            script_(fd);
            ::close(fd);
        }
    }

    Script script_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};
