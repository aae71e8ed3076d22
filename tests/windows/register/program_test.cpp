// The program started as a process from its own folder.
#include "core/table_layouts.h"
#include "core/upgrades.h"
#include "platform/db/table.h"
#include "update/self_update.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        exe = dir.filePath(QStringLiteral("wirgo"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(WIRGO_BINARY), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    }

    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return e;
    }

    QStringList tableFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    QString exe;
};

TEST_F(ProgramTest, InstallSwitchMakesTablesAndEmptySettingsThenEnds)
{
    for (const char* sw : {"BDEINST", "bdeinst"}) {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(exe, {QString::fromLatin1(sw)});
        ASSERT_TRUE(p.waitForFinished(60000)) << sw;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << sw << p.readAllStandardError().constData();
        EXPECT_EQ(tableFiles(),
                  (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("kontrah.sqlite"),
                               QStringLiteral("rach.sqlite")}));
        QFile ini(dir.filePath(QStringLiteral("wirgo.ini")));
        EXPECT_TRUE(ini.exists());
        EXPECT_EQ(ini.size(), 0);
    }
}

TEST_F(ProgramTest, FirstStartInAnEmptyFolderCreatesTheTables)
{
    QProcess p;
    p.setProcessEnvironment(env());
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted());
    // The window then waits for the user; the tables are there before it shows.
    for (int i = 0; i < 300 && tableFiles().size() < 3; ++i)
        QThread::msleep(100);
    p.kill();
    p.waitForFinished();
    EXPECT_EQ(tableFiles().size(), 3);
}

TEST_F(ProgramTest, UninstallRemovesTablesAndSettingsKeepsBakAndRebuildCopiesAndEnds)
{
    for (const char* sw : {"BDEINST"}) {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(exe, {QString::fromLatin1(sw)});
        ASSERT_TRUE(p.waitForFinished(60000));
    }
    QDir(dir.path()).mkpath(QStringLiteral("BAK"));
    for (const char* n : {"BAK/bazad.db", "bg1.sqlite", "moje.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QProcess p;
    p.setProcessEnvironment(env());
    p.start(exe, {QStringLiteral("odinstaluj")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(tableFiles() == QStringList{QStringLiteral("bg1.sqlite")}) << tableFiles().join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("wirgo.ini"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("BAK/bazad.db"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("moje.txt"))));
    EXPECT_TRUE(QFile::exists(exe));
}

// Waits, with a limit a loaded machine keeps well within, for `done`.
bool waitFor(const std::function<bool()>& done, int seconds)
{
    for (int i = 0; i < seconds * 50; ++i) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

// The real program killed four times while it rebuilds orders whose SY is
// one character short, each time a little later into the rebuild, then
// started: every order is in the rebuilt table and the old one is kept
// once as "bg1". It runs as a new version on trial would (the start-up
// mark named to it), which shows when its table work begins and ends: the
// update's clock stands still throughout the rebuild.
TEST_F(ProgramTest, RebuildKilledFourTimesThenStartedKeepsEveryOrder)
{
    constexpr int kZlecen = 20000;
    layouttest::ZleceniaKrotkiegoSY(dir.path(), kZlecen);
    {
        // The payer's data are there: no settings window comes first.
        QFile ini(dir.filePath(QStringLiteral("wirgo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("Ibhmz\nIbhmz\nIbhmz\nIbhmz\nIbhmz\nIbhmz\n0\n");
    }
    const QString znacznik = dir.filePath(QStringLiteral("uruchomiony"));
    const QString czeka = znacznik + QStringLiteral(".czeka");
    const QString nowa = dir.filePath(QString::fromLatin1(kPlikPrzebudowy) + QStringLiteral(".sqlite"));
    auto e = env();
    e.insert(QString::fromLatin1(upd::kZmiennaZnacznika), znacznik);
    for (const int ms : {0, 100, 300, 600}) {
        SCOPED_TRACE(ms);
        QFile::remove(znacznik);
        QFile::remove(czeka);
        const QDateTime od = QDateTime::currentDateTime();
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted());
        // This run's rebuild has made its new table (one a killed run left is older).
        bool wPrzebudowie = false;
        ASSERT_TRUE(waitFor(
            [&] {
                const QFileInfo n(nowa);
                wPrzebudowie = n.exists() && n.lastModified() >= od;
                return wPrzebudowie || QFileInfo::exists(znacznik) || p.state() != QProcess::Running;
            },
            300));
        ASSERT_TRUE(wPrzebudowie) << "the program rebuilt nothing or ended";
        EXPECT_TRUE(QFileInfo::exists(czeka)) << "the update's clock runs during the rebuild";
        QThread::msleep(static_cast<unsigned long>(ms));
        p.kill();
        p.waitForFinished();
    }
    QFile::remove(znacznik);
    QFile::remove(czeka);
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted());
    // Up, its tables rebuilt: it waits at the login.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(znacznik); }, 300)) << p.readAllStandardError().constData();
    EXPECT_FALSE(QFileInfo::exists(czeka));
    p.kill();
    p.waitForFinished();

    db::Table zlecenia(dir.path(), "bazagl");
    zlecenia.open();
    EXPECT_EQ(zlecenia.recordCount(), kZlecen);
    EXPECT_EQ(zlecenia.field("SY").size(), 7);
    zlecenia.close();
    db::Table bg1(dir.path(), "bg1");
    bg1.open();
    EXPECT_EQ(bg1.recordCount(), kZlecen);
    EXPECT_EQ(bg1.field("SY").size(), 6);
    bg1.close();
    EXPECT_EQ(tableFiles(),
              (QStringList{QStringLiteral("bazagl.sqlite"), QStringLiteral("bg1.sqlite"),
                           QStringLiteral("kontrah.sqlite"), QStringLiteral("rach.sqlite")}));
}

} // namespace
