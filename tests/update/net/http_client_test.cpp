// The HTTP client against a scripted server: exact request bytes, answers cut
// anywhere, bodies that end early or are reset, relocations, time-outs.
#include "http_fetch.h"
#include "http_script_server.h"

#include "update/net/net_http_client.h"
#include "update/net/net_resolve.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

namespace {

using namespace std::string_literals;
using Answer = HttpScriptServer::Answer;
using End = HttpScriptServer::End;

// A client that stores the body in memory and counts its events.
struct Client : MemoryClient
{
    // Each event handler records into this object: the document and header events bump counters,
    // the done event appends its error code, and a location change appends the client's Location
    // as it stands after the move. The lambdas capture `this`, so a Client must outlive every
    // event of the requests it starts, which is why tests wait for `done` before the object goes
    // out of scope.
    Client()
    {
        http.OnDocBegin = [this](THttpClient*) { ++docBegin; };
        http.OnDocEnd = [this](THttpClient*) { ++docEnd; };
        http.OnHeaderBegin = [this](THttpClient*) { ++headerBegin; };
        http.OnRequestDone = [this](THttpClient*, THttpRequest, int e) { done.push_back(e); };
        http.OnLocationChange = [this](THttpClient* c) { locations.push_back(c->Location); };
    }
    // All counters start at zero for each new Client, so `docEnd == docBegin` and `docEnd <= 1`
    // together mean the one request began and ended its document at most once.
    int docBegin = 0, docEnd = 0, headerBegin = 0;
    std::vector<int> done;
    std::vector<std::string> locations;
};

// One scripted answer and everything the client must make of it. `raised` is compared with what
// `get` returns. In every refused case in the table, `raised` and `status` are both 404, even
// where the server sent 200, as in ShortOfLength. A failure therefore cannot be told from a real
// 404 by the status alone; `doneError` is what separates them.
struct ReplyCase
{
    const char* name;
    // Each string is written as a separate piece, so a split anywhere, even inside "HTTP" or
    // between CR and LF, shows whether the parser carries partial lines across reads.
    std::vector<std::string> parts;
    // How the server ends after its pieces. Hold keeps the socket open and silent, so a Hold case
    // can finish only if the client stops on the framing itself. Reading on to a close would wait
    // for the time-out instead.
    End end;
    int raised; // code of EHttpException, 0 for none
    bool complete; // DocumentComplete
    std::string body; // what RcvdStream holds
    int status;
    int doneError; // RequestDoneError
};

class HttpReply : public testing::TestWithParam<ReplyCase>
{
};

// Runs one ReplyCase against a server scripted with a single connection carrying a single answer,
// then checks the return code, completeness, stored body, status, final state and the events.
TEST_P(HttpReply, EndsAsTheBytesSay)
{
    const ReplyCase& c = GetParam();
    HttpScriptServer server({{Answer{c.parts, c.end}}});
    Client cl;
    // Ten seconds instead of the default keeps a case that wrongly waits on a held connection from
    // taking 30 s before it fails.
    cl.http.Timeout = 10;
    EXPECT_EQ(cl.get(server.url("/dir/file.bin")), c.raised) << cl.message;
    EXPECT_EQ(cl.http.DocumentComplete(), c.complete);
    EXPECT_EQ(cl.received(), c.body);
    EXPECT_EQ(cl.http.StatusCode, c.status) << cl.http.ReasonPhrase;
    // Whatever happened, the client must be back in the ready state, or the next request on the
    // same object would be refused as busy.
    EXPECT_EQ(cl.http.State(), httpReady);
    // The document is ended once, whatever ended it.
    EXPECT_EQ(cl.docEnd, cl.docBegin);
    // Zero is allowed: cases such as NothingAtAll may never begin a document, and then the
    // equality above demands no end either.
    EXPECT_LE(cl.docEnd, 1);
    // The request-done event follows the synchronous request.
    EXPECT_EQ(cl.http.RequestDoneError(), c.doneError);
    // The done event is delivered after the synchronous call returns, so the test spins the event
    // loop for up to 30 s until it arrives. It then requires exactly one event, carrying the same
    // code that RequestDoneError reports.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cl.done.empty(); }, 30000));
    EXPECT_EQ(cl.done, std::vector<int>{c.doneError});
}

// 70000 bytes of one header line with no line end. Against a server that holds, the client must
// give up with httperrBadResponse instead of buffering without bound or waiting for the time-out.
const std::string kLong(70000, 'x');

// The name lambda turns each case's `name` into the test name. A reply without a status line
// (HeaderlessHtml) is taken whole as the body, with status 0 and success. A 304 announcing 100
// bytes on a held connection must finish at once with no body. A 401 with no credentials and a 206
// both return without an exception but are not complete documents. A 404 keeps its body yet raises
// 404.
INSTANTIATE_TEST_SUITE_P(
    Http, HttpReply,
    testing::Values(
        ReplyCase{
            "Length", {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"}, End::Close, 0, true, "hello", 200, 0},
        ReplyCase{"HeaderCutAnywhere",
                  {"HTT", "P/1.0 200 OK\r", "\nContent-Le", "ngth: 11\r\n\r", "\nhello", " world"},
                  End::Close,
                  0,
                  true,
                  "hello world",
                  200,
                  0},
        ReplyCase{"LengthReachedServerHolds",
                  {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc"},
                  End::Hold,
                  0,
                  true,
                  "abc",
                  200,
                  0},
        ReplyCase{
            "NoLengthEndsAtClose", {"HTTP/1.0 200 OK\r\n\r\nall ", "of it"}, End::Close, 0, true, "all of it", 200, 0},
        ReplyCase{"BadLengthReadsToClose",
                  {"HTTP/1.0 200 OK\r\nContent-Length: x\r\n\r\nsome"},
                  End::Close,
                  0,
                  true,
                  "some",
                  200,
                  0},
        ReplyCase{"ChunkedWithExtensionAndTrailer",
                  {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a;ext=1\r\nabcdefghij",
                   "klmnopqrstuvwxyz\r\n3\r", "\nABC\r\n0\r\nX-Sum: 1\r\n\r\n"},
                  End::Hold,
                  0,
                  true,
                  "abcdefghijklmnopqrstuvwxyzABC",
                  200,
                  0},
        ReplyCase{"HeaderlessHtml",
                  {"<HTML><body>\r\n", "page</body>"},
                  End::Close,
                  0,
                  true,
                  "<HTML><body>\r\npage</body>",
                  0,
                  0},
        ReplyCase{"NotFoundWithBody",
                  {"HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"},
                  End::Close,
                  404,
                  false,
                  "gone",
                  404,
                  0},
        ReplyCase{"NotModifiedWithLengthHasNoBody",
                  {"HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\n\r\n"},
                  End::Hold,
                  0,
                  false,
                  "",
                  304,
                  0},
        ReplyCase{"InterimContinueThenAnswer",
                  {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
                  End::Close,
                  0,
                  true,
                  "ok",
                  200,
                  0},
        // A download that ends early is never a success.
        ReplyCase{"ShortOfLength",
                  {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"},
                  End::Close,
                  404,
                  false,
                  "hello",
                  404,
                  httperrIncomplete},
        ReplyCase{"ResetInBody",
                  {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello"},
                  End::Reset,
                  404,
                  false,
                  "hello",
                  404,
                  10054},
        ReplyCase{
            "ResetInBodyWithoutLength", {"HTTP/1.0 200 OK\r\n\r\nhello"}, End::Reset, 404, false, "hello", 404, 10054},
        ReplyCase{"ChunkedWithoutLastChunk",
                  {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
                  End::Close,
                  404,
                  false,
                  "hello",
                  404,
                  httperrIncomplete},
        ReplyCase{"ChunkLengthTooLong",
                  {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n"},
                  End::Hold,
                  404,
                  false,
                  "",
                  404,
                  httperrBadResponse},
        ReplyCase{"ChunkWithoutLength",
                  {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
                  End::Hold,
                  404,
                  false,
                  "",
                  404,
                  httperrBadResponse},
        ReplyCase{"StatusCodeNotANumber",
                  {"HTTP/1.0 abc\r\nContent-Length: 2\r\n\r\nok"},
                  End::Close,
                  404,
                  false,
                  "",
                  404,
                  httperrBadResponse},
        ReplyCase{"NotHttp", {"SSH-2.0-OpenSSH\r\n\r\n"}, End::Close, 404, false, "", 404, httperrBadResponse},
        ReplyCase{"NothingAtAll", {}, End::Close, 404, false, "", 404, httperrBadResponse},
        // Without authentication set up, the caller sees the challenge's status.
        ReplyCase{"UnauthorizedIsNoException",
                  {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n"},
                  End::Close,
                  0,
                  false,
                  "",
                  401,
                  0},
        // A range the server chose to send is not the whole document.
        ReplyCase{"PartialContentIsNotTheDocument",
                  {"HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 0-3/10\r\nContent-Length: 4\r\n\r\npart"},
                  End::Close,
                  0,
                  false,
                  "part",
                  206,
                  0},
        ReplyCase{"HeaderLineWithoutEnd",
                  {"HTTP/1.0 200 OK\r\nX-Long: " + kLong},
                  End::Hold,
                  404,
                  false,
                  "",
                  404,
                  httperrBadResponse}),
    [](const testing::TestParamInfo<ReplyCase>& i) { return std::string(i.param.name); });

// Pins the exact bytes of a plain HTTP/1.0 GET: request line, Accept list, User-Agent, and Host
// with the port, then the blank line. No other header may appear, because the whole string is
// compared.
TEST(HttpClient, UpdateRequestIsExactlyTheseBytes)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}}}});
    Client cl;
    // The agent string set here is the one expected verbatim in the User-Agent line below.
    cl.http.Agent = "Mozilla/3.0 (compatible)";
    EXPECT_EQ(cl.get(server.url("/systemy/brumo/TUVO/WG2Akt.bin")), 0);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /systemy/brumo/TUVO/WG2Akt.bin HTTP/1.0\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
              "User-Agent: Mozilla/3.0 (compatible)\r\n"
              "Host: 127.0.0.1:"
                  + server.portText() + "\r\n\r\n");
    // DocName is the last path segment, and RcvdHeader holds the status line and each field line
    // without CR LF and without the closing blank line.
    EXPECT_EQ(cl.http.DocName, "WG2Akt.bin");
    EXPECT_EQ(cl.http.RcvdHeader, (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Length: 2"}));
    EXPECT_EQ(cl.http.ContentLength, 2);
}

// `path` is appended directly after host:port, so it can be empty or start with "?"; `requested`
// is the request target expected on the wire, and `docName` is the expected DocName.
struct NameCase
{
    const char* name;
    std::string path;
    std::string requested;
    std::string docName;
};

class HttpDocName : public testing::TestWithParam<NameCase>
{
};

TEST_P(HttpDocName, PathAndNameOfTheDocument)
{
    const NameCase& c = GetParam();
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}}}});
    Client cl;
    // The URL is assembled by hand instead of with `server.url` so that an empty path and a query
    // with no path can be sent as they are.
    EXPECT_EQ(cl.get("http://127.0.0.1:" + server.portText() + c.path), 0);
    ASSERT_EQ(server.requests().size(), 1u);
    // Only the request line, up to the first CR LF, is compared.
    EXPECT_EQ(server.requests()[0].substr(0, server.requests()[0].find("\r\n")), "GET " + c.requested + " HTTP/1.0");
    EXPECT_EQ(cl.http.DocName, c.docName);
}

// An empty path is sent as "/", and a query with no path gets "/" put before it. A path ending in
// "/" or absent is named "document.htm". The query never affects the name, even when it contains a
// slash: "/a/f.bin?q=1/2" is named "f.bin", not "2".
INSTANTIATE_TEST_SUITE_P(Http, HttpDocName,
                         testing::Values(NameCase{"NoPath", "", "/", "document.htm"},
                                         NameCase{"Folder", "/a/b/", "/a/b/", "document.htm"},
                                         NameCase{"Query", "/a/f.bin?q=1/2", "/a/f.bin?q=1/2", "f.bin"},
                                         NameCase{"QueryWithoutPath", "?q=1", "/?q=1", "document.htm"},
                                         NameCase{"Plain", "/WG2Akt.bin", "/WG2Akt.bin", "WG2Akt.bin"}),
                         [](const testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// The last segment "start" has no extension, and the Content-Type is text/html with a charset
// parameter, so ".htm" is appended to form DocName.
TEST(HttpClient, HtmlPageWithoutExtensionIsNamedHtm)
{
    HttpScriptServer server(
        {{Answer{{"HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 2\r\n\r\nhi"}}}});
    Client cl;
    EXPECT_EQ(cl.get(server.url("/pages/start")), 0);
    EXPECT_EQ(cl.http.DocName, "start.htm");
}

// Hold with no pieces: the server accepts the connection and never sends a byte, so only the
// one-second time-out can end the request.
TEST(HttpClient, ServerThatNeverAnswersEndsOnTimeout)
{
    HttpScriptServer server({{Answer{{}, End::Hold}}});
    Client cl;
    cl.http.Timeout = 1;
    QElapsedTimer t;
    t.start();
    // The time-out surfaces as 404 from `get`, with its own message and httperrTimeout as the done
    // error.
    EXPECT_EQ(cl.get(server.url("/x")), 404);
    EXPECT_EQ(cl.message, "Request aborted on timeout");
    EXPECT_EQ(cl.http.RequestDoneError(), httperrTimeout);
    EXPECT_FALSE(cl.http.DocumentComplete());
    // Well before the default of 30 s, however busy the machine.
    EXPECT_LT(t.elapsed(), 20000);
    // The lower bound, 100 ms under the one-second time-out, shows the request was not ended
    // immediately for some other reason.
    EXPECT_GE(t.elapsed(), 900);
}

// The time-out must count from the last data received, not from the start of the request. Here
// each piece resets it long before two seconds pass.
TEST(HttpClient, SlowBodyKeepsTheRequestAliveBeyondTheTimeout)
{
    std::vector<std::string> parts{"HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n"};
    std::string all;
    // One-letter pieces cycle through 'a' to 'z'; for example, i = 27 gives 'a' + 1, that is 'b'.
    for (int i = 0; i < 200; ++i)
        parts.push_back(std::string(1, static_cast<char>('a' + i % 26)));
    // Starts at 1 because piece 0 is the header; `all` is the body the client must store.
    for (size_t i = 1; i < parts.size(); ++i)
        all += parts[i];
    // 200 pieces 20 ms apart: four seconds in all, with a time-out of two, so
    // only a pause of two seconds on a busy machine would end it early.
    HttpScriptServer server({{Answer{parts, End::Close}}});
    Client cl;
    cl.http.Timeout = 2;
    EXPECT_EQ(cl.get(server.url("/slow")), 0) << cl.message;
    EXPECT_EQ(cl.received(), all);
    EXPECT_TRUE(cl.http.DocumentComplete());
}

// The peer exists only inside the inner block, so once it is destroyed nothing listens on its port
// and the connection is refused.
TEST(HttpClient, RefusedConnectionNamesTheError)
{
    int port = 0;
    {
        LoopbackPeer closed([](int) {});
        port = closed.port();
    }
    Client cl;
    EXPECT_EQ(cl.get("http://127.0.0.1:" + std::to_string(port) + "/x"), 404);
    // The socket's error code is reported both in the message and as RequestDoneError.
    EXPECT_EQ(cl.message, "Connection refused (Error #10061)");
    EXPECT_EQ(cl.http.RequestDoneError(), 10061);
}

// Uses THttpClient directly, without the Client wrapper, so the exceptions thrown by the request
// calls reach the test.
TEST(HttpClient, OwnErrorsCarryTheirCodes)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n"}, End::Hold}}});
    THttpClient c;
    // The object name is built into the busy message checked below.
    c.setObjectName("HttpClient1");
    c.URL = server.url("/x");
    // The server holds after sending a header that promises one byte and no body, so this
    // asynchronous request is still running when the next call comes.
    c.RequestAsync(httpGET);
    try {
        c.RequestAsync(httpGET);
        ADD_FAILURE() << "a second request while busy";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 1);
        EXPECT_STREQ(e.what(), "HTTP component HttpClient1 is busy");
    }
    // Ends the pending request so that no event from it outlives the test.
    c.Close();
    // A fresh client with no SendStream, so POST has no body to send and must throw code 2.
    THttpClient p;
    try {
        p.RequestAsync(httpPOST);
        ADD_FAILURE() << "POST without a body";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 2);
        EXPECT_STREQ(e.what(), "HTTP component has nothing to post or put");
    }
    try {
        // A rejected version must leave the request version at its default, "1.0".
        p.SetRequestVer("2.0");
        ADD_FAILURE() << "version 2.0";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_STREQ(e.what(), "Insupported HTTP version");
    }
    EXPECT_EQ(p.RequestVer(), "1.0");
}

// Each connection gets the same 301 pointing to /next. Each relocation that needs a new connection
// adds two to the location-change count, so three connections bring the count to 6. At that point
// the client stops following and returns the last 301 without an exception, and no document is
// complete.
TEST(HttpClient, RelocationsWithoutBodyCountTwiceEach)
{
    // Every answer moves the document; each needs a new connection.
    HttpScriptServer server({{Answer{{"HTTP/1.0 301 Moved\r\nLocation: /next\r\n\r\n"}}}});
    Client cl;
    EXPECT_EQ(cl.get(server.url("/first")), 0);
    EXPECT_EQ(cl.http.StatusCode, 301);
    EXPECT_EQ(server.connections(), 3);
    EXPECT_EQ(cl.http.LocationChangeCurCount(), 6);
    EXPECT_FALSE(cl.http.DocumentComplete());
}

TEST(HttpClient, RelocationToAnotherServerFetchesThereWithBody)
{
    // The target is started first so that its URL, with a fragment, can go into the first server's
    // Location field.
    HttpScriptServer target({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nupdate"}}}});
    HttpScriptServer first({{Answer{{"HTTP/1.0 302 Found\r\nLocation: " + target.url("/new/WG2Akt.bin#frag")
                                     + "\r\nContent-Length: 5\r\n\r\nmoved"}}}});
    Client cl;
    EXPECT_EQ(cl.get(first.url("/old/WG2Akt.bin")), 0) << cl.message;
    // The first answer's body is gone: only the document is kept.
    EXPECT_EQ(cl.received(), "update");
    EXPECT_TRUE(cl.http.DocumentComplete());
    EXPECT_EQ(cl.http.DocName, "WG2Akt.bin");
    // The fragment is dropped: both Location and the single location-change event hold the target
    // URL without "#frag".
    EXPECT_EQ(cl.http.Location, target.url("/new/WG2Akt.bin"));
    EXPECT_EQ(cl.locations, std::vector<std::string>{target.url("/new/WG2Akt.bin")});
    ASSERT_EQ(target.requests().size(), 1u);
    // The first 30 characters cover exactly the request line and its CR LF, so the fragment must
    // not appear in the request target either.
    EXPECT_EQ(target.requests()[0].substr(0, 30), "GET /new/WG2Akt.bin HTTP/1.0\r\n");
}

// With a maximum of 1, every count beyond it calls the handler, and `allow = true` lets the client
// go on. Two relocations on new connections count two each: count 1 is within the maximum, so the
// handler is asked at 2, 3 and 4, and the third connection delivers "last".
TEST(HttpClient, MoreRelocationsWhenTheHandlerAllowsThem)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 302 Found\r\nLocation: /2\r\n\r\n"}}},
                             {Answer{{"HTTP/1.0 302 Found\r\nLocation: /3\r\n\r\n"}}},
                             {Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nlast"}}}});
    Client cl;
    cl.http.LocationChangeMaxCount = 1;
    std::vector<int> asked;
    cl.http.OnLocationChangeExceeded = [&](THttpClient*, int count, bool& allow) {
        asked.push_back(count);
        allow = true;
    };
    EXPECT_EQ(cl.get(server.url("/1")), 0) << cl.message;
    EXPECT_EQ(cl.received(), "last");
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(cl.http.DocumentComplete());
}

// Set-Cookie is matched without regard to case, and blanks after the colon are skipped, so both
// cookies reach OnCookie as "a=1" and "b=2". OnHeaderData fires once per received line: the status
// line plus eight fields gives 9. RcvdHeader keeps them in order, so index 7 is X-Other after the
// status line and six fields.
TEST(HttpClient, HeaderFieldsReachTheirProperties)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nSet-Cookie: a=1\r\nset-cookie:   b=2\r\n"
                                      "Accept-Ranges: bytes\r\nContent-Range: bytes 0-3/10\r\n"
                                      "Content-Type: Text/Plain\r\nContent-Encoding: identity\r\n"
                                      "X-Other: kept\r\nContent-Length: 4\r\n\r\nbody"}}}});
    Client cl;
    std::vector<std::string> cookies;
    int headerData = 0;
    cl.http.OnCookie = [&](THttpClient*, const std::string& v, bool&) { cookies.push_back(v); };
    cl.http.OnHeaderData = [&](THttpClient*) { ++headerData; };
    EXPECT_EQ(cl.get(server.url("/x")), 0);
    EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(headerData, 9);
    EXPECT_EQ(cl.http.AcceptRanges(), "bytes");
    EXPECT_EQ(cl.http.ContentRangeBegin, "0");
    EXPECT_EQ(cl.http.ContentRangeEnd, "3");
    // The media type is lowercased, so "Text/Plain" becomes "text/plain"; Content-Range "bytes
    // 0-3/10" is split into begin "0" and end "3".
    EXPECT_EQ(cl.http.ContentType, "text/plain");
    EXPECT_EQ(cl.http.ContentEncoding, "identity");
    EXPECT_EQ(cl.http.RcvdHeader.size(), 9u);
    EXPECT_EQ(cl.http.RcvdHeader[7], "X-Other: kept");
}

// With FollowRelocation off, the relative Location "other.bin" is still resolved against
// /dir/WG2Akt.bin, giving /dir/other.bin. Nothing is fetched from there, so there is one
// connection and the status stays 301.
TEST(HttpClient, RelocationNotFollowedLeavesTheNewPlaceToTheCaller)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 301 Moved\r\nLocation: other.bin\r\n\r\n"}}}});
    Client cl;
    cl.http.FollowRelocation = false;
    EXPECT_EQ(cl.get(server.url("/dir/WG2Akt.bin")), 0);
    EXPECT_EQ(cl.http.StatusCode, 301);
    EXPECT_EQ(cl.http.Location, server.url("/dir/other.bin"));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_FALSE(cl.http.DocumentComplete());
}

// A relocation to another scheme is not followed: `get` returns 501 with the scheme named in the
// message.
TEST(HttpClient, RelocationToHttpsIsNotImplemented)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1/x\r\n\r\n"}}}});
    Client cl;
    EXPECT_EQ(cl.get(server.url("/x")), 501);
    EXPECT_EQ(cl.message, "Protocol \"https\" not implemented");
}

// The first write carries "one" followed by a whole second reply. The client must stop at
// Content-Length 3 and drop the rest, because the second request has to read its own chunked
// answer "two" from the same connection. The received store accumulates over both requests, hence
// "onetwo".
TEST(HttpClient, KeptConnectionServesTheNextRequest)
{
    // Stray bytes after the first answer must not pass for the second one.
    HttpScriptServer server(
        {{Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\noneHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale"},
                 End::KeepAlive},
          Answer{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\ntwo\r\n0\r\n\r\n"}, End::Hold}}});
    Client cl;
    cl.http.SetRequestVer("1.1");
    EXPECT_EQ(cl.get(server.url("/1")), 0);
    EXPECT_EQ(cl.get(server.url("/2")), 0) << cl.message;
    EXPECT_EQ(cl.received(), "onetwo");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(cl.http.DocumentComplete());
}

// Moving to another server closes the kept connection to the first one without raising
// OnSessionClosed.
TEST(HttpClient, KeptConnectionToAnotherServerGoesQuietly)
{
    HttpScriptServer a({{Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na"}, End::Hold}}});
    HttpScriptServer b({{Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb"}, End::Hold}}});
    Client cl;
    cl.http.SetRequestVer("1.1");
    int closed = 0;
    cl.http.OnSessionClosed = [&](THttpClient*) { ++closed; };
    EXPECT_EQ(cl.get(a.url("/a")), 0);
    EXPECT_EQ(cl.get(b.url("/b")), 0) << cl.message;
    // Both done events are awaited, then 50 ms more is allowed for any late session-closed event
    // to arrive before it is counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cl.done.size() >= 2; }, 30000));
    QTest::qWait(50);
    EXPECT_EQ(cl.received(), "ab");
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(cl.done, (std::vector<int>{0, 0}));
    EXPECT_TRUE(cl.http.DocumentComplete());
}

// A 302 arriving on a kept HTTP/1.1 connection is followed on that same connection. Unlike the
// two-per-relocation count on new connections, this relocation counts once.
TEST(HttpClient, RelocationOnAKeptConnectionStaysOnIt)
{
    HttpScriptServer server({{Answer{{"HTTP/1.1 302 Found\r\nLocation: /new.bin\r\n\r\n"}, End::KeepAlive},
                              Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew"}, End::Hold}}});
    Client cl;
    cl.http.SetRequestVer("1.1");
    EXPECT_EQ(cl.get(server.url("/old.bin")), 0) << cl.message;
    EXPECT_EQ(cl.received(), "new");
    EXPECT_EQ(cl.http.DocName, "new.bin");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(cl.http.LocationChangeCurCount(), 1);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].substr(0, 22), "GET /new.bin HTTP/1.1\r");
}

// Head() returns only once the answer has been handled. The server holds after promising 100
// bytes, so returning quickly shows that a HEAD answer is taken to have no body, while
// ContentLength still reports 100.
TEST(HttpClient, HeadReadsNoBody)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n"}, End::Hold}}});
    Client cl;
    cl.http.URL = server.url("/f");
    QElapsedTimer t;
    t.start();
    cl.http.Head();
    // The server holds the connection: waiting for a body would take the 30 s.
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_EQ(cl.http.StatusCode, 200);
    EXPECT_EQ(cl.http.ContentLength, 100);
    EXPECT_EQ(cl.received(), "");
    EXPECT_EQ(server.requests()[0].substr(0, 13), "HEAD /f HTTP/");
}

// 100000 bytes of i*7 truncated to a char; 7 is odd, so every byte value, zero included, appears
// (i = 37 gives 259, stored as 3). A body cut at a NUL or any other byte would therefore differ.
TEST(HttpClient, PostSendsTheWholeBody)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\ndone"}}}});
    Client cl;
    QByteArray payload;
    for (int i = 0; i < 100000; ++i)
        payload.append(static_cast<char>(i * 7));
    QBuffer send(&payload);
    send.open(QIODevice::ReadOnly);
    cl.http.SendStream = &send;
    cl.http.URL = server.url("/post");
    cl.http.Post();
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string req = server.requests()[0];
    EXPECT_NE(req.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    // With a SendStream set, Post adds a form-urlencoded Content-Type and a Content-Length equal
    // to the stream's size. The body after the blank line must equal the payload, and SentCount
    // counts body bytes only.
    EXPECT_NE(req.find("Content-Length: 100000\r\n"), std::string::npos);
    EXPECT_EQ(req.substr(req.find("\r\n\r\n") + 4), payload.toStdString());
    EXPECT_EQ(cl.http.SentCount, 100000);
}

// Through a proxy, the request line carries the absolute URL and Host names the origin server with
// its port. The origin's name is never resolved, since the proxy is reached by its address.
TEST(HttpClient, ThroughAProxyTheRequestNamesTheWholeUrl)
{
    HttpScriptServer proxy({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}}}});
    Client cl;
    cl.http.Proxy = "127.0.0.1";
    cl.http.ProxyPort = proxy.portText();
    EXPECT_EQ(cl.get("http://update.example.invalid:8080/a/WG2Akt.bin"), 0);
    ASSERT_EQ(proxy.requests().size(), 1u);
    const std::string req = proxy.requests()[0];
    EXPECT_EQ(req.substr(0, req.find("\r\n")), "GET http://update.example.invalid:8080/a/WG2Akt.bin HTTP/1.0");
    EXPECT_NE(req.find("\r\nHost: update.example.invalid:8080\r\n"), std::string::npos);
    EXPECT_EQ(cl.http.DocName, "WG2Akt.bin");
}

// A CR LF inside the Cookie value must not start a new header line in the request.
TEST(HttpClient, HeaderValuesCannotAddLines)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}}}});
    Client cl;
    cl.http.Cookie = "a=1\r\nX-Injected: yes";
    EXPECT_EQ(cl.get(server.url("/x")), 0);
    EXPECT_EQ(server.requests()[0].find("\r\nX-Injected"), std::string::npos);
}

TEST(HttpClient, ModifiedSinceIsSentInUniversalTime)
{
    // A 304 ends the request with code 0, so the test can check the header that was sent.
    HttpScriptServer server({{Answer{{"HTTP/1.0 304 Not Modified\r\n\r\n"}}}});
    Client cl;
    // 7 December 2026 was a Monday.
    cl.http.ModifiedSince = QDateTime(QDate(2026, 12, 7), QTime(10, 5, 9), QTimeZone(3600));
    EXPECT_EQ(cl.get(server.url("/x")), 0);
    EXPECT_NE(server.requests()[0].find("\r\nIf-Modified-Since: Mon, 07 Dec 2026 09:05:09 GMT\r\n"), std::string::npos);
}

// A resolver that fails every name with code 11001 and leaves the address list empty.
int unknownHost(const std::string&, std::vector<uint32_t>&)
{
    return 11001;
}

TEST(HttpClient, UnresolvedNameEndsTheRequest)
{
    // The resolver is process-wide; it is reset right after the call so that later tests resolve
    // names normally.
    SetNetHostResolver(&unknownHost);
    Client cl;
    const int code = cl.get("http://update.example.invalid/WG2Akt.bin");
    SetNetHostResolver(nullptr);
    EXPECT_EQ(code, 404);
    EXPECT_EQ(cl.message, "can't resolve hostname to IP address");
    // The resolver's code becomes RequestDoneError unchanged.
    EXPECT_EQ(cl.http.RequestDoneError(), 11001);
}

TEST(HttpClient, TerminatedComponentAbortsTheRequest)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhalf"}, End::Hold}}});
    Client cl;
    // The timer fires while `get` is still blocked, so `get` must be running the event loop.
    // Setting Terminated then aborts the half-received body.
    QTimer::singleShot(300, &cl.http, [&] { cl.http.Terminated = true; });
    EXPECT_EQ(cl.get(server.url("/x")), 404);
    EXPECT_EQ(cl.message, "Request aborted");
    EXPECT_EQ(cl.http.RequestDoneError(), httperrAborted);
    EXPECT_FALSE(cl.http.DocumentComplete());
    // An aborted request still ends its document exactly once.
    EXPECT_EQ(cl.docEnd, 1);
}

TEST(HttpClient, BandwidthLimitSlowsTheBodyWithoutLosingAByte)
{
    std::string body(300000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 13 + i / 256);
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 300000\r\n\r\n" + body}}}});
    Client cl;
    cl.http.SetOptions(httpoBandwidthControl);
    // 200000 bytes per second, measured in 100 ms samples.
    cl.http.BandwidthLimit = 200000;
    cl.http.BandwidthSampling = 100;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(cl.get(server.url("/x")), 0) << cl.message;
    // 300 KB at 200 KB/s: the first 20 KB come at once, the rest over 1.4 s.
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_EQ(cl.received(), body);
    EXPECT_TRUE(cl.http.DocumentComplete());
}

TEST(HttpClient, DestroyedInTheMiddleOfABody)
{
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhalf"}, End::Hold}}});
    // Allocated on the heap so it can be deleted while its request is still receiving.
    auto* c = new THttpClient;
    int docData = 0;
    c->OnDocData = [&](THttpClient*, const char*, int) { ++docData; };
    c->URL = server.url("/x");
    c->RequestAsync(httpGET);
    // Deletion happens only after the first body data has arrived, so the client is mid-body; the
    // server holds, so the socket stays open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return docData > 0; }, 10000));
    delete c;
    // Whatever the socket still had queued goes nowhere.
    QTest::qWait(100);
}

struct StoreCase
{
    const char* name;
    const char* file; // where the document goes
    QIODevice::OpenMode mode;
    bool length; // the answer gives its Content-Length, or ends by closing
};

class HttpStore : public testing::TestWithParam<StoreCase>
{
};

// A document that cannot be stored whole is no success, however well it came.
TEST_P(HttpStore, FailedWriteEndsTheRequest)
{
    const StoreCase& c = GetParam();
    const std::string body(c.length ? 200000 : 100, 'b');
    const std::string length = c.length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "";
    HttpScriptServer server({{Answer{{"HTTP/1.0 200 OK\r\n" + length + "\r\n", body}}}});
    QFile out(QString::fromLatin1(c.file));
    ASSERT_TRUE(out.open(c.mode));
    Client cl;
    cl.http.RcvdStream = &out;
    EXPECT_EQ(cl.get(server.url("/f")), 404);
    EXPECT_EQ(cl.http.RequestDoneError(), httperrWriteFailed);
    // `rfind` starting at position 0 returning 0 means the message starts with that text; any
    // details after it are not checked.
    EXPECT_EQ(cl.message.rfind("Cannot write the document", 0), 0u) << cl.message;
    EXPECT_FALSE(cl.http.DocumentComplete());
}

INSTANTIATE_TEST_SUITE_P(Http, HttpStore,
                         testing::Values(StoreCase{"DiskFull", "/dev/full", QIODevice::WriteOnly, true},
                                         StoreCase{"DiskFullSmallBodyEndedByClose", "/dev/full", QIODevice::WriteOnly,
                                                   false},
                                         StoreCase{"NotOpenForWriting", "/dev/zero", QIODevice::ReadOnly, true}),
                         [](const testing::TestParamInfo<StoreCase>& i) { return std::string(i.param.name); });

// ---- the limit of all that comes

struct ReceivedCase
{
    // `script` lists the answers per connection; `limit` counts every received byte, the header
    // included.
    const char* name;
    std::vector<std::vector<Answer>> script;
    int64_t limit; // MaxReceived
    int doneError;
    std::string body; // the document; a refused one stops somewhere in it
};

// Lets gtest print only the case name instead of dumping the struct's bytes.
void PrintTo(const ReceivedCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpReceivedLimit : public testing::TestWithParam<ReceivedCase>
{
};

// Every byte that comes counts against the limit, the body's and all others:
// framing that never ends ends the request as soon as a body would.
TEST_P(HttpReceivedLimit, EveryByteCounts)
{
    const ReceivedCase& c = GetParam();
    HttpScriptServer server(c.script);
    Client cl;
    cl.http.Timeout = 10;
    cl.http.MaxReceived = c.limit;
    // A refusal returns 404 and a success returns 0, whichever case it is.
    EXPECT_EQ(cl.get(server.url("/f")), c.doneError ? 404 : 0) << cl.message;
    EXPECT_EQ(cl.http.RequestDoneError(), c.doneError) << cl.http.ReasonPhrase;
    if (c.doneError == 0) {
        EXPECT_EQ(cl.received(), c.body);
    } else {
        // A refused request may stop anywhere in the document, so what was stored only has to be a
        // prefix of it, possibly empty.
        EXPECT_TRUE(c.body.starts_with(cl.received())) << cl.received();
    }
    EXPECT_EQ(cl.http.DocumentComplete(), c.doneError == 0);
    // The count is per request: the next one starts from nothing.
    if (c.doneError == 0) {
        // A second request with the same limit must succeed, showing that the count starts again
        // from zero.
        EXPECT_EQ(cl.get(server.url("/f")), 0) << cl.message;
    }
}

// 43 bytes in all: a 17-byte status line, a 19-byte length line, 2 bytes for the blank line and 5
// for the body. The first case allows exactly 43, the second 42.
const std::string kFive = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";
const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// 3000 bytes, already more than the 2000 limit of the cases that use it, so a header line, a chunk
// extension or a trailer alone goes over it.
const std::string kPad(3000, 'a');

// In RelocationsAnswerToo the 302 is 58 header bytes plus its 3000-byte body, 3058 in total.
// Adding the 43 of the final answer gives 3101, one byte over the 3100 limit. The count therefore
// runs across the whole relocation chain, not per answer.
INSTANTIATE_TEST_SUITE_P(
    Http, HttpReceivedLimit,
    testing::Values(
        ReceivedCase{"AnswerOfExactlyTheLimit", {{Answer{{kFive}}}}, static_cast<int64_t>(kFive.size()), 0, "hello"},
        ReceivedCase{
            "OneByteBeyond", {{Answer{{kFive}}}}, static_cast<int64_t>(kFive.size()) - 1, httperrTooLarge, "hello"},
        ReceivedCase{"HeaderLines",
                     {{Answer{{"HTTP/1.0 200 OK\r\nX-Pad: " + kPad + "\r\n", "Content-Length: 5\r\n\r\nhello"}}}},
                     2000,
                     httperrTooLarge,
                     "hello"},
        ReceivedCase{"ChunkExtension",
                     {{Answer{{kChunked + "5;" + kPad, "\r\nhello\r\n0\r\n\r\n"}, End::Hold}}},
                     2000,
                     httperrTooLarge,
                     "hello"},
        ReceivedCase{"Trailer",
                     {{Answer{{kChunked + "5\r\nhello\r\n0\r\n", "X-T: " + kPad, "\r\n\r\n"}, End::Hold}}},
                     2000,
                     httperrTooLarge,
                     "hello"},
        ReceivedCase{"RelocationsAnswerToo",
                     {{Answer{{"HTTP/1.0 302 Found\r\nLocation: /g\r\nContent-Length: 3000\r\n\r\n" + kPad}}},
                      {Answer{{kFive}}}},
                     3100,
                     httperrTooLarge,
                     "hello"}),
    [](const testing::TestParamInfo<ReceivedCase>& i) { return std::string(i.param.name); });

// ---- lengths, chunks, relocation, Digest and kept connections

struct ProtocolCase
{
    const char* name;
    // Each inner vector is one connection's answers, served in order.
    std::vector<std::vector<Answer>> script; // one list of answers per connection; "{other}" is the second server
    std::vector<std::vector<Answer>> other; // a second server, when the case needs one
    const char* version;
    bool digest; // Digest with user "jan", password "tajne"
    int raised; // code of EHttpException, 0 for none
    int status;
    std::string body;
    int doneError;
    // The number of connections accepted by the first server only.
    int connections; // to the first server
    // Per request (to the first server, then to the second): text it must hold.
    std::vector<std::string> sent;
    // The first server is a proxy, asked for a URL on a host of no address.
    bool proxy = false;
};

void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpProtocol : public testing::TestWithParam<ProtocolCase>
{
};

// Builds both servers, sends one GET (through the first server as a proxy when `proxy` is set),
// and checks status, body, done error, completeness, connection count, and that each request holds
// the expected text.
TEST_P(HttpProtocol, HoldsToTheProtocol)
{
    const ProtocolCase& c = GetParam();
    std::unique_ptr<HttpScriptServer> other;
    // A copy, because the parameter is const and the placeholders have to be filled in.
    auto script = c.script;
    if (!c.other.empty()) {
        // The second server is started first so its port is known when the placeholders are
        // replaced.
        other = std::make_unique<HttpScriptServer>(c.other);
        for (auto& answers : script)
            for (auto& a : answers)
                for (auto& part : a.parts)
                    if (const auto at = part.find("{other}"); at != std::string::npos)
                        part.replace(at, 7, "127.0.0.1:" + other->portText());
    }
    HttpScriptServer server(script);
    Client cl;
    cl.http.Timeout = 10;
    cl.http.SetRequestVer(c.version);
    if (c.digest) {
        cl.http.ServerAuth = httpAuthDigest;
        cl.http.Username = "jan";
        cl.http.Password = "tajne";
    }
    if (c.proxy) {
        cl.http.Proxy = "127.0.0.1";
        cl.http.ProxyPort = server.portText();
    }
    EXPECT_EQ(cl.get(c.proxy ? "http://files.invalid/dir/file.bin" : server.url("/dir/file.bin")), c.raised)
        << cl.message;
    EXPECT_EQ(cl.http.StatusCode, c.status) << cl.http.ReasonPhrase;
    EXPECT_EQ(cl.received(), c.body);
    EXPECT_EQ(cl.http.RequestDoneError(), c.doneError);
    // A complete document is expected exactly when nothing was raised and the status is 200.
    EXPECT_EQ(cl.http.DocumentComplete(), c.raised == 0 && c.status == 200);
    EXPECT_EQ(server.connections(), c.connections);
    // The first server's requests come first, then the second's, matching the order of `sent`;
    // only as many as `sent` lists are checked.
    auto requests = server.requests();
    if (other)
        for (const auto& r : other->requests())
            requests.push_back(r);
    ASSERT_GE(requests.size(), c.sent.size());
    for (size_t i = 0; i < c.sent.size(); ++i)
        EXPECT_NE(requests[i].find(c.sent[i]), std::string::npos) << "request " << i << ":\n" << requests[i];
}

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// One connection carrying one answer, ended as `end` says.
std::vector<std::vector<Answer>> once(const std::string& answer, End end = End::Close)
{
    return {{Answer{{answer}, end}}};
}

// An answer the client must refuse as malformed: an error on one
// connection, with `body` what it had taken before the fault.
ProtocolCase Refused(const char* name, const std::string& answer, End end = End::Close, const char* body = "")
{
    return {name, once(answer, end), {}, "1.0", false, 404, 404, body, httperrBadResponse, 1, {}};
}

// A relocation the client refuses before it connects anywhere; through a
// proxy when `proxy`.
ProtocolCase RelocationRefused(const char* name, const std::string& location, int error, bool proxy = false)
{
    ProtocolCase c{name,  once("HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n"),
                   {},    "1.0",
                   false, 404,
                   404,   "",
                   error, 1,
                   {}};
    c.proxy = proxy;
    return c;
}

// Moved by the first answer, then "ok" on a new connection.
std::vector<std::vector<Answer>> movedThenOk(const std::string& location)
{
    return {{Answer{{"HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n"}}}, {Answer{{kOk}}}};
}

// The largest signed 64-bit length is accepted and ends as incomplete, while one more is refused.
// A repeated equal length is accepted, a conflicting one is refused. Folded field lines join the
// line before them. Chunked framing overrides lengths. Dot segments are removed from relocated
// paths but not from queries: "../up/./a/../b.bin" from /dir/file.bin becomes /up/b.bin. Blanks,
// tabs and eight-bit bytes in a path are percent-encoded, while in a host they are refused. A
// reused connection closed or reset before any reply is retried on a new one, but a new connection
// that closes silently is not.
INSTANTIATE_TEST_SUITE_P(
    Http, HttpProtocol,
    testing::Values(
        // Lengths
        Refused("TwoDifferentLengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"),
        Refused("DifferentLengthsInOneField", "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello!"),
        ProtocolCase{"LengthRepeated",
                     once("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5, 5\r\n\r\nhello"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "hello",
                     0,
                     1,
                     {}},
        Refused("LengthBesideNoNumber", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: five\r\n\r\nhello"),
        Refused("NegativeLength", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello"),
        Refused("LengthTooLargeToHold", "HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\nhello"),
        ProtocolCase{"LargestLengthIsALength",
                     once("HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\nhello"),
                     {},
                     "1.0",
                     false,
                     404,
                     404,
                     "hello",
                     httperrIncomplete,
                     1,
                     {}},
        Refused("LengthWithSign", "HTTP/1.0 200 OK\r\nContent-Length: +5\r\n\r\nhello"),
        Refused("LengthInHexadecimal", "HTTP/1.0 200 OK\r\nContent-Length: 0x5\r\n\r\nhello"),
        Refused("LengthOfTwoNumbers", "HTTP/1.0 200 OK\r\nContent-Length: 5 5\r\n\r\nhello"),
        // Only blanks surround a value; no NUL belongs in a header at all.
        Refused("LengthFollowedByNul", "HTTP/1.0 200 OK\r\nContent-Length: 5\0\r\n\r\nhello"s),
        Refused("LengthFollowedByAControlByte", "HTTP/1.0 200 OK\r\nContent-Length: 5\v\r\n\r\nhello"),
        Refused("NulInAnotherField", "HTTP/1.0 200 OK\r\nX-Note: a\0b\r\nContent-Length: 5\r\n\r\nhello"s),
        // A field folded onto the next line is one field (never a reason to read to the close).
        ProtocolCase{"LengthFoldedOntoTheNextLine",
                     once("HTTP/1.1 200 OK\r\nContent-Length:\r\n 5\r\n\r\nhelloXYZ", End::Hold),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "hello",
                     0,
                     1,
                     {}},
        ProtocolCase{
            "FoldsWithTabsAndOfAnotherField",
            once("HTTP/1.1 200 OK\r\nX-Note: a\r\n\tb\r\nContent-Length:\r\n\t\r\n\t5\r\n\r\nhelloXYZ", End::Hold),
            {},
            "1.0",
            false,
            0,
            200,
            "hello",
            0,
            1,
            {}},
        ProtocolCase{"ChunksOverruleLengths",
                     once("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 1\r\nContent-Length: 2\r\n"
                          "\r\n2\r\nok\r\n0\r\n\r\n",
                          End::Hold),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     1,
                     {}},
        ProtocolCase{"NoBodyAnswerIgnoresLengths",
                     once("HTTP/1.1 304 Not Modified\r\nContent-Length: -1\r\n\r\n", End::Hold),
                     {},
                     "1.0",
                     false,
                     0,
                     304,
                     "",
                     0,
                     1,
                     {}},
        // An answer whose header the connection ends is no answer
        ProtocolCase{"ClosedAfterAHeaderLine",
                     once("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n"),
                     {},
                     "1.0",
                     false,
                     404,
                     404,
                     "",
                     httperrIncomplete,
                     1,
                     {}},
        ProtocolCase{"ClosedInsideAHeaderLine",
                     once("HTTP/1.0 200 OK\r\nContent-Len"),
                     {},
                     "1.0",
                     false,
                     404,
                     404,
                     "",
                     httperrIncomplete,
                     1,
                     {}},
        // Status codes are three digits
        Refused("StatusOfFourDigits", "HTTP/1.0 2000 OK\r\nContent-Length: 2\r\n\r\nok"),
        Refused("StatusWithASign", "HTTP/1.0 -200 OK\r\nContent-Length: 2\r\n\r\nok"),
        Refused("StatusWithoutBlankBeforeIt", "HTTP/1.1200 OK\r\nContent-Length: 2\r\n\r\nok"),
        // Interim answers, their fields included, are passed over
        ProtocolCase{
            "EveryInterimAnswerPassedOver",
            once("HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x.css>; rel=preload\r\n"
                 "Location: /elsewhere\r\nContent-Length: 7\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
            {},
            "1.0",
            false,
            0,
            200,
            "ok",
            0,
            1,
            {}},
        // Transfer codings
        Refused("TransferCodingNotUnderstood",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
        Refused("TransferCodingsInTwoFields",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello"
                "\r\n0\r\n\r\n"),
        ProtocolCase{"ChunkedInCapitals",
                     once("HTTP/1.1 200 OK\r\nTransfer-Encoding:  Chunked \r\n\r\n5\r\nhello\r\n0\r\n\r\n", End::Hold),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "hello",
                     0,
                     1,
                     {}},
        ProtocolCase{"StatusWithoutReason",
                     once("HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     1,
                     {}},
        // Chunks
        Refused("ChunkNotFollowedByCrLf",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXY\r\n0\r\n\r\n", End::Hold, "hello"),
        Refused("ChunkFollowedByLfAlone", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\n0\r\n\r\n",
                End::Hold, "hello"),
        Refused("ChunkDataEndsWithoutCr", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX\n0\r\n\r\n",
                End::Hold, "abc"),
        Refused("ChunkDataEndsWithoutLf", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\rX0\r\n\r\n",
                End::Hold, "abc"),
        Refused("ChunkSizeLineCrFollowedByAnotherByte",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\rXhello\r\n0\r\n\r\n", End::Hold),
        Refused("LastChunkSizeWithJunk",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0zz\r\n\r\n", End::Hold, "hello"),
        Refused("ChunkSizeInHexNotation",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n0\r\n\r\n", End::Hold),
        ProtocolCase{"ChunkSizeWithBlanksBeforeItsExtension",
                     once("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5 \t; a=\"b c\"\r\nhello\r\n0\r\n\r\n",
                          End::Hold),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "hello",
                     0,
                     1,
                     {}},
        ProtocolCase{
            "ChunkEndSplitBetweenReads",
            {{Answer{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r", "\n0\r\n\r\n"}, End::Hold}}},
            {},
            "1.0",
            false,
            0,
            200,
            "hello",
            0,
            1,
            {}},
        // Relocation
        ProtocolCase{"NetworkPathGoesToThatServer",
                     movedThenOk("//{other}/x/../new.bin"),
                     once(kOk),
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     1,
                     {"GET /dir/file.bin ", "GET /new.bin HTTP/1.0\r\n"}},
        ProtocolCase{"DotSegmentsRemoved",
                     movedThenOk("/../x/../y"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /y HTTP/1.0\r\n"}},
        ProtocolCase{"RelativeWithDotSegments",
                     movedThenOk("../up/./a/../b.bin?q=/../x"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /up/b.bin?q=/../x HTTP/1.0\r\n"}},
        ProtocolCase{"AbsoluteWithDotSegments",
                     movedThenOk("http://{self}/a/./b/../c/.."),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /a/ HTTP/1.0\r\n"}},
        ProtocolCase{"QueryAloneKeepsTheDocument",
                     movedThenOk("?v=2"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /dir/file.bin?v=2 HTTP/1.0\r\n"}},
        ProtocolCase{"LocationWithABlank",
                     movedThenOk("/who le"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /who%20le HTTP/1.0\r\n"}},
        ProtocolCase{"RelativeLocationWithControlAndEightBitBytes",
                     movedThenOk("a\tb c/\xC5\xBC.bin"),
                     {},
                     "1.0",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /dir/a%09b%20c/%C5%BC.bin HTTP/1.0\r\n"}},
        ProtocolCase{"RelocationToIpv6Literal",
                     once("HTTP/1.0 302 Found\r\nLocation: http://[::1]:8080/x\r\n\r\n"),
                     {},
                     "1.0",
                     false,
                     404,
                     404,
                     "",
                     httperrUnsupportedAddress,
                     1,
                     {}},
        // A host no server is named by never reaches a request, direct or
        // through a proxy (whose request line would carry it).
        ProtocolCase{"RelocationToAHostWithABlank",
                     once("HTTP/1.0 302 Found\r\nLocation: http://who le/x\r\n\r\n"),
                     {},
                     "1.0",
                     false,
                     404,
                     404,
                     "",
                     httperrBadAddress,
                     1,
                     {}},
        ProtocolCase{"RelocationToAHostWithATabAndEightBitBytes",
                     once("HTTP/1.0 302 Found\r\nLocation: http://a\tb.\xC5\xBC/x\r\n\r\n"),
                     {},
                     "1.0",
                     false,
                     404,
                     404,
                     "",
                     httperrBadAddress,
                     1,
                     {}},
        RelocationRefused("RelocationToAHostWithABlankThroughAProxy", "http://who le/x", httperrBadAddress, true),
        // A port is a number alone, whatever the socket would make of the rest.
        RelocationRefused("RelocationToAPortWithTrailingText", "http://{self}x/x", httperrBadPort),
        RelocationRefused("RelocationToAPortBeyond16Bits", "http://127.0.0.1:65616/x", httperrBadPort),
        RelocationRefused("RelocationToAPortWithTrailingTextThroughAProxy", "http://files.invalid:80x/x",
                          httperrBadPort, true),
        // Digest
        ProtocolCase{"DigestQuotedStringsWithEscapes",
                     {{Answer{{"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\\\"x\", "
                               "nonce=\"n\\\\1\"\r\n\r\n"}}},
                      {Answer{{kOk}}}},
                     {},
                     "1.0",
                     true,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ",
                      "\r\nAuthorization: Digest username=\"jan\", realm=\"r\\\"x\", nonce=\"n\\\\1\", "
                      "uri=\"/dir/file.bin\", response=\"16aeae7cc0f1fd05e2884c3df151f44a\"\r\n"}},
        // Kept connections the server ends without a word
        ProtocolCase{"KeptConnectionClosedAfterAnswer",
                     {{Answer{{"HTTP/1.1 302 Found\r\nLocation: /new.bin\r\nContent-Length: 0\r\n\r\n"}, End::Close}},
                      {Answer{{kOk}, End::Hold}}},
                     {},
                     "1.1",
                     false,
                     0,
                     200,
                     "ok",
                     0,
                     2,
                     {"GET /dir/file.bin ", "GET /new.bin HTTP/1.1\r\n"}},
        ProtocolCase{
            "KeptConnectionClosedWhenTheRequestCame",
            {{Answer{{"HTTP/1.1 302 Found\r\nLocation: /new.bin\r\nContent-Length: 3\r\n\r\nold"}, End::KeepAlive},
              Answer{{}, End::Close}},
             {Answer{{kOk}, End::Hold}}},
            {},
            "1.1",
            false,
            0,
            200,
            "ok",
            0,
            2,
            {"GET /dir/file.bin ", "GET /new.bin HTTP/1.1\r\n", "GET /new.bin HTTP/1.1\r\n"}},
        ProtocolCase{
            "KeptConnectionResetWhenTheRequestCame",
            {{Answer{{"HTTP/1.1 302 Found\r\nLocation: /new.bin\r\n\r\n"}, End::KeepAlive}, Answer{{}, End::Reset}},
             {Answer{{kOk}, End::Hold}}},
            {},
            "1.1",
            false,
            0,
            200,
            "ok",
            0,
            2,
            {}},
        // Once part of the answer has come, a close is the answer's end, never a reason to ask again.
        ProtocolCase{"KeptConnectionClosedInTheAnswer",
                     {{Answer{{"HTTP/1.1 302 Found\r\nLocation: /new.bin\r\n\r\n"}, End::KeepAlive},
                       Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, End::Close}}},
                     {},
                     "1.1",
                     false,
                     404,
                     404,
                     "abc",
                     httperrIncomplete,
                     1,
                     {}},
        ProtocolCase{"NewConnectionClosedIsNotAskedAgain",
                     {{Answer{{}, End::Close}}},
                     {},
                     "1.1",
                     false,
                     404,
                     404,
                     "",
                     httperrBadResponse,
                     1,
                     {}}),
    [](const testing::TestParamInfo<ProtocolCase>& i) { return std::string(i.param.name); });

// The first connection's second answer is a close with no bytes, so the second request has to
// notice the dead kept connection and reconnect, which gives two connections.
TEST(HttpClient, NextRequestAfterTheServerClosedTheKeptConnection)
{
    // The server says nothing of closing; the second request finds the connection gone.
    HttpScriptServer server(
        {{Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none"}, End::KeepAlive}, Answer{{}, End::Close}},
         {Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo"}, End::Hold}}});
    Client cl;
    cl.http.SetRequestVer("1.1");
    EXPECT_EQ(cl.get(server.url("/1")), 0) << cl.message;
    EXPECT_EQ(cl.get(server.url("/2")), 0) << cl.message;
    EXPECT_EQ(cl.received(), "onetwo");
    EXPECT_EQ(server.connections(), 2);
    EXPECT_TRUE(cl.http.DocumentComplete());
}

// The POST goes to a kept connection that resets without replying. It is retried on a new
// connection, giving three requests in all: GET, the lost POST and the retried POST.
TEST(HttpClient, PostAskedAgainSendsTheWholeBodyOnce)
{
    HttpScriptServer server(
        {{Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none"}, End::KeepAlive}, Answer{{}, End::Reset}},
         {Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone"}, End::Hold}}});
    Client cl;
    cl.http.SetRequestVer("1.1");
    EXPECT_EQ(cl.get(server.url("/1")), 0) << cl.message;
    QByteArray payload;
    for (int i = 0; i < 30000; ++i)
        payload.append(static_cast<char>('a' + i % 26));
    QBuffer send(&payload);
    send.open(QIODevice::ReadOnly);
    cl.http.SendStream = &send;
    cl.http.URL = server.url("/post");
    cl.http.Post();
    EXPECT_EQ(cl.received(), "onedone");
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    // The retried request carries the payload exactly once, and SentCount is 30000, not 60000, so
    // the bytes sent on the lost attempt are not counted.
    EXPECT_EQ(reqs[2].substr(reqs[2].find("\r\n\r\n") + 4), payload.toStdString());
    EXPECT_EQ(cl.http.SentCount, 30000);
}

TEST(HttpClient, Ipv6AddressesAreRefusedClearly)
{
    // Three forms of a bracketed IPv6 host (plain, with a port, and with user information) are all
    // refused before any connection, with the same message and httperrUnsupportedAddress.
    for (const char* url : {"http://[::1]/x", "http://[::1]:8080/x", "http://user:pw@[fe80::1]/WG2Akt.bin"}) {
        Client cl;
        EXPECT_EQ(cl.get(url), 404) << url;
        EXPECT_EQ(cl.message, "IPv6 addresses are not supported") << url;
        EXPECT_EQ(cl.http.RequestDoneError(), httperrUnsupportedAddress) << url;
    }
}

} // namespace
