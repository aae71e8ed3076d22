// URLs from relocations and settings: split against a current path.
#include <cstdint>
#include <string>
#include <string_view>

#include "update/net/net_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line is the current path, the rest the URL.
    const auto nl = text.find('\n');
    std::string proto, user, pass, host, port;
    std::string path(nl == std::string_view::npos ? std::string_view() : text.substr(0, nl));
    const std::string_view url = nl == std::string_view::npos ? text : text.substr(nl + 1);
    ParseURL(url, proto, user, pass, host, port, path);
    (void)Posn("/", url, -1);
    (void)Posn("/", url, 2);
    return 0;
}
