// A line-mode socket fed received data in arrivals of any size: lines cut at
// any line end, the terminal-style editing and echo, the line limit, and line
// mode switched off in the middle of the data.
//
// Input: a byte of settings (bit 0 editing, bit 1 echo, bit 2 a small line
// limit, bit 3 line mode off after the third line), a byte choosing the line
// end, then arrivals, each a length byte and that many bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "loopback_pair.h"
#include "update/net/net_line_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    fuzzloop::ensureApplication();
    int near = -1, far = -1;
    if (!fuzzloop::connectedPair(near, far))
        return 0;
    static const char* const ends[] = {"\r\n", "\n", "", "ab", "\r\n\r\n"};
    auto s = std::make_unique<TNetSocket>();
    s->LineEdit = data[0] & 1;
    s->LineEcho = data[0] & 2;
    if (data[0] & 4)
        s->LineLimit = 40;
    s->LineEnd = ends[data[1] % 5];
    const bool switchOff = data[0] & 8;
    std::string lines;
    size_t count = 0;
    bool closed = false;
    s->OnDataAvailable = [&](TCustomNetSocket* sock, int) {
        lines += sock->ReceiveStr();
        if (switchOff && ++count == 3)
            static_cast<TNetSocket*>(sock)->SetLineMode(false);
    };
    s->OnLineLimitExceeded = [](TCustomNetSocket*, int, bool& clear) { clear = true; };
    s->OnSessionClosed = [&closed](TCustomNetSocket*, int) { closed = true; };
    s->Dup(near);
    s->SetLineMode(true);
    for (size_t i = 2; i < size && !closed;) {
        const size_t n = std::min<size_t>(data[i], size - i - 1);
        fuzzloop::writeSome(far, reinterpret_cast<const char*>(data) + i + 1, n);
        i += n + 1;
        fuzzloop::settle();
        // The echo goes nowhere.
        char sink[4096];
        while (::recv(far, sink, sizeof sink, MSG_DONTWAIT) > 0) { }
    }
    ::shutdown(far, SHUT_WR);
    for (int i = 0; i < 20 && !closed; ++i)
        fuzzloop::settle();
    // Editing only removes and widens by tabs: at most eight bytes for one.
    if (lines.size() > 8 * size)
        __builtin_trap();
    s.reset();
    ::close(far);
    fuzzloop::settle();
    return 0;
}
