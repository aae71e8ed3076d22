// The entry window's handlers: the kind of order and its lists chosen, the
// counterparties, Zapisz and the moves to the previous and next order.
#include "windows/register/entry_window.h"

#include "core/entry_logic.h"
#include "core/tables.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/pl_locale.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/forms.h"
#include "windows/register/counterparties_window.h"
#include "windows/register/entry_window_internal.h"
#include "windows/table_errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using entry_detail::Flaga;
using entry_detail::kNazwaZUS;

// For ZUS the payee, town and account are filled in, the account depending on the chosen payment
// title. Click focus on the account edit keeps Tab from stopping in a field the user may not type
// into.
void TForm2::TypPrzelewuChange()
{
    EtykietyIdentyfikatora();
    if (typ() == wpis::kZUS) {
        ustawPole("NA", kNazwaZUS);
        ustawPole("PT", "Warszawa");
        ustawPole("ID", wpis::RachunekPrzyZmianieTypu(TytPlatn->currentIndex()));
    }
    DBEdit4->setFocusPolicy(typ() == wpis::kZUS ? Qt::ClickFocus : Qt::StrongFocus);
}

void TForm2::TytPlatnChange()
{
    // Each payment title chosen replaces the account number with that title's account.
    ustawPole("ID", wpis::RachunekTytulu(TytPlatn->currentIndex()));
}

void TForm2::TypWplSelect()
{
    if (TypWpl->currentIndex() < 0)
        return;
    TypWpl->setToolTip(TypWpl->currentText());
    Deklaracja1->lineEdit()->setReadOnly(false);
    const std::string d1 = tekstPola("D1");
    // An empty or all-zero period gets the default period for today's date.
    if (d1.empty() || d1 == "000000")
        ustawPole("D1", wpis::DomyslnyOkres(clk::today()));
    ListaNumerowDeklaracji();
    // For the SM payment type D3 is emptied, matching the read-only state uklad gives that edit.
    if (wpis::TypSM(typWplaty()))
        ustawPole("D3", "");
    uklad();
}

void TForm2::TypDokumChange()
{
    NrDokum->setReadOnly(TypDokum->currentIndex() < 0);
    uklad();
}

void TForm2::DBEdit4Change()
{
    // Runs only while shown and not already ZUS. An account that TytulZRachunku recognises
    // switches the window to ZUS with that title; a negative result changes nothing.
    if (!isVisible() || typ() == wpis::kZUS)
        return;
    const int t = wpis::TytulZRachunku(tekst(DBEdit4));
    if (t < 0)
        return;
    // Programmatic choices: the combos' handlers do not run.
    TypPrzelewu->setCurrentIndex(wpis::kZUS);
    TytPlatn->setCurrentIndex(t);
}

void TForm2::NrDokumChange()
{
    // Applies only to identifier types from index 2 on, and not while loading. Dashes are removed
    // and the cursor is placed at the end of the shortened text.
    if (m_ladowanie || TypDokum->currentIndex() < 2)
        return;
    const std::string bez = wpis::BezMyslnikow(tekst(NrDokum));
    if (bez != tekst(NrDokum)) {
        NrDokum->setText(cp::q(bez));
        NrDokum->setCursorPosition(NrDokum->text().size());
    }
}

// Moves the counterparty table to a row matching the payee name with the given locate options. An
// empty name or a closed table leaves the position unchanged.
void TForm2::wybierzKontrahenta()
{
    db::Table& k = m_t.kontrah;
    const std::string na = tekst(DBEdit1);
    try {
        if (!na.empty() && k.isOpen())
            k.locate("NA", {db::Value(na)}, {true, true});
    } catch (const db::Error&) {
        // Not found or not searchable: the window opens where it stands.
    }
}

void TForm2::SpeedButton1Click()
{
    TForm21* f = forms().Form21;
    if (!f)
        return;
    wybierzKontrahenta();
    // Only a result of 1, while the row is being edited and a counterparty exists, copies that
    // counterparty into the row. Copy errors are reported here rather than thrown.
    const int r = f->exec();
    try {
        if (r == 1 && stanEdycji() && m_t.kontrah.isOpen() && !m_t.kontrah.isEmpty())
            wpis::KopiujDaneOdbiorcy(m_t.kontrah, m_baza);
    } catch (const db::Error& e) {
        BladTabeli(this, "Nie można przepisać danych kontrahenta", e);
    }
    // Runs whatever the chooser returned, reapplying the ZUS fields and the identifier labels over
    // any copied data.
    TypPrzelewuChange();
}

void TForm2::SpeedButton2Click()
{
    db::Table& k = m_t.kontrah;
    if (!k.isOpen())
        return;
    try {
        // The current row's payee becomes a new counterparty. On failure the unfinished row is
        // cancelled so the table is back in Browse, and no chooser opens.
        k.append();
        wpis::KopiujDaneOdbiorcy(m_baza, k);
        k.post();
    } catch (const db::Error& e) {
        if (k.state() != db::State::Browse)
            k.cancel();
        BladTabeli(this, "Nie można dodać kontrahenta", e);
        return;
    }
    // After the append, the chooser opens positioned on the payee's name; its result is not used.
    TypPrzelewuChange();
    wybierzKontrahenta();
    if (TForm21* f = forms().Form21)
        f->exec();
}

bool TForm2::post()
{
    try {
        // m_zapisywanie is set only for the span of m_baza.post(), the one time KontekstWalidacji
        // yields controls. The guard restores it even when post throws.
        const Flaga f(m_zapisywanie);
        m_baza.post();
        return true;
    } catch (const db::Error& e) {
        BladTabeli(this, "Nie można zapisać pozycji", e);
        return false;
    }
}

bool TForm2::kwotaBledna()
{
    // Acts only while m_kwotaBledna is set; zaladujKwote clears it when it shows the stored
    // amount.
    if (!m_kwotaBledna)
        return false;
    const std::string t = tekst(DBEdit6);
    // e starts as Malformed, so a text that parses after all, or fails for any reason other than
    // range, gets the generic message. Only OutOfRange gets the locale's detailed text.
    Amount::ParseError e = Amount::ParseError::Malformed;
    if (!Amount::parse(t, &e) && e == Amount::ParseError::OutOfRange)
        blad(pl::amountError(t, e));
    else
        blad("B\xB3\xEA"
             "dna kwota przelewu");
    DBEdit6->setFocus(Qt::OtherFocusReason);
    return true;
}

void TForm2::ZapiszClick()
{
    // A row that did not post keeps the window open with what was typed.
    if (!zapisz())
        setProperty("ModalResult", 0);
}

bool TForm2::zapisz()
{
    if (kwotaBledna())
        return false;
    const QString tytul = DBEdit5->currentText();
    // A typed title that is not in the list is put first. Index -1 with the saved edit text grows
    // the list without changing what is shown, and m_ladowanie keeps this from counting as typing.
    if (!tytul.isEmpty() && DBEdit5->findText(tytul) < 0) {
        const Flaga f(m_ladowanie);
        DBEdit5->insertItem(0, tytul);
        DBEdit5->setCurrentIndex(-1);
        DBEdit5->setEditText(tytul);
    }
    // The check box reaches the row as T or N just before posting.
    ustawPole("Zapis", CheckZapis->isChecked() ? "T" : "N");
    // Outside Edit or Insert nothing is posted and the result is false.
    return stanEdycji() && post();
}

void TForm2::PoprzedniClick()
{
    przejdz(false);
}

void TForm2::NastepnyClick()
{
    przejdz(true);
}

void TForm2::przejdz(bool naprzod)
{
    // Moving between rows works only in edit mode, where Panel3 is shown. Taking the focus first
    // gives the field being left its FocusOut checks, which can rewrite its value, before the row
    // is posted.
    if (Panel3->isHidden() || !stanEdycji())
        return;
    TypPrzelewu->setFocus(Qt::OtherFocusReason);
    // With the button disabled, at the first or last row, no move is made but the window is still
    // prepared again.
    if ((naprzod ? Nastepny : Poprzedni)->isEnabled()) {
        // An amount the field could not take is not stored as the old one.
        if (kwotaBledna() || !post())
            return;
        if (naprzod)
            m_baza.next();
        else
            m_baza.prior();
        // The new current row goes straight into Edit, so the window stays in edit mode.
        m_baza.edit();
    }
    PrzygotujFormularzPrzelewu();
    poKlawiszu();
}

void TForm2::poKlawiszu()
{
    if (!isVisible())
        return;
    // A Zapis field other than N ticks the box; this never unticks it.
    if (tekstPola("Zapis") != "N")
        CheckZapis->setChecked(true);
    EtykietyIdentyfikatora();
    nawigacja();
}

void TForm2::blad(const std::string& tekst)
{
    msg::error(this, tekst);
}
