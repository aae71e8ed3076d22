// The main window's filters, views, sorting, search, navigation and the
// commands that open the other windows.
#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "core/search_text.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "windows/bankfiles/export_wizard.h"
#include "windows/bankfiles/import_task.h"
#include "windows/bankfiles/md5_sign_task.h"
#include "windows/bankfiles/preview_window.h"
#include "windows/convert/template_window.h"
#include "windows/forms.h"
#include "windows/register/about_window.h"
#include "windows/register/change_password_window.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/counterparties_window.h"
#include "windows/register/main_window.h"
#include "windows/register/settings_window.h"
#include "windows/register/yes_no_window.h"
#include "windows/table_errors.h"
#include "windows/update/update_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

// Turns the states of the choosers and the check box into filter expressions on the orders table,
// switches its index to sort it, searches forward through its rows and moves its cursor. Each
// table call is wrapped so that an exception becomes a table error message. The remaining commands
// open the other windows: most take them from forms(), skip any that is absent and centre it on
// this window first.
void TForm1::ustawFiltr(const std::string& filtr)
{
    db::Table* t = bazad();
    if (!t)
        return;
    // The layer keeps the cursor on its row when the row still passes, else
    // puts it on the first row.
    try {
        // An empty filter only turns filtering off and leaves the old expression set on the table.
        if (filtr.empty()) {
            t->setFiltered(false);
        } else {
            t->setFilter(filtr);
            t->setFiltered(true);
        }
    } catch (const std::exception& e) {
        BladTabeli(this, "Nie zmieniono widoku pozycji", e);
    }
}

void TForm1::FiltrujRachunekIZapis()
{
    std::string filtr;
    // For account 12 with the box checked, the filter becomes "(Nr_r = 12) and (Zapis = 'T')". The
    // partially checked state adds nothing, so with no account chosen the filter stays empty and
    // every row shows.
    if (RachunekCombo->currentIndex() >= 0)
        filtr = "(Nr_r = " + std::to_string(RachunekCombo->currentData().toLongLong()) + ")";
    auto zapis = [&](const char* wartosc) {
        if (!filtr.empty())
            filtr += " and ";
        filtr += std::string("(Zapis = '") + wartosc + "')";
    };
    switch (DoZapCheck->checkState()) {
    case Qt::Checked:
        zapis("T");
        DoZapCheck->setToolTip(QStringLiteral("Pokazuje tylko pozycje\nzaznaczone do zapisu\ndo pliku dla Velorn"));
        break;
    case Qt::Unchecked:
        zapis("N");
        DoZapCheck->setToolTip(QStringLiteral("Pokazuje tylko pozycje\nnie zaznaczone do zapisu\ndo pliku dla Velorn"));
        break;
    case Qt::PartiallyChecked:
        DoZapCheck->setToolTip(
            QStringLiteral("Pokazuje wszystkie pozycje:\nzaznaczone i nie zaznaczone do zapisu\ndo pliku dla Velorn"));
        break;
    }
    ustawFiltr(filtr);
    // After the filter is applied, the view chooser is put back on its first entry.
    WidokCombo->setCurrentIndex(0);
}

void TForm1::WybierzWidok(int widok)
{
    switch (widok) {
    case 1:
        ustawFiltr("Zapis='T'");
        break;
    case 2:
        ustawFiltr("Zapis<>'T'");
        break;
    default:
        // Unlike an empty ustawFiltr call alone, this branch also clears the stored expression.
        ustawFiltr({});
        if (db::Table* t = bazad())
            t->setFilter({});
        break;
    }
}

void TForm1::PokazWszystkiePozycje()
{
    // Index -1 clears the account choice.
    RachunekCombo->setCurrentIndex(-1);
    ustawFiltr({});
    WidokCombo->setCurrentIndex(0);
}

void TForm1::Sortuj(int pozycja)
{
    // Positions 0 to 3 map to these indexes. Any other position, such as -1 when nothing is
    // chosen, falls back to "nazw".
    static const char* const indeksy[] = {"nazw", "adr", "rach", "Nr_r"};
    db::Table* t = bazad();
    if (!t)
        return;
    try {
        t->setIndexName(pozycja >= 0 && pozycja < 4 ? indeksy[pozycja] : "nazw");
    } catch (const std::exception& e) {
        BladTabeli(this, "Nie zmieniono kolejności pozycji", e);
    }
}

void TForm1::Szukaj()
{
    db::Table* t = bazad();
    const QString tekst = SzukajCombo->currentText();
    if (!t || tekst.isEmpty())
        return;
    const std::string szukany = TekstSzukany(cp::w(tekst));
    // From the row after the current one to the end; never round to the top.
    db::Bookmark znaleziony = 0;
    std::string pole;
    try {
        // The scan stops (the callback returns false) at the first row in which any field contains
        // the text.
        t->scan(t->recNo() + 1, [&](const db::Row& r) {
            for (int i = 0; i < r.fieldCount(); ++i) {
                if (PoleZawiera(r.value(i), szukany)) {
                    znaleziony = r.key();
                    // The field's name is kept so that its grid column can be selected.
                    pole = r.fieldDef(i).name;
                    return false;
                }
            }
            return true;
        });
        // A key of 0 means nothing was found. A failed move to the found row gives the same
        // message.
        if (znaleziony && t->gotoBookmark(znaleziony)) {
            const int kolumna = BazadGrid->columnOfField(pole);
            // When the field has no grid column, the cursor still moves but no column is selected.
            if (kolumna >= 0) {
                BazadGrid->setSelectedColumn(kolumna);
                OznaczZnaleziona(BazadGrid);
            }
        } else {
            msg::info(this, "Nie znaleziono ci\xB9gu: " + cp::w(tekst));
        }
    } catch (const std::exception& e) {
        BladTabeli(this, "Nie przeszukano pozycji", e);
    }
    // The text goes into the history whether it was found, not found, or the search failed.
    dodajDoHistorii(SzukajCombo, tekst);
}

void TForm1::Dodaj()
{
    if (db::Table* t = bazad()) {
        try {
            // The entry window follows from the table entering the insert state, unless serial
            // work is on.
            t->append();
        } catch (const std::exception& e) {
            BladTabeli(this, "Nie dodano pozycji", e);
        }
    }
}

void TForm1::Modyfikuj()
{
    if (db::Table* t = bazad()) {
        try {
            t->edit();
        } catch (const std::exception& e) {
            BladTabeli(this, "Nie zmieniono pozycji", e);
        }
    }
}

namespace {
// Any exception from a move is swallowed, with no message.
template <class F> void nawiguj(db::Table* t, F f)
{
    if (!t)
        return;
    try {
        f(*t);
    } catch (const std::exception&) {
        // Moving while the entry window edits a row cannot happen: it is modal.
    }
}
} // namespace

void TForm1::NawigujPierwsza()
{
    nawiguj(bazad(), [](db::Table& t) { t.first(); });
}
void TForm1::NawigujPoprzednia()
{
    nawiguj(bazad(), [](db::Table& t) { t.prior(); });
}
void TForm1::NawigujNastepna()
{
    nawiguj(bazad(), [](db::Table& t) { t.next(); });
}
void TForm1::NawigujOstatnia()
{
    nawiguj(bazad(), [](db::Table& t) { t.last(); });
}

// ---- the other windows ----

bool TForm1::zapytaj(const std::string& pytanie)
{
    // With Form3 present, its answer is compared with msg::Yes; without it, a message box asks.
    if (TForm3* f = forms().Form3)
        return f->Zapytaj(pytanie, this) == msg::Yes;
    return msg::ask(this, pytanie);
}

void TForm1::PokazEksport()
{
    if (TForm9* f = forms().Form9) {
        centrujNaSobie(f);
        f->Pokaz();
    }
}

void TForm1::PokazOProgramie()
{
    if (TForm5* f = forms().Form5)
        f->Pokaz();
}

void TForm1::PokazUstawienia()
{
    if (TForm4* f = forms().Form4) {
        centrujNaSobie(f);
        f->exec();
    }
}

void TForm1::PokazKontrahentow()
{
    if (TForm21* f = forms().Form21) {
        centrujNaSobie(f);
        f->exec();
    }
}

void TForm1::ZmienHaslo()
{
    if (TForm7* f = forms().Form7) {
        centrujNaSobie(f);
        // A result of 1 means the password was changed.
        if (f->exec() == 1)
            msg::info(this, "Has\xB3o zosta\xB3o zmienione");
    }
}

void TForm1::ImportZPliku()
{
    // The import gets the shown account only while the grid shows that one account alone.
    if (db::Table* t = bazad())
        ::ImportZPliku(this, *t, rachunekWidoku(), ProgressBar1);
}

void TForm1::Aktualizacja()
{
    // The update window comes from its own instance function rather than from forms().
    TForm15* f = TForm15::instancja();
    centrujNaSobie(f);
    f->exec();
}

void TForm1::GenerujMD5()
{
    GenerujMD5DlaPliku(this);
}

void TForm1::Szablony()
{
    TForm14::PokazSzablony(this);
}

void TForm1::PodgladPlikuZMenu()
{
    const QString plik = QFileDialog::getOpenFileName(this, QStringLiteral("Wybierz plik"), paths::programFolder(),
                                                      QStringLiteral("Wszystkie pliki (*);;Pliki tekstowe (*.txt)"));
    // A cancelled dialog gives an empty name, and nothing is shown.
    if (!plik.isEmpty())
        PokazPodgladPliku(plik);
}
