// The login window and the three-attempt login, typed as a user would, and
// the restoring of the default password.
#include "core/password_store.h"
#include "platform/ui/logo.h"
#include "windows/cut_text.h"
#include "windows/forms.h"
#include "windows/register/dialog_buttons_check.h"
#include "windows/register/login_window.h"
#include "windows/register/settings_window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

using namespace wintest;

namespace {

// Expected boxes as code-page bytes: kBlad1 to kBlad3 after failed attempts 1 to 3, and kKoniec
// after the third failure.
const std::string kBlad1 = "B\xB3\xB9"
                           "d podczas autoryzacji! Pr\xF3"
                           "ba 1 z 3";
const std::string kBlad2 = "B\xB3\xB9"
                           "d podczas autoryzacji! Pr\xF3"
                           "ba 2 z 3";
const std::string kBlad3 = "B\xB3\xB9"
                           "d podczas autoryzacji! Pr\xF3"
                           "ba 3 z 3";
const std::string kKoniec = "3 nieudane pr\xF3"
                            "by autoryzacji - zako\xF1"
                            "czenie dzia\xB3"
                            "ania programu.";

// Each test gets a fresh TForm8, and later checks read this same form's field, result and
// visibility after a login.
class LoginWindow : public WindowEnv
{
protected:
    void SetUp() override
    {
        WindowEnv::SetUp();
        form = std::make_unique<TForm8>();
    }
    void TearDown() override
    {
        form.reset();
        // The test opener is cleared so that a lambda holding references to a finished test's
        // locals (see the help test) is not called later.
        TForm8::UstawOtwieraczDlaTestow({});
        WindowEnv::TearDown();
    }

    // One showing of the login window: type `text` and press Enter.
    static ModalScript::Step typeAndEnter(const QString& text)
    {
        // text is captured by value because the step runs later, when the modal window appears.
        return [text](QWidget* w) {
            auto* e = child<QLineEdit>(w, "Edit1");
            typeText(e, text);
            QTest::keyClick(e, Qt::Key_Return);
        };
    }
    // Same as typeAndEnter, but confirms with a mouse click on Potwierdz.
    static ModalScript::Step typeAndClick(const QString& text)
    {
        return [text](QWidget* w) {
            typeText(child<QLineEdit>(w, "Edit1"), text);
            QTest::mouseClick(child<TToolbarButton>(w, "Potwierdz"), Qt::LeftButton);
        };
    }

    std::unique_ptr<TForm8> form;
};

TEST_F(LoginWindow, ThreeWrongPasswordsShowTheAttemptsThenTheEndAndFail)
{
    ModalScript s;
    // Each then() answers one showing of the modal window, in order. "Tulvo3" differs from the
    // accepted "tulvo3" only in case, so it must still fail.
    s.then(typeAndEnter(QStringLiteral("zle1")));
    s.then(typeAndEnter(QStringLiteral("zle2")));
    s.then(typeAndEnter(QStringLiteral("Tulvo3")));
    EXPECT_FALSE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(s.answered(), 3);
    // Three attempt errors, then the final message, all of kind Error (checked next).
    EXPECT_EQ(boxes(), (std::vector<std::string>{kBlad1, kBlad2, kBlad3, kKoniec}));
    for (const auto& b : msg::shownForTests())
        EXPECT_EQ(b.kind, msg::Kind::Error);
}

TEST_F(LoginWindow, RightPasswordAtTheThirdAttemptLogsIn)
{
    ModalScript s;
    s.then(typeAndEnter(QStringLiteral("zle")));
    // Enter and clicking Potwierdz both count as attempts; the third, correct password succeeds
    // after two error boxes.
    s.then(typeAndClick(QStringLiteral("tulvo")));
    s.then(typeAndClick(QStringLiteral("tulvo3")));
    EXPECT_TRUE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(boxes(), (std::vector<std::string>{kBlad1, kBlad2}));
    EXPECT_EQ(app().HasloLogowania, "tulvo3");
}

TEST_F(LoginWindow, EnterInTheFieldConfirmsAndTheFieldIsEmptiedOnClosing)
{
    ModalScript s;
    s.then(typeAndEnter(QStringLiteral("tulvo3")));
    EXPECT_TRUE(ZalogujUzytkownika(nullptr));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(app().HasloLogowania, "tulvo3");
    // The field is emptied once the window closes.
    EXPECT_TRUE(form->Edit1->text().isEmpty());
}

TEST_F(LoginWindow, TheStoredPasswordIsTheOneAsked)
{
    // The stored password is written shifted, and CzytajHaslo must read it back into
    // AktualneHaslo.
    writeFile(userRegistry(), "[SOFTWARE\\Microsoft]\nGXSet=|irvm%FA9\n"); // "tajne\xF2" "1" shifted
    CzytajHaslo();
    ASSERT_EQ(app().AktualneHaslo,
              "tajne\xF2"
              "1");
    ModalScript s;
    // Once another password is stored, the default "tulvo3" is refused on the first attempt.
    s.then(typeAndEnter(QStringLiteral("tulvo3")));
    // The password is typed as Unicode and must match the stored code-page bytes.
    s.then(typeAndEnter(QStringLiteral("tajneň1")));
    EXPECT_TRUE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(boxes(), std::vector<std::string>{kBlad1});
}

TEST_F(LoginWindow, AnulujSaysSoAndEndsAtOnce)
{
    // Anuluj ends the login at once: no further attempts, one Error box, and no password kept.
    ModalScript s;
    s.then([](QWidget* w) {
        typeText(child<QLineEdit>(w, "Edit1"), QStringLiteral("tulvo3"));
        QTest::mouseClick(child<TToolbarButton>(w, "Anuluj"), Qt::LeftButton);
    });
    EXPECT_FALSE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Rezygnacja z zalogowania"});
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Error);
    EXPECT_EQ(app().HasloLogowania, "");
}

TEST_F(LoginWindow, ClosingTheWindowOtherwiseIsAFailedAttempt)
{
    ModalScript s;
    s.then([](QWidget* w) {
        typeText(child<QLineEdit>(w, "Edit1"), QStringLiteral("tulvo3"));
        // Closing by the frame is counted as a failed attempt (kBlad1), and the window is shown
        // again for the second step.
        w->close(); // the frame's close button
    });
    s.then(typeAndEnter(QStringLiteral("tulvo3")));
    EXPECT_TRUE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(boxes(), std::vector<std::string>{kBlad1});
}

TEST_F(LoginWindow, ButtonsAreAGreyDefaultPotwierdzARedCancelAnulujAndASmallHelp)
{
    // The help button shows only when this file exists (see the help test), so it is written
    // before the buttons are checked.
    writeFile(inProgram("Dokumentacja.htm"), "<html></html>");
    form->show();
    // Each row is checked by sprawdzPrzyciski for one button, looked up by object name; the "&" in
    // "&Potwierdź" makes Alt+P its shortcut.
    sprawdzPrzyciski(form.get(),
                     {
                         {"Potwierdz", u"&Potwierdź", QSize(89, 25), kSzaraTwarz, kCzarny, 1, false, true},
                         {"Anuluj", u"Anuluj ", QSize(89, 25), kCzerwonaTwarz, kBialy, 2, true, false},
                         {"Pomoc", u"?", QSize(25, 25), kSzaraTwarz, kCzarny, 0, false, false},
                     });
    EXPECT_EQ(ucieteTeksty(form.get()), QStringList());
    // The buttons sit below the field, Potwierdź left of Anuluj, help on the left.
    EXPECT_GT(form->Potwierdz->y(), form->Edit1->geometry().bottom());
    EXPECT_LT(form->Potwierdz->x(), form->Anuluj->x());
    EXPECT_LT(form->Pomoc->x(), form->Potwierdz->x());
    form->close();
}

// A key with its modifiers, whether the login should succeed, and the boxes expected.
struct KlawiszCase
{
    const char* name;
    Qt::Key klawisz;
    Qt::KeyboardModifiers mod;
    bool zalogowano;
    std::vector<std::string> komunikaty;
};

// gtest finds this PrintTo by argument-dependent lookup in the same namespace and prints only the
// case name instead of the raw struct.
void PrintTo(const KlawiszCase& c, std::ostream* os)
{
    *os << c.name;
}

// The login fixture plus a parameter, so every key case gets a fresh form.
class LoginKeys : public LoginWindow, public ::testing::WithParamInterface<KlawiszCase>
{
};

// The right password typed, then one key: Enter and Alt+P confirm, Escape
// gives up as Anuluj does.
TEST_P(LoginKeys, KeyAfterTheRightPassword)
{
    const KlawiszCase& c = GetParam();
    ModalScript s;
    // c is captured by reference, which is fine because the parameter outlives the test body that
    // runs the step.
    s.then([&c](QWidget* w) {
        auto* e = child<QLineEdit>(w, "Edit1");
        // Alt+letter reaches the button only in the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        // A key that went nowhere fails the test instead of leaving it waiting.
        QTimer::singleShot(5000, w, [w] {
            if (w->isVisible())
                QTest::mouseClick(child<QWidget>(w, "Anuluj"), Qt::LeftButton);
        });
        typeText(e, QStringLiteral("tulvo3"));
        // The keypad Enter is sent with KeypadModifier, which is how Qt marks that key.
        QTest::keyClick(e, c.klawisz, c.mod);
    });
    EXPECT_EQ(ZalogujUzytkownika(nullptr), c.zalogowano);
    EXPECT_EQ(s.answered(), 1);
    EXPECT_EQ(boxes(), c.komunikaty);
    EXPECT_EQ(app().HasloLogowania, c.zalogowano ? "tulvo3" : "");
    EXPECT_FALSE(form->isVisible());
    // result() is 1 after confirming and 2 after giving up.
    EXPECT_EQ(form->result(), c.zalogowano ? 1 : 2);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LoginKeys,
    ::testing::Values(KlawiszCase{"Enter", Qt::Key_Return, Qt::NoModifier, true, {}},
                      KlawiszCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true, {}},
                      KlawiszCase{"AltP", Qt::Key_P, Qt::AltModifier, true, {}},
                      KlawiszCase{"Escape", Qt::Key_Escape, Qt::NoModifier, false, {"Rezygnacja z zalogowania"}}),
    [](const auto& param) { return std::string(param.param.name); });

// A plain letter belongs to the field, even the one Potwierdź underlines.
TEST_F(LoginWindow, PlainLettersArePartOfThePassword)
{
    // 'p' (0x70) raised by 8 is 'x' (0x78), so "xx" stores "pp". The letter is Potwierdź's
    // shortcut, so typing it plainly must enter the field and not confirm.
    writeFile(userRegistry(), "[SOFTWARE\\Microsoft]\nGXSet=xx\n"); // "pp" shifted
    CzytajHaslo();
    ASSERT_EQ(app().AktualneHaslo, "pp");
    ModalScript s;
    s.then(typeAndEnter(QStringLiteral("pp")));
    EXPECT_TRUE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(s.answered(), 1);
    EXPECT_EQ(app().HasloLogowania, "pp");
}

TEST_F(LoginWindow, FieldShowsStarsTakesTwelveCharactersAndOnlyTheCodePage)
{
    form->show();
    QLineEdit* e = form->Edit1;
    // Thirteen letters are typed but only twelve kept; displayText shows one star per kept
    // character.
    typeText(e, QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(e->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(e->displayText(), QString(12, QLatin1Char('*')));
    e->clear();
    typeText(e, QStringLiteral("żółw"));
    // A letter the code page lacks is refused, while Polish letters are accepted.
    typeText(e, QStringLiteral("ж")); // Cyrillic: not in the code page
    EXPECT_EQ(e->text(), QStringLiteral("żółw"));
    form->close();
}

TEST_F(LoginWindow, ShowingSetsCaptionAndFocus)
{
    ModalScript s;
    QString caption;
    bool focused = false;
    s.then([&](QWidget* w) {
        caption = w->windowTitle();
        // focusWidget() is the window's own focus child, valid even when another window is active.
        focused = w->focusWidget() == child<QLineEdit>(w, "Edit1"); // the window's own focus, whatever is active
        typeText(child<QLineEdit>(w, "Edit1"), QStringLiteral("tulvo3"));
        QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);
    });
    EXPECT_TRUE(ZalogujUzytkownika(nullptr));
    EXPECT_EQ(caption, QStringLiteral("Portalo off-line - autoryzacja"));
    EXPECT_TRUE(focused);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Wprowadź hasło"));
}

TEST_F(LoginWindow, HelpIsOfferedOnlyWithTheDocumentationItOpens)
{
    QStringList opened;
    // The opener records each file it is asked to open and reports success, so no error box is
    // expected.
    TForm8::UstawOtwieraczDlaTestow([&](const QString& f) {
        opened << f;
        return true;
    });
    form->show();
    // Without the documentation the button stays hidden, though its tooltip is already set.
    EXPECT_TRUE(form->Pomoc->isHidden());
    EXPECT_EQ(form->Pomoc->toolTip(), QStringLiteral("Pomoc"));
    form->close();

    // The PDF alone is not what the button opens.
    writeFile(inProgram("Dokumentacja.pdf"), "%PDF");
    form->show();
    EXPECT_TRUE(form->Pomoc->isHidden());
    form->close();

    writeFile(inProgram("Dokumentacja.htm"), "<html></html>");
    form->show();
    ASSERT_FALSE(form->Pomoc->isHidden());
    QTest::mouseClick(form->Pomoc, Qt::LeftButton);
    // The click opens exactly the .htm file in the program folder, once.
    EXPECT_EQ(opened, QStringList{inProgram("Dokumentacja.htm")});
    EXPECT_TRUE(boxes().empty());
    form->close();
}

// The main window's logo as the program builds it: the mark and the name.
TEST_F(LoginWindow, ShowsTheMainWindowsLogo)
{
    // A widget named Form1 with a label named Logo holding LogoProgramu(52); the login form shown
    // afterwards must carry the same image.
    QWidget glowne;
    glowne.setObjectName(QStringLiteral("Form1"));
    auto* logo = new QLabel(&glowne);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(LogoProgramu(52));
    form->show();
    // QPixmap has no equality operator, so the pixels are compared as QImages; the label shows no
    // text beside the image.
    EXPECT_EQ(form->Image1->pixmap().toImage(), logo->pixmap().toImage());
    EXPECT_TRUE(form->Image1->text().isEmpty());
    form->close();
}

// Plain window environment; UstawHasloDomyslne is called directly, without a login form.
class DefaultPassword : public WindowEnv
{
};

TEST_F(DefaultPassword, YesStoresTheDefaultAndPutsItInForce)
{
    app().AktualneHaslo = "zapomniane";
    msg::scriptForTests({msg::Yes});
    // Yes gives true, one YesNo confirmation, and "tulvo3" takes effect at once.
    EXPECT_TRUE(UstawHasloDomyslne(nullptr));
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(boxes().at(0),
              "Ustawi\xE6 has\xB3o domy\x9C"
              "lne?");
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Confirmation);
    EXPECT_EQ(msg::shownForTests().at(0).buttons, msg::Buttons::YesNo);
    EXPECT_EQ(app().AktualneHaslo, "tulvo3");
    // "tulvo3" with every byte raised by 8.
    EXPECT_EQ(readFile(userRegistry()), "[SOFTWARE\\Microsoft]\nGXSet=|}t~w;\n");
}

TEST_F(DefaultPassword, NoChangesNothing)
{
    app().AktualneHaslo = "zapomniane";
    msg::scriptForTests({msg::No});
    // No returns false, leaves the password in force as it was, and creates no registry file.
    EXPECT_FALSE(UstawHasloDomyslne(nullptr));
    EXPECT_EQ(app().AktualneHaslo, "zapomniane");
    EXPECT_FALSE(QFileInfo::exists(userRegistry()));
}

TEST_F(DefaultPassword, AStoreThatFailsIsReportedAndTheOldPasswordStays)
{
    writeFile(userRegistry(), "[SOFTWARE\\Microsoft]\nGXSet=|irvm\n");
    app().AktualneHaslo = "tajne";
    msg::scriptForTests({msg::Yes});
    // The stored write is set to fail here, so the confirmation is followed by an Error box. Both
    // the password in force and the file keep their old contents.
    atomicfile::failAfterForTests(0);
    EXPECT_FALSE(UstawHasloDomyslne(nullptr));
    ASSERT_EQ(msg::shownForTests().size(), 2u);
    EXPECT_EQ(msg::shownForTests().at(1).kind, msg::Kind::Error);
    // Only the part of the box saying the old password stays is checked; on failure the whole text
    // is printed.
    EXPECT_NE(boxes().at(1).find("Obowi\xB9zuje dotychczasowe has\xB3o"), std::string::npos) << boxes().at(1);
    EXPECT_EQ(app().AktualneHaslo, "tajne");
    EXPECT_EQ(readFile(userRegistry()), "[SOFTWARE\\Microsoft]\nGXSet=|irvm\n");
}

} // namespace
