// The main window's view of the orders: counter, filters by own account and
// mark, KVD views, sorting, the forward search, the extended panel.
#include "platform/clock.h"
#include "windows/register/main_window_fixture.h"

#include <QAbstractItemView>
#include <QScrollBar>

using namespace mwtest;

namespace {

// The standard orders: i on own account 1 + i % 3, marked "T" when odd and
// not a multiple of 7, blank when a multiple of 7.
int ile(const std::function<bool(int)>& warunek)
{
    // The standard folder holds orders 1 to 300, so this counts them. For example, ile(oznaczone)
    // is 150 odd numbers minus 21 odd multiples of 7, which is 129.
    int n = 0;
    for (int i = 1; i <= 300; ++i)
        n += warunek(i);
    return n;
}
bool oznaczone(int i)
{
    return i % 7 != 0 && i % 2 == 1;
}
bool nieoznaczone(int i)
{
    // Even numbers that are not multiples of 7: also 129. Together with 42 blanks this gives 300.
    return i % 7 != 0 && i % 2 == 0;
}

class View : public MainWindow
{
};

TEST_F(View, CounterShowsTheRowsInView)
{
    EXPECT_EQ(licznik(), QStringLiteral("Liczba pozycji : 300"));
    // Index 1 is the account with key 2, which holds orders with i % 3 == 1: 1, 4, …, 298, that is
    // 100 rows.
    wybierzWCombo("RachunekCombo", 1);
    EXPECT_EQ(licznik(), QStringLiteral("Liczba pozycji : 100"));
}

TEST_F(View, OwnAccountAndMarkFiltersCombine)
{
    // The chooser's index and the key differ by one: index 1 selects key 2.
    wybierzWCombo("RachunekCombo", 1); // key 2
    EXPECT_EQ(b().filter(), "(Nr_r = 2)");
    EXPECT_TRUE(b().filtered());
    EXPECT_EQ(b().recordCount(), 100);

    QCheckBox* doZap = c<QCheckBox>("DoZapCheck");
    // Partially checked means no mark filter. Each click goes to Checked, then Unchecked, then
    // back to Partially, as the steps below show.
    ASSERT_EQ(doZap->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(doZap, Qt::LeftButton);
    EXPECT_EQ(doZap->checkState(), Qt::Checked);
    // The mark filter is joined to the account filter with "and" rather than replacing it.
    EXPECT_EQ(b().filter(), "(Nr_r = 2) and (Zapis = 'T')");
    EXPECT_EQ(b().recordCount(), ile([](int i) { return i % 3 == 1 && oznaczone(i); }));
    EXPECT_EQ(doZap->toolTip(), QStringLiteral("Pokazuje tylko pozycje\nzaznaczone do zapisu\ndo pliku dla Velorn"));

    QTest::mouseClick(doZap, Qt::LeftButton);
    EXPECT_EQ(b().filter(), "(Nr_r = 2) and (Zapis = 'N')");
    EXPECT_EQ(b().recordCount(), ile([](int i) { return i % 3 == 1 && nieoznaczone(i); }));
    EXPECT_EQ(doZap->toolTip(),
              QStringLiteral("Pokazuje tylko pozycje\nnie zaznaczone do zapisu\ndo pliku dla Velorn"));

    QTest::mouseClick(doZap, Qt::LeftButton);
    EXPECT_EQ(doZap->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(b().filter(), "(Nr_r = 2)");
    EXPECT_EQ(doZap->toolTip(),
              QStringLiteral("Pokazuje wszystkie pozycje:\nzaznaczone i nie zaznaczone do "
                             "zapisu\ndo pliku dla Velorn"));
}

TEST_F(View, MarkFilterAloneAndShowAllKeepsTheBox)
{
    QCheckBox* doZap = c<QCheckBox>("DoZapCheck");
    QTest::mouseClick(doZap, Qt::LeftButton);
    EXPECT_EQ(b().filter(), "(Zapis = 'T')");
    EXPECT_EQ(b().recordCount(), ile(oznaczone));
    // Show all clears both the filter and the account choice. The mark box keeps its state even
    // though it no longer filters.
    kliknij("PokazWszystkieBtn");
    EXPECT_FALSE(b().filtered());
    EXPECT_EQ(b().recordCount(), 300);
    EXPECT_EQ(doZap->checkState(), Qt::Checked);
    EXPECT_EQ(c<QComboBox>("RachunekCombo")->currentIndex(), -1);
}

TEST_F(View, TheCursorStaysOnARowThatStillPassesElseGoesToTheFirst)
{
    // Order 4 is on account 2; order 3 on account 1.
    ASSERT_TRUE(b().gotoBookmark(f.klucz(4)));
    wybierzWCombo("RachunekCombo", 1);
    EXPECT_EQ(b().bookmark(), f.klucz(4));
    // Grid rows count from 0 and recNo counts from 1.
    EXPECT_EQ(siatka()->currentIndex().row(), b().recNo() - 1);
    wybierzWCombo("RachunekCombo", 0);
    EXPECT_EQ(b().recNo(), 1);
    EXPECT_EQ(siatka()->currentIndex().row(), 0);
}

TEST_F(View, TheChooserListShowsAtMostThirtyAccounts)
{
    QComboBox* combo = c<QComboBox>("RachunekCombo");
    combo->showPopup();
    // With three accounts the list shows all three. After 28 more (31 in all) it is capped at 30.
    // Each value is read after showPopup.
    EXPECT_EQ(combo->maxVisibleItems(), 3);
    combo->hidePopup();
    for (int i = 0; i < 28; ++i)
        f.dodajRachunek("Rachunek " + std::to_string(i));
    combo->showPopup();
    EXPECT_EQ(combo->count(), 31);
    EXPECT_EQ(combo->maxVisibleItems(), 30);
    combo->hidePopup();
}

// pozycja is the SortCombo index, indeks the index name it must select, and pole the field whose
// prefixes are checked on the first and last rows.
struct Sort
{
    const char* name;
    int pozycja;
    const char* indeks;
    const char* pole;
    const char* pierwszy; // UTF-8 prefix of the first row's field
    const char* ostatni; // ... of the last row's
};

class Sorting : public MainWindow, public ::testing::WithParamInterface<Sort>
{
};

TEST_P(Sorting, SelectsTheIndexAndKeepsTheRow)
{
    // Order 77 is made current first, so the test can check it stays current after the index
    // changes.
    ASSERT_TRUE(b().gotoBookmark(f.klucz(77)));
    wybierzWCombo("SortCombo", GetParam().pozycja);
    EXPECT_EQ(b().indexName(), GetParam().indeks);
    EXPECT_EQ(b().bookmark(), f.klucz(77));
    EXPECT_EQ(siatka()->currentIndex().row(), b().recNo() - 1);
    const auto* model = siatka()->tableModel();
    const std::string pierwszy = W(GetParam().pierwszy);
    const std::string ostatni = W(GetParam().ostatni);
    EXPECT_EQ(model->rowAt(0).asString(GetParam().pole).substr(0, pierwszy.size()), pierwszy);
    // Row 299 is the last of the 300 orders.
    EXPECT_EQ(model->rowAt(299).asString(GetParam().pole).substr(0, ostatni.size()), ostatni);
}

// The lambda gives each instance a readable suffix taken from the name field.
INSTANTIATE_TEST_SUITE_P(View, Sorting,
                         ::testing::Values(Sort{"name", 0, "nazw", "NA", "ADAMCZYK OLA", "ŻÓŁKIEWSKA EWA"},
                                           Sort{"address", 1, "adr", "PT", "00-101 Warszawa", "00-400 Warszawa"},
                                           Sort{"payeeAccount", 2, "rach", "ID", "12345678-111-", "60 1020 1026"},
                                           Sort{"ownAccount", 3, "Nr_r", "Nr_r", "1", "3"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- search ----

class Search : public MainWindow
{
protected:
    void szukaj(const char* utf8)
    {
        // A user clicks into the box: the box, not its line, has the focus then.
        QComboBox* combo = c<QComboBox>("SzukajCombo");
        QLineEdit* e = combo->lineEdit();
        QTest::mouseClick(e, Qt::LeftButton);
        // A real click leaves focus on the combo itself, so it is set there too; Return then
        // reaches the combo as it would for a user.
        combo->setFocus(Qt::MouseFocusReason);
        // Selecting all makes the typed text replace the previous search instead of being appended
        // to it.
        e->selectAll();
        // QTest types ASCII only; Polish letters come as an input method gives them.
        for (const QChar ch : QString::fromUtf8(utf8))
            if (ch.unicode() < 128)
                QTest::keyClicks(e, QString(ch));
            else
                e->insert(QString(ch));
        QTest::keyClick(combo, Qt::Key_Return);
    }
    std::string na() { return CzytajPrzelew(b()).NA; }
};

TEST_F(Search, FindsTheNextRowIgnoringCaseAndSelectsTheColumn)
{
    kliknij(0, 2);
    szukaj("kowal");
    EXPECT_EQ(na(), "KOWALSKI JAN");
    // Column 1 is the name column (see its header in the grid test below).
    EXPECT_EQ(siatka()->currentIndex().column(), 1);
    EXPECT_EQ(siatka()->currentIndex().row(), b().recNo() - 1);
    const int pierwszy = b().recNo();
    // Searching again starts after the current row, so the next match is the following row.
    szukaj("kowal");
    EXPECT_EQ(na(), "KOWALSKI JAN");
    EXPECT_EQ(b().recNo(), pierwszy + 1);
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(Search, PolishLettersFoldAndOtherFieldsCount)
{
    szukaj("żółk");
    EXPECT_EQ(na(), W("ŻÓŁKIEWSKA EWA"));
    szukaj("faktura 12");
    EXPECT_EQ(CzytajPrzelew(b()).TO.substr(0, 10), "Faktura 12");
    EXPECT_EQ(siatka()->currentIndex().column(), 4);
}

TEST_F(Search, TimesReadAsHoursMinutesAndSeconds)
{
    // A toggle stores the row with the time of the post.
    clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    kliknij(40, 0);
    clk::setForTests(std::nullopt);
    const db::Bookmark k = b().bookmark();
    kliknij("PierwszaBtn");
    // Messages are counted before the search, so only ones added by the search itself fail the
    // test.
    const size_t przed = komunikaty().size(); // the toggle may have said why the row stays unmarked
    szukaj("09:07:03");
    EXPECT_EQ(b().bookmark(), k);
    EXPECT_EQ(siatka()->currentIndex().column(), 9); // Czas
    EXPECT_EQ(komunikaty().size(), przed);
}

TEST_F(Search, FromTheLastRowSaysNotFoundAndStays)
{
    // Searching runs forward only, so from row 300 there is nothing left to find.
    kliknij("OstatniaBtn");
    const db::Bookmark ostatni = b().bookmark();
    ASSERT_EQ(b().recNo(), 300);
    szukaj("kowal");
    EXPECT_EQ(b().bookmark(), ostatni);
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Nie znaleziono ciągu: kowal"));
}

TEST_F(Search, TextsGoToTheTopOfTheHistoryOnce)
{
    szukaj("kowal");
    szukaj("nowak");
    // Repeating "kowal" does not move it. After kowal, nowak, kowal the list stays nowak, kowal.
    szukaj("kowal");
    QComboBox* combo = c<QComboBox>("SzukajCombo");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("nowak"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("kowal"));
}

// What a user's Enter reaches: the search box itself, which has the focus.
TEST_F(Search, EnterInTheFocusedBoxSearchesAsTheButtonDoes)
{
    QComboBox* combo = c<QComboBox>("SzukajCombo");
    combo->setFocus();
    // The text is set directly, with no typing, to show that Enter alone triggers the search.
    combo->setEditText(QStringLiteral("kowal"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(na(), "KOWALSKI JAN");
    EXPECT_EQ(combo->itemText(0), QStringLiteral("kowal"));
}

TEST_F(Search, TheFoundCellIsTheCurrentCellAndShowsAsFound)
{
    kliknij(0, 2);
    szukaj("faktura 12");
    const QModelIndex i = siatka()->currentIndex();
    EXPECT_EQ(i.column(), 4);
    // The search box keeps the focus (Enter there searches again), and the
    // found cell still paints in the current cell's colour.
    ASSERT_FALSE(siatka()->hasFocus());
    // Builds a style option over the cell and asks the grid's colour code for the background. The
    // row is passed counting from 1.
    auto kolor = [this](const QModelIndex& k) {
        QStyleOptionViewItem opt;
        opt.rect = siatka()->visualRect(k);
        return KolorKomorki(StanKomorkiSiatki(siatka(), opt, k), k.row() + 1).tlo;
    };
    EXPECT_EQ(kolor(i), KolorTColor(kKolorZaznaczenia));
    // Column 3 of the same row is not coloured, so only the found cell shows as found.
    EXPECT_NE(kolor(siatka()->model()->index(i.row(), 3)), KolorTColor(kKolorZaznaczenia));
    // Moving on is no longer a find.
    kliknij("NastepnaBtn");
    EXPECT_NE(kolor(siatka()->currentIndex()), KolorTColor(kKolorZaznaczenia));
}

TEST_F(Search, AmountsAreFoundAsTheGridShowsThem)
{
    TPrzelew p = bulktest::Folder::zlecenie(1);
    p.NA = "OSTATNI";
    p.TO = "Czynsz";
    // 432100 grosze is 4321,00, which the grid shows as an amount in złoty.
    p.KO = Amount::fromGrosze(432100);
    const db::Bookmark k = f.dodaj(p);
    // Shorter texts first: the box completes a typed text from its history.
    // The thousands separator is typed as a plain space.
    for (const char* tekst : {"4321", "4 321,00", "4321,00 z\u0142"}) {
        // Each text starts from the first row, because the search only looks forward from the
        // current one.
        kliknij("PierwszaBtn");
        szukaj(tekst);
        EXPECT_EQ(b().bookmark(), k) << tekst;
        EXPECT_EQ(siatka()->columns()[static_cast<size_t>(siatka()->currentIndex().column())].FieldName, "KO");
    }
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(Search, AnEmptyTextDoesNothing)
{
    const db::Bookmark przed = b().bookmark();
    // Return on an empty box adds no history entry, does not move the cursor and gives no message.
    QTest::keyClick(c<QComboBox>("SzukajCombo")->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(b().bookmark(), przed);
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(c<QComboBox>("SzukajCombo")->count(), 0);
}

// ---- the extended panel and KVD views ----

TEST_F(View, ThePanelTogglesBetweenCollapsedAndExpanded)
{
    QWidget* panel = c("PanelRozszerzony");
    TToolbarButton* wiecej = c<TToolbarButton>("WiecejBtn");
    // Collapsed the panel is 38 pixels high and expanded 76. In this plain fixture WidokCombo
    // stays hidden.
    EXPECT_EQ(panel->height(), 38);
    EXPECT_EQ(wiecej->toolTip(), QStringLiteral("Więcej..."));
    kliknij("WiecejBtn");
    EXPECT_EQ(panel->height(), 76);
    EXPECT_EQ(wiecej->text(), QStringLiteral("<<"));
    EXPECT_EQ(wiecej->toolTip(), QStringLiteral("Mniej..."));
    EXPECT_TRUE(c("KwotaBtn")->isVisible());
    EXPECT_FALSE(c("WidokCombo")->isVisible());
    kliknij("WiecejBtn");
    EXPECT_EQ(panel->height(), 38);
    EXPECT_EQ(wiecej->text(), QStringLiteral(">>"));
    EXPECT_FALSE(c("KwotaBtn")->isVisible());
}

class KvdView : public MainWindow
{
protected:
    // The only difference from View is the true passed here. With it the expanded panel is 140
    // high and shows WidokCombo.
    KvdView()
        : MainWindow(300, true)
    {
        // The panel is expanded in the constructor, so every test in this fixture starts with it
        // open.
        kliknij("WiecejBtn");
    }
};

TEST_F(KvdView, ViewsReplaceTheFilterAndTheChooserResetsThem)
{
    EXPECT_EQ(c("PanelRozszerzony")->height(), 140);
    EXPECT_TRUE(c("WidokCombo")->isVisible());
    wybierzWCombo("RachunekCombo", 0);
    QTest::mouseClick(c<QCheckBox>("DoZapCheck"), Qt::LeftButton);
    EXPECT_EQ(b().filter(), "(Nr_r = 1) and (Zapis = 'T')");

    // A view replaces the account and mark filter entirely: 300 - 129 = 171 rows, the 42 blanks
    // included.
    wybierzWCombo("WidokCombo", 2);
    EXPECT_EQ(b().filter(), "Zapis<>'T'");
    EXPECT_EQ(b().recordCount(), 300 - ile(oznaczone)); // blank marks shown too
    wybierzWCombo("WidokCombo", 1);
    EXPECT_EQ(b().filter(), "Zapis='T'");
    EXPECT_EQ(b().recordCount(), ile(oznaczone));
    wybierzWCombo("WidokCombo", 0);
    EXPECT_FALSE(b().filtered());
    EXPECT_EQ(b().recordCount(), 300);

    wybierzWCombo("WidokCombo", 1);
    // Choosing an account resets the view to index 0. It restores the account filter together with
    // the still-checked mark box; index 2 is key 3.
    wybierzWCombo("RachunekCombo", 2);
    EXPECT_EQ(c<QComboBox>("WidokCombo")->currentIndex(), 0);
    EXPECT_EQ(b().filter(), "(Nr_r = 3) and (Zapis = 'T')");
}

} // namespace

namespace {

// The mark column is the first thing a user looks for.
TEST_F(View, TheMarkColumnShowsAtStartAfterFiltersSortsAndSearches)
{
    // The mark column counts as visible when the grid is not scrolled sideways and column 0 of the
    // current row has a non-empty rectangle.
    auto widacZnacznik = [this] {
        const QRect r = siatka()->visualRect(siatka()->model()->index(siatka()->currentIndex().row(), 0));
        return siatka()->horizontalScrollBar()->value() == 0 && r.left() >= 0 && r.width() > 0;
    };
    EXPECT_TRUE(widacZnacznik());
    wybierzWCombo("RachunekCombo", 1);
    EXPECT_TRUE(widacZnacznik());
    wybierzWCombo("SortCombo", 2);
    EXPECT_TRUE(widacZnacznik());
    QLineEdit* e = c<QComboBox>("SzukajCombo")->lineEdit();
    // The text is set directly and Return sent to the line edit, because this fixture lacks the
    // Search helper.
    e->setText(QStringLiteral("faktura"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(widacZnacznik());
}

TEST_F(View, NavigationButtonsMoveTheCursorAndTheGridFollows)
{
    kliknij("OstatniaBtn");
    EXPECT_EQ(b().recNo(), 300);
    kliknij("PoprzedniaBtn");
    EXPECT_EQ(b().recNo(), 299);
    // recNo 299 is grid row 298.
    EXPECT_EQ(siatka()->currentIndex().row(), 298);
    kliknij("PierwszaBtn");
    kliknij("NastepnaBtn");
    EXPECT_EQ(b().recNo(), 2);
    EXPECT_EQ(siatka()->currentIndex().row(), 1);
}

TEST_F(View, TheGridHasTheOrderColumnsAndAMarkCheckBox)
{
    const auto& cols = siatka()->columns();
    ASSERT_EQ(cols.size(), 11u);
    // Column 0 is a check box that stores "T" when ticked and "N" when not.
    EXPECT_TRUE(cols[0].Check);
    EXPECT_EQ(cols[0].ValueChecked, "T");
    EXPECT_EQ(cols[0].ValueUnchecked, "N");
    EXPECT_EQ(siatka()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa (nazwisko i imie)"));
    // At least the designed width; more where the fonts need it for a whole account number.
    EXPECT_GE(siatka()->horizontalHeader()->sectionSize(2), 185);
    EXPECT_EQ(siatka()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// Needs no main window, only a parent with two filled child panels.
TEST(MainWindowColours, SchemePanelsTakeTheColourAndComeBack)
{
    QWidget okno;
    QWidget schemat(&okno), inny(&okno);
    auto tlo = [](QWidget& w, const QColor& c) {
        QPalette p = w.palette();
        p.setColor(QPalette::Window, c);
        w.setPalette(p);
        w.setAutoFillBackground(true);
    };
    tlo(schemat, QColor(0xB3, 0xCC, 0xEC)); // $ECCCB3
    tlo(inny, QColor(0xE6, 0xE6, 0xE6));
    const QColor zastepczy(0xC0, 0xC0, 0xC0);
    // Only the panel in the scheme colour takes the replacement. The other panel's colour is left
    // as it was.
    TForm1::UstawKolory(&okno, zastepczy);
    EXPECT_EQ(schemat.palette().color(QPalette::Window), zastepczy);
    EXPECT_EQ(inny.palette().color(QPalette::Window), QColor(0xE6, 0xE6, 0xE6));
    // Tagged now, so it follows the scheme back although its colour changed.
    TForm1::UstawKolory(&okno, QColor(0xB3, 0xCC, 0xEC));
    EXPECT_EQ(schemat.palette().color(QPalette::Window), QColor(0xB3, 0xCC, 0xEC));
    EXPECT_EQ(inny.palette().color(QPalette::Window), QColor(0xE6, 0xE6, 0xE6));
}

} // namespace
