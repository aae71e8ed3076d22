#pragma once
// Money as an exact fixed-point number of ten-thousandths of a złoty, the
// precision of the tables' currency fields. Bank files carry whole grosze.
//
// Every amount stays within ±kMaxUnits or is the one invalid amount, which a
// table value no amount can hold reads as. Arithmetic never overflows: a
// result beyond the range, or one with an invalid operand, is invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Amount
{
public:
    static constexpr int64_t kScale = 10000;
    // 9 999 999 999 999,99 zł: fewer than 10^15 grosze, the most a bank file's
    // amount field takes, and a double in złoty still holds every grosz of it.
    static constexpr int64_t kMaxUnits = 99'999'999'999'999'900;

    enum class ParseError { Malformed, OutOfRange };

    constexpr Amount() = default;
    static constexpr Amount invalid() { return Amount(kInvalid); }
    static constexpr Amount fromUnits(int64_t tenThousandths) { return checked(tenThousandths); }
    static constexpr Amount fromGrosze(int64_t grosze)
    {
        return (grosze > kMaxUnits / 100 || grosze < -kMaxUnits / 100) ? invalid() : Amount(grosze * 100);
    }
    static constexpr Amount fromZloty(int64_t zloty)
    {
        return (zloty > kMaxUnits / kScale || zloty < -kMaxUnits / kScale) ? invalid() : Amount(zloty * kScale);
    }
    static constexpr Amount max() { return Amount(kMaxUnits); }

    // Exact parse of typed text: optional sign, digits with blanks or
    // non-breaking spaces between groups, "," or "." before the decimals.
    // More than four decimals round up (toward plus infinity) in the fourth,
    // as the program has always done. Empty or malformed text, or an amount
    // beyond the range, gives nullopt and says which in `error`.
    static std::optional<Amount> parse(std::string_view text, ParseError* error = nullptr);
    // A binary float in złoty, rounding up in the fourth decimal. NaN,
    // infinities and values beyond the range give the invalid amount.
    static Amount fromDoubleUp(double value);

    constexpr bool isValid() const { return m_units != kInvalid; }
    constexpr int64_t units() const { return m_units; }
    // Whole grosze, half away from zero; 0 for the invalid amount.
    int64_t toGrosze() const;
    // NaN for the invalid amount.
    double toDouble() const;

    // Plain decimal text without thousands separators, e.g. "-1234,50".
    // The invalid amount reads "błędna kwota", which no parse takes back.
    std::string toString(int decimals = 2, char decimalSep = ',') const;
    // Shortest text: "12,5", "7", "0,0001" (general format).
    std::string toGeneralString(char decimalSep = ',') const;

    constexpr bool isZero() const { return m_units == 0; }
    // Written out: moc cannot parse <compare>, and windows include this header.
    // The invalid amount orders below every other one.
    constexpr bool operator==(const Amount& o) const { return m_units == o.m_units; }
    constexpr bool operator!=(const Amount& o) const { return m_units != o.m_units; }
    constexpr bool operator<(const Amount& o) const { return m_units < o.m_units; }
    constexpr bool operator<=(const Amount& o) const { return m_units <= o.m_units; }
    constexpr bool operator>(const Amount& o) const { return m_units > o.m_units; }
    constexpr bool operator>=(const Amount& o) const { return m_units >= o.m_units; }
    // Both operands within the range: their sum fits in 64 bits.
    constexpr Amount operator+(Amount o) const
    {
        return isValid() && o.isValid() ? checked(m_units + o.m_units) : invalid();
    }
    constexpr Amount operator-(Amount o) const
    {
        return isValid() && o.isValid() ? checked(m_units - o.m_units) : invalid();
    }
    constexpr Amount operator-() const { return isValid() ? Amount(-m_units) : invalid(); }
    constexpr Amount& operator+=(Amount o) { return *this = *this + o; }

private:
    static constexpr int64_t kInvalid = INT64_MIN;
    static constexpr Amount checked(int64_t units)
    {
        return (units > kMaxUnits || units < -kMaxUnits) ? Amount(kInvalid) : Amount(units);
    }
    constexpr explicit Amount(int64_t units)
        : m_units(units)
    {
    }
    int64_t m_units = 0;
};

// The processor's round-up mode where a conversion names it: 2.1 -> 3,
// -2.5 -> -2, 0.5 -> 1, -0.5 -> 0. Saturates at the 64-bit limits; NaN is 0.
int64_t roundUp(double value);
