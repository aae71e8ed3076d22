// The counterparties window driven as a user would: browsing and choosing,
// the states and their captions, adding and editing in the grid, searching,
// deleting and the PS/VXY converter; its flat buttons and their keys.
#include "windows/cut_text.h"
#include "windows/on_screen.h"
#include "windows/register/cell_painter.h"
#include "windows/register/entry_window_fixture.h"
#include "windows/register/settings_window_fixture.h"
#include "windows/register/yes_no_window.h"

#include <QHeaderView>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include <tuple>

using namespace entrytest;

namespace {

// Adds four counterparties to the entry fixture's tables; the tests count on them in grid rows 0
// to 3, in the order they are added here.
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
        // Puts the cursor on the first record so that each window opens on row 0.
        m_t->kontrah.first();
    }
    void dodaj(const char* na, const char* ul, const char* pt)
    {
        auto& k = m_t->kontrah;
        k.append();
        k.field("NA").setAsString(na);
        k.field("UL").setAsString(ul);
        k.field("PT").setAsString(pt);
        // Every fixture record gets the same account number.
        k.field("ID").setAsString("61 1090 1014 0000 0712 1981 2874");
        k.post();
    }
    // Modal, as the main and the entry window show it: the buttons' results close it.
    void pokaz()
    {
        m_kontr->setModal(true);
        m_kontr->show();
        // Activating the window and waiting for it lets keys reach the window's focus widget.
        QApplication::setActiveWindow(m_kontr.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_kontr.get()));
    }
    // Looks a child up by objectName. EXPECT is used rather than ASSERT because ASSERT cannot be
    // used in a function that returns a value; on a miss it returns null and callers assert on
    // that.
    template <class W> W* k(const char* nazwa) const
    {
        W* x = m_kontr->findChild<W*>(QLatin1String(nazwa));
        EXPECT_NE(x, nullptr) << nazwa;
        return x;
    }
    QTableView* grid() const { return k<QTableView>("DBGrid1"); }
    QString stan() const { return k<QLabel>("LabelStanu")->text(); }
    // The name at the table's cursor, which may differ from the grid's current row.
    QString biezacy() const { return cp::q(m_t->kontrah.field("NA").asString()); }
    TToolbarButton* b(const char* nazwa) const { return k<TToolbarButton>(nazwa); }
    void klik(const char* przycisk)
    {
        TToolbarButton* p = b(przycisk);
        // A fatal failure here returns only from this helper; the test itself goes on.
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p, Qt::LeftButton, {}, p->rect().center());
    }
    // Clicks a grid row (with Ctrl to add it to the selection).
    void klikWiersz(int wiersz, Qt::KeyboardModifiers mod = {})
    {
        const QRect r = grid()->visualRect(grid()->model()->index(wiersz, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mod, r.center());
    }
    // Opens the current cell's editor with F2, types, and confirms with Enter.
    void wpiszWKomorke(const QString& tekst)
    {
        // F2 opens the editor on the current cell, and focus moves to it; selectAll makes the
        // typed text replace the old value.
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

// In browse mode the OK button reads "Zamknij", Anuluj is hidden, the converter panel is hidden
// without OpcjaPA, and the grid has 6 columns. A double click leaves the window open, and OK
// closes it with result 1.
TEST_F(CounterpartiesWindow, BrowsingFromTheMainWindow)
{
    pokaz();
    EXPECT_FALSE(m_kontr->trybWyboru());
    EXPECT_EQ(m_kontr->windowTitle(), QStringLiteral("Baza kontrahentów - Portalo off-line"));
    EXPECT_EQ(b("OK")->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(b("Anuluj")->isHidden());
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
    // A fifth record with the account number written without blanks and the amount 9999999 grosze,
    // 99 999,99.
    dodaj("Bez odst\xEAp\xF3w", "Polna 5", "00-001 Warszawa");
    m_t->kontrah.edit();
    m_t->kontrah.field("ID").setAsString("61109010140000071219812874");
    m_t->kontrah.field("KO").setAsAmount(Amount::fromGrosze(9999999));
    m_t->kontrah.post();
    pokaz();
    // The columns are found by title because their indices shift when OpcjaPA adds columns.
    for (const QString& tytul : {QStringLiteral("Numer rachunku bankowego"), QStringLiteral("Domyślna kwota")}) {
        int k = -1;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            if (grid()->model()->headerData(c, Qt::Horizontal).toString() == tytul)
                k = c;
        ASSERT_GE(k, 0) << tytul.toStdString();
        // The cast reaches sizeHintForColumn through QAbstractItemView, where it is public;
        // virtual dispatch still calls the table view's own version.
        EXPECT_GE(grid()->columnWidth(k), static_cast<QAbstractItemView*>(grid())->sizeHintForColumn(k))
            << tytul.toStdString();
    }
}

// OpcjaPA adds two columns, 8 in all, and shows the PS/VXY panel.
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
    // PS 36 converts to V1X2Y1. The field just written turns yellow and the other loses its
    // yellow, as the reverse conversion shows.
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

// Dodaj puts the table in Insert, shows the save frame and hides the change frame. Akceptuj posts
// the new row, giving 5 records with the cursor on it.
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

    // Modyfikuj opens the cell editor at once. The typed name shows in the field before posting,
    // and Porzuc restores the stored name.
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
    // 75 characters are typed but the editor keeps 70, the name field's size; the street column's
    // editor is limited to 35.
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

// Typing in a browsed row puts the table in Edit; closing with OK posts that edit rather than
// dropping it.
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

// A counterparty typed cell by cell with Tab, its default title still in the
// open cell editor when the user acts: what the file holds afterwards, and
// what the grid shows. The typing starts after "Dodaj" or "Modyfikuj", or
// straight into a row being browsed, by a letter or by F2.
enum class Poczatek {
    // Dodaj and Modyfikuj press those buttons first; Litera types straight into a browsed row, and
    // F2 opens its editor with that key.
    Dodaj,
    Modyfikuj,
    Litera,
    F2,
};

// Nastepny is the next-record arrow; Zamknij presses OK; ZamkniecieRamki closes the window
// directly, as its frame's close button does.
enum class Czyn {
    Akceptuj,
    Nastepny,
    KlikInnegoWiersza,
    StrzalkaWGore,
    Zamknij,
    ZamkniecieRamki,
    Porzuc,
};

using OtwartyEdytorPrzypadek = std::tuple<Poczatek, Czyn>;

// Parameterised over every pair of start and action, 4 × 7 = 28 cases.
class CounterpartiesOpenEditor : public CounterpartiesWindow,
                                 public ::testing::WithParamInterface<OtwartyEdytorPrzypadek>
{
protected:
    // Keys go where the keyboard sends them: to the focused control.
    static void naKlawiaturze(const QString& tekst)
    {
        // Each character is sent with no key code to whatever has focus at that moment. So the
        // first letter can open the editor and the rest go into it.
        for (const QChar ch : tekst)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
    static void komorka(const QString& tekst)
    {
        // Ctrl+A selects the editor's text so that the typed text replaces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        naKlawiaturze(tekst);
    }
    // Tab commits the open editor and moves to the next column.
    static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    // The table read again from its file.
    void zPliku()
    {
        // Closing and reopening rereads the table from its file, so the checks see what was
        // stored, not what was buffered.
        m_t->kontrah.close();
        m_t->kontrah.open();
    }
};

// The literal is split because a hex escape directly followed by a letter from a to f would take
// that letter into the escape.
constexpr const char* kTytul = "Zap\xB3"
                               "ata za faktur\xEA";
constexpr const char* kRachunekKontrahenta = "10 1020 1026 0000 0422 7020 1111";

TEST_P(CounterpartiesOpenEditor, ValueStillInTheEditor)
{
    const auto [poczatek, czyn] = GetParam();
    // Only Dodaj makes a new record, and every action but Porzuc must store the value still in the
    // editor.
    const bool nowy = poczatek == Poczatek::Dodaj;
    const bool zapisany = czyn != Czyn::Porzuc;
    pokaz();
    switch (poczatek) {
    case Poczatek::Dodaj:
        klik("Dodaj");
        // The first letter typed into the grid opens the editor.
        naKlawiaturze(QStringLiteral("Borowski"));
        break;
    case Poczatek::Modyfikuj:
        // Row 1 is KOWALSKI JAN, the record renamed in every start but Dodaj.
        klikWiersz(1);
        klik("Modyfikuj");
        komorka(QStringLiteral("Borowski"));
        break;
    case Poczatek::Litera:
        klikWiersz(1);
        naKlawiaturze(QStringLiteral("Borowski"));
        break;
    case Poczatek::F2:
        klikWiersz(1);
        QTest::keyClick(grid(), Qt::Key_F2);
        komorka(QStringLiteral("Borowski"));
        break;
    }
    // Whatever the start, the editor now holds the name, and the caption shows Insert or Edit.
    ASSERT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QStringLiteral("Borowski"));
    EXPECT_EQ(stan(),
              nowy ? QStringLiteral("Dodawanie nowego kontrahenta") : QStringLiteral("Modyfikacja danych kontrahenta"));
    EXPECT_FALSE(b("Akceptuj")->isHidden());
    // Tab order from the name: account, street, postcode and town, then the default title, which
    // is left open in the editor.
    tab();
    komorka(QLatin1String(kRachunekKontrahenta));
    tab();
    komorka(QStringLiteral("Długa 7"));
    tab();
    komorka(QStringLiteral("31-147 Kraków"));
    tab();
    komorka(cp::q(kTytul));
    // QPointer, because leaving the cell may delete the editor.
    QPointer<QLineEdit> edytor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(edytor);
    // The focused editor must be the grid's cell editor, a child of its viewport, not another
    // field of the window.
    ASSERT_EQ(edytor->parentWidget(), grid()->viewport());
    ASSERT_EQ(edytor->text(), cp::q(kTytul));
    ASSERT_EQ(grid()->model()->headerData(grid()->currentIndex().column(), Qt::Horizontal).toString(),
              QStringLiteral("Domyślny tytuł operacji"));

    const char* kursor = nullptr; // where a move leaves the cursor, Windows-1250
    switch (czyn) {
    case Czyn::Akceptuj:
        klik("Akceptuj");
        break;
    case Czyn::Nastepny:
        klik("Nastepny");
        break;
    case Czyn::KlikInnegoWiersza:
        klikWiersz(0);
        kursor = "Adamski";
        break;
    case Czyn::StrzalkaWGore:
        QTest::keyClick(edytor, Qt::Key_Up);
        // The new row follows the last record, so Up from it lands on the fourth record; from row
        // 1 it lands on row 0.
        kursor = nowy ? "Zieli\xF1ski" : "Adamski";
        break;
    case Czyn::Zamknij:
        klik("OK");
        EXPECT_FALSE(m_kontr->isVisible());
        break;
    case Czyn::ZamkniecieRamki:
        m_kontr->close();
        EXPECT_FALSE(m_kontr->isVisible());
        break;
    case Czyn::Porzuc:
        klik("Porzuc");
        break;
    }
    // Lets any commit deferred to the event loop run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    EXPECT_TRUE(!edytor || !edytor->isVisible());
    // No path may raise a message box.
    EXPECT_TRUE(msg::shownForTests().empty());
    if (kursor) {
        EXPECT_EQ(biezacy(), cp::q(kursor));
        // The grid's current row follows the cursor: row = recNo − 1.
        EXPECT_EQ(grid()->currentIndex().row(), m_t->kontrah.recNo() - 1);
    }
    if (m_kontr->isVisible()) {
        // What the grid shows is what is stored, on the screen too.
        EXPECT_EQ(stan(), QStringLiteral("Przeglądanie bazy kontrahentów"));
        EXPECT_TRUE(wintest::ekranJakSwiezy(grid()->viewport()));
        // Focus back in the grid writes nothing more into any row.
        k<QLineEdit>("SzukajNazwy")->setFocus();
        grid()->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
        for (int w = 0; w < grid()->model()->rowCount(); ++w) {
            const QString nazwa = grid()->model()->index(w, 0).data().toString();
            // A stored edit renames KOWALSKI JAN, so that name stays only when a new record was
            // added; after Porzuc, Borowski appears in no row.
            EXPECT_TRUE(zapisany ? nazwa != QStringLiteral("KOWALSKI JAN") || nowy
                                 : nazwa != QStringLiteral("Borowski"))
                << nazwa.toStdString();
        }
    } else {
        // Shown again, the window browses what is stored.
        pokaz();
        EXPECT_EQ(stan(), QStringLiteral("Przeglądanie bazy kontrahentów"));
        EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
        klik("OK");
    }

    zPliku();
    const bool borowski = m_t->kontrah.locate("NA", {db::Value(std::string("Borowski"))});
    // Borowski is in the file exactly when the action stores, with all four typed fields.
    EXPECT_EQ(borowski, zapisany);
    if (zapisany) {
        EXPECT_EQ(m_t->kontrah.field("TO").asString(), kTytul);
        EXPECT_EQ(m_t->kontrah.field("ID").asString(), kRachunekKontrahenta);
        EXPECT_EQ(m_t->kontrah.field("UL").asString(), "D\xB3uga 7");
        EXPECT_EQ(m_t->kontrah.field("PT").asString(), "31-147 Krak\xF3w");
    }
    // 5 records only for a stored new record. KOWALSKI JAN survives when adding or discarding, and
    // a discarded edit keeps his street and empty title.
    EXPECT_EQ(m_t->kontrah.recordCount(), nowy && zapisany ? 5 : 4);
    EXPECT_EQ(m_t->kontrah.locate("NA", {db::Value(std::string("KOWALSKI JAN"))}), nowy || !zapisany);
    if (!zapisany && !nowy) {
        EXPECT_EQ(m_t->kontrah.field("UL").asString(), "Lipowa 2");
        EXPECT_TRUE(m_t->kontrah.field("TO").asString().empty());
    }
}

std::string nazwaPrzypadku(const ::testing::TestParamInfo<OtwartyEdytorPrzypadek>& p)
{
    // The arrays are indexed by enum value, so they must keep the enums' order.
    static const char* const poczatki[] = {"Dodaj", "Modyfikuj", "Litera", "F2"};
    static const char* const czyny[]
        = {"Akceptuj", "Nastepny", "KlikInnegoWiersza", "StrzalkaWGore", "Zamknij", "ZamkniecieRamki", "Porzuc"};
    return std::string(poczatki[static_cast<int>(std::get<0>(p.param))])
        + czyny[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Czyny, CounterpartiesOpenEditor,
    ::testing::Combine(::testing::Values(Poczatek::Dodaj, Poczatek::Modyfikuj, Poczatek::Litera, Poczatek::F2),
                       ::testing::Values(Czyn::Akceptuj, Czyn::Nastepny, Czyn::KlikInnegoWiersza, Czyn::StrzalkaWGore,
                                         Czyn::Zamknij, Czyn::ZamkniecieRamki, Czyn::Porzuc)),
    nazwaPrzypadku);

// "Wybierz" with a town typed straight into a browsed counterparty's cell:
// the counterparty keeps it in its file, and the order gets it too.
TEST_F(CounterpartiesWindow, ChoosingStoresATownTypedStraightIntoTheGrid)
{
    // Puts the window in choosing mode.
    nowy();
    wintest::ModalScript s;
    s.then([this](QWidget* w) {
        // The step must run on the counterparties window, shown modally over the entry window.
        ASSERT_EQ(w, m_kontr.get());
        klikWiersz(1);
        grid()->setCurrentIndex(grid()->model()->index(1, 3));
        ASSERT_EQ(grid()->model()->headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("Kod pocztowy i miejscowość"));
        // The digit 3 opens the cell editor on the postcode column, and the rest, "1-147 Kraków",
        // goes to the focused editor, giving "31-147 Kraków".
        QTest::keyClick(grid(), Qt::Key_3);
        for (const QChar ch : QStringLiteral("1-147 Kraków"))
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        klik("OK");
    });
    // Opens the counterparties window from the entry window; the script answers it once.
    kliknij("SpeedButton1");
    EXPECT_EQ(s.answered(), 1);
    EXPECT_EQ(m_kontr->result(), 1);
    // The entry window takes the chosen name and the town typed into the grid.
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("KOWALSKI JAN"));
    EXPECT_EQ(e("DBEdit3")->text(), QStringLiteral("31-147 Kraków"));
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    // Rereads the file: the town was posted to the counterparty, not only passed to the order.
    m_t->kontrah.close();
    m_t->kontrah.open();
    ASSERT_TRUE(m_t->kontrah.locate("NA", {db::Value(std::string("KOWALSKI JAN"))}));
    EXPECT_EQ(m_t->kontrah.field("PT").asString(), "31-147 Krak\xF3w");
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
    // Split literals keep hex escapes from taking the next character. Both large values exceed the
    // largest amount the message gives: 10000000000000 is above 9 999 999 999 999,99.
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
    // Finds the amount column by its title.
    for (int c = 0; c < kolumny->columnCount(); ++c)
        if (kolumny->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Domyślna kwota"))
            ko = c;
    ASSERT_GE(ko, 0);
    for (const auto& p : przypadki) {
        // Each case starts with an empty message list, so exactly one error must come from the
        // typed text.
        msg::clearShownForTests();
        klikWiersz(0);
        grid()->setCurrentIndex(grid()->model()->index(0, ko));
        wpiszWKomorke(cp::q(p.tekst));
        ASSERT_EQ(msg::shownForTests().size(), 1u) << p.tekst;
        EXPECT_EQ(cp::w(msg::shownForTests()[0].text), p.komunikat);
        EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
        // The fixture records have no amount, so a refused one leaves KO null; Porzuc then drops
        // the edit.
        EXPECT_TRUE(m_t->kontrah.field("KO").isNull()) << p.tekst;
        klik("Porzuc");
    }
    // A good amount is still taken.
    klikWiersz(0);
    grid()->setCurrentIndex(grid()->model()->index(0, ko));
    // The largest amount is still accepted, and OK posts it as Amount::max().
    wpiszWKomorke(QStringLiteral("9999999999999,99"));
    klik("OK");
    m_t->kontrah.first();
    EXPECT_EQ(m_t->kontrah.field("KO").asAmount(), Amount::max());
}

namespace {

// An amount that no amount can be, typed into a counterparty's cell however
// the cell was opened and however it is left: refused with the message an
// edit after "Modyfikuj" gets, the stored amount kept, and "Zamknij" keeps
// the window open on the row to be mended.
enum class OtwarcieKwoty {
    // Litera opens the cell just by typing into it.
    Modyfikuj,
    Litera,
    F2,
};
enum class ZostawienieKwoty {
    Enter,
    Akceptuj,
    Zamknij,
};

class CounterpartiesBadAmount : public CounterpartiesWindow,
                                public ::testing::WithParamInterface<std::tuple<OtwarcieKwoty, ZostawienieKwoty>>
{
};

// Preset amount 123456 grosze, shown as "1 234,56 zł" with a no-break space.
TEST_P(CounterpartiesBadAmount, IsRefusedAndTheStoredAmountStays)
{
    const auto [otwarcie, zostawienie] = GetParam();
    m_t->kontrah.edit();
    m_t->kontrah.field("KO").setAsAmount(Amount::fromGrosze(123456));
    m_t->kontrah.post();
    pokaz();
    klikWiersz(0);
    grid()->setCurrentIndex(grid()->model()->index(0, 5));
    ASSERT_EQ(grid()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Domyślna kwota"));
    switch (otwarcie) {
    case OtwarcieKwoty::Modyfikuj:
        klik("Modyfikuj");
        break;
    case OtwarcieKwoty::Litera:
        break;
    case OtwarcieKwoty::F2:
        QTest::keyClick(grid(), Qt::Key_F2);
        break;
    }
    // In every path the editor must end holding exactly "ab", so the keys replace the stored
    // amount.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QPointer<QLineEdit> edytor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(edytor);
    ASSERT_EQ(edytor->text(), QStringLiteral("ab"));
    switch (zostawienie) {
    case ZostawienieKwoty::Enter:
        QTest::keyClick(edytor, Qt::Key_Return);
        break;
    case ZostawienieKwoty::Akceptuj:
        klik("Akceptuj");
        break;
    case ZostawienieKwoty::Zamknij:
        klik("OK");
        break;
    }
    QCoreApplication::processEvents();
    // Every path gives the same single message; Zamknij too is refused, and the window stays open.
    EXPECT_EQ(komunikaty(), std::vector<QString>{QStringLiteral("\"ab\" nie jest poprawną kwotą.")});
    EXPECT_TRUE(m_kontr->isVisible());
    EXPECT_TRUE(!edytor || !edytor->isVisible());
    EXPECT_EQ(grid()->model()->index(0, 5).data().toString(), QStringLiteral("1\u00A0234,56 zł"));
    // Porzuc only if the refusal left the row in Edit, so that the table ends in Browse either
    // way.
    if (m_t->kontrah.state() != db::State::Browse)
        klik("Porzuc");
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    EXPECT_TRUE(wintest::ekranJakSwiezy(grid()->viewport()));
    m_t->kontrah.close();
    m_t->kontrah.open();
    EXPECT_EQ(m_t->kontrah.field("KO").asAmount(), Amount::fromGrosze(123456));
}

std::string nazwaKwoty(const ::testing::TestParamInfo<std::tuple<OtwarcieKwoty, ZostawienieKwoty>>& p)
{
    static const char* const otwarcia[] = {"Modyfikuj", "Litera", "F2"};
    static const char* const zostawienia[] = {"Enter", "Akceptuj", "Zamknij"};
    return std::string(otwarcia[static_cast<int>(std::get<0>(p.param))])
        + zostawienia[static_cast<int>(std::get<1>(p.param))];
}

// 3 × 3 = 9 cases, named by nazwaKwoty in enum order.
INSTANTIATE_TEST_SUITE_P(Drogi, CounterpartiesBadAmount,
                         ::testing::Combine(::testing::Values(OtwarcieKwoty::Modyfikuj, OtwarcieKwoty::Litera,
                                                              OtwarcieKwoty::F2),
                                            ::testing::Values(ZostawienieKwoty::Enter, ZostawienieKwoty::Akceptuj,
                                                              ZostawienieKwoty::Zamknij)),
                         nazwaKwoty);

// Expected look of one flat button; wynik is its modal result: 1 for OK, 2 for Anuluj, 0 for the
// rest.
struct PrzyciskOkna
{
    const char* nazwa;
    const char* podpis; // UTF-8
    int szerokosc;
    WinColor kolor;
    bool obrazek; // a picture right of the caption
    int wynik;
};

// Colours in blue-green-red order: kCzerwony is painted as red 227, green 25, blue 47.
constexpr WinColor kSzary = 0xC1C1C1;
constexpr WinColor kCzerwony = 0x2F19E3;

} // namespace

// Every button is a flat dialog button: bold 11-pixel Arial, 25 pixels high,
// grey with a dark caption or red with a white one, pictures on the right.
TEST_F(CounterpartiesWindow, ButtonsAreFlatDialogButtons)
{
    // OpcjaPA brings the converter buttons, and choosing mode shows Anuluj and names OK "Wybierz".
    app().OpcjaPA = true;
    nowy();
    pokaz();
    // No push or tool buttons, so every button is checked as a TToolbarButton.
    EXPECT_TRUE(m_kontr->findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(m_kontr->findChildren<QToolButton*>().isEmpty());
    const PrzyciskOkna przyciski[] = {
        {"Szukaj", "Szukaj", 89, kSzary, true, 0},
        {"Dodaj", "&Dodaj", 89, kSzary, false, 0},
        {"Modyfikuj", "&Modyfikuj", 89, kSzary, false, 0},
        {"Usun", "&Usuń", 89, kSzary, false, 0},
        {"Akceptuj", "&Akceptuj", 89, kSzary, false, 0},
        {"Porzuc", "&Porzuć", 89, kSzary, false, 0},
        {"PSVXY", "PS->VXY", 89, kSzary, false, 0},
        {"VXYPS", "VXY->PS", 89, kSzary, false, 0},
        {"OK", "Wybierz", 89, kSzary, true, 1},
        {"Anuluj", "Anuluj ", 89, kCzerwony, true, 2},
    };
    for (const PrzyciskOkna& p : przyciski) {
        TToolbarButton* x = b(p.nazwa);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->text(), QString::fromUtf8(p.podpis)) << p.nazwa;
        EXPECT_EQ(x->size(), QSize(p.szerokosc, 25)) << p.nazwa;
        EXPECT_EQ(x->color(), p.kolor) << p.nazwa;
        EXPECT_EQ(x->palette().color(QPalette::ButtonText),
                  p.kolor == kCzerwony ? QColor(Qt::white) : QColor(Qt::black))
            << p.nazwa;
        EXPECT_TRUE(x->font().bold()) << p.nazwa;
        EXPECT_EQ(x->font().pixelSize(), 11) << p.nazwa;
        EXPECT_EQ(!x->glyph().isNull(), p.obrazek) << p.nazwa;
        if (p.obrazek) {
            EXPECT_EQ(x->layout(), blGlyphRight) << p.nazwa;
            EXPECT_EQ(x->margin(), 4) << p.nazwa;
        }
        EXPECT_EQ(x->modalResult(), p.wynik) << p.nazwa;
        // No default button, so Enter always reaches the grid.
        EXPECT_FALSE(x->isDefault()) << p.nazwa << ": Enter belongs to the grid";
    }
    EXPECT_TRUE(b("Anuluj")->cancel());
    EXPECT_FALSE(b("OK")->cancel()) << "Escape never chooses";

    // The record arrows: pictures only, with their hints.
    const std::pair<const char*, const char*> strzalki[] = {{"Pierwszy", "Pierwszy kontrahent"},
                                                            {"Poprzedni", "Poprzedni kontrahent"},
                                                            {"Nastepny", "Następny kontrahent"},
                                                            {"Ostatni", "Ostatni kontrahent"}};
    for (const auto& [nazwa, podpowiedz] : strzalki) {
        TToolbarButton* x = b(nazwa);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->size(), QSize(25, 25)) << nazwa;
        EXPECT_TRUE(x->text().isEmpty()) << nazwa;
        EXPECT_FALSE(x->glyph().isNull()) << nazwa;
        // Each arrow has two glyphs.
        EXPECT_EQ(x->numGlyphs(), 2) << nazwa;
        EXPECT_EQ(x->toolTip(), QString::fromUtf8(podpowiedz)) << nazwa;
    }

    // As painted: the face at the corner, and the caption's colour in it.
    for (const auto& [nazwa, twarz, podpis] : {std::tuple{"OK", qRgb(193, 193, 193), qRgb(0, 0, 0)},
                                               std::tuple{"Anuluj", qRgb(227, 25, 47), qRgb(255, 255, 255)}}) {
        // Converted to RGB32 so pixels compare equal to qRgb values with full alpha; pixel (3, 3)
        // lies on the face.
        const QImage img = b(nazwa)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(img.pixel(3, 3), twarz) << nazwa;
        int punkty = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                punkty += img.pixel(x, y) == podpis;
        // More than 20 pixels in the caption colour show that the caption is painted in it.
        EXPECT_GT(punkty, 20) << nazwa;
    }
}

TEST_F(CounterpartiesWindow, EscapePressesTheCancelButton)
{
    // Browsing: "Zamknij" is the way out.
    pokaz();
    // In browse mode OK is the cancel button, so Escape closes with result 1, but only once no
    // cell editor is open.
    EXPECT_TRUE(b("OK")->cancel());
    klikWiersz(2);
    // An open cell editor takes Escape for itself.
    QTest::keyClick(grid(), Qt::Key_F2);
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr);
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_TRUE(m_kontr->isVisible());
    // Nothing changed: the row is browsed again.
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    EXPECT_EQ(stan(), QStringLiteral("Przeglądanie bazy kontrahentów"));
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_FALSE(m_kontr->isVisible());
    EXPECT_EQ(m_kontr->result(), 1);

    // Choosing: "Anuluj " answers, whatever has the focus, and nothing is chosen.
    nowy();
    // In choosing mode Anuluj is the cancel button: Escape from each of the three fields closes
    // with result 2.
    for (const char* pole : {"DBGrid1", "SzukajNazwy", "szuk"}) {
        pokaz();
        EXPECT_FALSE(b("OK")->cancel());
        k<QWidget>(pole)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(m_kontr->isVisible()) << pole;
        EXPECT_EQ(m_kontr->result(), 2) << pole;
    }
}

// No button is the default: Enter chooses from the grid only, and a browsing
// window stays open.
TEST_F(CounterpartiesWindow, EnterClosesNothingButAChoiceInTheGrid)
{
    pokaz();
    klikWiersz(1);
    // Enter in a browsing grid closes nothing; Enter in the name search finds "now" as Nowak.
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_TRUE(m_kontr->isVisible());
    QTest::keyClicks(k<QLineEdit>("SzukajNazwy"), QStringLiteral("now"));
    QTest::keyClick(k<QLineEdit>("SzukajNazwy"), Qt::Key_Return);
    EXPECT_TRUE(m_kontr->isVisible());
    EXPECT_EQ(biezacy(), QStringLiteral("Nowak"));
    klik("OK");

    nowy();
    pokaz();
    // In choosing mode Enter in the empty search field closes nothing; keypad Enter in the grid
    // chooses row 3.
    QTest::keyClick(k<QLineEdit>("SzukajNazwy"), Qt::Key_Return);
    EXPECT_TRUE(m_kontr->isVisible());
    klikWiersz(3);
    QTest::keyClick(grid(), Qt::Key_Enter);
    EXPECT_FALSE(m_kontr->isVisible());
    EXPECT_EQ(m_kontr->result(), 1);
    EXPECT_EQ(biezacy(), cp::q("Zieli\xF1ski"));
}

// Alt and the underlined letter press a shown button; hidden ones stay still.
TEST_F(CounterpartiesWindow, AltAndTheUnderlinedLetterPressTheButtons)
{
    pokaz();
    klikWiersz(0);
    auto alt = [](Qt::Key litera) { QTest::keyClick(QApplication::focusWidget(), litera, Qt::AltModifier); };
    // Alt+A and Alt+P reach only hidden buttons here, so the table stays in Browse.
    alt(Qt::Key_A);
    alt(Qt::Key_P);
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse) << "Akceptuj and Porzuć are hidden";
    alt(Qt::Key_D);
    EXPECT_EQ(m_t->kontrah.state(), db::State::Insert);
    // Alt+P discards the insert begun by Alt+D, so the count stays 4.
    alt(Qt::Key_P);
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    EXPECT_EQ(m_t->kontrah.recordCount(), 4);

    klikWiersz(1);
    alt(Qt::Key_M);
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr) << "the cell editor is open";
    ed->selectAll();
    QTest::keyClicks(ed, QStringLiteral("Kowalczyk"));
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents();
    alt(Qt::Key_A);
    EXPECT_EQ(m_t->kontrah.state(), db::State::Browse);
    m_t->kontrah.first();
    m_t->kontrah.next();
    EXPECT_EQ(biezacy(), QStringLiteral("Kowalczyk"));

    klikWiersz(0);
    // A queued Yes confirms the delete, leaving 3 records with Kowalczyk first.
    msg::addAnswerForTests(msg::Yes);
    alt(Qt::Key_U);
    EXPECT_EQ(m_t->kontrah.recordCount(), 3);
    m_t->kontrah.first();
    EXPECT_EQ(biezacy(), QStringLiteral("Kowalczyk"));
    EXPECT_TRUE(m_kontr->isVisible());
}

TEST_F(CounterpartiesWindow, ArrowsMoveThroughTheCounterparties)
{
    pokaz();
    grid()->setFocus();
    struct Krok
    {
        const char* przycisk;
        const char* nazwa;
        int wiersz;
    };
    // Pressing Poprzedni on the first record stays on row 0.
    for (const Krok& s :
         {Krok{"Ostatni", "Zieli\xF1ski", 3}, Krok{"Poprzedni", "Nowak", 2}, Krok{"Pierwszy", "Adamski", 0},
          Krok{"Poprzedni", "Adamski", 0}, Krok{"Nastepny", "KOWALSKI JAN", 1}}) {
        klik(s.przycisk);
        EXPECT_EQ(biezacy(), cp::q(s.nazwa)) << s.przycisk;
        EXPECT_EQ(grid()->currentIndex().row(), s.wiersz) << s.przycisk;
    }
    EXPECT_EQ(QApplication::focusWidget(), grid()) << "the buttons leave the focus in the grid";
}

TEST_F(CounterpartiesWindow, SzukajButtonSearchesLikeEnter)
{
    pokaz();
    auto* s = k<QComboBox>("szuk");
    // "lipowa" is found in KOWALSKI JAN's street, column 2, whatever the case, and enters the
    // history once.
    wpisz(s, QStringLiteral("lipowa"));
    klik("Szukaj");
    EXPECT_EQ(biezacy(), QStringLiteral("KOWALSKI JAN"));
    EXPECT_EQ(grid()->currentIndex().column(), 2);
    ASSERT_EQ(s->count(), 1);
    EXPECT_EQ(s->itemText(0), QStringLiteral("lipowa"));
    // A second search goes on past the match and finds nothing, giving one message.
    klik("Szukaj");
    EXPECT_EQ(komunikaty(), std::vector<QString>{QStringLiteral("Nie znaleziono ciągu: lipowa")});
    // Nothing to look for: nothing happens.
    s->lineEdit()->clear();
    klik("Szukaj");
    EXPECT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(s->count(), 1);
}

namespace {

// Shown flat buttons that lie over each other or past the window's edge.
QStringList nakladajaceSie(const QWidget* okno)
{
    QStringList out;
    QList<QPair<QString, QRect>> widoczne;
    // Button positions are mapped into window coordinates so that buttons in different frames can
    // be compared.
    for (const TToolbarButton* b : okno->findChildren<TToolbarButton*>())
        if (b->isVisible())
            widoczne.append({b->objectName(), QRect(b->mapTo(okno, QPoint(0, 0)), b->size())});
    for (qsizetype i = 0; i < widoczne.size(); ++i) {
        if (!okno->rect().contains(widoczne[i].second))
            out << widoczne[i].first + QStringLiteral(" past the edge");
        // Each pair is checked once, since j starts after i.
        for (qsizetype j = i + 1; j < widoczne.size(); ++j)
            if (widoczne[i].second.intersects(widoczne[j].second))
                out << widoczne[i].first + QStringLiteral(" over ") + widoczne[j].first;
    }
    return out;
}

} // namespace

// Captions, pictures and column titles show whole, and no button lies over
// another: in both modes, with and without the PS/VXY converter, in browse
// and edit state, large and at the smallest.
TEST_F(CounterpartiesWindow, NoTextIsCutNorButtonsOverlap)
{
    // Both options × both modes × two sizes; each size is checked before Dodaj, in browse state,
    // and before Porzuc, in insert state, which Porzuc then ends.
    for (const bool pa : {false, true}) {
        for (const bool wybor : {false, true}) {
            app().OpcjaPA = pa;
            if (wybor)
                nowy();
            pokaz();
            for (const QSize rozmiar : {QSize(1000, 700), QSize(610, 300)}) {
                m_kontr->resize(rozmiar);
                klikWiersz(0);
                for (const char* przycisk : {"Dodaj", "Porzuc"}) {
                    // Lets layout from the resize or the last click settle before measuring.
                    QCoreApplication::processEvents();
                    const std::string gdzie = QStringLiteral("PA %1, choosing %2, %3x%4, before %5")
                                                  .arg(pa)
                                                  .arg(wybor)
                                                  .arg(m_kontr->width())
                                                  .arg(m_kontr->height())
                                                  .arg(QLatin1String(przycisk))
                                                  .toStdString();
                    const QStringList uciete = wintest::ucieteTeksty(m_kontr.get());
                    EXPECT_TRUE(uciete.isEmpty()) << gdzie << "\n" << uciete.join(QLatin1Char('\n')).toStdString();
                    const QStringList nakladki = nakladajaceSie(m_kontr.get());
                    EXPECT_TRUE(nakladki.isEmpty()) << gdzie << "\n" << nakladki.join(QLatin1Char('\n')).toStdString();
                    // Titles over a selected row in the font they are painted with.
                    const QHeaderView* h = grid()->horizontalHeader();
                    QFont f = h->font();
                    // Header titles over a selected row are bold when highlightSections is on, so
                    // widths are measured in that font, with 8 pixels to spare.
                    f.setBold(h->highlightSections());
                    for (int c = 0; c < grid()->model()->columnCount(); ++c) {
                        const QString t = grid()->model()->headerData(c, Qt::Horizontal).toString();
                        EXPECT_GE(h->sectionSize(c), QFontMetrics(f).horizontalAdvance(t) + 8)
                            << gdzie << " " << t.toStdString();
                    }
                    klik(przycisk);
                }
            }
            // Closes the window before the next round; in choosing mode the entry window is also
            // hidden and its Bazad table cancelled.
            m_kontr->done(2);
            if (wybor) {
                m_okno->hide();
                m_t->Bazad.cancel();
            }
        }
    }
}
