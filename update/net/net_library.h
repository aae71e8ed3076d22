#pragma once
// Small byte-string helpers the socket library shares. ASCII rules only: the
// texts here are protocol names, numbers and host names.
#include <cstdint>
#include <string>
#include <string_view>

namespace netlib {
// Leading blanks skipped, digits up to the first other character, no error;
// a value beyond the range saturates instead of wrapping.
int64_t atoi(std::string_view s);
bool isDigit(char c);
bool isXDigit(char c);
int xdigitValue(char c);
std::string trim(std::string_view s);
std::string lower(std::string_view s);
std::string upper(std::string_view s);
bool sameText(std::string_view a, std::string_view b);
bool startsWithText(std::string_view s, std::string_view prefix);
// Milliseconds of a steady clock, for time-outs and alive ticks.
int64_t tickCount();
} // namespace netlib
