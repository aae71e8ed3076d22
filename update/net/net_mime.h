#pragma once
// Base64 of the authentication headers: the standard alphabet, "=" padding,
// no line breaks.
#include <string>
#include <string_view>

std::string Base64Encode(std::string_view data);
// CR and LF are skipped; decoding stops at "=" or any other character outside
// the alphabet, so a value cut short never reads past its end.
std::string Base64Decode(std::string_view text);
