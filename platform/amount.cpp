/*
 * Parses, converts and formats Amount values, always in ten-thousandths of a złoty. parse reads
 * text with exact integer arithmetic. fromDoubleUp prints the double as decimal text and hands it
 * to parse, so both conversions round the same way. toGrosze and toString round half away from
 * zero. toGeneralString trims the four-decimal text of toString. roundUp is a separate saturating
 * ceiling for doubles.
 */
#include "platform/amount.h"

#include <cmath>
#include <cstdio>
#include <limits>

std::optional<Amount> Amount::parse(std::string_view text, ParseError* error)
{
    // Records the reason only when the caller passed a place for it; always yields nullopt.
    auto fail = [error](ParseError e) -> std::optional<Amount> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    size_t i = 0;
    auto skipBlanks = [&] {
        // Blanks are space, tab and the single byte 0xA0, taken as a non-breaking space.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || static_cast<unsigned char>(text[i]) == 0xA0))
            ++i;
    };
    skipBlanks();
    bool negative = false;
    // Blanks may follow the sign, so "- 12" reads as -12.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
        skipBlanks();
    }
    // Digits go on being read past the range, so that malformed text is
    // still told apart from a well-formed amount that is too big.
    constexpr int64_t kWholeCap = kMaxUnits / kScale + 1;
    int64_t whole = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (whole < kWholeCap)
                whole = whole * 10 + (c - '0');
            ++digits;
        } else if ((c == ' ' || static_cast<unsigned char>(c) == 0xA0) && digits > 0 && i + 1 < text.size()
                   && text[i + 1] >= '0' && text[i + 1] <= '9') {
            continue; // thousands separator
        } else {
            break;
        }
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundAway = false;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        // Past four decimals the digits are only tested for non-zero: "1,23450" stays 1,2345 while
        // "1,23451" becomes 1,2346.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (fracDigits < 4) {
                frac = frac * 10 + (text[i] - '0');
                ++fracDigits;
            } else if (text[i] != '0') {
                roundAway = true;
            }
            // Decimals count as digits too, so ",5" parses as 0,5 but "," alone is malformed.
            ++digits;
        }
    }
    skipBlanks();
    // Malformed is decided before OutOfRange, so text with a stray character reports Malformed
    // even when its digits are too many.
    if (i != text.size() || digits == 0)
        return fail(ParseError::Malformed);
    if (whole >= kWholeCap)
        return fail(ParseError::OutOfRange);
    // Scales the fraction to four places: "1,5" gives frac 5, then 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    // Round toward plus infinity: only positive values move.
    const int64_t magnitude = whole * kScale + frac + ((roundAway && !negative) ? 1 : 0);
    if (magnitude > kMaxUnits)
        return fail(ParseError::OutOfRange);
    return Amount(negative ? -magnitude : magnitude);
}

Amount Amount::fromDoubleUp(double value)
{
    // Checked as a double first: the casts below are undefined beyond 64 bits.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(kMaxUnits / kScale + 1))
        return invalid();
    // Decimal text first, so 0.1 (binary 0.1000000000000000055...) stays 0.1000.
    char buf[64];
    // Ten decimals let parse see any tail beyond the fourth and round up; parse takes either "."
    // or "," as the decimal point.
    std::snprintf(buf, sizeof buf, "%.10f", value);
    if (auto a = parse(buf))
        return *a;
    return invalid();
}

double Amount::toDouble() const
{
    return isValid() ? static_cast<double>(m_units) / kScale : std::numeric_limits<double>::quiet_NaN();
}

int64_t Amount::toGrosze() const
{
    if (!isValid())
        return 0;
    const int64_t half = 50;
    // 100 units make a grosz: 12350 units (1,2350 zł) give (12350+50)/100 = 124, and -12350 gives
    // -124.
    return m_units >= 0 ? (m_units + half) / 100 : -((-m_units + half) / 100);
}

std::string Amount::toString(int decimals, char decimalSep) const
{
    if (!isValid())
        return "b\xB3\xEA"
               "dna kwota";
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    int64_t div = 1;
    // div is 10^(4-decimals); for two decimals it is 100.
    for (int k = decimals; k < 4; ++k)
        div *= 10;
    // Half away from zero to the requested decimals.
    const int64_t mag = m_units < 0 ? -m_units : m_units;
    // With two decimals 1,2350 becomes (12350+50)/100 = 124, shown as "1,24".
    const int64_t scaled = (mag + div / 2) / div;
    int64_t pow = 1;
    for (int k = 0; k < decimals; ++k)
        pow *= 10;
    std::string out = std::to_string(scaled / pow);
    if (decimals > 0) {
        std::string f = std::to_string(scaled % pow);
        out += decimalSep;
        // Pads the fraction on the left: remainder 5 with two decimals shows "05".
        out += std::string(static_cast<size_t>(decimals) - f.size(), '0') + f;
    }
    // The sign is added only when the rounded value is non-zero, so -0,004 shows "0,00".
    if (m_units < 0 && scaled != 0)
        out.insert(out.begin(), '-');
    return out;
}

std::string Amount::toGeneralString(char decimalSep) const
{
    if (!isValid())
        return toString();
    std::string s = toString(4, decimalSep);
    // Four decimals always put a separator in the text, so stripping zeros stops at it at the
    // latest: "10,0000" becomes "10," and then "10".
    const auto sep = s.find(decimalSep);
    while (s.back() == '0')
        s.pop_back();
    if (s.size() == sep + 1)
        s.pop_back();
    return s;
}

int64_t roundUp(double value)
{
    if (std::isnan(value))
        return 0;
    // The bounds are exact powers of two, so saturation is decided without a cast that could
    // overflow.
    const double up = std::ceil(value);
    // 2^63 is exact as a double; anything at or above it does not fit.
    if (up >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (up < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(up);
}
