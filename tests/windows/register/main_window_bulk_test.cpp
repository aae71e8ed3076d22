// The main window's bulk changes and marking, driven from its controls.
#include "windows/register/main_window_fixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <set>

using namespace mwtest;

namespace {

// Whether standard order i is complete; multiples of 13 or of 10 are not. Of 300 orders, 23 + 30 −
// 2 (130 and 260) = 51 are incomplete, for example order 26.
bool kompletne(int i)
{
    return i % 13 != 0 && i % 10 != 0;
}

class Bulk : public MainWindow
{
protected:
    // Every Bulk test starts after a click on WiecejBtn.
    Bulk() { kliknij("WiecejBtn"); }

    std::vector<TPrzelew> wszystkie() { return f.wszystkie(); }
    // Orders of the standard set by their number i.
    TPrzelew zlecenie(int i) { return f.wiersz(f.klucz(i)); }
    // The order numbers of grid rows.
    std::set<db::Bookmark> klucze(const std::vector<int>& rows)
    {
        std::set<db::Bookmark> k;
        for (int r : rows)
            k.insert(siatka()->tableModel()->bookmarkAt(r));
        return k;
    }
    // Shift+click opens the amount edit instead of the plain click's question about clearing the
    // amounts.
    void shiftKlikKwoty() { QTest::mouseClick(c<TToolbarButton>("KwotaBtn"), Qt::LeftButton, Qt::ShiftModifier); }
    void wpiszKwote(const char* tekst)
    {
        QLineEdit* e = c<QLineEdit>("KwotaEdit");
        // A failed ASSERT in this void helper only leaves the helper; the test itself goes on.
        ASSERT_TRUE(e->isVisible());
        QTest::keyClicks(e, QString::fromLatin1(tekst));
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(Bulk, AllMarksOnLeaveIncompleteOrdersOutAndAllOffClearsThem)
{
    // Marking everything leaves incomplete orders at "N". Afterwards there are no boxes, the
    // progress bar is hidden, serial work is over, and edits come from the form again.
    kliknij("ZaznaczBtn");
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(zlecenie(i).Zapis, kompletne(i) ? "T" : "N") << i;
    EXPECT_TRUE(komunikaty().empty()); // no boxes during a walk
    EXPECT_FALSE(c("ProgressBar1")->isVisible());
    EXPECT_FALSE(app().PracaSeryjna);
    EXPECT_TRUE(app().EdycjaZFormularza);

    kliknij("OdznaczBtn");
    for (const auto& p : wszystkie())
        EXPECT_EQ(p.Zapis, "N");
}

// Marking all leaves out a contribution whose declaration period is wrong,
// an additional fee's (D, E) included; a fee without a period is taken.
TEST_F(Bulk, AllMarksOnLeaveContributionsWithAWrongPeriodOut)
{
    struct Skladka
    {
        const char* tw;
        const char* d1;
        const char* zapis;
    };
    // Period strings as typed: month 02 is taken, 13 and 00 are refused, and a five-character one
    // is refused. S is checked like D, and an E without a period is taken.
    const Skladka skladki[] = {{"D", "022015", "T"}, {"D", "132015", "N"}, {"E", "002015", "N"}, {"E", "", "T"},
                               {"D", "12015", "N"},  {"S", "132015", "N"}, {"S", "022015", "T"}};
    std::vector<db::Bookmark> klucze;
    {
        // The braces end the SerialWork right after the rows are added, before the marking runs.
        SerialWork dane; // data for the test, not typed
        for (const Skladka& s : skladki) {
            TPrzelew p;
            p.Nr_r = 1;
            p.NA = "ZUS";
            p.PT = "Warszawa";
            p.ID = "83 1010 1023 0000 2613 9510 0000";
            p.SO = 340;
            p.ZS = "T";
            p.KO = Amount::fromZloty(1500);
            p.TD = "R";
            p.ND = "123456785";
            p.NP = "1234563218";
            p.TW = s.tw;
            p.D1 = s.d1;
            p.D2 = "01";
            p.D3 = "ABC/1";
            p.Zapis = "N";
            // dodaj returns each new row's bookmark, kept at the same index as its case in
            // skladki.
            klucze.push_back(f.dodaj(p));
        }
    }
    kliknij("ZaznaczBtn");
    for (size_t i = 0; i < klucze.size(); ++i)
        EXPECT_EQ(f.wiersz(klucze[i]).Zapis, skladki[i].zapis) << skladki[i].tw << " " << skladki[i].d1;
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(Bulk, MarksOnInAViewOfUnmarkedOrdersReachEveryOneOfThem)
{
    QTest::mouseClick(c<QCheckBox>("DoZapCheck"), Qt::LeftButton);
    // The second click reaches the state whose filter is (Zapis = 'N'), as asserted next; one
    // click gives the marked view (see InMarkedViewAToggleTakesTheRowAway).
    QTest::mouseClick(c<QCheckBox>("DoZapCheck"), Qt::LeftButton); // (Zapis = 'N')
    ASSERT_EQ(b().filter(), "(Zapis = 'N')");
    const int widok = b().recordCount();
    kliknij("ZaznaczBtn");
    int nowe = 0;
    // The unmarked view is taken as the even orders not divisible by 7 (order 2 is "N", order 7
    // blank, order 1 "T"); every complete one of them must now be "T".
    for (int i = 1; i <= 300; ++i)
        nowe += i % 7 != 0 && i % 2 == 0 && kompletne(i) && zlecenie(i).Zapis == "T";
    int oczekiwane = 0;
    for (int i = 1; i <= 300; ++i)
        oczekiwane += i % 7 != 0 && i % 2 == 0 && kompletne(i);
    EXPECT_EQ(nowe, oczekiwane);
    // Newly marked rows leave the filtered view, so the count drops and the counter label follows
    // it.
    EXPECT_LT(b().recordCount(), widok);
    EXPECT_EQ(licznik(), QStringLiteral("Liczba pozycji : ") + QString::number(b().recordCount()));
}

TEST_F(Bulk, ShiftClickTypedAmountAsksAndSetsEveryRow)
{
    shiftKlikKwoty();
    EXPECT_EQ(c<QLineEdit>("KwotaEdit")->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(komunikaty().empty()); // releasing over the button with the edit shown runs nothing
    wpiszKwote("7,5");
    ASSERT_EQ(komunikaty().size(), 1u);
    // The question repeats the amount as typed ("7,5"), while every order stores 7,50.
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy na pewno chcesz ustawić kwoty na 7,5 zł ?"));
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Confirmation);
    for (const auto& p : wszystkie())
        EXPECT_EQ(p.KO, Amount::parse("7,50"));
    EXPECT_FALSE(c("KwotaEdit")->isVisible());
    // After the run the held bulk amount goes back to zero, both in the window and in app().
    EXPECT_TRUE(okno->kwotaHurtowa().isZero());
    EXPECT_EQ(app().KwotaHurtowa, 0.0);
}

TEST_F(Bulk, APlainClickAsksToClearTheAmountsAndNoKeepsThem)
{
    // The queued No answers the first question only; the second click at 711 has nothing queued
    // and is taken as Yes.
    msg::addAnswerForTests(msg::No);
    kliknij("KwotaBtn");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy na pewno chcesz wyzerować kwoty?"));
    EXPECT_EQ(zlecenie(1).KO, Amount::parse("1,05"));

    kliknij("KwotaBtn"); // Yes
    for (const auto& p : wszystkie())
        EXPECT_EQ(p.KO, std::optional<Amount>(Amount()));
}

TEST_F(Bulk, EscapeOrTextThatIsNoAmountChangesNothing)
{
    shiftKlikKwoty();
    QTest::keyClicks(c<QLineEdit>("KwotaEdit"), QStringLiteral("5"));
    // Escape hides the edit without a question, and so does text that is no amount; order 2 keeps
    // 2,05.
    QTest::keyClick(c<QLineEdit>("KwotaEdit"), Qt::Key_Escape);
    EXPECT_FALSE(c("KwotaEdit")->isVisible());
    shiftKlikKwoty();
    wpiszKwote("abc");
    EXPECT_FALSE(c("KwotaEdit")->isVisible());
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(zlecenie(2).KO, Amount::parse("2,05"));
}

// An amount beyond the largest one is refused with a message; nothing is
// asked, nothing stored, and the grid still paints every row.
TEST_F(Bulk, AmountBeyondTheLargestIsRefusedAndNothingIsStored)
{
    // Each text lies beyond the largest amount, 9999999999999,99, by size or by sign. Each must be
    // refused with one Error box, no question, and the held amount back at zero.
    for (const char* tekst : {"922337203685477,5807", "10000000000000", "-9999999999999,9901"}) {
        // Cleared for each text, so every input is checked against a count of exactly one.
        msg::clearShownForTests();
        shiftKlikKwoty();
        wpiszKwote(tekst);
        ASSERT_EQ(komunikaty().size(), 1u) << tekst;
        EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
        EXPECT_TRUE(komunikaty()[0].contains(QStringLiteral("jest zbyt duża. Największa możliwa kwota to 9")))
            << komunikaty()[0].toStdString();
        EXPECT_FALSE(c("KwotaEdit")->isVisible());
        EXPECT_TRUE(okno->kwotaHurtowa().isZero());
    }
    EXPECT_EQ(zlecenie(1).KO, Amount::parse("1,05"));
    EXPECT_EQ(zlecenie(2).KO, Amount::parse("2,05"));
    // A non-null grab means the window still painted after the refusals.
    EXPECT_FALSE(okno->grab().isNull());

    // The largest amount itself is taken and painted.
    msg::clearShownForTests();
    shiftKlikKwoty();
    wpiszKwote("9999999999999,99");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy na pewno chcesz ustawić kwoty na 9999999999999,99 zł ?"));
    // The largest amount is accepted and equals Amount::max(); painting a row that holds it must
    // also work.
    EXPECT_EQ(zlecenie(2).KO, Amount::max());
    EXPECT_FALSE(okno->grab().isNull());
}

TEST_F(Bulk, AmountOnTwoSelectedRowsOnly)
{
    // Only the two selected rows get 12,34. The NE check on the others holds because no row held
    // 12,34 before.
    wybierz({3, 7});
    const auto wybrane = klucze({3, 7});
    shiftKlikKwoty();
    wpiszKwote("12,34");
    for (const auto& p : wszystkie())
        if (wybrane.count(p.Nr))
            EXPECT_EQ(p.KO, Amount::parse("12,34"));
        else
            EXPECT_NE(p.KO, Amount::parse("12,34"));
}

TEST_F(Bulk, OneSelectedRowStillMeansEveryRow)
{
    // A single clicked row counts as no selection, so the title goes to every row. The combo then
    // empties and keeps the text as its only history item.
    kliknij(5, 1);
    ASSERT_EQ(siatka()->SelectedCount(), 1);
    QTest::keyClicks(c<QComboBox>("TekstCombo")->lineEdit(), QStringLiteral("Czynsz"));
    kliknij("UstawBtn");
    for (const auto& p : wszystkie())
        EXPECT_EQ(p.TO, "Czynsz");
    EXPECT_TRUE(komunikaty().empty());
    QComboBox* tekst = c<QComboBox>("TekstCombo");
    EXPECT_EQ(tekst->currentText(), QString());
    ASSERT_EQ(tekst->count(), 1);
    EXPECT_EQ(tekst->itemText(0), QStringLiteral("Czynsz"));
}

TEST_F(Bulk, ReferenceOnSelectedRows)
{
    // Index 1 of PoleCombo writes the reference (RF) instead of the title; TO keeps its "Faktura"
    // prefix.
    wybierzWCombo("PoleCombo", 1);
    wybierz({10, 11});
    const auto wybrane = klucze({10, 11});
    // QTest types ASCII only; the Polish letter comes as an input method would give it.
    QTest::keyClicks(c<QComboBox>("TekstCombo")->lineEdit(), QStringLiteral("Umowa "));
    c<QComboBox>("TekstCombo")->lineEdit()->insert(QStringLiteral("ź/7"));
    kliknij("UstawBtn");
    for (const auto& p : wszystkie()) {
        // W converts the UTF-8 literal into the encoding the rows store.
        EXPECT_EQ(p.RF, wybrane.count(p.Nr) ? W("Umowa ź/7") : std::string()) << p.Nr;
        EXPECT_EQ(p.TO.substr(0, 7), "Faktura");
    }
}

TEST_F(Bulk, EmptyTextRunsNothing)
{
    // With the text empty, UstawBtn changes no title.
    kliknij("UstawBtn");
    for (const auto& p : wszystkie())
        EXPECT_EQ(p.TO.substr(0, 7), "Faktura");
}

TEST_F(Bulk, HintsFollowTheSelection)
{
    QTest::mouseMove(c("UstawBtn"));
    // Moving the mouse alone may not produce an Enter event, so one is sent. The tooltips then say
    // "all" with nothing selected and "selected" once rows are chosen.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(c("UstawBtn"), &enter);
    EXPECT_EQ(c("UstawBtn")->toolTip(), QStringLiteral("Ustaw tytuł operacji dla wszystkich pozycji"));
    EXPECT_EQ(c("KwotaBtn")->toolTip(), QStringLiteral("Zeruj wszystkie kwoty"));
    wybierz({1, 2});
    QApplication::sendEvent(c("OdznaczBtn"), &enter);
    EXPECT_EQ(c("OdznaczBtn")->toolTip(),
              QStringLiteral("Zaznacz wybrane pozycji aby nie zapisywały się do pliku dla Velorn"));
    EXPECT_EQ(c("ZaznaczBtn")->toolTip(), QStringLiteral("Zaznacz wybrane pozycje do zapisu do pliku dla Velorn"));
    EXPECT_EQ(c("KwotaBtn")->toolTip(), QStringLiteral("Zeruj kwoty dla wybranych pozycji"));
    EXPECT_EQ(c("UstawBtn")->toolTip(), QStringLiteral("Ustaw tytuł operacji dla wybranych pozycji"));
}

TEST_F(Bulk, ContextMenuSelectsAndDeselectsEveryRow)
{
    // The menu's actions are found by object name and triggered directly; selecting all covers all
    // 300 rows.
    c<QMenu>("SiatkaMenu")->findChild<QAction*>(QStringLiteral("ZaznaczWszystkieItem"))->trigger();
    EXPECT_EQ(siatka()->SelectedCount(), 300);
    c<QMenu>("SiatkaMenu")->findChild<QAction*>(QStringLiteral("OdznaczWszystkieItem"))->trigger();
    EXPECT_EQ(siatka()->SelectedCount(), 0);
}

// ---- delete ----

struct Usun
{
    const char* name;
    int n;
    // Expected question in UTF-8. Polish plurals differ: 2 and 22 use "zaznaczone pozycje", 5 uses
    // "zaznaczonych pozycji".
    const char* pytanie;
};

class Delete : public MainWindow, public ::testing::WithParamInterface<Usun>
{
};

TEST_P(Delete, AsksInTheRightFormAndDeletesTheSelectedRows)
{
    const int n = GetParam().n;
    // Every other row from row 4, then a run of adjacent rows.
    std::vector<int> rows;
    // For n = 5 the rows are 4, 6, 8, then 40, 41; for n = 22 they are 4, 6, 8, then 40 to 58; for
    // n = 2 they are 4 and 6.
    for (int r = 4; static_cast<int>(rows.size()) < std::min(n, 3); r += 2)
        rows.push_back(r);
    for (int r = 40; static_cast<int>(rows.size()) < n; ++r)
        rows.push_back(r);
    std::set<db::Bookmark> usuwane;
    for (int r : rows)
        usuwane.insert(siatka()->tableModel()->bookmarkAt(r));
    // A plain click starts the selection; each Ctrl+click adds one row.
    kliknij(rows[0], 1);
    for (size_t i = 1; i < rows.size(); ++i)
        kliknij(rows[i], 1, Qt::ControlModifier);
    ASSERT_EQ(siatka()->SelectedCount(), n);

    // Delete asks once, then removes exactly the selected orders, clears the selection and updates
    // the counter.
    QTest::keyClick(siatka(), Qt::Key_Delete);
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QString::fromUtf8(GetParam().pytanie));
    EXPECT_EQ(b().recordCount(), 300 - n);
    for (const auto& p : f.wszystkie())
        EXPECT_EQ(usuwane.count(p.Nr), 0u);
    EXPECT_EQ(f.wszystkie().size(), static_cast<size_t>(300 - n));
    EXPECT_EQ(siatka()->SelectedCount(), 0);
    EXPECT_EQ(licznik(), QStringLiteral("Liczba pozycji : ") + QString::number(300 - n));
}

INSTANTIATE_TEST_SUITE_P(MainWindow, Delete,
                         ::testing::Values(Usun{"two", 2, "Czy chcesz usunąć 2 zaznaczone pozycje?"},
                                           Usun{"five", 5, "Czy chcesz usunąć 5 zaznaczonych pozycji?"},
                                           Usun{"twentytwo", 22, "Czy chcesz usunąć 22 zaznaczone pozycje?"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Bulk, OneRowDeleteAsksForTheCurrentRowAndNoKeepsIt)
{
    kliknij(8, 1);
    // The bookmark is taken before deleting; afterwards f.wiersz(k) returns a row with Nr −1.
    const db::Bookmark k = b().bookmark();
    msg::addAnswerForTests(msg::No);
    kliknij("UsunBtn");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy chcesz usunąć zaznaczoną pozycję?"));
    EXPECT_EQ(b().recordCount(), 300);
    kliknij("UsunBtn");
    EXPECT_EQ(b().recordCount(), 299);
    EXPECT_EQ(f.wiersz(k).Nr, -1);
}

TEST_F(Bulk, WithoutTheQuestionWhenTheWizardSaysSoOnce)
{
    kliknij(8, 1);
    // The flag skips one question and is reset after that single delete.
    app().BezPytaniaOUsuniecie = true;
    QTest::keyClick(siatka(), Qt::Key_Delete);
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(b().recordCount(), 299);
    EXPECT_FALSE(app().BezPytaniaOUsuniecie);
}

// ---- one-row mark toggle ----

class Toggle : public MainWindow
{
protected:
    // The subscription lives in m_sub as long as the fixture does; otwarcia counts Edit or Insert
    // states reached while no serial work is running.
    Toggle()
    {
        // Records whether any edit happened outside serial work: that would
        // open the entry window.
        m_sub = b().onStateChanged([this](db::State s) {
            if ((s == db::State::Edit || s == db::State::Insert) && !app().PracaSeryjna)
                ++otwarcia;
        });
    }
    std::string zapis(int row) { return wiersz(row).Zapis; }
    int otwarcia = 0;
    db::Subscription m_sub;
};

TEST_F(Toggle, OneClickInTheMarkColumnTogglesOnce)
{
    // An empty index name gives key order, so grid row r holds order r + 1.
    b().setIndexName(""); // key order: grid row r is order r + 1
    ASSERT_EQ(zapis(0), "T"); // order 1
    kliknij(0, 0);
    EXPECT_EQ(zapis(0), "N");
    kliknij(0, 0);
    EXPECT_EQ(zapis(0), "T");
    // A blank mark counts as unmarked, so one toggle on order 7 makes it "N".
    kliknij(6, 0); // order 7: blank mark becomes "N"
    EXPECT_EQ(zapis(6), "N");
    EXPECT_EQ(otwarcia, 0);
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(Toggle, KeysToggleOnceInAnyColumn)
{
    b().setIndexName("");
    kliknij(1, 3); // order 2, "N"
    // Ctrl+Space and Ctrl+S toggle in any column; plain Space toggles only in the mark column
    // (column 0).
    QTest::keyClick(siatka(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(zapis(1), "T");
    QTest::keyClick(siatka(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(zapis(1), "N");
    kliknij(1, 0);
    EXPECT_EQ(zapis(1), "T");
    QTest::keyClick(siatka(), Qt::Key_Space); // plain Space in the mark column
    EXPECT_EQ(zapis(1), "N");
    QTest::keyClick(siatka(), Qt::Key_Space, Qt::ControlModifier); // Ctrl+Space in the mark column
    EXPECT_EQ(zapis(1), "T");
    EXPECT_EQ(otwarcia, 0);
}

TEST_F(Toggle, AHeldKeyTogglesOnce)
{
    b().setIndexName("");
    kliknij(1, 3); // order 2, "N"
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_S}) {
        const std::string przed = zapis(1);
        // One press followed by three auto-repeats. If each of the four toggled, the mark would
        // end where it began, which EXPECT_NE catches.
        for (bool powtorzony : {false, true, true, true}) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier, QString(), powtorzony);
            QApplication::sendEvent(siatka(), &e);
        }
        QTest::keyRelease(siatka(), key, Qt::ControlModifier);
        EXPECT_NE(zapis(1), przed) << key;
    }
    // Plain Space held in the mark column.
    kliknij(1, 0);
    const std::string przed = zapis(1);
    for (bool powtorzony : {false, true, true, true}) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), powtorzony);
        QApplication::sendEvent(siatka(), &e);
    }
    EXPECT_NE(zapis(1), przed);
    EXPECT_EQ(otwarcia, 0);
}

TEST_F(Toggle, MarkingAnIncompleteOrderSaysWhyItStaysUnmarked)
{
    b().setIndexName("");
    // Order 26 is a multiple of 13, so it is incomplete and cannot be marked; the box says why.
    ASSERT_EQ(zapis(25), "N"); // order 26: no amount
    kliknij(25, 0);
    EXPECT_EQ(zapis(25), "N");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_TRUE(komunikaty()[0].contains(QStringLiteral("brak kwoty przelewu"))) << komunikaty()[0].toStdString();
    EXPECT_EQ(otwarcia, 0);
}

TEST_F(Toggle, InMarkedViewAToggleTakesTheRowAway)
{
    // One click gives the marked view, so unmarking row 0 removes it from the view and from the
    // counter.
    QTest::mouseClick(c<QCheckBox>("DoZapCheck"), Qt::LeftButton);
    const int przed = b().recordCount();
    kliknij(0, 0);
    EXPECT_EQ(b().recordCount(), przed - 1);
    EXPECT_EQ(licznik(), QStringLiteral("Liczba pozycji : ") + QString::number(przed - 1));
}

// ---- KVD: cost account and own account ----

class KvdBulk : public MainWindow
{
protected:
    // KVD variant of the window, with the bulk controls opened by WiecejBtn.
    KvdBulk()
        : MainWindow(300, true)
    {
        kliknij("WiecejBtn");
    }
};

TEST_F(KvdBulk, CostAccountChangesOldFormAccountsAndTellsHowManyWereSkipped)
{
    wybierzWCombo("SortCombo", 2); // sorted by payee account, the field it changes
    QTest::keyClicks(c<QComboBox>("KontoKosztowCombo")->lineEdit(), QStringLiteral("1234-5678"));
    kliknij("KontoKosztowBtn");
    // Only orders divisible by 10 get the new prefix; the other 270 keep kNrb and are reported as
    // skipped (300 − 30 = 270).
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(f.wiersz(f.klucz(i)).ID,
                  i % 10 == 0 ? std::string("12345678-1234-5678") : std::string(bulktest::kNrb))
            << i;
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_TRUE(komunikaty()[0].endsWith(QStringLiteral("Pominięto pozycji: 270")));
    // The combo empties and keeps the entered account as history.
    EXPECT_EQ(c<QComboBox>("KontoKosztowCombo")->currentText(), QString());
    EXPECT_EQ(c<QComboBox>("KontoKosztowCombo")->itemText(0), QStringLiteral("1234-5678"));
}

TEST_F(KvdBulk, OwnAccountOfTheOrdersWhileFilteredByOwnAccount)
{
    // Nr_r is 1 + i % 3, so each own account holds 100 orders. Moving the filtered 100 to the
    // third gives 200 there, and the filtered view becomes empty.
    wybierzWCombo("RachunekCombo", 0);
    ASSERT_EQ(b().recordCount(), 100);
    wybierzWCombo("RachunekOdbiorcyCombo", 2);
    kliknij("RachunekOdbiorcyBtn");
    int naTrzecim = 0;
    for (const auto& p : f.wszystkie())
        naTrzecim += p.Nr_r == 3;
    EXPECT_EQ(naTrzecim, 200);
    EXPECT_EQ(b().recordCount(), 0);
    EXPECT_EQ(c<QComboBox>("RachunekOdbiorcyCombo")->currentIndex(), -1);
}

TEST_F(KvdBulk, NoAccountChosenRunsNothing)
{
    kliknij("RachunekOdbiorcyBtn");
    kliknij("KontoKosztowBtn");
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(f.wiersz(f.klucz(i)).Nr_r, 1 + i % 3);
}

} // namespace

namespace {

TEST_F(Bulk, TheAmountEditHidesWhenItLosesTheFocus)
{
    shiftKlikKwoty();
    // The edit gets focus when shown; moving the focus away hides it without asking anything.
    ASSERT_TRUE(c("KwotaEdit")->hasFocus());
    siatka()->setFocus();
    EXPECT_FALSE(c("KwotaEdit")->isVisible());
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(Bulk, ReleasingOnTheButtonsFarEdgeCountsReleasingBeyondDoesNot)
{
    TToolbarButton* kwota = c<TToolbarButton>("KwotaBtn");
    // Only the first release asks, so one queued No is enough.
    msg::addAnswerForTests(msg::No);
    QTest::mousePress(kwota, Qt::LeftButton, {}, QPoint(5, 5));
    // (width, height) lies one pixel past rect(), whose last pixel is width − 1, yet the release
    // counts. At width + 1 it does not, so the box count stays at one.
    QTest::mouseRelease(kwota, Qt::LeftButton, {}, QPoint(kwota->width(), kwota->height()));
    EXPECT_EQ(komunikaty().size(), 1u);
    QTest::mousePress(kwota, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(kwota, Qt::LeftButton, {}, QPoint(kwota->width() + 1, 5));
    EXPECT_EQ(komunikaty().size(), 1u);
}

} // namespace
