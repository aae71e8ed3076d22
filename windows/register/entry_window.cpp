// The entry window's building: its rows and controls, the one size every
// layout shares, and the handlers' connections. Binding the edits to the row,
// the layouts, the handlers and the keys live in the other entry_window_*.cpp
// files.
#include "windows/register/entry_window.h"

#include "core/entry_logic.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/entry_window_internal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

using entry_detail::kNazwaZUS;
using entry_detail::pozycje;

namespace {

const char* const kPolaWiersza = "PolaWiersza";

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
