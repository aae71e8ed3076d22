/*
 * Declares an incremental MD4 hasher used as Init, any number of Update calls, then Final, which
 * returns the 16-byte digest and leaves the context needing Init again; MD4Digest runs all three
 * on one string.
 */
#pragma once
// MD4 for the NT password hash of NTLM.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

class MD4Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using TMD4Digest = std::array<uint8_t, 16>;

class TMD4Context
{
public:
    void Init();
    void Update(const void* data, size_t len);
    TMD4Digest Final();

private:
    void Transform(const uint8_t* block);

    uint32_t FState[4] = {};
    uint64_t FCount = 0; // bytes hashed
    uint8_t FBuffer[64] = {};
    bool FInitialized = false;
};

TMD4Digest MD4Digest(std::string_view data);
