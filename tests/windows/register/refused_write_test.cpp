// A write that the table file refuses, because another tool changed the file
// (a trigger that drops or refuses the write, a unique index), as the user
// meets it in each window: a Polish sentence saying what did not happen and
// why, none of the table layer's English, and the file as it was.
#include "windows/on_screen.h"
#include "windows/register/main_window_fixture.h"

#include <QProcess>
#include <QTableView>
#include <functional>
#include <memory>

#include "windows/register/counterparties_window.h"
#include "windows/register/entry_window.h"
#include "windows/register/settings_window.h"
#include "windows/register/settings_window_fixture.h"

#include "platform/db/table_model.h"

using bulktest::W;

namespace {

// Selects which of the three tables a case's SQL and checks are aimed at.
enum class Plik { Zlecenia, Kontrahenci, Rachunki };

// Declared ahead because Przypadek's `czyn` takes an Odmowa.
class Odmowa;

struct Przypadek
{
    const char* name;
    Plik plik;
    const char* obcy; // what the other tool did to the file, in SQL
    std::function<void(Odmowa&)> czyn; // what the user does
    const char* komunikat; // the box, UTF-8
};

// The main window on a folder whose file another tool has changed, with
// the entry, counterparties and settings windows the program makes.
class Odmowa : public ::testing::TestWithParam<Przypadek>
{
public:
    // The order matters: the rows are added first, then the file is closed for the foreign SQL and
    // its contents recorded, then it is reopened, and only then are the windows built on it.
    void SetUp() override
    {
        app().PierwszePokazanie = false;
        // Three counterparties give the delete cases a first and a second row. One case's trigger
        // picks out BORSUK EWA by name.
        for (const char* na : {"ADAMSKI JAN", "BORSUK EWA", "CZAPLA ADAM"}) {
            db::Table& k = f.t->kontrah;
            k.append();
            k.field("NA").setAsString(na);
            k.field("ID").setAsString(bulktest::kNrb);
            k.post();
        }
        // The key of this added account; accountDeleteRefused later finds its grid row by this
        // key.
        kluczNieuzywanego = f.dodajRachunek("Rachunek bez zlecen");
        f.t->kontrah.first();
        f.t->Rachunki.first();

        db::Table& t = tabela();
        // Closed so the sqlite3 process works on the file while the program holds nothing open on
        // it.
        t.close();
        const QString wynik = shell(QString::fromUtf8(GetParam().obcy));
        // Any stdout or stderr output, or the timeout text, means the foreign SQL did not go
        // through.
        ASSERT_TRUE(wynik.isEmpty()) << wynik.toStdString();
        // The snapshot is taken on the changed file and compared at the end, so only the program's
        // writes can make a difference.
        przed = zawartosc();
        // A non-empty dump keeps the final comparison from passing on two empty results.
        ASSERT_FALSE(przed.empty());
        // Reopened so the program works on the changed file.
        t.open();

        ustawTabele(f.t.get());
        // From here message boxes are scripted, and the test reads back what was shown through
        // shownForTests.
        msg::scriptForTests({});
        glowne = std::make_unique<TForm1>();
        wpis = std::make_unique<TForm2>(*f.t);
        kontrahenci = std::make_unique<TForm21>(*f.t);
        ustawienia = std::make_unique<TForm4>();
        glowne->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(glowne.get()));
        f.t->Bazad.setIndexName(""); // key order: grid row r is order r + 1
        siatka()->setFocus();
    }
    // Windows are destroyed before scripting ends and before the tables are unset, the reverse of
    // SetUp.
    void TearDown() override
    {
        ustawienia.reset();
        kontrahenci.reset();
        wpis.reset();
        glowne.reset();
        msg::endScriptForTests();
        ustawTabele(nullptr);
    }

    db::Table& tabela()
    {
        // Plik::Rachunki breaks out of the switch to the return after it, so every path returns a
        // table.
        switch (GetParam().plik) {
        case Plik::Zlecenia:
            return f.t->Bazad;
        case Plik::Kontrahenci:
            return f.t->kontrah;
        case Plik::Rachunki:
            break;
        }
        return f.t->Rachunki;
    }

    // The sqlite3 shell on the case's closed file: another tool, and a reader of its own.
    QString shell(const QString& sql, const QStringList& opcje = {})
    {
        QProcess p;
        // The options go before the file path and the SQL, as the sqlite3 command line expects.
        p.start(QStringLiteral("sqlite3"), QStringList(opcje) << tabela().filePath() << sql);
        // After 60 s a fixed text is returned, which SetUp then reports as a failure.
        if (!p.waitForFinished(60000))
            return QStringLiteral("sqlite3 did not finish");
        // Output and errors are joined into one string, so callers see a failure as non-empty
        // text.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }
    std::string zawartosc()
    {
        // `-quote` prints values as SQL literals, and ORDER BY rowid fixes the row order, so two
        // dumps of the same file compare equal byte for byte.
        return shell(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromStdString(tabela().name())),
                     {QStringLiteral("-quote")})
            .toStdString();
    }

    TCheckDBGrid* siatka() { return glowne->siatka(); }
    QPoint komorka(QTableView* g, int row, int column)
    {
        const QModelIndex i = g->model()->index(row, column);
        // Scrolled first because a row outside the viewport has no usable visual rect to click.
        g->scrollTo(i);
        return g->visualRect(i).center();
    }
    void kliknij(QTableView* g, int row, int column, Qt::KeyboardModifiers mods = {})
    {
        // Mouse events go to the viewport, which is where the view takes cell clicks.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, mods, komorka(g, row, column));
    }
    // Static so the free helper functions below can use it with any window.
    static void kliknij(QWidget* okno, const char* przycisk)
    {
        auto* b = okno->findChild<QWidget*>(QString::fromLatin1(przycisk));
        // A failed ASSERT only leaves this helper; the caller carries on.
        ASSERT_NE(b, nullptr) << przycisk;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Types into the open cell editor and leaves it with Enter.
    static void wpiszWKomorke(const QString& tekst)
    {
        // After F2 the cell editor has the focus, so that is where the text goes.
        auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(ed, nullptr);
        // Selecting all makes the typed text replace the old value instead of adding to it.
        ed->selectAll();
        QTest::keyClicks(ed, tekst);
        QTest::keyClick(ed, Qt::Key_Return);
        // Lets the commit and the write it starts run before the caller checks anything.
        QCoreApplication::processEvents();
    }
    void pokaz(QDialog* okno)
    {
        okno->show();
        // Keys and focus go to the active window, so the dialog is made active and the helper
        // waits until it is.
        QApplication::setActiveWindow(okno);
        ASSERT_TRUE(QTest::qWaitForWindowActive(okno));
    }

    // Thirty orders; the rowid conditions in the triggers (9 and 19) fall inside this range.
    bulktest::Folder f{30};
    int kluczNieuzywanego = 0;
    std::string przed;
    std::unique_ptr<TForm1> glowne;
    std::unique_ptr<TForm2> wpis;
    std::unique_ptr<TForm21> kontrahenci;
    std::unique_ptr<TForm4> ustawienia;
};

TEST_P(Odmowa, SaysInPolishWhatDidNotHappenAndTheFileStaysAsItWas)
{
    const db::Table& t = tabela();
    // Counted before the action, so a dropped or refused delete or insert shows as a changed
    // count.
    const int wierszy = t.recordCount();
    GetParam().czyn(*this);

    std::vector<QString> bledy;
    // Only errors are counted; other scripted boxes, such as questions, may appear as well.
    for (const auto& s : msg::shownForTests())
        if (s.kind == msg::Kind::Error)
            bledy.push_back(s.text);
    // Exactly one error is expected; on failure the last one is printed.
    ASSERT_EQ(bledy.size(), 1u) << (bledy.empty() ? std::string() : bledy.back().toStdString());
    EXPECT_EQ(bledy[0].toStdString(), GetParam().komunikat);
    // None of these English words or table names from the table layer may reach the user.
    for (const char* angielski : {"written", "constraint", "refused", "UNIQUE", "bazagl", "kontrah"})
        EXPECT_FALSE(bledy[0].contains(QLatin1String(angielski))) << angielski;
    EXPECT_EQ(t.recordCount(), wierszy);
    // Once the change is given up, every grid shows the stored values again,
    // not what was refused, without waiting for another row to be clicked.
    for (QWidget* okno : {static_cast<QWidget*>(glowne.get()), static_cast<QWidget*>(kontrahenci.get()),
                          static_cast<QWidget*>(ustawienia.get())}) {
        // Hidden windows have no grid to compare and are skipped.
        if (!okno->isVisible())
            continue;
        for (QTableView* g : okno->findChildren<QTableView*>()) {
            if (g->isVisible()) {
                // The viewport must look the same as a freshly painted one, so refused values
                // cannot linger on screen.
                EXPECT_TRUE(wintest::ekranJakSwiezy(g->viewport()))
                    << okno->objectName().toStdString() << " " << g->objectName().toStdString();
            }
        }
    }
    // Closed again so the sqlite3 dump reads the file as the program left it.
    tabela().close();
    EXPECT_EQ(zawartosc(), przed);
}

// The entry window over the current order, driven while it is modal; opened
// with Enter in the grid, or with "Modyfikuj" while another control has the
// focus, which it gets back (the grid is then not painted again for it).
void wOknieWprowadzania(Odmowa& o, const std::function<void(TForm2*)>& kroki, bool zSzukania = false)
{
    wintest::ModalScript s;
    // The script runs on the entry window once it is modal; the action that opens it then blocks
    // until Anuluj closes it.
    s.then([&](QWidget* w) {
        auto* okno = static_cast<TForm2*>(w);
        kroki(okno);
        // Meanwhile the main window shows what was typed, as it is painted.
        QCoreApplication::processEvents();
        // A save that failed keeps the window open with what was typed.
        EXPECT_TRUE(okno->isVisible());
        // Closing with Anuluj gives up the change, after which the test compares the file.
        Odmowa::kliknij(okno, "Anuluj");
    });
    if (!zSzukania) {
        // Enter in the grid opens the window over the current row.
        QTest::keyClick(o.siatka(), Qt::Key_Return);
        return;
    }
    auto* szukaj = o.glowne->findChild<QWidget*>(QStringLiteral("SzukajCombo"));
    ASSERT_NE(szukaj, nullptr);
    // The focus reason is a mouse one, as if the user had clicked the combo before pressing the
    // button.
    szukaj->setFocus(Qt::MouseFocusReason);
    Odmowa::kliknij(o.glowne.get(), "ModyfikujBtn");
}

void zmienTytul(TForm2* okno, const char* tytul)
{
    QComboBox* to = okno->findChild<QComboBox*>(QStringLiteral("DBEdit5"));
    ASSERT_NE(to, nullptr);
    to->setFocus(Qt::MouseFocusReason);
    // Selecting all makes the new title replace the old one in the combo's editor.
    to->lineEdit()->selectAll();
    QTest::keyClicks(to->lineEdit(), QString::fromUtf8(tytul));
    Odmowa::kliknij(okno, "Zapisz");
}

void zmienKwote(TForm2* okno, const char* kwota)
{
    QLineEdit* ko = okno->findChild<QLineEdit*>(QStringLiteral("DBEdit6"));
    ASSERT_NE(ko, nullptr);
    ko->setFocus(Qt::MouseFocusReason);
    // Selecting all makes the typed amount replace the stored one.
    ko->selectAll();
    QTest::keyClicks(ko, QString::fromUtf8(kwota));
    Odmowa::kliknij(okno, "Zapisz");
}

void usunWiersz(Odmowa& o)
{
    // Row 3 is made current before the button deletes it.
    o.kliknij(o.siatka(), 3, 1);
    Odmowa::kliknij(o.glowne.get(), "UsunBtn");
}

void usunKontrahenta(Odmowa& o, bool dwoch)
{
    o.pokaz(o.kontrahenci.get());
    QTableView* g = o.kontrahenci->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    o.kliknij(g, 0, 0);
    if (dwoch)
        o.kliknij(g, 1, 0, Qt::ControlModifier);
    Odmowa::kliknij(o.kontrahenci.get(), "Usun");
}

void wpiszOpisRachunku(Odmowa& o)
{
    o.pokaz(o.ustawienia.get());
    TCheckDBGrid* g = o.ustawienia->DBGrid1;
    o.kliknij(g, 1, g->columnOfField("Opis"));
    // F2 opens the cell's editor, which wpiszWKomorke then fills and leaves with Enter.
    QTest::keyClick(g, Qt::Key_F2);
    Odmowa::wpiszWKomorke(QStringLiteral("Inny opis"));
}

// A value typed into a cell of the first row, then a click on the second,
// whose storing of the first the file refuses: the grid stays on the row
// still being changed, selected too, so "Wybierz" or a key takes the row
// the user sees; so it is once the change is given up.
void kliknijInnyWiersz(Odmowa& o, QWidget* okno, QTableView* g, int kolumna)
{
    // The current-row checks need the table model's own row, so the model must be a
    // db::TableModel.
    auto* model = qobject_cast<db::TableModel*>(g->model());
    ASSERT_NE(model, nullptr);
    // The view's current index and its single selected row must both equal the model's current
    // row.
    const auto naBiezacym = [&](const char* kiedy) {
        const int w = model->currentRow();
        EXPECT_EQ(g->currentIndex().row(), w) << kiedy;
        const QModelIndexList zaznaczone = g->selectionModel()->selectedRows();
        ASSERT_EQ(zaznaczone.size(), 1) << kiedy;
        EXPECT_EQ(zaznaczone.front().row(), w) << kiedy;
    };
    o.pokaz(static_cast<QDialog*>(okno));
    // Row 0 becomes current and its cell is edited; the click on row 1 below tries to store it,
    // and the file refuses that.
    o.kliknij(g, 0, kolumna);
    QTest::keyClick(g, Qt::Key_F2);
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, QStringLiteral("Inny"));
    o.kliknij(g, 1, kolumna);
    QCoreApplication::processEvents();
    // The refused store leaves the table in Edit, still holding the typed text.
    EXPECT_EQ(o.tabela().state(), db::State::Edit) << "what was typed stays";
    // The model stays on row 0, so the grid must not follow the click to row 1.
    EXPECT_EQ(model->currentRow(), 0);
    naBiezacym("refused");
    // Porzuc gives the change up, and the same checks must still hold afterwards.
    Odmowa::kliknij(okno, "Porzuc");
    QCoreApplication::processEvents();
    naBiezacym("given up");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Odmowa,
    ::testing::Values(
        // The main window: one row goes the way many do.
        Przypadek{"deleteOneOrderDropped", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE DELETE ON bazagl BEGIN SELECT RAISE(IGNORE); END;", usunWiersz,
                  "Nie usunięto pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"deleteOneOrderRefusedWithDelete", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE DELETE ON bazagl BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      o.kliknij(o.siatka(), 3, 1);
                      // The Delete key must report the same sentence as the delete button.
                      QTest::keyClick(o.siatka(), Qt::Key_Delete);
                  },
                  "Nie usunięto pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"deleteThreeOrdersOneDropped", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE DELETE ON bazagl WHEN old.rowid = 9 BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) {
                      o.kliknij(o.siatka(), 4, 1);
                      // Ctrl-clicks build a selection of three rows; the trigger drops only one of
                      // them, yet the file comparison shows all three are kept.
                      o.kliknij(o.siatka(), 8, 1, Qt::ControlModifier);
                      o.kliknij(o.siatka(), 12, 1, Qt::ControlModifier);
                      QTest::keyClick(o.siatka(), Qt::Key_Delete);
                  },
                  "Nie usunięto żadnej pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny "
                  "program)."},
        // The trigger changes another row before it drops the write: that goes back too.
        Przypadek{"markColumnDroppedAfterAnotherRowChanged", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON bazagl WHEN old.rowid = 1 "
                  "BEGIN UPDATE bazagl SET \"TO\" = 'obcy' WHERE rowid = 2; SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) { o.kliknij(o.siatka(), 0, 0); },
                  "Nie zmieniono pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"markKeyRefused", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON bazagl BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      o.kliknij(o.siatka(), 2, 3);
                      // Ctrl+Space is the keyboard path for the same write.
                      QTest::keyClick(o.siatka(), Qt::Key_Space, Qt::ControlModifier);
                  },
                  "Nie zmieniono pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"markAllOneRefused", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON bazagl WHEN old.rowid = 19 "
                  "BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      Odmowa::kliknij(o.glowne.get(), "WiecejBtn");
                      Odmowa::kliknij(o.glowne.get(), "OdznaczBtn");
                  },
                  "Nie zmieniono żadnej pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny "
                  "program)."},
        // The entry window's Zapisz.
        Przypadek{"entrySaveDropped", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON bazagl BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) {
                      o.kliknij(o.siatka(), 2, 1);
                      wOknieWprowadzania(o, [](TForm2* w) { zmienTytul(w, "Zaliczka"); });
                  },
                  "Nie można zapisać pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny "
                  "program)."},
        Przypadek{"entryAmountDropped", Plik::Zlecenia,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON bazagl BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) {
                      o.kliknij(o.siatka(), 2, 1);
                      const QModelIndex ko = o.siatka()->model()->index(2, o.siatka()->columnOfField("KO"));
                      // The displayed amount is read before the window opens, to check afterwards
                      // that the grid shows the stored value and not the refused one.
                      const QString zapisana = ko.data().toString();
                      wOknieWprowadzania(
                          o, [](TForm2* w) { zmienKwote(w, "9999,99"); }, true);
                      EXPECT_EQ(ko.data().toString(), zapisana);
                  },
                  "Nie można zapisać pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny "
                  "program)."},
        Przypadek{"entrySaveAgainstAUniqueIndex", Plik::Zlecenia, "CREATE UNIQUE INDEX obcy ON bazagl(\"TO\");",
                  [](Odmowa& o) {
                      o.kliknij(o.siatka(), 2, 1);
                      // For the unique index to refuse this title, another row must already carry
                      // it.
                      wOknieWprowadzania(o, [](TForm2* w) { zmienTytul(w, "Faktura 1"); });
                  },
                  "Nie można zapisać pozycji: naruszone ograniczenie tabeli."},
        // The counterparties.
        Przypadek{"counterpartyAkceptujDropped", Plik::Kontrahenci,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON kontrah BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) {
                      o.pokaz(o.kontrahenci.get());
                      QTableView* g = o.kontrahenci->findChild<QTableView*>(QStringLiteral("DBGrid1"));
                      o.kliknij(g, 1, 0);
                      Odmowa::kliknij(o.kontrahenci.get(), "Modyfikuj");
                      // Modyfikuj leaves a cell editor focused for the new name.
                      Odmowa::wpiszWKomorke(QStringLiteral("BORSUK ANNA"));
                      Odmowa::kliknij(o.kontrahenci.get(), "Akceptuj");
                      EXPECT_EQ(o.f.t->kontrah.state(), db::State::Edit) << "what was typed stays";
                      Odmowa::kliknij(o.kontrahenci.get(), "Porzuc");
                  },
                  "Nie zapisano pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"counterpartyMoveToAnotherRowRefused", Plik::Kontrahenci,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON kontrah BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      QTableView* g = o.kontrahenci->findChild<QTableView*>(QStringLiteral("DBGrid1"));
                      // Column 3 of the counterparties grid is the cell edited before moving to
                      // another row.
                      kliknijInnyWiersz(o, o.kontrahenci.get(), g, 3);
                  },
                  "Nie zapisano pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"counterpartyDeleteOneRefused", Plik::Kontrahenci,
                  "CREATE TRIGGER obcy BEFORE DELETE ON kontrah BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) { usunKontrahenta(o, false); },
                  "Nie usunięto pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"counterpartyDeleteTwoSecondDropped", Plik::Kontrahenci,
                  "CREATE TRIGGER obcy BEFORE DELETE ON kontrah WHEN old.NA = 'BORSUK EWA' "
                  "BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) { usunKontrahenta(o, true); },
                  "Nie usunięto żadnej pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny "
                  "program)."},
        // The own accounts in the settings window.
        Przypadek{"accountAkceptujDropped", Plik::Rachunki,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON rach BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) {
                      wpiszOpisRachunku(o);
                      Odmowa::kliknij(o.ustawienia.get(), "Akceptuj");
                      // Porzuc gives up the edit that Akceptuj failed to store.
                      Odmowa::kliknij(o.ustawienia.get(), "Porzuc");
                  },
                  "Nie zapisano pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"accountWithTheSettingsZapisz", Plik::Rachunki,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON rach BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      wpiszOpisRachunku(o);
                      // The payer's data, without which Zapisz stays off.
                      for (QLineEdit* e : {o.ustawienia->Edit1, o.ustawienia->Edit4, o.ustawienia->Edit5})
                          wintest::typeText(e, QStringLiteral("Firma"));
                      ASSERT_TRUE(o.ustawienia->Zapisz->isEnabled());
                      Odmowa::kliknij(o.ustawienia.get(), "Zapisz");
                      // A failed store must keep the settings window open on the account being
                      // edited.
                      EXPECT_TRUE(o.ustawienia->isVisible()) << "the window stays on the account";
                      Odmowa::kliknij(o.ustawienia.get(), "Porzuc");
                  },
                  "Nie zapisano pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"accountMoveToAnotherRowRefused", Plik::Rachunki,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON rach BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      TCheckDBGrid* g = o.ustawienia->DBGrid1;
                      kliknijInnyWiersz(o, o.ustawienia.get(), g, g->columnOfField("Opis"));
                  },
                  "Nie zapisano pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"accountMarkColumnDropped", Plik::Rachunki,
                  "CREATE TRIGGER obcy BEFORE UPDATE ON rach BEGIN SELECT RAISE(IGNORE); END;",
                  [](Odmowa& o) {
                      o.pokaz(o.ustawienia.get());
                      TCheckDBGrid* g = o.ustawienia->DBGrid1;
                      // A click in the Zapis column writes at once, and the trigger drops that
                      // write.
                      o.kliknij(g, 1, g->columnOfField("Zapis"));
                  },
                  "Nie zmieniono pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."},
        Przypadek{"accountDeleteRefused", Plik::Rachunki,
                  "CREATE TRIGGER obcy BEFORE DELETE ON rach BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;",
                  [](Odmowa& o) {
                      o.pokaz(o.ustawienia.get());
                      TCheckDBGrid* g = o.ustawienia->DBGrid1;
                      // The row is found by the account's key, so the click does not depend on the
                      // grid's order. A negative row means the account is not shown.
                      const int wiersz = g->tableModel()->rowOfBookmark(o.kluczNieuzywanego);
                      ASSERT_GE(wiersz, 0);
                      o.kliknij(g, wiersz, g->columnOfField("Opis"));
                      Odmowa::kliknij(o.ustawienia.get(), "Usun");
                  },
                  "Nie usunięto pozycji: plik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez inny program)."}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
