#pragma once
// Helpers for the bank-file reader tests: fixtures, the md5sum peer, texts.
#include "platform/codepage.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <string>
#include <string_view>

namespace fx {

inline std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

inline bool writeFile(const QString& path, std::string_view bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

inline QString data(const char* name)
{
    return QStringLiteral(WIRGO_TEST_DATA "/") + QString::fromLatin1(name);
}

// md5sum, the independent peer, upper-cased.
inline std::string md5sum(std::string_view bytes)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {QStringLiteral("-")});
    if (!p.waitForStarted())
        return "md5sum missing";
    p.write(bytes.data(), static_cast<qint64>(bytes.size()));
    p.closeWriteChannel();
    p.waitForFinished();
    std::string out = p.readAllStandardOutput().left(32).toUpper().toStdString();
    return out;
}

// Test texts are written in UTF-8; the logic speaks Windows-1250.
inline std::string w(std::string_view utf8)
{
    return cp::utf8ToCp1250(utf8);
}

} // namespace fx
