/*
 * Splits URL strings into their parts and provides two string helpers. ParseURL handles, in order:
 * "./" and "../" paths resolved against the directory of the incoming path, strings with a scheme
 * before "://", and the "http:", "mailto:" and leading-slash forms; anything else is read as host
 * plus path. Each case except the relative and bare-path ones ends in splitRest, which cuts the
 * authority from the path. Posn gives the 1-based position of the n-th match from either end.
 * RemoveDotSegments collapses "." and ".." segments while keeping any query string as it is.
 */
#include "update/net/net_url.h"

#include "update/net/net_library.h"

namespace {

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || netlib::isDigit(c) || c == '+' || c == '-' || c == '.';
}

// The directory keeps its trailing slash, e.g. "/a/b.htm" gives "/a/". With no slash the result is
// "/".
std::string currentDir(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

// Authority and path of what follows the scheme.
void splitRest(std::string_view rest, std::string& user, std::string& pass, std::string& host, std::string& port,
               std::string& path)
{
    // For example, "u:p@h:8080/x?y" gives user u, pass p, host h, port 8080 and path "/x?y".
    const auto end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, end);
    path = end == std::string_view::npos ? std::string() : std::string(rest.substr(end));

    std::string_view hostPort = authority;
    // The last '@' separates the user info, while the first ':' in it splits user from password.
    // The port follows the last ':'.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view info = authority.substr(0, at);
        const auto colon = info.find(':');
        user = std::string(info.substr(0, colon));
        if (colon != std::string_view::npos)
            pass = std::string(info.substr(colon + 1));
        hostPort = authority.substr(at + 1);
    }
    const auto colon = hostPort.rfind(':');
    host = std::string(hostPort.substr(0, colon));
    if (colon != std::string_view::npos)
        port = std::string(hostPort.substr(colon + 1));
}

} // namespace

void ParseURL(std::string_view url, std::string& proto, std::string& user, std::string& pass, std::string& host,
              std::string& port, std::string& path)
{
    // path is also an input: the current document path used for relative forms, so it is saved
    // before being cleared.
    const std::string current = path;
    proto.clear();
    user.clear();
    pass.clear();
    host.clear();
    port.clear();
    path.clear();
    if (url.empty())
        return;

    if (url.substr(0, 2) == "./") {
        path = currentDir(current) + std::string(url.substr(2));
        return;
    }
    if (url.substr(0, 3) == "../") {
        std::string dir = currentDir(current);
        // For example, current "/a/b/c.htm" with url "../../x" gives dir "/a/b/", then "/a/", then
        // path "/a/x".
        while (url.substr(0, 3) == "../") {
            url.remove_prefix(3);
            // Drop the last directory of dir ("/a/b/" -> "/a/"); the root stays.
            if (dir.size() > 1) {
                const auto slash = dir.rfind('/', dir.size() - 2);
                dir = slash == std::string::npos ? std::string("/") : dir.substr(0, slash + 1);
            }
        }
        path = dir + std::string(url);
        return;
    }

    const auto sep = url.find("://");
    if (sep != std::string_view::npos) {
        size_t i = 0;
        // If a non-scheme character comes before "://", the whole string is split as http.
        while (i < sep && isSchemeChar(url[i]))
            ++i;
        if (i == sep) {
            proto = netlib::lower(url.substr(0, sep));
            splitRest(url.substr(sep + 3), user, pass, host, port, path);
        } else {
            proto = "http";
            splitRest(url, user, pass, host, port, path);
        }
        return;
    }

    if (netlib::startsWithText(url, "http:")) {
        proto = "http";
        // Unless the seventh character is '/', everything after "http:" is the path, e.g.
        // "http:p.htm" gives "p.htm".
        if (url.size() < 7 || url[6] != '/') {
            path = std::string(url.substr(5));
            return;
        }
        url.remove_prefix(5);
    } else if (netlib::startsWithText(url, "mailto:")) {
        proto = "mailto";
        url.remove_prefix(7);
    } else if (url[0] == '/') {
        proto = "http";
        // A single leading slash is a path; "//host/p" is read as a host form.
        if (url.size() < 2 || url[1] != '/') {
            path = std::string(url);
            return;
        }
        url.remove_prefix(2);
    }
    splitRest(url, user, pass, host, port, path);
}

// A positive count searches from the front and a negative one from the back. For example,
// Posn("/", "a/b/c", -1) is 4 and count 2 is also 4. A count of 0, or no match, gives 0.
int Posn(std::string_view sub, std::string_view s, int count)
{
    if (count == 0 || sub.empty() || sub.size() > s.size())
        return 0;
    if (count > 0) {
        size_t from = 0;
        for (;;) {
            const auto p = s.find(sub, from);
            if (p == std::string_view::npos)
                return 0;
            if (--count == 0)
                return static_cast<int>(p) + 1;
            // Moving on by one counts overlapping matches, so Posn("aa", "aaa", 2) is 2.
            from = p + 1;
        }
    }
    size_t from = s.size() - sub.size();
    for (;;) {
        const auto p = s.rfind(sub, from);
        if (p == std::string_view::npos)
            return 0;
        if (++count == 0)
            return static_cast<int>(p) + 1;
        // At position 0 there is nothing left to the left, and p - 1 would wrap.
        if (p == 0)
            return 0;
        from = p - 1;
    }
}

std::string RemoveDotSegments(std::string_view path)
{
    const auto q = path.find('?');
    std::string_view in = path.substr(0, q);
    std::string out;
    const auto dropLastSegment = [&out] {
        const auto slash = out.rfind('/');
        out.resize(slash == std::string::npos ? 0 : slash);
    };
    while (!in.empty()) {
        // Leading "../" and "./" are dropped without changing out.
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./") {
            in.remove_prefix(2);
        } else if (in.substr(0, 3) == "/./") {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../") {
            // For example, "/a/b/../c" builds "/a/b", then the remaining "/c" drops "/b", giving
            // "/a/c".
            in.remove_prefix(3);
            dropLastSegment();
        } else if (in == "/..") {
            in = "/";
            dropLastSegment();
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // Otherwise the first segment moves to out together with its leading slash.
            const auto next = in.find('/', 1);
            const size_t n = next == std::string_view::npos ? in.size() : next;
            out.append(in.substr(0, n));
            in.remove_prefix(n);
        }
    }
    if (q != std::string_view::npos)
        out.append(path.substr(q));
    return out;
}
