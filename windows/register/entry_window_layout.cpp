// The entry window prepared for its row: edit or insert, the layout of each
// kind of order with its required fields drawn light red, the period and
// declaration lists, the navigation, and the window's showing and closing.
#include "windows/register/entry_window.h"

#include "core/app_state.h"
#include "core/entry_logic.h"
#include "core/settings_file.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "widgets/toolbar_button.h"
#include "windows/register/entry_window_internal.h"
#include "windows/register/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

using entry_detail::Flaga;
using entry_detail::pozycje;

namespace {

// The settings window's values this window reads, as its controls hold them.
struct UstawieniaWpisu
{
    // Index into TypPrzelewu for a new row; PrzygotujFormularzPrzelewu uses it only within 0 to 3
    // and falls back to 0 otherwise.
    int domyslnyTyp = 0;
    // When true, uklad shows the own-reference panel.
    bool referencje = false; // "Zapisuj do pliku w formacie 1-1 (Wn-Ma)"
};
// Read afresh on each preparation, so a changed setting shows the next time the window opens.
UstawieniaWpisu ustawieniaWpisu()
{
    const TUstawienia u = BiezaceUstawienia();
    return {u.TypPrzelewu, u.ParamiWNMA};
}

// Rebuilds a combo's list and keeps its index when the new list has it.
void przebudujListe(QComboBox* c, const std::vector<std::string>& v)
{
    const int i = c->currentIndex();
    // Signals are blocked, so the combo's handlers do not run. For example, index 3 survives a new
    // list of four or more items and becomes -1 with three or fewer; -1 stays -1.
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(pozycje(v));
    c->setCurrentIndex(i < c->count() ? i : -1);
}

// Picks the first item whose first code-page byte equals the stored letter. For example, a stored
// "T" picks the first item beginning with T, while an empty letter or no match gives -1.
int pozycjaNaLitere(const QComboBox* c, const std::string& litera)
{
    if (litera.empty())
        return -1;
    for (int i = 0; i < c->count(); ++i)
        if (cp::w(c->itemText(i)).substr(0, 1) == litera)
            return i;
    return -1;
}

const QColor kWymagane(255, 221, 221); // $DDDDFF
const QColor kOpcjonalne(255, 255, 255);
const QColor kWymaganaLista(255, 188, 188);

} // namespace

int TForm2::Pokaz(QWidget* nad)
{
    PrzygotujFormularzPrzelewu();
    if (nad) {
        const QRect g = nad->frameGeometry();
        // Centres on `nad`'s frame: a frame at left 100 and 800 wide, with this window 630 wide,
        // gives x = 100 + 400 − 315 = 185.
        move(g.left() + g.width() / 2 - width() / 2, g.top() + g.height() / 2 - height() / 2);
    }
    return exec();
}

void TForm2::PrzygotujFormularzPrzelewu()
{
    // The order matters: settings first, then the account list, then every field loaded, then the
    // period controls reset, and only then the setup for the row's state.
    const UstawieniaWpisu u = ustawieniaWpisu();
    m_domyslnyTyp = u.domyslnyTyp;
    m_referencje = u.referencje;
    wypelnijRachunkiWlasne();
    zaladuj(-1);

    {
        // The period controls are emptied, and the two number combos hidden, before the
        // state-specific code fills them.
        const Flaga f(m_ladowanie);
        OKRok->clear();
        OKRok->addItems(pozycje(wpis::LataOkresu(clk::today())));
        OKRok->setCurrentIndex(-1);
        OKRok->setEditText(QString());
        OKTyp->setCurrentIndex(-1);
        OKre1->clear();
        OKre2->clear();
        OKre1->hide();
        OKre2->hide();
    }

    // A closed table counts as Inactive and gets neither branch, only the KVD type and the labels.
    const db::State s = m_baza.isOpen() ? m_baza.state() : db::State::Inactive;
    if (s == db::State::Edit) {
        setWindowTitle(QStringLiteral("Edycja"));
        Panel3->show();
        CheckZapis->setChecked(tekstPola("Zapis") != "N");
        zaladujRachunekWlasny();
        const db::Field so = m_baza.field("SO");
        // A nonzero SO code chooses the type. ZS set to T then forces ZUS over it.
        if (!so.isNull() && so.asInt() != 0) {
            const int t = wpis::TypZKodu(static_cast<int>(so.asInt()));
            if (t >= 0)
                TypPrzelewu->setCurrentIndex(t);
        }
        if (tekstPola("ZS") == "T")
            TypPrzelewu->setCurrentIndex(wpis::kZUS);
        // The identifier items of this row's type, before TD picks one.
        przebudujListe(TypDokum, wpis::PozycjeTypuDokumentu(typ() != wpis::kUS, app().OpcjaNUSP));
        TytPlatn->setCurrentIndex(wpis::TytulZRachunku(tekstPola("ID")));
        TypDokum->setCurrentIndex(pozycjaNaLitere(TypDokum, tekstPola("TD")));
        TypWpl->setCurrentIndex(pozycjaNaLitere(TypWpl, tekstPola("TW")));
        ListaNumerowDeklaracji();
        const std::string ok = tekstPola("OK");
        // The OK code is split by position: a 7-character code ABCDEFG gives year AB, type C and
        // numbers DE and FG. A 3-character code leaves both numbers empty.
        auto czesc = [&ok](size_t od, size_t ile) { return od < ok.size() ? ok.substr(od, ile) : std::string(); };
        {
            const Flaga f(m_ladowanie);
            OKRok->setEditText(cp::q(czesc(0, 2)));
        }
        OKTyp->setCurrentIndex(OKTyp->findText(cp::q(czesc(2, 1))));
        // OKTypChange must run before the two numbers are chosen, because it rebuilds their lists
        // for the period type.
        OKTypChange();
        OKre1->setCurrentIndex(OKre1->findText(cp::q(czesc(3, 2))));
        OKre2->setCurrentIndex(OKre2->findText(cp::q(czesc(5, 2))));
        if (!ok.empty())
            ustawOK();
    } else if (s == db::State::Insert) {
        setWindowTitle(QStringLiteral("Dodaj nową pozycję"));
        // A new row starts with empty payee, account, title and amount, and with the default type.
        for (const char* p : {"NA", "PT", "ID", "TO", "KO", "UL"})
            ustawPole(p, "");
        TypPrzelewu->setCurrentIndex(m_domyslnyTyp >= 0 && m_domyslnyTyp < 4 ? m_domyslnyTyp : 0);
        Panel3->hide();
        CheckZapis->setChecked(true);
        // The own account comes from the main window's chooser only when that callback is set and
        // returns a key.
        if (const auto nr = rachunekGlowny ? rachunekGlowny() : std::nullopt)
            m_baza.field("Nr_r").setAsInt(*nr);
        TytPlatn->setCurrentIndex(-1);
        TypDokum->setCurrentIndex(-1);
        TypWpl->setCurrentIndex(-1);
        OKTyp->setCurrentIndex(-1);
        for (const char* p : {"NP", "ND", "D1", "D2", "SY"})
            ustawPole(p, "");
        OKre1->clear();
        OKre2->clear();
        OKre1->hide();
        OKre2->hide();
    }
    // OpcjaKVD forces the Przelew type whatever the row's state.
    if (app().OpcjaKVD)
        TypPrzelewu->setCurrentIndex(wpis::kPrzelew);
    EtykietyIdentyfikatora();
}

void TForm2::UstawTypZKodu()
{
    // The type is taken from SO first, then labels and the grid are refreshed, then the whole
    // window is prepared.
    if (m_baza.isOpen()) {
        const db::Field so = m_baza.field("SO");
        const int t = so.isNull() ? -1 : wpis::TypZKodu(static_cast<int>(so.asInt()));
        if (t >= 0)
            TypPrzelewu->setCurrentIndex(t);
    }
    EtykietyIdentyfikatora();
    if (odswiezSiatke)
        odswiezSiatke();
    PrzygotujFormularzPrzelewu();
}

void TForm2::EtykietyIdentyfikatora()
{
    // `zus` here is true for every type but US.
    const bool zus = typ() != wpis::kUS;
    przebudujListe(TypDokum, wpis::PozycjeTypuDokumentu(zus, app().OpcjaNUSP));
    const auto e = wpis::EtykietyDokumentu(zus);
    LabelTypDokum->setText(cp::q(e.typ));
    LabelNrDokum->setText(cp::q(e.numer));
    uklad();
}

void TForm2::UkladPol()
{
    uklad();
}

void TForm2::UkladFormularza()
{
    uklad();
}

void TForm2::kolor(QWidget* w, bool wymagane)
{
    const QColor& c = wymagane ? kWymagane : kOpcjonalne;
    // An unchanged colour returns early, so the palette is not rebuilt on each layout pass.
    if (w->palette().color(QPalette::Base) == c)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    // A drop-down list without an edit is painted as a button, whose shading
    // pales its colour: a deeper red shows as the fields' light red.
    if (const auto* lista = qobject_cast<QComboBox*>(w); lista && !lista->isEditable())
        p.setColor(QPalette::Button, wymagane ? kWymaganaLista : kOpcjonalne);
    w->setPalette(p);
}

void TForm2::uklad()
{
    const int t = typ();
    const bool zus = t == wpis::kZUS;
    const bool us = t == wpis::kUS;
    // The lower panel appears only while editing, and only for ZUS or US orders.
    Panel2->setVisible(stanEdycji() && (zus || us));

    m_wierszTytPlatn->setVisible(zus);
    m_wierszNIP->setVisible(zus);
    m_wierszTypWpl->setVisible(zus);
    m_wierszDeklaracja->setVisible(zus);
    m_wierszDeklaracja1->setVisible(zus);
    m_wierszDBEdit2->setVisible(zus);
    m_wierszSYmbol->setVisible(us);
    m_wierszOkres->setVisible(us);
    // A tax-office order starts the lower panel with the identifier type.
    const int miejsce = us ? 0 : 2;
    // The row is moved only when it is not already in place.
    if (m_dolny->indexOf(m_wierszTypDokum) != miejsce) {
        m_dolny->removeWidget(m_wierszTypDokum);
        m_dolny->insertWidget(miejsce, m_wierszTypDokum);
    }

    m_wierszUL->setVisible(!zus);
    m_wierszPT->setVisible(!zus);
    m_wierszTO->setVisible(!zus);
    Panel_RF->setVisible(m_referencje);

    // For ZUS the account comes from the payment title and cannot be typed.
    DBEdit4->setReadOnly(zus);
    DBEdit4->setFocusPolicy(zus ? Qt::ClickFocus : Qt::StrongFocus);
    NrDokum->setReadOnly(TypDokum->currentIndex() < 0);
    DBEdit2->setReadOnly(wpis::TypSM(typWplaty()));

    const std::string tw = typWplaty();
    const std::string td = TypDokum->currentIndex() < 0 ? std::string() : tekst(TypDokum);
    // Each control's objectName, together with the type, payment type and identifier type, decides
    // whether it is drawn as required.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit6,     DBLookupComboBox1,
                                                      DBEdit4, DBEdit5,     DBEdit7,
                                                      DBEdit3, TypPrzelewu, TytPlatn,
                                                      TypWpl,  NIP,         TypDokum,
                                                      NrDokum, Deklaracja,  Deklaracja1,
                                                      DBEdit2, SYmbol,      OKRok,
                                                      OKTyp,   OKre1,       OKre2})
        kolor(w, wpis::PoleWymagane(cp::w(w->objectName()), t, tw, td));

    // For US the period lists are rebuilt and OK is rewritten from the controls.
    if (us)
        OKTypChange();
}

void TForm2::OKTypChange()
{
    const auto p = wpis::PodzialDlaTypu(tekst(OKTyp));
    auto odswiez = [](QComboBox* c, int n) {
        przebudujListe(c, wpis::DwucyfroweDo(n));
        // A number the period type does not use keeps no value.
        c->setVisible(n > 0);
    };
    // Each number combo gets a list sized by the period type and is hidden when the type uses no
    // number.
    odswiez(OKre1, p.numery);
    odswiez(OKre2, p.miesiace);
    OKTyp->setToolTip(cp::q(p.podpowiedz));
    ustawOK();
}

void TForm2::ustawOK()
{
    // OK is always rebuilt from all four period controls at once.
    ustawPole("OK", wpis::KodOkresu(tekst(OKRok), tekst(OKTyp), tekst(OKre1), tekst(OKre2)));
}

void TForm2::ListaNumerowDeklaracji()
{
    const bool sm = wpis::TypSM(typWplaty());
    {
        const Flaga f(m_ladowanie);
        // The typed number survives the rebuilt list.
        const QString t = Deklaracja1->currentText();
        Deklaracja1->clear();
        Deklaracja1->addItems(pozycje(wpis::NumeryDeklaracji(sm)));
        Deklaracja1->setCurrentIndex(-1);
        Deklaracja1->setEditText(t);
    }
    // Only an order with a payment type gets the default number.
    if (!sm && TypWpl->currentIndex() >= 0 && tekstPola("D2").empty())
        ustawPole("D2", "01");
    // The number stays typeable whatever the list holds.
    Deklaracja1->lineEdit()->setReadOnly(false);
}

void TForm2::DomyslnaDeklaracja()
{
    if (TypWpl->currentIndex() < 0)
        return;
    ListaNumerowDeklaracji();
    const std::string d1 = tekstPola("D1");
    if (d1.empty() || d1 == "000000")
        ustawPole("D1", wpis::DomyslnyOkres(clk::today()));
}

void TForm2::DomyslnyOkresDeklaracji()
{
    // Reads the edit, not the field, so a period already shown is never replaced.
    if (Deklaracja->text().isEmpty())
        ustawPole("D1", wpis::DomyslnyOkres(clk::today()));
}

void TForm2::nawigacja()
{
    // recNo counts from 1: at row 1 of 3, Nastepny is enabled and Poprzedni is not. An empty or
    // closed table disables both.
    const bool ok = m_baza.isOpen() && !m_baza.isEmpty();
    Nastepny->setEnabled(ok && m_baza.recNo() < m_baza.recordCount());
    Poprzedni->setEnabled(ok && m_baza.recNo() > 1);
}

void TForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows, such as restoring from minimised, skip the setup.
    if (e->spontaneous())
        return;
    const bool pa = app().OpcjaPA;
    LabelParam->setVisible(pa);
    PARAM->setVisible(pa);
    const bool kvd = app().OpcjaKVD;
    LabelPS->setVisible(kvd);
    PSp->setVisible(kvd);
    if (kvd) {
        TypPrzelewu->setCurrentIndex(wpis::kPrzelew);
        TypPrzelewu->setEnabled(false);
        SpeedButton1->setText(QStringLiteral("Nazwa &PS"));
        LabelRachunek->setText(QStringLiteral("Numer rachunku PS"));
        LabelRachWl->setText(QStringLiteral("Nazwa odbiorcy"));
    }
    // Insert is noted before UstawTypZKodu prepares the window again.
    const bool wstawianie = m_baza.isOpen() && m_baza.state() == db::State::Insert;
    UstawTypZKodu();
    if (wstawianie)
        DomyslnyOkresDeklaracji();
    nawigacja();
    Deklaracja1->lineEdit()->setReadOnly(false);
    UkladPol();
    DomyslnaDeklaracja();
    UkladFormularza();
    DomyslnyOkresDeklaracji();
    (wstawianie ? static_cast<QWidget*>(DBLookupComboBox1) : DBEdit6)->setFocus(Qt::OtherFocusReason);
}

void TForm2::done(int r)
{
    // After a successful post the table is in Browse, so nothing is cancelled. Any other close
    // drops the pending edit or insert.
    QDialog::done(r);
    // Leaving without a successful Zapisz drops what was typed.
    if (stanEdycji())
        m_baza.cancel();
}
