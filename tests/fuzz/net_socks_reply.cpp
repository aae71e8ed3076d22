// A SOCKS proxy's replies driving the socket's negotiation whole: method,
// user and password, connect reply, and the application's first bytes, as
// they arrive piece by piece.
//
// Input: one byte of settings (bits 0-1: level 5, 4 or 4A; bit 2: user and
// password), then pieces, each a length byte and that many bytes, one
// arrival each.
#include <cstdint>
#include <memory>
#include <string>

#include <poll.h>

#include "loopback_pair.h"
#include "update/net/net_line_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    fuzzloop::ensureApplication();
    int port = 0;
    const int listener = fuzzloop::listenLoopback(port);
    if (listener < 0)
        return 0;
    static const char* const levels[] = {"5", "4", "4A"};
    auto s = std::make_unique<TNetSocket>();
    std::string received;
    bool closed = false;
    s->OnDataAvailable = [&received](TCustomNetSocket* sock, int) {
        char buf[512];
        int n;
        while ((n = sock->Receive(buf, sizeof buf)) > 0)
            received.append(buf, static_cast<size_t>(n));
    };
    s->OnSessionClosed = [&closed](TCustomNetSocket*, int) { closed = true; };
    s->SetAddr("10.1.2.3");
    s->SetPort("4242");
    s->SetSocksServer("127.0.0.1");
    s->SetSocksPort(std::to_string(port));
    s->SetSocksLevel(levels[(data[0] & 3) % 3]);
    s->SocksUsercode = "jan";
    s->SocksPassword = "tajne";
    s->SocksAuthentication = data[0] & 4 ? socksAuthenticateUsercode : socksNoAuthentication;
    s->Connect();

    // The proxy takes the connection once the socket has asked for it.
    int far = -1;
    for (int i = 0; i < 200 && far < 0; ++i) {
        fuzzloop::settle();
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0)
            far = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    ::close(listener);
    if (far >= 0) {
        fuzzloop::settle();
        for (size_t i = 1; i < size && !closed;) {
            const size_t n = std::min<size_t>(data[i], size - i - 1);
            fuzzloop::writeSome(far, reinterpret_cast<const char*>(data) + i + 1, n);
            i += n + 1;
            fuzzloop::settle();
        }
        ::shutdown(far, SHUT_WR);
        for (int i = 0; i < 20 && !closed; ++i)
            fuzzloop::settle();
    }
    // Bytes after the reply are the application's; never more than came.
    if (received.size() > size)
        __builtin_trap();
    s.reset();
    if (far >= 0)
        ::close(far);
    fuzzloop::settle();
    return 0;
}
