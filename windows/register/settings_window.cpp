/*
 * A modal settings dialog for the ordering party's details, its own accounts and the defaults for
 * new orders and bank files, bound to the own-accounts table. The constructor builds the visible
 * rows, a grid with navigation and edit buttons for the accounts, and hidden fields that other
 * windows fill through the Ustaw setters. Ustawienia and UstawUstawienia convert between the
 * controls and a TUstawienia. Each showing takes a snapshot and unfilters the orders table with
 * its controls disabled. done puts back the snapshot unless Zapisz closed the window, cancels an
 * unposted account and restores the orders filter. The free functions load, save and change the
 * settings through the dialog when it exists, and through the file alone otherwise.
 */
#include "windows/register/settings_window.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "core/install.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "update/self_update.h"
#include "widgets/toolbar_button.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/cell_painter.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/yes_no_window.h"
#include "windows/table_errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The modal results of Zapisz and Anuluj; done compares with kZapisano to decide whether to roll
// back what was typed.
constexpr int kZapisano = 1;
constexpr int kAnulowano = 2;

// Names the widget and hands it back, so creating and naming fit in one expression.
template <class T> T* nazwany(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The maximum length keeps typed text within the size of the setting it fills.
QLineEdit* pole(QWidget* parent, const char* name, int maks)
{
    auto* e = nazwany(new QLineEdit(parent), name);
    e->setMaxLength(maks);
    return e;
}

QComboBox* lista(QWidget* parent, const char* name, const QStringList& pozycje)
{
    auto* c = nazwany(new QComboBox(parent), name);
    c->addItems(pozycje);
    return c;
}

// A stored index outside the list, such as -1 or 5 for a four-item list, falls back to item 0.
void ustawIndeks(QComboBox* c, int i)
{
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
}

// The main window is found by its object name among the top-level widgets; it parents the delete
// question, and null is returned when it is missing.
QWidget* oknoGlowne()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form1"))
            return w;
    return nullptr;
}

// The text shown when an account about to be deleted is still named by orders.
const char* const kPowiazanePozycje
    = "Nie mo\xBFna usun\xB9\xE6! Istniej\xB9 powi\xB9zane pozycje w bazie g\xB3\xF3wnej.";

} // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Ustawienia - Portalo off-line"));
    setModal(true);

    // The builders fill grid rows 0 to 12 in turn, and zbudujUkryte adds controls that stay
    // hidden.
    auto* l = new QGridLayout(this);
    zbudujDaneZleceniodawcy(l);
    zbudujRachunki(l);
    zbudujDomyslne(l);
    zbudujUkryte();

    // The three visible address edits and the grid get the key filter. The viewport filter sees
    // cell editors as the grid creates them and gives them the same filter.
    filtrujKlawisze(Edit1);
    filtrujKlawisze(Edit4);
    filtrujKlawisze(Edit5);
    filtrujKlawisze(DBGrid1);
    DBGrid1->viewport()->installEventFilter(this);

    // Every text change re-checks whether Zapisz may be pressed.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        connect(e, &QLineEdit::textChanged, this, [this] { WymaganePola(); });
    // Combo handlers run on the user's choice only, never when code sets them.
    connect(TypPrzelewu, &QComboBox::activated, this, [this] { WymaganePola(); });
    connect(TypPliku, &QComboBox::activated, this, &TForm4::TypPlikuChange);
    connect(RodzajWydruk, &QCheckBox::toggled, this, &TForm4::RodzajWydrukClick);

    // Default settings give every control a value before a file is read.
    UstawUstawienia(TUstawienia{});
    // Called directly because no toggle has fired yet to show or hide TytulNaWydruku.
    RodzajWydrukClick();
    RachunkiStan(db::State::Browse);
    // No fixed minimum: the layout's own keeps every text whole whatever
    // the check boxes show.
    resize(std::max(680, sizeHint().width()), sizeHint().height());

    // Without tables, WymaganePola finds no accounts and disables Zapisz.
    forms().Form4 = this;
    if (tabele())
        PodlaczTabele(*tabele());
    else
        WymaganePola();
}

// The handles returned by the table's on-change calls go first, so no table callback reaches this
// window while it is destroyed; then the grid lets go of the table.
TForm4::~TForm4()
{
    m_stanRach.reset();
    m_daneRach.reset();
    m_widokRach.reset();
    if (DBGrid1)
        DBGrid1->setTable(nullptr);
}

void TForm4::zbudujDaneZleceniodawcy(QGridLayout* l)
{
    // The edits span columns 1 to 3 of rows 0 to 2.
    LabelNazwa = nazwany(new QLabel(QStringLiteral("Nazwa zleceniodawcy"), this), "LabelNazwa");
    Edit1 = pole(this, "Edit1", MaksEdit1);
    Edit4 = pole(this, "Edit4", MaksEdit4);
    Edit5 = pole(this, "Edit5", MaksEdit5);
    LabelNazwa->setBuddy(Edit1);
    l->addWidget(LabelNazwa, 0, 0);
    l->addWidget(Edit1, 0, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Ulica i numer lokalu"), this), 1, 0);
    l->addWidget(Edit4, 1, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("Kod i nazwa miejscowości"), this), 2, 0);
    l->addWidget(Edit5, 2, 1, 1, 3);
}

void TForm4::zbudujRachunki(QGridLayout* l)
{
    LabelRachunki = nazwany(new QLabel(QStringLiteral("Rachunki zleceniodawcy"), this), "LabelRachunki");
    l->addWidget(LabelRachunki, 3, 0, 1, 4);

    DBGrid1 = nazwany(new TCheckDBGrid(this), "DBGrid1");
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    TCheckColumn opis("Opis", QString(), 160);
    // A whole account number shows in the fonts of this system.
    TCheckColumn nrRach("Nr_rach", QStringLiteral("Numer rachunku"),
                        SzerokoscKolumny(DBGrid1, 210, QStringLiteral("Numer rachunku"),
                                         QStringLiteral("00 0000 0000 0000 0000 0000 0000")));
    TCheckColumn zapis("Zapis", QStringLiteral("Zapis do pliku"), 95);
    // A check-box column that stores "T" when ticked and "N" when cleared in the Zapis field.
    zapis.Check = true;
    zapis.ValueChecked = "T";
    zapis.ValueUnchecked = "N";
    TCheckColumn pa("PA", QStringLiteral("Parametr"), 60);
    TCheckColumn rf("RF", QStringLiteral("Referencje własne"), 130);
    DBGrid1->setColumns({opis, nrRach, zapis, pa, rf});
    // The titles need their line whatever height the model's size hints give.
    DBGrid1->horizontalHeader()->setMinimumHeight(DBGrid1->fontMetrics().height() + 8);
    connect(DBGrid1, &TCheckDBGrid::toggleFailed, this,
            [this](const QString& tekst) { msg::show(this, tekst, msg::Kind::Error, msg::Buttons::Ok); });
    l->addWidget(DBGrid1, 4, 0, 1, 4);

    auto przycisk = [](QWidget* rodzic, const char* name, const QString& tekst) {
        auto* b = PrzyciskDialogu(rodzic, name, tekst);
        rodzic->layout()->addWidget(b);
        return b;
    };
    auto strzalka = [](QWidget* rodzic, const char* name, obrazki::Strona ktora) {
        auto* b = nazwany(new TToolbarButton(rodzic), name);
        b->setFixedSize(25, 25);
        b->setGlyph(obrazki::strona(ktora));
        b->setNumGlyphs(2);
        rodzic->layout()->addWidget(b);
        return b;
    };
    // ramka gives each frame its horizontal layout, which przycisk and strzalka then use through
    // rodzic->layout().
    auto ramka = [this](const char* name) {
        auto* f = nazwany(new QFrame(this), name);
        f->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(f);
        h->setContentsMargins(2, 2, 2, 2);
        h->setSpacing(2);
        return f;
    };
    RamkaNawigacji = ramka("RamkaNawigacji");
    Pierwszy = strzalka(RamkaNawigacji, "Pierwszy", obrazki::Strona::Pierwsza);
    Poprzedni = strzalka(RamkaNawigacji, "Poprzedni", obrazki::Strona::Poprzednia);
    Nastepny = strzalka(RamkaNawigacji, "Nastepny", obrazki::Strona::Nastepna);
    Ostatni = strzalka(RamkaNawigacji, "Ostatni", obrazki::Strona::Ostatnia);
    RamkaPrzegladania = ramka("RamkaPrzegladania");
    Dodaj = przycisk(RamkaPrzegladania, "Dodaj", QStringLiteral("Dodaj"));
    Modyfikuj = przycisk(RamkaPrzegladania, "Modyfikuj", QStringLiteral("Modyfikuj"));
    Usun = przycisk(RamkaPrzegladania, "Usun", QStringLiteral("Usuń"));
    RamkaEdycji = ramka("RamkaEdycji");
    Akceptuj = przycisk(RamkaEdycji, "Akceptuj", QStringLiteral("Akceptuj"));
    Porzuc = przycisk(RamkaEdycji, "Porzuc", QStringLiteral("Porzuć"));

    // ruch turns a db::Table move member into a click handler; it runs through naRachunkach, so a
    // closed table is skipped and a thrown error becomes a message.
    const auto ruch = [this](void (db::Table::*r)()) {
        return [this, r] { naRachunkach("Nie odczytano pozycji", [r](db::Table& t) { (t.*r)(); }); };
    };
    connect(Pierwszy, &TToolbarButton::clicked, this, ruch(&db::Table::first));
    connect(Poprzedni, &TToolbarButton::clicked, this, ruch(&db::Table::prior));
    connect(Nastepny, &TToolbarButton::clicked, this, ruch(&db::Table::next));
    connect(Ostatni, &TToolbarButton::clicked, this, ruch(&db::Table::last));
    connect(Dodaj, &TToolbarButton::clicked, this,
            [this] { naRachunkach("Nie dodano pozycji", [](db::Table& t) { t.append(); }); });
    connect(Modyfikuj, &TToolbarButton::clicked, this,
            [this] { naRachunkach("Nie zmieniono pozycji", [](db::Table& t) { t.edit(); }); });
    connect(Akceptuj, &TToolbarButton::clicked, this,
            [this] { naRachunkach("Nie zapisano pozycji", [](db::Table& t) { t.post(); }); });
    connect(Porzuc, &TToolbarButton::clicked, this,
            [this] { naRachunkach("Nie odczytano pozycji", [](db::Table& t) { t.cancel(); }); });
    connect(Usun, &TToolbarButton::clicked, this, &TForm4::UsunClick);

    // The browse and edit frames share this row; RachunkiStan shows one of them at a time.
    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(RamkaNawigacji);
    przyciski->addWidget(RamkaPrzegladania);
    przyciski->addWidget(RamkaEdycji);
    przyciski->addStretch();
    l->addLayout(przyciski, 5, 0, 1, 4);
}

void TForm4::zbudujDomyslne(QGridLayout* l)
{
    // The item order is the stored TypPrzelewu index.
    TypPrzelewu = lista(this, "TypPrzelewu",
                        {QStringLiteral("Przelew"), QStringLiteral("Wynagrodzenie"), QStringLiteral("Składka ZUS"),
                         QStringLiteral("Przelew na Urząd Skarbowy")});
    l->addWidget(new QLabel(QStringLiteral("Domyślny typ operacji dla nowej operacji"), this), 6, 0);
    l->addWidget(TypPrzelewu, 6, 1, 1, 3);

    // Item 0 is QVTX, the only file type for which TypPlikuChange shows the 1-1 option.
    TypPliku = lista(this, "TypPliku",
                     {QStringLiteral("QVTX (interfejs transakcyjny)"), QStringLiteral("ELIXIR (Portalo)")});
    l->addWidget(new QLabel(QStringLiteral("Typ pliku"), this), 7, 0);
    l->addWidget(TypPliku, 7, 1, 1, 3);

    ParamiWNMA = nazwany(new QCheckBox(QStringLiteral("Zapisuj do pliku w formacie 1-1 (Wn-Ma)"), this), "ParamiWNMA");
    ParamiWNMA->setToolTip(QStringLiteral("Nie dotyczy przelewów na ZUS i US"));
    l->addWidget(ParamiWNMA, 8, 0, 1, 4);
    RodzajWydruk = nazwany(new QCheckBox(QStringLiteral("Prosty wydruk tekstowy"), this), "RodzajWydruk");
    l->addWidget(RodzajWydruk, 9, 0, 1, 2);
    TytulNaWydruku = nazwany(new QCheckBox(QStringLiteral("Tytuł dla poszczególnych operacji na wydruku"), this),
                             "TytulNaWydruku");
    l->addWidget(TytulNaWydruku, 9, 2, 1, 2);
    StartMenu = nazwany(new QCheckBox(QStringLiteral("Pokaż menu po uruchomieniu"), this), "StartMenu");
    l->addWidget(StartMenu, 10, 0, 1, 4);

    CBDopTytWynagr
        = nazwany(new QCheckBox(QStringLiteral("Wstaw na początek tytułu operacji"), this), "CBDopTytWynagr");
    CBBDopTytWynagr = lista(this, "CBBDopTytWynagr", {QStringLiteral("Wynagrodzenie"), QStringLiteral("Pobory")});
    l->addWidget(CBDopTytWynagr, 11, 0);
    l->addWidget(CBBDopTytWynagr, 11, 1);
    l->addWidget(new QLabel(QStringLiteral("(dotyczy typu operacji: WYNAGRODZENIE)"), this), 11, 2, 1, 2);

    NaprawBDE = PrzyciskDialogu(this, "NaprawBDE", QStringLiteral("Napraw BDE"));
    Zapisz = PrzyciskDialogu(this, "Zapisz", QStringLiteral("&Zapisz  "));
    Zapisz->setModalResult(kZapisano);
    Anuluj = PrzyciskDialogu(this, "Anuluj", QStringLiteral("Anuluj"), KolorPrzycisku::Czerwony);
    Anuluj->setModalResult(kAnulowano);
    // Escape clicks it, so nothing typed since the window opened is kept.
    Anuluj->setCancel(true);
    connect(NaprawBDE, &TToolbarButton::clicked, this, &TForm4::NaprawBDEClick);
    connect(Zapisz, &TToolbarButton::clicked, this, &TForm4::ZapiszClick);
    auto* dol = new QHBoxLayout;
    dol->addWidget(NaprawBDE);
    dol->addStretch();
    dol->addWidget(Zapisz);
    dol->addWidget(Anuluj);
    l->addLayout(dol, 12, 0, 1, 4);
}

// Hidden controls hold values for other windows, filled through UstawUstawienia and the setters.
void TForm4::zbudujUkryte()
{
    // Settings kept here for other windows; the user does not edit them here.
    Edit2 = pole(this, "Edit2", MaksEdit2);
    Edit3 = pole(this, "Edit3", MaksEdit3);
    Edit6 = pole(this, "Edit6", MaksEdit6);
    Directoryy = nazwany(new QLineEdit(this), "Directoryy");
    LiczbaKopWydr = nazwany(new QSpinBox(this), "LiczbaKopWydr");
    // A copy count outside 1 to 999 is clamped by the spin box.
    LiczbaKopWydr->setRange(1, 999);
    // Item 0 is TAK and item 1 is NIE; UstawDrukRaportu and UstawieniaDoPrzepisaniaEksportu rely
    // on that order.
    DrukRaportu = lista(this, "DrukRaportu", {QStringLiteral("TAK"), QStringLiteral("NIE")});
    DaneAdres
        = nazwany(new QCheckBox(QStringLiteral("Nie drukuj i nie wyprowadzaj danych adresowych"), this), "DaneAdres");
    DomyslnySzablon = nazwany(new QLineEdit(this), "DomyslnySzablon");
    md55 = nazwany(new QCheckBox(QStringLiteral("md5"), this), "md55");
    for (QWidget* w : std::initializer_list<QWidget*>{Edit2, Edit3, Edit6, Directoryy, LiczbaKopWydr, DrukRaportu,
                                                      DaneAdres, DomyslnySzablon, md55})
        w->hide();
}

void TForm4::filtrujKlawisze(QWidget* w)
{
    w->installEventFilter(this);
}

// A typed character is converted to the code page and back. If it comes back different, for
// example one the code page lacks, the key is swallowed. A single byte then goes to FiltrKlawisza,
// and the key is dropped if c comes back zero. Text of several characters only has to pass the
// round trip.
bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Characters the bank files cannot carry never get typed in.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // A character the code page lacks would reach the file as '?'.
        if (!t.isEmpty() && cp::q(cp::w(t)) != t)
            return true;
        if (t.size() == 1) {
            const std::string b = cp::w(t);
            char c = b.size() == 1 ? b[0] : '\0';
            if (c) {
                FiltrKlawisza(c);
                if (!c)
                    return true;
            }
        }
    } else if (event->type() == QEvent::ChildPolished && DBGrid1 && watched == DBGrid1->viewport()) {
        // A cell editor of the grid: the same filter (the grid's delegate
        // holds it to the field's size).
        if (auto* e = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            e->installEventFilter(this);
    }
    // Other events take the dialog's usual path.
    return QDialog::eventFilter(watched, event);
}

// Binds the grid to the accounts table as an editable model with the PA column hidden. A state
// change switches the button frames and re-checks Zapisz on the return to Browse. A view reset, or
// a data change reported with a negative field index, re-checks it too.
void TForm4::PodlaczTabele(Tabele& t)
{
    m_tabele = &t;
    DBGrid1->setTable(&t.Rachunki);
    if (db::TableModel* m = DBGrid1->tableModel())
        m->setEditable(true);
    const int pa = DBGrid1->columnOfField("PA");
    if (pa >= 0)
        DBGrid1->setColumnHidden(pa, true);
    m_stanRach = t.Rachunki.onStateChanged([this](db::State s) {
        RachunkiStan(s);
        if (s == db::State::Browse)
            WymaganePola();
    });
    m_widokRach = t.Rachunki.onViewReset([this] { WymaganePola(); });
    m_daneRach = t.Rachunki.onDataChanged([this](int pole) {
        if (pole < 0)
            WymaganePola();
    });
    // The callbacks fire only on later changes, so the current state is applied here.
    RachunkiStan(t.Rachunki.state());
    WymaganePola();
}

// Text goes through the code page, except the folder, which is stored as UTF-8; KatalogZUstawien
// reads either form.
TUstawienia TForm4::Ustawienia() const
{
    TUstawienia u;
    u.Edit1 = cp::w(Edit1->text());
    u.Edit2 = cp::w(Edit2->text());
    u.Edit3 = cp::w(Edit3->text());
    u.Edit4 = cp::w(Edit4->text());
    u.Edit5 = cp::w(Edit5->text());
    u.Edit6 = cp::w(Edit6->text());
    u.TypPrzelewu = TypPrzelewu->currentIndex();
    u.ParamiWNMA = ParamiWNMA->isChecked();
    u.TytulNaWydruku = TytulNaWydruku->isChecked();
    u.Directoryy = Directoryy->text().toUtf8().toStdString();
    u.LiczbaKopWydr = LiczbaKopWydr->value();
    u.DrukRaportu = DrukRaportu->currentIndex();
    u.DaneAdres = DaneAdres->isChecked();
    u.StartMenu = StartMenu->isChecked();
    u.RodzajWydruk = RodzajWydruk->isChecked();
    u.DomyslnySzablon = cp::w(DomyslnySzablon->text());
    u.md55 = md55->isChecked();
    u.TypPliku = TypPliku->currentIndex();
    u.CBDopTytWynagr = CBDopTytWynagr->isChecked();
    u.CBBDopTytWynagr = CBBDopTytWynagr->currentIndex();
    return u;
}

// Combos go through ustawIndeks, so a bad stored index shows item 0. setChecked on RodzajWydruk
// fires its toggle handler when the value changes, but a combo set by code emits no activated
// signal.
void TForm4::UstawUstawienia(const TUstawienia& u)
{
    Edit1->setText(cp::q(u.Edit1));
    Edit2->setText(cp::q(u.Edit2));
    Edit3->setText(cp::q(u.Edit3));
    Edit4->setText(cp::q(u.Edit4));
    Edit5->setText(cp::q(u.Edit5));
    Edit6->setText(cp::q(u.Edit6));
    ustawIndeks(TypPrzelewu, u.TypPrzelewu);
    ParamiWNMA->setChecked(u.ParamiWNMA);
    TytulNaWydruku->setChecked(u.TytulNaWydruku);
    Directoryy->setText(KatalogZUstawien(u.Directoryy));
    LiczbaKopWydr->setValue(u.LiczbaKopWydr);
    ustawIndeks(DrukRaportu, u.DrukRaportu);
    DaneAdres->setChecked(u.DaneAdres);
    StartMenu->setChecked(u.StartMenu);
    RodzajWydruk->setChecked(u.RodzajWydruk);
    DomyslnySzablon->setText(cp::q(u.DomyslnySzablon));
    md55->setChecked(u.md55);
    ustawIndeks(TypPliku, u.TypPliku);
    CBDopTytWynagr->setChecked(u.CBDopTytWynagr);
    ustawIndeks(CBBDopTytWynagr, u.CBBDopTytWynagr);
    // The 1-1 option belongs to QVTX files only; keep it in step with the file type.
    TypPlikuChange();
}

void TForm4::UstawKatalog(const QString& katalog)
{
    Directoryy->setText(katalog);
}

// Bytes that are valid UTF-8 are read as UTF-8, and any others as code-page text. Plain ASCII
// gives the same text either way.
QString KatalogZUstawien(const std::string& Directoryy)
{
    // Older files hold the folder in Windows-1250 ("A:\" by default).
    return cp::isValidUtf8(Directoryy) ? QString::fromUtf8(Directoryy.data(), static_cast<qsizetype>(Directoryy.size()))
                                       : cp::q(Directoryy);
}

void TForm4::UstawLiczbeKopii(int kopie)
{
    LiczbaKopWydr->setValue(kopie);
}

void TForm4::UstawDrukRaportu(bool drukuj)
{
    // Index 0 is TAK and index 1 is NIE.
    DrukRaportu->setCurrentIndex(drukuj ? 0 : 1);
}

void TForm4::UstawStartMenu(bool pokaz)
{
    StartMenu->setChecked(pokaz);
}

void TForm4::UstawDomyslnySzablon(const std::string& szablon)
{
    DomyslnySzablon->setText(cp::q(szablon));
}

// Zapisz is enabled only when the name, street and town edits are filled and the open accounts
// table has at least one row. With all three filled but no account, it stays disabled. Edit2,
// Edit3 and Edit6 are not required.
bool TForm4::WymaganePola()
{
    const bool rachunki = m_tabele && m_tabele->Rachunki.isOpen() && m_tabele->Rachunki.recordCount() != 0;
    const bool ok = !Edit1->text().isEmpty() && !Edit4->text().isEmpty() && !Edit5->text().isEmpty() && rachunki;
    Zapisz->setEnabled(ok);
    return ok;
}

void TForm4::ZapamietajUstawienia()
{
    // The copy that done goes back to when the window closes without saving.
    m_migawka = Ustawienia();
    m_migawkaWazna = true;
}

void TForm4::PrzywrocUstawienia()
{
    // The copy holds the user's settings; what other windows keep here
    // (collective-debit text, folder, copies, print choice) stays as it is now.
    TUstawienia u = Ustawienia();
    const TUstawienia& m = m_migawka;
    u.Edit1 = m.Edit1;
    u.Edit2 = m.Edit2;
    u.Edit3 = m.Edit3;
    u.Edit4 = m.Edit4;
    u.Edit5 = m.Edit5;
    u.DomyslnySzablon = m.DomyslnySzablon;
    u.TypPrzelewu = m.TypPrzelewu;
    u.TypPliku = m.TypPliku;
    u.CBBDopTytWynagr = m.CBBDopTytWynagr;
    u.ParamiWNMA = m.ParamiWNMA;
    u.TytulNaWydruku = m.TytulNaWydruku;
    u.DaneAdres = m.DaneAdres;
    u.StartMenu = m.StartMenu;
    u.RodzajWydruk = m.RodzajWydruk;
    u.md55 = m.md55;
    u.CBDopTytWynagr = m.CBDopTytWynagr;
    // UstawUstawienia also brings the 1-1 option's visibility in line with the restored file type.
    UstawUstawienia(u);
}

// Boxes shown or hidden change the window's least size: it grows about its
// centre, where it was placed, instead of to the right and down.
void TForm4::zostawSrodek(const std::function<void()>& zmiana)
{
    // A hidden window has no placement to keep.
    if (!isVisible()) {
        zmiana();
        return;
    }
    const QPoint srodek = frameGeometry().center();
    zmiana();
    // Activating the layout applies the new size now, so the second frameGeometry sees it. For
    // example, a window 40 pixels wider has its centre 20 pixels to the right and is moved 20 to
    // the left.
    if (layout())
        layout()->activate();
    const QPoint teraz = frameGeometry().center();
    if (teraz != srodek)
        move(pos() + (srodek - teraz));
}

void TForm4::RachunkiStan(db::State stan)
{
    // Edit and Insert show Akceptuj and Porzuc; every other state shows Dodaj, Modyfikuj and Usun.
    const bool edycja = stan == db::State::Edit || stan == db::State::Insert;
    zostawSrodek([&] {
        RamkaPrzegladania->setVisible(!edycja);
        RamkaEdycji->setVisible(edycja);
    });
    // Focus moves to the grid so typing goes into the row being edited.
    if (edycja && isVisible())
        DBGrid1->setFocus();
}

void TForm4::TypPlikuChange()
{
    zostawSrodek([this] { ParamiWNMA->setVisible(TypPliku->currentIndex() == 0); });
}

void TForm4::RodzajWydrukClick()
{
    zostawSrodek([this] { TytulNaWydruku->setVisible(RodzajWydruk->isChecked()); });
}

template <class F> void TForm4::naRachunkach(const char* coSieNieStalo, F f)
{
    // Nothing happens without an open accounts table. An exception becomes a table-error message
    // whose text CoSieNieStalo builds from the table and the given words.
    if (!m_tabele || !m_tabele->Rachunki.isOpen())
        return;
    try {
        f(m_tabele->Rachunki);
    } catch (const std::exception& e) {
        BladTabeli(this, CoSieNieStalo(m_tabele->Rachunki, coSieNieStalo), e);
    }
}

void TForm4::UsunClick()
{
    // Deleting works only in Browse with a current row.
    if (!m_tabele || !m_tabele->Rachunki.isOpen() || m_tabele->Rachunki.state() != db::State::Browse
        || m_tabele->Rachunki.isEmpty())
        return;
    db::Table& rach = m_tabele->Rachunki;
    db::Table& bazad = m_tabele->Bazad;
    try {
        const int64_t nr = rach.field("Nr_r").asInt();
        bool uzywany = false;
        if (bazad.isOpen()) {
            // Any order of this account counts, whatever the main grid shows.
            const bool filtrowana = bazad.filtered();
            if (filtrowana)
                bazad.setFiltered(false);
            const db::Bookmark gdzie = bazad.bookmark();
            uzywany = bazad.locate("Nr_r", {db::Value(nr)});
            if (uzywany && gdzie)
                bazad.gotoBookmark(gdzie);
            if (filtrowana)
                bazad.setFiltered(true);
        }
        if (uzywany) {
            msg::error(this, std::string(kPowiazanePozycje));
            return;
        }
        // The answer is compared with msg::Yes whether it comes from Form3 or from msg::ask.
        const int odp = forms().Form3 ? forms().Form3->Zapytaj(TForm3::kPytanieDomyslne, oknoGlowne())
                                      : (msg::ask(this, TForm3::kPytanieDomyslne) ? msg::Yes : msg::No);
        if (odp == msg::Yes)
            rach.remove();
    } catch (const std::exception& e) {
        BladTabeli(this, "Nie usunięto pozycji", e);
    }
}

void TForm4::NaprawBDEClick()
{
    // Two confirmations come before the system settings are touched; a failure shows the error
    // text returned by NaprawBDE.
    if (!msg::ask(this, "Czy naprawi\xE6 BDE?"))
        return;
    if (msg::show(this, std::string("Uwaga! Zmienione zostan\xB9 ustawienia systemu.\n\nCzy chcesz kontynuowa\xE6?"),
                  msg::Kind::Warning, msg::Buttons::YesNo)
        != msg::Yes)
        return;
    QString blad;
    if (!::NaprawBDE(&blad))
        msg::show(this, QStringLiteral("Nie można zapisać rejestracji BDE: ") + blad, msg::Kind::Error,
                  msg::Buttons::Ok);
}

void TForm4::ZapiszClick()
{
    // An own account still being typed is stored with the settings, not lost.
    if (m_tabele && m_tabele->Rachunki.isOpen()) {
        const db::State s = m_tabele->Rachunki.state();
        if (s == db::State::Edit || s == db::State::Insert) {
            try {
                m_tabele->Rachunki.post();
            } catch (const std::exception& e) {
                BladTabeli(this, "Nie zapisano pozycji", e);
                // The window stays open on the account to be mended.
                setProperty("ModalResult", 0);
                return;
            }
        }
    }
    // The new snapshot becomes the state a later rollback goes back to, then the file is written.
    ZapamietajUstawienia();
    ZapiszUstawienia(this);
    // The button's modal result closes the window.
}

void TForm4::reject()
{
    // Escape and the close box both go through done with kAnulowano, so the rollback runs.
    done(kAnulowano);
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only showings made by the program run the set-up below, not ones the window system makes.
    if (event->spontaneous())
        return;
    AppState& a = app();
    if (a.OpcjaKVD) {
        LabelNazwa->setText(QStringLiteral("Nazwa odbiorcy"));
        LabelRachunki->setText(QStringLiteral("Rachunki odbiorcy"));
        TypPrzelewu->setCurrentIndex(0);
        TypPrzelewu->setEnabled(false);
    }
    const QStringList args = QCoreApplication::arguments();
    // The PA switch is matched case-insensitively through DuzeLitery.
    for (int i = 1; i < args.size(); ++i)
        if (DuzeLitery(cp::w(args[i])) == "PA")
            a.OpcjaPA = true;
    ZapamietajUstawienia();
    Edit1->setFocus();
    DBGrid1->horizontalScrollBar()->setValue(0);

    // m_bazadZamrozona keeps a second showing from freezing the orders table twice; the filter is
    // remembered so done can put it back.
    if (m_tabele && m_tabele->Bazad.isOpen() && !m_bazadZamrozona) {
        db::Table& bazad = m_tabele->Bazad;
        m_bazadFiltrowana = bazad.filtered();
        bazad.disableControls();
        m_bazadZamrozona = true;
        try {
            bazad.setFiltered(false);
        } catch (const std::exception&) {
            // Orders being edited elsewhere keep their view; the delete check unfilters for itself.
        }
    }
    WymaganePola();
}

void TForm4::done(int r)
{
    // Any closing but Zapisz cancels an account still being typed, through naRachunkach.
    if (m_tabele && m_tabele->Rachunki.isOpen() && r != kZapisano) {
        const db::State s = m_tabele->Rachunki.state();
        if (s == db::State::Edit || s == db::State::Insert)
            naRachunkach("Nie odczytano pozycji", [](db::Table& t) { t.cancel(); });
    }
    // Only a showing has a copy to go back to.
    if (r != kZapisano && m_migawkaWazna)
        PrzywrocUstawienia();
    m_migawkaWazna = false;
    // Puts back the orders filter saved by showEvent and ends the disableControls made there.
    if (m_bazadZamrozona) {
        m_bazadZamrozona = false;
        db::Table& bazad = m_tabele->Bazad;
        try {
            bazad.setFiltered(m_bazadFiltrowana);
        } catch (const std::exception&) {
        }
        bazad.enableControls();
    }
    QDialog::done(r);
}

void WczytajUstawienia()
{
    TForm4* f = forms().Form4;
    if (!f)
        return;
    // The file's settings go into the dialog, and the dialog opens when the file asks for it. The
    // update waits on the user while the dialog is open.
    const WczytaneUstawienia w = WczytajPlikUstawien();
    f->UstawUstawienia(w.ustawienia);
    if (w.pokazOkno) {
        upd::CzekajNaUzytkownika(true);
        f->exec();
        upd::CzekajNaUzytkownika(false);
    }
}

bool ZapiszUstawienia(QWidget* parent)
{
    TForm4* f = forms().Form4;
    if (!f)
        return false;
    std::string blad;
    // The dialog's current values are written; an error is shown over parent, or over the dialog
    // when there is none.
    if (ZapiszPlikUstawien(f->Ustawienia(), &blad))
        return true;
    msg::error(parent ? parent : f, blad);
    return false;
}

TUstawienia BiezaceUstawienia()
{
    // The dialog's controls are read when it exists, and the file otherwise.
    if (const TForm4* f = forms().Form4)
        return f->Ustawienia();
    return WczytajPlikUstawien().ustawienia;
}

bool ZmienUstawienia(QWidget* parent, const std::function<void(TUstawienia&)>& zmiana)
{
    TUstawienia u = BiezaceUstawienia();
    zmiana(u);
    // With a dialog, the change goes into its controls before saving, so the controls and the file
    // agree.
    if (TForm4* f = forms().Form4) {
        f->UstawUstawienia(u);
        return ZapiszUstawienia(parent);
    }
    std::string blad;
    if (ZapiszPlikUstawien(u, &blad))
        return true;
    msg::error(parent, blad);
    return false;
}

UstawieniaWydrukuEksportu UstawieniaDoPrzepisaniaEksportu()
{
    // Without a dialog the struct keeps its default values.
    UstawieniaWydrukuEksportu u;
    if (const TForm4* f = forms().Form4) {
        const TUstawienia s = f->Ustawienia();
        u.LiczbaKopii = s.LiczbaKopWydr;
        u.DrukujRaport = s.DrukRaportu != 1; // item 1 is "NIE"
    }
    return u;
}
