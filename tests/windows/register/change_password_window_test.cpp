// The change-password window: the rule that enables "&Potwierdź", storing
// the new password, and a store that fails.
#include "core/password_store.h"
#include "windows/cut_text.h"
#include "windows/register/change_password_window.h"
#include "windows/register/dialog_buttons_check.h"
#include "windows/register/settings_window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

using namespace wintest;

namespace {

// Key and mouse clicks need the window active, so SetUp waits for that. The form is destroyed
// before WindowEnv::TearDown runs.
class ChangePassword : public WindowEnv
{
protected:
    void SetUp() override
    {
        WindowEnv::SetUp();
        form = std::make_unique<TForm7>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        WindowEnv::TearDown();
    }
    // The three strings are typed into Edit1, Edit2 and Edit3 in that order.
    void type(const QString& stare, const QString& nowe, const QString& powtorzone)
    {
        typeText(form->Edit1, stare);
        typeText(form->Edit2, nowe);
        typeText(form->Edit3, powtorzone);
    }
    // resetAppStateForTests clears the in-memory state and CzytajHaslo reads the password again.
    // The result is what a later start would find in storage.
    std::string nextStart()
    {
        resetAppStateForTests();
        CzytajHaslo();
        return app().AktualneHaslo;
    }

    std::unique_ptr<TForm7> form;
};

struct RuleCase
{
    const char* name;
    const char* stare;
    const char* nowe;
    const char* powtorzone;
    bool enabled;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangePasswordRule : public ChangePassword, public ::testing::WithParamInterface<RuleCase>
{
};

// The button's state and PolaPoprawne must agree in every case.
TEST_P(ChangePasswordRule, PotwierdzEnabledExactlyWhenTheRuleHolds)
{
    const auto& c = GetParam();
    type(QString::fromUtf8(c.stare), QString::fromUtf8(c.nowe), QString::fromUtf8(c.powtorzone));
    EXPECT_EQ(form->Potwierdz->isEnabled(), c.enabled);
    EXPECT_EQ(form->PolaPoprawne(), c.enabled);
}

// The current password is "tulvo3". New passwords of 4 and 12 characters pass and 3 fails. The new
// password must differ from the old one. The old password and the repeat must match case for case,
// and an empty repeat fails. Polish letters count as characters.
INSTANTIATE_TEST_SUITE_P(Rule, ChangePasswordRule,
                         ::testing::Values(RuleCase{"allRight", "tulvo3", "nowe1", "nowe1", true},
                                           RuleCase{"fourCharacters", "tulvo3", "abcd", "abcd", true},
                                           RuleCase{"twelveCharacters", "tulvo3", "abcdefghijkl", "abcdefghijkl", true},
                                           RuleCase{"threeCharacters", "tulvo3", "abc", "abc", false},
                                           RuleCase{"newEqualsOld", "tulvo3", "tulvo3", "tulvo3", false},
                                           RuleCase{"wrongOld", "tulvo4", "nowe1", "nowe1", false},
                                           RuleCase{"oldDiffersInCase", "Tulvo3", "nowe1", "nowe1", false},
                                           RuleCase{"repeatDiffersInCase", "tulvo3", "nowe1", "Nowe1", false},
                                           RuleCase{"repeatMissing", "tulvo3", "nowe1", "", false},
                                           RuleCase{"polishLetters", "tulvo3", "żółć", "żółć", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Hiding and showing the window again empties all three fields. With them empty, the rule fails,
// so Potwierdź is disabled.
TEST_F(ChangePassword, ShowingEmptiesTheFieldsAndDisablesPotwierdz)
{
    type(QStringLiteral("tulvo3"), QStringLiteral("nowe1"), QStringLiteral("nowe1"));
    ASSERT_TRUE(form->Potwierdz->isEnabled());
    form->hide();
    form->show();
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_TRUE(form->Edit2->text().isEmpty());
    EXPECT_TRUE(form->Edit3->text().isEmpty());
    EXPECT_FALSE(form->Potwierdz->isEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zmiana hasła"));
}

// A top-level widget named Form1 has a label named Logo. On show, the window must show that
// label's 40 by 20 red picture in Image1.
TEST_F(ChangePassword, ShowsTheMainWindowsLogo)
{
    QWidget glowne;
    glowne.setObjectName(QStringLiteral("Form1"));
    auto* logo = new QLabel(&glowne);
    logo->setObjectName(QStringLiteral("Logo"));
    QPixmap obraz(40, 20);
    obraz.fill(Qt::red);
    logo->setPixmap(obraz);
    form->hide();
    form->show();
    EXPECT_EQ(form->Image1->pixmap().toImage(), obraz.toImage());
}

// Edit2 drops the 13th character and shows one asterisk for each of the 12 it keeps.
TEST_F(ChangePassword, ThirteenthCharacterCannotBeTyped)
{
    typeText(form->Edit2, QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(form->Edit2->displayText(), QString(12, QLatin1Char('*')));
}

// A result of 1 with no box means the store succeeded. nextStart checks that the stored line reads
// back to the same bytes.
TEST_F(ChangePassword, NewPasswordIsStoredShiftedAndAskedNextTime)
{
    type(QStringLiteral("tulvo3"), QStringLiteral("Łódź12"), QStringLiteral("Łódź12"));
    QTest::mouseClick(form->Potwierdz, Qt::LeftButton);
    EXPECT_EQ(form->result(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(app().AktualneHaslo,
              "\xA3\xF3"
              "d\x9F"
              "12");
    // Ł A3->AB, ó F3->FB, d 64->6C, ź 9F->A7, 1 31->39, 2 32->3A.
    EXPECT_EQ(readFile(userRegistry()), "[SOFTWARE\\Microsoft]\nGXSet=%AB%FBl%A79:\n");
    EXPECT_EQ(nextStart(),
              "\xA3\xF3"
              "d\x9F"
              "12");
}

// Enter and a click on the disabled button do nothing. The window stays open and no registry file
// is created.
TEST_F(ChangePassword, MismatchStoresNothing)
{
    type(QStringLiteral("tulvo3"), QStringLiteral("nowe1"), QStringLiteral("nowe2"));
    QTest::keyClick(form->Edit3, Qt::Key_Return);
    QTest::mouseClick(form->Potwierdz, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(app().AktualneHaslo, "tulvo3");
    EXPECT_FALSE(QFileInfo::exists(userRegistry()));
}

// The registry file and current password are set up first, so the test can see that both survive.
// failAfterForTests(0) makes the write fail. It is set back to -1 before nextStart, so the read
// back is not affected.
TEST_F(ChangePassword, AFailedStoreSaysSoAndKeepsTheOldPassword)
{
    writeFile(userRegistry(), "[SOFTWARE\\Microsoft]\nGXSet=|irvm\n");
    app().AktualneHaslo = "tajne";
    type(QStringLiteral("tajne"), QStringLiteral("nowe1"), QStringLiteral("nowe1"));
    atomicfile::failAfterForTests(0);
    QTest::mouseClick(form->Potwierdz, Qt::LeftButton);
    EXPECT_EQ(form->result(), 2);
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Error);
    // rfind from position 0 returns 0 only when the box text begins with this prefix.
    EXPECT_EQ(boxes().at(0).rfind("Zmiana has\xB3"
                                  "a nie powiod\xB3"
                                  "a si\xEA",
                                  0),
              0u)
        << boxes().at(0);
    EXPECT_EQ(app().AktualneHaslo, "tajne");
    EXPECT_EQ(readFile(userRegistry()), "[SOFTWARE\\Microsoft]\nGXSet=|irvm\n");
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(nextStart(), "tajne");
}

// Anuluj closes the window with 2, even after a valid entry.
TEST_F(ChangePassword, AnulujChangesNothing)
{
    type(QStringLiteral("tulvo3"), QStringLiteral("nowe1"), QStringLiteral("nowe1"));
    QTest::mouseClick(form->Anuluj, Qt::LeftButton);
    EXPECT_EQ(form->result(), 2);
    EXPECT_EQ(app().AktualneHaslo, "tulvo3");
    EXPECT_FALSE(QFileInfo::exists(userRegistry()));
}

} // namespace

namespace {

// The Anuluj caption ends with a space, and it is compared exactly. Potwierdź must sit below Edit3
// and to the left of Anuluj.
TEST_F(ChangePassword, ButtonsAreAGreyDefaultPotwierdzAndARedCancelAnuluj)
{
    type(QStringLiteral("tulvo3"), QStringLiteral("nowe1"), QStringLiteral("nowe1"));
    sprawdzPrzyciski(form.get(),
                     {
                         {"Potwierdz", u"&Potwierdź", QSize(89, 25), kSzaraTwarz, kCzarny, 1, false, true},
                         {"Anuluj", u"Anuluj ", QSize(89, 25), kCzerwonaTwarz, kBialy, 2, true, false},
                     });
    EXPECT_EQ(ucieteTeksty(form.get()), QStringList());
    EXPECT_GT(form->Potwierdz->y(), form->Edit3->geometry().bottom());
    EXPECT_LT(form->Potwierdz->x(), form->Anuluj->x());
}

struct KlawiszCase
{
    const char* name;
    Qt::Key klawisz;
    Qt::KeyboardModifiers mod;
    int wynik;
};

void PrintTo(const KlawiszCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangePasswordKeys : public ChangePassword, public ::testing::WithParamInterface<KlawiszCase>
{
};

// Typed right, then one key in the last field: Enter and Alt+P store the new
// password and close with 1, Escape closes with 2 and changes nothing.
TEST_P(ChangePasswordKeys, KeyAfterARightChange)
{
    const KlawiszCase& c = GetParam();
    type(QStringLiteral("tulvo3"), QStringLiteral("nowe1"), QStringLiteral("nowe1"));
    QTest::keyClick(form->Edit3, c.klawisz, c.mod);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), c.wynik);
    EXPECT_TRUE(boxes().empty());
    // Only the cases that close with 1 check that the new password was stored and reads back on
    // the next start.
    if (c.wynik == 1) {
        EXPECT_EQ(app().AktualneHaslo, "nowe1");
        EXPECT_EQ(nextStart(), "nowe1");
    } else {
        EXPECT_EQ(app().AktualneHaslo, "tulvo3");
        EXPECT_FALSE(QFileInfo::exists(userRegistry()));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ChangePasswordKeys,
                         ::testing::Values(KlawiszCase{"Enter", Qt::Key_Return, Qt::NoModifier, 1},
                                           KlawiszCase{"AltP", Qt::Key_P, Qt::AltModifier, 1},
                                           KlawiszCase{"Escape", Qt::Key_Escape, Qt::NoModifier, 2}),
                         [](const auto& param) { return std::string(param.param.name); });

// While the rule does not hold, neither Enter nor Alt+P nor a click stores
// anything, and the window stays open.
TEST_F(ChangePassword, DisabledPotwierdzIgnoresItsKeys)
{
    // "abc" is too short, so the rule fails before any key is pressed.
    type(QStringLiteral("tulvo3"), QStringLiteral("abc"), QStringLiteral("abc"));
    ASSERT_FALSE(form->Potwierdz->isEnabled());
    QTest::keyClick(form->Edit3, Qt::Key_Return);
    QTest::keyClick(form->Edit3, Qt::Key_P, Qt::AltModifier);
    QTest::mouseClick(form->Potwierdz, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(app().AktualneHaslo, "tulvo3");
    EXPECT_FALSE(QFileInfo::exists(userRegistry()));
}

} // namespace
