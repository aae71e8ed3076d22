/*
 * The export wizard. Page 1 picks the kind of transfers and the file name. Its Dalej reads every
 * account and order row, builds the export and keeps its lines in the application state. It also
 * prepares the report in the TForm10 preview. Page 2 prints the report or skips it, page 3 picks a
 * folder and writes the file, and page 4 shows the outcome with the MD5. The pages share m_wynik,
 * m_nazwaPliku, m_raportAl and app().LinieEksportu, so page 1's step must run before the later
 * pages act. Closing the wizard by any route deletes the orders it wrote to the file, and it does
 * so only under OpcjaKVD.
 */
#include "windows/bankfiles/export_wizard.h"

#include "core/app_state.h"
#include "core/tables.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/pl_locale.h"
#include "platform/ui/msgbox.h"
#include "reports/export_layout.h"
#include "reports/export_report.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/folder_chooser.h"
#include "windows/bankfiles/preview_window.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/main_window.h"
#include "windows/register/settings_window.h"
#include "windows/reports/preview_control.h"
#include "windows/reports/printer_setup_dialog.h"
#include "windows/reports/report_window.h"
#include "windows/table_errors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexes into PageControl1. They hold only while the constructor adds the pages in this same
// order.
enum Strona { kStrona1, kStrona2, kStrona3, kStrona4 };

// An override of the printer check. An empty optional means the system is asked; a set value is
// returned as it is. drukarkiDlaTestow sets it.
std::optional<bool>& drukarkiTestowe()
{
    static std::optional<bool> s;
    return s;
}

bool saDrukarki()
{
    if (drukarkiTestowe())
        return *drukarkiTestowe();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// The settings window's controls are the program's settings.
TUstawienia ustawienia()
{
    // With no settings window, default-constructed settings are used, so every field takes its
    // default.
    if (const TForm4* f = forms().Form4)
        return f->Ustawienia();
    return {};
}

// "Zapamiętaj": the values go into the settings window and the settings are
// written (ZapiszUstawienia shows a failure; the old file then stays).
void zapamietajWydruk(QWidget* okno, int kopie, bool drukuj)
{
    // With no settings window, nothing is remembered and no settings file is written.
    if (TForm4* f = forms().Form4) {
        f->UstawLiczbeKopii(kopie);
        f->UstawDrukRaportu(drukuj);
        ZapiszUstawienia(okno);
    }
}

void zapamietajKatalog(QWidget* okno, const QString& katalog)
{
    if (TForm4* f = forms().Form4) {
        f->UstawKatalog(QDir::toNativeSeparators(katalog));
        ZapiszUstawienia(okno);
    }
}

// The payer's name, street and town, and the file options, come from the settings. The switches
// are then set from the application state.
ParametryEksportu parametry(const TUstawienia& u)
{
    ParametryEksportu p;
    p.NazwaZleceniodawcy = u.Edit1;
    p.UlicaZleceniodawcy = u.Edit4;
    p.MiejscowoscZleceniodawcy = u.Edit5;
    p.TypPliku = u.TypPliku;
    p.ParamiWNMA = u.ParamiWNMA;
    p.DaneAdres = u.DaneAdres;
    p.md55 = u.md55;
    p.CBDopTytWynagr = u.CBDopTytWynagr;
    p.CBBDopTytWynagr = u.CBBDopTytWynagr;
    UstawPrzelaczniki(p, app());
    return p;
}

// The remembered folder as a folder of this system: empty, or a bare drive
// root of the old settings ("A:\" by default), means the home folder.
QString katalogZUstawien(const std::string& Directoryy)
{
    const QString k = KatalogZUstawien(Directoryy).trimmed();
    // Matches a lone drive letter with an optional slash. "A:", "A:\" and "c:/" match, so each
    // means the home folder; "A:\Dane" does not match and is kept.
    static const QRegularExpression naped(QStringLiteral("^[A-Za-z]:[\\\\/]?$"));
    if (k.isEmpty() || naped.match(k).hasMatch())
        return QDir::homePath();
    return k;
}

// A plain file name: nothing that would put the file in another folder.
bool nazwaPliku(const QString& n)
{
    // For example "przelewy.txt" passes, and "a/b.txt", "." and an empty name fail.
    return !n.isEmpty() && !n.contains(QLatin1Char('/')) && n != QStringLiteral(".") && n != QStringLiteral("..");
}

// Every row of a table in its current order, the rows its filter hides
// included; the filter and the views are restored on every exit.
class WidokCalejTabeli
{
public:
    // Controls go off before the filter is dropped. If dropping it throws, the controls are turned
    // back on here, because the destructor does not run for an object whose constructor threw.
    explicit WidokCalejTabeli(db::Table& t)
        : m_t(t)
        , m_filtr(t.filtered())
    {
        m_t.disableControls();
        try {
            m_t.setFiltered(false);
        } catch (...) {
            m_t.enableControls();
            throw;
        }
    }
    // Errors are swallowed so the destructor never throws, even while another exception unwinds,
    // and the controls always come back on.
    ~WidokCalejTabeli()
    {
        try {
            m_t.setFiltered(m_filtr);
        } catch (...) {
            // The table could not be refiltered: it stays as it is.
        }
        m_t.enableControls();
    }
    WidokCalejTabeli(const WidokCalejTabeli&) = delete;
    WidokCalejTabeli& operator=(const WidokCalejTabeli&) = delete;

private:
    db::Table& m_t;
    bool m_filtr;
};

// A closed table gives an empty vector. The reserve uses recordCount taken with the filter off, so
// it counts the hidden rows too. Each scanned row goes through czytaj into the result.
template <class Rekord, class Czytaj> std::vector<Rekord> wiersze(db::Table& t, Czytaj czytaj)
{
    std::vector<Rekord> out;
    if (!t.isOpen())
        return out;
    WidokCalejTabeli widok(t);
    out.reserve(static_cast<size_t>(t.recordCount()));
    t.scan(1, [&](const db::Row& r) {
        out.push_back(czytaj(r));
        return true;
    });
    return out;
}

void ustawKolor(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

QLabel* tytulStrony(const QString& tekst, QWidget* rodzic)
{
    auto* l = new QLabel(tekst, rodzic);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

// Returns the same pointer, so creating and naming a widget fit in one expression.
template <class W> W* nazwany(W* w, const char* nazwa)
{
    w->setObjectName(QString::fromLatin1(nazwa));
    return w;
}

} // namespace

// UstawWydruk runs after the pages exist, because it touches page 2's spin box and radio buttons.
// Registering in forms() is what instancja relies on.
TForm9::TForm9(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Tworzenie pliku dla Velorn"));
    setModal(true);

    PageControl1 = nazwany(new QStackedWidget(this), "PageControl1");
    PageControl1->addWidget(zbudujStrone1());
    PageControl1->addWidget(zbudujStrone2());
    PageControl1->addWidget(zbudujStrone3());
    PageControl1->addWidget(zbudujStrone4());
    auto* l = new QVBoxLayout(this);
    l->addWidget(PageControl1);
    resize(560, 420);

    UstawWydruk(1, true);
    forms().Form9 = this;
}

TForm9::~TForm9() = default;

// The new window is not assigned here: the constructor stores itself in forms().Form9.
TForm9* TForm9::instancja()
{
    if (!forms().Form9)
        new TForm9;
    return forms().Form9;
}

int TForm9::Pokaz()
{
    return exec();
}

void TForm9::drukarkiDlaTestow(std::optional<bool> sa)
{
    drukarkiTestowe() = sa;
}

TToolbarButton* TForm9::przyciskZamknij(const char* nazwa, QWidget* rodzic)
{
    // Each page has its own Zamknij. All of them lead through BitBtn2Click to reject, so every way
    // out deletes the written orders.
    auto* b = PrzyciskDialogu(rodzic, nazwa, QStringLiteral("&Zamknij"));
    // Escape closes the wizard from every page.
    b->setCancel(true);
    connect(b, &TToolbarButton::clicked, this, &TForm9::BitBtn2Click);
    return b;
}

TToolbarButton* TForm9::przyciskDalej(const char* nazwa, QWidget* rodzic)
{
    auto* b = PrzyciskDialogu(rodzic, nazwa, QStringLiteral("&Dalej"));
    // Enter goes on; of a page's buttons only its own are shown.
    b->setDefault(true);
    return b;
}

QWidget* TForm9::zbudujStrone1()
{
    auto* s = nazwany(new QWidget, "TabSheet1");
    Tytul1 = nazwany(tytulStrony(QStringLiteral("Tworzenie pliku dla Velorn"), s), "Tytul1");

    RadioGroup1 = nazwany(new QGroupBox(QStringLiteral(" Wybierz "), s), "RadioGroup1");
    Rodzaj0
        = nazwany(new QRadioButton(QStringLiteral("przelewy zwykłe, pobory, przelewy na ZUS"), RadioGroup1), "Rodzaj0");
    Rodzaj1 = nazwany(new QRadioButton(QStringLiteral("przelewy na Urząd Skarbowy"), RadioGroup1), "Rodzaj1");
    auto* grupa = new QButtonGroup(RadioGroup1);
    grupa->addButton(Rodzaj0, 0);
    grupa->addButton(Rodzaj1, 1);
    // buttonClicked comes from clicks only, not from setChecked. That is why FormShow enables
    // BitBtn3 itself when it presets the choice.
    connect(grupa, &QButtonGroup::buttonClicked, this, [this](QAbstractButton*) { RadioGroup1Click(); });
    auto* lg = new QVBoxLayout(RadioGroup1);
    lg->addWidget(Rodzaj0);
    lg->addWidget(Rodzaj1);

    Edit1 = nazwany(new QComboBox(s), "Edit1");
    Edit1->setEditable(true);
    // The typed name is never added to the list. BitBtn3Click reads it as currentText.
    Edit1->setInsertPolicy(QComboBox::NoInsert);
    auto* etykieta = new QLabel(QStringLiteral("Nazwa pliku:"), s);
    etykieta->setBuddy(Edit1);

    SpeedButton2 = PrzyciskDialogu(s, "SpeedButton2", QStringLiteral("Ustawienia drukarki"));
    connect(SpeedButton2, &TToolbarButton::clicked, this, &TForm9::SpeedButton2Click);

    BitBtn3 = przyciskDalej("BitBtn3", s);
    connect(BitBtn3, &TToolbarButton::clicked, this, &TForm9::BitBtn3Click);
    BitBtn2 = przyciskZamknij("BitBtn2", s);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(SpeedButton2);
    przyciski->addStretch();
    przyciski->addWidget(BitBtn3);
    przyciski->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(s);
    l->addWidget(Tytul1);
    l->addWidget(RadioGroup1);
    l->addWidget(etykieta);
    l->addWidget(Edit1);
    l->addStretch();
    l->addLayout(przyciski);
    return s;
}

QWidget* TForm9::zbudujStrone2()
{
    auto* s = nazwany(new QWidget, "TabSheet2");
    Label13 = nazwany(new QLabel(s), "Label13");
    RadioButton1 = nazwany(new QRadioButton(QStringLiteral("&Drukuj raport"), s), "RadioButton1");
    RadioButton2 = nazwany(new QRadioButton(QStringLiteral("&Nie drukuj raportu"), s), "RadioButton2");
    // toggled fires both for the button switched on and for the one switched off. Acting only on
    // "on" runs one handler per change.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton2Click();
    });
    SpinEdit1 = nazwany(new QSpinBox(s), "SpinEdit1");
    // Every change of the spin box picks a radio button: 0 picks "Nie drukuj", and any other value
    // picks "Drukuj".
    SpinEdit1->setRange(0, 10);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm9::SpinEdit1Change);
    LabelKopii = nazwany(new QLabel(QStringLiteral("Liczba kopii wydruku"), s), "LabelKopii");
    CheckBox2 = nazwany(new QCheckBox(QStringLiteral("Zapamiętaj"), s), "CheckBox2");

    BitBtn4 = PrzyciskDialogu(s, "BitBtn4", QStringLiteral("&Podgląd raportu"));
    connect(BitBtn4, &TToolbarButton::clicked, this, &TForm9::BitBtn4Click);
    // Both are "Dalej": BitBtn5 prints and goes on, BitBtn6 goes on without printing. The radio
    // buttons keep exactly one of them visible.
    BitBtn5 = przyciskDalej("BitBtn5", s);
    connect(BitBtn5, &TToolbarButton::clicked, this, &TForm9::BitBtn5Click);
    BitBtn6 = przyciskDalej("BitBtn6", s);
    connect(BitBtn6, &TToolbarButton::clicked, this, &TForm9::BitBtn6Click);
    BitBtn7 = przyciskZamknij("BitBtn7", s);

    auto* kopie = new QHBoxLayout;
    kopie->addWidget(LabelKopii);
    kopie->addWidget(SpinEdit1);
    kopie->addStretch();
    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(BitBtn4);
    przyciski->addStretch();
    przyciski->addWidget(BitBtn5);
    przyciski->addWidget(BitBtn6);
    przyciski->addWidget(BitBtn7);
    auto* l = new QVBoxLayout(s);
    l->addWidget(tytulStrony(QStringLiteral("Drukowanie raportu"), s));
    l->addWidget(Label13);
    l->addWidget(RadioButton1);
    l->addWidget(RadioButton2);
    l->addLayout(kopie);
    l->addWidget(CheckBox2);
    l->addStretch();
    l->addLayout(przyciski);
    return s;
}

QWidget* TForm9::zbudujStrone3()
{
    auto* s = nazwany(new QWidget, "TabSheet3");
    DirLabel1 = nazwany(new QLabel(s), "DirLabel1");
    DirLabel1->setWordWrap(true);
    CheckBox1 = nazwany(new QCheckBox(QStringLiteral("Zapamiętaj"), s), "CheckBox1");
    Katalogi = new FolderChooser(s);
    connect(Katalogi, &FolderChooser::folderChanged, this,
            [this](const QString& k) { DirLabel1->setText(QDir::toNativeSeparators(k)); });
    // While the file is written, przyciskiStrony3 swaps this bar with the page's buttons.
    ProgressBar1 = nazwany(new QProgressBar(s), "ProgressBar1");
    ProgressBar1->hide();
    BitBtn1 = przyciskDalej("BitBtn1", s);
    connect(BitBtn1, &TToolbarButton::clicked, this, &TForm9::BitBtn1Click);
    BitBtn8 = przyciskZamknij("BitBtn8", s);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(ProgressBar1, 1);
    przyciski->addStretch();
    przyciski->addWidget(BitBtn1);
    przyciski->addWidget(BitBtn8);
    auto* l = new QVBoxLayout(s);
    l->addWidget(tytulStrony(QStringLiteral("Zapisywanie danych na dysku"), s));
    l->addWidget(new QLabel(QStringLiteral("Plik zostanie zapisany w lokalizacji"), s));
    l->addWidget(DirLabel1);
    l->addWidget(CheckBox1);
    l->addWidget(Katalogi, 1);
    l->addLayout(przyciski);
    return s;
}

QWidget* TForm9::zbudujStrone4()
{
    auto* s = nazwany(new QWidget, "TabSheet4");
    Label3 = nazwany(new QLabel(s), "Label3");
    Label3->setWordWrap(true);
    Label14 = nazwany(new QLabel(s), "Label14");
    Label14->setWordWrap(true);
    // Its caption names the file and is set each time the export is built.
    emde5c = nazwany(new QLabel(s), "emde5c");
    emde5 = nazwany(new QLineEdit(s), "emde5");
    emde5->setReadOnly(true);
    SpeedButton1 = PrzyciskDialogu(s, "SpeedButton1", QStringLiteral(".  .  ."));
    // Beside the MD5 text, as high as its box; the caption changes, the size not.
    SpeedButton1->setFixedSize(40, emde5->sizeHint().height());
    connect(SpeedButton1, &TToolbarButton::clicked, this, &TForm9::SpeedButton1Click);
    BitBtn10 = PrzyciskDialogu(s, "BitBtn10", QStringLiteral("&Obejrzyj plik"));
    connect(BitBtn10, &TToolbarButton::clicked, this, &TForm9::BitBtn10Click);
    BitBtn9 = przyciskZamknij("BitBtn9", s);
    // The last page has nothing else to go on to.
    BitBtn9->setDefault(true);

    auto* md5 = new QHBoxLayout;
    md5->addWidget(emde5, 1);
    md5->addWidget(SpeedButton1);
    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(BitBtn10);
    przyciski->addStretch();
    przyciski->addWidget(BitBtn9);
    auto* l = new QVBoxLayout(s);
    l->addWidget(tytulStrony(QStringLiteral("Zakończenie tworzenia pliku dla Velorn"), s));
    l->addWidget(Label3);
    l->addWidget(Label14);
    l->addWidget(emde5c);
    l->addLayout(md5);
    l->addStretch();
    l->addLayout(przyciski);
    return s;
}

// The order matters. For UstawWydruk(0, true), setValue(0) first checks "Nie drukuj", and then
// checking "Drukuj" runs RadioButton1Click, which raises the copies to 1.
void TForm9::UstawWydruk(int liczbaKopii, bool drukujRaport)
{
    SpinEdit1->setValue(liczbaKopii);
    if (drukujRaport)
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
}

void TForm9::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show from code, such as exec, resets the wizard.
    if (!event->spontaneous())
        FormShow();
}

// Each time the wizard is opened it starts again from page 1, with a file name proposed for the
// current time. The title calls file type 1 ELIXIR.
void TForm9::FormShow()
{
    const TUstawienia u = ustawienia();
    const bool elixir = u.TypPliku == 1;
    Tytul1->setText(QStringLiteral("Tworzenie pliku dla Velorn:   ")
                    + (elixir ? QStringLiteral("ELIXIR (Portalo)") : QStringLiteral("QVTX (interfejs transakcyjny)")));

    Edit1->clear();
    Edit1->addItem(cp::q(ProponowanaNazwaPliku(clk::now())));
    Edit1->setCurrentIndex(0);

    BitBtn10->show();
    SpeedButton1->show();
    RadioGroup1->show();
    RadioGroup1->setEnabled(!app().OpcjaKVD);
    BitBtn5->setVisible(RadioButton1->isChecked());
    BitBtn6->setVisible(!RadioButton1->isChecked());

    PageControl1->setCurrentIndex(kStrona1);
    // With OpcjaKVD or an ELIXIR file, the kind is fixed to Rodzaj0 and Dalej is ready at once.
    // The group is hidden only for ELIXIR and stays visible but disabled under OpcjaKVD. Otherwise
    // both buttons are cleared and Dalej waits for a choice.
    if (app().OpcjaKVD || elixir) {
        Rodzaj0->setChecked(true);
        RadioGroup1->setVisible(!elixir);
        BitBtn3->setEnabled(true);
    } else {
        auto* grupa = Rodzaj0->group();
        // An exclusive group does not let its checked button be unchecked, so exclusivity is off
        // while both are cleared.
        grupa->setExclusive(false);
        Rodzaj0->setChecked(false);
        Rodzaj1->setChecked(false);
        grupa->setExclusive(true);
        BitBtn3->setEnabled(false);
        RadioGroup1->setFocus();
    }
}

void TForm9::RadioGroup1Click()
{
    BitBtn3->setEnabled(true);
}

void TForm9::BitBtn3Click()
{
    const TUstawienia u = ustawienia();
    const ParametryEksportu p = parametry(u);
    app().LimitLinii = LimitLiniiDlaTypu(p.TypPliku);
    m_prostyWydruk = u.RodzajWydruk;
    // "Zapamiętaj" on page 2 starts unticked on every run.
    CheckBox2->setChecked(false);
    // An ELIXIR file never holds tax-office payments.
    const bool plikUS = p.TypPliku != 1 && Rodzaj1->isChecked();
    m_nazwaPliku = Edit1->currentText();
    // The previous run's file and orders are forgotten, so page 4's preview and reject's deletion
    // cannot refer to an earlier file.
    m_zapisanyPlik.clear();
    m_doUsuniecia.clear();

    std::vector<TRachunekWlasny> rachunki;
    std::vector<TPrzelew> zlecenia;
    // Without the tables, both vectors stay empty and the export is built from no rows.
    if (Tabele* t = tabele()) {
        try {
            rachunki = wiersze<TRachunekWlasny>(t->Rachunki, [](const db::Row& r) { return CzytajRachunek(r); });
            zlecenia = wiersze<TPrzelew>(t->Bazad, [](const db::Row& r) { return CzytajPrzelew(r); });
        } catch (const std::exception& e) {
            // On a read error the wizard stays on page 1.
            BladTabeli(this, "Nie odczytano pozycji", e);
            return;
        }
    }

    m_wynik = BudujEksport(rachunki, zlecenia, p, plikUS, clk::now());
    // The lines move into the application state, where przygotujRaport and BitBtn1Click read them.
    // The clear leaves the moved-from vector empty.
    app().LinieEksportu = std::move(m_wynik.linie);
    m_wynik.linie.clear();
    app().ZapisWnMa = m_wynik.zapisWnMa;

    // When the line limit is exceeded, the wizard goes straight to page 4, with no report and no
    // printing.
    if (m_wynik.stan == StanEksportu::PrzekroczonyLimit) {
        pokazStrone4(QStringLiteral("Błąd! Nie można utworzyć pliku."),
                     QStringLiteral("przekroczona została maksymalna liczba linii w pliku wynikowym (>%1)")
                         .arg(m_wynik.limitLinii),
                     false);
        return;
    }

    Label13->setText(QStringLiteral("Kwota przelewana: ")
                     + cp::q(pl::formatCurrency(Amount::fromGrosze(m_wynik.sumaGroszy))));
    app().OstatnieMD5 = m_wynik.md5;

    const bool drukarki = saDrukarki();
    // The report is prepared before the no-operations check, so it is built in that case too.
    przygotujRaport(u);
    RadioButton1->setEnabled(drukarki);
    // Without a printer the preview still shows the report on an A4 sheet.
    BitBtn4->setVisible(true);
    if (!drukarki) {
        RadioButton2->setChecked(true);
        msg::error(this, std::string("Brak zainstalowanych drukarek w systemie"));
    }

    if (m_wynik.stan == StanEksportu::BrakOperacji) {
        pokazStrone4(QStringLiteral("Błąd! Brak operacji lub kwota operacji zerowa."),
                     QStringLiteral("Sprawdź w ustawieniach czy dla odpowiedniego rachunku własnego\n"
                                    "jest zaznaczone pole \"Zapis do pliku\""),
                     false);
        return;
    }

    emde5->setText(cp::q(m_wynik.md5));
    SpeedButton1->setText(QStringLiteral(".  .  ."));
    SpeedButton1->setToolTip(QStringLiteral("Rozdziel spacjami"));
    emde5c->setText(QStringLiteral("MD5 dla pliku ") + m_nazwaPliku);
    // These controls are on page 4. They are made visible now for the file that page 3 will write.
    pokazMD5(true);
    // The warning comes only when NRB is required and at least one account does not match.
    if (app().WymaganyNRB && m_wynik.niezgodneNRB > 0)
        msg::info(this,
                  "Ilo\x9C\xE6 rachunk\xF3w niezgodnych z NRB w pliku :" + std::to_string(m_wynik.niezgodneNRB)
                      + "\nTEN PLIK Z PRZELEWAMI MO\xAF"
                        "E NIE ZOSTA\xC6 PRZYJ\xCATY PRZEZ BANK!");
    PageControl1->setCurrentIndex(kStrona2);
}

void TForm9::przygotujRaport(const TUstawienia& u)
{
    // The old report is dropped first. Afterwards a null m_raportAl means that creating the new
    // one failed.
    m_raportAl.reset();
    DaneRaportuEksportu d;
    // The payer as the settings hold it.
    d.platnik = {u.Edit1, u.Edit4, u.Edit5};
    d.OpcjaPA = app().OpcjaPA;
    d.OpcjaKVD = app().OpcjaKVD;
    d.DaneAdres = u.DaneAdres;
    d.TytulNaWydruku = u.TytulNaWydruku;
    d.dataBudowy = clk::today();
    d.podpisZnany = m_wynik.stan == StanEksportu::Gotowy;
    d.nazwaPliku = cp::w(m_nazwaPliku);
    d.md5 = m_wynik.md5;
    // Two bytes are added per line for its line end. Three lines of 100 characters give 306.
    for (const std::string& l : app().LinieEksportu)
        d.rozmiar += int64_t(l.size()) + 2;

    TForm10* okno = TForm10::instancja();
    okno->ProstyWydruk = m_prostyWydruk;
    // The preview's pages are cleared and redrawn in both modes, so no report from an earlier run
    // is left in it.
    okno->AlPreview1->Pages().Clear();
    okno->AlPreview1->Rysuj();
    if (m_prostyWydruk) {
        // The simple printout is plain text in the preview window's text pane; the page preview
        // stays empty.
        okno->Raport->setPlainText(cp::q(TekstRaportuEksportu(RaportTekstowyEksportu(m_wynik, d))));
        return;
    }
    okno->Raport->clear();
    try {
        m_raportAl = UtworzTForm12();
        WypelnijRaportEksportu(*m_raportAl->AlReport1, m_wynik, d, clk::today());
        // The preview is made now; with no printer it is an A4 sheet at 600
        // dots per inch.
        m_raportAl->AlReport1->Preview(AlPrinter(), okno->AlPreview1->Pages());
        okno->AlPreview1->FirstPage();
        okno->AlPreview1->Rysuj();
    } catch (const std::exception& e) {
        msg::error(this, std::string(e.what()));
        // The second message appears only when UtworzTForm12 itself failed, not when filling or
        // previewing the report did.
        if (!m_raportAl)
            msg::error(this, std::string("Blad AlRep"));
    }
}

void TForm9::SpeedButton2Click()
{
    QPrinter* drukarka = AlPrinter().drukarka();
    if (!drukarka || !saDrukarki()) {
        msg::error(this, std::string("Brak zainstalowanych drukarek w systemie"));
        return;
    }
    // The dialog starts from the printer's current state and the wizard's copy count. Cancelling
    // it changes neither.
    PrinterSetupDialog dialog(OdczytajUstawienia(*drukarka, SpinEdit1->value()), DrukarkiDoWyboru(*drukarka), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const UstawieniaDrukarki u = dialog.wynik();
    ZastosujUstawienia(*drukarka, u);
    // The page metrics are refreshed from the printer settings just applied.
    AlPrinter().UpdatePageMetrics();
    // One job per copy: the copies are the wizard's, never the printer's.
    SpinEdit1->setValue(u.kopie);
}

void TForm9::RadioButton1Click()
{
    BitBtn5->show();
    BitBtn6->hide();
    SpinEdit1->show();
    LabelKopii->show();
    // Choosing to print with 0 copies sets 1, so printing prints at least once.
    if (SpinEdit1->value() < 1)
        SpinEdit1->setValue(1);
}

void TForm9::RadioButton2Click()
{
    BitBtn6->show();
    BitBtn5->hide();
    SpinEdit1->hide();
    LabelKopii->hide();
}

void TForm9::SpinEdit1Change(int value)
{
    if (value != 0)
        RadioButton1->setChecked(true);
    else
        RadioButton2->setChecked(true);
}

void TForm9::BitBtn4Click()
{
    TForm10* okno = TForm10::instancja();
    // A window of its own, but reachable while this modal wizard is open.
    if (okno->parentWidget() != this)
        okno->setParent(this, okno->windowFlags() | Qt::Window);
    // The preview is centred on the main window when there is one, otherwise on the wizard.
    QWidget* srodek = forms().Form1 ? static_cast<QWidget*>(forms().Form1) : static_cast<QWidget*>(this);
    QRect r = okno->frameGeometry();
    r.moveCenter(srodek->frameGeometry().center());
    okno->move(r.topLeft());
    okno->show();
    okno->raise();
    okno->activateWindow();
}

void TForm9::BitBtn5Click()
{
    TAlPrinter& drukarka = AlPrinter();
    try {
        // Each copy is a separate job. If neither the simple text nor a page report exists,
        // nothing is printed, and the wizard still goes on.
        for (int kopia = 0; kopia < SpinEdit1->value(); ++kopia) {
            if (m_prostyWydruk) {
                QFont courier(QStringLiteral("Courier New"), 8);
                courier.setStyleHint(QFont::Monospace);
                drukarka.DrukujTekst(TForm10::instancja()->Raport->toPlainText(), courier, TytulWydrukuTekstowego());
            } else if (m_raportAl) {
                m_raportAl->AlReport1->Print(drukarka);
            }
        }
    } catch (const std::exception& e) {
        // The job was aborted; the user may print again or go on without.
        msg::error(this, std::string(e.what()));
        return;
    }
    PoWydruku();
}

void TForm9::BitBtn6Click()
{
    PoWydruku();
}

void TForm9::PoWydruku()
{
    // The copies and the print choice are saved only when "Zapamiętaj" is ticked. Both boxes are
    // unticked afterwards, so the next run starts clear.
    if (CheckBox2->isChecked())
        zapamietajWydruk(this, SpinEdit1->value(), RadioButton1->isChecked());
    CheckBox2->setChecked(false);
    CheckBox1->setChecked(false);
    PageControl1->setCurrentIndex(kStrona3);

    const QString zapamietany = katalogZUstawien(ustawienia().Directoryy);
    Katalogi->refreshPlaces(zapamietany);
    // The flag works once: the remembered folder is tried on the first pass after it is set. If
    // that folder cannot be set, the program folder is used and an error is shown.
    if (app().UzyjZapamietanegoKatalogu) {
        app().UzyjZapamietanegoKatalogu = false;
        if (!Katalogi->setFolder(zapamietany)) {
            Katalogi->setFolder(paths::programFolder());
            msg::error(this, std::string("W stacji dysk\xF3w nie ma dyskietki"));
        }
    } else if (Katalogi->folder().isEmpty() || !Katalogi->setFolder(Katalogi->folder())) {
        // The folder last shown has gone since.
        Katalogi->setFolder(paths::programFolder());
    }
    // Set here as well, in case setFolder does not signal a change when the folder is already
    // current.
    DirLabel1->setText(QDir::toNativeSeparators(Katalogi->folder()));
}

// The buttons and the bar take turns, so the page cannot be left or closed in the middle of a
// write.
void TForm9::przyciskiStrony3(bool widoczne)
{
    BitBtn1->setVisible(widoczne);
    BitBtn8->setVisible(widoczne);
    ProgressBar1->setVisible(!widoczne);
}

void TForm9::BitBtn1Click()
{
    SpeedButton1Click();
    const QString katalog = Katalogi->folder();
    // The folder is saved only when "Zapamiętaj" is ticked, and the box is unticked after saving.
    if (CheckBox1->isChecked()) {
        zapamietajKatalog(this, katalog);
        CheckBox1->setChecked(false);
    }

    const auto& linie = app().LinieEksportu;
    przyciskiStrony3(false);
    ProgressBar1->setRange(0, static_cast<int>(linie.size()));
    ProgressBar1->setValue(0);
    const QString sciezka = SciezkaPlikuEksportu(katalog, m_nazwaPliku);
    QString powod;
    // An empty folder or a bad file name skips the write, leaving powod empty. Page 4 then shows
    // the failure with only the path.
    const bool zapisany = !katalog.isEmpty() && nazwaPliku(m_nazwaPliku) && ZapiszPlikEksportu(sciezka, linie, &powod);
    // The bar jumps from 0 to its end, because the write reports no progress of its own.
    ProgressBar1->setValue(ProgressBar1->maximum());
    przyciskiStrony3(true);

    if (!zapisany) {
        pokazStrone4(QStringLiteral("Błąd zapisu do \"%1\"!").arg(QDir::toNativeSeparators(sciezka)), powod, false);
        return;
    }
    m_zapisanyPlik = sciezka;
    // Only under OpcjaKVD are the written orders kept, so that closing the wizard deletes them.
    if (app().OpcjaKVD)
        m_doUsuniecia = m_wynik.zapisaneZlecenia;
    pokazStrone4(QStringLiteral("Plik z przelewami dla Velorn został pomyślnie przygotowany."), QString(), true);
}

void TForm9::pokazStrone4(const QString& wynik, const QString& szczegoly, bool udany)
{
    Label3->setText(wynik);
    ustawKolor(Label3, udany ? QColor(0, 128, 0) : QColor(Qt::red));
    Label14->setText(szczegoly);
    // A signature or a preview of a file that is not there would mislead.
    pokazMD5(udany);
    BitBtn10->setVisible(udany);
    PageControl1->setCurrentIndex(kStrona4);
}

void TForm9::pokazMD5(bool widoczne)
{
    emde5c->setVisible(widoczne);
    emde5->setVisible(widoczne);
    SpeedButton1->setVisible(widoczne);
}

// Toggles the MD5 between plain text and groups of four. A space goes before indexes 4, 8 and so
// on up to 28, so 32 characters become eight groups with seven spaces. Text that already holds a
// space has every space removed.
void TForm9::SpeedButton1Click()
{
    QString t = emde5->text();
    if (t.contains(QLatin1Char(' '))) {
        t.remove(QLatin1Char(' '));
        SpeedButton1->setText(QStringLiteral(".  .  ."));
        SpeedButton1->setToolTip(QStringLiteral("Rozdziel spacjami"));
    } else {
        QString g;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (i >= 4 && i <= 28 && i % 4 == 0)
                g += QLatin1Char(' ');
            g += t[i];
        }
        t = g;
        SpeedButton1->setText(QStringLiteral("..."));
        SpeedButton1->setToolTip(QStringLiteral("Bez spacji"));
    }
    emde5->setText(t);
}

void TForm9::BitBtn10Click()
{
    if (!m_zapisanyPlik.isEmpty())
        PokazPodgladPliku(m_zapisanyPlik);
}

void TForm9::BitBtn2Click()
{
    reject();
}

void TForm9::reject()
{
    // The written orders are deleted before closing, whichever button, key or title-bar close led
    // here.
    if (!m_doUsuniecia.empty())
        usunZapisaneZlecenia();
    emde5->hide();
    emde5c->hide();
    QDialog::reject();
}

void TForm9::usunZapisaneZlecenia()
{
    // The list is taken and emptied first, so a second reject cannot delete again, even after a
    // failure. The clear gives the moved-from vector a defined empty state.
    const std::vector<int64_t> nr = std::move(m_doUsuniecia);
    m_doUsuniecia.clear();
    Tabele* t = tabele();
    if (!t || !t->Bazad.isOpen())
        return;
    db::Table& b = t->Bazad;
    bool usuniete = false; // what fails then is finding the row the cursor was on
    try {
        SerialWork praca;
        WidokCalejTabeli widok(b);
        const db::Bookmark powrot = b.bookmark();
        db::Batch partia(b);
        // A bookmark that is no longer found is skipped. The rest are removed within one batch and
        // committed together.
        for (const int64_t n : nr)
            if (b.gotoBookmark(n))
                b.remove();
        partia.commit();
        usuniete = true;
        // The cursor goes back to the row it was on before the deletion, once the commit is done.
        b.gotoBookmark(powrot);
    } catch (const std::exception& e) {
        BladTabeli(this, usuniete ? "Nie odczytano pozycji" : "Nie usunięto pozycji zapisanych do pliku", e);
    }
}

void PrzepiszUstawieniaEksportu()
{
    // Copies the remembered print settings into the wizard, creating it if it does not exist yet.
    const UstawieniaWydrukuEksportu u = UstawieniaDoPrzepisaniaEksportu();
    TForm9::instancja()->UstawWydruk(u.LiczbaKopii, u.DrukujRaport);
}
