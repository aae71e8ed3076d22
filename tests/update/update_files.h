#pragma once
// Files of the update's tests: reading and writing whole files, and packing
// with the bzip2 tool as the update server does.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace updtest {

inline QByteArray Bzip2(const QByteArray& plain)
{
    QProcess p;
    p.start(QStringLiteral("bzip2"), {QStringLiteral("-c")});
    EXPECT_TRUE(p.waitForStarted());
    p.write(plain);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.readAllStandardOutput();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace updtest
