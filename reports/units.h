#pragma once
// Layout units to device units. The layout is in screen pixels at 96 per
// inch and whole millimetres; each conversion adds one half and rounds toward
// plus infinity, so 0 gives 1. Integer arithmetic only: the floating-point
// rounding mode of the process is never touched.
#include <cstdint>

namespace units {

// Screen pixels per inch the layouts were drawn at.
inline constexpr int kEkranDpi = 96;

// a / b rounded toward plus infinity, b > 0, for negative a too.
constexpr int64_t ceilDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Layout pixels to device units at `rozdzielczosc` dots per inch.
constexpr int piksele(int rozdzielczosc, int px, int ekran = kEkranDpi)
{
    return static_cast<int>(ceilDiv(2 * int64_t(rozdzielczosc) * px + ekran, 2 * int64_t(ekran)));
}

// Millimetres to device units.
constexpr int milimetry(int rozdzielczosc, int mm)
{
    return static_cast<int>(ceilDiv(20 * int64_t(rozdzielczosc) * mm + 254, 508));
}

// A printer length rescaled to the screen, rounded up (no half added).
constexpr int naEkran(int dlugosc, int rozdzielczosc, int ekran = kEkranDpi)
{
    return static_cast<int>(ceilDiv(int64_t(dlugosc) * ekran, rozdzielczosc));
}

// A length at `procent` per cent, rounded up.
constexpr int powiekszenie(int dlugosc, int procent)
{
    return static_cast<int>(ceilDiv(int64_t(dlugosc) * procent, 100));
}

} // namespace units
