// The information box after signing: its two flat buttons, the keys that
// press them and the answer each gives, and the message shown whole.
#include "windows/bankfiles/file_chooser_driver.h"

#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/sign_info_window.h"
#include "windows/cut_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <memory>

namespace {

// kCzerwony also chooses the expected caption colour below: a red button must draw white text, and
// any other button the application palette's default button text.
constexpr WinColor kSzary = 0xC1C1C1;
constexpr WinColor kCzerwony = 0x2F19E3;

// Pokaz gets this text unchanged. MessageAndButtonsShownWhole compares the label with it character
// for character and measures it with word wrap, so its explicit newlines and long path lines are
// part of what the layout check covers.
const QString kKomunikat = QStringLiteral("Dla pliku: \n/home/jan/przelewy/A0312INT.123\n\n"
                                          "został wygenerowany ciąg MD5: \n"
                                          "0123 4567 89AB CDEF 0123 4567 89AB CDEF\n\n"
                                          "nazwa pliku wyjściowego: \n/home/jan/przelewy/A0312INT.123.md5");

// A new box is built for each test, so a modal result or visibility left by one case cannot reach
// the next.
class SignInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { info = std::make_unique<TForm17>(); }

    // Shows the box, lets `krok` act on it and gives the box's answer.
    int pokaz(const std::function<void(QWidget*)>& krok)
    {
        drv::Modalne m;
        m.dodaj(krok);
        const int wynik = info->Pokaz(kKomunikat);
        EXPECT_TRUE(m.wszystkieWykonane());
        EXPECT_EQ(m.niespodziewane(), 0);
        return wynik;
    }
    // Finds one of the box's own buttons by object name, without showing the box first.
    TToolbarButton* przycisk(const char* nazwa) { return drv::dziecko<TToolbarButton>(info.get(), nazwa); }

    std::unique_ptr<TForm17> info;
};

// Each row holds one button's expected caption with its & accelerator, its colour, modal result
// and cancel and default flags. The close row expects modal result 0 with the cancel flag set,
// while clicking it still answers msg::Cancel in SignInfoAnswers.
TEST_F(SignInfoTest, RedGoOnAndGreyCloseButtons)
{
    struct Przycisk
    {
        const char* nazwa;
        const char* podpis;
        WinColor kolor;
        int wynik;
        bool anuluj;
        bool domyslny;
    };
    // The trailing space in "&Zamknij " is part of the caption the button must carry.
    for (const Przycisk& p : {Przycisk{"ToolbarButton1", "&Podpisz następny plik", kCzerwony, msg::Ok, false, true},
                              Przycisk{"ToolbarButton2", "&Zamknij ", kSzary, 0, true, false}}) {
        SCOPED_TRACE(p.nazwa);
        TToolbarButton* b = przycisk(p.nazwa);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(p.podpis));
        EXPECT_EQ(b->color(), p.kolor);
        EXPECT_EQ(b->palette().color(QPalette::ButtonText),
                  p.kolor == kCzerwony ? QColor(Qt::white) : QApplication::palette().color(QPalette::ButtonText));
        EXPECT_EQ(b->height(), 25);
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->font().pixelSize(), 11);
        EXPECT_EQ(b->modalResult(), p.wynik);
        EXPECT_EQ(b->cancel(), p.anuluj);
        EXPECT_EQ(b->isDefault(), p.domyslny);
    }
    // Only the close button has the fixed 89×25 size; the next-file button, with its longer
    // caption, only has to be wider than 89.
    EXPECT_GT(przycisk("ToolbarButton1")->width(), 89);
    EXPECT_EQ(przycisk("ToolbarButton2")->size(), QSize(89, 25));
    // TToolbarButton is not a QAbstractButton, so empty lists here mean no stock Qt button or
    // button box was added beside the two flat buttons.
    EXPECT_TRUE(info->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(info->findChildren<QDialogButtonBox*>().isEmpty());
}

// One way out of the box: nazwa becomes the test name suffix, krok acts on the shown window, and
// wynik is the answer pokaz must return.
struct Odpowiedz
{
    const char* nazwa;
    std::function<void(QWidget*)> krok;
    int wynik;
};

class SignInfoAnswers : public SignInfoTest, public ::testing::WithParamInterface<Odpowiedz>
{
};

// "&Podpisz następny plik" answers OK, which signs the next file;
// everything else Cancel, which ends the signing.
TEST_P(SignInfoAnswers, EachWayOutGivesItsAnswer)
{
    EXPECT_EQ(pokaz(GetParam().krok), GetParam().wynik);
    // Whichever way the box is left, it must be hidden once Pokaz has returned.
    EXPECT_FALSE(info->isVisible());
}

// Builds a step that sends one key press, with optional modifiers, to the shown window itself and
// not to one of its children.
std::function<void(QWidget*)> klawisz(Qt::Key k, Qt::KeyboardModifiers z = {})
{
    return [k, z](QWidget* w) {
        // Alt letters are shortcuts of the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, k, z);
    };
}

// Builds a step that looks up the named button inside the shown window at click time and clicks
// its centre with the left button.
std::function<void(QWidget*)> klik(const char* nazwa)
{
    return [nazwa](QWidget* w) {
        auto* b = drv::dziecko<TToolbarButton>(w, nazwa);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };
}

// The name lambda turns each nazwa into the test name, so every nazwa must be a unique identifier
// that gtest accepts. WindowClosed shows that closing the window with close() also counts as
// Cancel.
INSTANTIATE_TEST_SUITE_P(Odpowiedzi, SignInfoAnswers,
                         ::testing::Values(Odpowiedz{"ClickNext", klik("ToolbarButton1"), msg::Ok},
                                           Odpowiedz{"ClickClose", klik("ToolbarButton2"), msg::Cancel},
                                           Odpowiedz{"Enter", klawisz(Qt::Key_Return), msg::Ok},
                                           Odpowiedz{"KeypadEnter", klawisz(Qt::Key_Enter, Qt::KeypadModifier),
                                                     msg::Ok},
                                           Odpowiedz{"Escape", klawisz(Qt::Key_Escape), msg::Cancel},
                                           Odpowiedz{"AltP", klawisz(Qt::Key_P, Qt::AltModifier), msg::Ok},
                                           Odpowiedz{"AltZ", klawisz(Qt::Key_Z, Qt::AltModifier), msg::Cancel},
                                           // Nothing in the box takes letters: a plain one is the accelerator.
                                           Odpowiedz{"PlainZ", klawisz(Qt::Key_Z), msg::Cancel},
                                           Odpowiedz{"WindowClosed", [](QWidget* w) { w->close(); }, msg::Cancel}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

// The message, its longest line and its every line, fits the grey box.
TEST_F(SignInfoTest, MessageAndButtonsShownWhole)
{
    // Runs while the box is modal. It needs the label's text, wrapped to the label's contentsRect,
    // to fit in both width and height, and wintest::ucieteTeksty to report no cut text anywhere in
    // the window. When that check fails, the cut texts are printed.
    pokaz([](QWidget* w) {
        auto* tekst = drv::dziecko<QLabel>(w, "StaticText1");
        EXPECT_EQ(tekst->text(), kKomunikat);
        const QRect wnetrze = tekst->contentsRect();
        const QRect potrzebny
            = QFontMetrics(tekst->font()).boundingRect(wnetrze, Qt::TextWordWrap | Qt::AlignLeft, kKomunikat);
        EXPECT_LE(potrzebny.width(), wnetrze.width());
        EXPECT_LE(potrzebny.height(), wnetrze.height());
        const QStringList uciete = wintest::ucieteTeksty(w);
        EXPECT_TRUE(uciete.isEmpty()) << uciete.join(QLatin1Char('\n')).toStdString();
        // Both buttons inside the box, side by side.
        auto* dalej = drv::dziecko<TToolbarButton>(w, "ToolbarButton1");
        auto* zamknij = drv::dziecko<TToolbarButton>(w, "ToolbarButton2");
        EXPECT_TRUE(w->rect().contains(QRect(dalej->mapTo(w, QPoint(0, 0)), dalej->size())));
        EXPECT_TRUE(w->rect().contains(QRect(zamknij->mapTo(w, QPoint(0, 0)), zamknij->size())));
        // The next-file button's right edge may not pass the close button's left edge, so it
        // stands on the left and the two do not overlap.
        EXPECT_LE(dalej->geometry().right(), zamknij->geometry().left());
        // Rejecting ends the modal loop so pokaz can return; its answer is not checked here.
        static_cast<QDialog*>(w)->reject();
    });
}

} // namespace
