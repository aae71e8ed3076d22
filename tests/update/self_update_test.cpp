// Replacing the program: the update file is checked before anything moves,
// and the restart script, run for real, waits for the old process.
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
#include <initializer_list>
#include <string_view>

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
        FileCase{"NotBzip2", [] { return NativeProgram(); }, "(error -5)"},
        FileCase{"WrongChecksum", Flipped, "uszkodzony (error -4)"},
        FileCase{"Text", [] { return Bzip2("MZ to nie jest program"); }, "nie zawiera programu"},
        FileCase{"OtherMachine", OtherMachine, "innego rodzaju komputera"},
        FileCase{"OtherClass", OtherClass, "innego rodzaju komputera"},
        FileCase{"NotAnExecutable", RelocatableObject, "nie zawiera programu"},
        FileCase{"OnlyAnElfHeader", OnlyTheHeader, "uruchom"},
        FileCase{"AnotherProgram", [] { return Bzip2(ReadFile(QStringLiteral("/bin/true"))); },
                 "zawiera inny program ni\xBF Portalo off-line"},
        FileCase{"AnswersAsAnotherProgram", [] { return Bzip2(NativeProgram()); }, "zawiera inny program", "obcy"},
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

TEST(UpdateScript, TextAndArguments)
{
    EXPECT_EQ(upd::TrescSkryptu(),
              "#!/bin/sh\n"
              "# Puts the new version in place once the old process has ended. The old\n"
              "# executable stays beside it, as a second name of the same file, until\n"
              "# the new one has shown its first window; when the new one ends, crashes\n"
              "# or gives no sign in time, the old one goes back and is started.\n"
              "# Every change of the folder is a rename, synced to the disk.\n"
              "# $1 program folder, $2 old process id, $3 executable, $4 \"kvd\" or empty,\n"
              "# $5 seconds the new version has to come up.\n"
              "echo \"Prosz\xC4\x99 czeka\xC4\x87, trwa aktualizacja programu Portalo off-line...\"\n"
              "n=0\n"
              "while kill -0 \"$2\" 2>/dev/null; do\n"
              "    n=$((n + 1))\n"
              "    if [ \"$n\" -gt 300 ]; then\n"
              "        echo \"Program nadal dzia\xC5\x82"
              "a; aktualizacja przerwana.\" >&2\n"
              "        exit 1\n"
              "    fi\n"
              "    sleep 0.2\n"
              "done\n"
              "cd \"$1\" || exit 1\n"
              "x=$3 k=$4\n"
              "z=TMP/uruchomiony\n"
              "utrwal() {\n"
              "    sync \"$@\" 2>/dev/null || sync\n"
              "}\n"
              "stara() {\n"
              "    if [ -f \"$x.old\" ]; then\n"
              "        mv -f \"$x.old\" \"$x\" && utrwal \"$x\" .\n"
              "    fi\n"
              "    rm -f \"$z\" \"TMP/$x\"\n"
              "    rmdir TMP 2>/dev/null\n"
              "    WIRGO_AKTUALIZACJA_NIEUDANA=1 exec \"./$x\" ${k:+\"$k\"}\n"
              "}\n"
              "rm -f \"$z\" \"$x.old\" \"$x.old.tmp\"\n"
              "[ -f \"TMP/$x\" ] || stara\n"
              "if ! ln \"$x\" \"$x.old\" 2>/dev/null; then\n"
              "    cp -p \"$x\" \"$x.old.tmp\" && utrwal \"$x.old.tmp\" && mv -f \"$x.old.tmp\" \"$x.old\" || stara\n"
              "fi\n"
              "utrwal \"$x.old\" .\n"
              "mv -f \"TMP/$x\" \"$x\" || stara\n"
              "utrwal \"$x\" .\n"
              "WIRGO_ZNACZNIK_STARTU=\"$1/$z\" \"./$x\" ${k:+\"$k\"} &\n"
              "p=$!\n"
              "n=0\n"
              "while [ ! -e \"$z\" ]; do\n"
              "    if ! kill -0 \"$p\" 2>/dev/null; then\n"
              "        [ -e \"$z\" ] && break\n"
              "        stara\n"
              "    fi\n"
              "    n=$((n + 1))\n"
              "    if [ \"$n\" -gt $(($5 * 5)) ]; then\n"
              "        kill -9 \"$p\" 2>/dev/null\n"
              "        wait \"$p\"\n"
              "        stara\n"
              "    fi\n"
              "    sleep 0.2\n"
              "done\n"
              "rm -f \"$x.old\" \"$z\"\n"
              "rmdir TMP 2>/dev/null\n"
              "utrwal .\n"
              "exit 0\n");
    EXPECT_EQ(upd::ArgumentySkryptu(QStringLiteral("/opt/a b/"), 4242, true),
              (QStringList{QStringLiteral("/opt/a b/xzc.sh"), QStringLiteral("/opt/a b"), QStringLiteral("4242"),
                           QStringLiteral("wirgo"), QStringLiteral("kvd"), QStringLiteral("120")}));
    EXPECT_EQ(upd::ArgumentySkryptu(QStringLiteral("/opt/p"), 7, false, 3),
              (QStringList{QStringLiteral("/opt/p/xzc.sh"), QStringLiteral("/opt/p"), QStringLiteral("7"),
                           QStringLiteral("wirgo"), QString(), QStringLiteral("3")}));
}

// The old version as the script finds it: records how it was started.
const QByteArray kOldRecording = "#!/bin/sh\necho \"stary $*${WIRGO_AKTUALIZACJA_NIEUDANA:+ nieudana}\" > started\n";

// A program folder with the old version running (a stand-in process) and
// the new one unpacked in TMP, and the script that swaps them.
class ScriptFolder
{
public:
    explicit ScriptFolder(const QString& folder, const QByteArray& oldProgram = kOldRecording)
        : m_folder(folder)
        , m_old(oldProgram)
    {
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/TMP")));
        WriteFile(file("wirgo"), oldProgram);
        QFile::setPermissions(file("wirgo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteFile(file("TMP/wirgo"), NativeProgram());
        QFile::setPermissions(file("TMP/wirgo"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        upd::ZapiszSkrypt(folder);
    }
    ~ScriptFolder()
    {
        script.kill();
        script.waitForFinished();
    }
    QString file(const char* name) const { return m_folder + QLatin1Char('/') + QString::fromUtf8(name); }
    // Starts the script for an old process that has already ended.
    void Start(bool kvd, int czasNaStart, qint64 pid = 0x7ffffff0)
    {
        script.setWorkingDirectory(QDir::tempPath());
        script.start(QStringLiteral("sh"), upd::ArgumentySkryptu(m_folder, pid, kvd, czasNaStart));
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

    QProcess script;

private:
    QString m_folder;
    QByteArray m_old;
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

TEST_P(UpdateScriptRun, WaitsForTheOldProcessThenSwapsAndStarts)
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

    old.kill();
    ASSERT_TRUE(old.waitForFinished());
    EXPECT_EQ(f.Finish(), GetParam().kvd ? "nowy kvd\n" : "nowy\n");
    EXPECT_EQ(f.script.exitCode(), 0) << f.script.readAllStandardError().toStdString();
    f.ExpectClean(NativeProgram());
}

INSTANTIATE_TEST_SUITE_P(Folders, UpdateScriptRun,
                         ::testing::Values(ScriptCase{"Plain", "wirgo", false}, ScriptCase{"Kvd", "wirgo", true},
                                           ScriptCase{"ShellCharacters", "a b\"$(touch zle)`x`;", true},
                                           ScriptCase{"PolishName", "Program Zażółć", false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A new version that does not come up: the old one goes back, whole, and is
// started with the note that the update failed.
struct RollbackCase
{
    const char* name;
    const char* tryb; // how the new version behaves at start
    bool noNewVersion; // TMP/wirgo gone before the script runs
};

class UpdateScriptRollback : public ::testing::TestWithParam<RollbackCase>
{
};

TEST_P(UpdateScriptRollback, PutsTheOldVersionBackAndStartsIt)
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
                                           RollbackCase{"NeverShowsAWindow", "milczy", false},
                                           RollbackCase{"Missing", "", true}),
                         [](const auto& i) { return std::string(i.param.name); });

// kill -9 of the script at any moment, while it puts the new version in
// place or while it puts the old one back: the folder holds the old or the
// new version, whole, and it starts.
class UpdateScriptKilled : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UpdateScriptKilled, LeavesAWholeProgramAtEveryMoment)
{
    const QByteArray oldProgram = NativeProgram() + "stara wersja";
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
        EXPECT_TRUE(now == oldProgram || now == NativeProgram()) << now.size();
        QProcess p;
        p.start(f.file("wirgo"), {QString::fromLatin1(upd::kArgumentSprawdzenia)});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.readAllStandardOutput(), "wirgo 9.99 (2030-01-01)\n");
    }
}

INSTANTIATE_TEST_SUITE_P(NewVersions, UpdateScriptKilled, ::testing::Values("", "pada"),
                         [](const auto& i) { return std::string(*i.param ? "CrashesAtStart" : "ComesUp"); });

// The new version tells the waiting script it is up once, and no program it
// starts inherits the task; the old one restarted after a failure says so.
TEST(UpdateRestart, StartSignalAndFailureNote)
{
    QTemporaryDir dir;
    const QString znacznik = dir.filePath(QStringLiteral("uruchomiony"));
    upd::ZglosStart();
    EXPECT_FALSE(QFileInfo::exists(znacznik));
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    upd::ZglosStart();
    EXPECT_TRUE(QFileInfo::exists(znacznik));
    EXPECT_FALSE(qEnvironmentVariableIsSet(upd::kZmiennaZnacznika));

    EXPECT_EQ(upd::KomunikatNieudanejAktualizacji(), QString());
    qputenv(upd::kZmiennaNieudanej, "1");
    EXPECT_EQ(upd::KomunikatNieudanejAktualizacji(),
              QStringLiteral("Aktualizacja programu nie powiodła się: nowa wersja nie uruchomiła się na tym komputerze "
                             "i została usunięta. Program nie został zmieniony."));
    EXPECT_EQ(upd::KomunikatNieudanejAktualizacji(), QString());
}

// The unpacked program, its mode included, is on the disk before its name
// is, and that name before the script may rely on it.
TEST_F(UpdateFolder, UnpackedProgramIsSyncedBeforeAndAfterItsRename)
{
    WriteFile(path("WG2Akt.bin"), Bzip2(NativeProgram()));
    QStringList kroki;
    upd::setDziennikForTests([&](const QString& k) { kroki << k; });
    upd::RozpakujNowaWersje(path("WG2Akt.bin"), dir.path());
    upd::setDziennikForTests({});
    EXPECT_EQ(kroki,
              (QStringList{QStringLiteral("fsync ") + path("TMP/wirgo.part"),
                           QStringLiteral("rename %1 %2").arg(path("TMP/wirgo.part"), path("TMP/wirgo")),
                           QStringLiteral("syncdir ") + path("TMP")}));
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

} // namespace
