#pragma once
// Peers of the authentication tests, all on 127.0.0.1 on ports the kernel
// picks: apache2 (Basic and Digest areas), squid (proxy Basic, Digest or
// NTLM through its fake NTLM helper), tinyproxy (proxy Basic), and a
// scripted HTTP server that records every request with the connection it
// came on. Real servers run in the foreground from a temporary folder with
// their own configuration, log and pid files, and are stopped by their
// process id when the fixture goes. A missing binary is reported by
// `missing()` so the test can skip; any other start failure is a failure.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "loopback_peer.h"
#include "loopback_port.h"
#include "peer_process.h"

namespace authpeer {

constexpr int kStartWait = 20000;

using loopback::Accepting;
using loopback::Connect;
using loopback::FreePort;

inline bool SendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t w = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

inline std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The header block of one HTTP message, split into its first line and fields.
struct Head
{
    std::string first;
    std::vector<std::pair<std::string, std::string>> fields; // names lower-cased

    static Head Parse(const std::string& block)
    {
        Head h;
        size_t at = 0;
        bool first = true;
        while (at < block.size()) {
            size_t end = block.find("\r\n", at);
            if (end == std::string::npos)
                end = block.size();
            const std::string line = block.substr(at, end - at);
            at = end + 2;
            if (first) {
                h.first = line;
                first = false;
                continue;
            }
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            h.fields.emplace_back(Lower(line.substr(0, colon)), line.substr(v));
        }
        return h;
    }
    std::vector<std::string> All(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& [n, v] : fields)
            if (n == Lower(name))
                out.push_back(v);
        return out;
    }
    std::string Get(const std::string& name) const
    {
        const auto all = All(name);
        return all.empty() ? std::string() : all.front();
    }
    bool Has(const std::string& name) const { return !All(name).empty(); }
};

// Reads one message from `fd` into head and body: the body by its
// Content-Length, else until the peer closes. False when nothing whole came.
inline bool ReadMessage(int fd, std::string& pending, Head& head, std::string& body, bool isRequest,
                        const std::atomic<bool>* stop = nullptr)
{
    // A client gives up after a while; the server waits until it is stopped.
    int waited = 0;
    auto fill = [&]() {
        for (;;) {
            if ((stop && *stop) || (!stop && waited > kStartWait))
                return false;
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r < 0)
                return false;
            if (r == 0) {
                waited += 50;
                continue;
            }
            char buf[16384];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            pending.append(buf, static_cast<size_t>(n));
            return true;
        }
    };
    size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos)
        if (!fill())
            return false;
    head = Head::Parse(pending.substr(0, end));
    pending.erase(0, end + 4);
    body.clear();
    const std::string length = head.Get("content-length");
    if (!length.empty()) {
        const size_t n = std::stoul(length);
        while (pending.size() < n)
            if (!fill())
                return false;
        body = pending.substr(0, n);
        pending.erase(0, n);
        return true;
    }
    if (isRequest)
        return true;
    while (fill()) { }
    body = pending;
    pending.clear();
    return true;
}

// A scripted HTTP server. Each request is recorded with the number of the
// connection it came on (from 1) and answered by the handler; the connection
// stays open as the reply's version and Connection field say.
class ScriptServer
{
public:
    struct Request
    {
        int connection = 0;
        Head head;
        std::string body;
    };
    using Handler = std::function<std::string(const Request& request, int index)>;

    explicit ScriptServer(Handler handler)
        : handler_(std::move(handler))
        , peer_(std::make_unique<LoopbackPeer>([this](int fd) { Serve(fd); }))
        , stop_(&peer_->stopping())
    {
    }
    // The peer's thread goes first: it uses the handler and the record.
    ~ScriptServer() { peer_.reset(); }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int port() const { return peer_->port(); }
    std::string portText() const { return peer_->portText(); }
    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    static std::string Reply(const std::string& status, const std::vector<std::string>& fields, const std::string& body,
                             bool keepAlive)
    {
        std::string out = "HTTP/1.0 " + status + "\r\n";
        for (const auto& f : fields)
            out += f + "\r\n";
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        return out + "\r\n" + body;
    }

private:
    void Serve(int fd)
    {
        const int connection = ++connections_;
        std::string pending;
        for (;;) {
            Request r;
            r.connection = connection;
            if (!ReadMessage(fd, pending, r.head, r.body, true, stop_))
                return;
            int index;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(r);
                index = static_cast<int>(requests_.size()) - 1;
            }
            const std::string reply = handler_(r, index);
            if (!SendAll(fd, reply))
                return;
            const std::string head = Lower(reply.substr(0, reply.find("\r\n\r\n")));
            const bool keep = head.find("connection: close") == std::string::npos
                && (head.rfind("http/1.1", 0) == 0 || head.find("connection: keep-alive") != std::string::npos);
            if (!keep)
                return;
        }
    }

    Handler handler_;
    int connections_ = 0; // only on the peer's thread
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::unique_ptr<LoopbackPeer> peer_;
    const std::atomic<bool>* stop_;
};

// A served document of bytes 0..250 repeated, so a cut or shifted body shows.
inline std::string Document(size_t size)
{
    std::string d(size, '\0');
    for (size_t i = 0; i < size; ++i)
        d[i] = static_cast<char>(i % 251);
    return d;
}

inline QString FindProgram(const char* name)
{
    return QStandardPaths::findExecutable(
        QString::fromLatin1(name),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/usr/lib/squid")});
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// One peer program in the foreground from its own temporary folder. The
// folder is world-readable and its "var" world-writable, because as root the
// servers drop to their own users.
class PeerProcess
{
public:
    PeerProcess()
    {
        QFile::setPermissions(dir_.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
        QDir(dir_.path()).mkdir(QStringLiteral("var"));
        QFile::setPermissions(path("var"), QFileDevice::Permissions(0x7777));
    }
    ~PeerProcess() { loopback::Stop(process_, 10000); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    std::string missing() const { return missing_; }
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    // What the server logged and printed, for failure messages.
    std::string log() const
    {
        std::string out;
        for (const char* name : {"var/error.log", "var/stdout.log"}) {
            QFile f(path(name));
            if (f.open(QIODevice::ReadOnly))
                out += f.readAll().toStdString();
        }
        return out;
    }

protected:
    // Looks the programs up; false (with `missing()`) when one is not installed.
    bool Need(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            if (FindProgram(n).isEmpty()) {
                missing_ = std::string(n) + " is not installed";
                return false;
            }
        return true;
    }
    bool Start(const char* program, const QStringList& args)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(path("var/stdout.log"));
        process_.setWorkingDirectory(dir_.path());
        return loopback::StartServing(process_, FindProgram(program), args, port_, kStartWait);
    }
    // An htpasswd file through apache2-utils' own tool.
    bool Htpasswd(const QString& file, const std::string& user, const std::string& password)
    {
        QProcess p;
        p.start(FindProgram("htpasswd"),
                {QStringLiteral("-bc"), file, QString::fromStdString(user), QString::fromStdString(password)});
        return p.waitForFinished(kStartWait) && p.exitCode() == 0;
    }

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    std::string missing_;
};

// apache2 with /basic/ (Basic) and /digest/ (Digest), both for one user, and
// /open/ without authentication, each holding doc.bin.
class Apache : public PeerProcess
{
public:
    bool start(const std::string& user, const std::string& password, const std::string& document)
    {
        if (!Need({"apache2", "htpasswd"}))
            return false;
        const QString root = dir_.path();
        for (const char* area : {"basic", "digest", "open"}) {
            QDir(root).mkpath(QStringLiteral("docs/") + QString::fromLatin1(area));
            if (!WriteFile(root + QStringLiteral("/docs/") + QString::fromLatin1(area) + QStringLiteral("/doc.bin"),
                           QByteArray::fromStdString(document)))
                return false;
        }
        if (!Htpasswd(path("htpasswd"), user, password))
            return false;
        const std::string realm = "Bank";
        const QByteArray ha1 = QCryptographicHash::hash(QByteArray::fromStdString(user + ":" + realm + ":" + password),
                                                        QCryptographicHash::Md5)
                                   .toHex();
        if (!WriteFile(path("htdigest"), QByteArray::fromStdString(user + ":" + realm + ":") + ha1 + "\n"))
            return false;
        port_ = FreePort();
        const QByteArray r = root.toUtf8();
        const QByteArray m = "/usr/lib/apache2/modules/";
        QByteArray conf = "ServerRoot " + r + "\nListen 127.0.0.1:" + QByteArray::number(port_)
            + "\nServerName 127.0.0.1\nPidFile " + r + "/var/httpd.pid\nDefaultRuntimeDir " + r
            + "/var\nMutex file:" + r + "/var\nErrorLog " + r + "/var/error.log\nLogLevel warn\n";
        for (const char* mod :
             {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic", "auth_digest"})
            conf += "LoadModule " + QByteArray(mod) + "_module " + m + "mod_" + mod + ".so\n";
        conf += "User www-data\nGroup www-data\nKeepAlive On\nDocumentRoot " + r + "/docs\n";
        conf += "<Directory " + r
            + "/docs/basic>\nAuthType Basic\nAuthName \"Bank\"\nAuthBasicProvider file\n"
              "AuthUserFile "
            + r + "/htpasswd\nRequire valid-user\n</Directory>\n";
        conf += "<Directory " + r
            + "/docs/digest>\nAuthType Digest\nAuthName \"Bank\"\nAuthDigestProvider file\n"
              "AuthUserFile "
            + r + "/htdigest\nRequire valid-user\n</Directory>\n";
        if (!WriteFile(path("httpd.conf"), conf))
            return false;
        return Start("apache2", {QStringLiteral("-f"), path("httpd.conf"), QStringLiteral("-DFOREGROUND")});
    }
};

// squid asking for one scheme ("basic", "digest" or "ntlm") of its proxy users.
class Squid : public PeerProcess
{
public:
    bool start(const std::string& scheme, const std::string& user, const std::string& password)
    {
        if (!Need({"squid", "htpasswd", "basic_ncsa_auth", "digest_file_auth", "ntlm_fake_auth"}))
            return false;
        if (!Htpasswd(path("passwd"), user, password)
            || !WriteFile(path("digestpw"), QByteArray::fromStdString(user + ":" + password + "\n")))
            return false;
        port_ = FreePort();
        const QByteArray r = dir_.path().toUtf8();
        const QByteArray helpers = "/usr/lib/squid/";
        QByteArray conf = "http_port 127.0.0.1:" + QByteArray::number(port_) + "\npid_filename " + r
            + "/var/squid.pid\ncache_log " + r + "/var/error.log\naccess_log stdio:" + r
            + "/var/access.log\ncache_store_log none\ncoredump_dir " + r
            + "/var\ncache deny all\ncache_mem 8 MB\nshutdown_lifetime 0 seconds\npinger_enable off\n"
              "dns_nameservers 127.0.0.1\n";
        if (scheme == "ntlm")
            conf += "auth_param ntlm program " + helpers + "ntlm_fake_auth\nauth_param ntlm children 2\n";
        else if (scheme == "digest")
            conf += "auth_param digest program " + helpers + "digest_file_auth " + r
                + "/digestpw\nauth_param digest children 2\nauth_param digest realm Proxy\n";
        else
            conf += "auth_param basic program " + helpers + "basic_ncsa_auth " + r
                + "/passwd\nauth_param basic children 2\nauth_param basic realm Proxy\n";
        conf += "acl authed proxy_auth REQUIRED\nhttp_access allow authed\nhttp_access deny all\n";
        if (!WriteFile(path("squid.conf"), conf))
            return false;
        return Start("squid",
                     {QStringLiteral("-N"), QStringLiteral("-n"), QStringLiteral("wirgo%1").arg(port_),
                      QStringLiteral("-f"), path("squid.conf")});
    }
};

// tinyproxy asking for proxy Basic.
class Tinyproxy : public PeerProcess
{
public:
    bool start(const std::string& user, const std::string& password)
    {
        if (!Need({"tinyproxy"}))
            return false;
        port_ = FreePort();
        const QByteArray r = dir_.path().toUtf8();
        const QByteArray conf = "Port " + QByteArray::number(port_) + "\nListen 127.0.0.1\nTimeout 60\nLogFile \"" + r
            + "/var/error.log\"\nPidFile \"" + r
            + "/var/tinyproxy.pid\"\nLogLevel Info\nMaxClients 20\nAllow 127.0.0.1\nBasicAuth "
            + QByteArray::fromStdString(user) + " " + QByteArray::fromStdString(password) + "\n"
            + (geteuid() == 0 ? "User nobody\nGroup nogroup\n" : "");
        if (!WriteFile(path("tinyproxy.conf"), conf))
            return false;
        return Start("tinyproxy", {QStringLiteral("-d"), QStringLiteral("-c"), path("tinyproxy.conf")});
    }
};

// The origin behind the proxies: every request gets the document, then the
// connection closes.
class DocumentOrigin : public ScriptServer
{
public:
    explicit DocumentOrigin(std::string document)
        : ScriptServer([document = std::move(document)](const Request&, int) {
            return Reply("200 OK", {"Content-Type: application/octet-stream"}, document, false);
        })
    {
    }
};

// squid asking for `scheme` ("basic", "digest" or "ntlm"), or tinyproxy
// asking for Basic; `started` says whether it is serving.
inline std::unique_ptr<PeerProcess> StartProxy(const std::string& peer, const std::string& scheme,
                                               const std::string& user, const std::string& password, bool& started)
{
    if (peer == "squid") {
        auto squid = std::make_unique<Squid>();
        started = squid->start(scheme, user, password);
        return squid;
    }
    auto tiny = std::make_unique<Tinyproxy>();
    started = tiny->start(user, password);
    return tiny;
}

} // namespace authpeer

// Skips the test when the peer's programs are not installed and fails it when
// the peer would not start.
#define AUTHPEER_REQUIRE_STARTED(started, peer, name)                                                                  \
    do {                                                                                                               \
        if (!(started)) {                                                                                              \
            if (!(peer).missing().empty())                                                                             \
                GTEST_SKIP() << (peer).missing();                                                                      \
            FAIL() << (name) << " did not start: " << (peer).log();                                                    \
        }                                                                                                              \
    } while (0)
