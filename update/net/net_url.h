#pragma once
// Splitting URLs into their parts.
#include <string>
#include <string_view>

// path is also an input: the current path, against which "./" and "../"
// URLs are resolved.
void ParseURL(std::string_view url, std::string& proto, std::string& user, std::string& pass, std::string& host,
              std::string& port, std::string& path);

// 1-based position of the count-th occurrence of sub in s, counted from the
// start (count > 0) or from the end (count < 0); 0 when there is none.
int Posn(std::string_view sub, std::string_view s, int count);

// The path with "." and ".." segments resolved (RFC 3986, section 5.2.4);
// a query after "?" is left as it is.
std::string RemoveDotSegments(std::string_view path);
