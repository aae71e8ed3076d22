// The entry window's edits bound to the current row: each keystroke stored in
// its field, the fields loaded back into the edits, the own accounts and
// references offered, and the controls the validation reads.
#include "windows/register/entry_window.h"

#include "core/tables.h"
#include "platform/codepage.h"
#include "windows/register/entry_window_internal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using entry_detail::Flaga;

// Each edit is recorded with its field so zaladuj can copy the field back into it later. Every
// text change the user makes is written to the field, but not while m_ladowanie is set: zaladuj
// sets it, so loading the edits never writes the loaded text back into the row.
void TForm2::powiaz(QLineEdit* e, const char* pole)
{
    m_wiazania.push_back({e, pole});
    // An edit never takes more than its field holds.
    e->setMaxLength(m_baza.field(pole).size());
    connect(e, &QLineEdit::textChanged, this, [this, p = std::string(pole)](const QString& s) {
        if (!m_ladowanie)
            ustawPole(p.c_str(), cp::w(s));
    });
}

// True only while the table is open and in Edit or Insert. Every write through ustawPole depends
// on this, so in Browse the edits change nothing that is stored.
bool TForm2::stanEdycji() const
{
    return m_baza.isOpen() && (m_baza.state() == db::State::Edit || m_baza.state() == db::State::Insert);
}

// Writes only when the stored text differs, so an edit that repeats the stored text leaves the
// field untouched.
void TForm2::ustawPole(const char* pole, const std::string& wartosc)
{
    if (!stanEdycji())
        return;
    db::Field f = m_baza.field(pole);
    if (f.asString() != wartosc)
        f.setAsString(wartosc);
}

// A closed table reads as an empty text for every field.
std::string TForm2::tekstPola(const char* pole) const
{
    if (!m_baza.isOpen())
        return {};
    return m_baza.field(pole).asString();
}

std::string TForm2::tekst(const QLineEdit* e) const
{
    return cp::w(e->text());
}

std::string TForm2::tekst(const QComboBox* c) const
{
    return cp::w(c->currentText());
}

int TForm2::typ() const
{
    return TypPrzelewu->currentIndex();
}

std::string TForm2::typWplaty() const
{
    // With no item chosen, any text typed into the combo is ignored and the payment type is empty.
    return TypWpl->currentIndex() < 0 ? std::string() : tekst(TypWpl);
}

// `pole` is an index into m_baza.fields(), or negative for all fields. Negative reloads every
// bound edit plus the amount, the own account and the Zapis box. An index reloads only the edits
// bound to that field's name, and the matching special control when the name is KO, Nr_r or Zapis.
void TForm2::zaladuj(int pole)
{
    if (!m_baza.isOpen())
        return;
    const Flaga f(m_ladowanie);
    const std::string nazwa = pole < 0 ? std::string() : m_baza.fields()[static_cast<size_t>(pole)].name;
    for (const auto& w : m_wiazania) {
        if (pole >= 0 && w.pole != nazwa)
            continue;
        const QString t = cp::q(m_baza.field(w.pole).asString());
        if (w.edit->text() != t)
            w.edit->setText(t);
    }
    if (pole < 0 || nazwa == "KO")
        zaladujKwote();
    if (pole < 0 || nazwa == "Nr_r")
        zaladujRachunekWlasny();
    if (pole < 0 || nazwa == "Zapis")
        CheckZapis->setChecked(m_baza.field("Zapis").asString() != "N");
}

void TForm2::zaladujKwote()
{
    const db::Field ko = m_baza.field("KO");
    // Keep the text being typed when it already means the stored amount.
    const auto biezaca = Amount::parse(tekst(DBEdit6));
    // A null amount keeps an empty edit. Otherwise a text that parses to the stored amount is left
    // as typed, so a differently written but equal amount is not replaced while the user types.
    if (ko.isNull() ? DBEdit6->text().isEmpty() : (biezaca && *biezaca == ko.asAmount()))
        return;
    DBEdit6->setText(cp::q(ko.asString()));
    // Once the stored text is shown again, the bad-amount mark that kwotaBledna checks no longer
    // applies.
    m_kwotaBledna = false;
}

void TForm2::zaladujRachunekWlasny()
{
    const db::Field nr = m_baza.field("Nr_r");
    // Items carry Nr_r as their data. A null or unlisted number gives index -1, so no account is
    // shown as chosen.
    const int i = nr.isNull() ? -1 : DBLookupComboBox1->findData(QVariant::fromValue<qlonglong>(nr.asInt()));
    DBLookupComboBox1->setCurrentIndex(i);
}

void TForm2::wypelnijRachunkiWlasne()
{
    const Flaga f(m_ladowanie);
    DBLookupComboBox1->clear();
    if (m_t.Rachunki.isOpen()) {
        m_t.Rachunki.scan(1, [this](const db::Row& r) {
            DBLookupComboBox1->addItem(cp::q(r.asString("Opis")), QVariant::fromValue<qlonglong>(r.asInt("Nr_r")));
            return true;
        });
    }
    if (m_baza.isOpen())
        zaladujRachunekWlasny();
}

void TForm2::UstawReferencjeWlasne(const std::string& rf)
{
    const Flaga f(m_ladowanie);
    // The typed text is saved before the list is cleared and then put back, so a new list keeps
    // what the user entered. Index -1 keeps the added reference from being selected over that
    // text.
    const QString t = DBComboBox1->currentText();
    DBComboBox1->clear();
    if (!rf.empty())
        DBComboBox1->addItem(cp::q(rf));
    DBComboBox1->setCurrentIndex(-1);
    DBComboBox1->setEditText(t);
}

std::optional<EntryContext> TForm2::KontekstWalidacji() const
{
    // Yields controls only while post() is running and the window is visible. Validation triggered
    // by a post made anywhere else therefore sees no window controls.
    if (!m_zapisywanie || !isVisible())
        return std::nullopt;
    EntryContext c;
    c.TypPrzelewu = TypPrzelewu->currentIndex();
    c.TytPlatn = TytPlatn->currentIndex();
    c.OKRok = tekst(OKRok);
    c.OKTyp = tekst(OKTyp);
    c.OKre1 = tekst(OKre1);
    c.OKre2 = tekst(OKre2);
    c.NIP = tekst(NIP);
    // A combo with no chosen item leaves its member unset; its typed text is not passed on.
    if (TypDokum->currentIndex() >= 0)
        c.TypDokum = tekst(TypDokum);
    c.NrDokum = tekst(NrDokum);
    if (TypWpl->currentIndex() >= 0)
        c.TypWpl = tekst(TypWpl);
    if (DBLookupComboBox1->currentIndex() >= 0)
        c.Nr_r = static_cast<int>(DBLookupComboBox1->currentData().toLongLong());
    return c;
}
