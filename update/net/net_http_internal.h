#pragma once
// Small helpers shared by the HTTP client's own files; no part of its interface.
#include "update/net/net_errors.h"

#include <string>

namespace http_detail {

inline std::string connectErrorText(int error)
{
    return NetSocketErrorDesc(error) + " (Error #" + std::to_string(error) + ")";
}

// Splits "host:port" of the proxy setting.
inline void splitHostPort(const std::string& text, std::string& host, std::string& port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        port.clear();
    } else {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
}

} // namespace http_detail
