/*
 * Builds the main window TForm1 in code. Its parts are a header with the logo, a one-row tool bar
 * on a dock, a collapsible panel of up to four rows, the check grid over the Bazad table, and a
 * status strip with navigation buttons and a record count. The constructor builds these in order,
 * and the menus come last because they attach to the tool-bar button and the grid. It then
 * registers the window as forms().Form1 and attaches the tables when tabele() provides them.
 * PodlaczTabele binds the grid and subscribes to table events; the destructor drops those links
 * first, since the tables outlive the window. Whether the panel is expanded is read from the
 * caption and tooltip of WiecejBtn.
 */
#include "windows/register/main_window.h"

#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/ui/logo.h"
#include "platform/ui/msgbox.h"
#include "widgets/dock.h"
#include "widgets/toolbar.h"
#include "widgets/toolbar_button.h"
#include "windows/button_glyphs.h"
#include "windows/centring.h"
#include "windows/forms.h"
#include "windows/register/check_db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Raw colour values passed to KolorTColor and setColor. kKolorSchematu is also the background that
// UstawKolory recognises as the scheme colour.
constexpr unsigned kKolorSchematu = 0xECCCB3;
constexpr unsigned kKolorPaska = 0x823A00;
constexpr unsigned kKolorPanelu = 0xE6E6E6;
// Fixed panel heights. The collapsed height shows row 1 only, the expanded height adds row 2, and
// the KVD height also shows rows 3 and 4.
constexpr int kPanelZwiniety = 38;
constexpr int kPanelRozwiniety = 76;
constexpr int kPanelKVD = 140;
constexpr int kWysokoscWiersza = 30;
constexpr int kWysokoscPrzycisku = 22;
constexpr int kSzerokoscObrazka = 25;

// Without autoFillBackground the Window colour of the palette is not painted. UstawKolory also
// checks this flag to find widgets painted this way.
void ustawTlo(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Each row gets a fixed height and its own horizontal layout; callers take that layout back
// through layout() and a static_cast.
QWidget* wiersz(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedHeight(kWysokoscWiersza);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(6);
    return w;
}

template <class T> T* nazwany(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The panel's flat buttons look like the navigation buttons under the grid:
// their face, their height, and their width for a picture alone; a caption
// takes as much as it needs.
TToolbarButton* przyciskPanelu(QWidget* rodzic, const char* name, const QString& podpis, const QImage& obrazek = {})
{
    auto* b = nazwany(new TToolbarButton(podpis, rodzic), name);
    int szerokosc = 0;
    if (!obrazek.isNull()) {
        b->setGlyph(obrazek);
        // A picture alone makes the button one picture wide. With a caption as well, the picture
        // width plus the spacing is added to the caption width. Example: a 16-pixel picture,
        // spacing 4 and a caption 60 pixels wide give 16+4+60+16 = 96.
        szerokosc = podpis.isEmpty() ? kSzerokoscObrazka : obrazek.width() + b->spacing();
    }
    if (!podpis.isEmpty()) {
        QString tekst = podpis;
        // Mnemonic ampersands are not drawn, so they are left out of the measurement.
        tekst.remove(QLatin1Char('&'));
        // The frame and a little air on both sides of the caption.
        szerokosc += QFontMetrics(b->font()).horizontalAdvance(tekst) + 16;
    }
    // The width never falls below one picture width, even for a very short caption.
    b->setFixedSize(std::max(kSzerokoscObrazka, szerokosc), kWysokoscPrzycisku);
    return b;
}

// An own-account chooser: a lookup on the accounts table (key Nr_r, text
// Opis), read afresh each time its list opens.
class RachunekLookup : public QComboBox
{
public:
    RachunekLookup(QWidget* parent, std::function<void(QComboBox*)> wypelnij)
        : QComboBox(parent)
        , m_wypelnij(std::move(wypelnij))
    {
    }
    void showPopup() override
    {
        // The list is refilled just before it drops, so accounts added in the meantime appear;
        // wypelnijRachunki keeps the current choice by its key.
        m_wypelnij(this);
        QComboBox::showPopup();
    }

private:
    std::function<void(QComboBox*)> m_wypelnij;
};
} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
    // KopiujLogo in the login window finds this window, and its "Logo" label, through this object
    // name.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Portalo off-line"));
    setMinimumSize(790, 580);
    ustawTlo(this, Qt::white);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    l->setSpacing(0);
    zbudujNaglowek();
    zbudujPasekNarzedzi();
    zbudujPanel();
    zbudujSiatke();
    zbudujStatus();
    zbudujMenu();
    l->addWidget(Naglowek);
    l->addWidget(DokNarzedzi);
    l->addWidget(PanelRozszerzony);
    // Only the grid takes spare height (stretch 1); the header, tool bar and panel keep their
    // fixed heights.
    l->addWidget(BazadGrid, 1);
    // The status strip is looked up by the object name zbudujStatus gave it.
    l->addWidget(findChild<QWidget*>(QStringLiteral("StatusBar1")));

    // The window is registered before FormCreate runs and before any tables are attached.
    forms().Form1 = this;
    new CentrowanieOkien(this);
    FormCreate();
    // Without tables the window still comes up, with an empty grid and a count of 0.
    if (tabele())
        PodlaczTabele(*tabele());
    // Centres on the screen the window is on; this uses the same centre arithmetic as
    // centrujNaEkranie in the login window.
    if (const QScreen* ekran = screen())
        move(ekran->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TForm1::~TForm1()
{
    // FormDestroy runs while the tables and handlers are still attached.
    FormDestroy();
    // The tables outlive the window: nothing of it may stay attached to them.
    m_stanBazad.reset();
    m_daneBazad.reset();
    m_widokBazad.reset();
    if (BazadGrid)
        BazadGrid->setTable(nullptr);
    if (m_tabele) {
        // Empty BeforePost handlers replace those on both tables, so no later post calls into this
        // window.
        m_tabele->Bazad.setHandler(db::Event::BeforePost, {});
        m_tabele->Rachunki.setHandler(db::Event::BeforePost, {});
    }
}

void TForm1::zbudujNaglowek()
{
    Naglowek = nazwany(new QWidget(this), "Naglowek");
    Naglowek->setFixedHeight(65);
    ustawTlo(Naglowek, Qt::white);
    auto* l = new QHBoxLayout(Naglowek);
    l->setContentsMargins(0, 0, 0, 0);
    l->setContentsMargins(8, 0, 0, 0);
    Logo = nazwany(new QLabel(Naglowek), "Logo");
    Logo->setPixmap(LogoProgramu(52));
    l->addWidget(Logo);
    l->addStretch(1);
    // Mouse and other events of the header and the logo go through this window's event filter.
    Naglowek->installEventFilter(this);
    Logo->installEventFilter(this);
}

void TForm1::zbudujPasekNarzedzi()
{
    // One row that cannot be dragged, its picture showing through the bar.
    DokNarzedzi = nazwany(new TDock(this, dpTop), "DokNarzedzi");
    // The dock is fixed: no dragging, one row only, white behind its background picture.
    DokNarzedzi->setAllowDrag(false);
    DokNarzedzi->setFixAlign(true);
    DokNarzedzi->setLimitToOneRow(true);
    DokNarzedzi->setColor(Qt::white);
    DokNarzedzi->setBackground(QPixmap::fromImage(obrazki::tloPaska()));
    ToolBar1 = nazwany(new TToolbar(DokNarzedzi), "ToolBar1");
    ToolBar1->setBorderStyle(bsNone);
    ToolBar1->setDragHandleStyle(dhNone);
    ToolBar1->setCloseButton(false);
    ToolBar1->setDockMode(dmCannotFloat);
    ToolBar1->setColor(KolorTColor(kKolorPaska));
    // Arial at 12 pixels is used for every tool-bar caption, drawn in white through the palette.
    QFont czcionka(QStringLiteral("Arial"));
    czcionka.setPixelSize(12);
    auto przycisk
        = [&](const char* name, const QString& caption, const QString& hint, int left, int width, const QImage& glyph) {
              auto* b = nazwany(new TToolbarButton(caption, ToolBar1), name);
              // Each button is placed by absolute geometry, 39 pixels high, on the tool bar.
              b->setGeometry(left, 0, width, 39);
              b->setColor(kKolorSchematu);
              // The dock's picture shows through the buttons.
              b->setOpaque(false);
              b->setLayout(blGlyphTop);
              b->setFont(czcionka);
              QPalette pal = b->palette();
              pal.setColor(QPalette::ButtonText, Qt::white);
              b->setPalette(pal);
              b->setGlyph(glyph);
              b->setToolTip(hint);
              return b;
          };
    // In the order the form stores them; their places decide the order shown.
    NarzedziaBtn = przycisk("NarzedziaBtn", QStringLiteral("&Narzędzia"),
                            QStringLiteral("Zmiana ustawień, hasła, import danych, generowanie MD5"), 393, 80,
                            obrazki::narzedzia());
    // The left edges 0, 80 and 160, then 240 for a 153-wide button ending at 393, then 393, 473
    // and 553 place the buttons edge to edge. The resulting order is Dodaj, Modyfikuj, Usuń, the
    // export button, Narzędzia, O programie, Wyjście.
    DodajBtn
        = przycisk("DodajBtn", QStringLiteral("Dod&aj"), QStringLiteral("Dodaj nową pozycję"), 0, 80, obrazki::dodaj());
    ModyfikujBtn = przycisk("ModyfikujBtn", QStringLiteral("&Modyfikuj"), QStringLiteral("Modyfikuj bieżącą pozycję"),
                            80, 80, obrazki::modyfikuj());
    UsunBtn = przycisk("UsunBtn", QStringLiteral("&Usuń"), QStringLiteral("Usuń bieżącą pozycję"), 160, 80,
                       obrazki::usun());
    EksportBtn
        = przycisk("EksportBtn", QStringLiteral("&Twórz plik dla Velorn"), QString(), 240, 153, obrazki::eksport());
    // Only the export button has its picture to the right of the caption, and it has no tooltip.
    EksportBtn->setLayout(blGlyphRight);
    OProgramieBtn = przycisk("OProgramieBtn", QStringLiteral("&O programie"),
                             QStringLiteral("Pokaż informacje o programie"), 473, 80, obrazki::oProgramie());
    WyjscieBtn = przycisk("WyjscieBtn", QStringLiteral("&Wyjście"), QStringLiteral("Zakończ działanie programu"), 553,
                          80, obrazki::wyjscie());
    ToolBar1->FinishLoading();

    connect(DodajBtn, &TToolbarButton::clicked, this, &TForm1::Dodaj);
    connect(ModyfikujBtn, &TToolbarButton::clicked, this, &TForm1::Modyfikuj);
    connect(UsunBtn, &TToolbarButton::clicked, this, &TForm1::KomendaUsun);
    connect(EksportBtn, &TToolbarButton::clicked, this, &TForm1::PokazEksport);
    connect(OProgramieBtn, &TToolbarButton::clicked, this, &TForm1::PokazOProgramie);
    // Wyjście goes through close(), and so through closeEvent and FormCloseQuery.
    connect(WyjscieBtn, &TToolbarButton::clicked, this, &QWidget::close);
}

void TForm1::zbudujPanel()
{
    PanelRozszerzony = nazwany(new QWidget(this), "PanelRozszerzony");
    ustawTlo(PanelRozszerzony, KolorTColor(kKolorPanelu));
    auto* outer = new QHBoxLayout(PanelRozszerzony);
    outer->setContentsMargins(0, 2, 2, 2);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(rows, 1);
    // The ">>" caption and the "Więcej..." tooltip mark the collapsed state; PrzelaczPanel reads
    // that tooltip.
    WiecejBtn = przyciskPanelu(PanelRozszerzony, "WiecejBtn", QStringLiteral(">>"));
    WiecejBtn->setToolTip(QStringLiteral("Więcej..."));
    // Level with the first row's controls.
    auto* prawa = new QVBoxLayout;
    // (30 − 22) / 2 = 4 pixels of top margin put the button level with the controls in the first
    // row.
    prawa->setContentsMargins(0, (kWysokoscWiersza - kWysokoscPrzycisku) / 2, 0, 0);
    prawa->addWidget(WiecejBtn);
    prawa->addStretch(1);
    outer->addLayout(prawa);
    connect(WiecejBtn, &TToolbarButton::clicked, this, &TForm1::PrzelaczPanel);

    // Both account combos share this filler, which refills a given combo from the accounts table.
    auto wypelnij = [this](QComboBox* c) { wypelnijRachunki(c); };

    // Row 1: filters, sorting, search.
    Wiersz1 = wiersz(PanelRozszerzony, "Wiersz1");
    auto* l1 = static_cast<QHBoxLayout*>(Wiersz1->layout());
    PokazWszystkieBtn = przyciskPanelu(Wiersz1, "PokazWszystkieBtn", QStringLiteral("Pokaż wszystkie pozycje"));
    RachunekCombo = nazwany(new RachunekLookup(Wiersz1, wypelnij), "RachunekCombo");
    // Narrow enough for the first row to fit the smallest window; the list is wider.
    RachunekCombo->setMinimumWidth(110);
    RachunekCombo->view()->setMinimumWidth(300);
    DoZapCheck = nazwany(new QCheckBox(QStringLiteral("Do zap."), Wiersz1), "DoZapCheck");
    // A three-state box that starts PartiallyChecked, the state its tooltip describes as showing
    // every position.
    DoZapCheck->setTristate(true);
    DoZapCheck->setCheckState(Qt::PartiallyChecked);
    DoZapCheck->setToolTip(
        QStringLiteral("Pokazuje wszystkie pozycje:\nzaznaczone i nie zaznaczone do zapisu\ndo pliku dla Velorn"));
    auto* sortLabel = nazwany(new QLabel(QStringLiteral("Sortuj "), Wiersz1), "SortujLabel");
    SortCombo = nazwany(new QComboBox(Wiersz1), "SortCombo");
    SortCombo->addItems({QStringLiteral("według nazwy"), QStringLiteral("według adresu"),
                         QStringLiteral("w/g rach. zleceniodawcy"), QStringLiteral("w/g rach. własnego")});
    SzukajCombo = nazwany(new QComboBox(Wiersz1), "SzukajCombo");
    SzukajCombo->setEditable(true);
    // Pressing Enter does not add the typed text to the list.
    SzukajCombo->setInsertPolicy(QComboBox::NoInsert);
    SzukajCombo->setMinimumWidth(100);
    // The search button has a picture and no caption, so it is one picture wide.
    SzukajBtn = przyciskPanelu(Wiersz1, "SzukajBtn", QString(), obrazki::szukaj());
    for (QWidget* w : std::initializer_list<QWidget*>{PokazWszystkieBtn, RachunekCombo, DoZapCheck, sortLabel,
                                                      SortCombo, SzukajCombo, SzukajBtn})
        l1->addWidget(w);
    l1->addStretch(1);

    connect(PokazWszystkieBtn, &TToolbarButton::clicked, this, &TForm1::PokazWszystkiePozycje);
    connect(RachunekCombo, &QComboBox::activated, this, &TForm1::FiltrujRachunekIZapis);
    connect(DoZapCheck, &QCheckBox::clicked, this, &TForm1::FiltrujRachunekIZapis);
    connect(SortCombo, &QComboBox::activated, this, &TForm1::Sortuj);
    connect(SzukajBtn, &TToolbarButton::clicked, this, &TForm1::Szukaj);
    // Enter is taken in a filter: the combo hands the key to its edit a second time.
    SzukajCombo->installEventFilter(this);
    SzukajCombo->lineEdit()->installEventFilter(this);

    // Row 2: bulk changes.
    Wiersz2 = wiersz(PanelRozszerzony, "Wiersz2");
    auto* l2 = static_cast<QHBoxLayout*>(Wiersz2->layout());
    auto* hurt = nazwany(new QLabel(QStringLiteral("Zmiany hurtowe"), Wiersz2), "ZmianyHurtoweLabel");
    OdznaczBtn = przyciskPanelu(Wiersz2, "OdznaczBtn", QString(), obrazki::znacznik(false));
    OdznaczBtn->setToolTip(QStringLiteral("Nie wyprowadzaj żadnej pozycji do Velorn"));
    ZaznaczBtn = przyciskPanelu(Wiersz2, "ZaznaczBtn", QString(), obrazki::znacznik(true));
    ZaznaczBtn->setToolTip(QStringLiteral("Wyprowadzaj wszystkie możliwe pozycje do Velorn"));
    // The caption starts as "0,00 zł". The edit next to it stays hidden until pokazEdycjeKwoty is
    // called.
    KwotaBtn = przyciskPanelu(Wiersz2, "KwotaBtn", QStringLiteral("0,00 zł"));
    KwotaEdit = nazwany(new QLineEdit(Wiersz2), "KwotaEdit");
    KwotaEdit->hide();
    PoleCombo = nazwany(new QComboBox(Wiersz2), "PoleCombo");
    PoleCombo->addItems({QStringLiteral("Tytuł oper."), QStringLiteral("Referencje")});
    UstawBtn = przyciskPanelu(Wiersz2, "UstawBtn", QStringLiteral("Ustaw"));
    TekstCombo = nazwany(new QComboBox(Wiersz2), "TekstCombo");
    TekstCombo->setEditable(true);
    TekstCombo->setInsertPolicy(QComboBox::NoInsert);
    TekstCombo->setMinimumWidth(200);
    for (QWidget* w :
         std::initializer_list<QWidget*>{hurt, OdznaczBtn, ZaznaczBtn, KwotaBtn, PoleCombo, UstawBtn, TekstCombo})
        l2->addWidget(w);
    l2->addStretch(1);

    connect(OdznaczBtn, &TToolbarButton::clicked, this, &TForm1::OdznaczWszystkieDoZapisu);
    connect(ZaznaczBtn, &TToolbarButton::clicked, this, &TForm1::ZaznaczWszystkieDoZapisu);
    connect(UstawBtn, &TToolbarButton::clicked, this, &TForm1::KomendaTekstu);
    // Shift with the press opens the amount edit; a release over the button runs the command.
    connect(KwotaBtn, &TToolbarButton::mouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint) {
        if (b == Qt::LeftButton && (m & Qt::ShiftModifier))
            pokazEdycjeKwoty();
    });
    connect(KwotaBtn, &TToolbarButton::mouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
        // Edges included: the far edges count as inside.
        const bool nad = p.x() >= 0 && p.y() >= 0 && p.x() <= KwotaBtn->width() && p.y() <= KwotaBtn->height();
        // While the amount edit is visible at release time, the release runs no command.
        if (b == Qt::LeftButton && nad && !KwotaEdit->isVisible())
            KomendaKwoty();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{OdznaczBtn, ZaznaczBtn, KwotaBtn, UstawBtn, KwotaEdit})
        w->installEventFilter(this);

    // Rows 3 and 4 (variant KVD): views, cost account, own account of orders.
    Wiersz3 = wiersz(PanelRozszerzony, "Wiersz3");
    auto* l3 = static_cast<QHBoxLayout*>(Wiersz3->layout());
    WidokCombo = nazwany(new QComboBox(Wiersz3), "WidokCombo");
    WidokCombo->addItems({QStringLiteral("Widok normalny"), QStringLiteral("Pokaż pozycje zaznaczone do zapisu"),
                          QStringLiteral("Pokaż pozycje nie zaznaczone")});
    KontoKosztowBtn = przyciskPanelu(Wiersz3, "KontoKosztowBtn", QStringLiteral("Ustaw konto kosztów:"));
    KontoKosztowCombo = nazwany(new QComboBox(Wiersz3), "KontoKosztowCombo");
    KontoKosztowCombo->setEditable(true);
    KontoKosztowCombo->setInsertPolicy(QComboBox::NoInsert);
    KontoKosztowCombo->setMinimumWidth(200);
    l3->addWidget(WidokCombo);
    l3->addWidget(KontoKosztowBtn);
    l3->addWidget(KontoKosztowCombo);
    l3->addStretch(1);
    connect(WidokCombo, &QComboBox::activated, this, &TForm1::WybierzWidok);
    connect(KontoKosztowBtn, &TToolbarButton::clicked, this, &TForm1::KomendaKontaKosztow);

    Wiersz4 = wiersz(PanelRozszerzony, "Wiersz4");
    auto* l4 = static_cast<QHBoxLayout*>(Wiersz4->layout());
    RachunekOdbiorcyBtn = przyciskPanelu(Wiersz4, "RachunekOdbiorcyBtn", QStringLiteral("Ustaw rachunek odbiorcy:"));
    RachunekOdbiorcyCombo = nazwany(new RachunekLookup(Wiersz4, wypelnij), "RachunekOdbiorcyCombo");
    RachunekOdbiorcyCombo->setMinimumWidth(200);
    RachunekOdbiorcyCombo->view()->setMinimumWidth(300);
    l4->addWidget(RachunekOdbiorcyBtn);
    l4->addWidget(RachunekOdbiorcyCombo);
    l4->addStretch(1);
    connect(RachunekOdbiorcyBtn, &TToolbarButton::clicked, this, &TForm1::KomendaRachunkuOdbiorcy);

    // The rows stack from the top, and the stretch keeps them there when the panel is taller than
    // they need.
    for (QWidget* w : {Wiersz1, Wiersz2, Wiersz3, Wiersz4})
        rows->addWidget(w);
    rows->addStretch(1);
    // The panel starts collapsed, whatever app().OpcjaKVD holds.
    ZwinPanel();
}

void TForm1::zbudujSiatke()
{
    BazadGrid = nazwany(new TCheckDBGrid(this), "BazadGrid");
    BazadGrid->AllowAppend = false;
    // Every mark toggle goes through ZaznaczDoZapisu, once.
    BazadGrid->setToggleOnInput(false);
    BazadGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    BazadGrid->installEventFilter(this);
    connect(BazadGrid, &TCheckDBGrid::checkToggleRequested, this,
            [this] { ZaznaczDoZapisu(Qt::Key_Space, Qt::ControlModifier); });
    connect(BazadGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double-click on column 0, the export mark, does not open the entry; any other column
        // runs Modyfikuj.
        if (i.column() != 0)
            Modyfikuj();
    });
    connect(BazadGrid, &TCheckDBGrid::toggleFailed, this,
            [this](const QString& tekst) { msg::show(this, tekst, msg::Kind::Error, msg::Buttons::Ok); });
}

void TForm1::zbudujStatus()
{
    auto* pasek = nazwany(new QWidget(this), "StatusBar1");
    auto* l = new QHBoxLayout(pasek);
    l->setContentsMargins(0, 2, 0, 0);
    // Flat glyph buttons: they never take the focus from the grid.
    auto nav = [&](const char* name, obrazki::Strona ktora, const QString& hint) {
        auto* b = nazwany(new TToolbarButton(pasek), name);
        b->setFixedSize(kSzerokoscObrazka, kWysokoscPrzycisku);
        b->setGlyph(obrazki::strona(ktora));
        b->setNumGlyphs(2);
        b->setToolTip(hint);
        l->addWidget(b);
        return b;
    };
    PierwszaBtn = nav("PierwszaBtn", obrazki::Strona::Pierwsza, QStringLiteral("Pierwsza pozycja"));
    PoprzedniaBtn = nav("PoprzedniaBtn", obrazki::Strona::Poprzednia, QStringLiteral("Poprzednia pozycja"));
    NastepnaBtn = nav("NastepnaBtn", obrazki::Strona::Nastepna, QStringLiteral("Następna pozycja"));
    OstatniaBtn = nav("OstatniaBtn", obrazki::Strona::Ostatnia, QStringLiteral("Ostatnia pozycja"));
    ProgressBar1 = nazwany(new QProgressBar(pasek), "ProgressBar1");
    ProgressBar1->setMaximumHeight(10);
    ProgressBar1->setTextVisible(false);
    // Hidden at start. When shown, it takes the spare width of the strip (stretch 1).
    ProgressBar1->hide();
    l->addWidget(ProgressBar1, 1);
    l->addStretch(0);
    LiczbaPozycjiLabel = nazwany(new QLabel(pasek), "LiczbaPozycjiLabel");
    l->addWidget(LiczbaPozycjiLabel, 0, Qt::AlignRight);
    connect(PierwszaBtn, &TToolbarButton::clicked, this, &TForm1::NawigujPierwsza);
    connect(PoprzedniaBtn, &TToolbarButton::clicked, this, &TForm1::NawigujPoprzednia);
    connect(NastepnaBtn, &TToolbarButton::clicked, this, &TForm1::NawigujNastepna);
    connect(OstatniaBtn, &TToolbarButton::clicked, this, &TForm1::NawigujOstatnia);
}

void TForm1::zbudujMenu()
{
    NarzedziaMenu = nazwany(new QMenu(this), "NarzedziaMenu");
    auto pozycja = [&](QMenu* m, const char* name, const QString& text, void (TForm1::*slot)()) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] {
            // A command chosen from the tools button's menu waits until the
            // click is over, so the button is drawn up again behind the
            // window the command opens.
            if (NarzedziaBtn && NarzedziaBtn->clickRunning())
                QTimer::singleShot(0, this, slot);
            else
                (this->*slot)();
        });
        return a;
    };
    pozycja(NarzedziaMenu, "UstawieniaItem", QStringLiteral("&Ustawienia..."), &TForm1::PokazUstawienia);
    pozycja(NarzedziaMenu, "KontrahenciItem", QStringLiteral("Baza kontrahentów..."), &TForm1::PokazKontrahentow);
    pozycja(NarzedziaMenu, "ZmienHasloItem", QStringLiteral("Zmień &hasło"), &TForm1::ZmienHaslo);
    pozycja(NarzedziaMenu, "ImportItem", QStringLiteral("&Import z pliku"), &TForm1::ImportZPliku);
    // This separator and the item below are kept as members, unlike the other menu entries.
    AktualizacjaSeparator = NarzedziaMenu->addSeparator();
    AktualizacjaItem = pozycja(NarzedziaMenu, "AktualizacjaItem", QStringLiteral("&Aktualizacja z dyskietki"),
                               &TForm1::Aktualizacja);
    NarzedziaMenu->addSeparator();
    pozycja(NarzedziaMenu, "MD5Item", QStringLiteral("Generuj &MD5 dla pliku..."), &TForm1::GenerujMD5);
    pozycja(NarzedziaMenu, "SzablonyItem", QStringLiteral("&Szablony"), &TForm1::Szablony);
    pozycja(NarzedziaMenu, "PodgladItem", QStringLiteral("&Podgląd pliku"), &TForm1::PodgladPlikuZMenu);
    // The menu attaches to NarzedziaBtn, which must already exist, so zbudujMenu has to run after
    // zbudujPasekNarzedzi.
    NarzedziaBtn->setDropdownMenu(NarzedziaMenu);

    SiatkaMenu = nazwany(new QMenu(this), "SiatkaMenu");
    pozycja(SiatkaMenu, "DodajItem", QStringLiteral("Dodaj"), &TForm1::Dodaj);
    pozycja(SiatkaMenu, "ModyfikujItem", QStringLiteral("Modyfikuj"), &TForm1::Modyfikuj);
    pozycja(SiatkaMenu, "UsunItem", QStringLiteral("Usuń"), &TForm1::KomendaUsun);
    SiatkaMenu->addSeparator();
    QAction* all = SiatkaMenu->addAction(QStringLiteral("Zaznacz wszystkie"));
    all->setObjectName(QStringLiteral("ZaznaczWszystkieItem"));
    // These two actions are connected directly, without the deferral that pozycja adds while the
    // tools button's click is running.
    connect(all, &QAction::triggered, this, [this] { ZaznaczWszystkieWiersze(true); });
    QAction* none = SiatkaMenu->addAction(QStringLiteral("Odznacz wszystkie"));
    none->setObjectName(QStringLiteral("OdznaczWszystkieItem"));
    connect(none, &QAction::triggered, this, [this] { ZaznaczWszystkieWiersze(false); });
    connect(BazadGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { SiatkaMenu->popup(BazadGrid->viewport()->mapToGlobal(p)); });
}

db::Table* TForm1::bazad() const
{
    // Null while no tables are attached or while Bazad is closed; pokazLiczbePozycji then shows 0.
    return m_tabele && m_tabele->Bazad.isOpen() ? &m_tabele->Bazad : nullptr;
}

void TForm1::PodlaczTabele(Tabele& t)
{
    m_tabele = &t;
    // Columns are built only while the grid has fewer than 5, so a repeated attachment keeps the
    // existing columns.
    if (BazadGrid->columns().size() < 5) {
        // The first column is the export mark: ticked "T", unticked "N".
        std::vector<TCheckColumn> cols;
        for (const auto& c : KolumnySiatki()) {
            // Amounts, dates and times show whole in the fonts of this system.
            QString wzor;
            // Sample texts let SzerokoscKolumny fit the widest expected value; columns without a
            // sample pass an empty string.
            if (c.field == "KO")
                wzor = QStringLiteral("-99\u00A0999\u00A0999,99 zł");
            else if (c.field == "ID")
                wzor = QStringLiteral("00 0000 0000 0000 0000 0000 0000");
            else if (c.field == "Data")
                wzor = QStringLiteral("2015-03-16");
            else if (c.field == "Czas")
                wzor = QStringLiteral("09:07:03");
            const int szerokosc = SzerokoscKolumny(BazadGrid, c.width, c.title, wzor);
            // Only the first column gets the "T"/"N" check values; every other column is plain.
            if (cols.empty())
                cols.emplace_back(c.field, c.title, szerokosc, "T", "N");
            else
                cols.emplace_back(c.field, c.title, szerokosc);
        }
        BazadGrid->setColumns(std::move(cols));
    }
    BazadGrid->setTable(&t.Bazad);
    PodlaczZdarzenia(t);
    // Entering Edit or Insert opens the entry window unless app().PracaSeryjna is set. The
    // returned connections are kept in members so that the destructor can reset them.
    m_stanBazad = t.Bazad.onStateChanged([this](db::State s) {
        if ((s == db::State::Edit || s == db::State::Insert) && !app().PracaSeryjna)
            OtworzOknoWprowadzania();
    });
    // The count label is refreshed on every data change and on every view reset.
    m_daneBazad = t.Bazad.onDataChanged([this](int) { pokazLiczbePozycji(); });
    m_widokBazad = t.Bazad.onViewReset([this] { pokazLiczbePozycji(); });
    wypelnijRachunki(RachunekCombo);
    wypelnijRachunki(RachunekOdbiorcyCombo);
    pokazLiczbePozycji();
}

void TForm1::pokazLiczbePozycji()
{
    const db::Table* t = bazad();
    LiczbaPozycjiLabel->setText(QStringLiteral("Liczba pozycji : ") + QString::number(t ? t->recordCount() : 0));
}

void TForm1::wypelnijRachunki(QComboBox* combo)
{
    // The choice is kept by key. The current account key is read before clearing and looked up
    // again after refilling; a vanished key, or no previous choice, leaves nothing selected (-1).
    const QVariant wybrany = combo->currentData();
    combo->clear();
    if (m_tabele && m_tabele->Rachunki.isOpen()) {
        // Each row adds its Opis as the text and its key as qint64 data; the callback returns true
        // for every row.
        m_tabele->Rachunki.scan(1, [&](const db::Row& r) {
            combo->addItem(cp::q(r.asString("Opis")), QVariant::fromValue<qint64>(r.key()));
            return true;
        });
    }
    // The visible item count is the number of accounts, capped at 30 and at least 1. For example,
    // 45 accounts show 30 and an empty list shows 1.
    combo->setMaxVisibleItems(std::max(1, std::min(combo->count(), 30)));
    combo->setCurrentIndex(wybrany.isValid() ? combo->findData(wybrany) : -1);
}

void TForm1::dodajDoHistorii(QComboBox* combo, const QString& tekst)
{
    // The match is exact and case-sensitive, and only new texts are inserted, at the top. The text
    // being edited is put back, because inserting into an empty list would make the new item
    // current and replace it.
    if (combo->findText(tekst, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QString edytowany = combo->currentText();
        combo->insertItem(0, tekst);
        combo->setEditText(edytowany);
    }
}

void TForm1::PrzelaczPanel()
{
    // The tooltip holds the panel state: "Więcej..." means collapsed, so this branch expands the
    // panel.
    if (WiecejBtn->toolTip() == QStringLiteral("Więcej...")) {
        const bool kvd = app().OpcjaKVD;
        // The KVD height shows rows 2 to 4, and the plain expanded height shows row 2 alone. Rows
        // 3 and 4 follow app().OpcjaKVD at each expansion.
        PanelRozszerzony->setFixedHeight(kvd ? kPanelKVD : kPanelRozwiniety);
        Wiersz2->show();
        Wiersz3->setVisible(kvd);
        Wiersz4->setVisible(kvd);
        WiecejBtn->setText(QStringLiteral("<<"));
        WiecejBtn->setToolTip(QStringLiteral("Mniej..."));
    } else {
        ZwinPanel();
    }
}

void TForm1::ZwinPanel()
{
    PanelRozszerzony->setFixedHeight(kPanelZwiniety);
    Wiersz2->hide();
    Wiersz3->hide();
    Wiersz4->hide();
    WiecejBtn->setText(QStringLiteral(">>"));
    WiecejBtn->setToolTip(QStringLiteral("Więcej..."));
}

bool TForm1::panelRozwiniety() const
{
    // True when the panel is taller than the collapsed height, or when the button reads "<<".
    return PanelRozszerzony->height() > kPanelZwiniety || WiecejBtn->text() == QStringLiteral("<<");
}

// Repaints scheme-coloured backgrounds in kolor. The first time a widget is found with auto-fill
// on and a Window colour equal to the scheme colour, it gets the "schemat" property. Later calls
// then recolour it even though its colour has changed, while unmarked widgets with other
// backgrounds are left alone.
void TForm1::UstawKolory(QObject* owner, const QColor& kolor)
{
    const QColor schemat = KolorTColor(kKolorSchematu);
    auto przemaluj = [&](QWidget* w) {
        if (!w->property("schemat").toBool()) {
            if (!w->autoFillBackground() || w->palette().color(QPalette::Window) != schemat)
                return;
            w->setProperty("schemat", true);
        }
        ustawTlo(w, kolor);
    };
    QList<QWidget*> okna;
    // A widget owner is used itself; any other object contributes its direct widget children; a
    // null owner means all top-level widgets. Each chosen widget and all its descendants are
    // checked.
    if (owner) {
        if (auto* w = qobject_cast<QWidget*>(owner))
            okna.push_back(w);
        else
            for (QWidget* c : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                okna.push_back(c);
    } else {
        okna = QApplication::topLevelWidgets();
    }
    for (QWidget* okno : okna) {
        przemaluj(okno);
        for (QWidget* w : okno->findChildren<QWidget*>())
            przemaluj(w);
    }
}

void TForm1::centrujNaSobie(QWidget* okno) const
{
    // Uses geometry() without the frame. Example: this window at (100,50), sized 800x600, moves a
    // 200x100 window to (100+400−100, 50+300−50) = (400,300).
    const QRect g = geometry();
    okno->move(g.left() + g.width() / 2 - okno->width() / 2, g.top() + g.height() / 2 - okno->height() / 2);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only programmatic shows run FormShow, so restoring from minimised does not run it again.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A false FormCloseQuery ignores the event and keeps the window open; FormClose runs only for
    // a close that is accepted.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}
