// The entry window's keys and leaving fields: Page Up and Page Down, the
// characters each field lets in, and the checks when a field is left.
#include "windows/register/entry_window.h"

#include "core/app_state.h"
#include "core/entry_logic.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "windows/register/entry_window_internal.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

using entry_detail::Flaga;

using wpis::Filtr;

bool TForm2::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Page Up and Page Down without modifiers act as Poprzedni and Nastepny and are consumed.
        // Any other key may be swallowed by filtruj.
        if ((k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown) && k->modifiers() == Qt::NoModifier
            && !Panel3->isHidden() && stanEdycji()) {
            przejdz(k->key() == Qt::Key_PageDown);
            return true;
        }
        if (filtruj(o, k))
            return true;
        break;
    }
    // Every key release re-ticks Zapis, rebuilds the identifier labels and refreshes the
    // navigation buttons.
    case QEvent::KeyRelease:
        poKlawiszu();
        break;
    case QEvent::FocusOut:
        // FocusOut runs the leaving checks only when wyjscieWazne allows it.
        if (wyjscieWazne(static_cast<QFocusEvent*>(e)))
            wyjscie(o);
        break;
    case QEvent::MouseButtonDblClick:
        // A double click on the payee name opens the counterparty chooser as the button does.
        if (o == DBEdit1) {
            SpeedButton1Click();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(o, e);
}

bool TForm2::filtruj(QObject* o, QKeyEvent* k)
{
    const QString s = k->text();
    // Keys that produce no text, such as arrows, are never filtered.
    if (s.isEmpty())
        return false;
    Filtr f;
    QLineEdit* le = nullptr;
    // Each control maps to a filter kind and to the line edit whose text and selection the filter
    // judges. Any other object lets the key through.
    if (o == DBEdit1 || o == DBEdit7 || o == DBEdit3 || o == NIP || o == NrDokum) {
        f = Filtr::Wspolny;
        le = static_cast<QLineEdit*>(o);
    } else if (o == DBEdit5) {
        f = typ() == wpis::kUS ? Filtr::TytulUS : Filtr::Wspolny;
        le = DBEdit5->lineEdit();
    } else if (o == DBComboBox1 || o == Deklaracja1) {
        f = Filtr::Wspolny;
        le = static_cast<QComboBox*>(o)->lineEdit();
    } else if (o == DBEdit4) {
        f = Filtr::Rachunek;
        le = DBEdit4;
    } else if (o == SYmbol) {
        f = Filtr::Symbol;
        le = SYmbol;
    } else if (o == DBEdit6) {
        f = Filtr::Kwota;
        le = DBEdit6;
    } else if (o == Deklaracja) {
        f = Filtr::Deklaracja;
        le = Deklaracja;
    } else if (o == OKRok) {
        f = Filtr::Rok;
        le = OKRok->lineEdit();
    } else {
        return false;
    }
    // The state is taken before the key takes effect, so each character is judged against the
    // text, cursor and selection as they stand.
    const wpis::StanEdycji stan{tekst(le), le->cursorPosition(), le->selectionStart(),
                                static_cast<int>(le->selectedText().size())};
    for (const QChar ch : s) {
        const std::string b = cp::w(QString(ch));
        // A character the bank's code page lacks would arrive as '?'.
        if (b.size() != 1 || (b[0] == '?' && ch != QLatin1Char('?')))
            return true;
        // Any rejected character drops the whole key text, as does one that encodes to more than
        // one byte.
        if (!wpis::PrzepuscZnak(f, static_cast<unsigned char>(b[0]), stan))
            return true;
    }
    return false;
}

bool TForm2::wyjscieWazne(QFocusEvent* f) const
{
    // m_sprawdzanie is set by wyjscie, so focus lost to a message box raised by a check does not
    // start a nested check.
    if (m_sprawdzanie || !isVisible())
        return false;
    // Focus lost to another window, a popup or our own message box.
    if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
        return false;
    // Only a move to a widget of this same window counts. Focus that goes nowhere or to another
    // window triggers no check.
    const QWidget* nowy = QApplication::focusWidget();
    return nowy && nowy->window() == this;
}

void TForm2::wyjscie(QObject* o)
{
    const Flaga f(m_sprawdzanie);
    if (o == DBEdit1) {
        // A name recognised as a tax office, on an order that is not a tax-office order, gets a
        // hint.
        if (typ() != wpis::kUS && wpis::NazwaUrzeduSkarbowego(tekst(DBEdit1)))
            msg::info(this, wpis::HintUrzeduSkarbowego());
    } else if (o == DBEdit4) {
        const std::string id = tekst(DBEdit4);
        // The account is rewritten only when formatting changes it. A read-only account, as for
        // ZUS, skips the error check.
        const std::string sformatowany = wpis::FormatRachunku(id);
        if (sformatowany != id)
            ustawPole("ID", sformatowany);
        if (!DBEdit4->isReadOnly())
            if (const auto b = wpis::BladRachunku(tekst(DBEdit4), app().WymaganyNRB))
                blad(*b);
    } else if (o == Deklaracja) {
        // An additional fee's period may stay empty; one typed in is checked as any other.
        const std::string okres = tekst(Deklaracja);
        // A period that is typed in is always checked, and an empty one only when the field is
        // required.
        if (!okres.empty() || wpis::PoleWymagane("Deklaracja", typ(), typWplaty()))
            for (const auto& b : wpis::BledyDeklaracji(okres))
                blad(b);
    } else if (o == Deklaracja1) {
        if (TypWpl->currentIndex() >= 0)
            if (const auto b = wpis::BladNumeruDeklaracji(tekst(Deklaracja1), wpis::TypSM(typWplaty())))
                blad(*b);
    } else if (o == DBEdit2) {
        // Leaving D3 under the SM type empties it again.
        if (wpis::TypSM(typWplaty()))
            ustawPole("D3", "");
    } else if (o == NIP) {
        if (const auto b = wpis::BladNIP(tekst(NIP)))
            blad(*b);
    } else if (o == NrDokum) {
        if (!NrDokum->isReadOnly() && TypDokum->currentIndex() >= 0)
            if (const auto b = wpis::BladNumeruDokumentu(tekst(TypDokum), tekst(NrDokum)))
                blad(*b);
    } else if (o == SYmbol) {
        // The symbol is cleaned and stored each time the field is left.
        ustawPole("SY", wpis::OczyscSymbol(tekst(SYmbol)));
    }
}
