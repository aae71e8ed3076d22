// The counterparties window driven as a user would: browsing and choosing,
// the states and their captions, adding and editing in the grid, searching,
// deleting and the PS/VXY converter.
#include "windows/register/cell_painter.h"
#include "windows/register/entry_window_fixture.h"
#include "windows/register/yes_no_window.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>

using namespace entrytest;

namespace {

class CounterpartiesWindow : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        dodaj("Adamski", "Polna 1", "00-001 Warszawa");
        dodaj("KOWALSKI JAN", "Lipowa 2", "30-001 Krak\xF3w");
        dodaj("Nowak", "ul. Kowalska 3", "80-001 Gda\xF1sk");
        dodaj("Zieli\xF1ski", "Szkolna 4", "00-950 Warszawa");
        m_t->kontrah.first();
    }
    void dodaj(const char* na, const char* ul, const char* pt)
    {
        auto& k = m_t->kontrah;
        k.append();
        k.field("NA").setAsString(na);
        k.field("UL").setAsString(ul);
        k.field("PT").setAsString(pt);
        k.field("ID").setAsString("61 1090 1014 0000 0712 1981 2874");
        k.post();
    }
    void pokaz()
    {
        m_kontr->show();
        QApplication::setActiveWindow(m_kontr.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_kontr.get()));
    }
    template <class W> W* k(const char* nazwa) const
    {
        W* x = m_kontr->findChild<W*>(QLatin1String(nazwa));
        EXPECT_NE(x, nullptr) << nazwa;
        return x;
    }
    QTableView* grid() const { return k<QTableView>("DBGrid1"); }
    QString stan() const { return k<QLabel>("LabelStanu")->text(); }
    QString biezacy() const { return cp::q(m_t->kontrah.field("NA").asString()); }
    void klik(const char* przycisk) { QTest::mouseClick(k<QAbstractButton>(przycisk), Qt::LeftButton); }
    // Clicks a grid row (with Ctrl to add it to the selection).
    void klikWiersz(int wiersz, Qt::KeyboardModifiers mod = {})
    {
        const QRect r = grid()->visualRect(grid()->model()->index(wiersz, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mod, r.center());
    }
    // Opens the current cell's editor with F2, types, and confirms with Enter.
    void wpiszWKomorke(const QString& tekst)
    {
        QTest::keyClick(grid(), Qt::Key_F2);
        auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        QTest::keyClicks(ed, tekst);
        QTest::keyClick(ed, Qt::Key_Return);
        // The delegate commits on the next turn of the event loop.
        QCoreApplication::processEvents();
    }
    void szukaj(const QString& tekst)
    {
        auto* s = k<QComboBox>("szuk");
        s->lineEdit()->selectAll();
        wpisz(s, tekst);
        QTest::keyClick(s, Qt::Key_Return);
    }
};

TEST_F(CounterpartiesWindow, BrowsingFromTheMainWindow)
{
    pokaz();
    EXPECT_FALSE(m_kontr->trybWyboru());
    EXPECT_EQ(m_kontr->windowTitle(), QStringLiteral("Baza kontrahentów - Portalo off-line"));
    EXPECT_EQ(k<QPushButton>("OK")->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(k<QPushButton>("Anuluj")->isHidden());
    EXPECT_EQ(stan(), QStringLiteral("Przeglądanie bazy kontrahentów"));
    EXPECT_TRUE(k<QWidget>("PanelPSVXY")->isHidden());
    ASSERT_EQ(grid()->model()->columnCount(), 6);
    EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa kontrahenta"));
    EXPECT_EQ(grid()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Domyślna kwota"));
    // A double click does not close a browsing window.
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                       grid()->visualRect(grid()->model()->index(1, 0)).center());
    EXPECT_TRUE(m_kontr->isVisible());
    klik("OK");
    EXPECT_EQ(m_kontr->result(), 1);
    EXPECT_FALSE(m_kontr->isVisible());
}

// Account numbers and amounts show whole, with or without blanks.
TEST_F(CounterpartiesWindow, AccountNumbersAndAmountsShowWhole)
{
    dodaj("Bez odst\xEAp\xF3w", "Polna 5", "00-001 Warszawa");
    m_t->kontrah.edit();
    m_t->kontrah.field("ID").setAsString("61109010140000071219812874");
    m_t->kontrah.field("KO").setAsAmount(Amount::fromGrosze(9999999));
    m_t->kontrah.post();
    pokaz();
    for (const QString& tytul : {QStringLiteral("Numer rachunku bankowego"), QStringLiteral("Domyślna kwota")}) {
        int k = -1;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            if (grid()->model()->headerData(c, Qt::Horizontal).toString() == tytul)
                k = c;
        ASSERT_GE(k, 0) << tytul.toStdString();
        EXPECT_GE(grid()->columnWidth(k), static_cast<QAbstractItemView*>(grid())->sizeHintForColumn(k))
            << tytul.toStdString();
    }
}

TEST_F(CounterpartiesWindow, ParametersColumnsAndConverterWithOptionPA)
{
    app().OpcjaPA = true;
    pokaz();
    ASSERT_EQ(grid()->model()->columnCount(), 8);
    EXPECT_EQ(grid()->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Numer PS"));
    EXPECT_FALSE(k<QWidget>("PanelPSVXY")->isHidden());

    auto* ps = k<QLineEdit>("EditPS");
    auto* vxy = k<QLineEdit>("EditVXY");
    QTest::keyClicks(ps, QStringLiteral("36"));
    klik("PSVXY");
    EXPECT_EQ(vxy->text(), QStringLiteral("V1X2Y1"));
    EXPECT_EQ(vxy->palette().color(QPalette::Base), QColor(Qt::yellow));
    vxy->setText(QStringLiteral("V1X0Y1"));
    klik("VXYPS");
    EXPECT_EQ(ps->text(), QStringLiteral("-1"));
    EXPECT_EQ(ps->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_NE(vxy->palette().color(QPalette::Base), QColor(Qt::yellow));
    // Text that is no number changes nothing.
    ps->setText(QStringLiteral("abc"));
    klik("PSVXY");
    EXPECT_EQ(vxy->text(), QStringLiteral("V1X0Y1"));
}

TEST_F(CounterpartiesWindow, AddingInTheGridFollowsTheStates)
{
    pokaz();
    klik("Dodaj");
    EXPECT_EQ(m_t->kontrah.state(), db::State::Insert);
    EXPECT_EQ(stan(), QStringLiteral("Dodawanie nowego kontrahenta"));
    EXPECT_FALSE(k<QWidget>("RamkaZapisu")->isHidden());
    EXPECT_TRUE(k<QWidget>("RamkaZmian")->isHidden());
    EXPECT_FALSE(k<QWidget>("RamkaNawigacji")->isHidden());
    wpiszWKomorke(QStringLiteral("Borowski"));
    klik("Akceptuj");
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    EXPECT_EQ(stan(), QStringLiteral("Przeglądanie bazy kontrahentów"));
    EXPECT_TRUE(k<QWidget>("RamkaZapisu")->isHidden());
    EXPECT_FALSE(k<QWidget>("RamkaZmian")->isHidden());
    EXPECT_EQ(m_t->kontrah.recordCount(), 5);
    EXPECT_EQ(biezacy(), QStringLiteral("Borowski"));

    klik("Modyfikuj");
    EXPECT_EQ(stan(), QStringLiteral("Modyfikacja danych kontrahenta"));
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr) << "the cell editor is open";
    ed->selectAll();
    QTest::keyClicks(ed, QStringLiteral("Inny"));
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(biezacy(), QStringLiteral("Inny"));
    klik("Porzuc");
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    EXPECT_EQ(biezacy(), QStringLiteral("Borowski"));
}

TEST_F(CounterpartiesWindow, CellEditorTakesNoMoreThanTheField)
{
    pokaz();
    klikWiersz(0);
    QTest::keyClick(grid(), Qt::Key_F2);
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, QString(75, QLatin1Char('n')));
    EXPECT_EQ(ed->text().size(), 70) << "the name field holds 70 characters";
    QTest::keyClick(ed, Qt::Key_Escape);
    grid()->setCurrentIndex(grid()->model()->index(0, 2)); // street
    QTest::keyClick(grid(), Qt::Key_F2);
    ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->maxLength(), 35);
    QTest::keyClick(ed, Qt::Key_Escape);
}

TEST_F(CounterpartiesWindow, EditLeftOpenIsKeptWhenTheWindowCloses)
{
    pokaz();
    klikWiersz(0);
    wpiszWKomorke(QStringLiteral("Adamczyk"));
    EXPECT_EQ(m_t->kontrah.state(), db::State::Edit);
    klik("OK");
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    m_t->kontrah.first();
    EXPECT_EQ(biezacy(), QStringLiteral("Adamczyk"));
}

TEST_F(CounterpartiesWindow, SearchFindsInAnyFieldAndNeverWraps)
{
    pokaz();
    szukaj(QStringLiteral("kowal"));
    EXPECT_EQ(biezacy(), QStringLiteral("KOWALSKI JAN"));
    EXPECT_EQ(grid()->currentIndex().column(), 0);
    szukaj(QStringLiteral("kowal"));
    EXPECT_EQ(biezacy(), QStringLiteral("Nowak"));
    EXPECT_EQ(grid()->currentIndex().column(), 2) << "the street column shows where";
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    EXPECT_TRUE(komunikaty().empty());
    szukaj(QStringLiteral("kowal"));
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Nie znaleziono ciągu: kowal"));
    EXPECT_EQ(biezacy(), QStringLiteral("Nowak"));
    auto* s = k<QComboBox>("szuk");
    ASSERT_EQ(s->count(), 1) << "the history holds each text once";
    EXPECT_EQ(s->itemText(0), QStringLiteral("kowal"));
    szukaj(QStringLiteral("gdańsk"));
    EXPECT_EQ(s->itemText(0), QStringLiteral("gdańsk"));
    EXPECT_EQ(s->itemText(1), QStringLiteral("kowal"));
}

TEST_F(CounterpartiesWindow, AmountsAreFoundAsTheGridShowsThemAndTheCellShowsAsFound)
{
    auto& t = m_t->kontrah;
    t.last();
    t.edit();
    t.field("KO").setAsAmount(Amount::fromGrosze(10000));
    t.post();
    t.first();
    pokaz();
    // Shorter texts first: the box completes a typed text from its history.
    for (const char* tekst : {"100", "100,00", "100,00 z\u0142"}) {
        t.first();
        szukaj(QString::fromUtf8(tekst));
        EXPECT_EQ(biezacy(), cp::q("Zieli\xF1ski")) << tekst;
        EXPECT_EQ(grid()->currentIndex().column(), 5) << tekst;
    }
    QStyleOptionViewItem opt;
    const QModelIndex i = grid()->currentIndex();
    EXPECT_TRUE(StanKomorkiSiatki(grid(), opt, i).znaleziona);
    EXPECT_FALSE(StanKomorkiSiatki(grid(), opt, grid()->model()->index(i.row(), 0)).znaleziona);
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(CounterpartiesWindow, TextOnlyInTheCurrentRowIsNotFound)
{
    pokaz();
    klikWiersz(1);
    szukaj(QStringLiteral("lipowa"));
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Nie znaleziono ciągu: lipowa"));
    EXPECT_EQ(biezacy(), QStringLiteral("KOWALSKI JAN"));
}

TEST_F(CounterpartiesWindow, FindByNameAndSort)
{
    pokaz();
    QTest::keyClicks(k<QLineEdit>("SzukajNazwy"), QStringLiteral("zie"));
    EXPECT_EQ(biezacy(), cp::q("Zieli\xF1ski"));
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    wybierz(k<QComboBox>("Sortuj"), 1);
    EXPECT_EQ(m_t->kontrah.indexName(), "adr");
    k<QLineEdit>("SzukajNazwy")->clear();
    QTest::keyClicks(k<QLineEdit>("SzukajNazwy"), QStringLiteral("n"));
    EXPECT_EQ(biezacy(), QStringLiteral("Nowak"));
    wybierz(k<QComboBox>("Sortuj"), 2);
    EXPECT_EQ(m_t->kontrah.indexName(), "rach");
}

TEST_F(CounterpartiesWindow, DeletingTwoRowsAsksWithThePlural)
{
    QProgressBar pasek;
    m_kontr->ustawPasekPostepu(&pasek);
    pokaz();
    klikWiersz(0);
    klikWiersz(2, Qt::ControlModifier);
    EXPECT_FALSE(k<QPushButton>("OK")->isEnabled()) << "two rows cannot be chosen";
    msg::addAnswerForTests(msg::No);
    klik("Usun");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy chcesz usunąć 2 zaznaczone pozycje?"));
    EXPECT_EQ(m_t->kontrah.recordCount(), 4);

    klikWiersz(0);
    EXPECT_TRUE(k<QPushButton>("OK")->isEnabled());
    klikWiersz(2, Qt::ControlModifier);
    msg::addAnswerForTests(msg::Yes);
    klik("Usun");
    EXPECT_EQ(m_t->kontrah.recordCount(), 2);
    m_t->kontrah.first();
    EXPECT_EQ(biezacy(), QStringLiteral("KOWALSKI JAN"));
    m_t->kontrah.next();
    EXPECT_EQ(biezacy(), cp::q("Zieli\xF1ski"));
    EXPECT_TRUE(pasek.isHidden());
    EXPECT_EQ(pasek.value(), pasek.maximum());
    EXPECT_TRUE(k<QPushButton>("OK")->isEnabled());
}

// Without a bar of its caller's the window shows its own while it deletes.
TEST_F(CounterpartiesWindow, DeletingManyRowsShowsTheProgressBar)
{
    for (int i = 0; i < 6; ++i)
        dodaj("Kolejny", "Polna", "00-001 Warszawa");
    m_t->kontrah.first();
    pokaz();
    std::vector<std::pair<bool, int>> widziane;
    m_t->kontrah.setHandler(db::Event::AfterDelete, [&](db::Table&) {
        QProgressBar* p = nullptr;
        for (QProgressBar* b : m_kontr->findChildren<QProgressBar*>())
            if (b->isVisible())
                p = b;
        widziane.emplace_back(p != nullptr, p ? p->value() : -1);
    });
    klikWiersz(1);
    for (int w : {3, 4, 5})
        klikWiersz(w, Qt::ControlModifier);
    klik("Usun");
    m_t->kontrah.setHandler(db::Event::AfterDelete, {});
    EXPECT_EQ(m_t->kontrah.recordCount(), 6);
    ASSERT_EQ(widziane.size(), 4u);
    for (size_t i = 0; i < widziane.size(); ++i) {
        EXPECT_TRUE(widziane[i].first) << i;
        EXPECT_EQ(widziane[i].second, static_cast<int>(i)) << "the bar advances after each row";
    }
    for (QProgressBar* b : m_kontr->findChildren<QProgressBar*>())
        EXPECT_FALSE(b->isVisible()) << "hidden afterwards";
}

TEST_F(CounterpartiesWindow, DeletingOneRowAndWithoutQuestion)
{
    pokaz();
    klikWiersz(1);
    msg::addAnswerForTests(msg::Yes);
    klik("Usun");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy chcesz usunąć zaznaczoną pozycję?"));
    EXPECT_EQ(m_t->kontrah.recordCount(), 3);

    msg::clearShownForTests();
    app().BezPytaniaOUsuniecie = true;
    klikWiersz(0);
    klik("Usun");
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(m_t->kontrah.recordCount(), 2);
    EXPECT_FALSE(app().BezPytaniaOUsuniecie) << "the next delete asks again";
}

TEST_F(CounterpartiesWindow, DeleteAsksThroughTheQuestionWindow)
{
    TForm3 pytanie;
    pokaz();
    klikWiersz(1);
    klikWiersz(3, Qt::ControlModifier);
    QString tekst;
    int odpowiedzi = 0;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == &pytanie) {
            tekst = pytanie.Label1->text();
            ++odpowiedzi;
            QTest::mouseClick(odpowiedzi == 1 ? pytanie.Nie : pytanie.Tak, Qt::LeftButton);
        }
    });
    t.start();
    klik("Usun");
    EXPECT_EQ(tekst, QStringLiteral("Czy chcesz usunąć 2 zaznaczone pozycje?"));
    EXPECT_EQ(m_t->kontrah.recordCount(), 4) << "\"&Nie\" keeps both rows";
    klikWiersz(2);
    klik("Usun");
    t.stop();
    EXPECT_EQ(tekst, QStringLiteral("Czy chcesz usunąć zaznaczoną pozycję?"));
    EXPECT_EQ(m_t->kontrah.recordCount(), 3);
    EXPECT_TRUE(komunikaty().empty()) << "no other box asks";
}

TEST_F(CounterpartiesWindow, ChoosingWhileTheEntryWindowIsShown)
{
    nowy();
    pokaz();
    EXPECT_TRUE(m_kontr->trybWyboru());
    EXPECT_EQ(k<QPushButton>("OK")->text(), QStringLiteral("Wybierz"));
    EXPECT_FALSE(k<QPushButton>("Anuluj")->isHidden());
    EXPECT_EQ(k<QPushButton>("Anuluj")->text(), QStringLiteral("Anuluj "));
    klikWiersz(2);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                       grid()->visualRect(grid()->model()->index(2, 0)).center());
    EXPECT_EQ(m_kontr->result(), 1);
    EXPECT_FALSE(m_kontr->isVisible());
    EXPECT_EQ(biezacy(), QStringLiteral("Nowak"));

    pokaz();
    klikWiersz(1);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(m_kontr->result(), 1);
    EXPECT_EQ(biezacy(), QStringLiteral("KOWALSKI JAN"));

    pokaz();
    klik("Anuluj");
    EXPECT_EQ(m_kontr->result(), 2);
}

} // namespace

// Text typed into an amount cell that no amount can be is refused in Polish,
// and the stored default amount stays.
TEST_F(CounterpartiesWindow, BadAmountInTheGridIsRefusedInPolish)
{
    struct Przypadek
    {
        const char* tekst;
        const char* komunikat;
    };
    const Przypadek przypadki[] = {
        {"abc", "\"abc\" nie jest poprawn\xB9 kwot\xB9."},
        {"922337203685477,5807",
         "Kwota \"922337203685477,5807\" jest zbyt du\xBF"
         "a. Najwi\xEAksza mo\xBFliwa kwota to 9\xA0"
         "999\xA0"
         "999\xA0"
         "999\xA0"
         "999,99 z\xB3."},
        {"10000000000000",
         "Kwota \"10000000000000\" jest zbyt du\xBF"
         "a. Najwi\xEAksza mo\xBFliwa kwota to 9\xA0"
         "999\xA0"
         "999\xA0"
         "999\xA0"
         "999,99 z\xB3."},
    };
    pokaz();
    const QAbstractItemModel* kolumny = grid()->model();
    int ko = -1;
    for (int c = 0; c < kolumny->columnCount(); ++c)
        if (kolumny->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Domyślna kwota"))
            ko = c;
    ASSERT_GE(ko, 0);
    for (const auto& p : przypadki) {
        msg::clearShownForTests();
        klikWiersz(0);
        grid()->setCurrentIndex(grid()->model()->index(0, ko));
        wpiszWKomorke(cp::q(p.tekst));
        ASSERT_EQ(msg::shownForTests().size(), 1u) << p.tekst;
        EXPECT_EQ(cp::w(msg::shownForTests()[0].text), p.komunikat);
        EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
        EXPECT_TRUE(m_t->kontrah.field("KO").isNull()) << p.tekst;
        klik("Porzuc");
    }
    // A good amount is still taken.
    klikWiersz(0);
    grid()->setCurrentIndex(grid()->model()->index(0, ko));
    wpiszWKomorke(QStringLiteral("9999999999999,99"));
    klik("OK");
    m_t->kontrah.first();
    EXPECT_EQ(m_t->kontrah.field("KO").asAmount(), Amount::max());
}
