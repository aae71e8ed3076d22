// The main window's bulk changes and marking, the amount edit over its
// button, the hints that follow the selection, and the window's key and
// mouse filters.
#include "core/app_state.h"
#include "core/bulk.h"
#include "platform/codepage.h"
#include "platform/pl_locale.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/main_window.h"
#include "windows/table_errors.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QWindow>

// Applies one change to many order rows at once, marks rows for export and deletes them. Every
// bulk command runs through wykonajSerie, which takes its rows from wierszeKomendy, drives the
// progress bar and turns an exception into a table error message. The amount to set lives in
// m_kwotaHurtowa and is mirrored into app().KwotaHurtowa by ustawKwotaHurtowa. The edit laid over
// the amount button fills that amount, and Enter runs KomendaKwoty with it. Most commands reset
// the amount to zero afterwards. eventFilter routes the keys of the grid, the search box and the
// amount edit, lets the header drag the window, and refreshes the button hints as the pointer
// reaches them.
std::vector<db::Bookmark> TForm1::wierszeKomendy() const
{
    const db::Table* t = bazad();
    // With no table bound there are no rows; otherwise WierszeDoZmiany decides from the grid's
    // selection which rows the command touches.
    return t ? WierszeDoZmiany(*t, BazadGrid->SelectedRows()) : std::vector<db::Bookmark>{};
}

bool TForm1::wykonajSerie(
    const std::function<WynikSerii(const std::vector<db::Bookmark>&, const PostepSerii&)>& komenda, WynikSerii* wynik)
{
    db::Table* t = bazad();
    // Returns false without doing anything when no table is bound, when a walk is already running,
    // or when the table is not browsing (a row is being edited or inserted).
    if (!t || m_wSerii || t->state() != db::State::Browse)
        return false;
    bool ok = true;
    // Set before the rows are gathered so that any call made during the walk is refused. Because
    // exceptions are caught below, it is cleared on both paths.
    m_wSerii = true;
    try {
        const auto klucze = wierszeKomendy();
        // The range is at least 1, so an empty row list still gives a valid bar: zero rows give a
        // range of 0..1.
        ProgressBar1->setRange(0, std::max<int>(1, static_cast<int>(klucze.size())));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        // No event processing inside a walk: only the bar is repainted now and then.
        const WynikSerii w = komenda(klucze, [this](int n) {
            ProgressBar1->setValue(n);
            // The bar is repainted only when n is a multiple of 512; for 1500 rows that happens at
            // 512 and 1024.
            if (n % 512 == 0)
                ProgressBar1->repaint();
        });
        // The result is copied out only when the command returns normally. After an exception,
        // *wynik keeps whatever the caller put there.
        if (wynik)
            *wynik = w;
    } catch (const std::exception& e) {
        ok = false;
        BladTabeli(this, "Nie zmieniono żadnej pozycji", e);
    }
    // On both paths the bar is filled and then hidden.
    ProgressBar1->setValue(ProgressBar1->maximum());
    ProgressBar1->hide();
    m_wSerii = false;
    // False both when the command threw and when the walk was refused at the start.
    return ok;
}

void TForm1::ZaznaczWszystkieDoZapisu()
{
    wykonajSerie([this](const auto& k, const auto& p) { return UstawZapis(*bazad(), k, true, p); });
}

void TForm1::OdznaczWszystkieDoZapisu()
{
    wykonajSerie([this](const auto& k, const auto& p) { return UstawZapis(*bazad(), k, false, p); });
}

void TForm1::ustawKwotaHurtowa(Amount a)
{
    m_kwotaHurtowa = a;
    app().KwotaHurtowa = a.toDouble();
}

void TForm1::KomendaKwoty()
{
    if (!bazad())
        return;
    // Captured by value, so the walk sets the amount that was asked about, even though
    // m_kwotaHurtowa is reset right after.
    const Amount kwota = m_kwotaHurtowa;
    // A zero amount chooses the question about clearing the amounts; any other amount is named in
    // the question.
    const std::string pytanie = kwota.isZero()
        ? std::string("Czy na pewno chcesz wyzerowa\xE6 kwoty?")
        : "Czy na pewno chcesz ustawi\xE6 kwoty na " + kwota.toGeneralString() + " z\xB3 ?";
    if (zapytaj(pytanie))
        wykonajSerie([this, kwota](const auto& k, const auto& p) { return UstawKwote(*bazad(), k, kwota, p); });
    // The amount is reset whether the user agreed or not, and whether the walk ran or failed.
    ustawKwotaHurtowa(Amount());
}

void TForm1::KomendaTekstu()
{
    const QString tekst = TekstCombo->currentText();
    if (tekst.isEmpty() || !bazad())
        return;
    // Only the "Referencje" entry writes the RF field; any other choice writes TO.
    const std::string pole = PoleCombo->currentText() == QStringLiteral("Referencje") ? "RF" : "TO";
    const std::string wartosc = cp::w(tekst);
    // pole and wartosc are captured by reference. wykonajSerie calls the command before it
    // returns, so they are still alive when it runs.
    wykonajSerie(
        [this, &pole, &wartosc](const auto& k, const auto& p) { return UstawTekst(*bazad(), k, pole, wartosc, p); });
    ustawKwotaHurtowa(Amount());
    // The text goes into the history and the box is emptied even when the walk was refused or
    // failed.
    dodajDoHistorii(TekstCombo, tekst);
    TekstCombo->setCurrentIndex(-1);
    TekstCombo->clearEditText();
}

void TForm1::KomendaKontaKosztow()
{
    const QString tekst = KontoKosztowCombo->currentText();
    if (tekst.isEmpty() || !bazad())
        return;
    const std::string konto = cp::w(tekst);
    WynikSerii w;
    // w is filled only when the walk succeeds, which is why pominiete is read only when ok is
    // true.
    const bool ok = wykonajSerie(
        [this, &konto](const auto& k, const auto& p) { return UstawKontoKosztow(*bazad(), k, konto, p); }, &w);
    ustawKwotaHurtowa(Amount());
    dodajDoHistorii(KontoKosztowCombo, tekst);
    KontoKosztowCombo->setCurrentIndex(-1);
    KontoKosztowCombo->clearEditText();
    // An NRB number would lose its digits: such accounts are left as they are.
    if (ok && w.pominiete > 0)
        msg::info(this,
                  "Konto koszt\xF3w zmienia si\xEA tylko w rachunkach w starej formie.\n"
                  "Pomini\xEAto pozycji: "
                      + std::to_string(w.pominiete));
}

void TForm1::KomendaRachunkuOdbiorcy()
{
    if (RachunekOdbiorcyCombo->currentIndex() < 0 || !bazad())
        return;
    // The item's data holds the account number. With nothing chosen (index -1) the method returned
    // above.
    const int nr = static_cast<int>(RachunekOdbiorcyCombo->currentData().toLongLong());
    wykonajSerie([this, nr](const auto& k, const auto& p) { return UstawRachunekWlasny(*bazad(), k, nr, p); });
    // The choice is cleared, so the next run needs a fresh choice.
    RachunekOdbiorcyCombo->setCurrentIndex(-1);
}

void TForm1::KomendaUsun()
{
    db::Table* t = bazad();
    if (!t || m_wSerii || t->state() != db::State::Browse)
        return;
    // The range comes from the record count before the empty check, so an empty table returns
    // without the bar ever being shown.
    ProgressBar1->setRange(0, std::max(1, t->recordCount()));
    ProgressBar1->setValue(0);
    if (t->isEmpty())
        return;
    const auto wybrane = BazadGrid->SelectedRows();
    const int n = static_cast<int>(wybrane.size());
    // The no-question flag is used once: it is reset at the end of every deletion attempt that
    // gets past the checks above.
    const bool pytaj = !app().BezPytaniaOUsuniecie;
    m_wSerii = true;
    try {
        // With zero or one selected row, only the current row is removed. Two or more rows go
        // through UsunWiersze with the progress bar. In both cases n is passed to the question.
        if (n < 2) {
            if (!pytaj || zapytaj(PytanieOUsuniecie(n)))
                t->remove();
        } else if (!pytaj || zapytaj(PytanieOUsuniecie(n))) {
            ProgressBar1->setRange(0, n);
            ProgressBar1->show();
            UsunWiersze(*t, wybrane, [this](int i) {
                ProgressBar1->setValue(i);
                if (i % 512 == 0)
                    ProgressBar1->repaint();
            });
        }
    } catch (const std::exception& e) {
        // The message depends on whether one row or many were being deleted.
        BladTabeli(this, n < 2 ? "Nie usunięto pozycji" : "Nie usunięto żadnej pozycji", e);
    }
    m_wSerii = false;
    ProgressBar1->setValue(ProgressBar1->maximum());
    ProgressBar1->hide();
    // The selection is cleared even when the deletion failed or the user declined.
    BazadGrid->clearSelectedRows();
    app().BezPytaniaOUsuniecie = false;
}

void TForm1::ZaznaczWszystkieWiersze(bool zaznacz)
{
    const db::Table* t = bazad();
    // An empty table has nothing to select.
    if (!t || t->isEmpty())
        return;
    BazadGrid->selectAllRows(zaznacz);
}

void TForm1::ZaznaczDoZapisu(int klawisz, Qt::KeyboardModifiers shift)
{
    db::Table* t = bazad();
    if (!t)
        return;
    // The toggle needs exactly Ctrl+Space. eventFilter also sends Ctrl+S here as this same pair.
    if (klawisz == Qt::Key_Space && shift == Qt::ControlModifier) {
        if (t->isEmpty() || t->state() != db::State::Browse || m_wSerii)
            return;
        // Messages stay on (the user asked for this row), the entry window
        // stays closed.
        const bool seryjnie = app().PracaSeryjna;
        // The previous value of PracaSeryjna is restored after the change, both on success and
        // after an error.
        app().PracaSeryjna = true;
        try {
            t->edit();
            db::Field zapis = t->field("Zapis");
            // PrzeciwnyZapis turns the current mark into its opposite.
            zapis.setAsString(PrzeciwnyZapis(zapis.asString()));
            t->post();
        } catch (const std::exception& e) {
            // Cancels only when edit() got through and the row is still being edited; otherwise
            // there is nothing to undo.
            if (t->state() != db::State::Browse)
                t->cancel();
            BladTabeli(this, "Nie zmieniono pozycji", e);
        }
        app().PracaSeryjna = seryjnie;
    } else if (klawisz == Qt::Key_Insert) {
        // Insert and Delete reach the add and delete commands whatever modifiers were held.
        Dodaj();
    } else if (klawisz == Qt::Key_Delete) {
        KomendaUsun();
    }
}

void TForm1::aktualizujPodpowiedzi()
{
    // A selection at or below app().ProgZaznaczenia rows gets the all-rows wording. With a
    // threshold of 1, one selected row still reads "all", while two read "selected".
    const bool wszystkie = BazadGrid->SelectedCount() <= app().ProgZaznaczenia;
    OdznaczBtn->setToolTip(wszystkie
                               ? QStringLiteral("Zaznacz wszystkie pozycje aby nie zapisywały się do pliku dla Velorn")
                               : QStringLiteral("Zaznacz wybrane pozycji aby nie zapisywały się do pliku dla Velorn"));
    ZaznaczBtn->setToolTip(wszystkie ? QStringLiteral("Zaznacz wszystkie możliwe pozycje do zapisu do pliku dla Velorn")
                                     : QStringLiteral("Zaznacz wybrane pozycje do zapisu do pliku dla Velorn"));
    KwotaBtn->setToolTip(wszystkie ? QStringLiteral("Zeruj wszystkie kwoty")
                                   : QStringLiteral("Zeruj kwoty dla wybranych pozycji"));
    UstawBtn->setToolTip(wszystkie ? QStringLiteral("Ustaw tytuł operacji dla wszystkich pozycji")
                                   : QStringLiteral("Ustaw tytuł operacji dla wybranych pozycji"));
}

void TForm1::pokazEdycjeKwoty()
{
    // The edit takes the button's exact geometry, so it covers the button.
    KwotaEdit->setGeometry(KwotaBtn->geometry());
    KwotaEdit->setText(QStringLiteral("0,00"));
    KwotaEdit->show();
    KwotaEdit->raise();
    KwotaEdit->setFocus(Qt::OtherFocusReason);
    KwotaEdit->selectAll(); // typing replaces the zero
}

void TForm1::ukryjEdycjeKwoty()
{
    KwotaEdit->hide();
}

void TForm1::zatwierdzKwote()
{
    const std::string tekst = cp::w(KwotaEdit->text());
    Amount::ParseError blad = Amount::ParseError::Malformed;
    // A parse failure leaves kwota empty, and the stored amount becomes zero.
    const auto kwota = Amount::parse(tekst, &blad);
    ustawKwotaHurtowa(kwota ? *kwota : Amount());
    ukryjEdycjeKwoty();
    // Only an out-of-range amount is reported. Malformed text silently leaves zero, and nothing
    // runs.
    if (!kwota && blad == Amount::ParseError::OutOfRange) {
        msg::error(this, pl::amountError(tekst, blad));
        return;
    }
    // A nonzero amount goes straight to KomendaKwoty's confirmation.
    if (!m_kwotaHurtowa.isZero())
        KomendaKwoty();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type typ = event->type();
    // A press on the header or the logo is always consumed; only the left button starts the move.
    if ((watched == Naglowek || watched == Logo) && typ == QEvent::MouseButtonPress) {
        // The header drags the window as its caption would.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        return true;
    }
    if (watched == BazadGrid && typ == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad modifier is dropped so that keypad keys compare the same as the main keys.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Space && mods == Qt::ControlModifier)
            || (k->key() == Qt::Key_S && mods == Qt::ControlModifier)) {
            // One toggle per keystroke: a key held down does not flip the mark on and off.
            if (!k->isAutoRepeat())
                ZaznaczDoZapisu(Qt::Key_Space, Qt::ControlModifier);
            return true;
        }
        // Insert and Delete are passed on with the actual modifiers.
        if (k->key() == Qt::Key_Insert || k->key() == Qt::Key_Delete) {
            ZaznaczDoZapisu(k->key(), mods);
            return true;
        }
        // Enter starts editing the current row.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Modyfikuj();
            return true;
        }
        return false;
    }
    // The box has the focus; its line sees keys only when sent to it directly.
    if ((watched == SzukajCombo || watched == SzukajCombo->lineEdit()) && typ == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Szukaj();
            return true;
        }
        return false;
    }
    if (watched == KwotaEdit) {
        if (typ == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Any key in the edit resets the stored amount, so only text confirmed with Enter sets
            // it again.
            ustawKwotaHurtowa(Amount());
            if (k->key() == Qt::Key_Escape) {
                ukryjEdycjeKwoty();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                zatwierdzKwote();
                return true;
            }
        } else if (typ == QEvent::FocusOut) {
            // Losing the focus hides the edit without confirming it.
            ukryjEdycjeKwoty();
        }
        // Keys other than Escape and Enter go on to the edit as typing.
        return false;
    }
    // The hints are refreshed on hover because their wording depends on the selection at that
    // moment.
    if ((watched == OdznaczBtn || watched == ZaznaczBtn || watched == KwotaBtn || watched == UstawBtn)
        && (typ == QEvent::Enter || typ == QEvent::MouseMove || typ == QEvent::ToolTip))
        aktualizujPodpowiedzi();
    return QWidget::eventFilter(watched, event);
}
