#include "windows/register/entry_window.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "core/entry_logic.h"
#include "core/settings_file.h"
#include "core/tables.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/pl_locale.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/counterparties_window.h"
#include "windows/register/settings_window.h"
#include "windows/table_errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

using wpis::Filtr;

namespace {

// The settings window's values this window reads, as its controls hold them.
struct UstawieniaWpisu
{
    int domyslnyTyp = 0;
    bool referencje = false; // "Zapisuj do pliku w formacie 1-1 (Wn-Ma)"
};
UstawieniaWpisu ustawieniaWpisu()
{
    const TUstawienia u = BiezaceUstawienia();
    return {u.TypPrzelewu, u.ParamiWNMA};
}

// Sets a flag for the lifetime of the guard.
class Flaga
{
public:
    explicit Flaga(bool& f)
        : m_f(f)
        , m_stara(f)
    {
        m_f = true;
    }
    ~Flaga() { m_f = m_stara; }
    Flaga(const Flaga&) = delete;
    Flaga& operator=(const Flaga&) = delete;

private:
    bool& m_f;
    bool m_stara;
};

QStringList pozycje(const std::vector<std::string>& v)
{
    QStringList l;
    for (const auto& s : v)
        l << cp::q(s);
    return l;
}

// Rebuilds a combo's list and keeps its index when the new list has it.
void przebudujListe(QComboBox* c, const std::vector<std::string>& v)
{
    const int i = c->currentIndex();
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(pozycje(v));
    c->setCurrentIndex(i < c->count() ? i : -1);
}

int pozycjaNaLitere(const QComboBox* c, const std::string& litera)
{
    if (litera.empty())
        return -1;
    for (int i = 0; i < c->count(); ++i)
        if (cp::w(c->itemText(i)).substr(0, 1) == litera)
            return i;
    return -1;
}

const char* const kPolaWiersza = "PolaWiersza";
// The payee a ZUS order gets (Windows-1250).
const char* const kNazwaZUS = "Zak\xB3"
                              "ad Ubezpiecze\xF1 Spo\xB3"
                              "ecznych";

// A row: its label, then its fields in an area of its own. Every row's area
// gets one width, so the fields of all rows share both edges.
QWidget* wiersz(QVBoxLayout* l, QLabel* etykieta, std::initializer_list<QWidget*> pola)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    etykieta->setFixedWidth(200);
    h->addWidget(etykieta);
    auto* obszar = new QWidget;
    obszar->setObjectName(QLatin1String(kPolaWiersza));
    auto* p = new QHBoxLayout(obszar);
    p->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : pola)
        p->addWidget(x, x->inherits("TToolbarButton") || x->inherits("QLabel") ? 0 : 1);
    h->addWidget(obszar, 1);
    l->addWidget(w);
    return w;
}

QLabel* etykieta(const QString& t, const char* nazwa = nullptr)
{
    auto* l = new QLabel(t);
    if (nazwa)
        l->setObjectName(QLatin1String(nazwa));
    return l;
}

const QColor kWymagane(255, 221, 221); // $DDDDFF
const QColor kOpcjonalne(255, 255, 255);
const QColor kWymaganaLista(255, 188, 188);

} // namespace

TForm2::TForm2(Tabele& t, QWidget* parent)
    : QDialog(parent)
    , m_t(t)
    , m_baza(t.Bazad)
{
    setObjectName(QStringLiteral("Form2"));
    zbudujOkno();
    wyrownajEtykiety();
    ustalRozmiar();
    m_sub.push_back(m_baza.onDataChanged([this](int pole) { zaladuj(pole); }));
    forms().Form2 = this;
}

TForm2::~TForm2() = default;

QLineEdit* TForm2::edycja(const char* nazwa, const char* pole)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(nazwa));
    if (pole)
        powiaz(e, pole);
    return e;
}

QComboBox* TForm2::lista(const char* nazwa, bool edytowalna)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(nazwa));
    c->setEditable(edytowalna);
    if (edytowalna)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Every row's label gets the width of the longest text any label may show,
// so the fields stay aligned and no label is cut.
void TForm2::wyrownajEtykiety()
{
    const QStringList zmienne{QStringLiteral("Typ drugiego identyfikatora płatnika"),
                              QStringLiteral("Drugi identyfikator płatnika"),
                              QStringLiteral("Typ identyfikatora dokumentu"),
                              QStringLiteral("Identyfikator dokumentu"),
                              QStringLiteral("Numer rachunku PS"),
                              QStringLiteral("Nazwa odbiorcy")};
    QList<QLabel*> etykiety;
    int szerokosc = 200;
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->minimumWidth() != 200 || l->maximumWidth() != 200)
            continue;
        etykiety.append(l);
        szerokosc = std::max(szerokosc, l->fontMetrics().horizontalAdvance(l->text()) + 8);
    }
    for (const QString& t : zmienne)
        szerokosc = std::max(szerokosc, fontMetrics().horizontalAdvance(t) + 8);
    for (QLabel* l : etykiety)
        l->setFixedWidth(szerokosc);
}

// One size for every layout, variant and opening: the field column takes the
// widest of what any row may hold, and nothing ever squeezes a field.
void TForm2::ustalRozmiar()
{
    for (QComboBox* c : {TypPrzelewu, TytPlatn, TypDokum, TypWpl, OKRok, OKTyp, OKre1, OKre2})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The identifier list is rebuilt for each layout: the longest of both.
    QComboBox identyfikatory;
    identyfikatory.setFont(TypDokum->font());
    identyfikatory.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    identyfikatory.addItems(pozycje(wpis::PozycjeTypuDokumentu(true, true)));
    identyfikatory.addItems(pozycje(wpis::PozycjeTypuDokumentu(false, false)));
    int kolumna = identyfikatory.sizeHint().width();

    // The social-insurance institution's name, which a ZUS order fills in,
    // shows whole beside the counterparty buttons.
    DBEdit1->setMinimumWidth(DBEdit1->fontMetrics().horizontalAdvance(cp::q(kNazwaZUS)) + 16);
    // The button's variant KVD caption takes no room from the name.
    const QString napis = SpeedButton1->text();
    SpeedButton1->setText(QStringLiteral("Nazwa &PS"));
    const int kvd = SpeedButton1->sizeHint().width();
    SpeedButton1->setText(napis);
    SpeedButton1->setFixedWidth(std::max(kvd, SpeedButton1->sizeHint().width()));

    const QList<QWidget*> obszary = findChildren<QWidget*>(QLatin1String(kPolaWiersza));
    for (const QWidget* o : obszary)
        kolumna = std::max(kolumna, o->minimumSizeHint().width());
    for (QWidget* o : obszary)
        o->setMinimumWidth(kolumna);
    // The tallest layout, a ZUS order with the reference row, sets the height
    // when the fonts make it taller than the usual one.
    const std::initializer_list<QWidget*> pozaZUS{m_wierszUL, m_wierszPT, m_wierszTO, m_wierszSYmbol, m_wierszOkres};
    for (QWidget* w : pozaZUS)
        w->hide();
    for (QLayout* l : {Panel1->layout(), static_cast<QLayout*>(m_dolny), layout()})
        l->activate();
    const int wysokosc = layout()->minimumSize().height();
    for (QWidget* w : pozaZUS)
        w->show();
    // The layouts of the four kinds differ in height: none of them may size
    // the window.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setFixedSize(std::max(kMinSzerokosc, layout()->minimumSize().width()), std::max(kWysokosc, wysokosc));
}

void TForm2::zbudujOkno()
{
    auto* glowny = new QHBoxLayout(this);
    auto* lewy = new QVBoxLayout;
    glowny->addLayout(lewy, 1);

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* g = new QVBoxLayout(Panel1);
    g->setContentsMargins(0, 0, 0, 0);
    lewy->addWidget(Panel1);

    TypPrzelewu = lista("TypPrzelewu", false);
    TypPrzelewu->addItems(pozycje(wpis::PozycjeTypuPrzelewu()));
    wiersz(g, etykieta(QStringLiteral("Typ operacji")), {TypPrzelewu});

    DBLookupComboBox1 = lista("DBLookupComboBox1", false);
    LabelRachWl = etykieta(QStringLiteral("Rachunek własny"), "LabelRachWl");
    wiersz(g, LabelRachWl, {DBLookupComboBox1});

    DBEdit1 = edycja("DBEdit1", "NA");
    // Flat buttons take no focus: Tab goes from the name to the street, and
    // a space typed after Tab never opens the counterparties.
    SpeedButton1 = PrzyciskDialogu(nullptr, "SpeedButton1", QStringLiteral("&Kontrahenci"), KolorPrzycisku::Szary);
    SpeedButton1->setToolTip(QStringLiteral("Wybierz odbiorcę z bazy kontrahentów"));
    SpeedButton2 = PrzyciskDialogu(nullptr, "SpeedButton2", QStringLiteral("+"), KolorPrzycisku::Szary);
    SpeedButton2->setFixedSize(25, 25);
    SpeedButton2->setToolTip(QStringLiteral("Dodaj odbiorcę do bazy kontrahentów"));
    wiersz(g, etykieta(QStringLiteral("Nazwa odbiorcy")), {DBEdit1, SpeedButton1, SpeedButton2});

    DBEdit7 = edycja("DBEdit7", "UL");
    m_wierszUL = wiersz(g, etykieta(QStringLiteral("Ulica i numer")), {DBEdit7});
    DBEdit3 = edycja("DBEdit3", "PT");
    m_wierszPT = wiersz(g, etykieta(QStringLiteral("Kod pocztowy i miejscowość")), {DBEdit3});

    DBEdit4 = edycja("DBEdit4", "ID");
    LabelRachunek = etykieta(QStringLiteral("Numer rachunku odbiorcy"), "LabelRachunek");
    wiersz(g, LabelRachunek, {DBEdit4});

    DBEdit6 = edycja("DBEdit6", nullptr);
    LabelParam = etykieta(QStringLiteral("Parametry"), "LabelParam");
    PARAM = edycja("PARAM", "PA");
    LabelPS = etykieta(QStringLiteral("PS"), "LabelPS");
    PSp = edycja("PSp", "ND");
    wiersz(g, etykieta(QStringLiteral("Kwota")), {DBEdit6, LabelParam, PARAM, LabelPS, PSp});

    DBEdit5 = lista("DBEdit5", true);
    powiaz(DBEdit5->lineEdit(), "TO");
    m_wierszTO = wiersz(g, etykieta(QStringLiteral("Tytuł operacji")), {DBEdit5});

    DBComboBox1 = lista("DBComboBox1", true);
    powiaz(DBComboBox1->lineEdit(), "RF");
    {
        auto* rf = new QVBoxLayout;
        Panel_RF = new QWidget;
        Panel_RF->setObjectName(QStringLiteral("Panel_RF"));
        Panel_RF->setLayout(rf);
        rf->setContentsMargins(0, 0, 0, 0);
        wiersz(rf, etykieta(QStringLiteral("Referencje własne")), {DBComboBox1});
        g->addWidget(Panel_RF);
    }

    // Lower panel: social-insurance and tax-office data.
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    m_dolny = new QVBoxLayout(Panel2);
    m_dolny->setContentsMargins(0, 0, 0, 0);
    lewy->addWidget(Panel2);
    lewy->addStretch(1);

    TytPlatn = lista("TytPlatn", false);
    TytPlatn->addItems(pozycje(wpis::PozycjeTytuluPlatnosci()));
    m_wierszTytPlatn = wiersz(m_dolny, etykieta(QStringLiteral("Tytuł płatności")), {TytPlatn});
    NIP = edycja("NIP", "NP");
    m_wierszNIP = wiersz(m_dolny, etykieta(QStringLiteral("NIP płatnika")), {NIP});
    TypDokum = lista("TypDokum", false);
    LabelTypDokum = etykieta(QString(), "LabelTypDokum");
    m_wierszTypDokum = wiersz(m_dolny, LabelTypDokum, {TypDokum});
    NrDokum = edycja("NrDokum", "ND");
    LabelNrDokum = etykieta(QString(), "LabelNrDokum");
    m_wierszNrDokum = wiersz(m_dolny, LabelNrDokum, {NrDokum});
    TypWpl = lista("TypWpl", false);
    TypWpl->addItems(pozycje(wpis::PozycjeTypuWplaty()));
    m_wierszTypWpl = wiersz(m_dolny, etykieta(QStringLiteral("Typ wpłaty")), {TypWpl});
    Deklaracja = edycja("Deklaracja", "D1");
    m_wierszDeklaracja = wiersz(m_dolny, etykieta(QStringLiteral("Deklaracja (MMRRRR)")), {Deklaracja});
    Deklaracja1 = lista("Deklaracja1", true);
    powiaz(Deklaracja1->lineEdit(), "D2");
    m_wierszDeklaracja1 = wiersz(m_dolny, etykieta(QStringLiteral("Numer deklaracji")), {Deklaracja1});
    DBEdit2 = edycja("DBEdit2", "D3");
    m_wierszDBEdit2 = wiersz(m_dolny, etykieta(QStringLiteral("Numer decyzji/umowy/tytułu wykonawczego")), {DBEdit2});
    SYmbol = edycja("SYmbol", "SY");
    m_wierszSYmbol = wiersz(m_dolny, etykieta(QStringLiteral("Symbol formularza")), {SYmbol});
    OKRok = lista("OKRok", true);
    OKRok->lineEdit()->setMaxLength(2); // two digits of the year
    OKTyp = lista("OKTyp", false);
    for (char c : wpis::kTypyOkresu)
        OKTyp->addItem(QString(QLatin1Char(c)));
    OKre1 = lista("OKre1", false);
    OKre2 = lista("OKre2", false);
    m_wierszOkres = wiersz(m_dolny, etykieta(QStringLiteral("Okres")), {OKRok, OKTyp, OKre1, OKre2});

    // Right panel.
    auto* prawy = new QVBoxLayout;
    glowny->addLayout(prawy);
    // Zapisz ends the window with 6 only after a successful post (its handler
    // takes the result back otherwise); Anuluj, and Escape, with 2.
    Zapisz = PrzyciskDialogu(nullptr, "Zapisz", QStringLiteral("Zapisz"), KolorPrzycisku::Szary);
    Zapisz->setModalResult(6);
    Anuluj = PrzyciskDialogu(nullptr, "Anuluj", QStringLiteral("Anuluj"), KolorPrzycisku::Czerwony);
    Anuluj->setModalResult(2);
    Anuluj->setCancel(true);
    prawy->addWidget(Zapisz);
    prawy->addWidget(Anuluj);
    Panel3 = new QWidget;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* nav = new QVBoxLayout(Panel3);
    nav->setContentsMargins(0, 0, 0, 0);
    Poprzedni = PrzyciskDialogu(nullptr, "Poprzedni", QStringLiteral("Poprzedni"), KolorPrzycisku::Szary);
    Nastepny = PrzyciskDialogu(nullptr, "Nastepny", QStringLiteral("Następny"), KolorPrzycisku::Szary);
    nav->addWidget(Poprzedni);
    nav->addWidget(Nastepny);
    prawy->addWidget(Panel3);
    prawy->addStretch(1);
    CheckZapis = new QCheckBox(QStringLiteral("Zapis do pliku Velorn"));
    CheckZapis->setObjectName(QStringLiteral("CheckZapis"));
    prawy->addWidget(CheckZapis);

    // Handlers. Combos answer the user's choice only.
    connect(TypPrzelewu, &QComboBox::activated, this, &TForm2::TypPrzelewuChange);
    connect(TytPlatn, &QComboBox::activated, this, &TForm2::TytPlatnChange);
    connect(TypWpl, &QComboBox::activated, this, &TForm2::TypWplSelect);
    connect(TypDokum, &QComboBox::activated, this, &TForm2::TypDokumChange);
    connect(OKTyp, &QComboBox::activated, this, &TForm2::OKTypChange);
    connect(OKRok, &QComboBox::activated, this, &TForm2::ustawOK);
    connect(OKRok->lineEdit(), &QLineEdit::textEdited, this, &TForm2::ustawOK);
    connect(OKre1, &QComboBox::activated, this, &TForm2::ustawOK);
    connect(OKre2, &QComboBox::activated, this, &TForm2::ustawOK);
    connect(DBEdit4, &QLineEdit::textChanged, this, &TForm2::DBEdit4Change);
    // After the binding has stored the text, so the cleaned text is stored last.
    connect(NrDokum, &QLineEdit::textChanged, this, &TForm2::NrDokumChange);
    connect(SpeedButton1, &TToolbarButton::clicked, this, &TForm2::SpeedButton1Click);
    connect(SpeedButton2, &TToolbarButton::clicked, this, &TForm2::SpeedButton2Click);
    connect(Zapisz, &TToolbarButton::clicked, this, &TForm2::ZapiszClick);
    connect(Poprzedni, &TToolbarButton::clicked, this, &TForm2::PoprzedniClick);
    connect(Nastepny, &TToolbarButton::clicked, this, &TForm2::NastepnyClick);
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int i) {
        if (!stanEdycji() || i < 0)
            return;
        m_baza.field("Nr_r").setAsInt(DBLookupComboBox1->itemData(i).toLongLong());
    });
    connect(CheckZapis, &QCheckBox::clicked, this, [this](bool on) { ustawPole("Zapis", on ? "T" : "N"); });
    connect(DBEdit6, &QLineEdit::textChanged, this, [this](const QString& s) {
        if (m_ladowanie || !stanEdycji())
            return;
        const std::string t = cp::w(s);
        db::Field ko = m_baza.field("KO");
        m_kwotaBledna = false;
        if (t.empty()) {
            if (!ko.isNull())
                ko.clear();
        } else if (const auto a = Amount::parse(t)) {
            if (ko.isNull() || ko.asAmount() != *a)
                ko.setAsAmount(*a);
        } else {
            m_kwotaBledna = true;
        }
    });
    connect(DBEdit5, &QComboBox::activated, this, [this] { ustawPole("TO", tekst(DBEdit5)); });
    connect(DBComboBox1, &QComboBox::activated, this, [this] { ustawPole("RF", tekst(DBComboBox1)); });
    connect(Deklaracja1, &QComboBox::activated, this, [this] { ustawPole("D2", tekst(Deklaracja1)); });

    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            continue;
        w->installEventFilter(this);
    }
}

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

bool TForm2::stanEdycji() const
{
    return m_baza.isOpen() && (m_baza.state() == db::State::Edit || m_baza.state() == db::State::Insert);
}

void TForm2::ustawPole(const char* pole, const std::string& wartosc)
{
    if (!stanEdycji())
        return;
    db::Field f = m_baza.field(pole);
    if (f.asString() != wartosc)
        f.setAsString(wartosc);
}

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
    return TypWpl->currentIndex() < 0 ? std::string() : tekst(TypWpl);
}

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
    if (ko.isNull() ? DBEdit6->text().isEmpty() : (biezaca && *biezaca == ko.asAmount()))
        return;
    DBEdit6->setText(cp::q(ko.asString()));
    m_kwotaBledna = false;
}

void TForm2::zaladujRachunekWlasny()
{
    const db::Field nr = m_baza.field("Nr_r");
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
    const QString t = DBComboBox1->currentText();
    DBComboBox1->clear();
    if (!rf.empty())
        DBComboBox1->addItem(cp::q(rf));
    DBComboBox1->setCurrentIndex(-1);
    DBComboBox1->setEditText(t);
}

int TForm2::Pokaz(QWidget* nad)
{
    PrzygotujFormularzPrzelewu();
    if (nad) {
        const QRect g = nad->frameGeometry();
        move(g.left() + g.width() / 2 - width() / 2, g.top() + g.height() / 2 - height() / 2);
    }
    return exec();
}

void TForm2::PrzygotujFormularzPrzelewu()
{
    const UstawieniaWpisu u = ustawieniaWpisu();
    m_domyslnyTyp = u.domyslnyTyp;
    m_referencje = u.referencje;
    wypelnijRachunkiWlasne();
    zaladuj(-1);

    {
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

    const db::State s = m_baza.isOpen() ? m_baza.state() : db::State::Inactive;
    if (s == db::State::Edit) {
        setWindowTitle(QStringLiteral("Edycja"));
        Panel3->show();
        CheckZapis->setChecked(tekstPola("Zapis") != "N");
        zaladujRachunekWlasny();
        const db::Field so = m_baza.field("SO");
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
        auto czesc = [&ok](size_t od, size_t ile) { return od < ok.size() ? ok.substr(od, ile) : std::string(); };
        {
            const Flaga f(m_ladowanie);
            OKRok->setEditText(cp::q(czesc(0, 2)));
        }
        OKTyp->setCurrentIndex(OKTyp->findText(cp::q(czesc(2, 1))));
        OKTypChange();
        OKre1->setCurrentIndex(OKre1->findText(cp::q(czesc(3, 2))));
        OKre2->setCurrentIndex(OKre2->findText(cp::q(czesc(5, 2))));
        if (!ok.empty())
            ustawOK();
    } else if (s == db::State::Insert) {
        setWindowTitle(QStringLiteral("Dodaj nową pozycję"));
        for (const char* p : {"NA", "PT", "ID", "TO", "KO", "UL"})
            ustawPole(p, "");
        TypPrzelewu->setCurrentIndex(m_domyslnyTyp >= 0 && m_domyslnyTyp < 4 ? m_domyslnyTyp : 0);
        Panel3->hide();
        CheckZapis->setChecked(true);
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
    if (app().OpcjaKVD)
        TypPrzelewu->setCurrentIndex(wpis::kPrzelew);
    EtykietyIdentyfikatora();
}

void TForm2::UstawTypZKodu()
{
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
    if (m_dolny->indexOf(m_wierszTypDokum) != miejsce) {
        m_dolny->removeWidget(m_wierszTypDokum);
        m_dolny->insertWidget(miejsce, m_wierszTypDokum);
    }

    m_wierszUL->setVisible(!zus);
    m_wierszPT->setVisible(!zus);
    m_wierszTO->setVisible(!zus);
    Panel_RF->setVisible(m_referencje);

    DBEdit4->setReadOnly(zus);
    DBEdit4->setFocusPolicy(zus ? Qt::ClickFocus : Qt::StrongFocus);
    NrDokum->setReadOnly(TypDokum->currentIndex() < 0);
    DBEdit2->setReadOnly(wpis::TypSM(typWplaty()));

    const std::string tw = typWplaty();
    const std::string td = TypDokum->currentIndex() < 0 ? std::string() : tekst(TypDokum);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit6,     DBLookupComboBox1,
                                                      DBEdit4, DBEdit5,     DBEdit7,
                                                      DBEdit3, TypPrzelewu, TytPlatn,
                                                      TypWpl,  NIP,         TypDokum,
                                                      NrDokum, Deklaracja,  Deklaracja1,
                                                      DBEdit2, SYmbol,      OKRok,
                                                      OKTyp,   OKre1,       OKre2})
        kolor(w, wpis::PoleWymagane(cp::w(w->objectName()), t, tw, td));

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
    odswiez(OKre1, p.numery);
    odswiez(OKre2, p.miesiace);
    OKTyp->setToolTip(cp::q(p.podpowiedz));
    ustawOK();
}

void TForm2::ustawOK()
{
    ustawPole("OK", wpis::KodOkresu(tekst(OKRok), tekst(OKTyp), tekst(OKre1), tekst(OKre2)));
}

void TForm2::ListaNumerowDeklaracji()
{
    const bool sm = wpis::TypSM(typWplaty());
    {
        const Flaga f(m_ladowanie);
        const QString t = Deklaracja1->currentText();
        Deklaracja1->clear();
        Deklaracja1->addItems(pozycje(wpis::NumeryDeklaracji(sm)));
        Deklaracja1->setCurrentIndex(-1);
        Deklaracja1->setEditText(t);
    }
    // Only an order with a payment type gets the default number.
    if (!sm && TypWpl->currentIndex() >= 0 && tekstPola("D2").empty())
        ustawPole("D2", "01");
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
    if (Deklaracja->text().isEmpty())
        ustawPole("D1", wpis::DomyslnyOkres(clk::today()));
}

void TForm2::nawigacja()
{
    const bool ok = m_baza.isOpen() && !m_baza.isEmpty();
    Nastepny->setEnabled(ok && m_baza.recNo() < m_baza.recordCount());
    Poprzedni->setEnabled(ok && m_baza.recNo() > 1);
}

void TForm2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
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
    QDialog::done(r);
    // Leaving without a successful Zapisz drops what was typed.
    if (stanEdycji())
        m_baza.cancel();
}

std::optional<EntryContext> TForm2::KontekstWalidacji() const
{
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
    if (TypDokum->currentIndex() >= 0)
        c.TypDokum = tekst(TypDokum);
    c.NrDokum = tekst(NrDokum);
    if (TypWpl->currentIndex() >= 0)
        c.TypWpl = tekst(TypWpl);
    if (DBLookupComboBox1->currentIndex() >= 0)
        c.Nr_r = static_cast<int>(DBLookupComboBox1->currentData().toLongLong());
    return c;
}

// ---- handlers ----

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
    ustawPole("ID", wpis::RachunekTytulu(TytPlatn->currentIndex()));
}

void TForm2::TypWplSelect()
{
    if (TypWpl->currentIndex() < 0)
        return;
    TypWpl->setToolTip(TypWpl->currentText());
    Deklaracja1->lineEdit()->setReadOnly(false);
    const std::string d1 = tekstPola("D1");
    if (d1.empty() || d1 == "000000")
        ustawPole("D1", wpis::DomyslnyOkres(clk::today()));
    ListaNumerowDeklaracji();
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
    if (m_ladowanie || TypDokum->currentIndex() < 2)
        return;
    const std::string bez = wpis::BezMyslnikow(tekst(NrDokum));
    if (bez != tekst(NrDokum)) {
        NrDokum->setText(cp::q(bez));
        NrDokum->setCursorPosition(NrDokum->text().size());
    }
}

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
    const int r = f->exec();
    try {
        if (r == 1 && stanEdycji() && m_t.kontrah.isOpen() && !m_t.kontrah.isEmpty())
            wpis::KopiujDaneOdbiorcy(m_t.kontrah, m_baza);
    } catch (const db::Error& e) {
        BladTabeli(this, "Nie można przepisać danych kontrahenta", e);
    }
    TypPrzelewuChange();
}

void TForm2::SpeedButton2Click()
{
    db::Table& k = m_t.kontrah;
    if (!k.isOpen())
        return;
    try {
        k.append();
        wpis::KopiujDaneOdbiorcy(m_baza, k);
        k.post();
    } catch (const db::Error& e) {
        if (k.state() != db::State::Browse)
            k.cancel();
        BladTabeli(this, "Nie można dodać kontrahenta", e);
        return;
    }
    TypPrzelewuChange();
    wybierzKontrahenta();
    if (TForm21* f = forms().Form21)
        f->exec();
}

bool TForm2::post()
{
    try {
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
    if (!m_kwotaBledna)
        return false;
    const std::string t = tekst(DBEdit6);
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
    if (!tytul.isEmpty() && DBEdit5->findText(tytul) < 0) {
        const Flaga f(m_ladowanie);
        DBEdit5->insertItem(0, tytul);
        DBEdit5->setCurrentIndex(-1);
        DBEdit5->setEditText(tytul);
    }
    ustawPole("Zapis", CheckZapis->isChecked() ? "T" : "N");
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
    if (Panel3->isHidden() || !stanEdycji())
        return;
    TypPrzelewu->setFocus(Qt::OtherFocusReason);
    if ((naprzod ? Nastepny : Poprzedni)->isEnabled()) {
        // An amount the field could not take is not stored as the old one.
        if (kwotaBledna() || !post())
            return;
        if (naprzod)
            m_baza.next();
        else
            m_baza.prior();
        m_baza.edit();
    }
    PrzygotujFormularzPrzelewu();
    poKlawiszu();
}

void TForm2::poKlawiszu()
{
    if (!isVisible())
        return;
    if (tekstPola("Zapis") != "N")
        CheckZapis->setChecked(true);
    EtykietyIdentyfikatora();
    nawigacja();
}

void TForm2::blad(const std::string& tekst)
{
    msg::error(this, tekst);
}

// ---- keys and leaving fields ----

bool TForm2::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown) && k->modifiers() == Qt::NoModifier
            && !Panel3->isHidden() && stanEdycji()) {
            przejdz(k->key() == Qt::Key_PageDown);
            return true;
        }
        if (filtruj(o, k))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        poKlawiszu();
        break;
    case QEvent::FocusOut:
        if (wyjscieWazne(static_cast<QFocusEvent*>(e)))
            wyjscie(o);
        break;
    case QEvent::MouseButtonDblClick:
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
    if (s.isEmpty())
        return false;
    Filtr f;
    QLineEdit* le = nullptr;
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
    const wpis::StanEdycji stan{tekst(le), le->cursorPosition(), le->selectionStart(),
                                static_cast<int>(le->selectedText().size())};
    for (const QChar ch : s) {
        const std::string b = cp::w(QString(ch));
        // A character the bank's code page lacks would arrive as '?'.
        if (b.size() != 1 || (b[0] == '?' && ch != QLatin1Char('?')))
            return true;
        if (!wpis::PrzepuscZnak(f, static_cast<unsigned char>(b[0]), stan))
            return true;
    }
    return false;
}

bool TForm2::wyjscieWazne(QFocusEvent* f) const
{
    if (m_sprawdzanie || !isVisible())
        return false;
    // Focus lost to another window, a popup or our own message box.
    if (f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason)
        return false;
    const QWidget* nowy = QApplication::focusWidget();
    return nowy && nowy->window() == this;
}

void TForm2::wyjscie(QObject* o)
{
    const Flaga f(m_sprawdzanie);
    if (o == DBEdit1) {
        if (typ() != wpis::kUS && wpis::NazwaUrzeduSkarbowego(tekst(DBEdit1)))
            msg::info(this, wpis::HintUrzeduSkarbowego());
    } else if (o == DBEdit4) {
        const std::string id = tekst(DBEdit4);
        const std::string sformatowany = wpis::FormatRachunku(id);
        if (sformatowany != id)
            ustawPole("ID", sformatowany);
        if (!DBEdit4->isReadOnly())
            if (const auto b = wpis::BladRachunku(tekst(DBEdit4), app().WymaganyNRB))
                blad(*b);
    } else if (o == Deklaracja) {
        // Checked while it is drawn as required: an additional fee's period may stay empty.
        if (wpis::PoleWymagane("Deklaracja", typ(), typWplaty()))
            for (const auto& b : wpis::BledyDeklaracji(tekst(Deklaracja)))
                blad(b);
    } else if (o == Deklaracja1) {
        if (TypWpl->currentIndex() >= 0)
            if (const auto b = wpis::BladNumeruDeklaracji(tekst(Deklaracja1), wpis::TypSM(typWplaty())))
                blad(*b);
    } else if (o == DBEdit2) {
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
        ustawPole("SY", wpis::OczyscSymbol(tekst(SYmbol)));
    }
}
