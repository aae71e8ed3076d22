// Splitting URLs, as the HTTP client sends and follows them.
#include "update/net/net_url.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase
{
    const char* name;
    const char* url;
    const char* currentPath;
    const char* proto;
    const char* user;
    const char* pass;
    const char* host;
    const char* port;
    const char* path;
};

class ParseUrl : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(ParseUrl, GivesEveryPart)
{
    const auto& c = GetParam();
    std::string proto = "x", user = "x", pass = "x", host = "x", port = "x", path = c.currentPath;
    ParseURL(c.url, proto, user, pass, host, port, path);
    EXPECT_EQ(proto, c.proto);
    EXPECT_EQ(user, c.user);
    EXPECT_EQ(pass, c.pass);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUrl,
    ::testing::Values(UrlCase{"HostPortPathQuery", "http://www.bank.pl:8080/dir/file.bin?a=1&b=2", "", "http", "", "",
                              "www.bank.pl", "8080", "/dir/file.bin?a=1&b=2"},
                      UrlCase{"UserAndPassword", "http://jan:tajne@www.bank.pl/", "", "http", "jan", "tajne",
                              "www.bank.pl", "", "/"},
                      UrlCase{"LastAtEndsUserInfoFirstColonSplitsIt", "ftp://a@b:c:d@host:21/x", "", "ftp", "a@b",
                              "c:d", "host", "21", "/x"},
                      UrlCase{"SchemeLowerCased", "HTTP://Host/P", "", "http", "", "", "Host", "", "/P"},
                      UrlCase{"NoPath", "http://host", "", "http", "", "", "host", "", ""},
                      UrlCase{"QueryEndsAuthority", "http://host?q=/a", "", "http", "", "", "host", "", "?q=/a"},
                      UrlCase{"HostAndPathWithoutScheme", "www.bank.pl/upd/WG2Akt.bin", "", "", "", "", "www.bank.pl",
                              "", "/upd/WG2Akt.bin"},
                      UrlCase{"BadSchemeCharacterMeansNoScheme", "ho_st/p?r=http://x", "", "http", "", "", "ho_st", "",
                              "/p?r=http://x"},
                      UrlCase{"RelativeDot", "./b.html", "/dir/a.html", "", "", "", "", "", "/dir/b.html"},
                      UrlCase{"RelativeDotWithoutCurrentDir", "./b.html", "", "", "", "", "", "", "/b.html"},
                      UrlCase{"RelativeUpTwice", "../../x", "/a/b/c/d.html", "", "", "", "", "", "/a/x"},
                      UrlCase{"RelativeUpPastRoot", "../../../x", "/a/d.html", "", "", "", "", "", "/x"},
                      UrlCase{"HttpColonPath", "http:foo/bar", "", "http", "", "", "", "", "foo/bar"},
                      UrlCase{"HttpColonSlashPath", "http:/foo", "", "http", "", "", "", "", "/foo"},
                      UrlCase{"Mailto", "mailto:jan@bank.pl", "", "mailto", "jan", "", "bank.pl", "", ""},
                      UrlCase{"DoubleSlashHost", "//host:81/p", "", "http", "", "", "host", "81", "/p"},
                      UrlCase{"AbsolutePath", "/p/q.html", "", "http", "", "", "", "", "/p/q.html"},
                      UrlCase{"Empty", "", "/cur", "", "", "", "", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

struct PosnCase
{
    const char* name;
    const char* sub;
    const char* s;
    int count;
    int expected;
};

class PosnTest : public ::testing::TestWithParam<PosnCase>
{
};

TEST_P(PosnTest, FindsTheCountedOccurrence)
{
    const auto& c = GetParam();
    EXPECT_EQ(Posn(c.sub, c.s, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PosnTest,
    ::testing::Values(PosnCase{"First", "/", "/a/b/c", 1, 1}, PosnCase{"Third", "/", "/a/b/c", 3, 5},
                      PosnCase{"Fourth", "/", "/a/b/c", 4, 0}, PosnCase{"LastFromEnd", "/", "/a/b/c", -1, 5},
                      PosnCase{"SecondFromEnd", "/", "/a/b/c", -2, 3}, PosnCase{"BeyondFromEnd", "/", "/a/b/c", -4, 0},
                      PosnCase{"CountZero", "/", "/a", 0, 0}, PosnCase{"Overlapping", "aa", "aaa", 2, 2},
                      PosnCase{"Missing", "x", "abc", 1, 0}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
