/*
 * ASCII-only helpers for protocol text: digit tests and hex digit values, a saturating decimal
 * parse, blank trimming, case mapping and case-blind comparison, plus a steady millisecond clock.
 * None depends on the locale, so results are the same on every system.
 */
#include "update/net/net_library.h"

#include <chrono>

namespace netlib {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isXDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int xdigitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A character that is not a hex digit gives 0, so callers test isXDigit first to tell '0' from
    // anything else.
    return 0;
}

int64_t atoi(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    int64_t v = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        // Stops before v * 10 + 9 could pass INT64_MAX: a run of twenty 9s returns INT64_MAX
        // instead of wrapping negative.
        if (v > (INT64_MAX - 9) / 10)
            return INT64_MAX;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    // Any byte up to and including space counts as blank, so tabs, CR, LF and control characters
    // are trimmed too.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool sameText(std::string_view a, std::string_view b)
{
    // Comparing lengths first avoids building lowered copies of texts that cannot match.
    return a.size() == b.size() && lower(a) == lower(b);
}

bool startsWithText(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && sameText(s.substr(0, prefix.size()), prefix);
}

int64_t tickCount()
{
    using namespace std::chrono;
    // steady_clock does not jump when the wall clock is set, so deadlines taken from it stay
    // valid.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace netlib
