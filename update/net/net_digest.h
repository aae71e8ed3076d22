#pragma once
// HTTP Digest access authentication with MD5 (RFC 2617).
#include <string>
#include <string_view>

struct TAuthDigestChallengeInfo
{
    std::string Realm;
    std::string Qop;
    std::string Algorithm;
    std::string Nonce;
    std::string Opaque;
    std::string Domain;
    bool Stale = false;
};

// `text` is the challenge after "Digest ".
TAuthDigestChallengeInfo DigestParseChallenge(std::string_view text);
// Fills in the default algorithm; true when the challenge can be answered.
bool DigestCheckChallenge(TAuthDigestChallengeInfo& info);
// The value after "Digest " of the Authorization line. Empty when a value
// holds CR or LF, which would inject header lines.
std::string DigestBuildAuthorization(std::string_view user, std::string_view password, std::string_view method,
                                     std::string_view uri, unsigned nonceCount, const TAuthDigestChallengeInfo& info);
// The same with a given client nonce (8 hexadecimal digits).
std::string DigestBuildAuthorization(std::string_view user, std::string_view password, std::string_view method,
                                     std::string_view uri, unsigned nonceCount, const TAuthDigestChallengeInfo& info,
                                     std::string_view cnonce);
