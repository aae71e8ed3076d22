#include "update/net/net_digest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <cctype>
#include <cstdio>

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

// The value of `name=`: up to the closing quote when quoted, else up to ",".
std::string Param(std::string_view text, std::string_view name)
{
    for (size_t at = 0; at + name.size() < text.size(); ++at) {
        if (at > 0 && (std::isalnum(uint8_t(text[at - 1])) || text[at - 1] == '-' || text[at - 1] == '_'))
            continue;
        if (!IEquals(text.substr(at, name.size()), name) || text[at + name.size()] != '=')
            continue;
        size_t p = at + name.size() + 1;
        if (p < text.size() && text[p] == '"') {
            const size_t end = text.find('"', p + 1);
            return std::string(
                text.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1));
        }
        const size_t end = text.find(',', p);
        std::string_view v = text.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
            v.remove_suffix(1);
        return std::string(v);
    }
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
    TAuthDigestChallengeInfo info;
    info.Realm = Param(text, "realm");
    info.Domain = Param(text, "domain");
    info.Nonce = Param(text, "nonce");
    info.Opaque = Param(text, "opaque");
    info.Stale = IEquals(Param(text, "stale"), "true");
    info.Algorithm = Param(text, "algorithm");
    info.Qop = Param(text, "qop");
    return info;
}

bool DigestCheckChallenge(TAuthDigestChallengeInfo& info)
{
    if (info.Algorithm.empty())
        info.Algorithm = "MD5";
    return !info.Realm.empty() && info.Algorithm == "MD5" && (info.Qop.empty() || info.Qop == "auth");
}

std::string DigestBuildAuthorization(std::string_view user, std::string_view password, std::string_view method,
                                     std::string_view uri, unsigned nonceCount, const TAuthDigestChallengeInfo& info)
{
    char cnonce[9];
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
    std::snprintf(nc, sizeof nc, "%.8x", nonceCount);
    const std::string ha1 = Md5Hex(std::string(user) + ':' + info.Realm + ':' + std::string(password));
    const std::string ha2 = Md5Hex(std::string(method) + ':' + std::string(uri));
    std::string seed = ha1 + ':' + info.Nonce + ':';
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
