// The preview's buttons: flat dialog buttons in their colours, the keys
// that press them, and no text cut at the smallest size.
#include "windows/bankfiles/preview_window_fixture.h"

#include "widgets/toolbar_button.h"
#include "windows/cut_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTextBlock>

namespace {

using pv::PreviewTest;

struct Przycisk
{
    const char* nazwa;
    const char* podpis;
    WinColor kolor;
    bool anuluj;
    bool domyslny;
};

constexpr WinColor kSzary = 0xC1C1C1;
constexpr WinColor kCzerwony = 0x2F19E3;

// Each row is checked in a loop: the caption with its '&' and trailing space exactly as set, the
// colour, the bold 11-pixel font, and which button is cancel or default.
TEST_F(PreviewTest, ButtonsAreFlatDialogButtonsInTheirColours)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    // In the table only BitBtn2 is a cancel button and only BitBtn1 is the default one.
    // modalResult is expected to be 0 for all four, so none of them closes the window through a
    // modal result.
    for (const Przycisk& p :
         {Przycisk{"BitBtn2", "&Zamknij ", kCzerwony, true, false},
          Przycisk{"BitBtn4", "Zapisz raport do archiwum...", kSzary, false, false},
          Przycisk{"BitBtn3", "Drukuj", kSzary, false, false}, Przycisk{"BitBtn1", "Znajdź", kSzary, false, true}}) {
        // SCOPED_TRACE tags any failure inside the loop with the button's name, because all four
        // rows share the same assertions.
        SCOPED_TRACE(p.nazwa);
        auto* b = c<TToolbarButton>(p.nazwa);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->text(), QString::fromUtf8(p.podpis));
        EXPECT_EQ(b->color(), p.kolor);
        // The caption colour follows the background. The kCzerwony button must have white text,
        // and every other button must keep the application palette's ButtonText.
        EXPECT_EQ(b->palette().color(QPalette::ButtonText),
                  p.kolor == kCzerwony ? QColor(Qt::white) : QApplication::palette().color(QPalette::ButtonText));
        // Height is fixed at 25, but width is only a floor of 89. Longer captions such as "Zapisz
        // raport do archiwum..." may widen their button; the two short ones are pinned to exactly
        // 89x25 below.
        EXPECT_EQ(b->height(), 25);
        EXPECT_GE(b->width(), 89);
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->font().pixelSize(), 11);
        EXPECT_EQ(b->cancel(), p.anuluj);
        EXPECT_EQ(b->isDefault(), p.domyslny);
        EXPECT_EQ(b->modalResult(), 0);
    }
    // The short captions keep the usual size.
    EXPECT_EQ(c<TToolbarButton>("BitBtn3")->size(), QSize(89, 25));
    EXPECT_EQ(c<TToolbarButton>("BitBtn1")->size(), QSize(89, 25));
    // Of Qt's buttons only the two check boxes are left (and the tab bar's
    // own scroll arrows).
    EXPECT_EQ(okno->findChildren<QDialogButtonBox*>().size(), 0);
    // Walks every QAbstractButton under the window and skips those whose parent is a QTabBar.
    // Anything else must be a QCheckBox, so any other button class fails with its class name
    // printed.
    for (const QAbstractButton* b : okno->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<const QTabBar*>(b->parent())) {
            EXPECT_NE(qobject_cast<const QCheckBox*>(b), nullptr) << b->metaObject()->className();
        }
    }
}

TEST_F(PreviewTest, NoTextIsCutAtTheFirstAndTheSmallestSize)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
    // The first pass uses the size the window opened with, the second 720x420. processEvents lets
    // the layout settle after each resize before the texts are checked.
    for (const QSize rozmiar : {okno->size(), QSize(720, 420)}) {
        okno->resize(rozmiar);
        QCoreApplication::processEvents();
        // Panel3 must stay visible at 720x420 too, the same rule
        // SearchPanelStaysAtTheSmallestWidthAndComesBack checks.
        EXPECT_TRUE(c<QWidget>("Panel3")->isVisible());
        const QStringList uciete = wintest::ucieteTeksty(okno.get());
        // On failure every cut text found is printed, one per line.
        EXPECT_TRUE(uciete.isEmpty()) << uciete.join(QLatin1Char('\n')).toStdString();
    }
}

// One key case: the test-name suffix, the object name of the widget given focus, the key with
// modifiers z, and whether the window must be hidden afterwards.
struct Klawisz
{
    const char* nazwa;
    const char* pole; // where the focus is
    Qt::Key klawisz;
    Qt::KeyboardModifiers z;
    bool zamkniete;
};

class PreviewKeys : public PreviewTest, public ::testing::WithParamInterface<Klawisz>
{
};

// Escape and Alt+Z press "&Zamknij "; a plain letter in the report or the
// search box is no accelerator.
TEST_P(PreviewKeys, CloseOnlyByItsKeys)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    // ComboBox1 is special-cased because its typed input lives in its line edit, so focus and the
    // key go there. Every other pole is looked up directly by object name.
    QWidget* pole = std::string_view(GetParam().pole) == "ComboBox1" ? c<QComboBox>("ComboBox1")->lineEdit()
                                                                     : c<QWidget>(GetParam().pole);
    pole->setFocus();
    QTest::keyClick(pole, GetParam().klawisz, GetParam().z);
    // Visibility is the outcome: hidden after Escape or Alt+Z, still shown after a plain Z. No
    // message box may have been shown in any case.
    EXPECT_EQ(okno->isVisible(), !GetParam().zamkniete);
    EXPECT_TRUE(msg::shownForTests().empty());
}

// Eight cases: Escape from three focus places, Alt+Z from two, and a plain Z from three. The name
// lambda uses nazwa, so each nazwa must be a unique, valid test name.
INSTANTIATE_TEST_SUITE_P(Klawisze, PreviewKeys,
                         ::testing::Values(Klawisz{"EscapeInReport", "RichEdit1", Qt::Key_Escape, {}, true},
                                           Klawisz{"EscapeInSearchBox", "ComboBox1", Qt::Key_Escape, {}, true},
                                           Klawisz{"EscapeOnCheckBox", "MatchCase", Qt::Key_Escape, {}, true},
                                           Klawisz{"AltZInReport", "RichEdit1", Qt::Key_Z, Qt::AltModifier, true},
                                           Klawisz{"AltZInSearchBox", "ComboBox1", Qt::Key_Z, Qt::AltModifier, true},
                                           Klawisz{"ZInReport", "RichEdit1", Qt::Key_Z, {}, false},
                                           Klawisz{"ZInFileText", "RichEdit2", Qt::Key_Z, {}, false},
                                           Klawisz{"ZInSearchBox", "ComboBox1", Qt::Key_Z, {}, false}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

// Enter anywhere but in a button presses "Znajdź", the default button: from
// the file's text it brings the report forward and selects what was found.
TEST_F(PreviewTest, EnterInTheFileTextSearchesTheReport)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    // The search text is typed while the report tab is current. Then tab 1 is clicked and its
    // viewport clicked to focus RichEdit2, so Return arrives in a widget other than the search
    // box.
    drv::wpisz(c<QComboBox>("ComboBox1")->lineEdit(), QStringLiteral("Wąska"));
    auto* zakladki = c<QTabWidget>("PageControl1");
    QTest::mouseClick(zakladki->tabBar(), Qt::LeftButton, {}, zakladki->tabBar()->tabRect(1).center());
    auto* tekstPliku = c<QPlainTextEdit>("RichEdit2");
    QTest::mouseClick(tekstPliku->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(tekstPliku->hasFocus());

    QTest::keyClick(tekstPliku, Qt::Key_Return);
    EXPECT_EQ(zakladki->currentWidget()->objectName(), QStringLiteral("Raport"));
    const QTextCursor k = c<QPlainTextEdit>("RichEdit1")->textCursor();
    EXPECT_EQ(k.selectedText(), QStringLiteral("Wąska"));
    // Block 14 is the zero-based report line holding "Wąska". A single entry in the box's list
    // shows that Return ran exactly one search.
    EXPECT_EQ(k.block().blockNumber(), 14);
    EXPECT_EQ(c<QComboBox>("ComboBox1")->count(), 1);
    EXPECT_TRUE(okno->isVisible());
}

} // namespace
