// The password store (current user first, then local machine, shifted by 8),
// the login loop and the change-password rules.
#include "core/app_state.h"
#include "core/password_store.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

namespace {

using namespace std::string_literals;

// A file that cannot be opened reads as "<missing>", which keeps a missing file distinct from an
// empty one.
std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Creates the parent folders first. An ASSERT failure here leaves only this helper; the calling
// test carries on.
void writeFile(const QString& path, std::string_view bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The user store is config/wirgo/registry.ini and the machine store is prog/registry.ini, both
// inside the temporary directory.
class PasswordStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        resetAppStateForTests();
        // Whether the variable was set is remembered separately, so TearDown can unset it instead
        // of leaving it set to an empty value.
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("prog")));
        paths::setProgramFolder(m_dir.filePath(QStringLiteral("prog")));
    }
    void TearDown() override
    {
        // -1 turns off the injected write failure even when a test stopped before turning it off
        // itself.
        atomicfile::failAfterForTests(-1);
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        paths::setProgramFolder(QString());
        resetAppStateForTests();
    }
    QString userFile() const { return m_dir.filePath(QStringLiteral("config/wirgo/registry.ini")); }
    QString machineFile() const { return m_dir.filePath(QStringLiteral("prog/registry.ini")); }
    // What the next start finds.
    std::string nextStart()
    {
        // Clears the in-memory state, so the password can only come from the stored files.
        resetAppStateForTests();
        CzytajHaslo();
        return app().AktualneHaslo;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};

// "haslo1" shifted is "pi{tw9"; "admin" is "iluqv".
struct SourceCase
{
    const char* name;
    const char* user; // registry file text, nullptr for none
    const char* machine; // likewise
    const char* expected;
};

// Failure messages show the case's name instead of the struct's raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordSource : public PasswordStore, public ::testing::WithParamInterface<SourceCase>
{
};

// The user file wins only when it has GXSet under [SOFTWARE\Microsoft]; otherwise the machine file
// is used, and otherwise the default. Values in other sections are ignored, and CRLF line endings
// are accepted.
TEST_P(PasswordSource, CurrentUserFirstThenLocalMachine)
{
    const auto& c = GetParam();
    if (c.user)
        writeFile(userFile(), c.user);
    if (c.machine)
        writeFile(machineFile(), c.machine);
    CzytajHaslo();
    EXPECT_EQ(app().AktualneHaslo, c.expected);
}

// escapedBytes, traced: "|irvm" shifts back to "tajne" ('|' 124 - 8 = 116 't'). %00 gives 0 - 8,
// which wraps to 0xF8, and %25 gives 37 - 8 = 29, which is 0x1D.
INSTANTIATE_TEST_SUITE_P(
    Stores, PasswordSource,
    ::testing::Values(
        SourceCase{"none", nullptr, nullptr, "tulvo3"},
        SourceCase{"userOnly", "[SOFTWARE\\Microsoft]\nGXSet=pi{tw9\n", nullptr, "haslo1"},
        SourceCase{"machineOnly", nullptr, "[SOFTWARE\\Microsoft]\r\nGXSet=iluqv\r\n", "admin"},
        SourceCase{"both", "[SOFTWARE\\Microsoft]\nGXSet=pi{tw9\n", "[SOFTWARE\\Microsoft]\nGXSet=iluqv\n", "haslo1"},
        SourceCase{"userFileWithoutTheValue", "[SOFTWARE\\Microsoft]\nOther=x\n[GXSet]\nGXSet=zzz\n",
                   "[SOFTWARE\\Microsoft]\nGXSet=iluqv\n", "admin"},
        SourceCase{"otherKeyIgnored", "[SOFTWARE]\nGXSet=pi{tw9\n", nullptr, "tulvo3"},
        SourceCase{"escapedBytes", "[SOFTWARE\\Microsoft]\nGXSet=|irvm%00%25\n", nullptr, "tajne\xF8\x1D"}),
    [](const auto& param) { return std::string(param.param.name); });

// With no files, reading leaves the default password and creates no file.
TEST_F(PasswordStore, FreshInstallationKeepsTheDefaultAndWritesNothing)
{
    CzytajHaslo();
    EXPECT_EQ(app().AktualneHaslo, "tulvo3");
    EXPECT_FALSE(QFileInfo::exists(userFile()));
    EXPECT_FALSE(QFileInfo::exists(machineFile()));
}

// Shifting by eight: 't' 116 + 8 = 124, which is '|'. Only the user's file is written.
TEST_F(PasswordStore, StoredForTheCurrentUserShiftedByEight)
{
    app().AktualneHaslo = "tajne";
    std::string blad;
    ASSERT_TRUE(ZapiszHaslo(&blad)) << blad;
    EXPECT_EQ(readFile(userFile()), "[SOFTWARE\\Microsoft]\nGXSet=|irvm\n");
    EXPECT_FALSE(QFileInfo::exists(machineFile()));
    EXPECT_EQ(nextStart(), "tajne");
}

// All 256 byte values must survive a save and a reload, including NUL, newline, '%' and the bytes
// from 0xF8 up that wrap past 255.
TEST_F(PasswordStore, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    app().AktualneHaslo = all;
    ASSERT_TRUE(ZapiszHaslo());
    EXPECT_EQ(nextStart(), all);
}

// A rewrite keeps the other sections, the blank lines, the order of entries and the other values,
// byte for byte.
TEST_F(PasswordStore, StoringKeepsOtherValuesOfTheUsersFile)
{
    writeFile(userFile(), "[Engine]\nPath=/opt/x\n\n[SOFTWARE\\Microsoft]\nGXSet=pi{tw9\nOther=1\n");
    app().AktualneHaslo = "tajne";
    ASSERT_TRUE(ZapiszHaslo());
    EXPECT_EQ(readFile(userFile()), "[Engine]\nPath=/opt/x\n\n[SOFTWARE\\Microsoft]\nGXSet=|irvm\nOther=1\n");
}

// An injected failure partway through the atomic write must report an error through blad and leave
// the earlier file's bytes intact.
TEST_F(PasswordStore, FailedStoreReportsAndLeavesTheFile)
{
    app().AktualneHaslo = "haslo1";
    ASSERT_TRUE(ZapiszHaslo());
    const std::string before = readFile(userFile());
    atomicfile::failAfterForTests(3);
    app().AktualneHaslo = "tajne";
    std::string blad;
    EXPECT_FALSE(ZapiszHaslo(&blad));
    EXPECT_TRUE(blad.starts_with("Nie mo\xBFna zapisa\xE6 has\xB3")) << blad;
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(readFile(userFile()), before);
}

// A change stores the new password first and then makes it the current one, so a restart finds it.
TEST_F(PasswordStore, ChangeStoresThenPutsTheNewPasswordInForce)
{
    std::string blad;
    ASSERT_TRUE(ZmienHaslo("nowe12", &blad)) << blad;
    EXPECT_EQ(app().AktualneHaslo, "nowe12");
    EXPECT_EQ(nextStart(), "nowe12");
}

TEST_F(PasswordStore, FailedChangeSaysSoAndTheOldPasswordStays)
{
    app().AktualneHaslo = "haslo1";
    ASSERT_TRUE(ZapiszHaslo());
    const std::string before = readFile(userFile());
    // 0 makes the very first write step fail. The password must stay the old one, both in memory
    // and on disk.
    atomicfile::failAfterForTests(0);
    std::string blad;
    EXPECT_FALSE(ZmienHaslo("nowe12", &blad));
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(app().AktualneHaslo, "haslo1");
    EXPECT_EQ(cp::q(blad).section(QLatin1Char(':'), 0, 0), QStringLiteral("Zmiana hasła nie powiodła się"));
    EXPECT_TRUE(cp::q(blad).endsWith(QStringLiteral("Obowiązuje dotychczasowe hasło.")));
    EXPECT_EQ(readFile(userFile()), before);
    EXPECT_EQ(nextStart(), "haslo1");
}

// XDG_CONFIG_HOME points beneath an ordinary file, so the config folder cannot be created. The
// change then fails with a message and leaves the default password in place.
TEST_F(PasswordStore, ChangeFailsWhenTheConfigFolderCannotBeMade)
{
    writeFile(m_dir.filePath(QStringLiteral("blocker")), "a file");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("blocker/config"))));
    std::string blad;
    EXPECT_FALSE(ZmienHaslo("nowe12", &blad));
    EXPECT_FALSE(blad.empty());
    EXPECT_EQ(app().AktualneHaslo, "tulvo3");
}

// ---- change-password rule ----
struct FieldsCase
{
    const char* name;
    // These are the old password, the new one and the repeated new one, exactly as typed into the
    // fields.
    std::string stare, nowe, powtorzone;
    bool ok;
};

void PrintTo(const FieldsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangeFields : public ::testing::TestWithParam<FieldsCase>
{
};

// From the cases: the old password must match the current one exactly, case included. The new one
// needs at least 4 bytes and must differ from the current one by case-sensitive comparison. The
// repeat must match byte for byte, even past a NUL.
TEST_P(ChangeFields, EnableConfirmExactly)
{
    const auto& c = GetParam();
    EXPECT_EQ(PolaPoprawne(c.stare, c.nowe, c.powtorzone, "tulvo3"), c.ok);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ChangeFields,
    ::testing::Values(FieldsCase{"valid", "tulvo3", "abcd", "abcd", true},
                      FieldsCase{"twelveCharacters", "tulvo3", "abcdefghijkl", "abcdefghijkl", true},
                      FieldsCase{"newOfThree", "tulvo3", "abc", "abc", false},
                      FieldsCase{"repeatShortOnly", "tulvo3", "abcd", "abc", false},
                      FieldsCase{"newEqualsOld", "tulvo3", "tulvo3", "tulvo3", false},
                      FieldsCase{"newDiffersFromOldOnlyInCase", "tulvo3", "TULVO3", "TULVO3", true},
                      FieldsCase{"wrongOld", "tulvo", "abcd", "abcd", false},
                      FieldsCase{"oldInOtherCase", "Tulvo3", "abcd", "abcd", false},
                      FieldsCase{"repeatDiffersInCase", "tulvo3", "abcd", "abcD", false},
                      FieldsCase{"allEmpty", "", "", "", false},
                      FieldsCase{"wrappingBytes", "tulvo3", "\xF8\xF8\x00\xFF"s, "\xF8\xF8\x00\xFF"s, true},
                      FieldsCase{"differentAfterNul", "tulvo3", "ab\0c"s, "ab\0d"s, false}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- login loop ----
TEST(LoginTexts, AreThePolishTexts)
{
    // Attempts are numbered from 1, out of 3.
    EXPECT_EQ(cp::q(KomunikatBleduAutoryzacji(2)), QStringLiteral("Błąd podczas autoryzacji! Próba 2 z 3"));
    EXPECT_EQ(cp::q(KomunikatKoncaAutoryzacji),
              QStringLiteral("3 nieudane próby autoryzacji - zakończenie działania programu."));
    EXPECT_EQ(cp::q(KomunikatHasloZmienione), QStringLiteral("Hasło zostało zmienione"));
    EXPECT_EQ(cp::q(KomunikatRezygnacji), QStringLiteral("Rezygnacja z zalogowania"));
}

using W = WynikOknaLogowania;

struct LoopCase
{
    const char* name;
    // Each pair says how one showing of the login box ends and what text was typed into it.
    std::vector<std::pair<W, std::string>> okna; // how each showing ends, and what was typed
    bool zalogowany;
    std::vector<QString> bledy;
    size_t pokazane;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoginLoop : public ::testing::TestWithParam<LoopCase>
{
protected:
    void SetUp() override { resetAppStateForTests(); }
    void TearDown() override { resetAppStateForTests(); }
};

// The box function plays back the scripted results. Once the script runs out it returns Zamknieto,
// so a loop that shows the box too often shows up in the count.
TEST_P(LoginLoop, ShowsBoxesAndEnds)
{
    const auto& c = GetParam();
    size_t pokazane = 0;
    std::vector<QString> bledy;
    const bool wynik = PetlaLogowania(
        [&] {
            if (pokazane >= c.okna.size())
                return W::Zamknieto;
            const auto& [w, tekst] = c.okna[pokazane++];
            // Only a confirmed box stores the typed text, so text typed into a box that was closed
            // or cancelled is never checked.
            if (w == W::Potwierdzono)
                app().HasloLogowania = tekst;
            return w;
        },
        [&](const std::string& t) { bledy.push_back(cp::q(t)); });
    EXPECT_EQ(wynik, c.zalogowany);
    EXPECT_EQ(bledy, c.bledy);
    EXPECT_EQ(pokazane, c.pokazane);
}

const QString proba1 = QStringLiteral("Błąd podczas autoryzacji! Próba 1 z 3");
const QString proba2 = QStringLiteral("Błąd podczas autoryzacji! Próba 2 z 3");
const QString proba3 = QStringLiteral("Błąd podczas autoryzacji! Próba 3 z 3");
const QString koniec = QStringLiteral("3 nieudane próby autoryzacji - zakończenie działania programu.");

// A wrong confirm or a plain close is a failed try with a numbered message. The third failure adds
// the final message and ends the loop with false. Cancel ends at once without a message. Case and
// trailing spaces count.
INSTANTIATE_TEST_SUITE_P(
    Runs, LoginLoop,
    ::testing::Values(
        LoopCase{"rightAtOnce", {{W::Potwierdzono, "tulvo3"}}, true, {}, 1},
        LoopCase{"wrongThenRight", {{W::Potwierdzono, "x"}, {W::Potwierdzono, "tulvo3"}}, true, {proba1}, 2},
        LoopCase{"rightOnThirdTry",
                 {{W::Potwierdzono, "a"}, {W::Potwierdzono, "b"}, {W::Potwierdzono, "tulvo3"}},
                 true,
                 {proba1, proba2},
                 3},
        LoopCase{"threeWrong",
                 {{W::Potwierdzono, "a"}, {W::Potwierdzono, "Tulvo3"}, {W::Potwierdzono, "tulvo3 "}},
                 false,
                 {proba1, proba2, proba3, koniec},
                 3},
        LoopCase{
            "closedOtherwiseIsAFailedTry", {{W::Zamknieto, "tulvo3"}, {W::Potwierdzono, "tulvo3"}}, true, {proba1}, 2},
        LoopCase{"cancelEndsAtOnce", {{W::Anulowano, ""}}, false, {}, 1},
        LoopCase{"cancelAfterAWrongTry", {{W::Potwierdzono, "x"}, {W::Anulowano, ""}}, false, {proba1}, 2}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
