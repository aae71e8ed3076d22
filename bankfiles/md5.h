#pragma once
// MD5 (RFC 1321) and the MD5 text every signature uses: 32 upper-case hex
// digits. No state between calls; each digest owns its context.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct MD5Context
{
    uint32_t state[4];
    uint32_t count[2]; // message length in bits, low word first
    uint8_t buffer[64]; // tail of the message not yet transformed
};

using MD5Digest = std::array<uint8_t, 16>;

void MD5Init(MD5Context& ctx);
void MD5Update(MD5Context& ctx, const void* data, size_t length);
// Pads, writes the digest and zeroes the context.
void MD5Final(MD5Digest& digest, MD5Context& ctx);
// One 64-byte block.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);
// Feeds any length through MD5Update in pieces of at most 16384 bytes.
void MD5UpdateLarge(MD5Context& ctx, const void* data, size_t length);

// 32 upper-case hex digits of a digest.
std::string MD5Hex(const MD5Digest& digest);
// MD5 text of `length` bytes.
std::string MD5DigestHex(const void* data, size_t length);
// MD5 text of the bytes as they stand (no code-page conversion, NULs count).
std::string MD5StringHex(std::string_view bytes);

// Streams a whole file into `ctx` without loading it. False (and `error`
// set) when the file cannot be opened or read; `ctx` is then incomplete.
bool MD5UpdateFile(MD5Context& ctx, const QString& path, QString* error = nullptr);
// MD5 text of a file's bytes; nullopt when it cannot be read.
std::optional<std::string> MD5FileHex(const QString& path, QString* error = nullptr);
