#pragma once
// nginx serving update files on loopback for the update's tests.
#include "update/net/http_peer.h"
#include "update/update_files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace updtest {

// Appended after every prefix, both on disk in put() and in the redirect locations, so a case's
// URL is base(prefix) followed by kPath.
inline constexpr const char* kPath = "/systemy/brumo/TUVO/WG2Akt.bin";

// The update under a prefix per case: "dobry" whole, "uciety" cut in half,
// "zly" no program; "lustro" relocates to "dobry" on 127.0.0.2, "inny" to
// another file, "petla" to itself for ever.
class UpdateServer
{
public:
    // Returns false if the temporary folder is missing, the config cannot be written or no nginx
    // program is found; otherwise it returns the result of proc_.start.
    bool start(const QByteArray& good)
    {
        if (!dir_.isValid())
            return false;
        port_ = httppeer::freePort();
        const std::string d = dir_.path().toStdString(), p = std::to_string(port_);
        QDir().mkpath(dir_.path() + QStringLiteral("/tmp"));
        put("dobry", good);
        // Integer halving: for example, a 101-byte update leaves the first 50 bytes.
        put("uciety", good.left(good.size() / 2));
        put("zly", Bzip2("to nie jest program"));
        // The target of the "inny" redirect, so the client receives an ini file instead of the
        // program.
        httppeer::writeFile(dir_.path() + QStringLiteral("/www/wirgo.ini"), "[z serwera]\n");
        const auto q = [&d](const char* sub) { return httppeer::nginxQuoted(d + sub); };
        const std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " + q("/error.log")
            + ";\npid " + q("/nginx.pid") + ";\nevents { worker_connections 64; }\nhttp {\n"
            + "  access_log off;\n  default_type application/octet-stream;\n  client_body_temp_path " + q("/tmp/body")
            + ";\n  proxy_temp_path " + q("/tmp/proxy") + ";\n  fastcgi_temp_path " + q("/tmp/fcgi")
            + ";\n  uwsgi_temp_path " + q("/tmp/uwsgi") + ";\n  scgi_temp_path " + q("/tmp/scgi") + ";\n"
            + "  server {\n    listen 127.0.0.1:" + p + ";\n    root " + q("/www") + ";\n" + "    location = /lustro"
            + kPath + " { return 301 http://127.0.0.2:" + p + "/dobry" + kPath + "; }\n" + "    location = /inny"
            + kPath + " { return 302 http://127.0.0.1:" + p + "/wirgo.ini; }\n" + "    location = /petla" + kPath
            + " { return 302 /petla" + kPath + "; }\n" + "  }\n  server {\n    listen 127.0.0.2:" + p + ";\n    root "
            + q("/www") + ";\n  }\n}\n";
        const QString file = dir_.path() + QStringLiteral("/nginx.conf");
        if (!httppeer::writeFile(file, QByteArray::fromStdString(conf)))
            return false;
        const QString nginx = httppeer::findProgram(QStringLiteral("nginx"));
        return !nginx.isEmpty()
            && proc_.start(nginx, {QStringLiteral("-p"), dir_.path(), QStringLiteral("-c"), file}, "127.0.0.1", port_);
    }
    QString base(const char* prefix) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(QString::fromLatin1(prefix));
    }

private:
    void put(const char* prefix, const QByteArray& data)
    {
        const QString f
            = dir_.path() + QStringLiteral("/www/") + QString::fromLatin1(prefix) + QString::fromLatin1(kPath);
        QDir().mkpath(QFileInfo(f).path());
        httppeer::writeFile(f, data);
    }
    // Its own name: a temporary folder named after the application may hold a space.
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/wirgo-nginx-XXXXXX")};
    int port_ = 0;
    httppeer::Process proc_;
};

} // namespace updtest
