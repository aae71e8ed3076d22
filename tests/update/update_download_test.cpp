// The update fetched over HTTP from real servers on loopback: nginx serving
// a good, a cut, a wrong and a relocated update file, and a scripted server
// that ends the connection short of its length or resets it. Only the good
// ones leave a new version beside the program; every other one leaves the
// program folder as it was.
#include "update/http_download.h"
#include "update/net/full_speed_server.h"
#include "update/net/http_peer.h"
#include "update/net/net_http_client.h"
#include "update/self_update.h"
#include "update/update_server.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using updtest::ReadFile;

const QByteArray kOldProgram = "#!/bin/sh\necho stary\n";

// One answer, then the connection ends: cut short of its length, or reset.
class ScriptedServer
{
public:
    bool start(const QByteArray& body, bool reset)
    {
        port_ = httppeer::freePort();
        const QString script
            = QStringLiteral(
                  "import socket, struct, sys\n"
                  "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                  "s.bind(('127.0.0.1', %1)); s.listen(1)\n"
                  "body = sys.stdin.buffer.read()\n"
                  "while True:\n"
                  "    c, _ = s.accept()\n"
                  "    req = b''\n"
                  "    while b'\\r\\n\\r\\n' not in req:\n"
                  "        more = c.recv(4096)\n"
                  "        if not more:\n"
                  "            break\n"
                  "        req += more\n"
                  "    if b'\\r\\n\\r\\n' in req:\n"
                  "        break\n"
                  "    c.close()  # the test's check that the port listens\n"
                  "c.sendall(b'HTTP/1.0 200 OK\\r\\nContent-Length: %d\\r\\n\\r\\n' % (2 * len(body)) + body)\n"
                  "if %2:\n"
                  "    c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))\n"
                  "c.close()\n")
                  .arg(port_)
                  .arg(reset ? 1 : 0);
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
        if (!proc_.waitForStarted())
            return false;
        proc_.write(body);
        proc_.closeWriteChannel();
        // Serving, and by this server: a peer that could not bind ends first.
        return loopback::WaitServing(proc_, port_, 60000);
    }
    ~ScriptedServer()
    {
        proc_.kill();
        proc_.waitForFinished();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    int port_ = 0;
    QProcess proc_;
};

class UpdateOverHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        good = updtest::Bzip2(ReadFile(QStringLiteral(FAKE_WIRGO)));
        write("wirgo", kOldProgram);
        write("wirgo.ini", "[ustawienia]\n");
        write("WG2Akt.bin", good.left(10)); // an earlier download, never used
    }
    void TearDown() override { qunsetenv("WIRGO_SERWER_AKTUALIZACJI"); }
    void write(const char* name, const QByteArray& data)
    {
        QFile f(program.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray read(const char* name) { return ReadFile(program.filePath(QString::fromLatin1(name))); }
    // The update from `server`; empty when it went through, else the message.
    std::string Update(const QString& server)
    {
        qputenv("WIRGO_SERWER_AKTUALIZACJI", server.toUtf8());
        upd::PobieranieHttp http;
        try {
            upd::AktualizujZSieci(http, program.path());
            return {};
        } catch (const upd::EAktualizacja& e) {
            return e.what();
        }
    }
    void ExpectUntouched()
    {
        EXPECT_EQ(read("wirgo"), kOldProgram);
        EXPECT_EQ(read("wirgo.ini"), QByteArray("[ustawienia]\n"));
        EXPECT_EQ(read("WG2Akt.bin"), good.left(10));
        EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("WG2Akt.bin"), QStringLiteral("wirgo"), QStringLiteral("wirgo.ini")}));
    }

    QTemporaryDir program;
    QByteArray good;
};

TEST_F(UpdateOverHttp, FromNginx)
{
    updtest::UpdateServer nginx;
    ASSERT_TRUE(nginx.start(good));
    struct Case
    {
        const char* prefix;
        const char* message; // empty: the update goes through
    };
    for (const Case& c : {Case{"uciety", "jest niekompletny"}, Case{"zly", "nie zawiera programu"}, Case{"brak", "404"},
                          Case{"inny", "innego pliku"}, Case{"petla", "302"}}) {
        const std::string m = Update(nginx.base(c.prefix));
        EXPECT_NE(m.find(c.message), std::string::npos) << c.prefix << ": " << m;
        EXPECT_NE(m.find("Program nie zosta\xB3 zmieniony."), std::string::npos) << c.prefix << ": " << m;
        ExpectUntouched();
    }
    for (const char* prefix : {"dobry", "lustro"}) {
        EXPECT_EQ(Update(nginx.base(prefix)), "") << prefix;
        EXPECT_EQ(read("TMP/wirgo"), ReadFile(QStringLiteral(FAKE_WIRGO))) << prefix;
        EXPECT_EQ(read("WG2Akt.bin"), good) << prefix;
        EXPECT_EQ(read("wirgo"), kOldProgram);
        EXPECT_EQ(read("wirgo.ini"), QByteArray("[ustawienia]\n"));
        EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("WG2Akt.bin.part"))));
        QDir(program.filePath(QStringLiteral("TMP"))).removeRecursively();
        write("WG2Akt.bin", good.left(10));
    }
}

class UpdateOverHttpCut : public UpdateOverHttp, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UpdateOverHttpCut, ConnectionEndingShortOfItsLengthInstallsNothing)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start(good, GetParam()));
    const std::string m = Update(server.base());
    EXPECT_NE(m.find(GetParam() ? "Pobieranie aktualizacji nie powiod\xB3o si\xEA: " : "przerwane po "),
              std::string::npos)
        << m;
    ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Ends, UpdateOverHttpCut, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "Reset" : "Closed"); });

} // namespace

namespace {

TEST_F(UpdateOverHttp, NoServerListening)
{
    const std::string m = Update(QStringLiteral("http://127.0.0.1:%1").arg(httppeer::freePort()));
    EXPECT_NE(m.find("Pobieranie aktualizacji nie powiod\xB3o si\xEA: Connection refused"), std::string::npos) << m;
    ExpectUntouched();
}

} // namespace

namespace {

// A server that streams its answer for as long as the client reads: a body
// of one byte a second, or an endless one, with or without a length, or
// endless framing around it. `filler` is what it sends endlessly after
// `header` (a Python bytes literal's text).
class StreamingServer
{
public:
    bool start(const char* header, int bytesPerTick, double tick, const char* filler = "\\0")
    {
        port_ = httppeer::freePort();
        const QString script = QStringLiteral("import socket, time\n"
                                              "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, "
                                              "socket.SO_REUSEADDR, 1)\n"
                                              "s.bind(('127.0.0.1', %1)); s.listen(1)\n"
                                              "while True:\n"
                                              "    c, _ = s.accept()\n"
                                              "    req = b''\n"
                                              "    while b'\\r\\n\\r\\n' not in req:\n"
                                              "        more = c.recv(4096)\n"
                                              "        if not more:\n"
                                              "            break\n"
                                              "        req += more\n"
                                              "    if b'\\r\\n\\r\\n' in req:\n"
                                              "        break\n"
                                              "    c.close()\n"
                                              "c.sendall(b'%2')\n"
                                              "try:\n"
                                              "    while True:\n"
                                              "        c.sendall(b'%5' * %3)\n"
                                              "        time.sleep(%4)\n"
                                              "except OSError:\n"
                                              "    pass\n")
                                   .arg(port_)
                                   .arg(QString::fromLatin1(header))
                                   .arg(bytesPerTick)
                                   .arg(tick)
                                   .arg(QString::fromLatin1(filler));
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
        if (!proc_.waitForStarted())
            return false;
        // Serving, and by this server: a peer that could not bind ends first.
        return loopback::WaitServing(proc_, port_, 60000);
    }
    ~StreamingServer()
    {
        proc_.kill();
        proc_.waitForFinished();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    int port_ = 0;
    QProcess proc_;
};

struct StreamCase
{
    const char* name;
    const char* header;
    int bytesPerTick;
    double tick;
    int overallLimit; // seconds
    bool cancel; // the user stops it shortly after it began
    const char* message;
    const char* filler = "\\0"; // what follows the header without end
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateStream : public UpdateOverHttp, public ::testing::WithParamInterface<StreamCase>
{
};

// None of these ever ends by itself; each must end, say why and leave
// nothing behind, neither the partial download nor anything in TMP.
TEST_P(UpdateStream, EndsAndLeavesNothing)
{
    const StreamCase& c = GetParam();
    StreamingServer server;
    ASSERT_TRUE(server.start(c.header, c.bytesPerTick, c.tick, c.filler));
    upd::setNajwiekszyPlikForTests(1024 * 1024);
    qputenv("WIRGO_SERWER_AKTUALIZACJI", server.base().toUtf8());
    upd::PobieranieHttp http;
    http.czasPobierania = c.overallLimit;
    if (c.cancel)
        QTimer::singleShot(300, [&http] { http.Przerwij(); });
    QElapsedTimer clock;
    clock.start();
    std::string m;
    bool cancelled = false;
    try {
        upd::AktualizujZSieci(http, program.path());
    } catch (const upd::EAnulowano& e) {
        cancelled = true;
        m = e.what();
    } catch (const upd::EAktualizacja& e) {
        m = e.what();
    }
    upd::setNajwiekszyPlikForTests(0);
    EXPECT_EQ(cancelled, c.cancel) << m;
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
    EXPECT_NE(m.find("Program nie zosta\xB3 zmieniony."), std::string::npos) << m;
    // Far below the 30 s of silence the slow server never reaches.
    EXPECT_LT(clock.elapsed(), 20000);
    ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UpdateStream,
    ::testing::Values(
        StreamCase{"OneByteASecondCancelled", "HTTP/1.0 200 OK\\r\\nContent-Length: 100000\\r\\n\\r\\n", 1, 1.0, 3600,
                   true, "zosta\xB3o przerwane"},
        StreamCase{"OneByteASecondPastTheOverallLimit", "HTTP/1.0 200 OK\\r\\nContent-Length: 100000\\r\\n\\r\\n", 1,
                   1.0, 2, false, "nie zosta\xB3 pobrany w ci\xB9gu 2 s"},
        StreamCase{"EndlessBody", "HTTP/1.0 200 OK\\r\\n\\r\\n", 65536, 0.001, 3600, false, "wi\xEAkszy ni\xBF 1 MB"},
        StreamCase{"AnnouncedLargerThanAnyUpdate", "HTTP/1.0 200 OK\\r\\nContent-Length: 10000000000\\r\\n\\r\\n",
                   65536, 0.001, 3600, false, "wi\xEAkszy ni\xBF 1 MB"},
        // Framing counts as the body does: neither waits for the overall limit.
        StreamCase{"EndlessChunkExtension", "HTTP/1.1 200 OK\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\n5;x=", 65536,
                   0.001, 30, false, "wi\xEAkszy ni\xBF 1 MB", "a"},
        StreamCase{"EndlessTrailer",
                   "HTTP/1.1 200 OK\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\n5\\r\\nhello\\r\\n0\\r\\nX-T: ", 65536,
                   0.001, 30, false, "wi\xEAkszy ni\xBF 1 MB", "a"},
        StreamCase{"EndlessTrailerLines",
                   "HTTP/1.1 200 OK\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\n5\\r\\nhello\\r\\n0\\r\\n", 8192, 0.001,
                   30, false, "wi\xEAkszy ni\xBF 1 MB", "X-T: 1\\r\\n"}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace

namespace {

constexpr qint64 kMB = 1024 * 1024;

// The largest update a test allows, for as long as it runs.
class Limit
{
public:
    explicit Limit(qint64 bytes) { upd::setNajwiekszyPlikForTests(bytes); }
    ~Limit() { upd::setNajwiekszyPlikForTests(0); }
};

// A server that keeps the socket full whatever the client does: the limit
// and the user's stop hold all the same.
class UpdateFullSpeed : public UpdateOverHttp, public ::testing::WithParamInterface<FullSpeedServer::Framing>
{
};

TEST_P(UpdateFullSpeed, TheLimitHoldsWithinOneRead)
{
    FullSpeedServer server(GetParam());
    Limit limit(kMB);
    QFile cel(program.filePath(QStringLiteral("pobrane")));
    ASSERT_TRUE(cel.open(QIODevice::WriteOnly));
    upd::PobieranieHttp http;
    const upd::WynikPobrania w = http.Pobierz(QString::fromStdString(server.base() + upd::kSciezkaNaSerwerze), cel);
    cel.flush();
    EXPECT_FALSE(w.anulowane);
    EXPECT_EQ(w.blad, QStringLiteral("plik jest większy niż 1 MB"));
    // Every byte that came counts, the header's too: the read that passes
    // the limit is never stored.
    EXPECT_GT(cel.size(), kMB - 2 * THttpClient::kBodyRead);
    EXPECT_LE(cel.size(), kMB);
}

TEST_P(UpdateFullSpeed, StopFromTheEventLoopEndsItWithinARead)
{
    FullSpeedServer server(GetParam());
    // Far beyond where the user stops it: the download must end by the stop.
    Limit limit(64 * kMB);
    QFile cel(program.filePath(QStringLiteral("pobrane")));
    ASSERT_TRUE(cel.open(QIODevice::WriteOnly));
    upd::PobieranieHttp http;
    // The user as the event loop lets a user act, Escape included: a look
    // at the download each time the loop turns, and a stop once 16 MB have
    // come.
    constexpr qint64 stopAt = 16 * kMB;
    qint64 seen = 0, largestStep = 0;
    bool stopped = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const qint64 now = cel.size();
        largestStep = std::max(largestStep, now - seen);
        seen = now;
        if (!stopped && now >= stopAt) {
            stopped = true;
            http.Przerwij();
        }
    });
    user.start(0);
    const upd::WynikPobrania w = http.Pobierz(QString::fromStdString(server.base() + upd::kSciezkaNaSerwerze), cel);
    cel.flush();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(w.anulowane);
    EXPECT_EQ(w.blad, QString());
    // However fast the server, the loop turned between any two reads: the
    // stop came with the read that passed 16 MB, and at most one followed.
    EXPECT_LE(largestStep, THttpClient::kBodyRead);
    EXPECT_LE(cel.size(), stopAt + 2 * THttpClient::kBodyRead);
}

INSTANTIATE_TEST_SUITE_P(Servers, UpdateFullSpeed,
                         ::testing::Values(FullSpeedServer::NoLength, FullSpeedServer::Chunked), [](const auto& i) {
                             return std::string(i.param == FullSpeedServer::Chunked ? "Chunked" : "NoLength");
                         });

} // namespace
