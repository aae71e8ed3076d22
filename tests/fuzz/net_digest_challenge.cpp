// Digest challenges from a server or proxy header, after "Digest ": parsed,
// checked and answered as the client would.
#include <cstdint>
#include <string>
#include <string_view>

#include "update/net/net_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TAuthDigestChallengeInfo info = DigestParseChallenge(text);
    if (DigestCheckChallenge(info))
        (void)DigestBuildAuthorization("user", "pass", "GET", "/doc", 1, info, "0a4f113b");
    return 0;
}
