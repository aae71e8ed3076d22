// Installation: the engine registration kept as registry data, shortcuts as
// desktop entries (numbered past existing ones, accepted by
// desktop-file-validate), and the uninstall's exact list of files.
#include "core/app_state.h"
#include "core/install.h"
#include "core/password_store.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path the tests touch, including the desktop, the menu folder, the user config and
        // the program folder, is moved under this temporary directory, so no test writes into the
        // real home.
        ASSERT_TRUE(dir.isValid());
        // Clears shared application state such as the installed-engine flag, so one test's result
        // cannot leak into the next.
        resetAppStateForTests();
        // Each variable's old value is saved before it is overwritten, and TearDown puts these
        // values back with qputenv.
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            stare.emplace_back(v, qgetenv(v));
        }
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("share"))));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        // The desktop folder is named in user-dirs.dirs. With HOME pointing at the temporary
        // directory, "$HOME/Pulpit" resolves to dir/Pulpit, which the shortcut test expects.
        QFile u(dir.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(u.open(QIODevice::WriteOnly));
        u.write("XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n");
        u.close();
        // The program folder's name contains a space, so every path derived from it tests quoting
        // and escaping.
        QDir().mkpath(program());
        paths::setProgramFolder(program());
        // A fixed clock makes the date suffix on keys that are moved aside predictable.
        clk::setForTests(QDateTime(QDate(2015, 3, 16), QTime(9, 0)));
    }
    void TearDown() override
    {
        // Clears the clock override so that later tests read the real time.
        clk::setForTests(std::nullopt);
        paths::setProgramFolder(QString());
        for (const auto& [n, v] : stare)
            qputenv(n, v);
        resetAppStateForTests();
    }
    QString program() const { return dir.filePath(QStringLiteral("Portalo off-line")); }
    // Gives the path of n inside the program folder. n may include subfolders such as
    // "BAK/rach.DB".
    QString in(const char* n) const { return QDir(program()).filePath(QString::fromUtf8(n)); }

    QTemporaryDir dir;
    // Holds the name and previous value of each environment variable that SetUp overrode.
    std::vector<std::pair<const char*, QByteArray>> stare;
};

// Returns the engine folder as a std::string, so EXPECT_EQ can compare it directly with registry
// values.
std::string folderSilnika()
{
    return FolderSilnika();
}

// On an empty store, a non-forced install writes the whole registration, sets the installed flag,
// and places the engine folder at the program folder plus "/BDE".
TEST_F(Install, EmptyMachineGetsTheWholeRegistration)
{
    registry::Store lm;
    EXPECT_TRUE(InstalacjaBDE(lm, false));
    EXPECT_TRUE(app().ZainstalowaneBDE);
    EXPECT_EQ(folderSilnika(), program().toStdString() + "/BDE");
    EXPECT_EQ(lm.value(KluczSilnika, "DLLPATH"), folderSilnika());
    EXPECT_EQ(lm.value(KluczSilnika, "CONFIGFILE01"), folderSilnika() + "/IDAPI32.CFG");
    EXPECT_EQ(lm.value(KluczBLW32, "BLAPIPATH"), folderSilnika());
    // The expected names are in byte order, with upper case before lower case, which is the order
    // valueNames is expected to give.
    EXPECT_EQ(lm.valueNames(KluczSilnika),
              (std::vector<std::string>{"CONFIGFILE01", "DLLPATH", "SaveConfig", "UseCount"}));
    // 14 keys, the value names as the program has always spelled them.
    EXPECT_EQ(lm.keys().size(), 14u);
    const std::string p = "\\SOFTWARE\\BORLAND\\Database Engine\\Settings\\DRIVERS\\";
    EXPECT_EQ(lm.value(p + "PARADOX\\TABLE CREATE", "STRICTINTEGRTY"), "TRUE");
    EXPECT_EQ(lm.value(p + "DBASE\\TABLE CREATE", "STRICTINTEGRITY"), "TRUE");
    EXPECT_EQ(lm.value(p + "PARADOX\\INIT", "LANGDRIVER"), "anpolish");
    EXPECT_EQ(lm.value(p + "MSACCESS\\INIT", "DRIVER FLAGS"), "");
    EXPECT_EQ(lm.valueNames("\\SOFTWARE\\BORLAND\\Database Engine\\Settings\\SYSTEM\\INIT").size(), 16u);
    EXPECT_EQ(lm.value("\\SOFTWARE\\BORLAND\\Database Engine\\Settings\\SYSTEM\\FORMATS\\TIME", "MILSECONDS"), "FALSE");
}

// One starting registration: the DLLPATH already present (if any), whether the install is forced,
// and whether our registration is expected to be written.
struct Rejestracja
{
    const char* name;
    const char* dllpath; // nullptr: no engine keys
    bool force;
    // written is both the expected return of InstalacjaBDE and the expected value of the installed
    // flag.
    bool written;
};

class Registration : public Install, public ::testing::WithParamInterface<Rejestracja>
{
};

TEST_P(Registration, PresentRegistrationIsNeverOverwritten)
{
    registry::Store lm;
    if (GetParam().dllpath) {
        // Creating the second key as well makes the case look like a prior installation, not just
        // a lone DLLPATH value.
        lm.createKey(KluczBLW32);
        lm.setValue(KluczSilnika, "DLLPATH", GetParam().dllpath);
    }
    EXPECT_EQ(InstalacjaBDE(lm, GetParam().force), GetParam().written);
    EXPECT_EQ(app().ZainstalowaneBDE, GetParam().written);
    // The only case with a nullptr dllpath also has written set to true, so the null pointer is
    // never turned into a string.
    EXPECT_EQ(lm.value(KluczSilnika, "DLLPATH"), GetParam().written ? folderSilnika() : GetParam().dllpath);
}

// Install writes only when the key is absent, or when DLLPATH is empty and the install is forced.
// A foreign path or one of our own paths is never replaced, forced or not.
INSTANTIATE_TEST_SUITE_P(Cases, Registration,
                         ::testing::Values(Rejestracja{"NoneForced", nullptr, true, true},
                                           Rejestracja{"EmptyPathForced", "", true, true},
                                           Rejestracja{"EmptyPathNotForced", "", false, false},
                                           Rejestracja{"ForeignForced", "C:\\Other\\BDE", true, false},
                                           Rejestracja{"OwnForced", "C:\\portalo\\BDE", true, false},
                                           Rejestracja{"OwnOldName", "C:\\WIRGO\\BDE", false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// Without the force flag, ZachowajObceBDE refuses. With it, both keys and their subkeys are
// renamed with "_wg2_" plus the clock's date, and the engine key then no longer exists.
TEST_F(Install, ForeignRegistrationIsMovedAsideWithTodaysDateThenOursIsWritten)
{
    registry::Store lm;
    lm.setValue(KluczBLW32, "BLAPIPATH", "C:\\Other\\BDE");
    lm.setValue(KluczSilnika, "DLLPATH", "C:\\Other\\BDE");
    lm.setValue(std::string(KluczSilnika) + "\\Settings\\SYSTEM\\INIT", "LANGDRIVER", "ascii");
    // This key's name starts with the same text as the engine key, so it checks that the move
    // matches whole key names, not prefixes.
    lm.setValue("\\SOFTWARE\\BORLAND\\Database Engine Extra", "X", "kept");
    EXPECT_FALSE(ZachowajObceBDE(lm, false));
    EXPECT_TRUE(ZachowajObceBDE(lm, true));
    const std::string bl = std::string(KluczBLW32) + "_wg2_2015-03-16";
    const std::string de = std::string(KluczSilnika) + "_wg2_2015-03-16";
    EXPECT_EQ(lm.value(bl, "BLAPIPATH"), "C:\\Other\\BDE");
    EXPECT_EQ(lm.value(de, "DLLPATH"), "C:\\Other\\BDE");
    EXPECT_EQ(lm.value(de + "\\Settings\\SYSTEM\\INIT", "LANGDRIVER"), "ascii");
    EXPECT_FALSE(lm.hasKey(KluczSilnika));
    EXPECT_EQ(lm.value("\\SOFTWARE\\BORLAND\\Database Engine Extra", "X"), "kept");
    EXPECT_TRUE(InstalacjaBDE(lm, true));
    EXPECT_EQ(lm.value(KluczSilnika, "DLLPATH"), folderSilnika());

    // Ours is left alone.
    EXPECT_FALSE(ZachowajObceBDE(lm, true));
    EXPECT_EQ(lm.value(KluczSilnika, "DLLPATH"), folderSilnika());
}

// Checking an empty store creates nothing. Under keys that already exist, it adds missing values
// and rewrites values that differ. LANGDRIVER is compared without regard to case, so "ANPOLISH"
// stays while "ascii" is rewritten.
TEST_F(Install, CheckMendsOnlyWhatDiffersAndCreatesNothing)
{
    registry::Store lm;
    SprawdzUstawieniaBDE(lm);
    EXPECT_TRUE(lm.keys().empty());
    const std::string init = "\\SOFTWARE\\BORLAND\\Database Engine\\Settings\\DRIVERS\\PARADOX\\INIT";
    const std::string create = "\\SOFTWARE\\BORLAND\\Database Engine\\Settings\\DRIVERS\\PARADOX\\TABLE CREATE";
    const std::string system = "\\SOFTWARE\\BORLAND\\Database Engine\\Settings\\SYSTEM\\INIT";
    lm.setValue(init, "LANGDRIVER", "ANPOLISH");
    lm.setValue(create, "LEVEL", "4");
    lm.setValue(system, "LANGDRIVER", "ascii");
    SprawdzUstawieniaBDE(lm);
    EXPECT_EQ(lm.value(init, "LANGDRIVER"), "ANPOLISH");
    EXPECT_EQ(lm.value(create, "LEVEL"), "7");
    EXPECT_EQ(lm.value(create, "BLOCK SIZE"), "32768");
    EXPECT_EQ(lm.value(system, "LANGDRIVER"), "anpolish");
}

// One uninstall case: the DLLPATH that is registered, how many questions are expected, the answer
// the callback gives, and whether the keys are expected to be gone.
struct Odinstalowanie
{
    const char* name;
    const char* dllpath; // nullptr: the program's own engine folder
    int pytan; // questions asked
    bool tak; // the answer
    bool usuniete;
};

class EngineUninstall : public Install, public ::testing::WithParamInterface<Odinstalowanie>
{
};

// The "Own" case's path is not the fixture's engine folder, yet it is still removed without a
// question. Only the foreign cases ask.
TEST_P(EngineUninstall, OwnGoesWithoutAQuestionForeignOnlyOnYes)
{
    registry::Store lm;
    lm.setValue(KluczBLW32, "BLAPIPATH", "x");
    lm.setValue(KluczSilnika, "DLLPATH", GetParam().dllpath ? std::string(GetParam().dllpath) : FolderSilnika());
    lm.setValue(std::string(KluczSilnika) + "\\Settings", "A", "b");
    int pytania = 0;
    std::string pytanie;
    // The callback counts the questions, keeps the last question's text, and answers with the
    // case's value. The call is expected to return true whether the answer was yes or no.
    EXPECT_TRUE(OdinstalowanieBDE(lm, [&](const std::string& p) {
        ++pytania;
        pytanie = p;
        return GetParam().tak;
    }));
    EXPECT_EQ(pytania, GetParam().pytan);
    if (pytania) {
        // Only the first line of the question is compared, so the rest of its text can change
        // without breaking this test.
        EXPECT_EQ(pytanie.substr(0, pytanie.find('\n')),
                  "Borland Database Engine (BDE) nie by\xB3o instalowane przez aplikacj\xEA Portalo off-line");
    }
    // Removal is all or nothing: either every key is gone, including the second key and the
    // Settings subkey, or the store is left untouched.
    EXPECT_EQ(lm.keys().empty(), GetParam().usuniete);
}

// Without an engine key there is nothing to ask about, and unrelated keys stay as they were.
TEST_F(Install, NothingRegisteredIsNothingToAskAbout)
{
    registry::Store lm;
    lm.setValue("\\SOFTWARE\\Inne", "A", "b");
    int pytania = 0;
    EXPECT_TRUE(OdinstalowanieBDE(lm, [&](const std::string&) { return ++pytania, true; }));
    EXPECT_EQ(pytania, 0);
    EXPECT_EQ(lm.value("\\SOFTWARE\\Inne", "A"), "b");
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineUninstall,
                         ::testing::Values(Odinstalowanie{"Own", "/opt/Portalo/BDE", 0, false, true},
                                           Odinstalowanie{"OwnFolderOfAnyName", nullptr, 0, false, true},
                                           Odinstalowanie{"ForeignNo", "C:\\Other", 1, false, false},
                                           Odinstalowanie{"ForeignYes", "C:\\Other", 1, true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// Lists every file under root, hidden files included, as sorted relative paths such as
// "BAK/rach.DB", so the result can be compared exactly.
QStringList wszystkie(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Sets up data tables, a journal, settings, documentation, backups and a user file, then registers
// the engine and stores a password. The uninstall must ask nothing and leave exactly the files
// listed.
TEST_F(Install, UninstallRemovesExactlyTheTablesSettingsPasswordAndOurRegistration)
{
    for (const char* n :
         {"bazagl.sqlite", "rach.sqlite", "kontrah.sqlite", "bazagl.sqlite-journal", "wirgo.ini", "wirgo", "WGS.cfg",
          "Dokumentacja.pdf", "bg1.sqlite", "bg1_2.sqlite", "BAK/bazagl.DB", "BAK/rach.DB", "moje.txt"}) {
        QDir().mkpath(QFileInfo(in(n)).absolutePath());
        QFile f(in(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // This overload writes to the local-machine store. That store is kept in registry.ini in the
    // program folder, which is why registry.ini survives the uninstall.
    ASSERT_TRUE(InstalacjaBDE(false));
    ASSERT_TRUE(registry::writeValue(registry::Root::CurrentUser, KluczHasla, WartoscHasla, "x"));
    // A second value under the password key checks that the uninstall deletes only the password
    // value, not the whole key.
    ASSERT_TRUE(registry::writeValue(registry::Root::CurrentUser, KluczHasla, "Inne", "y"));

    int pytania = 0;
    Odinstaluj([&](const std::string&) { return ++pytania, true; });
    EXPECT_EQ(pytania, 0);
    // The three main sqlite tables, the journal and wirgo.ini must be gone. The backups, the bg1
    // files, the extension-less "wirgo" and the user's file must remain.
    EXPECT_EQ(
        wszystkie(program()),
        (QStringList{QStringLiteral("BAK/bazagl.DB"), QStringLiteral("BAK/rach.DB"), QStringLiteral("Dokumentacja.pdf"),
                     QStringLiteral("WGS.cfg"), QStringLiteral("bg1.sqlite"), QStringLiteral("bg1_2.sqlite"),
                     QStringLiteral("moje.txt"), QStringLiteral("registry.ini"), QStringLiteral("wirgo")}));
    registry::Store lm;
    ASSERT_TRUE(lm.load(registry::Root::LocalMachine));
    EXPECT_TRUE(lm.keys().empty());
    EXPECT_FALSE(registry::readValue(registry::Root::CurrentUser, KluczHasla, WartoscHasla).has_value());
    EXPECT_EQ(registry::readValue(registry::Root::CurrentUser, KluczHasla, "Inne"), "y");
}

struct NazwaCase
{
    const char* name;
    const char* przed;
    const char* po;
};

class ShortcutNames : public ::testing::TestWithParam<NazwaCase>
{
};

TEST_P(ShortcutNames, Next)
{
    EXPECT_EQ(NastepnaNazwaSkrotu(GetParam().przed), GetParam().po);
}

// A trailing "(n)" with digits becomes n+1, and any text after it is dropped. Any other name gets
// " (2)" appended.
INSTANTIATE_TEST_SUITE_P(Cases, ShortcutNames,
                         ::testing::Values(NazwaCase{"First", "Portalo off-line", "Portalo off-line (2)"},
                                           NazwaCase{"Second", "Portalo off-line (2)", "Portalo off-line (3)"},
                                           NazwaCase{"TwoDigits", "Portalo off-line (9)", "Portalo off-line (10)"},
                                           NazwaCase{"NotANumber", "Portalo off-line (x)", "Portalo off-line (x) (2)"},
                                           NazwaCase{"TextAfterIsReplaced", "A (4) kopia", "A (5)"},
                                           NazwaCase{"NoClosing", "A (4", "A (4 (2)"},
                                           NazwaCase{"EmptyNumber", "A ()", "A () (2)"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ShortcutEntry, WorkedOutByHand)
{
    // Traced: in the file, Exec reads "/opt/Firma \\$1/100%%/wirgo", with the $ escaped by a
    // backslash that is itself doubled and the % doubled. Path is the target's folder and Icon
    // sits in its ikony subfolder, both written raw.
    EXPECT_EQ(TrescSkrotu(QStringLiteral("/opt/Firma $1/100%/wirgo"), "Portalo off-line (2)"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Portalo off-line (2)\n"
              "Comment=Rejestr polece\xC5\x84 przelewu dla Velorn\n"
              "Exec=\"/opt/Firma \\\\$1/100%%/wirgo\"\n"
              "Path=/opt/Firma $1/100%\n"
              "Icon=/opt/Firma $1/100%/ikony/wirgo-256.png\n"
              "Terminal=false\n"
              "Categories=Office;Finance;\n");
}

bool walidatorJest()
{
    // True when desktop-file-validate can be found on PATH.
    return !QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty();
}

// Returns the validator's output, plus "exit N" on failure, so an empty result means the file is
// valid and any failure shows its reason.
QString walidacja(const QString& plik)
{
    QProcess p;
    p.start(QStringLiteral("desktop-file-validate"), {plik});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
        + (p.exitCode() == 0 ? QString() : QStringLiteral("exit %1").arg(p.exitCode()));
}

// Repeated desktop shortcuts get " (2)" and " (3)" instead of overwriting. The menu shortcut goes
// into a subfolder of share/applications named after the program.
TEST_F(Install, ThreeShortcutsOnTheDesktopAreNumberedAndValid)
{
    const QString cel = in("wirgo");
    const QString pulpit = dir.filePath(QStringLiteral("Pulpit"));
    // The desktop folder comes from the user-dirs.dirs written in SetUp, and the menu folder comes
    // from XDG_DATA_HOME.
    EXPECT_EQ(SciezkaFolderuSkrotu(FolderSkrotu::Pulpit), pulpit);
    EXPECT_EQ(SciezkaFolderuSkrotu(FolderSkrotu::MenuStart), dir.filePath(QStringLiteral("share/applications")));
    QStringList utworzone;
    for (int i = 0; i < 3; ++i)
        utworzone << UtworzSkrot(cel, SkrotPulpitu, FolderSkrotu::Pulpit);
    EXPECT_EQ(utworzone,
              (QStringList{pulpit + QStringLiteral("/Portalo off-line.desktop"),
                           pulpit + QStringLiteral("/Portalo off-line (2).desktop"),
                           pulpit + QStringLiteral("/Portalo off-line (3).desktop")}));
    const QString menu = UtworzSkrot(cel, SkrotMenu, FolderSkrotu::MenuStart);
    EXPECT_EQ(menu, dir.filePath(QStringLiteral("share/applications/Portalo off-line/Portalo off-line.desktop")));
    EXPECT_TRUE(QFileInfo(utworzone[0]).isExecutable());
    // The picture they name stands beside the program, written from its own copy.
    QFile zasob(QStringLiteral(":/ikony/wirgo-256.png"));
    ASSERT_TRUE(zasob.open(QIODevice::ReadOnly));
    // Returns a file's bytes, or an empty string when it cannot be opened.
    const auto bajty = [](const QString& plik) {
        QFile f(plik);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    EXPECT_EQ(bajty(in("ikony/wirgo-256.png")), zasob.readAll().toStdString());
    const std::string wpis = bajty(utworzone[1]);
    // The second shortcut's Icon line must name the copied picture by its absolute path.
    EXPECT_NE(wpis.find("\nIcon=" + in("ikony/wirgo-256.png").toStdString() + "\n"), std::string::npos) << wpis;
    // Validation comes last, so every check above still counts when the validator is missing.
    if (!walidatorJest())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const QString& f : utworzone + QStringList{menu})
        EXPECT_EQ(walidacja(f), QString()) << f.toStdString();
}

} // namespace
