#pragma once
// The machine's local addresses, for the about window.
#include <string>
#include <vector>

namespace netinfo {
// IPv4 addresses of the interfaces that are up, loopback last.
std::vector<std::string> localIPList();
// The first of them, or "0.0.0.0" when there is none.
std::string firstLocalIP();
} // namespace netinfo
