// The HTTP client against nginx and tinyproxy on loopback: documents arrive
// whole and byte-identical, slowly or fast, after relocations between two
// addresses and through a proxy.
#include "http_fetch.h"
#include "http_peer.h"
#include "http_script_server.h"

#include "update/net/net_http_client.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts one nginx for the whole suite and puts every test file before the first test runs; ok
// records whether the start and all the writes succeeded, and every test checks it in SetUp.
class NginxTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        nginx = new httppeer::Nginx;
        ok = nginx->start();
        if (!ok)
            return;
        // Sizes sit on edges: nothing, one byte, 8192 and one past it, and over 3 MiB with 17
        // bytes left over. Each random file has its own seed, so no two are alike.
        files = {{"file.bin", httppeer::randomBytes(3 * 1024 * 1024 + 17, 1)},
                 {"empty.bin", QByteArray()},
                 {"one.bin", QByteArray("x")},
                 {"8192.bin", httppeer::randomBytes(8192, 2)},
                 {"8193.bin", httppeer::randomBytes(8193, 3)},
                 {"slow/file.bin", httppeer::randomBytes(1200 * 1024, 4)},
                 {"text/page.txt", QByteArray(200000, 'q')},
                 {"gz/page.txt", QByteArray(100000, 'z')}};
        // Once a write fails, ok stays false and the short circuit skips every further write.
        for (const auto& [name, data] : files)
            ok = ok && nginx->put("www/" + name, data);
        // The target of /moved, served only from the second address.
        ok = ok && nginx->put("www2/other.bin", httppeer::randomBytes(100000, 5));
    }
    static void TearDownTestSuite()
    {
        delete nginx;
        nginx = nullptr;
    }
    // A missing nginx skips the test; an installed nginx that did not start fails it and shows
    // nginx's own output.
    void SetUp() override
    {
        if (httppeer::findProgram(QStringLiteral("nginx")).isEmpty())
            GTEST_SKIP() << "nginx is not installed";
        ASSERT_TRUE(ok) << "nginx did not start: " << nginx->output().toStdString();
    }
    // Reads the reference copy straight from nginx's folder. A file that cannot be read gives a
    // marker text instead of an empty array, so it cannot silently equal an empty body.
    static QByteArray served(const std::string& rel)
    {
        QFile f(nginx->path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Shared by every test of the suite and deleted in TearDownTestSuite, which stops nginx and
    // removes its folder.
    static inline httppeer::Nginx* nginx = nullptr;
    static inline bool ok = false;
    static inline std::vector<std::pair<std::string, QByteArray>> files;
};

struct Fetch : MemoryClient
{
    // Sets the URL and the HTTP version of the request; the version defaults to 1.0.
    explicit Fetch(const std::string& url, const std::string& version = "1.0")
    {
        http.URL = url;
        http.SetRequestVer(version);
    }
    // get sets the URL again from the same value, so a Fetch runs as it was constructed.
    int run() { return get(std::string(http.URL)); }
};

// Each parameter is a file name under www/ and the HTTP version to ask with.
class NginxFiles : public NginxTest, public testing::WithParamInterface<std::pair<const char*, const char*>>
{
};

TEST_P(NginxFiles, ArriveWholeAndIdentical)
{
    const auto [name, version] = GetParam();
    Fetch f(nginx->url(std::string("/") + name), version);
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_TRUE(f.http.DocumentComplete());
    EXPECT_EQ(f.http.StatusCode, 200);
    EXPECT_TRUE(f.body.data() == served(std::string("www/") + name)) << name << " size " << f.body.size();
}

INSTANTIATE_TEST_SUITE_P(Http, NginxFiles,
                         testing::Values(std::pair{"file.bin", "1.0"}, std::pair{"file.bin", "1.1"},
                                         std::pair{"empty.bin", "1.0"}, std::pair{"one.bin", "1.0"},
                                         std::pair{"8192.bin", "1.0"}, std::pair{"8193.bin", "1.1"},
                                         // nginx sends these chunked to an HTTP/1.1 request.
                                         std::pair{"text/page.txt", "1.1"}, std::pair{"text/page.txt", "1.0"}),
                         [](const auto& i) {
                             // Test names may hold only letters, digits and underscores: file.bin
                             // with 1.0 becomes file_bin_1_0.
                             std::string n = std::string(i.param.first) + "_" + i.param.second;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST_F(NginxTest, SlowBodyOutlastsTheTimeoutAndArrivesWhole)
{
    // 1200 KB at 256 KB/s: more than four seconds, with a time-out of two, so
    // only a pause of two seconds on a busy machine would end it early.
    Fetch f(nginx->url("/slow/file.bin"));
    f.http.Timeout = 2;
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_TRUE(f.http.DocumentComplete());
    EXPECT_TRUE(f.body.data() == served("www/slow/file.bin"));
}

TEST_F(NginxTest, IntoAFileThroughDocBegin)
{
    QTemporaryDir dir;
    QFile out(dir.path() + QStringLiteral("/WG2Akt.bin"));
    Fetch f(nginx->url("/file.bin"));
    // No stream at first: the bytes reach the file only because OnDocBegin opens it and hands it
    // to the client.
    f.http.RcvdStream = nullptr;
    f.http.OnDocBegin = [&](THttpClient* c) {
        out.open(QIODevice::WriteOnly);
        c->RcvdStream = &out;
    };
    EXPECT_EQ(f.run(), 0) << f.message;
    // Closed and reopened for reading, so the written bytes are read back from the start.
    out.close();
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll() == served("www/file.bin"));
}

TEST_F(NginxTest, RelocationToTheOtherAddress)
{
    Fetch f(nginx->url("/moved"));
    std::vector<std::string> seen;
    f.http.OnLocationChange = [&](THttpClient* c) { seen.push_back(c->Location); };
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_TRUE(f.http.DocumentComplete());
    // nginx's own page of the 301 is not kept in front of the document.
    EXPECT_TRUE(f.body.data() == served("www2/other.bin"));
    // DocName comes from the final URL, not from the one asked for.
    EXPECT_EQ(f.http.DocName, "other.bin");
    EXPECT_EQ(seen, std::vector<std::string>{nginx->url("/other.bin", "127.0.0.2")});
}

TEST_F(NginxTest, RelocationThereAndBack)
{
    Fetch f(nginx->url("/around"));
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_TRUE(f.body.data() == served("www/file.bin"));
    EXPECT_EQ(f.http.Location, nginx->url("/file.bin"));
    EXPECT_EQ(f.http.LocationChangeCurCount(), 4);
}

TEST_F(NginxTest, TooManyRelocationsEndWithTheLastAnswer)
{
    // /around needs two relocations to reach a document, so with room for one the client stops at
    // the second 302 and still returns 0.
    Fetch f(nginx->url("/around"));
    f.http.LocationChangeMaxCount = 1;
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_EQ(f.http.StatusCode, 302);
    EXPECT_FALSE(f.http.DocumentComplete());
}

TEST_F(NginxTest, MissingFileRaisesNotFoundAfterItsPage)
{
    Fetch f(nginx->url("/nothing-here.bin"));
    int docs = 0;
    // Counts ended documents: nginx's error page is stored as one document before the 404 is
    // raised.
    f.http.OnDocEnd = [&](THttpClient*) { ++docs; };
    EXPECT_EQ(f.run(), 404);
    // message is the reason phrase of the status line.
    EXPECT_EQ(f.message, "Not Found");
    EXPECT_EQ(docs, 1);
    EXPECT_TRUE(f.body.data().contains("404 Not Found"));
}

TEST_F(NginxTest, TinyproxyPassesTheDocumentWhole)
{
    if (httppeer::findProgram(QStringLiteral("tinyproxy")).isEmpty())
        GTEST_SKIP() << "tinyproxy is not installed";
    // A proxy of its own for this test, stopped when the test ends.
    httppeer::Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << proxy.output().toStdString();
    for (const char* path : {"/file.bin", "/moved"}) {
        Fetch f(nginx->url(path));
        // Proxy and port send the request through tinyproxy while the URL still names nginx; for
        // /moved the relocation goes through the proxy too.
        f.http.Proxy = "127.0.0.1";
        f.http.ProxyPort = std::to_string(proxy.port());
        EXPECT_EQ(f.run(), 0) << path << ": " << f.message;
        EXPECT_TRUE(f.http.DocumentComplete()) << path;
        EXPECT_TRUE(f.body.data() == served(std::string(path) == "/moved" ? "www2/other.bin" : "www/file.bin")) << path;
    }
}

// What curl fetches, following relocations; "<curl failed>" when it could not.
QByteArray curlFetch(const std::string& url, const std::string& version, int proxyPort = 0)
{
    // -s keeps curl quiet and -L makes it follow relocations as the client does; the version flag
    // matches the version the client asks with.
    QStringList args{QStringLiteral("-s"), QStringLiteral("-L"),
                     version == "1.0" ? QStringLiteral("--http1.0") : QStringLiteral("--http1.1")};
    // Never a proxy from the environment: only the one the test names.
    args << QStringLiteral("-x") << (proxyPort ? QStringLiteral("http://127.0.0.1:%1").arg(proxyPort) : QString());
    args << QString::fromStdString(url);
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    // Waits up to sixty seconds; a curl that could not start, did not finish or exited with an
    // error gives the marker instead of partial output.
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
        return "<curl failed>";
    return curl.readAllStandardOutput();
}

// tinyproxy closes after every answer without saying so: a relocation under
// HTTP/1.1 then finds the kept connection gone and must go on a new one.
TEST_F(NginxTest, TinyproxyRelocationsEqualWhatCurlFetches)
{
    if (httppeer::findProgram(QStringLiteral("tinyproxy")).isEmpty()
        || httppeer::findProgram(QStringLiteral("curl")).isEmpty())
        GTEST_SKIP() << "tinyproxy or curl is not installed";
    httppeer::Tinyproxy proxy;
    ASSERT_TRUE(proxy.start()) << proxy.output().toStdString();
    // Each path under each version: /moved relocates once, /around twice, and 8193.bin is fetched
    // directly.
    for (const char* version : {"1.1", "1.0"})
        for (const char* path : {"/moved", "/around", "/8193.bin"}) {
            Fetch f(nginx->url(path), version);
            f.http.Proxy = "127.0.0.1";
            f.http.ProxyPort = std::to_string(proxy.port());
            EXPECT_EQ(f.run(), 0) << path << " " << version << ": " << f.message;
            EXPECT_TRUE(f.http.DocumentComplete()) << path << " " << version;
            const QByteArray fromCurl = curlFetch(nginx->url(path), version, proxy.port());
            EXPECT_TRUE(f.body.data() == fromCurl)
                << path << " " << version << ": " << f.body.size() << " bytes, curl " << fromCurl.size();
            // The marker curl gives on failure is far shorter than 1000 bytes, so this check fails
            // whenever curl itself fetched nothing.
            EXPECT_GT(fromCurl.size(), 1000) << path;
        }
}

// A server that ends every kept connection without a word, after its answer
// or when the next request comes: relocations and a second request arrive as
// curl fetches them.
TEST(HttpPeer, ClosingServerEqualsWhatCurlFetches)
{
    if (httppeer::findProgram(QStringLiteral("curl")).isEmpty())
        GTEST_SKIP() << "curl is not installed";
    using Answer = HttpScriptServer::Answer;
    using End = HttpScriptServer::End;
    // 20000 random bytes, matching the Content-Length of the 200 answer.
    const std::string doc = httppeer::randomBytes(20000, 7).toStdString();
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n" + doc;
    // The relative Location with a dot segment must be resolved by the client the way curl
    // resolves it; the request lines compared below show whether it was.
    const std::string moved = "HTTP/1.1 302 Found\r\nLocation: /a/../doc.bin\r\nContent-Length: 0\r\n\r\n";
    const std::vector<std::vector<std::vector<Answer>>> scripts = {
        {{Answer{{moved}, End::Close}}, {Answer{{ok}, End::Close}}},
        {{Answer{{moved}, End::KeepAlive}, Answer{{}, End::Close}}, {Answer{{ok}, End::Close}}},
        {{Answer{{moved}, End::KeepAlive}, Answer{{}, End::Reset}}, {Answer{{ok}, End::Close}}},
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        // Two servers on the same script, one for the client and one for curl, so each meets the
        // script from its start.
        HttpScriptServer ours(scripts[i]);
        HttpScriptServer theirs(scripts[i]);
        MemoryClient c;
        // HTTP/1.1 lets the client keep a connection, which is what the scripts then end without
        // warning.
        c.http.SetRequestVer("1.1");
        EXPECT_EQ(c.get(ours.url("/start.bin")), 0) << "script " << i << ": " << c.message;
        EXPECT_TRUE(c.http.DocumentComplete()) << "script " << i;
        const QByteArray fromCurl = curlFetch(theirs.url("/start.bin"), "1.1");
        EXPECT_TRUE(c.body.data() == fromCurl)
            << "script " << i << ": " << c.body.size() << " bytes, curl " << fromCurl.size();
        // Also checked against the document itself, so the client and curl cannot pass by agreeing
        // on a wrong body.
        EXPECT_TRUE(fromCurl.toStdString() == doc) << "script " << i;
        // Both asked for the same places.
        const auto a = ours.requests(), b = theirs.requests();
        ASSERT_EQ(a.size(), b.size()) << "script " << i;
        for (size_t r = 0; r < a.size(); ++r)
            EXPECT_EQ(a[r].substr(0, a[r].find("\r\n")), b[r].substr(0, b[r].find("\r\n"))) << "script " << i;
    }
}

// Only "identity" is known: a coding the server chose anyway is stored as it came.
TEST_F(NginxTest, UnknownContentCodingIsStoredAsReceived)
{
    Fetch f(nginx->url("/gz/page.txt"));
    // Content coding is enabled and gzip is asked for in an added header line: nginx compresses,
    // and the client keeps the bytes as they came.
    f.http.SetOptions(httpoEnableContentCoding);
    f.http.OnBeforeHeaderSend = [](THttpClient*, const std::string&, std::vector<std::string>& lines) {
        lines.push_back("Accept-Encoding: gzip");
    };
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_EQ(f.http.ContentEncoding, "gzip");
    EXPECT_TRUE(f.http.DocumentComplete());
    QProcess gunzip;
    // gzip -dc reads the stored body on standard input and writes it decompressed, and that output
    // must equal the file on disk.
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    ASSERT_TRUE(gunzip.waitForStarted());
    gunzip.write(f.body.data());
    gunzip.closeWriteChannel();
    ASSERT_TRUE(gunzip.waitForFinished());
    EXPECT_TRUE(gunzip.readAllStandardOutput() == served("www/gz/page.txt"));
}

TEST_F(NginxTest, NextRequestStartedWhenTheLastEnds)
{
    THttpClient http;
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    http.RcvdStream = &body;
    std::vector<int> done;
    // The first completion starts the second request from inside its own callback, as soon as the
    // first has ended.
    http.OnRequestDone = [&](THttpClient* c, THttpRequest, int e) {
        done.push_back(e);
        if (done.size() == 1) {
            c->URL = nginx->url("/8193.bin");
            c->GetAsync();
        }
    };
    http.URL = nginx->url("/8192.bin");
    http.GetAsync();
    // Runs the event loop for up to ten seconds until both completions have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 10000));
    // A further 50 ms lets any extra completion show up before done is checked for exactly two
    // entries.
    QTest::qWait(50);
    EXPECT_EQ(done, (std::vector<int>{0, 0}));
    EXPECT_EQ(http.State(), httpReady);
    // Both bodies land in the one buffer, in order, since it is never reset between the requests.
    EXPECT_TRUE(body.data() == served("www/8192.bin") + served("www/8193.bin"));
}

TEST_F(NginxTest, ThroughSocks5WithUserAndPassword)
{
    if (httppeer::findProgram(QStringLiteral("microsocks")).isEmpty())
        GTEST_SKIP() << "microsocks is not installed";
    httppeer::Microsocks socks;
    ASSERT_TRUE(socks.start("jan", "tajne")) << socks.output().toStdString();
    Fetch f(nginx->url("/file.bin"));
    // Server, port, level 5 and user-and-password authentication send the connection through
    // microsocks; OnSocksConnected receives 0 when the SOCKS connection was made.
    f.http.SocksServer = "127.0.0.1";
    f.http.SocksPort = std::to_string(socks.port());
    f.http.SocksLevel = "5";
    f.http.SocksAuthentication = socksAuthenticateUsercode;
    f.http.SocksUsercode = "jan";
    f.http.SocksPassword = "tajne";
    int socksConnected = -1;
    f.http.OnSocksConnected = [&](THttpClient*, int e) { socksConnected = e; };
    EXPECT_EQ(f.run(), 0) << f.message;
    EXPECT_EQ(socksConnected, 0);
    EXPECT_TRUE(f.http.DocumentComplete());
    EXPECT_TRUE(f.body.data() == served("www/file.bin"));
}

TEST_F(NginxTest, WrongSocksPasswordFailsTheRequest)
{
    if (httppeer::findProgram(QStringLiteral("microsocks")).isEmpty())
        GTEST_SKIP() << "microsocks is not installed";
    httppeer::Microsocks socks;
    ASSERT_TRUE(socks.start("jan", "tajne")) << socks.output().toStdString();
    Fetch f(nginx->url("/file.bin"));
    // The five-second time-out bounds the wait once the proxy has refused the password.
    f.http.Timeout = 5;
    f.http.SocksServer = "127.0.0.1";
    f.http.SocksPort = std::to_string(socks.port());
    f.http.SocksAuthentication = socksAuthenticateUsercode;
    f.http.SocksUsercode = "jan";
    f.http.SocksPassword = "zle";
    EXPECT_EQ(f.run(), 404);
    // With the password refused, no answer reaches the client: no document completes and nothing
    // is written to the buffer.
    EXPECT_FALSE(f.http.DocumentComplete());
    EXPECT_EQ(f.body.size(), 0);
}

} // namespace
