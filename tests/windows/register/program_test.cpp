// The program started as a process from its own folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

} // namespace
