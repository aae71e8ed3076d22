/*
 * Computes MD5 digests and their 32-digit upper-case hex text, from memory or by streaming a file.
 * A context is opened by MD5Init and fed any number of times through MD5Update. MD5Update keeps a
 * partial 64-byte block in the context's buffer and hands whole blocks to transformBlocks.
 * MD5Final pads, appends the bit length, writes the digest and zeroes the context. MD5UpdateLarge
 * and MD5UpdateFile only cut their input into pieces of at most kPiece bytes for MD5Update.
 * MD5DigestHex, MD5StringHex and MD5FileHex run the whole sequence and return MD5Hex of the
 * result.
 */
#include "bankfiles/md5.h"

#include <QFile>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Largest piece that MD5UpdateLarge and MD5UpdateFile pass to one MD5Update call; a multiple of
// the 64-byte block.
constexpr size_t kPiece = 16384;

// Reads one little-endian 32-bit word, the byte order MD5 uses for message words; on a
// little-endian host memcpy gives the same value as the shift form and works for an unaligned p.
inline uint32_t load32(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

// Writes v least significant byte first on any host; used for the digest words and the 64-bit bit
// count.
inline void store32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The round functions in the forms that need fewest operations: F and G
// select bits, so their two halves never overlap and can be added.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// One step: adds the round function, message word w[k] and constant t to a, rotates left by s and
// adds b. Callers rotate the register names from step to step, so no values are moved; the macro
// needs a local array named w.
#define STEP_F(a, b, c, d, k, t, s)                                                                                    \
    a += MD5_F(b, c, d) + w[k] + t;                                                                                    \
    a = std::rotl(a, s) + b
// G is added as two separate terms, (c AND NOT d) and then (d AND b), which the comment above
// allows because the terms never share a set bit.
#define STEP_G(a, b, c, d, k, t, s)                                                                                    \
    a += w[k] + t + (~(d) & (c));                                                                                      \
    a += (d) & (b);                                                                                                    \
    a = std::rotl(a, s) + b
#define STEP_H(a, b, c, d, k, t, s)                                                                                    \
    a += MD5_H(b, c, d) + w[k] + t;                                                                                    \
    a = std::rotl(a, s) + b
#define STEP_I(a, b, c, d, k, t, s)                                                                                    \
    a += MD5_I(b, c, d) + w[k] + t;                                                                                    \
    a = std::rotl(a, s) + b

// Whole blocks with the state kept in registers across them.
void transformBlocks(uint32_t state[4], const uint8_t* p, size_t blocks)
{
    // Works on local copies so that a multi-block call writes state back only once, after the
    // loop; zero blocks leaves state unchanged.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks; --blocks, p += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = load32(p + 4 * i);
        // Chaining values from before the 64 steps, added back after them.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        STEP_F(a, b, c, d, 0, 0xd76aa478u, 7);
        STEP_F(d, a, b, c, 1, 0xe8c7b756u, 12);
        STEP_F(c, d, a, b, 2, 0x242070dbu, 17);
        STEP_F(b, c, d, a, 3, 0xc1bdceeeu, 22);
        STEP_F(a, b, c, d, 4, 0xf57c0fafu, 7);
        STEP_F(d, a, b, c, 5, 0x4787c62au, 12);
        STEP_F(c, d, a, b, 6, 0xa8304613u, 17);
        STEP_F(b, c, d, a, 7, 0xfd469501u, 22);
        STEP_F(a, b, c, d, 8, 0x698098d8u, 7);
        STEP_F(d, a, b, c, 9, 0x8b44f7afu, 12);
        STEP_F(c, d, a, b, 10, 0xffff5bb1u, 17);
        STEP_F(b, c, d, a, 11, 0x895cd7beu, 22);
        STEP_F(a, b, c, d, 12, 0x6b901122u, 7);
        STEP_F(d, a, b, c, 13, 0xfd987193u, 12);
        STEP_F(c, d, a, b, 14, 0xa679438eu, 17);
        STEP_F(b, c, d, a, 15, 0x49b40821u, 22);

        // Round 2 takes word (1 + 5i) mod 16 at step i: 1, 6, 11, 0, 5 and so on.
        STEP_G(a, b, c, d, 1, 0xf61e2562u, 5);
        STEP_G(d, a, b, c, 6, 0xc040b340u, 9);
        STEP_G(c, d, a, b, 11, 0x265e5a51u, 14);
        STEP_G(b, c, d, a, 0, 0xe9b6c7aau, 20);
        STEP_G(a, b, c, d, 5, 0xd62f105du, 5);
        STEP_G(d, a, b, c, 10, 0x02441453u, 9);
        STEP_G(c, d, a, b, 15, 0xd8a1e681u, 14);
        STEP_G(b, c, d, a, 4, 0xe7d3fbc8u, 20);
        STEP_G(a, b, c, d, 9, 0x21e1cde6u, 5);
        STEP_G(d, a, b, c, 14, 0xc33707d6u, 9);
        STEP_G(c, d, a, b, 3, 0xf4d50d87u, 14);
        STEP_G(b, c, d, a, 8, 0x455a14edu, 20);
        STEP_G(a, b, c, d, 13, 0xa9e3e905u, 5);
        STEP_G(d, a, b, c, 2, 0xfcefa3f8u, 9);
        STEP_G(c, d, a, b, 7, 0x676f02d9u, 14);
        STEP_G(b, c, d, a, 12, 0x8d2a4c8au, 20);

        // Round 3 takes word (5 + 3i) mod 16: 5, 8, 11, 14, 1 and so on.
        STEP_H(a, b, c, d, 5, 0xfffa3942u, 4);
        STEP_H(d, a, b, c, 8, 0x8771f681u, 11);
        STEP_H(c, d, a, b, 11, 0x6d9d6122u, 16);
        STEP_H(b, c, d, a, 14, 0xfde5380cu, 23);
        STEP_H(a, b, c, d, 1, 0xa4beea44u, 4);
        STEP_H(d, a, b, c, 4, 0x4bdecfa9u, 11);
        STEP_H(c, d, a, b, 7, 0xf6bb4b60u, 16);
        STEP_H(b, c, d, a, 10, 0xbebfbc70u, 23);
        STEP_H(a, b, c, d, 13, 0x289b7ec6u, 4);
        STEP_H(d, a, b, c, 0, 0xeaa127fau, 11);
        STEP_H(c, d, a, b, 3, 0xd4ef3085u, 16);
        STEP_H(b, c, d, a, 6, 0x04881d05u, 23);
        STEP_H(a, b, c, d, 9, 0xd9d4d039u, 4);
        STEP_H(d, a, b, c, 12, 0xe6db99e5u, 11);
        STEP_H(c, d, a, b, 15, 0x1fa27cf8u, 16);
        STEP_H(b, c, d, a, 2, 0xc4ac5665u, 23);

        // Round 4 takes word 7i mod 16: 0, 7, 14, 5, 12 and so on.
        STEP_I(a, b, c, d, 0, 0xf4292244u, 6);
        STEP_I(d, a, b, c, 7, 0x432aff97u, 10);
        STEP_I(c, d, a, b, 14, 0xab9423a7u, 15);
        STEP_I(b, c, d, a, 5, 0xfc93a039u, 21);
        STEP_I(a, b, c, d, 12, 0x655b59c3u, 6);
        STEP_I(d, a, b, c, 3, 0x8f0ccc92u, 10);
        STEP_I(c, d, a, b, 10, 0xffeff47du, 15);
        STEP_I(b, c, d, a, 1, 0x85845dd1u, 21);
        STEP_I(a, b, c, d, 8, 0x6fa87e4fu, 6);
        STEP_I(d, a, b, c, 15, 0xfe2ce6e0u, 10);
        STEP_I(c, d, a, b, 6, 0xa3014314u, 15);
        STEP_I(b, c, d, a, 13, 0x4e0811a1u, 21);
        STEP_I(a, b, c, d, 4, 0xf7537e82u, 6);
        STEP_I(d, a, b, c, 11, 0xbd3af235u, 10);
        STEP_I(c, d, a, b, 2, 0x2ad7d2bbu, 15);
        STEP_I(b, c, d, a, 9, 0xeb86d391u, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef STEP_F
#undef STEP_G
#undef STEP_H
#undef STEP_I
#undef MD5_F
#undef MD5_H
#undef MD5_I

} // namespace

// Zeroes the count and buffer, then loads MD5's fixed initial chaining values; every context must
// pass through here before its first MD5Update.
void MD5Init(MD5Context& ctx)
{
    std::memset(&ctx, 0, sizeof ctx);
    ctx.state[0] = 0x67452301u;
    ctx.state[1] = 0xefcdab89u;
    ctx.state[2] = 0x98badcfeu;
    ctx.state[3] = 0x10325476u;
}

// Hashes one block into state without touching any context's count or buffer.
void MD5Transform(uint32_t state[4], const uint8_t block[64])
{
    transformBlocks(state, block, 1);
}

void MD5Update(MD5Context& ctx, const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    // Bytes already waiting in the buffer, which is the bit count divided by 8, modulo 64, read
    // before the count moves.
    size_t index = (ctx.count[0] >> 3) & 63;

    // The 64-bit bit count lives in two words. length << 3, truncated to 32 bits, goes into the
    // low word, and a wrap shows as a sum smaller than the addend and is carried. length >> 29
    // supplies the bits that do not fit the low word. Example: 10 bytes on a fresh context give
    // count[0] = 80, and the next call finds index 10.
    const auto lowBits = static_cast<uint32_t>(length << 3);
    ctx.count[0] += lowBits;
    if (ctx.count[0] < lowBits)
        ++ctx.count[1];
    ctx.count[1] += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 29);

    // A partial block is topped up first; bytes that do not complete it are only stored, so the
    // buffer never ends a call holding 64 bytes.
    if (index) {
        const size_t room = 64 - index;
        if (length < room) {
            std::memcpy(ctx.buffer + index, p, length);
            return;
        }
        std::memcpy(ctx.buffer + index, p, room);
        transformBlocks(ctx.state, ctx.buffer, 1);
        p += room;
        length -= room;
    }
    const size_t blocks = length / 64;
    if (blocks) {
        transformBlocks(ctx.state, p, blocks);
        p += blocks * 64;
        length -= blocks * 64;
    }
    // Fewer than 64 bytes remain; they start a new partial block at offset 0.
    if (length)
        std::memcpy(ctx.buffer, p, length);
}

void MD5Final(MD5Digest& digest, MD5Context& ctx)
{
    // The length is captured before padding, because the MD5Update calls below advance count as
    // well.
    uint8_t bits[8];
    store32(bits, ctx.count[0]);
    store32(bits + 4, ctx.count[1]);

    static const uint8_t padding[64] = {0x80};
    const size_t index = (ctx.count[0] >> 3) & 63;
    // Pads to 56 bytes mod 64, leaving room for the 8-byte length. Index 10 gives 46 bytes, so one
    // block in all. Index 60 gives 60, so the length ends a second block. Index 56 gives 64, so
    // there is always at least the 0x80 byte.
    const size_t padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(ctx, padding, padLen);
    MD5Update(ctx, bits, 8);

    for (int i = 0; i < 4; ++i)
        store32(digest.data() + 4 * i, ctx.state[i]);
    // Zeroed so the buffer keeps none of the message; a context used again needs MD5Init first.
    std::memset(&ctx, 0, sizeof ctx);
}

void MD5UpdateLarge(MD5Context& ctx, const void* data, size_t length)
{
    if (length == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    // Each piece is copied into this heap buffer and hashed from the copy.
    auto work = std::make_unique<uint8_t[]>(kPiece);
    while (length) {
        const size_t n = length < kPiece ? length : kPiece;
        std::memcpy(work.get(), p, n);
        MD5Update(ctx, work.get(), n);
        p += n;
        length -= n;
    }
}

std::string MD5Hex(const MD5Digest& digest)
{
    // Two digits per byte, high nibble first; every one of the 32 preset characters is
    // overwritten.
    static const char hex[] = "0123456789ABCDEF";
    std::string out(32, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

std::string MD5DigestHex(const void* data, size_t length)
{
    MD5Context ctx;
    MD5Init(ctx);
    MD5UpdateLarge(ctx, data, length);
    MD5Digest digest;
    MD5Final(digest, ctx);
    return MD5Hex(digest);
}

std::string MD5StringHex(std::string_view bytes)
{
    return MD5DigestHex(bytes.data(), bytes.size());
}

// A read error in mid-file returns false and leaves ctx holding a partial hash; end of file shows
// as a read of 0 bytes.
bool MD5UpdateFile(MD5Context& ctx, const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Large reads keep system calls rare; the hash still takes pieces of
    // at most 16384 bytes, straight from the read buffer.
    std::vector<char> buf(1 << 20);
    for (;;) {
        const qint64 got = f.read(buf.data(), static_cast<qint64>(buf.size()));
        if (got < 0) {
            if (error)
                *error = f.errorString();
            return false;
        }
        if (got == 0)
            return true;
        // Each read is cut into pieces of at most kPiece bytes, so a full 1 MiB read gives 64
        // calls of 16384 bytes.
        for (qint64 off = 0; off < got; off += static_cast<qint64>(kPiece)) {
            const qint64 n = got - off < static_cast<qint64>(kPiece) ? got - off : static_cast<qint64>(kPiece);
            MD5Update(ctx, buf.data() + off, static_cast<size_t>(n));
        }
    }
}

// The digest is finalised only after a complete read, so an unreadable file yields nullopt and no
// text.
std::optional<std::string> MD5FileHex(const QString& path, QString* error)
{
    MD5Context ctx;
    MD5Init(ctx);
    if (!MD5UpdateFile(ctx, path, error))
        return std::nullopt;
    MD5Digest digest;
    MD5Final(digest, ctx);
    return MD5Hex(digest);
}
