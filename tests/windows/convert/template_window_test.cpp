// The template window driven as a user would: templates made, saved,
// reloaded after a restart, deleted; the built-in entries; the checks on
// leaving fields; a conversion from the window to the result window.
#include "windows/convert/template_window.h"

#include "bankfiles/verifier.h"
#include "convert/wgs_fixture.h"
#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/convert/code_page_window.h"
#include "windows/forms.h"
#include "windows/register/settings_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

using drv::u8;

// Returns the file's raw bytes, without decoding, so every comparison below is byte for byte. A
// file that cannot be opened yields a marker string instead of throwing, so a missing file shows
// up as a failed comparison.
std::string czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return "<brak>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Each test gets a fresh application state, a temporary program folder (so WGS.cfg lands in
// `dir`), recorded message boxes and a template window already switched to the edit layout. The
// destructor undoes every test hook that a test may have set.
class OknoSzablonow : public ::testing::Test
{
protected:
    OknoSzablonow()
    {
        // The state is reset and the program folder set before otworz() builds the window, because
        // a window opened later in a test (after a "restart") shows the templates stored in this
        // folder.
        resetAppStateForTests();
        paths::setProgramFolder(dir.path());
        // From here on, message boxes are recorded for shownForTests(), which komunikaty() reads,
        // instead of waiting for a user.
        msg::scriptForTests({});
        otworz();
    }
    ~OknoSzablonow() override
    {
        // The window is destroyed before the hooks are undone. Deleting a null pointer does
        // nothing, so tests that never opened Form18, Form19 or Form22 pass through here
        // unchanged.
        okno.reset();
        delete forms().Form18;
        delete forms().Form19;
        delete forms().Form22;
        msg::endScriptForTests();
        // -1 turns off the write failure that FailedWriteSaysSoAndLosesNoTemplate injects, and the
        // clock goes back to real time, so neither setting leaks into the next test.
        atomicfile::failAfterForTests(-1);
        clk::setForTests(std::nullopt);
    }
    // A fresh window, as after a restart of the program.
    void otworz()
    {
        // The old window is destroyed before the new one is built, so only one TForm14 exists at a
        // time.
        okno.reset();
        okno = std::make_unique<TForm14>();
        okno->show();
        // An ASSERT in a void helper only leaves the helper, not the test, so a window that is
        // never exposed still lets the test go on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
        // Mode 1 is the compact view; NothingCutOrCoveredInEitherLayout reads trybBitBtn7() the
        // same way. One click puts every test in the layout where the fields can be edited.
        if (okno->trybBitBtn7() == 1)
            klik("BitBtn7"); // the edit layout
    }
    // Looks a control up by object name. It uses EXPECT rather than ASSERT, so a missing name
    // records a failure that names it and then returns nullptr.
    template <class T = QWidget> T* c(const char* name)
    {
        T* w = okno->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void klik(const char* przycisk) { QTest::mouseClick(c<TToolbarButton>(przycisk), Qt::LeftButton); }
    // Selects all, deletes, then types key by key, so the field's own filtering runs as it would
    // for a user. The 20-character name limit and the dropped ':' in bank texts are only seen this
    // way, not through setText.
    void wpisz(const char* pole, const QString& tekst)
    {
        auto* e = c<QLineEdit>(pole);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        drv::wpisz(e, tekst);
    }
    void zaznacz(const char* pole)
    {
        auto* b = c<QCheckBox>(pole);
        // Clicks 5 pixels from the left edge at mid-height, on the indicator, rather than in the
        // middle of a box that may be wider than its clickable text.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    }
    // A user's choice in the template list.
    void wybierz(const QString& nazwa)
    {
        QComboBox* combo = c<QComboBox>("WybSzab");
        const int i = combo->findText(nazwa);
        ASSERT_GE(i, 0) << u8(nazwa);
        combo->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated(), which Qt sends only for user
        // interaction. The signal is emitted here so the window's handler for a chosen template
        // runs as it would after a real choice.
        emit combo->activated(i);
    }
    void wpiszKomorke(QTableWidget* t, int r, int k, const QString& tekst)
    {
        // Making the cell current matters as well as setting its text, because row commands such
        // as BitBtn10 act on the current row. The item must already exist at (r, k).
        t->setCurrentCell(r, k);
        t->item(r, k)->setText(tekst);
    }
    void opusc(const char* pole)
    {
        // Sends a FocusOut directly, so the checks run on leaving a field without moving the real
        // focus, and can be repeated on the same field.
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(c<QLineEdit>(pole), &e);
    }
    QStringList lista()
    {
        QStringList out;
        for (int i = 0; i < c<QComboBox>("WybSzab")->count(); ++i)
            out << c<QComboBox>("WybSzab")->itemText(i);
        return out;
    }
    std::vector<std::string> komunikaty()
    {
        std::vector<std::string> out;
        for (const auto& s : msg::shownForTests())
            out.push_back(u8(s.text));
        return out;
    }
    // The template file the window reads from and writes to, inside the temporary program folder.
    QString wgs() const { return dir.filePath(QStringLiteral("WGS.cfg")); }
    // The ";" template of tests/data and an export of `bajty` for it; the
    // window reopened with that template chosen. The export's path.
    QString eksportSrednikow(const char* bajty)
    {
        // The fixed clock of 2026-03-05 09:07:05 appears in the expected QVTX headers as 20260305
        // and 0907.
        clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5)));
        const QString dane = QStringLiteral(WIRGO_TEST_DATA "/convert/separator_utf8_collective/");
        EXPECT_TRUE(QFile::copy(dane + QStringLiteral("WGS.cfg"), wgs()));
        const QString wejscie = dir.filePath(QStringLiteral("eksport.txt"));
        QFile f(wejscie);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The export bytes are written exactly as given, so the code-page dialog sees ASCII or
        // UTF-8 content untouched.
        f.write(bajty);
        f.close();
        // Reopened so that the new window reads the WGS.cfg copied just above.
        otworz();
        wybierz(QStringLiteral("Sredniki"));
        return wejscie;
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm14> okno;
};

// In an empty folder the window shows its default values, the 7 built-ins and no selection. Saving
// a template named "Test" writes exactly wgsfix::kSekcjaTest and then selects it.
TEST_F(OknoSzablonow, ShowsCompactThenNewTemplateSavedByteForByte)
{
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Portalo off-line - szablony"));
    EXPECT_EQ(c<QLineEdit>("SO_WN")->text(), QStringLiteral("593"));
    EXPECT_EQ(c<QLineEdit>("DOMYSLNA_SO_MA")->text(), QStringLiteral("60"));
    // No file yet: the built-ins in their own order, none selected.
    ASSERT_EQ(lista().size(), 7);
    EXPECT_EQ(lista().front(), QStringLiteral("Plik UNI*"));
    EXPECT_EQ(lista().back(), QStringLiteral("Plik XML*"));
    // -1: the list has entries, but none is chosen until the user picks one.
    EXPECT_EQ(c<QComboBox>("WybSzab")->currentIndex(), -1);
    wpisz("SNazwa", QStringLiteral("Test"));
    klik("BitBtn2");
    EXPECT_TRUE(komunikaty().empty());
    // The whole file is compared, so key order, values and CRLF line ends are all checked.
    EXPECT_EQ(czytaj(wgs()), wgsfix::kSekcjaTest);
    EXPECT_EQ(c<QComboBox>("WybSzab")->currentText(), QStringLiteral("Test"));
}

// The face colour and whether the caption is drawn in `tekst` on it.
struct Wyglad
{
    QRgb twarz;
    bool napis;
};

// Renders the button and scans every pixel for the exact caption colour; antialiasing must still
// leave at least one pure pixel. The face colour is sampled at (3, 3), inside the border.
Wyglad wyglad(QWidget* przycisk, QRgb tekst)
{
    const QImage obraz = przycisk->grab().toImage();
    bool napis = false;
    for (int y = 0; y < obraz.height(); ++y)
        for (int x = 0; x < obraz.width(); ++x)
            napis = napis || obraz.pixel(x, y) == tekst;
    // The mask drops alpha, so the face colour can be compared with qRgb(...) & 0xFFFFFF.
    return {obraz.pixel(3, 3) & 0xFFFFFF, napis};
}

TEST_F(OknoSzablonow, CloseButtonIsRedWithWhiteTextTheOthersGreyWithBlack)
{
    TToolbarButton* zamknij = c<TToolbarButton>("BitBtn5");
    EXPECT_EQ(zamknij->size(), QSize(89, 25));
    const Wyglad czerwony = wyglad(zamknij, qRgb(255, 255, 255));
    EXPECT_EQ(czerwony.twarz, qRgb(227, 25, 47) & 0xFFFFFF);
    EXPECT_TRUE(czerwony.napis);
    // Every toolbar button except BitBtn5 must be grey with black text.
    for (const char* nazwa :
         {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn6", "BitBtn7", "BitBtn8", "BitBtn9", "BitBtn10"}) {
        const Wyglad szary = wyglad(c<TToolbarButton>(nazwa), qRgb(0, 0, 0));
        EXPECT_EQ(szary.twarz, qRgb(193, 193, 193) & 0xFFFFFF) << nazwa;
        EXPECT_TRUE(szary.napis) << nazwa;
    }
}

// In the compact view, save (BitBtn2) is disabled and the row button BitBtn6 does nothing: no file
// appears and the skip grid keeps its single row. Two clicks in the edit layout would take it from
// 1 to 3 rows, as in TemplateReloadedAfterARestartHasTheSameSettings.
TEST_F(OknoSzablonow, CompactViewButtonsOfTheTemplateIgnoreClicks)
{
    wpisz("SNazwa", QStringLiteral("Widok"));
    klik("BitBtn7");
    ASSERT_EQ(c<TToolbarButton>("BitBtn7")->text(), QStringLiteral("&Edycja  "));
    EXPECT_FALSE(c<TToolbarButton>("BitBtn2")->isEnabled());
    klik("BitBtn2");
    klik("BitBtn6");
    EXPECT_FALSE(QFile::exists(wgs()));
    EXPECT_EQ(c<QTableWidget>("PomijajLinie")->rowCount(), 1);
    // Back in the edit layout the same button saves.
    klik("BitBtn7");
    klik("BitBtn2");
    // Section names are parsed back from the saved bytes, so the check does not depend on what the
    // window holds in memory.
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))), std::vector<std::string>{"Widok"});
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(OknoSzablonow, AcceleratorsReachOnlyTheButtonsThatCanClick)
{
    // Shortcuts reach only the active window, so the test waits until it is active before pressing
    // Alt keys.
    okno->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    wpisz("SNazwa", QStringLiteral("Klawisz"));
    QTest::keyClick(c<QLineEdit>("SNazwa"), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(c<QLineEdit>("SNazwa")->text(), QStringLiteral("Klawisz")) << "Alt+Z is not typed";
    // Alt+Z saved the template, even though focus was in a text field.
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))), std::vector<std::string>{"Klawisz"});
    // The compact view: the template's own buttons are off, keys included.
    auto* lista = c<QComboBox>("WybSzab");
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(c<TToolbarButton>("BitBtn7")->text(), QStringLiteral("&Edycja  "));
    // Alt+U deletes in the edit layout (checked at the end of this test); in the compact view it
    // must leave the file alone.
    QTest::keyClick(lista, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))), std::vector<std::string>{"Klawisz"});
    QTest::keyClick(lista, Qt::Key_E, Qt::AltModifier);
    ASSERT_EQ(c<TToolbarButton>("BitBtn7")->text(), QStringLiteral("&Przegląd"));
    QTest::keyClick(lista, Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(NazwySekcji(LinieZBajtow(czytaj(wgs()))).empty());
    EXPECT_TRUE(komunikaty().empty());
}

// Fills text, account, separator, quote, column and check-box fields, grows the skip grid from 1
// to 3 rows and fills cells in both grids, then checks the bytes written and that a fresh window,
// choosing the template, rebuilds exactly the same Szablon.
TEST_F(OknoSzablonow, TemplateReloadedAfterARestartHasTheSameSettings)
{
    wpisz("SNazwa", QStringLiteral("Przelewy płac"));
    wpisz("NA_WN", QStringLiteral("Zakład Łódź"));
    wpisz("RachunekWinien", QStringLiteral("03187000060000000012345678"));
    zaznacz("CzySeparator");
    wpisz("Separator", QStringLiteral(";"));
    wpisz("Cudzyslow", QStringLiteral("\""));
    wpisz("NP_ID", QStringLiteral("1"));
    wpisz("NP_KO", QStringLiteral("2"));
    zaznacz("CzyRachW1Polu");
    zaznacz("Zapisz1_1");
    klik("BitBtn6");
    klik("BitBtn6");
    auto* pomijaj = c<QTableWidget>("PomijajLinie");
    ASSERT_EQ(pomijaj->rowCount(), 3);
    wpiszKomorke(pomijaj, 2, 2, QStringLiteral("1"));
    wpiszKomorke(pomijaj, 2, 3, QStringLiteral("SUMA"));
    wpiszKomorke(c<QTableWidget>("ZamianaZnakow"), 0, 3, QStringLiteral("."));
    wpiszKomorke(c<QTableWidget>("ZamianaZnakow"), 0, 4, QStringLiteral(","));
    klik("BitBtn2");
    const Szablon zapisany = okno->SzablonZKontrolek();
    const std::string plik = czytaj(wgs());
    // Each Polish letter in the name and the NA_WN value is stored as a single byte, and each line
    // ends in CRLF.
    EXPECT_NE(plik.find("[Przelewy p\xB3"
                        "ac]\r\n"),
              std::string::npos);
    EXPECT_NE(plik.find("\r\nNA_WN=Zak\xB3"
                        "ad \xA3\xF3"
                        "d\x9F\r\n"),
              std::string::npos);
    // Grid cells are saved as keyed lines next to the fields.
    EXPECT_NE(plik.find("\r\nPomijajLinie#3/3=SUMA\r\nZamianaZnakow#0/1="), std::string::npos);

    otworz();
    // A fresh window shows none of a template's values until a template is chosen.
    EXPECT_EQ(c<QLineEdit>("NA_WN")->text(), QString());
    wybierz(QStringLiteral("Przelewy płac"));
    Szablon wczytany = okno->SzablonZKontrolek();
    // Only WybSzab may differ: it stores the list position, which changes after reopening. Copying
    // it over lets the equality cover every other control.
    wczytany.ustaw("WybSzab", zapisany.tekst("WybSzab"));
    EXPECT_EQ(wczytany, zapisany);
    EXPECT_EQ(c<QTableWidget>("PomijajLinie")->rowCount(), 3);
    // Saved again unchanged, the file keeps its bytes but the list's own
    // selection, now the template's place in the sorted list.
    klik("BitBtn2");
    std::string oczekiwany = plik;
    // Worked value 7: the 7 built-ins all start with "Plik", and "Przelewy płac" sorts after them,
    // so its index in the sorted list of 8 is 7. The file's last 12 bytes, its WybSzab line, are
    // replaced with that value.
    oczekiwany.replace(oczekiwany.size() - 12, 12, "WybSzab=7\r\n");
    EXPECT_EQ(czytaj(wgs()), oczekiwany);
}

// Tab moves the focus, so a tab separator is chosen in the box beside the
// field, by keyboard or mouse; it is saved as the tab byte, and a stored tab
// ticks the box again.
TEST_F(OknoSzablonow, TabSeparatorIsChosenInItsBoxAndSavedAsTheTabByte)
{
    okno->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    wpisz("SNazwa", QStringLiteral("Test"));
    zaznacz("CzySeparator");
    wpisz("Separator", QStringLiteral(";"));
    QTest::keyClick(c<QLineEdit>("Separator"), Qt::Key_Tab);
    auto* tab = c<QCheckBox>("SeparatorTab");
    // Tab from the separator field lands on the box beside it, which is how the keyboard reaches
    // the tab choice.
    ASSERT_EQ(QApplication::focusWidget(), tab);
    QTest::keyClick(tab, Qt::Key_Space);
    EXPECT_TRUE(tab->isChecked());
    EXPECT_FALSE(c<QLineEdit>("Separator")->isEnabled());
    klik("BitBtn2");
    std::string oczekiwany = wgsfix::kSekcjaTest;
    // Only the CzySeparator and Separator lines change from kSekcjaTest; Separator then holds a
    // literal tab byte.
    const std::string przed = "CzySeparator=False\r\nCudzyslow=\r\nSeparator=\r\n";
    ASSERT_NE(oczekiwany.find(przed), std::string::npos);
    oczekiwany.replace(oczekiwany.find(przed), przed.size(), "CzySeparator=True\r\nCudzyslow=\r\nSeparator=\t\r\n");
    EXPECT_EQ(czytaj(wgs()), oczekiwany);

    otworz();
    // Before a template is chosen, a fresh window shows the box unticked; the tick comes back only
    // from the stored tab.
    EXPECT_FALSE(c<QCheckBox>("SeparatorTab")->isChecked());
    wybierz(QStringLiteral("Test"));
    EXPECT_TRUE(c<QCheckBox>("SeparatorTab")->isChecked());
    EXPECT_FALSE(c<QLineEdit>("Separator")->isEnabled());
    // Cleared by mouse, the field takes typing again.
    zaznacz("SeparatorTab");
    EXPECT_FALSE(c<QCheckBox>("SeparatorTab")->isChecked());
    ASSERT_TRUE(c<QLineEdit>("Separator")->isEnabled());
    // Unticking empties the field rather than leaving a tab byte in it.
    EXPECT_EQ(c<QLineEdit>("Separator")->text(), QString());
    drv::wpisz(c<QLineEdit>("Separator"), QStringLiteral(","));
    klik("BitBtn2");
    EXPECT_NE(czytaj(wgs()).find("\r\nSeparator=,\r\n"), std::string::npos);
    // "Nowy" leaves no tab behind.
    zaznacz("SeparatorTab");
    // BitBtn1 ("Nowy") clears the tab box as well as the fields.
    klik("BitBtn1");
    EXPECT_FALSE(c<QCheckBox>("SeparatorTab")->isChecked());
    EXPECT_TRUE(c<QLineEdit>("Separator")->isEnabled());
    EXPECT_TRUE(komunikaty().empty());
}

// The second save adds "Nowa" and keeps "Stara" (wybierz asserts that it is still listed). BitBtn4
// then removes only "Stara", and "Nowa" keeps the NA_WN value typed for the first.
TEST_F(OknoSzablonow, RenamingSavesUnderTheNewNameAndTheOldOneIsDeleted)
{
    wpisz("SNazwa", QStringLiteral("Stara"));
    wpisz("NA_WN", QStringLiteral("Firma"));
    klik("BitBtn2");
    wpisz("SNazwa", QStringLiteral("Nowa"));
    klik("BitBtn2");
    wybierz(QStringLiteral("Stara"));
    klik("BitBtn4");
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))), std::vector<std::string>{"Nowa"});
    wybierz(QStringLiteral("Nowa"));
    EXPECT_EQ(c<QLineEdit>("NA_WN")->text(), QStringLiteral("Firma"));
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(OknoSzablonow, NameLimitHoldsForTypingOnlySoALongerStoredNameIsReplacedNotCopied)
{
    wpisz("SNazwa", QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    // Of 25 typed letters, only the first 20 are kept.
    EXPECT_EQ(c<QLineEdit>("SNazwa")->text(), QStringLiteral("abcdefghijklmnopqrst"));
    // A section of a longer name, written by hand.
    wpisz("SNazwa", QStringLiteral("x"));
    klik("BitBtn2");
    QFile f(wgs());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // A section written straight into the file in its own single-byte encoding, with a name longer
    // than typing allows.
    f.write("[Nazwa d\xB3u\xBFsza ni\xBF dwadzie\x9C"
            "cia]\r\nNA_WN=stara\r\n");
    f.close();
    otworz();
    wybierz(QStringLiteral("Nazwa dłuższa niż dwadzieścia"));
    EXPECT_EQ(c<QLineEdit>("SNazwa")->text(), QStringLiteral("Nazwa dłuższa niż dwadzieścia"));
    wpisz("NA_WN", QStringLiteral("nowa"));
    klik("BitBtn2");
    // Just two sections remain: the long name was saved in place, not copied under a name cut to
    // 20 characters.
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))),
              (std::vector<std::string>{"x",
                                        "Nazwa d\xB3u\xBFsza ni\xBF dwadzie\x9C"
                                        "cia"}));
}

// Saving with an empty name shows exactly one Information box, and no file is created.
TEST_F(OknoSzablonow, SavingWithoutANameAsksForOne)
{
    klik("BitBtn2");
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Information);
    EXPECT_EQ(komunikaty()[0], "Podaj nazwę szablonu!");
    EXPECT_FALSE(QFile::exists(wgs()));
}

TEST_F(OknoSzablonow, DeletingRemovesOnlyThatSectionWithoutAsking)
{
    // Each name starts from "Nowy", so every save creates its own section.
    for (const char* n : {"Beta", "Alfa", "Łódka"}) {
        klik("BitBtn1");
        wpisz("SNazwa", QString::fromUtf8(n));
        klik("BitBtn2");
    }
    otworz();
    // Read from the file: sorted in the Polish order, the built-ins among them.
    EXPECT_EQ(lista().mid(0, 3),
              (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Łódka")}));
    // 10 entries: 3 user templates and the 7 built-ins.
    EXPECT_EQ(lista().size(), 10);
    wybierz(QStringLiteral("Beta"));
    klik("BitBtn4");
    // No question is asked: the message log stays empty and the section is gone at once.
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(c<QLineEdit>("SNazwa")->text(), QString());
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))),
              (std::vector<std::string>{"Alfa",
                                        "\xA3\xF3"
                                        "dka"}));
    EXPECT_FALSE(lista().contains(QStringLiteral("Beta")));
    EXPECT_EQ(c<QComboBox>("WybSzab")->currentIndex(), -1);
}

// A save that fails to write shows one Error box and leaves both the file and the in-memory list
// (ListaSzablonow) as they were before, so the failed "Nowy" is not half-added. The controls still
// hold "Nowy", so the next click after the failure is cleared saves it.
TEST_F(OknoSzablonow, FailedWriteSaysSoAndLosesNoTemplate)
{
    wpisz("SNazwa", QStringLiteral("Stary"));
    klik("BitBtn2");
    const std::string przed = czytaj(wgs());
    klik("BitBtn1");
    wpisz("SNazwa", QStringLiteral("Nowy"));
    atomicfile::failAfterForTests(5);
    klik("BitBtn2");
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_EQ(czytaj(wgs()), przed);
    EXPECT_EQ(okno->ListaSzablonow(), LinieZBajtow(przed));
    // Once the disk is back the same click saves both.
    atomicfile::failAfterForTests(-1);
    klik("BitBtn2");
    EXPECT_EQ(NazwySekcji(LinieZBajtow(czytaj(wgs()))), (std::vector<std::string>{"Stary", "Nowy"}));
}

// Choosing the built-in ASCII entry for the first time writes its section to the file, with
// TypPliku=0 and a description. The controls are locked: the separator is fixed to ";" and cannot
// be changed, the name is read-only, and the ID and account fields are hidden.
TEST_F(OknoSzablonow, BuiltInAsciiEntryFirstChosenGetsItsSection)
{
    wybierz(QStringLiteral("Plik ASCII*"));
    const std::string plik = czytaj(wgs());
    ASSERT_EQ(NazwySekcji(LinieZBajtow(plik)), std::vector<std::string>{"Plik ASCII*"});
    EXPECT_NE(plik.find("\r\nTypPliku=0\r\n"), std::string::npos);
    EXPECT_NE(plik.find("\r\nSOpis=Wewn\xEAtrzny szablon konwersji (plik ASCII)\r\n"), std::string::npos);
    EXPECT_TRUE(c<QCheckBox>("CzySeparator")->isChecked());
    EXPECT_FALSE(c<QCheckBox>("CzySeparator")->isEnabled());
    EXPECT_EQ(c<QLineEdit>("Separator")->text(), QStringLiteral(";"));
    EXPECT_TRUE(c<QLineEdit>("SNazwa")->isReadOnly());
    EXPECT_FALSE(c<QLineEdit>("OD_ID")->isVisibleTo(okno.get()));
    EXPECT_FALSE(c<QLineEdit>("RachunekWinien")->isVisibleTo(okno.get()));
    EXPECT_TRUE(c<QLineEdit>("NA_WN")->isVisibleTo(okno.get()));
    EXPECT_EQ(c<TToolbarButton>("BitBtn7")->text(), QStringLiteral("&Przegląd"));
    // "&Nowy" unlocks the controls for a template of the user's own.
    klik("BitBtn1");
    EXPECT_FALSE(c<QLineEdit>("SNazwa")->isReadOnly());
    EXPECT_TRUE(c<QLineEdit>("OD_ID")->isVisibleTo(okno.get()));
    wpisz("SNazwa", QStringLiteral("Mój"));
    klik("BitBtn2");
    // A user's template saved from the unlocked controls reloads unlocked.
    wybierz(QStringLiteral("Mój"));
    EXPECT_TRUE(c<QLineEdit>("OD_ID")->isVisibleTo(okno.get()));
    EXPECT_TRUE(c<QCheckBox>("CzySeparator")->isEnabled());
}

TEST_F(OknoSzablonow, GridDeleteKeepsOneDataRow)
{
    auto* t = c<QTableWidget>("ZamianaZnakow");
    wpiszKomorke(t, 0, 3, QStringLiteral("a"));
    // Deleting the only row leaves one empty row, not an empty grid.
    klik("BitBtn10");
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->item(0, 3)->text(), QString());
    klik("BitBtn9");
    klik("BitBtn9");
    wpiszKomorke(t, 0, 3, QStringLiteral("x"));
    wpiszKomorke(t, 1, 3, QStringLiteral("y"));
    wpiszKomorke(t, 2, 3, QStringLiteral("z"));
    t->setCurrentCell(1, 0);
    // With rows x, y, z and row 1 current, BitBtn10 removes y, leaving x and z.
    klik("BitBtn10");
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(1, 3)->text(), QStringLiteral("z"));
}

// Leaving the account field checks it. A valid account fills NAG_NROD with characters 3 to 10:
// "03187000060000000012345678" gives "18700006". With wrong check digits,
// "04187000060000000012345678" gives a message and its first eight characters, "04187000".
TEST_F(OknoSzablonow, LeavingTheDebitAccountChecksItAndFillsTheHeaderSortCode)
{
    wpisz("RachunekWinien", QStringLiteral("03187000060000000012345678"));
    opusc("RachunekWinien");
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(c<QLineEdit>("NAG_NROD")->text(), QStringLiteral("18700006"));
    wpisz("RachunekWinien", QStringLiteral("04187000060000000012345678"));
    opusc("RachunekWinien");
    EXPECT_EQ(komunikaty(), std::vector<std::string>{"Błędna liczba kontrolna rachunku"});
    EXPECT_EQ(c<QLineEdit>("NAG_NROD")->text(), QStringLiteral("04187000"));
    msg::clearShownForTests();
    app().WymaganyNRB = true;
    // The same wrong value, left again with WymaganyNRB on, gets the longer NRB message instead.
    opusc("RachunekWinien");
    EXPECT_EQ(komunikaty(),
              std::vector<std::string>{"Błędna liczba kontrolna rachunku NRB\nlub rachunek "
                                       "niezgodny ze standardem NRB"});
    wpisz("NAG_NROD", QStringLiteral("18700007"));
    msg::clearShownForTests();
    opusc("NAG_NROD");
    EXPECT_EQ(komunikaty(), std::vector<std::string>{"Błędny numer banku"});
    // An empty sort code is one not given, not a wrong one.
    wpisz("DOMYSLNA_ID_NO", QString());
    msg::clearShownForTests();
    // An empty default sort code must raise no message.
    opusc("DOMYSLNA_ID_NO");
    EXPECT_TRUE(komunikaty().empty());
}

// In bank text fields, a typed ':' is dropped, while inserted text has ':', '"' and '|' each
// turned into a space, so the length is kept. "Firma: \"A|B\"" (12 characters) becomes "Firma   A
// B ", with the cursor at its end, 12.
TEST_F(OknoSzablonow, BankTextFieldsTurnSpecialCharactersIntoBlanks)
{
    auto* na = c<QLineEdit>("NA_WN");
    na->setFocus();
    drv::wpisz(na, QStringLiteral("a:b"));
    EXPECT_EQ(na->text(), QStringLiteral("ab"));
    na->setText(QString());
    na->insert(QStringLiteral("Firma: \"A|B\""));
    EXPECT_EQ(na->text(), QStringLiteral("Firma   A B "));
    EXPECT_EQ(na->cursorPosition(), 12);
    // Not a bank text: the separator keeps what is typed.
    wpisz("Separator", QStringLiteral(":"));
    EXPECT_EQ(c<QLineEdit>("Separator")->text(), QStringLiteral(":"));
}

// Both layouts at 620 pixels: the template list's arrow is not under
// "Edycja", the row fits the window, and the "Plik wynikowy" group shows
// whole, also after the edit layout was scrolled down.
TEST_F(OknoSzablonow, NothingCutOrCoveredInEitherLayout)
{
    auto* lista = c<QComboBox>("WybSzab");
    auto* grupa = c<QWidget>("GroupBoxPlik");
    auto* przewijanie = c<QScrollArea>("ScrollBox1");
    // The layouts are checked in the order edit, compact, edit, so the compact pass runs just
    // after the edit layout was scrolled to the bottom.
    for (const bool edycja : {true, false, true}) {
        SCOPED_TRACE(edycja ? "edit" : "compact");
        // Clicks only when the current layout is not the one wanted.
        if ((okno->trybBitBtn7() == 1) == edycja)
            klik("BitBtn7");
        // Lets the layout change settle before any geometry is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(okno->width(), 620);
        EXPECT_GE(okno->height(), 235);
        // The combo box's whole rectangle is used as its arrow's area, in window coordinates.
        const QRect strzalka = QRect(lista->mapTo(okno.get(), QPoint(0, 0)), lista->size());
        for (const char* przycisk : {"BitBtn7", "BitBtn3", "BitBtn5"}) {
            auto* b = c<QWidget>(przycisk);
            const QRect r(b->mapTo(okno.get(), QPoint(0, 0)), b->size());
            EXPECT_FALSE(r.intersects(strzalka)) << przycisk;
            EXPECT_LE(r.right(), okno->width()) << przycisk;
        }
        const QRect widok = przewijanie->viewport()->rect();
        const QRect g(grupa->mapTo(przewijanie->viewport(), QPoint(0, 0)), grupa->size());
        EXPECT_TRUE(widok.contains(g)) << g.y() << "+" << g.height() << " in " << widok.height();
        // Scrolled down in the edit layout: the compact one still starts at the top.
        if (edycja)
            przewijanie->verticalScrollBar()->setValue(przewijanie->verticalScrollBar()->maximum());
    }
}

// Converts test data with the "Sredniki" template. Three modal windows are scripted in order: the
// file chooser (its instruction is read, then the file chosen), the code-page dialog (its
// preselection is read, then "Dalej") and the result window (both memos are read, then it is
// closed). The output lands beside the input with ".wgs" appended.
TEST_F(OknoSzablonow, ConvertsWithTheTemplateAndShowsTheResult)
{
    clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5)));
    const QString dane = QStringLiteral(WIRGO_TEST_DATA "/convert/separator_utf8_collective/");
    ASSERT_TRUE(QFile::copy(dane + QStringLiteral("WGS.cfg"), wgs()));
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.csv"));
    ASSERT_TRUE(QFile::copy(dane + QStringLiteral("przelewy.csv"), wejscie));
    otworz();
    wybierz(QStringLiteral("Sredniki"));

    drv::Modalne modalne;
    QString wynik, raport;
    QString instrukcja;
    modalne.dodaj([&](QWidget* w) {
        instrukcja = w->findChild<QLabel*>(QStringLiteral("StaticText1"))->text();
        drv::wybierz(wejscie)(w);
    });
    int strona = -1;
    modalne.dodaj([&](QWidget* w) {
        strona = w->findChild<QComboBox*>(QStringLiteral("std_pl"))->currentIndex();
        drv::kliknij("BitBtn3")(w);
    });
    modalne.dodaj([&](QWidget* w) {
        wynik = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText();
        raport = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        static_cast<QDialog*>(w)->reject();
    });
    klik("BitBtn3");
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_TRUE(instrukcja.endsWith(QStringLiteral("Wybrany szablon: \"Sredniki\"\nOpis: ")));
    // The file is UTF-8: so the dialog says, and its letters reach the
    // bank in ISO-8859-2 like the rest of the file.
    EXPECT_EQ(strona, 3);
    const std::string plik = czytaj(wejscie + QStringLiteral(".wgs"));
    EXPECT_EQ(plik, czytaj(dane + QStringLiteral("expected_utf8.wgs")));
    // The last 34 bytes of the output start with the 32-character MD5 that is also stored in
    // OstatnieMD5.
    const std::string md5 = plik.substr(plik.size() - 34, 32);
    EXPECT_EQ(app().OstatnieMD5, md5);
    // The result text shows the MD5's first eight characters as two groups of four.
    EXPECT_TRUE(wynik.startsWith(QStringLiteral("ZAKOŃCZONO KONWERSJĘ\n\nZbiór wynikowy    : ") + wejscie
                                 + QStringLiteral(".wgs\nLiczba MD5        : ")
                                 + QString::fromStdString(md5.substr(0, 4) + " " + md5.substr(4, 4))));
    EXPECT_TRUE(raport.contains(QStringLiteral("ilość : 000000000000000000002")));
    EXPECT_EQ(app().LimitLinii, 3000);
    // A successful conversion also stores the template used as the default in the settings.
    EXPECT_EQ(BiezaceUstawienia().DomyslnySzablon, "Sredniki");
}

// An export whose letters tell no page (a program that strips Polish
// letters writes ASCII): the dialog preselects none, and "Dalej" or Escape
// goes on with it. The debit texts the user types into the template, with
// Ł, ź, Ś, ą and typographic signs, reach the bank in ISO-8859-2 all the
// same, in QVTX (collective and pairs) and ELIXIR, and no control byte.
enum class Wyjscie { Zbiorczy, Pary, Elixir };
struct BezStronyOkna
{
    const char* name;
    Wyjscie wyjscie;
    bool escape; // Escape in the dialog, else a click on "Dalej"
    std::vector<std::string> linie; // the bank file's lines before the signature, by hand
};

// Hand-built bytes expected in the bank file for the debit texts typed in the test below. kDaneWn
// is name, street and post-code line as QVTX tags; kPlatnikElixir is the same data as one quoted
// ELIXIR field separated by '|'.
const std::string kNaWnIso = "\xA6l\xB1ska Sp\xF3\xB3"
                             "dzielnia  \xACr\xF3"
                             "d\xB3o";
const std::string kDaneWn = ":NA" + kNaWnIso
    + ":ULul. \xA6wi\xEAtego Ducha 5:PT90-001 \xA3\xF3"
      "d\xBC";
const std::string kPlatnikElixir = "\"" + kNaWnIso
    + "||ul. \xA6wi\xEAtego Ducha 5|90-001 \xA3\xF3"
      "d\xBC\"";

// Worked sums: the collective debit line carries KO1555 = 1250 + 305. The trailer's 3110 is the
// sum over all data lines: 1555 + 1250 + 305 in the collective file, 1250 + 1250 + 305 + 305 in
// pairs. The trailer counts 3 and 4 match the number of data lines. The ELIXIR rows have no header
// or trailer.
const BezStronyOkna kBezStronyOkna[] = {
    {"CollectiveDalej",
     Wyjscie::Zbiorczy,
     false,
     {":QVTX:1.0:18700006:20260305:0907:wirgos.exe:2.37:",
      "ID03187000060000000012345678:SO593:KO1555:ELT" + kDaneWn
          + ":TOWyp\xB3"
            "aty - \xB1\xB6:RFRef \xBC:",
      "ID48109010140000000123456789:SO60:KO1250:ELT:NAJan Kowalski:TOFaktura 1/2026:",
      "ID57114020040000300201234567:SO60:KO305:ELT:NAFirma ABC; oddzial:TOCzynsz marzec:", ":3:3110:"}},
    {"PairsEscape",
     Wyjscie::Pary,
     true,
     {":QVTX:1.0:18700006:20260305:0907:wirgos.exe:2.37:",
      "ID03187000060000000012345678:SO593:KO1250:ELT" + kDaneWn + ":TOFaktura 1/2026:RFRef \xBC:",
      "ID48109010140000000123456789:SO60:KO1250:ELT:NAJan Kowalski:TOFaktura 1/2026:",
      "ID03187000060000000012345678:SO593:KO305:ELT" + kDaneWn + ":TOCzynsz marzec:RFRef \xBC:",
      "ID57114020040000300201234567:SO60:KO305:ELT:NAFirma ABC; oddzial:TOCzynsz marzec:", ":4:3110:"}},
    {"ElixirDalej",
     Wyjscie::Elixir,
     false,
     {"110,20260305,1250,18700006,0,\"03187000060000000012345678\",\"48109010140000000123456789\"," + kPlatnikElixir
          + ",\"Jan Kowalski|||\",0,10901014,\"Faktura 1/2026|||\",\"\",\"\",51,\"Ref \xBC\"",
      "110,20260305,305,18700006,0,\"03187000060000000012345678\",\"57114020040000300201234567\"," + kPlatnikElixir
          + ",\"Firma ABC; oddzial|||\",0,11402004,\"Czynsz marzec|||\",\"\",\"\",51,\"Ref \xBC\""}},
};

// Takes every helper of OknoSzablonow and one row of kBezStronyOkna per instance.
class OknoSzablonowBezStrony : public OknoSzablonow, public ::testing::WithParamInterface<BezStronyOkna>
{
};

TEST_P(OknoSzablonowBezStrony, DebitTextsAndSignsReachTheBankInIso88592)
{
    const auto& p = GetParam();
    const QString wejscie
        = eksportSrednikow("48109010140000000123456789;12,50;Jan Kowalski;Faktura 1/2026\r\n"
                           "57114020040000300201234567;3,05;\"Firma ABC; oddzial\";Czynsz marzec\r\n");
    // Typed key by key, including typographic quotes and a dash, so the template stores exactly
    // what a user would enter.
    wpisz("NA_WN", QStringLiteral("Śląska Spółdzielnia „Źródło”"));
    wpisz("UL_WN", QStringLiteral("ul. Świętego Ducha 5"));
    wpisz("PT_WN", QStringLiteral("90-001 Łódź"));
    wpisz("TO_WN", QStringLiteral("Wypłaty – ąś"));
    wpisz("RF_WN", QStringLiteral("Ref ź"));
    if (p.wyjscie == Wyjscie::Pary)
        zaznacz("Zapisz1_1");
    if (p.wyjscie == Wyjscie::Elixir) {
        auto* typ = c<QComboBox>("TypPliku");
        // Index 1 of TypPliku selects the ELIXIR output, and activated() is emitted as a user's
        // choice would emit it.
        typ->setCurrentIndex(1);
        emit typ->activated(1);
    }

    drv::Modalne modalne;
    // Starts at -2, so the expected -1 (no page preselected) can only come from the dialog step.
    int strona = -2;
    modalne.dodaj(drv::wybierz(wejscie));
    modalne.dodaj(drv::stronaKodowa(
        strona, p.escape ? [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); } : drv::kliknij("BitBtn3")));
    modalne.dodaj(drv::zamknij());
    klik("BitBtn3");
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_EQ(strona, -1);

    const std::string plik = czytaj(wejscie + QStringLiteral(".wgs"));
    std::string linie;
    for (const auto& l : p.linie)
        linie += l + "\r\n";
    // ELIXIR output is compared whole. QVTX output is compared up to the signature, must be
    // exactly 34 bytes longer, and its count and sum are checked by RaportQVTX.
    if (p.wyjscie == Wyjscie::Elixir) {
        EXPECT_EQ(plik, linie);
    } else {
        ASSERT_EQ(plik.substr(0, linie.size()), linie);
        EXPECT_EQ(plik.size(), linie.size() + 34);
        const RaportPliku r = RaportQVTX(plik, wejscie + QStringLiteral(".wgs"));
        EXPECT_TRUE(r.zgodnaIlosc && r.zgodnaSuma);
    }
    // Every byte is checked: only CR and LF that form a CRLF pair may be below 0x20, and DEL and
    // the C1 range 0x80–0x9F must not appear. A lone LF, or a CR without its LF, fails here.
    for (size_t i = 0; i < plik.size(); ++i) {
        const auto b = static_cast<unsigned char>(plik[i]);
        const bool koniecLinii
            = (b == '\r' && plik.compare(i, 2, "\r\n") == 0) || (b == '\n' && i > 0 && plik[i - 1] == '\r');
        EXPECT_FALSE((b < 0x20 && !koniecLinii) || b == 0x7F || (b >= 0x80 && b < 0xA0))
            << "byte " << int(b) << " at " << i;
    }
}

// Each instance is named after its row, for example .../CollectiveDalej.
INSTANTIATE_TEST_SUITE_P(Wyjscia, OknoSzablonowBezStrony, ::testing::ValuesIn(kBezStronyOkna),
                         [](const auto& row) { return std::string(row.param.name); });

// A UTF-8 export without a Polish letter (Müller, Dvořák, Škoda): the dialog
// says UTF-8, and the names reach the bank in ISO-8859-2 as typed.
TEST_F(OknoSzablonow, Utf8WithoutPolishLettersIsPreselectedAsUtf8)
{
    const QString wejscie
        = eksportSrednikow("48109010140000000123456789;12,50;Hans M\xC3\xBCller;Rechnung \xC5\xA0koda\r\n"
                           "57114020040000300201234567;3,05;\"Anton\xC3\xADn Dvo\xC5\x99\xC3\xA1k\";Faktura\r\n");
    drv::Modalne modalne;
    int strona = -2;
    modalne.dodaj(drv::wybierz(wejscie));
    // Uses stronaKodowa's default step for leaving the dialog and records the preselected index,
    // expected to be 3.
    modalne.dodaj(drv::stronaKodowa(strona));
    modalne.dodaj(drv::zamknij());
    klik("BitBtn3");
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(strona, 3);
    // Here too the collective debit is 1250 + 305 = 1555 and the trailer sum 3110; the signature
    // follows these lines as its last 34 bytes.
    const std::string linie = ":QVTX:1.0:18700006:20260305:0907:wirgos.exe:2.37:\r\n"
                              "ID03187000060000000012345678:SO593:KO1555:ELT:NAFirma Za\xBF\xF3\xB3\xE6:TOWyp\xB3"
                              "aty:\r\n"
                              "ID48109010140000000123456789:SO60:KO1250:ELT:NAHans M\xFCller:TORechnung \xA9koda:\r\n"
                              "ID57114020040000300201234567:SO60:KO305:ELT:NAAnton\xEDn Dvo\xF8\xE1k:TOFaktura:\r\n"
                              ":3:3110:\r\n";
    const std::string plik = czytaj(wejscie + QStringLiteral(".wgs"));
    EXPECT_EQ(plik.substr(0, linie.size()), linie);
    EXPECT_EQ(plik.size(), linie.size() + 34);
}

// What the user does to the progress window to stop the conversion.
struct Przerwanie
{
    // Names the test instance.
    const char* nazwa;
    // Receives the visible progress window and its enabled "Anuluj" button.
    std::function<void(QWidget* okno, TToolbarButton* anuluj)> krok;
};

class PostepPrzerwany : public OknoSzablonow, public ::testing::WithParamInterface<Przerwanie>
{
};

// "Anuluj", Escape and the close box stop the conversion: no output, no
// report, no result window, and the cursor is the user's again.
TEST_P(PostepPrzerwany, WritesNothing)
{
    const QString dane = QStringLiteral(WIRGO_TEST_DATA "/convert/separator_utf8_collective/");
    ASSERT_TRUE(QFile::copy(dane + QStringLiteral("WGS.cfg"), wgs()));
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.csv"));
    ASSERT_TRUE(QFile::copy(dane + QStringLiteral("przelewy.csv"), wejscie));
    otworz();
    wybierz(QStringLiteral("Sredniki"));

    QString tytul, podpis;
    // A zero-interval timer fires again and again while the modal windows run their event loops.
    // It keeps looking for a visible FormPostep whose BitBtn1 is enabled and applies the step to
    // it, and records the window's title and caption.
    QTimer anuluj;
    anuluj.setInterval(0);
    QObject::connect(&anuluj, &QTimer::timeout, [&] {
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (t->objectName() != QStringLiteral("FormPostep") || !t->isVisible())
                continue;
            auto* przycisk = drv::dziecko<TToolbarButton>(t, "BitBtn1");
            if (!przycisk->isEnabled())
                continue;
            tytul = t->windowTitle();
            podpis = przycisk->text();
            GetParam().krok(t, przycisk);
        }
    });
    anuluj.start();
    drv::Modalne modalne;
    modalne.dodaj(drv::wybierz(wejscie));
    // Only the chooser and the code-page dialog are scripted; a result window would have no
    // handler, and niespodiewane() must stay 0.
    modalne.dodaj(drv::kliknij("BitBtn3"));
    klik("BitBtn3");
    // Stopped once the conversion has returned, so the timer cannot act on a later test's windows.
    anuluj.stop();
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_EQ(tytul, QStringLiteral("Konwersja pliku"));
    EXPECT_EQ(podpis, QStringLiteral("Anuluj  "));
    // Only the input itself matches "przelewy.csv*", so no .wgs file or report was left; hidden
    // files are included.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("przelewy.csv*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("przelewy.csv")});
    // No temporary ".wgs-*" file is left behind either.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".wgs-*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(komunikaty().empty());
    // The override cursor set for the conversion has been removed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(okno->isVisible()) << "Escape reached the template window";
}

INSTANTIATE_TEST_SUITE_P(
    Sposoby, PostepPrzerwany,
    ::testing::Values(Przerwanie{"Anuluj", [](QWidget*, TToolbarButton* b) { QTest::mouseClick(b, Qt::LeftButton); }},
                      Przerwanie{"Escape",
                                 [](QWidget* postep, TToolbarButton*) {
                                     // Escape goes to the focused child if there is one, else to
                                     // the window itself, as a real key press would.
                                     QWidget* fokus = postep->focusWidget() ? postep->focusWidget() : postep;
                                     QTest::keyClick(fokus, Qt::Key_Escape);
                                 }},
                      Przerwanie{"CloseBox",
                                 [](QWidget* postep, TToolbarButton*) {
                                     // Sends a close event directly, as the window's close box
                                     // would.
                                     QCloseEvent e;
                                     QApplication::sendEvent(postep, &e);
                                 }}),
    [](const auto& i) { return std::string(i.param.nazwa); });

// Rejecting the file chooser ends the action: no further window (niespodziewane() is 0) and no
// message.
TEST_F(OknoSzablonow, CancelledChooserConvertsNothing)
{
    wpisz("SNazwa", QStringLiteral("T"));
    drv::Modalne modalne;
    modalne.dodaj([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    klik("BitBtn3");
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_TRUE(komunikaty().empty());
}

} // namespace
