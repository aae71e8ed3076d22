// The settings window: settings typed and chosen as a user would, written to
// wirgo.ini and read back; own accounts kept through the grid; cancelling;
// the yes/no window.
#include "core/install.h"
#include "core/tables.h"
#include "core/validation.h"
#include "platform/clock.h"
#include "platform/pl_locale.h"
#include "platform/registry.h"
#include "update/self_update.h"
#include "widgets/toolbar_button.h"
#include "windows/cut_text.h"
#include "windows/forms.h"
#include "windows/on_screen.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/settings_window.h"
#include "windows/register/settings_window_fixture.h"
#include "windows/register/yes_no_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

using namespace wintest;

namespace {

using namespace std::string_literals;

// A valid NRB account of the program's bank, and one of another bank.
const char* const kNaszRachunek = "83187000060000123456789012";
// A second account of the same bank as kNaszRachunek; the tests that store it expect no box, so it
// passes the own-account check unmarked.
const char* const kDrugiRachunek = "24187000060000999900001111";
// An account of another bank: only the other-bank box comes up for it, and it is stored marked
// "N".
const char* const kObcyRachunek = "83101010230000261395100000";
// Windows-1250 bytes, as are the other expected box texts, because boxes() converts every shown
// text to that code page before comparing.
const std::string kInnyBank = "Nie mo\xBFna robi\xE6 przelew\xF3w z innych bank\xF3w ni\xBF Velorn!";
// The box text expected when Usun is refused because orders in Bazad refer to the account.
const std::string kPowiazane = "Nie mo\xBFna usun\xB9\xE6! Istniej\xB9 powi\xB9zane pozycje w bazie g\xB3\xF3wnej.";

// The settings the round-trip test enters, and the file they make, worked
// out by hand: text lines with every byte raised by 8, ticks "1"/"0",
// numbers plain, the indexes of lines 7, 18 and 20 raised by 8 as text.
TUstawienia przykladowe()
{
    // Fields not set here keep TUstawienia's defaults, which is why the second, third and sixth
    // lines of kPrzykladowyPlik are not empty.
    TUstawienia u;
    // The literal is split because a hex escape is greedy: "\xF3br" would read \xF3b as one
    // escape. 0xF3 is ó in Windows-1250.
    u.Edit1 = "Jan B\xF3"
              "br";
    // 0xB3 is ł in Windows-1250; the fields hold code-page bytes, not UTF-8.
    u.Edit4 = "ul. D\xB3uga 5";
    u.Edit5 = "00-950 Warszawa";
    // An index of 1 is written as the character '1' raised by 8, which is '9'.
    u.TypPrzelewu = 1;
    u.ParamiWNMA = true;
    u.TytulNaWydruku = false;
    u.Directoryy = "/home/jan/";
    u.LiczbaKopWydr = 3;
    u.DrukRaportu = 1;
    u.StartMenu = false;
    u.RodzajWydruk = true;
    u.DomyslnySzablon = "wzor.szb";
    u.TypPliku = 1;
    u.CBDopTytWynagr = false;
    u.CBBDopTytWynagr = 1;
    return u;
}

// Every line ends in CRLF. A worked line: "Jan" gives 'J' 0x4A+8 = 0x52 'R', 'a' 0x61+8 = 0x69
// 'i', 'n' 0x6E+8 = 0x76 'v', so "Riv".
const std::string kPrzykladowyPlik = "Riv(J\xFBjz\r\n" // Jan Bóbr
                                     "9@?8888>59:;<=>5;>859\r\n" // 18700006-123456-360-1
                                     "xtqsg~zv6|\x80|\r\n" // plik_vrn.txt
                                     "}t6(L\xBB}oi(=\r\n" // ul. Długa 5
                                     "885A=8(_iz{\x82i\x7Fi\r\n" // 00-950 Warszawa
                                     "Wjkq\xC1\xC7mvqm(\x82jqwzk\x82m\r\n" // Obciążenie zbiorcze
                                     "9\r\n" // Wynagrodzenie
                                     "1\r\n"
                                     "0\r\n"
                                     "/home/jan/\r\n"
                                     "3\r\n"
                                     "1\r\n"
                                     "0\r\n"
                                     "0\r\n"
                                     "1\r\n"
                                     "wzor.szb\r\n"
                                     "1\r\n"
                                     "9\r\n" // ELIXIR
                                     "0\r\n"
                                     "9\r\n"; // Pobory

// Builds real tables in the temporary program folder, with the main window's own-account handlers
// on them, plus a yes/no window and a settings window for each test.
class SettingsWindow : public WindowEnv
{
protected:
    // The base SetUp runs first, so the tables land in the temporary program folder; the forms are
    // created last, after ustawTabele has registered the tables they show.
    void SetUp() override
    {
        WindowEnv::SetUp();
        tabs = std::make_unique<Tabele>(programFolder());
        UtworzTabeleRach(*tabs);
        UtworzTabeleBazagl(*tabs);
        UtworzTabeleKontrah(*tabs);
        // A raw pointer to the fixture's tables; TearDown sets it back to nullptr before the
        // tables are destroyed.
        ustawTabele(tabs.get());
        // The main window's own-account events: the checks with their boxes,
        // and a new account starting marked.
        tabs->Rachunki.setHandler(db::Event::BeforePost, [](db::Table& t) {
            // Reads the row being posted, checks it, and writes the checked values back, so the
            // check's placeholders and the "N" mark reach the stored row; each notice then becomes
            // an error box that boxes() can see.
            TRachunekWlasny r = CzytajRachunek(t);
            const AccountValidation v = RachunkiBeforePost(r);
            ZapiszRachunek(t, r);
            for (const Notice& n : v.notices)
                msg::error(nullptr, n.text);
        });
        // A new account starts marked "T"; the BeforePost check may still turn the mark to "N".
        tabs->Rachunki.setHandler(db::Event::AfterInsert, [](db::Table& t) { t.field("Zapis").setAsString("T"); });
        form3 = std::make_unique<TForm3>();
        form = std::make_unique<TForm4>();
    }
    // The reverse of SetUp: the forms go before the tables they show, and the tables are
    // unregistered before they are destroyed, after which the base restores the environment.
    void TearDown() override
    {
        form.reset();
        form3.reset();
        ustawTabele(nullptr);
        tabs.reset();
        WindowEnv::TearDown();
    }

    QString iniPath() const { return inProgram("wirgo.ini"); }
    db::Table& rach() { return tabs->Rachunki; }
    db::Table& bazad() { return tabs->Bazad; }

    // Appends and posts an own account straight to the table; the returned Nr_r is read after the
    // post and is the key that addOrder links to.
    int64_t addAccount(const char* opis, const char* nr)
    {
        SerialWork quiet; // data for the test, not typed
        rach().append();
        rach().field("Opis").setAsString(opis);
        rach().field("Nr_rach").setAsString(nr);
        rach().post();
        return rach().field("Nr_r").asInt();
    }
    // An order in Bazad pointing at account nrR: the related record that makes deleting that
    // account fail.
    void addOrder(int64_t nrR)
    {
        bazad().append();
        bazad().field("Nr_r").setAsInt(nrR);
        bazad().field("NA").setAsString("Odbiorca");
        bazad().post();
    }

    // Waits until the window is active, because the key clicks and the QApplication::focusWidget()
    // checks below need the focus inside it.
    void showForm()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A check box takes clicks on its box and text only, so aim at the box.
    static void click(QAbstractButton* b)
    {
        // The box of a check box is clicked 6 px from its left edge at mid height; any other
        // button is clicked at its centre.
        const QPoint p = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, p);
    }
    // Same centre click, kept apart because TToolbarButton does not go through the QAbstractButton
    // overload.
    static void click(TToolbarButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    // Picks item `index` with the keyboard, as a user choosing in the list.
    static void choose(QComboBox* c, int index)
    {
        // Pressing Up count() times reaches index 0 whatever the current index, then Down index
        // times lands on the item; the assertion catches a list that skips items.
        c->setFocus();
        for (int i = 0; i < c->count(); ++i)
            QTest::keyClick(c, Qt::Key_Up);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentIndex(), index);
    }
    // Types into a cell of the own-accounts grid: click it, F2, type, Enter.
    void typeInCell(int row, const char* field, const QString& text)
    {
        // Column lookup by field name; a negative column means the grid does not show that field.
        TCheckDBGrid* g = form->DBGrid1;
        const int col = g->columnOfField(field);
        ASSERT_GE(col, 0);
        const QModelIndex idx = g->model()->index(row, col);
        ASSERT_TRUE(idx.isValid()) << "row " << row;
        // The click makes the cell current; F2 then opens its editor.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
        QTest::keyClick(g, Qt::Key_F2);
        // The editor must be a QLineEdit whose parent is the grid's viewport, so the text cannot
        // go into some other field that happens to hold the focus.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->parentWidget(), g->viewport());
        // Selecting everything first makes the typed text replace the cell's old text.
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the text over once the editor has closed.
        QPointer<QLineEdit> open(editor);
        // The QPointer becomes null if the editor is deleted on close, so the wait stops whether
        // the editor is hidden or destroyed.
        ASSERT_TRUE(QTest::qWaitFor([&open] { return !open || !open->isVisible(); }));
    }
    // The row of the table's cursor as the grid model sees it, not the view's current index.
    int currentGridRow() const { return form->DBGrid1->tableModel()->currentRow(); }
    // The three payer fields Zapisz needs; together with one stored own account they enable it.
    void fillPayer()
    {
        typeText(form->Edit1, QStringLiteral("Firma"));
        typeText(form->Edit4, QStringLiteral("Polna 1"));
        typeText(form->Edit5, QStringLiteral("00-001 Warszawa"));
    }

    std::unique_ptr<Tabele> tabs;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form;
};

TEST_F(SettingsWindow, FormDefaultsAndTexts)
{
    // A new window shows exactly the default settings.
    EXPECT_EQ(form->Ustawienia(), TUstawienia{});
    // Edit2 is hidden, yet it holds the default account text that the file's second line stores
    // shifted.
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("18700006-123456-360-1"));
    EXPECT_EQ(form->Zapisz->text(), QStringLiteral("&Zapisz  "));
    EXPECT_EQ(form->TypPrzelewu->itemText(3), QStringLiteral("Przelew na Urząd Skarbowy"));
    EXPECT_EQ(form->TypPliku->itemText(1), QStringLiteral("ELIXIR (Portalo)"));
    EXPECT_EQ(form->Edit1->maxLength(), 70);
    EXPECT_EQ(form->Edit4->maxLength(), 35);
    EXPECT_EQ(form->Edit5->maxLength(), 35);
    // These controls hold settings without being shown, as Edit2 does.
    for (QWidget* w :
         std::initializer_list<QWidget*>{form->Edit2, form->Edit3, form->Edit6, form->Directoryy, form->LiczbaKopWydr,
                                         form->DrukRaportu, form->DaneAdres, form->DomyslnySzablon, form->md55})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // TytulNaWydruku appears only after RodzajWydruk is ticked, as the round-trip test shows.
    EXPECT_TRUE(form->TytulNaWydruku->isHidden()); // simple printout is off
    EXPECT_FALSE(form->ParamiWNMA->isHidden()); // QVTX
    // The window is reachable through forms(), which the free functions such as WczytajUstawienia
    // use.
    EXPECT_EQ(forms().Form4, form.get());
}

TEST_F(SettingsWindow, SettingsEnteredAndSavedGiveTheFileByteForByteAndReadBack)
{
    addAccount("Główny", kNaszRachunek);
    showForm();
    typeText(form->Edit1, QStringLiteral("Jan Bóbr"));
    typeText(form->Edit4, QStringLiteral("ul. Długa 5"));
    typeText(form->Edit5, QStringLiteral("00-950 Warszawa"));
    choose(form->TypPrzelewu, 1);
    // Ticked while file type 0 shows it; choosing type 1 next hides the box, yet its ticked value
    // is still saved.
    click(form->ParamiWNMA);
    choose(form->TypPliku, 1);
    EXPECT_TRUE(form->ParamiWNMA->isHidden());
    // Ticking RodzajWydruk is what brings TytulNaWydruku into view so it can be clicked.
    click(form->RodzajWydruk);
    ASSERT_FALSE(form->TytulNaWydruku->isHidden());
    click(form->TytulNaWydruku);
    click(form->StartMenu);
    click(form->CBDopTytWynagr);
    choose(form->CBBDopTytWynagr, 1);
    // What other windows keep here goes to the file as well.
    form->UstawKatalog(QStringLiteral("/home/jan/"));
    form->UstawLiczbeKopii(3);
    form->UstawDrukRaportu(false);
    form->UstawDomyslnySzablon("wzor.szb");

    // Zapisz is enabled only because the payer is complete and an own account exists.
    ASSERT_TRUE(form->Zapisz->isEnabled());
    click(form->Zapisz);
    // Result 1 is the window's answer after Zapisz; Anuluj and the other ways of cancelling give
    // 2.
    EXPECT_EQ(form->result(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(readFile(iniPath()), kPrzykladowyPlik);

    // The next start.
    form.reset();
    form = std::make_unique<TForm4>();
    // No step is scripted: with a complete file WczytajUstawienia must not open the window, as the
    // "complete" load case also checks.
    ModalScript none;
    WczytajUstawienia();
    EXPECT_EQ(none.answered(), 0);
    EXPECT_EQ(form->Ustawienia(), przykladowe());
    // File type 1 is read back, so ParamiWNMA is hidden once more.
    EXPECT_TRUE(form->ParamiWNMA->isHidden());
    EXPECT_FALSE(form->TytulNaWydruku->isHidden());
}

struct ShiftCase
{
    const char* name;
    // UTF-16, so letters outside ASCII are given exactly as they reach the window.
    const char16_t* typed;
    std::string line; // line 1 of the file
};

// Lets gtest name a case by its label instead of dumping the struct.
void PrintTo(const ShiftCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsShift : public SettingsWindow, public ::testing::WithParamInterface<ShiftCase>
{
};

TEST_P(SettingsShift, PayerNameIsStoredRaisedByEightAndReadBack)
{
    const auto& c = GetParam();
    addAccount("Konto", kNaszRachunek);
    showForm();
    typeText(form->Edit1, QString::fromUtf16(c.typed));
    // A street and a town make Zapisz usable; only the name line is compared.
    typeText(form->Edit4, QStringLiteral("x"));
    typeText(form->Edit5, QStringLiteral("y"));
    click(form->Zapisz);
    const std::string file = readFile(iniPath());
    // Only the first line, up to its CRLF, is compared.
    EXPECT_EQ(file.substr(0, file.find("\r\n")), c.line);

    // The name as stored in memory, as Windows-1250 bytes.
    const std::string typed = form->Ustawienia().Edit1;
    // Blanking the settings first shows that the name is read back from the file and not left over
    // in memory.
    form->UstawUstawienia(TUstawienia{});
    WczytajUstawienia();
    EXPECT_EQ(form->Ustawienia().Edit1, typed);
    EXPECT_EQ(form->Edit1->text(), QString::fromUtf16(c.typed));
}

// Worked cases: ó is 0xF3 in Windows-1250, +8 gives 0xFB; ř is 0xF8, +8 gives 0x100, which wraps
// to 0x00, so the ""s literal is needed to keep the NUL; ˙ is 0xFF, +8 wraps to 0x07.
INSTANTIATE_TEST_SUITE_P(Names, SettingsShift,
                         ::testing::Values(ShiftCase{"plain", u"Jan", "Riv"}, ShiftCase{"oAcute", u"\u00F3", "\xFB"},
                                           ShiftCase{"wrapsPastTheTop", u"\u0159a", "\x00i"s},
                                           ShiftCase{"highestByte", u"\u02D9", "\x07"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsWindow, KeyFilterDropsColonQuoteAndBarInThePayerFieldsAndTheGrid)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    // The colon, double quote and bar are dropped as they are typed; the other letters stay.
    typeText(form->Edit1, QStringLiteral("a:b\"c|d"));
    typeText(form->Edit4, QStringLiteral("ul:ica"));
    typeText(form->Edit5, QStringLiteral("|x"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("abcd"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("ulica"));
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("x"));
    // The grid's cell editor drops the same characters.
    typeInCell(0, "Opis", QStringLiteral("Op:is|"));
    // Akceptuj posts the row, so the stored description can be read.
    click(form->Akceptuj);
    EXPECT_EQ(rach().field("Opis").asString(), "Opis");
}

// A letter the file cannot hold would come back as '?' at the next start.
TEST_F(SettingsWindow, LettersOutsideTheCodePageCannotBeTyped)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    // The Cyrillic letters and ǅ do not exist in Windows-1250 and are dropped, while € does and
    // stays; the spaces around the dropped word remain, hence the two blanks.
    typeText(form->Edit1, QStringLiteral("Żaba жук €"));
    typeText(form->Edit5, QStringLiteral("Łódź ǅ"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Żaba  €"));
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("Łódź "));
    // The grid's editor keeps to the same code page.
    typeInCell(0, "Opis", QStringLiteral("Kontoж"));
    click(form->Akceptuj);
    EXPECT_EQ(rach().field("Opis").asString(), "Konto");
}

struct RequiredCase
{
    const char* name;
    bool nazwa, ulica, miasto, rachunek;
};

void PrintTo(const RequiredCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsRequired : public SettingsWindow, public ::testing::WithParamInterface<RequiredCase>
{
};

TEST_P(SettingsRequired, ZapiszNeedsNameStreetTownAndAnOwnAccount)
{
    const auto& c = GetParam();
    // Each case leaves out one of the four things Zapisz needs.
    if (c.rachunek)
        addAccount("Konto", kNaszRachunek);
    showForm();
    if (c.nazwa)
        typeText(form->Edit1, QStringLiteral("Firma"));
    if (c.ulica)
        typeText(form->Edit4, QStringLiteral("Polna 1"));
    if (c.miasto)
        typeText(form->Edit5, QStringLiteral("Gdańsk"));
    // Zapisz is enabled only when all four are present.
    EXPECT_EQ(form->Zapisz->isEnabled(), c.nazwa && c.ulica && c.miasto && c.rachunek);
    // WymaganePola gives the same answer as the button's state.
    EXPECT_EQ(form->WymaganePola(), form->Zapisz->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Fields, SettingsRequired,
                         ::testing::Values(RequiredCase{"all", true, true, true, true},
                                           RequiredCase{"noName", false, true, true, true},
                                           RequiredCase{"noStreet", true, false, true, true},
                                           RequiredCase{"noTown", true, true, false, true},
                                           RequiredCase{"noAccount", true, true, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsWindow, ZapiszFollowsOwnAccountsAddedAndDeleted)
{
    showForm();
    fillPayer();
    // The payer is complete, but there is no own account yet.
    EXPECT_FALSE(form->Zapisz->isEnabled());
    click(form->Dodaj);
    // Typed but not posted: the account does not count yet.
    typeInCell(currentGridRow(), "Nr_rach", QString::fromLatin1(kNaszRachunek));
    EXPECT_FALSE(form->Zapisz->isEnabled());
    // Posting the account enables Zapisz.
    click(form->Akceptuj);
    EXPECT_TRUE(form->Zapisz->isEnabled());
    ModalScript s;
    // Usun asks in the yes/no window; Tak lets the delete go ahead.
    s.then([](QWidget* w) { QTest::mouseClick(child<TToolbarButton>(w, "Tak"), Qt::LeftButton); });
    click(form->Usun);
    EXPECT_EQ(rach().recordCount(), 0);
    // Deleting the only account disables Zapisz again.
    EXPECT_FALSE(form->Zapisz->isEnabled());
}

// The after-insert value shows while the row is typed.
TEST_F(SettingsWindow, ANewOwnAccountShowsItsMarkTickedWhileTyped)
{
    showForm();
    click(form->Dodaj);
    TCheckDBGrid* g = form->DBGrid1;
    // The mark cell of the row being inserted, before anything is posted.
    const QModelIndex zapis = g->model()->index(currentGridRow(), g->columnOfField("Zapis"));
    EXPECT_EQ(rach().state(), db::State::Insert);
    // The AfterInsert handler's "T" is shown while the row is still in Insert state.
    EXPECT_TRUE(g->isTicked(zapis));
}

TEST_F(SettingsWindow, NoTextIsCutWhateverTheBoxesShow)
{
    showForm();
    // Two clicks show the window with RodzajWydruk ticked and then unticked.
    for (int i = 0; i < 2; ++i) {
        click(form->RodzajWydruk);
        // Lets the layout settle before the texts are measured.
        QCoreApplication::processEvents();
        // On failure, the list that ucieteTeksty returns is printed one entry per line.
        EXPECT_TRUE(wintest::ucieteTeksty(form.get()).isEmpty())
            << wintest::ucieteTeksty(form.get()).join(QLatin1Char('\n')).toStdString();
    }
    // Picks file type 1 and then 0 through the popup with the mouse, so both layouts are checked.
    for (int typ : {1, 0}) {
        QComboBox* cb = form->TypPliku;
        cb->showPopup();
        QAbstractItemView* v = cb->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(typ, 0)).center());
        ASSERT_EQ(cb->currentIndex(), typ);
        QCoreApplication::processEvents();
        EXPECT_TRUE(wintest::ucieteTeksty(form.get()).isEmpty())
            << wintest::ucieteTeksty(form.get()).join(QLatin1Char('\n')).toStdString();
    }
}

// Own account numbers show whole, typed with or without blanks.
TEST_F(SettingsWindow, AWholeAccountNumberShows)
{
    addAccount("Konto", kNaszRachunek);
    // The same number of digits with blanks, stored as typed; the column must fit the longer text.
    addAccount("Drugie", "83 1870 0006 0000 1234 5678 9012");
    showForm();
    TCheckDBGrid* g = form->DBGrid1;
    const int k = g->columnOfField("Nr_rach");
    ASSERT_GE(k, 0);
    // QTableView declares sizeHintForColumn protected; the cast reaches the public declaration in
    // QAbstractItemView, and the call still goes to the grid's override.
    EXPECT_GE(g->columnWidth(k), static_cast<QAbstractItemView*>(g)->sizeHintForColumn(k));
}

// Boxes shown or hidden make the window grow about its centre, where it
// was placed, not to the right and down.
TEST_F(SettingsWindow, StaysCentredWhenTheBoxesChange)
{
    showForm();
    // The centre at which the window was first placed; each layout change is measured against it.
    const QPoint srodek = form->frameGeometry().center();
    const QSize przed = form->size();
    // Keeps the largest size seen, so the last check can tell that the window really changed size.
    QSize najwiekszy = przed;
    for (int i = 0; i < 2; ++i) {
        click(form->RodzajWydruk);
        QCoreApplication::processEvents();
        najwiekszy = najwiekszy.expandedTo(form->size());
        // Within 2 px (Manhattan distance) of the first centre, to allow for rounding when the
        // size changes by an odd number of pixels.
        EXPECT_LE((form->frameGeometry().center() - srodek).manhattanLength(), 2) << i;
    }
    // Editing an own account swaps the frames below the grid.
    click(form->Dodaj);
    QCoreApplication::processEvents();
    najwiekszy = najwiekszy.expandedTo(form->size());
    EXPECT_LE((form->frameGeometry().center() - srodek).manhattanLength(), 2);
    // Without a change of size, the centring checks above would prove nothing.
    EXPECT_NE(najwiekszy, przed) << "the boxes should change the size here, or the case shows nothing";
}

TEST_F(SettingsWindow, OwnAccountAddedThroughTheGrid)
{
    showForm();
    // Browsing shows the navigation frame; editing swaps in the edit frame.
    EXPECT_FALSE(form->RamkaPrzegladania->isHidden());
    EXPECT_TRUE(form->RamkaEdycji->isHidden());
    click(form->Dodaj);
    EXPECT_TRUE(form->RamkaPrzegladania->isHidden());
    EXPECT_FALSE(form->RamkaEdycji->isHidden());
    EXPECT_FALSE(form->RamkaNawigacji->isHidden());
    // After Dodaj the focus is in the grid, ready for typing.
    EXPECT_EQ(QApplication::focusWidget(), form->DBGrid1);
    const int row = currentGridRow();
    // The new account is row 0 because the table is empty.
    ASSERT_EQ(row, 0);
    typeInCell(row, "Opis", QStringLiteral("Rachunek główny"));
    typeInCell(row, "Nr_rach", QString::fromLatin1(kNaszRachunek));
    typeInCell(row, "RF", QStringLiteral("REF-1"));
    click(form->Akceptuj);
    // Akceptuj posts the row and the window goes back to browsing.
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_FALSE(form->RamkaPrzegladania->isHidden());
    EXPECT_TRUE(form->RamkaEdycji->isHidden());
    ASSERT_EQ(rach().recordCount(), 1);
    // Stored as Windows-1250 bytes: 0xB3 for ł and 0xF3 for ó.
    EXPECT_EQ(rach().field("Opis").asString(), "Rachunek g\xB3\xF3wny");
    EXPECT_EQ(rach().field("Nr_rach").asString(), kNaszRachunek);
    EXPECT_EQ(rach().field("RF").asString(), "REF-1");
    // A number of the program's bank keeps the "T" mark set on insert.
    EXPECT_EQ(rach().field("Zapis").asString(), "T");
    // PA is never typed, yet it holds "brak" after the post; it is a hidden column in the grid.
    EXPECT_EQ(rach().field("PA").asString(), "brak");
    EXPECT_TRUE(boxes().empty());
    const QModelIndex opis = form->DBGrid1->model()->index(0, form->DBGrid1->columnOfField("Opis"));
    EXPECT_EQ(opis.data().toString(), QStringLiteral("Rachunek główny"));
    // PA is stored but not shown.
    EXPECT_TRUE(form->DBGrid1->isColumnHidden(form->DBGrid1->columnOfField("PA")));
}

// Typed at once after "Dodaj", a new account's text goes into its first
// column, the description, and Tab leads on to the number.
TEST_F(SettingsWindow, TypingRightAfterDodajFillsTheDescriptionFirst)
{
    showForm();
    click(form->Dodaj);
    // Each letter goes to whatever widget has the focus at that moment: the first reaches the
    // grid, which opens the editor, and the rest reach the editor.
    for (const QChar c : QStringLiteral("Konto firmowe"))
        typeText(QApplication::focusWidget(), QString(c));
    // Tab commits the description and opens the next column, the number.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeText(QApplication::focusWidget(), QString::fromLatin1(kNaszRachunek));
    click(form->Akceptuj);
    EXPECT_TRUE(boxes().empty());
    // Closing and opening the table again reads the row back from storage.
    rach().close();
    rach().open();
    ASSERT_EQ(rach().recordCount(), 1);
    EXPECT_EQ(rach().field("Opis").asString(), "Konto firmowe");
    EXPECT_EQ(rach().field("Nr_rach").asString(), kNaszRachunek);
}

// One typed account, the boxes it brings, and the values stored once the check has run.
struct AccountCase
{
    const char* name;
    const char* opis;
    const char* nr;
    std::vector<std::string> boxes;
    const char* storedNr;
    const char* storedOpis;
    const char* zapis;
};

void PrintTo(const AccountCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsAccountCheck : public SettingsWindow, public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(SettingsAccountCheck, TypedAccountIsCheckedWithTheBoxes)
{
    const auto& c = GetParam();
    showForm();
    click(form->Dodaj);
    const int row = currentGridRow();
    // An empty description or number is not typed at all, so the check sees the field untouched.
    if (*c.opis)
        typeInCell(row, "Opis", QString::fromLatin1(c.opis));
    if (*c.nr)
        typeInCell(row, "Nr_rach", QString::fromLatin1(c.nr));
    click(form->Akceptuj);
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_EQ(rach().recordCount(), 1);
    EXPECT_EQ(rach().field("Nr_rach").asString(), c.storedNr);
    EXPECT_EQ(rach().field("Opis").asString(), c.storedOpis);
    EXPECT_EQ(rach().field("Zapis").asString(), c.zapis);
}

// noNumber brings both boxes and the placeholders "brak" and "brak opisu"; wrongCheckDigits
// changes only the leading check digits, 83 to 84, keeping the bank's digits, so only the
// check-digit box comes up.
INSTANTIATE_TEST_SUITE_P(
    Accounts, SettingsAccountCheck,
    ::testing::Values(AccountCase{"ours", "Konto", kNaszRachunek, {}, kNaszRachunek, "Konto", "T"},
                      AccountCase{"otherBank", "Obce", kObcyRachunek, {kInnyBank}, kObcyRachunek, "Obce", "N"},
                      AccountCase{"noNumber",
                                  "",
                                  "",
                                  {kInnyBank,
                                   "B\xB3\xEA"
                                   "dna liczba kontrolna rachunku"},
                                  "brak",
                                  "brak opisu",
                                  "N"},
                      AccountCase{"wrongCheckDigits",
                                  "Konto",
                                  "84187000060000123456789012",
                                  {"B\xB3\xEA"
                                   "dna liczba kontrolna rachunku"},
                                  "84187000060000123456789012",
                                  "Konto",
                                  "N"}),
    [](const auto& param) { return std::string(param.param.name); });

// An own account typed into the grid and left in its open editor, as a user
// types and then clicks a button that takes no focus.
struct OpenEditorCase
{
    // A number left in the open editor and what its check should give.
    const char* name;
    const char* nr;
    std::vector<std::string> boxes;
    const char* zapis;
};

void PrintTo(const OpenEditorCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenEditorBase : public SettingsWindow
{
protected:
    // Click, F2, type; no Enter, so the text is still the editor's.
    QLineEdit* startTyping(const char* field, const QString& text)
    {
        TCheckDBGrid* g = form->DBGrid1;
        const QModelIndex idx = g->model()->index(currentGridRow(), g->columnOfField(field));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
        QTest::keyClick(g, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (editor && editor->parentWidget() == g->viewport()) {
            editor->selectAll();
            typeText(editor, text);
        }
        return editor;
    }
};

class SettingsOpenEditor : public OpenEditorBase, public ::testing::WithParamInterface<OpenEditorCase>
{
};

TEST_P(SettingsOpenEditor, AkceptujStoresTheNumberStillInTheEditor)
{
    const auto& c = GetParam();
    // The check's boxes are real modal windows: they take the focus from the
    // editor while the row is being stored, and are answered once they have it.
    int answered = 0;
    // Replaces the fixture's handler so that every notice also opens a real modal QMessageBox,
    // which takes the focus from the editor while the row is being posted.
    rach().setHandler(db::Event::BeforePost, [this, &answered](db::Table& t) {
        TRachunekWlasny r = CzytajRachunek(t);
        const AccountValidation v = RachunkiBeforePost(r);
        ZapiszRachunek(t, r);
        for (const Notice& n : v.notices) {
            msg::error(nullptr, n.text);
            // The recorded error keeps boxes() working; the QMessageBox exists only for its focus
            // and modality.
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Błąd"), cp::q(n.text), QMessageBox::Ok, form.get());
            // A zero timer runs inside exec()'s event loop; it waits until the box holds the focus
            // and then clicks Ok, as a user would.
            QTimer::singleShot(0, &box, [&box, &answered] {
                EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isAncestorOf(QApplication::focusWidget()); }));
                ++answered;
                box.button(QMessageBox::Ok)->click();
            });
            box.exec();
        }
    });
    showForm();
    fillPayer();
    click(form->Dodaj);
    typeInCell(currentGridRow(), "Opis", QStringLiteral("Konto"));
    QPointer<QLineEdit> editor = startTyping("Nr_rach", QString::fromLatin1(c.nr));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->isVisible());
    click(form->Akceptuj);
    // One box answered for each expected notice: none for our bank, one for another bank.
    EXPECT_EQ(answered, static_cast<int>(c.boxes.size()));
    // Lets any deferred commit of the editor run before the table is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(rach().state(), db::State::Browse);
    // The QPointer is null if the editor has been deleted; either way it must be gone from the
    // screen.
    EXPECT_TRUE(!editor || !editor->isVisible());
    ASSERT_EQ(rach().recordCount(), 1);
    EXPECT_EQ(rach().field("Nr_rach").asString(), c.nr);
    EXPECT_EQ(rach().field("Opis").asString(), "Konto");
    EXPECT_EQ(rach().field("Zapis").asString(), c.zapis);
    // Focus back in the grid writes nothing more into the stored row.
    form->Edit1->setFocus();
    form->DBGrid1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_TRUE(form->Zapisz->isEnabled());
    click(form->Zapisz);
    EXPECT_EQ(form->result(), 1);
    // Only the existence of the file is checked here; its bytes are covered by the round-trip
    // test.
    EXPECT_NE(readFile(iniPath()), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Accounts, SettingsOpenEditor,
                         ::testing::Values(OpenEditorCase{"ours", kNaszRachunek, {}, "T"},
                                           OpenEditorCase{"otherBank", kObcyRachunek, {kInnyBank}, "N"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsOpenEditor, ZapiszStoresTheNumberStillInTheEditor)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    fillPayer();
    click(form->Modyfikuj);
    // Modyfikuj puts the row in Edit state, and the second number is left open in the editor.
    ASSERT_TRUE(startTyping("Nr_rach", QString::fromLatin1(kDrugiRachunek)));
    // Zapisz must commit the editor and post the row before it saves and closes.
    click(form->Zapisz);
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_TRUE(boxes().empty());
    // The only account, now carrying the number that was still in the editor.
    rach().first();
    EXPECT_EQ(rach().field("Nr_rach").asString(), kDrugiRachunek);
}

// The ways a user leaves the account being typed for the one above it, and
// the account the cursor then stands on: the new one, stored without a
// description, sorts first.
enum class Move {
    // Each way moves up from the new row 1 to row 0 while the editor is still open.
    FirstButton,
    ClickOnTheRow,
    ArrowUp,
};

struct MoveCase
{
    const char* name;
    Move move;
    const char* opis;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsOpenEditorMove : public OpenEditorBase, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(SettingsOpenEditorMove, MovingToAnotherAccountStoresTheNumberStillInTheEditor)
{
    const auto& c = GetParam();
    addAccount("Konto", kNaszRachunek);
    showForm();
    click(form->Dodaj);
    // No description is typed, so the check stores "brak opisu".
    QPointer<QLineEdit> editor = startTyping("Nr_rach", QString::fromLatin1(kDrugiRachunek));
    ASSERT_TRUE(editor);
    TCheckDBGrid* g = form->DBGrid1;
    // The new account stands below the existing one until it is posted.
    ASSERT_EQ(currentGridRow(), 1);
    switch (c.move) {
    case Move::FirstButton:
        click(form->Pierwszy);
        break;
    case Move::ClickOnTheRow:
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(0, g->columnOfField("Opis"))).center());
        break;
    case Move::ArrowUp:
        QTest::keyClick(editor, Qt::Key_Up);
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_TRUE(boxes().empty());
    // Pierwszy goes to the first record after the post, which is the new account sorted first; the
    // click and the arrow land on the row that was above, "Konto".
    EXPECT_EQ(rach().field("Opis").asString(), c.opis);
    // The view's current row follows the table's cursor.
    EXPECT_EQ(g->currentIndex().row(), currentGridRow());
    ASSERT_EQ(rach().recordCount(), 2);
    // The number from the editor was stored, with the "T" mark of our bank.
    EXPECT_TRUE(rach().locate("Nr_rach", {db::Value(std::string(kDrugiRachunek))}));
    EXPECT_EQ(rach().field("Zapis").asString(), "T");
}

INSTANTIATE_TEST_SUITE_P(Moves, SettingsOpenEditorMove,
                         ::testing::Values(MoveCase{"FirstButton", Move::FirstButton, "brak opisu"},
                                           MoveCase{"ClickOnTheRow", Move::ClickOnTheRow, "Konto"},
                                           MoveCase{"ArrowUp", Move::ArrowUp, "Konto"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsOpenEditor, PorzucDropsTheTextStillInTheEditor)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    click(form->Modyfikuj);
    // Edit mode with changed text still inside the open editor.
    QPointer<QLineEdit> editor = startTyping("Opis", QStringLiteral("Zmienione"));
    ASSERT_TRUE(editor);
    click(form->Porzuc);
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_TRUE(!editor || !editor->isVisible());
    // The focus leaving the grid must not start a new edit with the old text.
    form->Edit1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(rach().state(), db::State::Browse);
    rach().first();
    // The stored description is unchanged.
    EXPECT_EQ(rach().field("Opis").asString(), "Konto");
    EXPECT_TRUE(boxes().empty());
}

// An own account's description typed straight into the grid while the
// accounts are browsed (a letter, F2 or a double click opens the editor),
// then left in any way: what the file holds, and what the window shows.
enum class Start {
    Letter,
    F2,
    DoubleClick,
};

enum class Leave {
    Zapisz,
    EnterThenZapisz,
    Akceptuj,
    NextButton,
    ClickOnAnotherRow,
    Porzuc,
    Anuluj,
    Escape,
    FrameClose,
};

class SettingsTypedFromBrowse : public SettingsWindow, public ::testing::WithParamInterface<std::tuple<Start, Leave>>
{
};

TEST_P(SettingsTypedFromBrowse, TheDescriptionIsStoredOrDroppedWhole)
{
    // Each combination of a way to start editing and a way to leave.
    const auto [start, leave] = GetParam();
    // The ways that keep the text: saving, accepting, or moving to another row.
    const bool stored = leave == Leave::Zapisz || leave == Leave::EnterThenZapisz || leave == Leave::Akceptuj
        || leave == Leave::NextButton || leave == Leave::ClickOnAnotherRow;
    const QString typed = QStringLiteral("Konto główne");
    // "Konto" sorts before "Lokaty", so the account that is edited stands in row 0.
    addAccount("Konto", kDrugiRachunek);
    addAccount("Lokaty", kNaszRachunek);
    showForm();
    fillPayer();
    TCheckDBGrid* g = form->DBGrid1;
    const int opis = g->columnOfField("Opis");
    // The centre of row 0's description cell, used for the click, the double click and the later
    // checks.
    const QPoint komorka = g->visualRect(g->model()->index(0, opis)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, komorka);
    // A single click only selects: the table stays in browse mode.
    ASSERT_EQ(rach().state(), db::State::Browse);
    switch (start) {
    case Start::Letter:
        // The first letter opens the editor, which takes the others.
        for (const QChar c : typed)
            typeText(QApplication::focusWidget(), QString(c));
        break;
    case Start::F2:
        QTest::keyClick(g, Qt::Key_F2);
        break;
    case Start::DoubleClick:
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, komorka);
        break;
    }
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->parentWidget(), g->viewport());
    // F2 and the double click open the editor on the old text, so it is selected and replaced;
    // with Letter, the letters have already been typed.
    if (start != Start::Letter) {
        editor->selectAll();
        typeText(editor, typed);
    }
    ASSERT_EQ(editor->text(), typed);
    // The account is being changed, as after "Modyfikuj".
    EXPECT_EQ(rach().state(), db::State::Edit);
    EXPECT_FALSE(form->RamkaEdycji->isHidden());
    EXPECT_TRUE(form->RamkaPrzegladania->isHidden());

    switch (leave) {
    case Leave::Zapisz:
        click(form->Zapisz);
        break;
    case Leave::EnterThenZapisz:
        QTest::keyClick(editor, Qt::Key_Return);
        click(form->Zapisz);
        break;
    case Leave::Akceptuj:
        click(form->Akceptuj);
        break;
    case Leave::NextButton:
        click(form->Nastepny);
        break;
    case Leave::ClickOnAnotherRow:
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, opis)).center());
        break;
    case Leave::Porzuc:
        click(form->Porzuc);
        break;
    case Leave::Anuluj:
        click(form->Anuluj);
        break;
    case Leave::Escape:
        // The first Escape takes back the cell, the second closes the window.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(rach().state(), db::State::Browse);
        // The viewport must show the restored row.
        EXPECT_TRUE(wintest::ekranJakSwiezy(g->viewport()));
        EXPECT_EQ(g->model()->index(0, opis).data().toString(), QStringLiteral("Konto"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Leave::FrameClose:
        form->close();
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_TRUE(!editor || !editor->isVisible());
    // Zapisz with or without Enter closes with 1; Anuluj, Escape and closing the frame close with
    // 2; the rest leave the window open.
    const bool zamkniete = leave == Leave::Zapisz || leave == Leave::EnterThenZapisz || leave == Leave::Anuluj
        || leave == Leave::Escape || leave == Leave::FrameClose;
    EXPECT_EQ(form->isVisible(), !zamkniete);
    if (zamkniete) {
        EXPECT_EQ(form->result(), stored ? 1 : 2);
        // The fixture starts with no settings file, so the file exists only after Zapisz.
        EXPECT_EQ(readFile(iniPath()) != "<missing>", stored);
        // Shown again, the window browses what is stored.
        showForm();
    }
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_FALSE(form->RamkaPrzegladania->isHidden());
    EXPECT_TRUE(form->RamkaEdycji->isHidden());
    // Finds the edited account by its number; if the number is not found, bookmark 0 is looked up,
    // and the assertion below fails on a negative row.
    const int wiersz = g->tableModel()->rowOfBookmark(
        rach().locate("Nr_rach", {db::Value(std::string(kDrugiRachunek))}) ? rach().bookmark() : 0);
    ASSERT_GE(wiersz, 0);
    EXPECT_EQ(g->model()->index(wiersz, opis).data().toString(), stored ? typed : QStringLiteral("Konto"));
    EXPECT_TRUE(wintest::ekranJakSwiezy(g->viewport()));
    // Closes the window before the table is read back from storage.
    form->done(2);

    rach().close();
    rach().open();
    ASSERT_TRUE(rach().locate("Nr_rach", {db::Value(std::string(kDrugiRachunek))}));
    // Compared as Windows-1250 bytes, since that is how the table stores text.
    EXPECT_EQ(rach().field("Opis").asString(), stored ? cp::w(typed) : "Konto");
    EXPECT_EQ(rach().recordCount(), 2);
}

// Indexes the two arrays by the enums' values, so the order of the names must follow the order of
// the enumerators.
std::string typedFromBrowseName(const ::testing::TestParamInfo<std::tuple<Start, Leave>>& p)
{
    static const char* const starts[] = {"Letter", "F2", "DoubleClick"};
    static const char* const leaves[] = {"Zapisz", "EnterThenZapisz", "Akceptuj", "NextButton", "ClickOnAnotherRow",
                                         "Porzuc", "Anuluj",          "Escape",   "FrameClose"};
    return std::string(starts[static_cast<int>(std::get<0>(p.param))]) + leaves[static_cast<int>(std::get<1>(p.param))];
}

// 3 starts times 9 ways to leave gives 27 cases.
INSTANTIATE_TEST_SUITE_P(Ways, SettingsTypedFromBrowse,
                         ::testing::Combine(::testing::Values(Start::Letter, Start::F2, Start::DoubleClick),
                                            ::testing::Values(Leave::Zapisz, Leave::EnterThenZapisz, Leave::Akceptuj,
                                                              Leave::NextButton, Leave::ClickOnAnotherRow,
                                                              Leave::Porzuc, Leave::Anuluj, Leave::Escape,
                                                              Leave::FrameClose)),
                         typedFromBrowseName);

TEST_F(SettingsWindow, PorzucAndAnulujDropAnAccountBeingTyped)
{
    addAccount("Stare", kNaszRachunek);
    showForm();
    click(form->Dodaj);
    typeInCell(currentGridRow(), "Opis", QStringLiteral("Nowe"));
    // Porzuc cancels the insert: the new row disappears and the old count of 1 remains.
    click(form->Porzuc);
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_EQ(rach().recordCount(), 1);

    click(form->Modyfikuj);
    typeInCell(currentGridRow(), "Opis", QStringLiteral("Zmienione"));
    // Anuluj cancels the edit and closes the window with 2.
    click(form->Anuluj);
    EXPECT_EQ(form->result(), 2);
    EXPECT_EQ(rach().state(), db::State::Browse);
    rach().first();
    EXPECT_EQ(rach().field("Opis").asString(), "Stare");
}

TEST_F(SettingsWindow, ZapiszStoresTheAccountStillBeingTyped)
{
    addAccount("Stare", kNaszRachunek);
    showForm();
    fillPayer();
    click(form->Modyfikuj);
    typeInCell(currentGridRow(), "Opis", QStringLiteral("Zmienione"));
    ASSERT_EQ(rach().state(), db::State::Edit);
    // Zapisz posts the edit that is still pending before it saves.
    click(form->Zapisz);
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(rach().state(), db::State::Browse);
    // Rereads the table so the check sees the stored value, not a buffer.
    rach().refresh();
    rach().first();
    EXPECT_EQ(rach().field("Opis").asString(), "Zmienione");
    EXPECT_NE(readFile(iniPath()), "<missing>");
}

TEST_F(SettingsWindow, CheckColumnTogglesTheMarkAndStoresIt)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    TCheckDBGrid* g = form->DBGrid1;
    const QModelIndex idx = g->model()->index(0, g->columnOfField("Zapis"));
    // A click on the mark column flips the mark and posts it at once, without leaving browse mode.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
    EXPECT_EQ(rach().state(), db::State::Browse);
    EXPECT_EQ(rach().field("Zapis").asString(), "N");
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(idx).center());
    EXPECT_EQ(rach().field("Zapis").asString(), "T");
}

TEST_F(SettingsWindow, NavigationButtonsMoveThroughTheAccounts)
{
    addAccount("A", kNaszRachunek);
    addAccount("B", kDrugiRachunek);
    showForm();
    click(form->Pierwszy);
    // recNo() counts from 1, the grid's rows from 0: record 2 is row 1.
    EXPECT_EQ(rach().recNo(), 1);
    click(form->Nastepny);
    EXPECT_EQ(rach().recNo(), 2);
    EXPECT_EQ(currentGridRow(), 1);
    click(form->Poprzedni);
    EXPECT_EQ(rach().recNo(), 1);
    click(form->Ostatni);
    EXPECT_EQ(rach().recNo(), 2);
}

TEST_F(SettingsWindow, AccountUsedByAnOrderIsNotDeletedEvenWhenTheOrdersAreFilteredAway)
{
    const int64_t uzywane = addAccount("A", kNaszRachunek);
    const int64_t inne = addAccount("B", kDrugiRachunek);
    addOrder(uzywane);
    addOrder(inne);
    // The filter hides the order that uses the first account.
    bazad().setFilter("(Nr_r = " + std::to_string(inne) + ")");
    bazad().setFiltered(true);
    ASSERT_EQ(bazad().recordCount(), 1);
    showForm();
    ASSERT_TRUE(rach().locate("Nr_r", {db::Value(uzywane)}));
    // No ModalScript is set up: the refusal comes without the yes/no question, and the
    // filtered-away order still blocks the delete.
    click(form->Usun);
    EXPECT_EQ(boxes(), std::vector<std::string>{kPowiazane});
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Error);
    EXPECT_EQ(rach().recordCount(), 2);
}

TEST_F(SettingsWindow, UnusedAccountIsDeletedOnlyAfterYes)
{
    addAccount("A", kNaszRachunek);
    showForm();
    QString pytanie, tytul;
    ModalScript s;
    // The first Usun is answered Nie, which keeps the record; the second is answered Tak.
    s.then([&](QWidget* w) {
        pytanie = child<QLabel>(w, "Label1")->text();
        tytul = w->windowTitle();
        QTest::mouseClick(child<TToolbarButton>(w, "Nie"), Qt::LeftButton);
    });
    s.then([](QWidget* w) { QTest::mouseClick(child<TToolbarButton>(w, "Tak"), Qt::LeftButton); });
    click(form->Usun);
    EXPECT_EQ(pytanie, QStringLiteral("Czy chcesz usunąć aktualną pozycję?"));
    EXPECT_EQ(tytul, QStringLiteral("Potwierdzenie"));
    EXPECT_EQ(rach().recordCount(), 1);
    click(form->Usun);
    EXPECT_EQ(rach().recordCount(), 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SettingsWindow, CancellingRestoresTheSettingsAndLeavesTheFile)
{
    // Loads a known file first, so there are saved settings to return to.
    writeFile(iniPath(), kPrzykladowyPlik);
    WczytajUstawienia();
    showForm();
    form->Edit1->clear();
    typeText(form->Edit1, QStringLiteral("Inna nazwa"));
    // Changes the file type and with it the visibility of ParamiWNMA.
    choose(form->TypPliku, 0);
    EXPECT_FALSE(form->ParamiWNMA->isHidden());
    click(form->RodzajWydruk);
    // Set meanwhile by other windows: kept.
    form->UstawLiczbeKopii(7);
    click(form->Anuluj);
    EXPECT_EQ(form->result(), 2);
    // Everything typed or clicked goes back to the loaded values; only the copy count keeps the 7.
    TUstawienia oczekiwane = przykladowe();
    oczekiwane.LiczbaKopWydr = 7;
    EXPECT_EQ(form->Ustawienia(), oczekiwane);
    // File type 1 is restored, so ParamiWNMA is hidden again.
    EXPECT_TRUE(form->ParamiWNMA->isHidden());
    EXPECT_FALSE(form->TytulNaWydruku->isHidden());
    EXPECT_EQ(readFile(iniPath()), kPrzykladowyPlik);
}

// Zapisz grey with a dark caption, Anuluj red with a white one, in pixels.
TEST_F(SettingsWindow, ZapiszIsGreyAndAnulujRed)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    // With the payer complete and an account present, Zapisz is drawn enabled.
    fillPayer();
    struct Kolory
    {
        TToolbarButton* b;
        QRgb twarz;
        QRgb podpis;
    };
    for (const Kolory& k : {Kolory{form->Zapisz, qRgb(193, 193, 193), qRgb(0, 0, 0)},
                            Kolory{form->Anuluj, qRgb(227, 25, 47), qRgb(255, 255, 255)}}) {
        const QImage img = k.b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Pixel (3, 3) lies on the face of the button, inside its edge.
        EXPECT_EQ(img.pixel(3, 3), k.twarz) << k.b->objectName().toStdString();
        // Counts the pixels of exactly the caption's colour; more than 20 means text was drawn in
        // that colour.
        int podpis = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                podpis += img.pixel(x, y) == k.podpis;
        EXPECT_GT(podpis, 20) << k.b->objectName().toStdString();
    }
}

TEST_F(SettingsWindow, EscapeCancelsLikeAnuluj)
{
    writeFile(iniPath(), kPrzykladowyPlik);
    WczytajUstawienia();
    addAccount("Konto", kNaszRachunek);
    showForm();
    form->Edit1->clear();
    typeText(form->Edit1, QStringLiteral("Inna nazwa"));
    // Escape in a field cancels the window as Anuluj does.
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 2);
    // The typed name is undone; the loaded settings remain.
    EXPECT_EQ(form->Ustawienia(), przykladowe());
    EXPECT_EQ(readFile(iniPath()), kPrzykladowyPlik);
}

// Enter in a field is no way to save: the settings are saved only by Zapisz.
TEST_F(SettingsWindow, EnterInAFieldKeepsTheWindowOpen)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    fillPayer();
    ASSERT_TRUE(form->Zapisz->isEnabled());
    // Return in a field neither closes the window nor saves.
    QTest::keyClick(form->Edit5, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(readFile(iniPath()), "<missing>");
}

TEST_F(SettingsWindow, DisabledZapiszIgnoresClicksAndItsKeyUntilThePayerIsComplete)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    typeText(form->Edit1, QStringLiteral("Firma"));
    ASSERT_FALSE(form->Zapisz->isEnabled());
    click(form->Zapisz);
    // Alt+Z is the key that "&Zapisz" gives the button; while it is disabled, neither the click
    // nor the key does anything.
    QTest::keyClick(form->Edit1, Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(readFile(iniPath()), "<missing>");

    typeText(form->Edit4, QStringLiteral("Polna 1"));
    typeText(form->Edit5, QStringLiteral("00-001 Warszawa"));
    // Now enabled, the same key saves and closes.
    QTest::keyClick(form->Edit5, Qt::Key_Z, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 1);
    // Reads the file back to show that the save happened.
    EXPECT_EQ(WczytajPlikUstawien().ustawienia.Edit4, "Polna 1");
}

TEST_F(SettingsWindow, AnAccountThatCannotBeStoredKeepsTheWindowOpen)
{
    addAccount("Konto", kNaszRachunek);
    showForm();
    fillPayer();
    click(form->Modyfikuj);
    typeInCell(currentGridRow(), "Nr_rach", QStringLiteral("123"));
    // The own-account check refuses the number when Zapisz posts it.
    rach().setHandler(db::Event::BeforePost, [](db::Table&) { throw std::runtime_error("Z\xB3y rachunek"); });
    click(form->Zapisz);
    // The failed post keeps the window open and writes no file.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(readFile(iniPath()), "<missing>");
    click(form->Anuluj);
    EXPECT_EQ(form->result(), 2);
    rach().first();
    // Anuluj cancels the edit, so the stored number is the old one.
    EXPECT_EQ(rach().field("Nr_rach").asString(), kNaszRachunek);
}

TEST_F(SettingsWindow, OrdersAreUnfilteredAndFrozenWhileOpen)
{
    const int64_t a = addAccount("A", kNaszRachunek);
    addOrder(a);
    addOrder(a + 1);
    bazad().setFilter("(Nr_r = " + std::to_string(a) + ")");
    bazad().setFiltered(true);
    showForm();
    // While the window is open, the orders are unfiltered and their controls are disabled.
    EXPECT_FALSE(bazad().filtered());
    EXPECT_TRUE(bazad().controlsDisabled());
    click(form->Anuluj);
    EXPECT_TRUE(bazad().filtered());
    EXPECT_FALSE(bazad().controlsDisabled());
    // The filter set before is back, showing only the one order of account a.
    EXPECT_EQ(bazad().recordCount(), 1);
}

TEST_F(SettingsWindow, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    writeFile(iniPath(), kPrzykladowyPlik);
    WczytajUstawienia();
    addAccount("Konto", kNaszRachunek);
    showForm();
    QTest::keyClick(form->Edit1, Qt::Key_End);
    typeText(form->Edit1, QStringLiteral(" i syn"));
    // Makes the next atomic write fail; TearDown sets it back with -1.
    atomicfile::failAfterForTests(0);
    click(form->Zapisz);
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Error);
    // One error box whose text begins with this prefix.
    EXPECT_EQ(boxes().at(0).rfind("Nie mo\xBFna zapisa\xE6 pliku ustawie\xF1", 0), 0u) << boxes().at(0);
    // The failed write leaves the old file byte for byte.
    EXPECT_EQ(readFile(iniPath()), kPrzykladowyPlik);
    // The settings in memory keep the new name, although the file does not.
    EXPECT_EQ(form->Ustawienia().Edit1,
              "Jan B\xF3"
              "br i syn");
}

TEST_F(SettingsWindow, OtherWindowsSaveThroughZapiszUstawienia)
{
    form->UstawStartMenu(false);
    form->UstawKatalog(QStringLiteral("/media/dysk/"));
    // Saves with no window shown; the empty payer lines stay empty.
    ASSERT_TRUE(ZapiszUstawienia(nullptr));
    const std::string plik = readFile(iniPath());
    // Index 0 is written as '0'+8, which is '8'.
    EXPECT_EQ(plik,
              "\r\n"
              "9@?8888>59:;<=>5;>859\r\n"
              "xtqsg~zv6|\x80|\r\n"
              "\r\n"
              "\r\n"
              "Wjkq\xC1\xC7mvqm(\x82jqwzk\x82m\r\n"
              "8\r\n0\r\n1\r\n"
              "/media/dysk/\r\n"
              "1\r\n0\r\n0\r\n0\r\n0\r\n"
              "\r\n"
              "1\r\n8\r\n1\r\n8\r\n");
    atomicfile::failAfterForTests(0);
    // A failed save returns false, shows one box and keeps the file.
    EXPECT_FALSE(ZapiszUstawienia(nullptr));
    EXPECT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(readFile(iniPath()), plik);
}

TEST_F(SettingsWindow, ExportPrintSettingsForTheWizard)
{
    // With no changes, the values come from the defaults.
    auto u = UstawieniaDoPrzepisaniaEksportu();
    EXPECT_EQ(u.LiczbaKopii, 1);
    EXPECT_TRUE(u.DrukujRaport);
    form->UstawLiczbeKopii(4);
    form->UstawDrukRaportu(false);
    u = UstawieniaDoPrzepisaniaEksportu();
    EXPECT_EQ(u.LiczbaKopii, 4);
    EXPECT_FALSE(u.DrukujRaport);
    // The hidden combo box follows the setter.
    EXPECT_EQ(form->DrukRaportu->currentText(), QStringLiteral("NIE"));
}

TEST_F(SettingsWindow, VariantKvdNamesTheRecipientAndFixesTheOperationType)
{
    app().OpcjaKVD = true;
    // Set before showing, to show that the window forces it back.
    form->TypPrzelewu->setCurrentIndex(2);
    showForm();
    EXPECT_EQ(form->LabelNazwa->text(), QStringLiteral("Nazwa odbiorcy"));
    EXPECT_EQ(form->LabelRachunki->text(), QStringLiteral("Rachunki odbiorcy"));
    // This option fixes the operation type at 0 and disables the choice.
    EXPECT_EQ(form->TypPrzelewu->currentIndex(), 0);
    EXPECT_FALSE(form->TypPrzelewu->isEnabled());
}

TEST_F(SettingsWindow, NaprawBdeAsksTwiceAndStopsAtNo)
{
    // The scripted answers stand in for the user; a No to the first question stops after one box.
    msg::scriptForTests({msg::No});
    click(form->NaprawBDE);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Czy naprawi\xE6 BDE?"});
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Confirmation);

    msg::scriptForTests({msg::Yes, msg::No});
    // Clears the record of the first run so that the indexes below start from 0.
    msg::clearShownForTests();
    click(form->NaprawBDE);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes().at(1), "Uwaga! Zmienione zostan\xB9 ustawienia systemu.\n\nCzy chcesz kontynuowa\xE6?");
    // The second question is a warning with Yes and No buttons.
    EXPECT_EQ(msg::shownForTests().at(1).kind, msg::Kind::Warning);
    EXPECT_EQ(msg::shownForTests().at(1).buttons, msg::Buttons::YesNo);
}

TEST_F(SettingsWindow, NaprawBdeLeavesTheRegistrationOfTheBdeSwitch)
{
    // Another application's engine is registered.
    registry::Store obca;
    // Another installation's engine paths, saved to the machine-wide store.
    obca.setValue(KluczBLW32, "BLAPIPATH", "C:\\Other\\BDE");
    obca.setValue(KluczSilnika, "DLLPATH", "C:\\Other\\BDE");
    ASSERT_TRUE(obca.save(registry::Root::LocalMachine));

    // Yes to both questions lets the repair run.
    msg::scriptForTests({msg::Yes, msg::Yes});
    click(form->NaprawBDE);
    EXPECT_EQ(boxes().size(), 2u) << "no error after the two questions";
    registry::Store poPrzycisku;
    ASSERT_TRUE(poPrzycisku.load(registry::Root::LocalMachine));
    // The engine now points at this program's folder, with a use count of "1".
    EXPECT_EQ(poPrzycisku.value(KluczSilnika, "DLLPATH"), FolderSilnika());
    EXPECT_EQ(poPrzycisku.value(KluczSilnika, "UseCount"), "1");
    // The foreign values are copied aside under the engine key with "_wg2_" and today's date
    // appended.
    const std::string kopia = std::string(KluczSilnika) + "_wg2_" + pl::formatDate(clk::today());
    EXPECT_EQ(poPrzycisku.value(kopia, "DLLPATH"), "C:\\Other\\BDE") << "the foreign one is kept aside";

    // The switch "BDE" on the same machine.
    ASSERT_TRUE(obca.save(registry::Root::LocalMachine));
    ASSERT_TRUE(NaprawBDE());
    registry::Store poPrzelaczniku;
    ASSERT_TRUE(poPrzelaczniku.load(registry::Root::LocalMachine));
    // The button and the switch leave identical stores.
    EXPECT_EQ(poPrzycisku.toBytes(), poPrzelaczniku.toBytes());
}

TEST_F(SettingsWindow, NaprawBdeSaysSoWhenTheRegistryCannotBeRead)
{
    // A directory where the store's file should be makes reading and writing it fail.
    ASSERT_TRUE(QDir().mkpath(registry::filePath(registry::Root::LocalMachine)));
    msg::scriptForTests({msg::Yes, msg::Yes, msg::Ok});
    click(form->NaprawBDE);
    ASSERT_EQ(boxes().size(), 3u);
    // The third box, an error, follows the two questions.
    EXPECT_EQ(boxes()[2].rfind("Nie mo\xBFna zapisa\xE6 rejestracji BDE: ", 0), 0u) << boxes()[2];
    EXPECT_EQ(msg::shownForTests().at(2).kind, msg::Kind::Error);
    // The directory is left as it was.
    EXPECT_TRUE(QFileInfo(registry::filePath(registry::Root::LocalMachine)).isDir());
}

// ---- loading at start ----

struct LoadCase
{
    const char* name;
    const char* file; // nullptr: no file
    // An explicit size, so the bytes are taken exactly as given, not up to a NUL.
    size_t size;
    bool windowOpens;
    TUstawienia expected;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Six lines, each byte lowered by 8: "Riv" gives "Jan", "}t" gives "ul", "885" gives "00-" and "W"
// gives "O"; the two empty lines blank Edit2 and Edit3, and the fields past line six keep their
// defaults.
TUstawienia szescLinii()
{
    TUstawienia u;
    u.Edit1 = "Jan";
    u.Edit2 = "";
    u.Edit3 = "";
    u.Edit4 = "ul";
    u.Edit5 = "00-";
    u.Edit6 = "O";
    return u;
}

// Its length is sizeof minus 1, which leaves out the terminating NUL.
const char kSzescLinii[] = "Riv\r\n\r\n\r\n}t\r\n885\r\nW\r\n";

class SettingsLoad : public SettingsWindow, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(SettingsLoad, TheWindowOpensAtStartOnlyWithoutThePayersData)
{
    const auto& c = GetParam();
    // nullptr leaves the file missing.
    if (c.file)
        writeFile(iniPath(), std::string_view(c.file, c.size));
    ModalScript s;
    bool opened = false;
    // If the window opens, this checks that it is the settings window and cancels it.
    s.then([&](QWidget* w) {
        opened = w == form.get();
        QTest::mouseClick(child<TToolbarButton>(w, "Anuluj"), Qt::LeftButton);
    });
    // With no window expected, the step is dropped so that the script's destructor does not fail.
    if (!c.windowOpens)
        s.cancelPending();
    WczytajUstawienia();
    EXPECT_EQ(opened, c.windowOpens);
    // Cancelling at start keeps whatever was read from the file.
    EXPECT_EQ(form->Ustawienia(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoad,
    ::testing::Values(LoadCase{"missing", nullptr, 0, true, TUstawienia{}},
                      LoadCase{"empty", "", 0, true, TUstawienia{}},
                      LoadCase{"sixLines", kSzescLinii, sizeof kSzescLinii - 1, true, szescLinii()},
                      LoadCase{"complete", kPrzykladowyPlik.c_str(), kPrzykladowyPlik.size(), false, przykladowe()}),
    [](const auto& param) { return std::string(param.param.name); });

// A new version on trial that opens the settings at its start, the payer's
// data missing, tells the update script that it waits for the user while the
// window is up, and no longer once it is closed; it has not come up by that.
TEST_F(SettingsWindow, OnTrialTheWindowAtStartStopsTheUpdatesClock)
{
    QTemporaryDir tmp;
    const QString znacznik = tmp.filePath(QStringLiteral("uruchomiony"));
    const QString czeka = znacznik + QStringLiteral(".czeka");
    // Points the update marker at a file in a temporary folder.
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    ModalScript s;
    bool czekalo = false;
    s.then([&](QWidget* w) {
        // While the window is up, the ".czeka" file next to the marker exists.
        czekalo = QFileInfo::exists(czeka);
        QTest::mouseClick(child<TToolbarButton>(w, "Anuluj"), Qt::LeftButton);
    });
    WczytajUstawienia();
    EXPECT_TRUE(czekalo);
    // Once the window is closed, neither the waiting file nor the marker exists.
    EXPECT_FALSE(QFileInfo::exists(czeka));
    EXPECT_FALSE(QFileInfo::exists(znacznik));
    // Unset again so that the other tests run without it.
    qunsetenv(upd::kZmiennaZnacznika);
}

// ---- the yes/no window ----

class YesNoWindow : public SettingsWindow
{
};

TEST_F(YesNoWindow, TakIsSixNieAndEscapeAreSeven)
{
    ModalScript s;
    // Three calls of Zapytaj, answered in turn with Tak, Nie and Escape.
    s.then([](QWidget* w) { QTest::mouseClick(child<TToolbarButton>(w, "Tak"), Qt::LeftButton); });
    s.then([](QWidget* w) { QTest::mouseClick(child<TToolbarButton>(w, "Nie"), Qt::LeftButton); });
    s.then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // 6 and 7 are the values the Windows API uses for IDYES and IDNO.
    EXPECT_EQ(form3->Zapytaj("Czy chcesz zamkn\xB9\xE6 program?"), 6);
    EXPECT_EQ(form3->Pytanie(), "Czy chcesz zamkn\xB9\xE6 program?");
    // Without an argument, Zapytaj puts the default question back.
    EXPECT_EQ(form3->Zapytaj(), 7);
    EXPECT_EQ(form3->Pytanie(), TForm3::kPytanieDomyslne);
    EXPECT_EQ(form3->Zapytaj(), 7);
    EXPECT_EQ(form3->windowTitle(), QStringLiteral("Potwierdzenie"));
    EXPECT_EQ(form3->Tak->text(), QStringLiteral("&Tak"));
    EXPECT_EQ(form3->Nie->text(), QStringLiteral("&Nie"));
}

TEST_F(YesNoWindow, CreationAtStartLoadsTheSettingsThenThePassword)
{
    writeFile(iniPath(), kPrzykladowyPlik);
    // The password is taken from the per-user store under XDG_CONFIG_HOME, which the fixture
    // points into its own folder.
    writeFile(userRegistry(), "[SOFTWARE\\Microsoft]\nGXSet=|irvm\n");
    // Loads the settings file into the settings window and the password into the application
    // state.
    form3->FormCreate();
    EXPECT_EQ(form->Ustawienia(), przykladowe());
    EXPECT_EQ(app().AktualneHaslo, "tajne");
}

TEST_F(SettingsWindow, ChangesFromOtherWindowsReachTheControlsAndTheFile)
{
    // The lambda changes the current settings; the controls are updated and the file is saved.
    ASSERT_TRUE(ZmienUstawienia(nullptr, [](TUstawienia& u) {
        u.Directoryy = "/media/dysk/";
        u.StartMenu = false;
    }));
    EXPECT_EQ(form->Directoryy->text(), QStringLiteral("/media/dysk/"));
    EXPECT_FALSE(form->StartMenu->isChecked());
    EXPECT_EQ(BiezaceUstawienia(), form->Ustawienia());
    // Parsing the saved bytes gives the same settings.
    EXPECT_EQ(UstawieniaZBajtow(readFile(iniPath())).ustawienia, form->Ustawienia());

    // Without a settings window the file stands for the settings.
    form.reset();
    EXPECT_EQ(BiezaceUstawienia().Directoryy, "/media/dysk/");
    atomicfile::failAfterForTests(0);
    // A failed write makes ZmienUstawienia return false with one box.
    EXPECT_FALSE(ZmienUstawienia(nullptr, [](TUstawienia& u) { u.LiczbaKopWydr = 2; }));
    EXPECT_EQ(msg::shownForTests().size(), 1u);
}

} // namespace
