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

namespace {

using updtest::Bzip2;
using updtest::ReadFile;
using updtest::WriteFile;

// A small executable of this machine.
QByteArray NativeProgram()
{
    return ReadFile(QStringLiteral("/bin/true"));
}

const QByteArray kOldProgram = "#!/bin/sh\necho stary\n";

class UpdateFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteFile(path("wirgo"), kOldProgram);
        WriteFile(path("bazagl.sqlite"), "tabela");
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
};

class UpdateFileChecks : public UpdateFolder, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(UpdateFileChecks, UnpacksOnlyAWholeProgramOfThisMachine)
{
    const FileCase& c = GetParam();
    const QString plik = path("WG2Akt.bin");
    WriteFile(plik, c.make());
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

QByteArray Flipped()
{
    QByteArray b = Bzip2(NativeProgram());
    b[b.size() / 2] = char(b[b.size() / 2] ^ 0x10);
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

QByteArray RelocatableObject()
{
    QByteArray p = NativeProgram();
    p[16] = 1; // ET_REL, little-endian
    p[17] = 0;
    return Bzip2(p);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UpdateFileChecks,
    ::testing::Values(FileCase{"Good", [] { return Bzip2(NativeProgram()); }, ""},
                      FileCase{"Empty", [] { return QByteArray(); }, "jest pusty"},
                      FileCase{"EmptyStream", [] { return Bzip2(QByteArray()); }, "nie zawiera programu"},
                      FileCase{"CutShort", Truncated, "jest niekompletny"},
                      FileCase{"OneByteOfIt", [] { return Bzip2(NativeProgram()).left(1); }, "niekompletny"},
                      FileCase{"TrailingByte", [] { return Bzip2(NativeProgram()) + 'x'; }, "(error -1)"},
                      FileCase{"SecondStream", [] { return Bzip2(NativeProgram()) + Bzip2("x"); }, "(error -1)"},
                      FileCase{"NotBzip2", [] { return NativeProgram(); }, "(error -5)"},
                      FileCase{"CorruptBlock", Flipped, "uszkodzony"},
                      FileCase{"Text", [] { return Bzip2("MZ to nie jest program"); }, "nie zawiera programu"},
                      FileCase{"OtherMachine", OtherMachine, "innego rodzaju komputera"},
                      FileCase{"OtherClass", OtherClass, "innego rodzaju komputera"},
                      FileCase{"NotAnExecutable", RelocatableObject, "nie zawiera programu"}),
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
              "# Puts the new version in place once the old process has ended.\n"
              "# $1 program folder, $2 old process id, $3 executable, $4 \"kvd\" or nothing.\n"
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
              "mv -f \"$1/TMP/$3\" \"$1/$3\" || exit 1\n"
              "rmdir \"$1/TMP\" 2>/dev/null\n"
              "cd \"$1\" || exit 1\n"
              "if [ \"$4\" = kvd ]; then\n"
              "    exec \"./$3\" kvd\n"
              "fi\n"
              "exec \"./$3\"\n");
    EXPECT_EQ(upd::ArgumentySkryptu(QStringLiteral("/opt/a b/"), 4242, true),
              (QStringList{QStringLiteral("/opt/a b/xzc.sh"), QStringLiteral("/opt/a b"), QStringLiteral("4242"),
                           QStringLiteral("wirgo"), QStringLiteral("kvd")}));
    EXPECT_EQ(upd::ArgumentySkryptu(QStringLiteral("/opt/p"), 7, false).size(), 4);
}

struct ScriptCase
{
    const char* name;
    const char* folder; // a name a shell would trip over when pasted
    bool kvd;
};

class UpdateScriptRun : public ::testing::TestWithParam<ScriptCase>
{
};

// The new "program" records how it was started.
const QByteArray kNewProgram = "#!/bin/sh\necho \"nowy $*\" > started\n";

TEST_P(UpdateScriptRun, WaitsForTheOldProcessThenSwapsAndStarts)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QString::fromUtf8(GetParam().folder));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/TMP")));
    WriteFile(folder + QStringLiteral("/wirgo"), kOldProgram);
    WriteFile(folder + QStringLiteral("/TMP/wirgo"), kNewProgram);
    QFile::setPermissions(folder + QStringLiteral("/TMP/wirgo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    upd::ZapiszSkrypt(folder);

    QProcess old; // stands for the program that is still running
    old.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(old.waitForStarted());
    QStringList args = upd::ArgumentySkryptu(folder, old.processId(), GetParam().kvd);
    QProcess script;
    script.setWorkingDirectory(root.path());
    script.start(QStringLiteral("bash"), args);
    ASSERT_TRUE(script.waitForStarted());

    EXPECT_FALSE(script.waitForFinished(1000)) << "the script did not wait";
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/wirgo")), kOldProgram);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/TMP/wirgo")), kNewProgram);

    old.kill();
    ASSERT_TRUE(old.waitForFinished());
    ASSERT_TRUE(script.waitForFinished(10000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/wirgo")), kNewProgram);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/TMP")));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/started")), GetParam().kvd ? "nowy kvd\n" : "nowy \n");
}

INSTANTIATE_TEST_SUITE_P(Folders, UpdateScriptRun,
                         ::testing::Values(ScriptCase{"Plain", "wirgo", false}, ScriptCase{"Kvd", "wirgo", true},
                                           ScriptCase{"ShellCharacters", "a b\"$(touch zle)`x`;", true},
                                           ScriptCase{"PolishName", "Program Zażółć", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(UpdateScriptFailure, MissingNewVersionStartsNothing)
{
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("wirgo")), kOldProgram);
    upd::ZapiszSkrypt(folder.path());
    QProcess script;
    script.start(QStringLiteral("bash"), upd::ArgumentySkryptu(folder.path(), 0x7ffffff0, false));
    ASSERT_TRUE(script.waitForFinished(10000));
    EXPECT_NE(script.exitCode(), 0);
    EXPECT_EQ(ReadFile(folder.filePath(QStringLiteral("wirgo"))), kOldProgram);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("started"))));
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
