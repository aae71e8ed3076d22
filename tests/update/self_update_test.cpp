// Replacing the program: the update file is checked before anything moves,
// and the restart script, run for real, waits for the old process and puts
// a new version in place only once it has come up.
#include "core/small_disk.h"
#include "update/http_download.h"
#include "update/net/http_script_server.h"
#include "update/self_update.h"
#include "update/update_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Told the path of every file or folder synced while set.
std::function<void(const QString&)> g_fsync;
} // namespace

// Every fsync of the code under test passes here, so a test sees what was
// brought to the disk and when.
extern "C" int fsync(int fd)
{
    if (g_fsync) {
        char buf[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
        g_fsync(n > 0 ? QFile::decodeName(QByteArray(buf, static_cast<qsizetype>(n))) : QString());
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using updtest::Bzip2;
using updtest::ReadFile;
using updtest::WriteFile;

// A small executable of this machine that answers the update's check as
// the program does.
QByteArray NativeProgram()
{
    return ReadFile(QStringLiteral(FAKE_WIRGO));
}

// Sets how the stand-in new version behaves, for one test.
class Tryb
{
public:
    explicit Tryb(const char* tryb)
    {
        if (*tryb)
            qputenv("FAKE_WIRGO_TRYB", tryb);
    }
    ~Tryb() { qunsetenv("FAKE_WIRGO_TRYB"); }
};

const QByteArray kOldProgram = "#!/bin/sh\necho stary\n";

class UpdateFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteFile(path("wirgo"), kOldProgram);
        WriteFile(path("bazagl.sqlite"), "tabela");
        upd::setNajwiekszyPlikForTests(1024 * 1024);
    }
    void TearDown() override
    {
        upd::setNajwiekszyPlikForTests(0);
        upd::setCzasSprawdzeniaForTests(0);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void ExpectUntouched()
    {
        EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
        EXPECT_EQ(ReadFile(path("bazagl.sqlite")), QByteArray("tabela"));
        EXPECT_FALSE(QFileInfo::exists(path("TMP/wirgo")));
        EXPECT_FALSE(QFileInfo::exists(path("TMP/wirgo.part")));
        EXPECT_FALSE(QFileInfo::exists(path("TMP"))) << "an empty TMP of a failed attempt stays behind";
        EXPECT_FALSE(QFileInfo::exists(path("xzc.sh")));
    }
    QTemporaryDir dir;
};

// ---- the update file's checks ----

struct FileCase
{
    const char* name;
    std::function<QByteArray()> make;
    const char* message; // part of the refusal; empty when accepted
    const char* tryb = ""; // how the stand-in behaves
};

class UpdateFileChecks : public UpdateFolder, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(UpdateFileChecks, UnpacksOnlyAWholeProgramOfThisMachine)
{
    const FileCase& c = GetParam();
    const QString plik = path("WG2Akt.bin");
    WriteFile(plik, c.make());
    Tryb tryb(c.tryb);
    if (std::string_view(c.tryb) == "wisi")
        upd::setCzasSprawdzeniaForTests(1000);
    std::vector<std::pair<qint64, qint64>> postep;
    try {
        const QString nowy
            = upd::RozpakujNowaWersje(plik, dir.path(), [&](qint64 p, qint64 m) { postep.emplace_back(p, m); });
        ASSERT_STREQ(c.message, "") << "accepted";
        EXPECT_EQ(nowy, path("TMP/wirgo"));
        EXPECT_EQ(ReadFile(nowy), NativeProgram());
        EXPECT_TRUE(QFileInfo(nowy).isExecutable());
        EXPECT_FALSE(QFileInfo::exists(path("TMP/wirgo.part")));
        EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram) << "the old program is replaced only by the script";
        ASSERT_FALSE(postep.empty());
        EXPECT_EQ(postep.back(), std::make_pair(QFileInfo(plik).size(), QFileInfo(plik).size()));
    } catch (const upd::EAktualizacja& e) {
        const std::string text = e.what();
        ASSERT_STRNE(c.message, "") << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find("Program nie zosta\xB3 zmieniony."), std::string::npos) << text;
        ExpectUntouched();
    }
}

QByteArray Truncated()
{
    const QByteArray b = Bzip2(NativeProgram());
    return b.left(b.size() / 2);
}

// A bit of the stream's checksum flipped: every byte unpacks, the check
// at the end fails.
QByteArray Flipped()
{
    QByteArray b = Bzip2(NativeProgram());
    b[b.size() - 3] = char(b[b.size() - 3] ^ 0x10);
    return b;
}

QByteArray OtherMachine()
{
    QByteArray p = NativeProgram();
    p[18] = char(p[18] ^ 0x7f); // e_machine
    return Bzip2(p);
}

QByteArray OtherClass()
{
    QByteArray p = NativeProgram();
    p[4] = p[4] == 2 ? 1 : 2; // 32 against 64 bits
    return Bzip2(p);
}

// Only the header of the program: it passes the first look, not the start.
QByteArray OnlyTheHeader()
{
    return Bzip2(NativeProgram().left(64));
}

// A stream of zeros with a byte after its end: only a check of the first
// bytes refuses it for what it is, before unpacking to the end.
QByteArray ZeroesWithTrailingByte()
{
    return Bzip2(QByteArray(8 * 1024 * 1024, '\0')) + 'x';
}

QByteArray RelocatableObject()
{
    QByteArray p = NativeProgram();
    p[16] = 1; // ET_REL, little-endian
    p[17] = 0;
    return Bzip2(p);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UpdateFileChecks,
    ::testing::Values(
        FileCase{"Good", [] { return Bzip2(NativeProgram()); }, ""},
        FileCase{"Empty", [] { return QByteArray(); }, "jest pusty"},
        FileCase{"EmptyStream", [] { return Bzip2(QByteArray()); }, "nie zawiera programu"},
        FileCase{"CutShort", Truncated, "jest niekompletny"},
        FileCase{"OneByteOfIt", [] { return Bzip2(NativeProgram()).left(1); }, "niekompletny"},
        FileCase{"TrailingByte", [] { return Bzip2(NativeProgram()) + 'x'; }, "(error -1)"},
        FileCase{"SecondStream", [] { return Bzip2(NativeProgram()) + Bzip2("x"); }, "(error -1)"},
        FileCase{"NotBzip2", [] { return NativeProgram(); },
                 "jest uszkodzony: nie zawiera danych spakowanych programem bzip2 (error -5)."},
        FileCase{"WrongChecksum", Flipped, "jest uszkodzony: ma dane niezgodne z ich sum\xB9 kontroln\xB9 (error -4)."},
        FileCase{"Text", [] { return Bzip2("MZ to nie jest program"); }, "nie zawiera programu"},
        FileCase{"OtherMachine", OtherMachine, "innego rodzaju komputera"},
        FileCase{"OtherClass", OtherClass, "innego rodzaju komputera"},
        FileCase{"NotAnExecutable", RelocatableObject, "nie zawiera programu"},
        FileCase{"OnlyAnElfHeader", OnlyTheHeader, "uruchom"},
        FileCase{"AnotherProgram", [] { return Bzip2(ReadFile(QStringLiteral("/bin/true"))); },
                 "zawiera inny program ni\xBF Portalo off-line"},
        FileCase{"AnswersAsAnotherProgram", [] { return Bzip2(NativeProgram()); }, "zawiera inny program", "obcy"},
        FileCase{"RightAnswerFailingExit", [] { return Bzip2(NativeProgram()); }, "nie uruchamia si\xEA",
                 "zle_wyjscie"},
        FileCase{"NeverAnswers", [] { return Bzip2(NativeProgram()); },
                 "nie odpowiedzia\xB3"
                 "a",
                 "wisi"},
        FileCase{"ZeroesStopAtTheHeader", ZeroesWithTrailingByte, "nie zawiera programu"},
        FileCase{"LargerThanAnyUpdate", [] { return Bzip2(NativeProgram() + QByteArray(1024 * 1024, '\0')); },
                 "jest za du\xBFy"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- the program header, on the first unpacked bytes ----

struct HeaderCase
{
    const char* name;
    std::function<QByteArray()> make;
    const char* message; // empty when taken
};

class UpdateHeader : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(UpdateHeader, TakesOnlyAnExecutableOfThisMachine)
{
    const QByteArray h = GetParam().make();
    try {
        upd::SprawdzNaglowek(h.constData(), h.size());
        EXPECT_STREQ(GetParam().message, "");
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        EXPECT_STRNE(GetParam().message, "") << e.what();
    }
}

QByteArray Header()
{
    return NativeProgram().left(64);
}

QByteArray Patched(int at, std::initializer_list<int> bytes, int length = 64)
{
    QByteArray h = Header().left(length);
    for (int b : bytes)
        h[at++] = char(b);
    return h;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, UpdateHeader,
    ::testing::Values(HeaderCase{"ThisMachine", Header, ""},
                      HeaderCase{"Nothing", [] { return QByteArray(); }, "nie zawiera programu"},
                      HeaderCase{"IdentificationOnly", [] { return Header().left(16); }, "nie zawiera programu"},
                      HeaderCase{"CutInsideTheHeader", [] { return Header().left(60); }, "nie zawiera programu"},
                      HeaderCase{"WrongHeaderSize",
                                 [] {
                                     return Patched(52, {63, 0});
                                 },
                                 "nie zawiera programu"},
                      HeaderCase{"NoProgramHeaders",
                                 [] {
                                     return Patched(56, {0, 0});
                                 },
                                 "nie zawiera programu"},
                      HeaderCase{"UnknownClass", [] { return Patched(4, {3}); }, "nie zawiera programu"},
                      HeaderCase{"ThirtyTwoBits", [] { return Patched(4, {1}, 52); }, "innego rodzaju komputera"},
                      HeaderCase{"BigEndian", [] { return Patched(5, {2}); }, "innego rodzaju komputera"},
                      HeaderCase{"OtherMachine",
                                 [] {
                                     return Patched(18, {0xB7, 0});
                                 },
                                 "innego rodzaju komputera"},
                      HeaderCase{"CoreDump",
                                 [] {
                                     return Patched(16, {4, 0});
                                 },
                                 "nie zawiera programu"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateFolder, MissingUpdateFileIsNamed)
{
    try {
        upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
        FAIL();
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find("Nie mo\xBFna otworzy\xE6 pliku aktualizacji"), std::string::npos)
            << e.what();
    }
    ExpectUntouched();
}

TEST_F(UpdateFolder, SecondAttemptFindsTmpAndAnEarlierUnpackedCopy)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TMP")));
    WriteFile(path("TMP/wirgo"), "stara kopia");
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    EXPECT_EQ(upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path()), path("TMP/wirgo"));
    EXPECT_EQ(ReadFile(path("TMP/wirgo")), NativeProgram());
}

// ---- removable media ----

TEST(UpdateMedia, FindsTheFileWithoutCaseOnAMountedMedium)
{
    QTemporaryDir media;
    ASSERT_TRUE(QDir(media.path()).mkpath(QStringLiteral("PENDRIVE")));
    ASSERT_TRUE(QDir(media.path()).mkpath(QStringLiteral("AAA/wg2akt.bin"))); // a folder, not the file
    EXPECT_EQ(upd::ZnajdzNaNosnikach({media.path()}), QString());
    WriteFile(media.filePath(QStringLiteral("PENDRIVE/wg2AKT.BIN")), "x");
    EXPECT_EQ(upd::ZnajdzNaNosnikach({QStringLiteral("/nonexistent"), media.path()}),
              media.filePath(QStringLiteral("PENDRIVE/wg2AKT.BIN")));
    WriteFile(media.filePath(QStringLiteral("WG2Akt.bin")), "x");
    EXPECT_EQ(upd::ZnajdzNaNosnikach({media.path()}), media.filePath(QStringLiteral("WG2Akt.bin")));
}

TEST(UpdateMedia, EnvironmentNamesTheMedium)
{
    qputenv("WIRGO_NOSNIK", "/tmp/nosnik");
    EXPECT_EQ(upd::KorzenieNosnikow(), QStringList{QStringLiteral("/tmp/nosnik")});
    qunsetenv("WIRGO_NOSNIK");
    EXPECT_TRUE(upd::KorzenieNosnikow().contains(QStringLiteral("/media")));
}

// ---- the restart script ----

TEST(UpdateScript, Arguments)
{
    EXPECT_EQ(
        upd::ArgumentySkryptu(QStringLiteral("/opt/a b/"), 4242, true),
        (QStringList{QStringLiteral("/opt/a b/xzc.sh"), QStringLiteral("/opt/a b"), QStringLiteral("4242"),
                     QStringLiteral("wirgo"), QStringLiteral("kvd"), QStringLiteral("120"), QStringLiteral("60")}));
    EXPECT_EQ(upd::ArgumentySkryptu(QStringLiteral("/opt/p"), 7, false, 3, 1),
              (QStringList{QStringLiteral("/opt/p/xzc.sh"), QStringLiteral("/opt/p"), QStringLiteral("7"),
                           QStringLiteral("wirgo"), QString(), QStringLiteral("3"), QStringLiteral("1")}));
}

// The old version as the script finds it: records how it was started.
const QByteArray kOldRecording = "#!/bin/sh\necho \"stary $*${WIRGO_AKTUALIZACJA_NIEUDANA:+ nieudana}\" > started\n";

// A program folder with the old version running (a stand-in process) and
// the new one unpacked in TMP, and the script that swaps them. A `sync`
// first in the script's PATH records what it was asked to bring to the disk.
class ScriptFolder
{
public:
    explicit ScriptFolder(const QString& folder, const QByteArray& oldProgram = kOldRecording)
        : m_folder(folder)
    {
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/TMP")));
        WriteFile(file("wirgo"), oldProgram);
        QFile::setPermissions(file("wirgo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteFile(file("TMP/wirgo"), NativeProgram());
        QFile::setPermissions(file("TMP/wirgo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        upd::ZapiszSkrypt(folder);
        const QString sync = m_bin.filePath(QStringLiteral("sync"));
        WriteFile(sync,
                  "#!/bin/sh\n"
                  "for a in \"$@\"; do\n"
                  "    s=po; [ -e TMP/wirgo ] && s=przed\n"
                  "    echo \"$(cd \"$a\" && pwd -P) $s\" >> \"$SYNC_LOG\"\n"
                  "done\n");
        QFile::setPermissions(sync, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~ScriptFolder()
    {
        script.kill();
        script.waitForFinished();
    }
    QString file(const char* name) const { return m_folder + QLatin1Char('/') + QString::fromUtf8(name); }
    // Starts the script for an old process that has already ended.
    void Start(bool kvd, int czasNaStart, qint64 pid = 0x7ffffff0, int czasNaKoniec = 60)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), m_bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("SYNC_LOG"), m_bin.filePath(QStringLiteral("log")));
        script.setProcessEnvironment(env);
        script.setWorkingDirectory(QDir::tempPath());
        script.start(QStringLiteral("sh"), upd::ArgumentySkryptu(m_folder, pid, kvd, czasNaStart, czasNaKoniec));
        ASSERT_TRUE(script.waitForStarted());
    }
    // Waits for the script and for the program it started to record itself.
    QByteArray Finish()
    {
        EXPECT_TRUE(script.waitForFinished(60000));
        // Its line is whole once it ends with the newline.
        for (int i = 0; i < 2400 && !ReadFile(file("started")).endsWith('\n'); ++i)
            QThread::msleep(25);
        return ReadFile(file("started"));
    }
    // Only the program and its record are left: no backup, no TMP.
    void ExpectClean(const QByteArray& program)
    {
        EXPECT_EQ(ReadFile(file("wirgo")), program);
        EXPECT_TRUE(QFileInfo(file("wirgo")).isExecutable());
        EXPECT_EQ(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("started"), QStringLiteral("wirgo"), QStringLiteral("xzc.sh")}));
    }
    // What the script's `sync` was given, each with whether the new version
    // still lay in TMP then.
    QStringList Synced() const
    {
        return QString::fromUtf8(ReadFile(m_bin.filePath(QStringLiteral("log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString Canonical() const { return QFileInfo(m_folder).canonicalFilePath(); }

    QProcess script;

private:
    QString m_folder;
    QTemporaryDir m_bin;
};

struct ScriptCase
{
    const char* name;
    const char* folder; // a name a shell would trip over when pasted
    bool kvd;
};

class UpdateScriptRun : public ::testing::TestWithParam<ScriptCase>
{
};

TEST_P(UpdateScriptRun, WaitsForTheOldProcessThenTriesTheNewOneAndPutsItInPlace)
{
    QTemporaryDir root;
    ScriptFolder f(root.filePath(QString::fromUtf8(GetParam().folder)));

    QProcess old; // stands for the program that is still running
    old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(old.waitForStarted());
    f.Start(GetParam().kvd, 60, old.processId());

    EXPECT_FALSE(f.script.waitForFinished(1000)) << "the script did not wait";
    EXPECT_EQ(ReadFile(f.file("wirgo")), kOldRecording);
    EXPECT_EQ(ReadFile(f.file("TMP/wirgo")), NativeProgram());
    EXPECT_FALSE(QFileInfo::exists(f.file("started")));

    old.kill();
    ASSERT_TRUE(old.waitForFinished());
    EXPECT_EQ(f.Finish(), GetParam().kvd ? "nowy kvd\n" : "nowy\n");
    EXPECT_EQ(f.script.exitCode(), 0) << f.script.readAllStandardError().toStdString();
    f.ExpectClean(NativeProgram());
    // The rename into the folder is brought to the disk once it is done.
    EXPECT_TRUE(f.Synced().contains(f.Canonical() + QStringLiteral(" po")))
        << f.Synced().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folders, UpdateScriptRun,
                         ::testing::Values(ScriptCase{"Plain", "wirgo", false}, ScriptCase{"Kvd", "wirgo", true},
                                           ScriptCase{"ShellCharacters", "a b\"$(touch zle)`x`;", true},
                                           ScriptCase{"PolishName", "Program Zażółć", false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A new version that does not come up is removed and the old one, never
// touched, is started with the note that the update failed.
struct RollbackCase
{
    const char* name;
    const char* tryb; // how the new version behaves at start
    bool noNewVersion; // TMP/wirgo gone before the script runs
};

class UpdateScriptRollback : public ::testing::TestWithParam<RollbackCase>
{
};

TEST_P(UpdateScriptRollback, RemovesTheNewVersionAndStartsTheOldOne)
{
    QTemporaryDir root;
    ScriptFolder f(root.filePath(QStringLiteral("wirgo")));
    if (GetParam().noNewVersion)
        QFile::remove(f.file("TMP/wirgo"));
    Tryb tryb(GetParam().tryb);
    f.Start(true, 1);
    EXPECT_EQ(f.Finish(), "stary kvd nieudana\n");
    EXPECT_EQ(f.script.exitCode(), 0) << f.script.readAllStandardError().toStdString();
    f.ExpectClean(kOldRecording);
}

INSTANTIATE_TEST_SUITE_P(NewVersions, UpdateScriptRollback,
                         ::testing::Values(RollbackCase{"CrashesAtStart", "pada", false},
                                           RollbackCase{"CrashesOnTheWayUp", "pada_po_300", false},
                                           RollbackCase{"NeverShowsAWindow", "milczy", false},
                                           RollbackCase{"Missing", "", true}),
                         [](const auto& i) { return std::string(i.param.name); });

// A new version that waits for the user at a window of its start (the
// settings, in a folder with no payer's data) longer than its trial's time
// is no version that never comes up: the clock stands still meanwhile, and
// it is put in place once it has come up.
TEST(UpdateScriptUserWait, TimeAtAStartWindowDoesNotCountAgainstTheTrial)
{
    QTemporaryDir root;
    ScriptFolder f(root.filePath(QStringLiteral("wirgo")));
    // Three seconds to come up, as many as a loaded machine may take to
    // start the stand-in; it then waits at its window three times as long.
    Tryb tryb("czeka_9000");
    f.Start(false, 3);
    EXPECT_EQ(f.Finish(), "nowy\n");
    EXPECT_EQ(f.script.exitCode(), 0) << f.script.readAllStandardError().toStdString();
    f.ExpectClean(NativeProgram());
}

// kill -9 of the script at any moment: `wirgo` is the old version, whole, or
// the new one once it has come up, and it starts; a new version that never
// comes up never takes its place.
class UpdateScriptKilled : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UpdateScriptKilled, LeavesTheOldOrAProvenProgramAtEveryMoment)
{
    const QByteArray oldProgram = NativeProgram() + "stara wersja";
    const bool comesUp = !*GetParam();
    Tryb tryb(GetParam());
    for (int ms = 0; ms <= 400; ms += 20) {
        SCOPED_TRACE(ms);
        QTemporaryDir root;
        ScriptFolder f(root.filePath(QStringLiteral("wirgo")), oldProgram);
        f.Start(false, 60);
        QThread::msleep(static_cast<unsigned long>(ms));
        ::kill(static_cast<pid_t>(f.script.processId()), SIGKILL);
        f.script.waitForFinished();
        const QByteArray now = ReadFile(f.file("wirgo"));
        if (comesUp)
            EXPECT_TRUE(now == oldProgram || now == NativeProgram()) << now.size();
        else
            EXPECT_EQ(now, oldProgram);
        QProcess p;
        p.start(f.file("wirgo"), {QString::fromLatin1(upd::kArgumentSprawdzenia)});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.readAllStandardOutput(), "wirgo 9.99 (2030-01-01)\n");
    }
}

INSTANTIATE_TEST_SUITE_P(NewVersions, UpdateScriptKilled, ::testing::Values("", "pada"),
                         [](const auto& i) { return std::string(*i.param ? "CrashesAtStart" : "ComesUp"); });

// A trial that meets another running copy is no failed version: the script
// tries again and puts it in place once that copy has gone; while it stays,
// the script leaves everything as it was, and the next start says so.
TEST(UpdateScriptAnotherCopy, IsWaitedForAndNeverTakenForAFailedVersion)
{
    QTemporaryDir root;
    ScriptFolder f(root.filePath(QStringLiteral("wirgo")));
    WriteFile(f.file("zajety"), "");
    Tryb tryb("zajety");
    f.Start(false, 60);
    EXPECT_FALSE(f.script.waitForFinished(2500)) << "the script gave up while the other copy ran";
    EXPECT_EQ(ReadFile(f.file("wirgo")), kOldRecording);
    EXPECT_FALSE(QFileInfo::exists(f.file("started")));
    QFile::remove(f.file("zajety"));
    EXPECT_EQ(f.Finish(), "nowy\n");
    EXPECT_EQ(f.script.exitCode(), 0) << f.script.readAllStandardError().toStdString();
    f.ExpectClean(NativeProgram());
}

struct GiveUpCase
{
    const char* name;
    bool oldRunsOn; // else another copy holds the folder throughout
};

class UpdateScriptGivesUp : public ::testing::TestWithParam<GiveUpCase>
{
};

TEST_P(UpdateScriptGivesUp, LeavesTheOldVersionAndTheNextStartSaysSo)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("wirgo"));
    ScriptFolder f(folder);
    QProcess old;
    Tryb tryb(GetParam().oldRunsOn ? "" : "zajety");
    if (GetParam().oldRunsOn) {
        old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(old.waitForStarted());
        f.Start(false, 60, old.processId(), 1);
    } else {
        WriteFile(f.file("zajety"), "");
        f.Start(false, 1);
    }
    ASSERT_TRUE(f.script.waitForFinished(60000));
    EXPECT_NE(f.script.exitCode(), 0);
    EXPECT_NE(f.script.readAllStandardError(), QByteArray()) << "gave up without a word";
    EXPECT_EQ(ReadFile(f.file("wirgo")), kOldRecording);
    EXPECT_FALSE(QFileInfo::exists(f.file("started"))) << "the old version was started as after a failed one";
    old.kill();
    old.waitForFinished();

    const QString said = upd::SprzatnijPoAktualizacji(folder);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Poprzednia aktualizacja programu nie została dokończona")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Program nie został zmieniony"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.file("TMP")));
    EXPECT_FALSE(QFileInfo::exists(f.file("xzc.sh")));
    EXPECT_EQ(ReadFile(f.file("wirgo")), kOldRecording);
}

INSTANTIATE_TEST_SUITE_P(Reasons, UpdateScriptGivesUp,
                         ::testing::Values(GiveUpCase{"OldProcessNeverEnds", true},
                                           GiveUpCase{"AnotherCopyStays", false}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- what a stopped update leaves, at the next start ----

struct LeftoverCase
{
    const char* name;
    std::vector<const char*> files; // in the program folder
    bool scriptRuns; // a script holds its lock
    bool told; // the user hears that an update was not finished
};

class UpdateLeftovers : public UpdateFolder, public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P(UpdateLeftovers, AreRemovedOnlyWhenNoScriptRuns)
{
    const LeftoverCase& c = GetParam();
    WriteFile(path("xzc.sh"), "#!/bin/sh\n");
    for (const char* n : c.files)
        WriteFile(path(n), n);
    int lock = -1;
    if (c.scriptRuns) {
        lock = ::open(QFile::encodeName(path("xzc.sh")).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    const QString said = upd::SprzatnijPoAktualizacji(dir.path());
    if (lock >= 0)
        ::close(lock);
    EXPECT_EQ(said.isEmpty(), !c.told) << said.toStdString();
    for (const char* n : c.files)
        EXPECT_EQ(QFileInfo::exists(path(n)), c.scriptRuns) << n;
    EXPECT_EQ(QFileInfo::exists(path("xzc.sh")), c.scriptRuns);
    EXPECT_EQ(QFileInfo::exists(path("TMP")), c.scriptRuns && !c.files.empty());
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
    EXPECT_EQ(ReadFile(path("bazagl.sqlite")), QByteArray("tabela"));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, UpdateLeftovers,
    ::testing::Values(
        LeftoverCase{"OnlyTheScript", {}, false, false},
        LeftoverCase{"KilledWhileUnpacking", {"TMP/wirgo.part", "WG2Akt.bin.part"}, false, false},
        LeftoverCase{"KilledBeforeTheSwap", {"TMP/wirgo"}, false, true},
        LeftoverCase{"KilledWhileTheNewVersionWaitedForTheUser", {"TMP/wirgo", "TMP/uruchomiony.czeka"}, false, true},
        LeftoverCase{"KilledAfterTheSwap", {"TMP/uruchomiony"}, false, false},
        LeftoverCase{"AnEarlierScriptsBackup", {"wirgo.old", "wirgo.old.tmp"}, false, false},
        LeftoverCase{"ScriptRunning", {"TMP/wirgo", "TMP/uruchomiony"}, true, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateFolder, LeftoversThroughALinkedTmpAreNotFollowed)
{
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath(QStringLiteral("wirgo")), "cudzy");
    ASSERT_TRUE(QFile::link(elsewhere.path(), path("TMP")));
    EXPECT_EQ(upd::SprzatnijPoAktualizacji(dir.path()), QString());
    EXPECT_EQ(ReadFile(elsewhere.filePath(QStringLiteral("wirgo"))), QByteArray("cudzy"));
}

// Only a plain file under the new version's name is an update left
// unfinished: a folder or a link there never was one. Nothing is followed out
// of the folder, and a folder with anything in it is left as it is.
struct NotAProgramCase
{
    const char* name;
    // Puts something at TMP/wirgo or TMP/wirgo.part of `folder`; `elsewhere`
    // is a folder outside it.
    std::function<void(const QString& folder, const QString& elsewhere)> plant;
    bool stays; // TMP/wirgo, a folder with a file, is left
};

void PrintTo(const NotAProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateLeftoverNotAProgram : public UpdateFolder, public ::testing::WithParamInterface<NotAProgramCase>
{
};

TEST_P(UpdateLeftoverNotAProgram, IsNoUnfinishedUpdateAndNothingOutsideIsTouched)
{
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath(QStringLiteral("wirgo")), "cudzy");
    ASSERT_TRUE(QDir().mkpath(path("TMP")));
    GetParam().plant(dir.path(), elsewhere.path());
    WriteFile(path("xzc.sh"), "#!/bin/sh\n");
    // At every start alike.
    for (int start = 0; start < 2; ++start)
        EXPECT_EQ(upd::SprzatnijPoAktualizacji(dir.path()), QString()) << start;
    EXPECT_EQ(ReadFile(elsewhere.filePath(QStringLiteral("wirgo"))), QByteArray("cudzy"));
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
    EXPECT_EQ(ReadFile(path("bazagl.sqlite")), QByteArray("tabela"));
    EXPECT_FALSE(QFileInfo::exists(path("xzc.sh")));
    if (GetParam().stays) {
        EXPECT_EQ(ReadFile(path("TMP/wirgo/notatka")), QByteArray("moja"));
    } else {
        EXPECT_FALSE(QFileInfo::exists(path("TMP")));
        EXPECT_FALSE(QFileInfo(path("TMP")).isSymLink());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, UpdateLeftoverNotAProgram,
    ::testing::Values(
        NotAProgramCase{"EmptyFolder",
                        [](const QString& f, const QString&) { QDir(f).mkdir(QStringLiteral("TMP/wirgo")); }, false},
        NotAProgramCase{
            "FolderWithAFile",
            [](const QString& f, const QString&) { WriteFile(f + QStringLiteral("/TMP/wirgo/notatka"), "moja"); },
            true},
        NotAProgramCase{"EmptyFolderAtThePartialName",
                        [](const QString& f, const QString&) { QDir(f).mkdir(QStringLiteral("TMP/wirgo.part")); },
                        false},
        NotAProgramCase{"LinkToAProgramElsewhere",
                        [](const QString& f, const QString& e) {
                            QFile::link(e + QStringLiteral("/wirgo"), f + QStringLiteral("/TMP/wirgo"));
                        },
                        false},
        NotAProgramCase{"LinkToAFolderElsewhere",
                        [](const QString& f, const QString& e) { QFile::link(e, f + QStringLiteral("/TMP/wirgo")); },
                        false},
        NotAProgramCase{"LinkToTheTables",
                        [](const QString& f, const QString&) {
                            QFile::link(f + QStringLiteral("/bazagl.sqlite"), f + QStringLiteral("/TMP/wirgo"));
                        },
                        false},
        NotAProgramCase{"Fifo",
                        [](const QString& f, const QString&) {
                            ::mkfifo(QFile::encodeName(f + QStringLiteral("/TMP/wirgo")).constData(), 0600);
                        },
                        false}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- starting the script ----

TEST_F(UpdateFolder, ScriptStartReturnsOnceTheScriptHoldsItsLock)
{
    upd::ZapiszSkrypt(dir.path());
    ASSERT_TRUE(upd::UruchomSkrypt(dir.path(), false, 1));
    // Held now: a start meanwhile leaves the folder to it.
    EXPECT_EQ(upd::SprzatnijPoAktualizacji(dir.path()), QString());
    EXPECT_TRUE(QFileInfo::exists(path("xzc.sh")));
    // This process never ends for it: it gives up and lets go.
    const int fd = ::open(QFile::encodeName(path("xzc.sh")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    ::close(fd);
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
}

TEST_F(UpdateFolder, ScriptThatCannotTakeItsLockCountsAsNotStarted)
{
    upd::ZapiszSkrypt(dir.path());
    const QByteArray path0 = qgetenv("PATH");
    qputenv("PATH", "/nonexistent"); // no flock
    const bool started = upd::UruchomSkrypt(dir.path(), false, 1);
    qputenv("PATH", path0);
    EXPECT_FALSE(started);
}

// Waits nest (a message box over a start-up window, a box during the
// rebuild): the clock runs again only once the outermost wait has ended, and
// a surplus end does not leave the next wait unseen.
TEST(UpdateTrialClock, WaitsNestAndTheClockRunsAgainAfterTheLast)
{
    QTemporaryDir dir;
    const QString znacznik = dir.filePath(QStringLiteral("uruchomiony"));
    const QString czeka = znacznik + QStringLiteral(".czeka");
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    upd::CzekajNaUzytkownika(true);
    EXPECT_TRUE(QFileInfo::exists(czeka));
    upd::CzekajNaUzytkownika(true);
    upd::CzekajNaUzytkownika(false);
    EXPECT_TRUE(QFileInfo::exists(czeka)) << "the outer wait goes on";
    upd::CzekajNaUzytkownika(false);
    EXPECT_FALSE(QFileInfo::exists(czeka));
    upd::CzekajNaUzytkownika(false);
    upd::CzekajNaUzytkownika(true);
    EXPECT_TRUE(QFileInfo::exists(czeka));
    upd::CzekajNaUzytkownika(false);
    EXPECT_FALSE(QFileInfo::exists(czeka));
    EXPECT_FALSE(QFileInfo::exists(znacznik));
    // The trial ends while a wait is on (the start signal comes from a box's
    // own loop): the next trial's first wait is seen again.
    upd::CzekajNaUzytkownika(true);
    upd::ZglosStart();
    EXPECT_TRUE(QFileInfo::exists(znacznik));
    QFile::remove(czeka);
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    upd::CzekajNaUzytkownika(true);
    EXPECT_TRUE(QFileInfo::exists(czeka));
    upd::CzekajNaUzytkownika(false);
    EXPECT_FALSE(QFileInfo::exists(czeka));
    qunsetenv(upd::kZmiennaZnacznika);
}

// The new version tells the waiting script it is up once, and no program it
// starts inherits the task; the old one restarted after a failure says so.
TEST(UpdateRestart, StartSignalAndFailureNote)
{
    QTemporaryDir dir;
    const QString znacznik = dir.filePath(QStringLiteral("uruchomiony"));
    upd::ZglosStart();
    EXPECT_FALSE(upd::ProbaNowejWersji());
    EXPECT_FALSE(QFileInfo::exists(znacznik));
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    EXPECT_TRUE(upd::ProbaNowejWersji());
    upd::ZglosStart();
    EXPECT_TRUE(QFileInfo::exists(znacznik));
    EXPECT_FALSE(qEnvironmentVariableIsSet(upd::kZmiennaZnacznika));
    EXPECT_FALSE(upd::ProbaNowejWersji());

    EXPECT_EQ(upd::KomunikatNieudanejAktualizacji(), QString());
    qputenv(upd::kZmiennaNieudanej, "1");
    EXPECT_EQ(upd::KomunikatNieudanejAktualizacji(),
              QStringLiteral("Aktualizacja programu nie powiodła się: nowa wersja nie uruchomiła się na tym komputerze "
                             "i została usunięta. Program nie został zmieniony."));
    EXPECT_EQ(upd::KomunikatNieudanejAktualizacji(), QString());
}

// While the new version on trial waits for the user, the mark the script
// looks for stands beside the start signal's; outside a trial nothing is
// written.
TEST(UpdateRestart, WaitForTheUserIsMarkedForTheScript)
{
    QTemporaryDir dir;
    const QString znacznik = dir.filePath(QStringLiteral("TMP/uruchomiony"));
    const QString czeka = znacznik + QStringLiteral(".czeka");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TMP")));
    upd::CzekajNaUzytkownika(true);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("TMP"))).isEmpty());
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    upd::CzekajNaUzytkownika(true);
    EXPECT_TRUE(QFileInfo::exists(czeka));
    EXPECT_FALSE(QFileInfo::exists(znacznik)) << "waiting is no sign that it came up";
    upd::CzekajNaUzytkownika(false);
    EXPECT_FALSE(QFileInfo::exists(czeka));
    qunsetenv(upd::kZmiennaZnacznika);
}

// The unpacked program, its mode included, is on the disk before its name
// is, and that name before the script may rely on it.
TEST_F(UpdateFolder, UnpackedProgramAndItsNameReachTheDisk)
{
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QStringList synced;
    g_fsync = [&](const QString& p) {
        synced << p + (QFileInfo::exists(path("TMP/wirgo")) ? QStringLiteral(" po") : QStringLiteral(" przed"));
    };
    upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
    g_fsync = {};
    EXPECT_TRUE(synced.contains(root + QStringLiteral("/TMP/wirgo.part przed")))
        << synced.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(synced.contains(root + QStringLiteral("/TMP po"))) << synced.join(QLatin1Char('|')).toStdString();
}

// ---- the download's checks ----

// Plays the HTTP client: writes a body and reports how the exchange ended.
class FakeDownload : public upd::Pobieranie
{
public:
    QByteArray body;
    upd::WynikPobrania result;
    QString asked;
    upd::WynikPobrania Pobierz(const QString& url, QIODevice& cel) override
    {
        asked = url;
        cel.write(body);
        upd::WynikPobrania w = result;
        w.odebrane = body.size();
        return w;
    }
};

struct DownloadCase
{
    const char* name;
    int status;
    qint64 length; // -2: the body's own size
    const char* address;
    const char* error;
    bool wholeBody;
    const char* message;
};

class UpdateDownload : public UpdateFolder, public ::testing::WithParamInterface<DownloadCase>
{
};

TEST_P(UpdateDownload, TakesOnlyAWholeUpdateFileAndNeverAStaleOne)
{
    const DownloadCase& c = GetParam();
    // An earlier download lies in the folder; it must never be used instead.
    const QByteArray stale = Bzip2(NativeProgram() + "stary");
    WriteFile(path("WG2Akt.bin"), stale);
    qputenv("WIRGO_SERWER_AKTUALIZACJI", "http://127.0.0.1:8080/");
    FakeDownload fake;
    const QByteArray whole = Bzip2(NativeProgram());
    fake.body = c.wholeBody ? whole : whole.left(whole.size() / 3);
    fake.result.status = c.status;
    fake.result.powod = QStringLiteral("Powod");
    fake.result.dlugosc = c.length == -2 ? whole.size() : c.length;
    fake.result.adres = QString::fromUtf8(c.address);
    fake.result.blad = QString::fromUtf8(c.error);
    try {
        const QString nowy = upd::AktualizujZSieci(fake, dir.path());
        ASSERT_STREQ(c.message, "") << "accepted";
        EXPECT_EQ(ReadFile(nowy), NativeProgram());
        EXPECT_EQ(ReadFile(path("WG2Akt.bin")), whole);
    } catch (const upd::EAktualizacja& e) {
        ASSERT_STRNE(c.message, "") << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        ExpectUntouched();
        EXPECT_EQ(ReadFile(path("WG2Akt.bin")), stale);
    }
    qunsetenv("WIRGO_SERWER_AKTUALIZACJI");
    EXPECT_EQ(fake.asked, QStringLiteral("http://127.0.0.1:8080/systemy/brumo/TUVO/WG2Akt.bin"));
    EXPECT_FALSE(QFileInfo::exists(path("WG2Akt.bin.part")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "a file was made beside the program";
}

const char* const kUrl = "http://127.0.0.1:8080/systemy/brumo/TUVO/WG2Akt.bin";

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateDownload,
    ::testing::Values(
        DownloadCase{"Whole", 200, -2, kUrl, "", true, ""}, DownloadCase{"WithoutLength", 200, -1, kUrl, "", true, ""},
        DownloadCase{"RelocatedToTheSameName", 200, -2, "http://127.0.0.2:8080/lustro/wg2akt.bin", "", true, ""},
        DownloadCase{"ShortOfItsLength", 200, -2, kUrl, "", false, "odebrano"},
        DownloadCase{"CutWithoutLength", 200, -1, kUrl, "", false,
                     "Plik aktualizacji \x84http://127.0.0.1:8080/systemy/brumo/TUVO/WG2Akt.bin\x94 jest niekompletny"},
        DownloadCase{"Reset", 200, -2, kUrl, "Connection reset by peer", false,
                     "nie powiod\xB3o si\xEA: Connection reset by peer."},
        DownloadCase{"NotFound", 404, -2, kUrl, "", true, "404"},
        DownloadCase{"RelocationNotFollowed", 302, 0, kUrl, "", true, "302"},
        DownloadCase{"RelocatedToAnotherFile", 200, -2, "http://127.0.0.1:8080/wirgo.ini", "", true, "innego pliku"},
        DownloadCase{"RelocatedToAFolder", 200, -2, "http://127.0.0.1:8080/WG2Akt.bin/", "", true, "innego pliku"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateFolder, StoppedDownloadLeavesNothing)
{
    FakeDownload fake;
    fake.body = "czesc";
    fake.result.status = 200;
    fake.result.adres = QString::fromUtf8(kUrl);
    fake.result.anulowane = true;
    EXPECT_THROW(upd::AktualizujZSieci(fake, dir.path()), upd::EAnulowano);
    ExpectUntouched();
    EXPECT_FALSE(QFileInfo::exists(path("WG2Akt.bin.part")));
}

TEST_F(UpdateFolder, DownloadLargerThanAnyUpdateIsRefused)
{
    FakeDownload fake;
    fake.body = Bzip2(NativeProgram()) + QByteArray(1024 * 1024, 'x');
    fake.result.status = 200;
    fake.result.adres = QString::fromUtf8(kUrl);
    try {
        upd::AktualizujZSieci(fake, dir.path());
        FAIL();
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find("wi\xEAkszy ni\xBF 1 MB"), std::string::npos) << e.what();
    }
    ExpectUntouched();
    EXPECT_FALSE(QFileInfo::exists(path("WG2Akt.bin.part")));
}

TEST_F(UpdateFolder, EmptyDownloadIsRefused)
{
    FakeDownload fake;
    fake.result.status = 200;
    fake.result.dlugosc = 0;
    fake.result.adres = QString::fromUtf8(kUrl);
    EXPECT_THROW(upd::AktualizujZSieci(fake, dir.path()), upd::EAktualizacja);
    ExpectUntouched();
}

} // namespace

namespace {

// What stands in the way of the update's own files stops it before anything
// is fetched or unpacked.
TEST_F(UpdateFolder, DownloadTargetThatCannotBeCreatedStopsBeforeDownloading)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("WG2Akt.bin.part")));
    FakeDownload fake;
    try {
        upd::AktualizujZSieci(fake, dir.path());
        FAIL();
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find("Nie mo\xBFna utworzy\xE6 pliku"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fake.asked.isEmpty());
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
    EXPECT_FALSE(QFileInfo::exists(path("TMP")));
}

TEST_F(UpdateFolder, TmpTakenByAFileIsNamed)
{
    WriteFile(path("TMP"), "plik");
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    try {
        upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
        FAIL();
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find("Nie mo\xBFna utworzy\xE6 katalogu"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(path("TMP")), QByteArray("plik"));
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
}

// A folder with something in it where the new version goes is the user's:
// the update says so and leaves it.
TEST_F(UpdateFolder, FolderAtTheNewVersionsNameIsNamedAndLeft)
{
    WriteFile(path("TMP/wirgo/notatka"), "moja");
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    try {
        upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
        FAIL();
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(
            std::string(e.what()).find("TMP/wirgo\x94: W tym miejscu jest folder. Program nie zosta\xB3 zmieniony."),
            std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadFile(path("TMP/wirgo/notatka")), QByteArray("moja"));
    EXPECT_FALSE(QFileInfo::exists(path("TMP/wirgo.part")));
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
}

// What lies at a name the update writes to is replaced, never written
// through: a link planted there changes nothing outside the folder, and a
// second name of a table leaves the table as it was, whether the update is
// then taken or refused.
struct PlantedCase
{
    const char* name;
    const char* at; // the name the update writes to
    bool hardLinkToTable; // else a symbolic link to a file outside the folder
    bool wholeUpdate;
};

class UpdatePlanted : public UpdateFolder, public ::testing::WithParamInterface<PlantedCase>
{
};

TEST_P(UpdatePlanted, NameIsMadeAfreshAndNothingElseChanges)
{
    const PlantedCase& c = GetParam();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("cudzy"));
    WriteFile(outside, "cudzy plik");
    QDir().mkpath(path("TMP"));
    const QString at = path(c.at);
    if (c.hardLinkToTable)
        ASSERT_EQ(::link(QFile::encodeName(path("bazagl.sqlite")).constData(), QFile::encodeName(at).constData()), 0);
    else
        ASSERT_TRUE(QFile::link(outside, at));
    const QByteArray whole = Bzip2(NativeProgram());
    const QByteArray update = c.wholeUpdate ? whole : whole.left(whole.size() / 2);
    bool taken = false;
    try {
        if (std::string_view(c.at) == "WG2Akt.bin.part") {
            FakeDownload fake;
            fake.body = update;
            fake.result.status = 200;
            fake.result.adres = QStringLiteral("http://127.0.0.1:8080/systemy/brumo/TUVO/WG2Akt.bin");
            upd::AktualizujZSieci(fake, dir.path());
        } else {
            WriteFile(path("WG2Akt.bin"), update);
            upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
        }
        taken = true;
    } catch (const upd::EAktualizacja& e) {
        EXPECT_FALSE(c.wholeUpdate) << e.what();
    }
    EXPECT_EQ(taken, c.wholeUpdate);
    EXPECT_EQ(ReadFile(outside), QByteArray("cudzy plik"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("cudzy")});
    EXPECT_EQ(ReadFile(path("bazagl.sqlite")), QByteArray("tabela"));
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
    if (taken) {
        EXPECT_EQ(ReadFile(path("TMP/wirgo")), NativeProgram());
    }
}

INSTANTIATE_TEST_SUITE_P(Links, UpdatePlanted,
                         ::testing::Values(PlantedCase{"UnpackLinkTaken", "TMP/wirgo.part", false, true},
                                           PlantedCase{"UnpackLinkRefused", "TMP/wirgo.part", false, false},
                                           PlantedCase{"UnpackSecondNameOfTheOrders", "TMP/wirgo.part", true, true},
                                           PlantedCase{"DownloadLinkTaken", "WG2Akt.bin.part", false, true},
                                           PlantedCase{"DownloadLinkRefused", "WG2Akt.bin.part", false, false},
                                           PlantedCase{"DownloadSecondNameOfTheOrders", "WG2Akt.bin.part", true,
                                                       false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateFolder, TmpThatIsALinkIsRefusedAndNothingIsWrittenThere)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), path("TMP")));
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    try {
        upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
        ADD_FAILURE() << "unpacked through a link";
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find("jest dowi\xB9zaniem"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
    EXPECT_TRUE(QFileInfo(path("TMP")).isSymLink()) << "what the user made is left for the user";
}

TEST_F(UpdateFolder, TmpOnAnotherFileSystemIsRefused)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TMP")));
    const QByteArray tmp = QFile::encodeName(path("TMP"));
    if (::mount("tmpfs", tmp.constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    try {
        upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
        ADD_FAILURE() << "unpacked onto another file system";
    } catch (const upd::EAktualizacja& e) {
        EXPECT_NE(std::string(e.what()).find("na innym dysku ni\xBF program"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(QDir(path("TMP")).isEmpty());
    ::umount2(tmp.constData(), MNT_DETACH);
    EXPECT_EQ(ReadFile(path("wirgo")), kOldProgram);
}

// A full disk is named for what it is, whether it fills while unpacking or
// while downloading (the download through the program's HTTP client too,
// which stops at the failed write).
TEST(UpdateFullDisk, SaysTheDiskIsFullAndLeavesNothingHalfWritten)
{
    enum Way { Unpack, Download, DownloadOverHttp };
    for (const Way way : {Unpack, Download, DownloadOverHttp}) {
        SCOPED_TRACE(way);
        SmallDisk disk(512 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no right to mount a small file system";
        const QString folder = disk.path();
        WriteFile(folder + QStringLiteral("/wirgo"), kOldProgram);
        const QByteArray update = Bzip2(NativeProgram());
        WriteFile(folder + QStringLiteral("/WG2Akt.bin"), update);
        disk.fill();
        std::unique_ptr<HttpScriptServer> server;
        if (way == DownloadOverHttp) {
            server = std::make_unique<HttpScriptServer>(
                std::vector<std::vector<HttpScriptServer::Answer>>{{HttpScriptServer::Answer{
                    {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(update.size()) + "\r\n\r\n",
                     update.toStdString()}}}});
            qputenv("WIRGO_SERWER_AKTUALIZACJI", server->url("").c_str());
        }
        try {
            if (way == Download) {
                FakeDownload fake;
                fake.body = update;
                fake.result.status = 200;
                fake.result.adres = QStringLiteral("http://127.0.0.1:8080/systemy/brumo/TUVO/WG2Akt.bin");
                upd::AktualizujZSieci(fake, folder);
            } else if (way == DownloadOverHttp) {
                upd::PobieranieHttp http;
                upd::AktualizujZSieci(http, folder);
            } else {
                upd::RozpakujNowaWersje(folder + QStringLiteral("/WG2Akt.bin"), folder);
            }
            ADD_FAILURE() << "written to a full disk";
        } catch (const upd::EAktualizacja& e) {
            EXPECT_NE(std::string(e.what()).find(": Brak miejsca na dysku."), std::string::npos) << e.what();
        }
        qunsetenv("WIRGO_SERWER_AKTUALIZACJI");
        EXPECT_EQ(ReadFile(folder + QStringLiteral("/wirgo")), kOldProgram);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/TMP")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/WG2Akt.bin.part")));
    }
}

// A body the server coded once more (gzip) or anything else that is no
// bzip2 data: the user reads in Polish that the server's answer is damaged.
TEST_F(UpdateFolder, DownloadThatIsNoUpdateFileSaysTheAnswerIsDamaged)
{
    FakeDownload fake;
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    ASSERT_TRUE(gzip.waitForStarted());
    gzip.write(Bzip2(NativeProgram()));
    gzip.closeWriteChannel();
    ASSERT_TRUE(gzip.waitForFinished());
    fake.body = gzip.readAllStandardOutput();
    fake.result.status = 200;
    fake.result.adres = QString::fromUtf8(kUrl);
    qputenv("WIRGO_SERWER_AKTUALIZACJI", "http://127.0.0.1:8080");
    try {
        upd::AktualizujZSieci(fake, dir.path());
        ADD_FAILURE();
    } catch (const upd::EAktualizacja& e) {
        EXPECT_STREQ(e.what(),
                     "Odpowied\x9F serwera aktualizacji jest uszkodzona lub niepe\xB3na: plik "
                     "\x84http://127.0.0.1:8080/systemy/brumo/TUVO/WG2Akt.bin\x94 nie zawiera danych "
                     "spakowanych programem bzip2 (error -5). Program nie zosta\xB3 zmieniony.");
    }
    qunsetenv("WIRGO_SERWER_AKTUALIZACJI");
    ExpectUntouched();
}

} // namespace
