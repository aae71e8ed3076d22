/*
 * Turns dates, times and amounts into the program's fixed Polish text forms as Windows-1250 byte
 * strings, and builds the message shown for typed text that the amount parser refused.
 * formatCurrency builds on formatNumber, and amountError uses formatCurrency to name the largest
 * amount.
 */
#include "platform/pl_locale.h"

#include <cstdio>

namespace pl {

std::string formatDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return buf;
}

std::string formatTime(const QTime& t)
{
    if (!t.isValid())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    return buf;
}

std::string formatNumber(Amount a, int decimals)
{
    if (!a.isValid())
        return a.toString(); // the error text, not a number to group
    std::string plain = a.toString(decimals, ',');
    // The sign is taken off before grouping, so that it is not counted as a digit, and is put back
    // in front at the end.
    const bool negative = !plain.empty() && plain[0] == '-';
    if (negative)
        plain.erase(0, 1);
    const auto comma = plain.find(',');
    std::string whole = plain.substr(0, comma);
    const std::string rest = comma == std::string::npos ? std::string() : plain.substr(comma);
    std::string grouped;
    // A separator goes before each digit that has a multiple of three digits after it. Example:
    // "-1234567,89" gives whole "1234567" and rest ",89"; separators go before indexes 1 and 4,
    // and the result is "-1\xA0234\xA0567,89".
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += '\xA0';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + rest;
}

std::string formatCurrency(Amount a, int decimals)
{
    return a.isValid() ? formatNumber(a, decimals) + " z\xB3" : a.toString();
}

std::string amountError(std::string_view text, Amount::ParseError e)
{
    // A pasted page of digits need not fill the box.
    const std::string shown = text.size() > 40 ? std::string(text.substr(0, 40)) + "..." : std::string(text);
    // Only OutOfRange gets its own message; every other parse error gets the general one.
    if (e == Amount::ParseError::OutOfRange)
        return "Kwota \"" + shown
            + "\" jest zbyt du\xBF"
              "a. Najwi\xEAksza mo\xBFliwa kwota to "
            + formatCurrency(Amount::max()) + ".";
    return "\"" + shown + "\" nie jest poprawn\xB9 kwot\xB9.";
}

} // namespace pl
