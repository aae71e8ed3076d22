// The start after an update clears the restart script away; the program
// itself answers the update's check and tells the restart script that its
// first window is up.
#include "core/tables.h"
#include "platform/db/table.h"
#include "update/self_update.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>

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

// A folder holding an old version, the real program unpacked in TMP as the
// new one, and the update script about to run.
class RealTrial
{
public:
    explicit RealTrial(const QByteArray& oldProgram)
    {
        EXPECT_TRUE(dir.isValid() && wyjscie.isValid());
        {
            QFile f(in("wirgo"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldProgram);
        }
        QFile::setPermissions(in("wirgo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An installed program: its settings hold the payer's data, so no
        // settings window comes before the main one.
        {
            QFile f(in("wirgo.ini"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Ibhmz\nIbhmz\nIbhmz\nIbhmz\nIbhmz\nIbhmz\n0\n");
        }
        EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TMP")));
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(WIRGO_BINARY), in("TMP/wirgo")));
        upd::ZapiszSkrypt(dir.path());
    }
    ~RealTrial()
    {
        script.kill();
        script.waitForFinished();
        // The new version outlives the script; its lock names it.
        const qint64 pid = Read(in("wirgo.lck")).split('\n').value(0).toLongLong();
        if (pid > 0 && pid != QCoreApplication::applicationPid()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            for (int i = 0; i < 400 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i)
                QThread::msleep(25);
        }
    }
    QString in(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void Start(int czasNaStart, const QProcessEnvironment& env)
    {
        // The new version outlives the script and still writes to its
        // output: a file, as the program's own /dev/null, where a closed pipe
        // would kill it with SIGPIPE once the script is gone.
        script.setProcessEnvironment(env);
        script.setStandardOutputFile(QProcess::nullDevice());
        script.setStandardErrorFile(wyjscie.filePath(QStringLiteral("stderr")));
        script.start(QStringLiteral("sh"), upd::ArgumentySkryptu(dir.path(), 0x7ffffff0, true, czasNaStart));
        ASSERT_TRUE(script.waitForStarted());
    }
    QByteArray Errors() const { return Read(wyjscie.filePath(QStringLiteral("stderr"))); }
    // The new version stops at a message box of its start and waits for the
    // user, the update's clock standing still, without having come up; the
    // user never answers, and it is ended there.
    void EndAtItsMessageBox()
    {
        bool czeka = false;
        for (int i = 0; i < 6000 && !czeka && script.state() == QProcess::Running; ++i) {
            QThread::msleep(20);
            czeka = QFileInfo::exists(in("TMP/uruchomiony.czeka"));
        }
        EXPECT_TRUE(czeka) << Errors().constData();
        EXPECT_FALSE(QFileInfo::exists(in("TMP/uruchomiony")));
        const qint64 pid = Read(in("wirgo.lck")).split('\n').value(0).toLongLong();
        ASSERT_GT(pid, 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    // The new version was refused: removed, and the old one (the stand-in,
    // which records how it was started) started with the note.
    void ExpectRolledBackTo(const QByteArray& old)
    {
        ASSERT_TRUE(script.waitForFinished(150000));
        for (int i = 0; i < 2400 && !Read(in("started")).endsWith('\n'); ++i)
            QThread::msleep(25);
        EXPECT_EQ(Read(in("started")), "nowy kvd nieudana\n");
        EXPECT_EQ(Read(in("wirgo")), old);
        EXPECT_FALSE(QFileInfo::exists(in("TMP")));
    }

    QTemporaryDir dir, wyjscie;
    QProcess script;
};

// The whole restart with the real program as the new version: it runs for
// its trial from TMP on the program folder's tables, and once its window is
// up, it takes the old one's place.
TEST(RealProgram, NewVersionComesUpOnTheFoldersTablesAndTakesThePlace)
{
    RealTrial t(Read(QStringLiteral(FAKE_WIRGO)) + "stara wersja");
    t.Start(120, Offscreen(t.dir));
    ASSERT_TRUE(t.script.waitForFinished(150000));
    EXPECT_EQ(t.script.exitCode(), 0) << t.Errors().constData();
    EXPECT_EQ(Read(t.in("wirgo")), Read(QString::fromUtf8(WIRGO_BINARY)));
    EXPECT_TRUE(QFileInfo(t.in("bazagl.sqlite")).isFile()) << "its tables are the folder's";
    EXPECT_FALSE(QFileInfo::exists(t.in("wirgo.old")));
    EXPECT_FALSE(QFileInfo::exists(t.in("TMP"))) << "the trial wrote into TMP";

    // The new version runs on from its new name.
    const qint64 pid = Read(t.in("wirgo.lck")).split('\n').value(0).toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(),
              QFileInfo(t.in("wirgo")).canonicalFilePath());
}

// A new version that cannot open the tables has not come up: it says so in a
// box that waits for the user; ended there, it is removed and the untouched
// old one is started with the note that the update failed.
TEST(RealProgram, NewVersionThatCannotOpenTheTablesIsNotTaken)
{
    const QByteArray old = Read(QStringLiteral(FAKE_WIRGO)); // records how it was started
    RealTrial t(old);
    {
        Tabele tabele(t.dir.path());
        UtworzTabeleBazagl(tabele);
    }
    db::Table held(t.dir.path(), "bazagl"); // another program keeps the orders
    held.open();
    t.Start(10, Offscreen(t.dir));
    t.EndAtItsMessageBox();
    t.ExpectRolledBackTo(old);
}

// The proof comes after the tables are upgraded, not at the splash: a new
// version whose upgrade of the orders fails (another tool's trigger refuses
// the change, and the program stops on its message, which waits for the
// user) has not come up by then; ended there, it is not taken, and the
// orders stay as they were. Answered, it ends without its sign too (the
// start's own tests show that).
TEST(RealProgram, NewVersionWhoseUpgradeOfTheOrdersFailsIsNotTaken)
{
    const QByteArray old = Read(QStringLiteral(FAKE_WIRGO)); // records how it was started
    RealTrial t(old);
    {
        Tabele tabele(t.dir.path());
        UtworzTabeleBazagl(tabele);
        tabele.Bazad.append();
        tabele.Bazad.field("ZS").setAsString("T");
        tabele.Bazad.field("SO").setAsInt(43); // an old social-insurance code, renumbered at start
        tabele.Bazad.post();
    }
    const auto sql = [&](const char* polecenie) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {t.in("bazagl.sqlite"), QString::fromLatin1(polecenie)});
        EXPECT_TRUE(sqlite.waitForFinished(60000));
        EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().constData();
        return sqlite.readAllStandardOutput();
    };
    sql("CREATE TRIGGER obcy BEFORE UPDATE ON bazagl BEGIN SELECT RAISE(ABORT, 'audyt'); END;");
    t.Start(10, Offscreen(t.dir));
    t.EndAtItsMessageBox();
    t.ExpectRolledBackTo(old);
    EXPECT_EQ(sql("SELECT SO FROM bazagl;"), "43\n");
}

// A new version that stops at a message box of its start (a damaged table
// moved aside) waits for the user: the update's clock stands still while the
// box is up, and the version has not come up by it. Ended there, it is not
// taken.
TEST(RealProgram, MessageBoxAtTheTrialsStartHoldsTheUpdatesClockStill)
{
    const QByteArray old = Read(QStringLiteral(FAKE_WIRGO)); // records how it was started
    RealTrial t(old);
    {
        Tabele tabele(t.dir.path());
        UtworzTabeleRach(tabele);
        UtworzTabeleBazagl(tabele);
    }
    {
        QFile f(t.in("kontrah.sqlite"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table at all");
    }
    t.Start(120, Offscreen(t.dir));
    t.EndAtItsMessageBox();
    t.ExpectRolledBackTo(old);
}

// A trial that meets another copy holding the folder is tried again once it
// has gone, and is then taken: the other copy is no sign of a bad version.
TEST(RealProgram, AnotherCopyHoldingTheFolderOnlyDelaysTheUpdate)
{
    RealTrial t(Read(QStringLiteral(FAKE_WIRGO)) + "stara wersja");
    auto drugaKopia = std::make_unique<QLockFile>(t.in("wirgo.lck"));
    ASSERT_TRUE(drugaKopia->tryLock(0));
    t.Start(120, Offscreen(t.dir));
    EXPECT_FALSE(t.script.waitForFinished(3000)) << t.Errors().constData();
    EXPECT_FALSE(QFileInfo::exists(t.in("started")));
    drugaKopia.reset();
    ASSERT_TRUE(t.script.waitForFinished(150000));
    EXPECT_EQ(t.script.exitCode(), 0) << t.Errors().constData();
    EXPECT_EQ(Read(t.in("wirgo")), Read(QString::fromUtf8(WIRGO_BINARY)));
    EXPECT_FALSE(QFileInfo::exists(t.in("TMP")));
}

// A new version that crashes at start: the real program, never moved, runs
// again (the script becomes it) and clears the script away.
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
    for (int i = 0; i < 2400 && QFileInfo::exists(in("xzc.sh")); ++i)
        QThread::msleep(25);
    EXPECT_FALSE(QFileInfo::exists(in("xzc.sh")));
    script.kill();
    script.waitForFinished();
}

} // namespace
