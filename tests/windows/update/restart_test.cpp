// The start after an update clears the restart script away; the program
// itself answers the update's check and tells the restart script that its
// first window is up.
#include "update/self_update.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace {

TEST(RestartScript, NextStartDeletesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("wirgo"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(WIRGO_BINARY), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    QFile script(dir.filePath(QStringLiteral("xzc.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();

    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, {QStringLiteral("BDEINST")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_FALSE(QFileInfo::exists(script.fileName()));
    EXPECT_TRUE(QFileInfo::exists(exe));
}

} // namespace

namespace {

QProcessEnvironment Offscreen(const QTemporaryDir& dir)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RealProgram, AnswersTheUpdatesCheckAndTouchesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("wirgo"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(WIRGO_BINARY), exe));
    EXPECT_NO_THROW(upd::SprawdzUruchomienie(exe));
    QProcess p;
    p.start(exe, {QString::fromLatin1(upd::kArgumentSprawdzenia)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), "wirgo 2.37 (2015-03-16)\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("wirgo")});
}

// The whole restart with the real program as the new version: the script
// waits for its first window, then lets the old one go.
TEST(RealProgram, NewVersionComesUpAndTheOldOneGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const auto in = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const QByteArray old = Read(QStringLiteral(FAKE_WIRGO)) + "stara wersja";
    {
        QFile f(in("wirgo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QFile::setPermissions(in("wirgo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("TMP")));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(WIRGO_BINARY), in("TMP/wirgo")));
    upd::ZapiszSkrypt(folder);

    // The new version outlives the script and still writes to its output:
    // a file, as the program's own /dev/null, where a closed pipe would kill
    // it with SIGPIPE once the script is gone.
    QTemporaryDir wyjscie;
    ASSERT_TRUE(wyjscie.isValid());
    const QString bledy = wyjscie.filePath(QStringLiteral("stderr"));
    QProcess script;
    script.setProcessEnvironment(Offscreen(dir));
    script.setStandardOutputFile(QProcess::nullDevice());
    script.setStandardErrorFile(bledy);
    script.start(QStringLiteral("sh"), upd::ArgumentySkryptu(folder, 0x7ffffff0, true, 120));
    ASSERT_TRUE(script.waitForFinished(150000));
    EXPECT_EQ(script.exitCode(), 0) << Read(bledy).constData();
    EXPECT_EQ(Read(in("wirgo")), Read(QString::fromUtf8(WIRGO_BINARY)));
    EXPECT_FALSE(QFileInfo::exists(in("wirgo.old")));
    EXPECT_FALSE(QFileInfo::exists(in("TMP")));

    // The new version runs on; its lock names it.
    const qint64 pid = Read(in("wirgo.lck")).split('\n').value(0).toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    for (int i = 0; i < 400 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i)
        QThread::msleep(25);
}

// A new version that crashes at start: the real program goes back in place,
// byte for byte, and runs again (the script becomes it).
TEST(RealProgram, ComesBackWhenTheNewVersionCrashes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto in = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(WIRGO_BINARY), in("wirgo")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TMP")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_WIRGO), in("TMP/wirgo")));
    upd::ZapiszSkrypt(dir.path());

    QProcess script;
    auto env = Offscreen(dir);
    env.insert(QStringLiteral("FAKE_WIRGO_TRYB"), QStringLiteral("pada"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("sh"), upd::ArgumentySkryptu(dir.path(), 0x7ffffff0, true, 120));
    ASSERT_TRUE(script.waitForStarted());
    // The old program takes its lock first thing; the script's process is it now.
    qint64 pid = 0;
    for (int i = 0; i < 2400 && pid != script.processId(); ++i) {
        QThread::msleep(25);
        pid = Read(in("wirgo.lck")).split('\n').value(0).toLongLong();
    }
    EXPECT_EQ(pid, script.processId());
    EXPECT_EQ(script.state(), QProcess::Running);
    EXPECT_EQ(Read(in("wirgo")), Read(QString::fromUtf8(WIRGO_BINARY)));
    EXPECT_FALSE(QFileInfo::exists(in("wirgo.old")));
    EXPECT_FALSE(QFileInfo::exists(in("TMP")));
    script.kill();
    script.waitForFinished();
}

} // namespace
