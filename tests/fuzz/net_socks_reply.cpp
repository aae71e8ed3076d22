// A SOCKS proxy's replies, as they arrive piece by piece.
#include <cstdint>
#include <vector>

#include "update/net/socks_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each prefix is a moment of the negotiation: what has come so far.
    const int limit = static_cast<int>(size < 1024 ? size : 1024);
    for (int n = 0; n <= limit; ++n) {
        // A copy of exactly n bytes, so a read past them is caught.
        std::vector<uint8_t> part(data, data + n);
        const uint8_t* p = part.empty() ? nullptr : part.data();
        for (auto parse :
             {&SocksParseMethodReply, &SocksParseAuthReply, &SocksParseConnectReply5, &SocksParseConnectReply4}) {
            const SocksReply r = parse(p, n);
            if (r.kind == SocksReply::Done && (r.length > n || r.length > SocksMaxReply))
                __builtin_trap();
        }
    }
    return 0;
}
