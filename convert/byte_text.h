#pragma once
// Byte-level helpers the converters share on their hot paths: trimming,
// digit tests, the usual amount and a byte sought eight at a time.
#include <cstdint>
#include <string_view>

namespace bajty {

// Without the bytes up to 32 (blanks and control codes) at its ends.
inline std::string_view Przytniete(std::string_view t)
{
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32)
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32)
        t.remove_suffix(1);
    return t;
}

// True when every byte is a digit 0-9 (an empty text included).
inline bool SameCyfry(std::string_view t)
{
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Whole grosze from the digits of the złoty and at most two of the grosze,
// both checked by the caller and short enough for 64 bits.
inline int64_t Grosze(std::string_view zlote, std::string_view ulamek)
{
    int64_t g = 0;
    for (const char z : zlote)
        g = g * 10 + (z - '0');
    for (size_t i = 0; i < 2; ++i)
        g = g * 10 + (i < ulamek.size() ? ulamek[i] - '0' : 0);
    return g;
}

// A bit set at the top of each byte of `slowo` that may equal `b` (a byte
// right above a match can be flagged too, so each flagged one is looked at);
// zero when no byte equals it.
inline uint64_t Rowne(uint64_t slowo, unsigned char b)
{
    constexpr uint64_t jedynki = 0x0101010101010101ULL, szczyty = 0x8080808080808080ULL;
    const uint64_t x = slowo ^ (jedynki * b);
    return (x - jedynki) & ~x & szczyty;
}

// A bit set at the top of each byte of `slowo` that is a control code
// (0x00-0x1F), exactly; zero when none is.
inline uint64_t Sterujace(uint64_t slowo)
{
    constexpr uint64_t szczyty = 0x8080808080808080ULL;
    return ~slowo & ~(slowo << 1) & ~(slowo << 2) & szczyty;
}

} // namespace bajty
