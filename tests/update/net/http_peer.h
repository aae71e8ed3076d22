#pragma once
// Real HTTP peers on loopback for the client's tests and benchmark: nginx
// serving files on 127.0.0.1 and 127.0.0.2 (one port, two addresses), and
// tinyproxy as an HTTP proxy. Each runs from a temporary folder with its own
// configuration, log and pid files, on a port asked of the kernel, and stops
// with the object.
#include "loopback_port.h"
#include "peer_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace httppeer {

// Binds a fresh socket to addr:port and closes it at once, so the result tells whether that
// address and port could be bound at the moment of the call, and nothing stays held afterwards.
inline bool canBind(const char* addr, int port)
{
    // SOCK_CLOEXEC keeps this descriptor out of any child process started while it is open.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, addr, &a.sin_addr);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A port free on both loopback addresses.
inline int freePort()
{
    // Each candidate from loopback::FreePort is tried on both addresses, because Nginx listens on
    // both with one port number.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int port = loopback::FreePort();
        if (canBind("127.0.0.1", port) && canBind("127.0.0.2", port))
            return port;
    }
    // Zero after fifty candidates that were each taken on at least one of the two addresses.
    return 0;
}

// Looks only in these four folders, in this order, and not along PATH; the first existing file
// wins. The tests skip when the result is empty.
inline QString findProgram(const QString& name)
{
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
        const QString p = QString::fromLatin1(dir) + name;
        if (QFile::exists(p))
            return p;
    }
    return {};
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when every byte was written; WriteOnly truncates an older file. Empty data writes
    // zero of zero bytes and so succeeds, which is how empty.bin gets put. The parent folder must
    // already exist.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A path as an nginx configuration string: quoted, since a temporary folder
// may hold spaces or semicolons.
inline std::string nginxQuoted(const std::string& path)
{
    // A backslash goes in front of each double quote or backslash, so the path a"b becomes "a\"b"
    // with its outer quotes.
    std::string q = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + '"';
}

// The same size and seed always give the same bytes, so a run can be repeated; each byte is the
// low eight bits of one 32-bit draw.
inline QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (qint64 i = 0; i < size; ++i)
        b[i] = static_cast<char>(g.generate() & 0xFF);
    return b;
}

// Holds one child process and stops it when destroyed, so a peer never outlives the object that
// started it.
class Process
{
public:
    ~Process() { stop(); }
    bool start(const QString& program, const QStringList& args, const char* addr, int port)
    {
        // Standard error goes into the same channel as standard output, so output() also shows
        // what a peer complained about when start failed.
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        return loopback::StartServing(proc_, program, args, port, 5000, addr);
    }
    void stop() { loopback::Stop(proc_, 5000); }
    QString output() { return QString::fromLocal8Bit(proc_.readAll()); }

private:
    QProcess proc_;
};

// nginx: www/ on 127.0.0.1, www2/ on 127.0.0.2, both on port().
class Nginx
{
public:
    // Returns false when nginx is not in the searched folders or the temporary folder could not be
    // made; the files to serve are put only after a successful start.
    bool start()
    {
        program_ = findProgram(QStringLiteral("nginx"));
        if (program_.isEmpty() || !dir_.isValid())
            return false;
        port_ = freePort();
        const std::string d = dir_.path().toStdString();
        // The location blocks below serve from these folders, and put cannot create folders, so
        // they are made first; /tmp keeps nginx's temporary files inside the folder.
        for (const char* sub : {"/www/slow", "/www/text", "/www/gz", "/www2", "/tmp"})
            QDir().mkpath(QString::fromStdString(d + sub));
        const std::string p = std::to_string(port_);
        const auto q = [&d](const char* sub) { return nginxQuoted(d + sub); };
        const std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                                 "error_log "
            + q("/error.log") + ";\npid " + q("/nginx.pid")
            + ";\nevents { worker_connections 64; }\nhttp {\n"
              "  access_log off;\n  default_type application/octet-stream;\n"
              "  client_body_temp_path "
            + q("/tmp/body") + ";\n  proxy_temp_path " + q("/tmp/proxy") + ";\n  fastcgi_temp_path " + q("/tmp/fcgi")
            + ";\n  uwsgi_temp_path " + q("/tmp/uwsgi") + ";\n  scgi_temp_path " + q("/tmp/scgi")
            + ";\n"
              "  server {\n    listen 127.0.0.1:"
            + p + ";\n    root " + q("/www")
            + ";\n"
              "    location /slow/ { limit_rate 256k; }\n"
              "    location /text/ { sub_filter 'never-there' 'x'; sub_filter_types *; }\n"
              "    location /gz/ { gzip on; gzip_types *; gzip_min_length 1; gzip_http_version 1.0; }\n"
              "    location = /moved { return 301 http://127.0.0.2:"
            + p
            + "/other.bin; }\n"
              "    location = /around { return 302 http://127.0.0.2:"
            + p
            + "/back; }\n"
              "  }\n  server {\n    listen 127.0.0.2:"
            + p + ";\n    root " + q("/www2")
            + ";\n"
              "    location = /back { return 302 http://127.0.0.1:"
            + p + "/file.bin; }\n  }\n}\n";
        if (!writeFile(QString::fromStdString(d + "/nginx.conf"), QByteArray::fromStdString(conf)))
            return false;
        const QString qd = dir_.path();
        // -p makes the temporary folder nginx's prefix and -c names the configuration just
        // written; the address and port passed on are those of the first server block.
        return proc_.start(program_,
                           {QStringLiteral("-p"), qd, QStringLiteral("-c"), qd + QStringLiteral("/nginx.conf")},
                           "127.0.0.1", port_);
    }
    bool put(const std::string& relPath, const QByteArray& data)
    {
        // relPath starts with www/ or www2/, which chooses the address that serves the file; its
        // folder must already exist.
        return writeFile(dir_.path() + QString::fromStdString("/" + relPath), data);
    }
    QString path(const std::string& relPath) const { return dir_.path() + QString::fromStdString("/" + relPath); }
    int port() const { return port_; }
    std::string url(const std::string& path, const char* addr = "127.0.0.1") const
    {
        // path must begin with a slash; addr chooses which of the two servers answers.
        return std::string("http://") + addr + ":" + std::to_string(port_) + path;
    }
    QString output() { return proc_.output(); }

private:
    QString program_;
    // Declared before proc_, so it is destroyed after it: nginx is stopped before its folder and
    // files are removed.
    QTemporaryDir dir_;
    int port_ = 0;
    Process proc_;
};

class Tinyproxy
{
public:
    bool start()
    {
        const QString program = findProgram(QStringLiteral("tinyproxy"));
        if (program.isEmpty() || !dir_.isValid())
            return false;
        port_ = freePort();
        const std::string d = dir_.path().toStdString();
        const std::string conf = "Port " + std::to_string(port_)
            + "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
              "LogFile \""
            + d + "/tinyproxy.log\"\nPidFile \"" + d + "/tinyproxy.pid\"\nLogLevel Info\n";
        const QString file = dir_.path() + QStringLiteral("/tinyproxy.conf");
        if (!writeFile(file, QByteArray::fromStdString(conf)))
            return false;
        // -d keeps tinyproxy in the foreground, so the process Process holds is the running proxy
        // itself.
        return proc_.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), file}, "127.0.0.1", port_);
    }
    int port() const { return port_; }
    QString output() { return proc_.output(); }

private:
    // Destroyed after proc_, so the proxy stops before its configuration and log are removed.
    QTemporaryDir dir_;
    int port_ = 0;
    Process proc_;
};

// microsocks: SOCKS 5 with a user and password.
class Microsocks
{
public:
    // Needs no folder: address, port, user and password all go on the command line.
    bool start(const std::string& user, const std::string& password)
    {
        const QString program = findProgram(QStringLiteral("microsocks"));
        if (program.isEmpty())
            return false;
        port_ = freePort();
        return proc_.start(program,
                           {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(port_), QStringLiteral("-u"), QString::fromStdString(user),
                            QStringLiteral("-P"), QString::fromStdString(password)},
                           "127.0.0.1", port_);
    }
    int port() const { return port_; }
    QString output() { return proc_.output(); }

private:
    int port_ = 0;
    Process proc_;
};

} // namespace httppeer
