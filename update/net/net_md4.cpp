/*
 * Computes MD4 digests incrementally: Init loads the standard starting state, Update gathers bytes
 * into a 64-byte buffer and runs Transform on each full block, and Final adds the padding and bit
 * length through Update itself before reading the state out. The calls must come in that order;
 * Final clears the initialized flag, so the context needs Init again before any further use.
 */
#include "update/net/net_md4.h"

#include <cstring>

namespace {

// Rotates left by n bits; every call below passes n from 3 to 19, so neither shift reaches 32.
uint32_t Rol(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

void TMD4Context::Init()
{
    FState[0] = 0x67452301;
    FState[1] = 0xefcdab89;
    FState[2] = 0x98badcfe;
    FState[3] = 0x10325476;
    FCount = 0;
    FInitialized = true;
}

void TMD4Context::Transform(const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16
            | uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3];
    auto f = [](uint32_t u, uint32_t v, uint32_t w) { return (u & v) | (~u & w); };
    auto g = [](uint32_t u, uint32_t v, uint32_t w) { return (u & v) | (u & w) | (v & w); };
    auto h = [](uint32_t u, uint32_t v, uint32_t w) { return u ^ v ^ w; };
    static const int r1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = Rol(a + f(b, c, d) + x[i], r1[i % 4]);
        // Moving the roles of a, b, c and d along after each step lets one formula serve all 16
        // steps of a round.
        a = d, d = c, c = b, b = t;
    }
    static const int o2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static const int r2[4] = {3, 5, 9, 13};
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = Rol(a + g(b, c, d) + x[o2[i]] + 0x5a827999, r2[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    static const int o3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    static const int r3[4] = {3, 9, 11, 15};
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = Rol(a + h(b, c, d) + x[o3[i]] + 0x6ed9eba1, r3[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    FState[0] += a;
    FState[1] += b;
    FState[2] += c;
    FState[3] += d;
}

void TMD4Context::Update(const void* data, size_t len)
{
    if (!FInitialized)
        throw MD4Exception("MD4 not initialized");
    const auto* p = static_cast<const uint8_t*>(data);
    // Bytes already waiting in the buffer; e.g. FCount 60 and len 10 fill the block with 4 bytes,
    // transform it, and leave 6 waiting.
    size_t used = FCount % 64;
    FCount += len;
    while (len > 0) {
        const size_t n = std::min(len, 64 - used);
        std::memcpy(FBuffer + used, p, n);
        used += n;
        p += n;
        len -= n;
        if (used == 64) {
            Transform(FBuffer);
            used = 0;
        }
    }
}

TMD4Digest TMD4Context::Final()
{
    if (!FInitialized)
        throw MD4Exception("MD4 not initialized");
    // The length is taken before padding, since the padding's own Update calls raise FCount.
    const uint64_t bits = FCount * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    const uint8_t zero = 0;
    // Zeros up to 56 bytes into a block leave room for the 8-byte length: 3 bytes of data take 52
    // zeros and fit one block, while 56 bytes take 63 zeros and need two.
    while (FCount % 64 != 56)
        Update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = uint8_t(bits >> (8 * i));
    Update(len, 8);
    TMD4Digest out;
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(FState[i / 4] >> (8 * (i % 4)));
    FInitialized = false;
    return out;
}

TMD4Digest MD4Digest(std::string_view data)
{
    TMD4Context ctx;
    ctx.Init();
    ctx.Update(data.data(), data.size());
    return ctx.Final();
}
