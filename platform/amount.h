#pragma once
// Money as an exact fixed-point number of ten-thousandths of a złoty, the
// precision of the tables' currency fields. Bank files carry whole grosze.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Amount
{
public:
    static constexpr int64_t kScale = 10000;

    constexpr Amount() = default;
    static constexpr Amount fromUnits(int64_t tenThousandths) { return Amount(tenThousandths); }
    static constexpr Amount fromGrosze(int64_t grosze) { return Amount(grosze * 100); }
    static constexpr Amount fromZloty(int64_t zloty) { return Amount(zloty * kScale); }

    // Exact parse of typed text: optional sign, digits with blanks or
    // non-breaking spaces between groups, "," or "." before the decimals.
    // More than four decimals round up (toward plus infinity) in the fourth,
    // as the program has always done. Empty or malformed text gives nullopt.
    static std::optional<Amount> parse(std::string_view text);
    // A binary float to the amount type, rounding up in the fourth decimal.
    static Amount fromDoubleUp(double value);

    constexpr int64_t units() const { return m_units; }
    // Whole grosze, half away from zero.
    int64_t toGrosze() const;
    double toDouble() const { return static_cast<double>(m_units) / kScale; }

    // Plain decimal text without thousands separators, e.g. "-1234,50".
    std::string toString(int decimals = 2, char decimalSep = ',') const;
    // Shortest text: "12,5", "7", "0,0001" (general format).
    std::string toGeneralString(char decimalSep = ',') const;

    constexpr bool isZero() const { return m_units == 0; }
    // Written out: moc cannot parse <compare>, and windows include this header.
    constexpr bool operator==(const Amount& o) const { return m_units == o.m_units; }
    constexpr bool operator!=(const Amount& o) const { return m_units != o.m_units; }
    constexpr bool operator<(const Amount& o) const { return m_units < o.m_units; }
    constexpr bool operator<=(const Amount& o) const { return m_units <= o.m_units; }
    constexpr bool operator>(const Amount& o) const { return m_units > o.m_units; }
    constexpr bool operator>=(const Amount& o) const { return m_units >= o.m_units; }
    constexpr Amount operator+(Amount o) const { return Amount(m_units + o.m_units); }
    constexpr Amount operator-(Amount o) const { return Amount(m_units - o.m_units); }
    constexpr Amount operator-() const { return Amount(-m_units); }
    constexpr Amount& operator+=(Amount o)
    {
        m_units += o.m_units;
        return *this;
    }

private:
    constexpr explicit Amount(int64_t units)
        : m_units(units)
    {
    }
    int64_t m_units = 0;
};

// The processor's round-up mode where a conversion names it: 2.1 -> 3,
// -2.5 -> -2, 0.5 -> 1, -0.5 -> 0.
int64_t roundUp(double value);
