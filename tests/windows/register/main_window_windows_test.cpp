// The main window opening the other windows: the entry window whenever the
// orders table goes to edit or insert outside serial work, the question
// window, the change-password window.
#include "windows/register/main_window_fixture.h"

#include <QTimer>
#include <functional>
#include <memory>

#include "windows/active_window.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/cut_text.h"
#include "windows/forms.h"
#include "windows/register/change_password_window.h"
#include "windows/register/counterparties_window.h"
#include "windows/register/entry_window.h"
#include "windows/register/settings_window.h"
#include "windows/register/yes_no_window.h"

using namespace mwtest;

namespace {

// Runs `fn` on the next modal window once it is up (polling, since exec()
// shows the window from inside its own loop). The timer dies with `owner`.
void gdyModalne(QObject* owner, std::function<void(QWidget*)> fn)
{
    // The timer is parented to `owner`, so if no modal window ever appears it is destroyed with
    // that object instead of polling for the rest of the run.
    auto* timer = new QTimer(owner);
    // A 5 ms tick is short enough to catch the window soon after it shows. The tick still fires
    // while the caller is blocked, because the modal window's own loop processes timer events.
    timer->setInterval(5);
    // The waiting state is held in a shared pointer so every tick of the copied lambda consults
    // the same object. `gotowe` then decides, tick by tick, whether the window found may be handed
    // over yet.
    auto aktywne = std::make_shared<wintest::CzekanieNaAktywne>();
    QObject::connect(timer, &QTimer::timeout, [timer, fn, aktywne] {
        // If there is no modal widget, or it is not yet accepted, the tick does nothing and
        // polling continues on the next one.
        if (QWidget* m = QApplication::activeModalWidget(); m && aktywne->gotowe(m)) {
            // The timer is stopped before `fn` runs, so a callback that closes the window or spins
            // events cannot get a second tick and run twice.
            timer->stop();
            // `deleteLater` rather than `delete`, because the timer is still inside its own
            // timeout signal here.
            timer->deleteLater();
            fn(m);
        }
    });
    timer->start();
}

class Entry : public MainWindow
{
protected:
    // `wpis` is the entry window instance; the tests compare the modal window's address with it to
    // prove the main window opened this one.
    Entry() { wpis = std::make_unique<TForm2>(*f.t); }
    // The reset runs in the derived destructor's body, before the base fixture's members are
    // destroyed, so the entry window never outlives what `*f.t` refers to.
    ~Entry() override { wpis.reset(); }

    // Opens nothing, or the entry window, which is closed at once; says which.
    QWidget* otwarte = nullptr;
    // Keeps `b().state()` as it was while the window was up. It stays Inactive if no window was
    // caught.
    db::State stanWOknie = db::State::Inactive;
    // Must be armed before the action that opens the window, because that action's exec() does not
    // return until the window closes.
    void zamykajOkno()
    {
        gdyModalne(okno.get(), [this](QWidget* m) {
            otwarte = m;
            stanWOknie = b().state();
            // Rejecting leaves without saving. The test then expects the state to return to
            // Browse.
            static_cast<QDialog*>(m)->reject();
        });
    }
    std::unique_ptr<TForm2> wpis;
};

TEST_F(Entry, EnterAndDoubleClickEditTheRowInTheEntryWindow)
{
    kliknij(3, 1);
    zamykajOkno();
    // The key click returns only after the modal window has closed, so the watcher has already
    // filled `otwarte` by the next line.
    QTest::keyClick(siatka(), Qt::Key_Return);
    EXPECT_EQ(otwarte, wpis.get());
    EXPECT_EQ(stanWOknie, db::State::Edit);
    // Rejecting the entry window also ends the edit it was opened for.
    EXPECT_EQ(b().state(), db::State::Browse);

    // Cleared so the double-click check cannot pass on the capture left over from the Enter key.
    otwarte = nullptr;
    // A fresh watcher is needed because the previous one deleted its timer after firing.
    zamykajOkno();
    podwojnie(5, 2);
    EXPECT_EQ(otwarte, wpis.get());
}

TEST_F(Entry, AddAndInsertOpenItForANewRow)
{
    zamykajOkno();
    kliknij("DodajBtn");
    EXPECT_EQ(otwarte, wpis.get());
    EXPECT_EQ(stanWOknie, db::State::Insert);
    otwarte = nullptr;
    zamykajOkno();
    QTest::keyClick(siatka(), Qt::Key_Insert);
    EXPECT_EQ(otwarte, wpis.get());
    // Both inserts were rejected, so neither may leave a row behind; the count is checked against
    // 300.
    EXPECT_EQ(b().recordCount(), 300);
}

TEST_F(Entry, MarkTogglesAndWalksNeverOpenIt)
{
    bool otwarto = false;
    // This watcher only flags that some modal window appeared and closes it, so a wrong opening
    // cannot block the test.
    gdyModalne(okno.get(), [&](QWidget* m) {
        otwarto = true;
        static_cast<QDialog*>(m)->reject();
    });
    // Each of the following clicks and keys must act on the grid without a modal window coming up.
    kliknij(3, 0);
    QTest::keyClick(siatka(), Qt::Key_Space, Qt::ControlModifier);
    podwojnie(6, 0);
    kliknij("WiecejBtn");
    kliknij("ZaznaczBtn");
    // Gives any pending timer tick one chance to run before the flag is read.
    QApplication::processEvents();
    EXPECT_FALSE(otwarto);
    QApplication::activeModalWidget(); // nothing left open
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Entry, ItsControlsCountInTheChecksOnlyWhileItPosts)
{
    // Outside the window a post gets no values from it: the own account stays.
    b().setIndexName("");
    // With the index name cleared the grid shows rows in key order, so row 4 is the order named on
    // this line.
    kliknij(4, 0); // order 5, on account 3
    EXPECT_EQ(wiersz(4).Nr_r, std::optional<int>(3));
}

TEST_F(MainWindow, QuestionsGoThroughTheQuestionWindowWhenThereIsOne)
{
    // A question window built by the test; the watcher expects the modal window to be exactly this
    // instance.
    TForm3 pytanie;
    QString tekst;
    gdyModalne(okno.get(), [&](QWidget* m) {
        // The question's text is read while the window is still open, before Tak closes it.
        tekst = cp::q(pytanie.Pytanie());
        EXPECT_EQ(m, &pytanie);
        // Answering Tak lets the zeroing go ahead, which the loop below checks on every order.
        QTest::mouseClick(pytanie.Tak, Qt::LeftButton);
    });
    kliknij("WiecejBtn");
    kliknij("KwotaBtn");
    EXPECT_EQ(tekst, QStringLiteral("Czy na pewno chcesz wyzerować kwoty?"));
    for (const auto& p : f.wszystkie())
        EXPECT_EQ(p.KO, std::optional<Amount>(Amount()));
    // Nothing beyond the question window may have been shown.
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(MainWindow, ExitAsksInTheQuestionWindowAndClosesOnlyOnYes)
{
    TForm3 pytanie;
    // Without this setting, Exit would close without asking.
    app().PytajPrzyZamknieciu = true;
    QString tekst;
    gdyModalne(okno.get(), [&](QWidget*) {
        tekst = cp::q(pytanie.Pytanie());
        // Answering Nie must leave the main window shown and `b()` still open.
        QTest::mouseClick(pytanie.Nie, Qt::LeftButton);
    });
    kliknij("WyjscieBtn");
    EXPECT_EQ(tekst, QStringLiteral("Czy chcesz zamknąć program \"Portalo off-line\"?"));
    EXPECT_TRUE(okno->isVisible());
    EXPECT_TRUE(b().isOpen());
    // The second watcher answers Tak, after which the window is hidden and `b()` is closed.
    gdyModalne(okno.get(), [&](QWidget*) { QTest::mouseClick(pytanie.Tak, Qt::LeftButton); });
    kliknij("WyjscieBtn");
    EXPECT_FALSE(okno->isVisible());
    EXPECT_FALSE(b().isOpen());
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(MainWindow, ModalWindowsOpenCentredOnTheMainWindow)
{
    // A fixed geometry gives a known centre to measure every window against.
    okno->setGeometry(40, 30, 1100, 760);
    TForm4 ustawienia;
    // Of these instances, only `kontrahenci` is also expected to take the main window's full frame
    // size.
    TForm21 kontrahenci(*f.t);
    TForm19 wybor;
    TForm7 haslo;
    for (const char* akcja : {"UstawieniaItem", "KontrahenciItem", "ImportItem", "ZmienHasloItem", "MD5Item"}) {
        QRect widziane;
        QWidget* otwarte = nullptr;
        gdyModalne(okno.get(), [&](QWidget* m) {
            otwarte = m;
            // A window may settle its place and size as it shows: a busy
            // machine gets there late, so wait for it (or long enough).
            const auto naSrodku = [&] {
                // A tolerance of 2 pixels in Manhattan distance allows for half-pixel rounding
                // when a size is odd, for example 1 pixel in each direction.
                return (m->frameGeometry().center() - okno->frameGeometry().center()).manhattanLength() <= 2
                    && (m != &kontrahenci || m->frameGeometry().size() == okno->frameGeometry().size());
            };
            // Waits 50 ms before checking, so a window that moves just after showing is not
            // measured at its first position.
            QTest::qWait(50);
            (void)QTest::qWaitFor(naSrodku, 10000);
            // Read inside the callback, while the window is still shown.
            widziane = m->frameGeometry();
            static_cast<QDialog*>(m)->reject();
        });
        // trigger() returns only after the window has been rejected, so `widziane` and `otwarte`
        // are set by the next line.
        c<QAction>(akcja)->trigger();
        // Stops the loop if an action opened nothing, and the message names the action.
        ASSERT_NE(otwarte, nullptr) << akcja;
        EXPECT_LE((widziane.center() - okno->frameGeometry().center()).manhattanLength(), 2) << akcja;
        if (otwarte == &kontrahenci) {
            EXPECT_EQ(widziane.size(), okno->frameGeometry().size()) << "the main window's width and height";
        }
    }
    // A question asked through a message box too.
    msg::endScriptForTests();
    QRect pytanie;
    gdyModalne(okno.get(), [&](QWidget* m) {
        pytanie = m->frameGeometry();
        static_cast<QDialog*>(m)->reject();
    });
    // Scripting was ended on the line above, so this box is a real modal window and the watcher
    // can catch it. Scripting is turned back on right after.
    msg::info(nullptr, "Informacja");
    msg::scriptForTests({});
    EXPECT_LE((pytanie.center() - okno->frameGeometry().center()).manhattanLength(), 2);
}

// Amounts, account numbers, dates, times and every title show whole.
TEST_F(MainWindow, GridColumnsShowTheirTitlesAndValuesWhole)
{
    TPrzelew p = bulktest::Folder::zlecenie(1);
    // A ten-digit amount in grosze, large enough that the KO column must widen to show it whole.
    p.KO = Amount::fromGrosze(9876543210);
    f.dodaj(p);
    kliknij("OstatniaBtn");
    // Any cut-off text is listed, one per line, in the failure message.
    EXPECT_TRUE(wintest::ucieteTeksty(siatka()).isEmpty())
        << wintest::ucieteTeksty(siatka()).join(QLatin1Char('\n')).toStdString();
    for (const char* pole : {"KO", "ID", "Data", "Czas"}) {
        const int k = siatka()->columnOfField(pole);
        // The column must be at least as wide as its size hint, which is the width its widest cell
        // needs.
        EXPECT_GE(siatka()->columnWidth(k), static_cast<QAbstractItemView*>(siatka())->sizeHintForColumn(k)) << pole;
    }
}

TEST_F(MainWindow, AChangedPasswordIsConfirmed)
{
    TForm7 haslo;
    // A result of 2 is neither Accepted nor Rejected, and no message follows it. With result 1
    // below, exactly one message follows.
    gdyModalne(okno.get(), [](QWidget* m) { static_cast<QDialog*>(m)->done(2); });
    c<QAction>("ZmienHasloItem")->trigger();
    EXPECT_TRUE(komunikaty().empty());
    gdyModalne(okno.get(), [](QWidget* m) { static_cast<QDialog*>(m)->done(1); });
    c<QAction>("ZmienHasloItem")->trigger();
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Hasło zostało zmienione"));
}

TEST_F(MainWindow, AToolsMenuCommandOpensItsWindowWithTheToolsButtonUp)
{
    TForm7 haslo;
    auto* narzedzia = c<TToolbarButton>("NarzedziaBtn");
    bool otwarte = false;
    TButtonDrawState stan = bdsDown;
    // "Zmień &hasło" chosen by its letter in the open menu.
    QTimer::singleShot(0, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_H);
    });
    gdyModalne(okno.get(), [&](QWidget* m) {
        otwarte = true;
        stan = narzedzia->drawState();
        static_cast<QDialog*>(m)->done(2);
    });
    // Press and release are sent separately, at a point inside the button, so the menu opens from
    // a full click.
    QTest::mousePress(narzedzia, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    QTest::mouseRelease(narzedzia, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    // The menu and then the modal window run in nested loops, so the wait allows up to 30 s for
    // the window to be reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return otwarte; }, 30000));
    // While the window it opened is up, the Tools button is drawn neither down nor exclusive.
    EXPECT_NE(stan, bdsDown);
    EXPECT_NE(stan, bdsExclusive);
    EXPECT_FALSE(narzedzia->clickRunning());
}

} // namespace
