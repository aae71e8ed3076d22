/*
 * Parses a Digest challenge into its fields and builds the Authorization value that answers it. A
 * caller parses the challenge with DigestParseChallenge and runs DigestCheckChallenge to default
 * the algorithm and reject what it cannot answer. It then calls DigestBuildAuthorization with a
 * counter and a random or given client nonce. The hash is computed as in RFC 2617 with lowercase
 * hexadecimal MD5.
 */
#include "update/net/net_digest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::string Md5Hex(std::string_view s)
{
    const QByteArray h
        = QCryptographicHash::hash(QByteArrayView(s.data(), qsizetype(s.size())), QCryptographicHash::Md5);
    return h.toHex().toStdString();
}

bool IEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
            return false;
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The auth-params "name=value, name=\"value\"" in order. A quoted value is
// read as a quoted-string: a backslash takes the next character as it is
// (RFC 9110, section 5.6.4), so "r\"x" is r"x, and no quote inside a value
// ends it early.
std::vector<std::pair<std::string, std::string>> Params(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && (IsBlank(text[i]) || text[i] == ','))
            ++i;
        const size_t nameFrom = i;
        while (i < n && text[i] != '=' && text[i] != ',' && !IsBlank(text[i]))
            ++i;
        const std::string_view name = text.substr(nameFrom, i - nameFrom);
        while (i < n && IsBlank(text[i]))
            ++i;
        // A piece without "=" is skipped: `realm="a\"b", junk, qop=auth` gives realm = a"b and qop
        // = auth.
        if (i >= n || text[i] != '=') {
            // Not a parameter: skipped to the next comma.
            while (i < n && text[i] != ',')
                ++i;
            continue;
        }
        ++i;
        while (i < n && IsBlank(text[i]))
            ++i;
        std::string value;
        if (i < n && text[i] == '"') {
            ++i;
            // A value with no closing quote takes the rest of the text.
            while (i < n && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            if (i < n)
                ++i;
        } else {
            const size_t from = i;
            while (i < n && text[i] != ',')
                ++i;
            std::string_view v = text.substr(from, i - from);
            // Trailing blanks are trimmed from an unquoted value; leading ones were skipped above.
            while (!v.empty() && IsBlank(v.back()))
                v.remove_suffix(1);
            value = std::string(v);
        }
        out.emplace_back(std::string(name), std::move(value));
    }
    return out;
}

// The first value of a parameter; empty when there is none.
std::string Param(const std::vector<std::pair<std::string, std::string>>& params, std::string_view name)
{
    for (const auto& [key, value] : params)
        if (IEquals(key, name))
            return value;
    return {};
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string Quoted(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

TAuthDigestChallengeInfo DigestParseChallenge(std::string_view text)
{
    const auto params = Params(text);
    TAuthDigestChallengeInfo info;
    info.Realm = Param(params, "realm");
    info.Domain = Param(params, "domain");
    info.Nonce = Param(params, "nonce");
    info.Opaque = Param(params, "opaque");
    info.Stale = IEquals(Param(params, "stale"), "true");
    info.Algorithm = Param(params, "algorithm");
    info.Qop = Param(params, "qop");
    return info;
}

bool DigestCheckChallenge(TAuthDigestChallengeInfo& info)
{
    if (info.Algorithm.empty())
        info.Algorithm = "MD5";
    // The algorithm and the qop are compared exactly, so "md5" or a list such as "auth,auth-int"
    // makes the challenge unanswerable.
    return !info.Realm.empty() && info.Algorithm == "MD5" && (info.Qop.empty() || info.Qop == "auth");
}

std::string DigestBuildAuthorization(std::string_view user, std::string_view password, std::string_view method,
                                     std::string_view uri, unsigned nonceCount, const TAuthDigestChallengeInfo& info)
{
    char cnonce[9];
    // The random number is below 2^31 and is printed as exactly 8 hexadecimal digits; the ninth
    // byte holds the terminator.
    std::snprintf(cnonce, sizeof cnonce, "%.8x", unsigned(QRandomGenerator::system()->bounded(2147483647)));
    return DigestBuildAuthorization(user, password, method, uri, nonceCount, info, cnonce);
}

std::string DigestBuildAuthorization(std::string_view user, std::string_view password, std::string_view method,
                                     std::string_view uri, unsigned nonceCount, const TAuthDigestChallengeInfo& info,
                                     std::string_view cnonce)
{
    for (const std::string_view v :
         {user, password, method, uri, std::string_view(info.Realm), std::string_view(info.Nonce),
          std::string_view(info.Opaque), std::string_view(info.Qop), cnonce})
        if (HasLineBreak(v))
            return {};
    char nc[9];
    // nc is the counter in 8 hexadecimal digits, so a count of 1 becomes "00000001".
    std::snprintf(nc, sizeof nc, "%.8x", nonceCount);
    const std::string ha1 = Md5Hex(std::string(user) + ':' + info.Realm + ':' + std::string(password));
    const std::string ha2 = Md5Hex(std::string(method) + ':' + std::string(uri));
    std::string seed = ha1 + ':' + info.Nonce + ':';
    // With a qop the hash covers HA1:nonce:nc:cnonce:qop:HA2; without one it covers only
    // HA1:nonce:HA2.
    if (!info.Qop.empty())
        seed += std::string(nc) + ':' + std::string(cnonce) + ':' + info.Qop + ':';
    const std::string response = Md5Hex(seed + ha2);
    std::string out = "username=" + Quoted(user) + ", realm=" + Quoted(info.Realm) + ", nonce=" + Quoted(info.Nonce)
        + ", uri=" + Quoted(uri) + ", response=" + Quoted(response);
    // An empty opaque the server never sent makes apache refuse the answer.
    if (!info.Opaque.empty())
        out += ", opaque=" + Quoted(info.Opaque);
    if (!info.Qop.empty())
        out += ", qop=" + info.Qop + ", nc=" + nc + ", cnonce=" + Quoted(cnonce);
    return out;
}
