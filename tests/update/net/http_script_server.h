#pragma once
// A scripted HTTP server on 127.0.0.1 for exact byte-level cases: each
// accepted connection runs the next step of the script, which reads the
// request and answers with bytes given by the test, in pieces, then closes,
// resets or keeps the connection as the case needs.
#include "loopback_peer.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpScriptServer
{
public:
    enum End { Close, Reset, Hold, KeepAlive };
    struct Answer
    {
        std::vector<std::string> parts; // sent one by one, a short pause between
        End end = Close;
    };

    // Each connection takes the next list of answers, one per request on it;
    // the last list serves every further connection.
    explicit HttpScriptServer(std::vector<std::vector<Answer>> script)
        : script_(std::move(script))
        , peer_(std::make_unique<LoopbackPeer>([this](int fd) { serve(fd); }))
        , self_("127.0.0.1:" + peer_->portText())
    {
    }
    ~HttpScriptServer() { peer_.reset(); }

    int port() const { return peer_->port(); }
    std::string portText() const { return peer_->portText(); }
    int connections() const { return peer_->connections(); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + portText() + path; }
    std::vector<std::string> requests() const
    {
        std::lock_guard g(lock_);
        return requests_;
    }

    // The request as it arrived, its body included (by its Content-Length).
    static bool readRequest(int fd, std::string& out)
    {
        out.clear();
        char c;
        while (out.find("\r\n\r\n") == std::string::npos) {
            if (::recv(fd, &c, 1, 0) != 1)
                return false;
            out += c;
            if (out.size() > 1 << 20)
                return false;
        }
        const auto cl = out.find("Content-Length: ");
        if (cl != std::string::npos) {
            const size_t n = std::stoul(out.substr(cl + 16));
            std::string body;
            if (!LoopbackPeer::recvExactly(fd, body, n))
                return false;
            out += body;
        }
        return true;
    }

private:
    // "{self}" in an answer stands for this server's "127.0.0.1:port". Read
    // from a copy: while the server goes, a client that gave up mid-answer
    // leaves the serving thread to send the rest with the peer already gone.
    std::string withOwnAddress(std::string text) const
    {
        for (auto at = text.find("{self}"); at != std::string::npos; at = text.find("{self}", at + self_.size()))
            text.replace(at, 6, self_);
        return text;
    }

    void serve(int fd)
    {
        std::vector<Answer> answers;
        {
            std::lock_guard g(lock_);
            const size_t i = std::min(next_++, script_.size() - 1);
            answers = script_[i];
        }
        for (const Answer& a : answers) {
            std::string req;
            if (!readRequest(fd, req))
                return;
            {
                std::lock_guard g(lock_);
                requests_.push_back(req);
            }
            for (size_t i = 0; i < a.parts.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::string part = withOwnAddress(a.parts[i]);
                if (!LoopbackPeer::sendAll(fd, part.data(), part.size()))
                    return;
            }
            if (a.end == Reset) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                LoopbackPeer::abortive(fd);
                return;
            }
            if (a.end == Hold) {
                // Until the client closes, or at most 15 s.
                char buf[256];
                for (int i = 0; i < 300; ++i) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0)
                        return;
                }
                return;
            }
            if (a.end == Close)
                return;
        }
    }

    std::vector<std::vector<Answer>> script_;
    size_t next_ = 0;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::unique_ptr<LoopbackPeer> peer_;
    const std::string self_;
};
