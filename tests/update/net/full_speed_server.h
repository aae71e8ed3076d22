#pragma once
// An HTTP server on 127.0.0.1 that answers with an endless body written as
// fast as the socket takes it: without a length (the end would be its close)
// or in chunks. It stops writing when the client goes away or the server is
// destroyed.
#include "loopback_peer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

class FullSpeedServer
{
public:
    enum Framing { NoLength, Chunked };

    explicit FullSpeedServer(Framing framing)
        : framing_(framing)
        , peer_(std::make_unique<LoopbackPeer>([this](int fd) { serve(fd); }))
    {
    }
    ~FullSpeedServer()
    {
        stop_ = true;
        peer_.reset();
    }

    std::string portText() const { return peer_->portText(); }
    std::string base() const { return "http://127.0.0.1:" + portText(); }

private:
    void serve(int fd)
    {
        char c;
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (::recv(fd, &c, 1, 0) != 1 || request.size() > 65536)
                return;
            request += c;
        }
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (framing_ == Chunked)
            head += "Transfer-Encoding: chunked\r\n";
        head += "\r\n";
        if (!LoopbackPeer::sendAll(fd, head.data(), head.size()))
            return;
        std::string block(65536, '\x5A');
        if (framing_ == Chunked) {
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", block.size());
            block = size + block + "\r\n";
        }
        size_t sent = 0;
        while (!stop_) {
            // Never blocked for good: a client that stops reading without
            // closing still lets the server end.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if (p.revents & (POLLERR | POLLHUP))
                return;
            const ssize_t n = ::send(fd, block.data() + sent, block.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            if (n > 0)
                sent = (sent + static_cast<size_t>(n)) % block.size();
        }
    }

    Framing framing_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<LoopbackPeer> peer_;
};
