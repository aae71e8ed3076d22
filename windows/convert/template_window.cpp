/*
 * Edits, saves and applies conversion templates, and starts a conversion of a chosen file with the
 * template shown. Builder helpers register every stored control in m_kontrolki under its key name.
 * SzablonZKontrolek and SzablonDoKontrolek copy between these controls and a Szablon in the order
 * of kKluczeSzablonu, and m_panele holds what a built-in format hides. m_lista is the template
 * file in memory: it is loaded on each show and replaced only after a successful save. The window
 * toggles between a compact view, with the panel disabled, and a tall edit view. Closing it brings
 * back or closes the main window.
 */
#include "windows/convert/template_window.h"

#include "convert/generic_converter.h"
#include "convert/template_fields.h"
#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/db/collation.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/convert/code_page_window.h"
#include "windows/convert/conversion_progress.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/login_window.h"
#include "windows/register/main_window.h"
#include "windows/register/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

// Empty until PodlaczKonwersjeWbudowana fills it; BitBtn3Click checks for that before calling.
std::function<void(QWidget*, int, const QString&, const QString&)> TForm14::KonwersjaWbudowana;

namespace {

// Limits typing only: a longer text that is loaded stays whole, so a stored
// name is never cut and saved under another section.
class DlugoscValidator : public QValidator
{
public:
    DlugoscValidator(int maks, QObject* rodzic)
        : QValidator(rodzic)
        , m_maks(maks)
    {
    }
    // Any text longer than m_maks is Invalid, so a key press that would make the text too long is
    // rejected.
    State validate(QString& tekst, int&) const override { return tekst.size() > m_maks ? Invalid : Acceptable; }

private:
    int m_maks;
};

// The fields whose text goes into bank-file lines: ':', '"' and '|' never stay in them.
const char* const kFiltrowane[] = {"TO_WN",          "RachunekWinien", "NA_WN",       "UL_WN",          "PT_WN",
                                   "DOMYSLNA_ID_NO", "DOMYSLNA_ID_KO", "DOMYSLNA_TO", "DOMYSLNA_SO_MA", "RF_WN"};

// The three characters that are both refused as keys and replaced in text.
bool filtrowany(QChar z)
{
    return z == QLatin1Char(':') || z == QLatin1Char('"') || z == QLatin1Char('|');
}

// Starts with one row. Only the first three columns (Od, Do, Nr pola) get a fixed 56 pixels; the
// last column stretches.
QTableWidget* siatka(const char* nazwa, const QStringList& naglowki, QWidget* rodzic)
{
    auto* t = new QTableWidget(1, static_cast<int>(naglowki.size()), rodzic);
    t->setObjectName(QLatin1String(nazwa));
    t->setHorizontalHeaderLabels(naglowki);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 3; ++c)
        t->setColumnWidth(c, 56);
    t->setMinimumHeight(90);
    return t;
}

// Each cell gets an item, so reading the grid later finds text rather than a null item.
void wyczyscSiatke(QTableWidget* t)
{
    t->setRowCount(1);
    for (int c = 0; c < t->columnCount(); ++c)
        t->setItem(0, c, new QTableWidgetItem);
}

// At least one row is kept. Missing cells are filled with empty text: an empty list gives one
// blank row, and a row of two strings in a four-column grid leaves the last two cells blank.
void ustawSiatke(QTableWidget* t, const std::vector<std::vector<std::string>>& wiersze)
{
    t->setRowCount(std::max<int>(1, static_cast<int>(wiersze.size())));
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c) {
            const auto ur = static_cast<size_t>(r);
            const auto uc = static_cast<size_t>(c);
            const std::string tekst = ur < wiersze.size() && uc < wiersze[ur].size() ? wiersze[ur][uc] : "";
            t->setItem(r, c, new QTableWidgetItem(cp::q(tekst)));
        }
}

// Falls back to the primary screen, and to a fixed 1280 by 900 area if no screen is available.
QRect ekran(const QWidget* w)
{
    const QScreen* s = w->screen() ? w->screen() : QApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1280, 900);
}

} // namespace

// A cell without an item reads as an empty string. A grid with no rows still yields one row of
// empty strings, as many as there are columns, so a saved template always has one row.
std::vector<std::vector<std::string>> WierszeSiatki(const QTableWidget* t)
{
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < t->rowCount(); ++r) {
        std::vector<std::string> w;
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* i = t->item(r, c);
            w.push_back(i ? cp::w(i->text()) : std::string());
        }
        out.push_back(std::move(w));
    }
    if (out.empty())
        out.emplace_back(static_cast<size_t>(t->columnCount()));
    return out;
}

// 620 by 235 is the compact view's size; ustawUklad restores it.
TForm14::TForm14(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Portalo off-line - szablony"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    zbuduj();
    setMinimumSize(620, 235);
    resize(620, 235);
    forms().Form14 = this;
}

TForm14::~TForm14() = default;

// Created on first use without a parent; the constructor registers it in forms().
TForm14* TForm14::instancja()
{
    if (!forms().Form14)
        new TForm14;
    return forms().Form14;
}

// BitBtn7Click applies the layout that m_tag7 selects before the window appears. Launched from the
// start menu the window runs modally. Otherwise it is shown modeless in place of the hidden main
// window, which closeEvent brings back.
void TForm14::PokazSzablony(QWidget* oknoGlowne)
{
    TForm14* f = instancja();
    f->BitBtn7Click();
    if (app().ZadanieZMenuStartowego) {
        f->exec();
        return;
    }
    if (oknoGlowne)
        oknoGlowne->window()->hide();
    f->show();
    f->raise();
    f->activateWindow();
}

// Registering under the key name is what lets SzablonZKontrolek and SzablonDoKontrolek find the
// edit. A maks of 0 leaves typing unlimited.
QLineEdit* TForm14::edycja(const char* nazwa, int maks, QWidget* rodzic)
{
    auto* e = new QLineEdit(rodzic);
    e->setObjectName(QLatin1String(nazwa));
    if (maks > 0)
        e->setValidator(new DlugoscValidator(maks, e));
    m_kontrolki[nazwa] = e;
    return e;
}

// Registered like the edits; the template stores its state as "True" or "False".
QCheckBox* TForm14::pole(const char* nazwa, const QString& tekst, QWidget* rodzic)
{
    auto* c = new QCheckBox(tekst, rodzic);
    c->setObjectName(QLatin1String(nazwa));
    m_kontrolki[nazwa] = c;
    return c;
}

// Two guards are used: eventFilter drops a typed ':', '"' or '|', and this handler replaces the
// same characters when they are pasted or loaded. For example, "a:b" becomes "a b".
void TForm14::filtruj(QLineEdit* e)
{
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [e](const QString& tekst) {
        if (std::none_of(tekst.begin(), tekst.end(), filtrowany))
            return;
        QString czysty = tekst;
        for (QChar& z : czysty)
            if (filtrowany(z))
                z = QLatin1Char(' ');
        const int kursor = e->cursorPosition();
        // Without the blocker, setText would re-enter this handler. The cursor is put back because
        // setText moves it to the end.
        const QSignalBlocker blokada(e);
        e->setText(czysty);
        e->setCursorPosition(kursor);
    });
}

void TForm14::zbuduj()
{
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setMinimumHeight(40);
    // Watched only so that eventFilter can swallow double-clicks on the logo.
    Image2->installEventFilter(this);

    WybSzab = new QComboBox(this);
    WybSzab->setObjectName(QStringLiteral("WybSzab"));
    // The row must fit the window's 620 pixels with its three buttons: a
    // wider list would run under "Edycja".
    WybSzab->setMinimumWidth(120);
    WybSzab->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    WybSzab->setMinimumContentsLength(10);
    m_kontrolki["WybSzab"] = WybSzab;
    // activated fires only on a user's choice; code that sets the index calls WybSzabChange
    // itself, as showEvent does.
    connect(WybSzab, &QComboBox::activated, this, &TForm14::WybSzabChange);

    // A null action leaves the button unconnected, for one that needs a connection of another
    // kind.
    auto przycisk = [this](TToolbarButton*& p, const char* nazwa, const QString& tekst, QWidget* rodzic,
                           void (TForm14::*akcja)(), KolorPrzycisku kolor = KolorPrzycisku::Szary) {
        p = PrzyciskDialogu(rodzic, nazwa, tekst, kolor);
        if (akcja)
            connect(p, &TToolbarButton::clicked, this, akcja);
    };
    przycisk(BitBtn7, "BitBtn7", QStringLiteral("&Edycja  "), this, &TForm14::BitBtn7Click);
    przycisk(BitBtn3, "BitBtn3", QStringLiteral("&Konwertuj"), this, &TForm14::BitBtn3Click);
    przycisk(BitBtn5, "BitBtn5", QStringLiteral("Zamknij "), this, nullptr, KolorPrzycisku::Czerwony);
    // Escape closes the window as this button does.
    BitBtn5->setCancel(true);
    // close() goes through closeEvent, which restores or closes the main window.
    connect(BitBtn5, &TToolbarButton::clicked, this, &QWidget::close);

    auto* gora = new QHBoxLayout;
    gora->addWidget(new QLabel(QStringLiteral("Wybierz szablon"), this));
    gora->addWidget(WybSzab, 1);
    gora->addWidget(BitBtn7);
    gora->addWidget(BitBtn3);
    gora->addWidget(BitBtn5);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The panel follows the scroll area's width, so no horizontal bar is ever needed.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(Panel1);

    // Name, description and the template commands.
    auto* szablon = new QGroupBox(QStringLiteral("Szablon"), Panel1);
    auto* sz = new QGridLayout(szablon);
    SNazwa = new QLineEdit(szablon);
    SNazwa->setObjectName(QStringLiteral("SNazwa"));
    // Not registered in m_kontrolki: the name is copied separately, as Szablon::SNazwa.
    SNazwa->setValidator(new DlugoscValidator(20, SNazwa));
    SOpis = edycja("SOpis", 160, szablon);
    przycisk(BitBtn1, "BitBtn1", QStringLiteral("&Nowy"), szablon, &TForm14::BitBtn1Click);
    przycisk(BitBtn2, "BitBtn2", QStringLiteral("&Zapisz"), szablon, &TForm14::BitBtn2Click);
    przycisk(BitBtn4, "BitBtn4", QStringLiteral("&Usuń"), szablon, &TForm14::BitBtn4Click);
    sz->addWidget(new QLabel(QStringLiteral("Nazwa"), szablon), 0, 0);
    sz->addWidget(SNazwa, 0, 1);
    sz->addWidget(BitBtn1, 0, 2);
    sz->addWidget(BitBtn2, 0, 3);
    sz->addWidget(BitBtn4, 0, 4);
    sz->addWidget(new QLabel(QStringLiteral("Opis"), szablon), 1, 0);
    sz->addWidget(SOpis, 1, 1, 1, 4);
    panel->addWidget(szablon);

    // Output file: type, 1-1 and folder.
    auto* plik = new QGroupBox(QStringLiteral("Plik wynikowy"), Panel1);
    plik->setObjectName(QStringLiteral("GroupBoxPlik"));
    // dopasujPrzeglad stops counting at this group.
    m_grupaPliku = plik;
    auto* pl = new QGridLayout(plik);
    TypPliku = new QComboBox(plik);
    TypPliku->setObjectName(QStringLiteral("TypPliku"));
    TypPliku->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_kontrolki["TypPliku"] = TypPliku;
    connect(TypPliku, &QComboBox::activated, this, &TForm14::TypPlikuChange);
    Zapisz1_1 = pole("Zapisz1_1", QStringLiteral("Zapisz w postaci 1-1 (Wn-Ma)"), plik);
    // Unlimited: a folder path has no fixed length.
    Sciezka = edycja("Sciezka", 0, plik);
    pl->addWidget(new QLabel(QStringLiteral("Typ pliku"), plik), 0, 0);
    pl->addWidget(TypPliku, 0, 1, Qt::AlignLeft);
    pl->addWidget(Zapisz1_1, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("Plik wynikowy zapisz w lokalizacji"), plik), 2, 0);
    pl->addWidget(Sciezka, 2, 1);
    panel->addWidget(plik);

    panel->addWidget(zbudujObciazenie());

    // Separated input.
    auto* sep = new QWidget(Panel1);
    auto* sl = new QVBoxLayout(sep);
    sl->setContentsMargins(0, 0, 0, 0);
    CzySeparator = pole("CzySeparator", QStringLiteral("Plik z separatorami:"), sep);
    CzySeparator->setToolTip(QStringLiteral("Zaznacz, gdy pola w pliku wejściowym są rozdzielone separatorami"));
    Separator = edycja("Separator", 3, sep);
    Separator->setToolTip(QStringLiteral("Separator pól, najczęściej dwukropek, średnik, przecinek lub spacja"));
    Separator->setMaximumWidth(60);
    SeparatorTab = new QCheckBox(QStringLiteral("tabulator"), sep);
    SeparatorTab->setObjectName(QStringLiteral("SeparatorTab"));
    SeparatorTab->setToolTip(QStringLiteral("Zaznacz, gdy pola w pliku wejściowym są rozdzielone znakiem tabulacji"));
    // clicked fires only on user clicks. Checking puts a single tab in the field; unchecking
    // empties it and returns focus for typing.
    connect(SeparatorTab, &QCheckBox::clicked, this, [this](bool tab) {
        Separator->setText(tab ? QStringLiteral("\t") : QString());
        if (!tab)
            Separator->setFocus(Qt::OtherFocusReason);
    });
    // Also runs when a template loads, so the tab box follows the stored separator.
    connect(Separator, &QLineEdit::textChanged, this, &TForm14::odswiezSeparator);
    auto* cudzyslow = new QWidget(sep);
    // m_panele and m_kontrolki are separate maps: here "Cudzyslow" names the row's panel, while
    // the edit inside it is registered under the same name in m_kontrolki.
    m_panele["Cudzyslow"] = cudzyslow;
    auto* cl = new QHBoxLayout(cudzyslow);
    cl->setContentsMargins(0, 0, 0, 0);
    Cudzyslow = edycja("Cudzyslow", 3, cudzyslow);
    Cudzyslow->setToolTip(QStringLiteral("Ogranicznik pól tekstowych, najczęściej cudzysłów"));
    Cudzyslow->setMaximumWidth(60);
    cl->addWidget(new QLabel(QStringLiteral("Ogranicznik pól tekstowych (np. cudzysłów \")"), cudzyslow));
    cl->addWidget(Cudzyslow);
    cl->addStretch();
    // The qualifier on a line of its own: with the tab's box, one line
    // would be wider than the window.
    auto* separator = new QHBoxLayout;
    separator->addWidget(CzySeparator);
    separator->addWidget(Separator);
    separator->addWidget(SeparatorTab);
    separator->addStretch();
    sl->addLayout(separator);
    sl->addWidget(cudzyslow);
    panel->addWidget(sep);

    panel->addWidget(zbudujDefinicje());
    panel->addWidget(zbudujSiatki());

    // Stored, never shown.
    auto* lacz = new QWidget(Panel1);
    auto* ll = new QHBoxLayout(lacz);
    ll->addWidget(pole("LaczLinie", QStringLiteral("Łącz"), lacz));
    ll->addWidget(edycja("LLinii", 2, lacz));
    ll->addWidget(new QLabel(QStringLiteral("następujących po sobielinii w jedną, zaczynając od lini"), lacz));
    ll->addWidget(edycja("OdLinii", 4, lacz));
    // Hidden but registered, so their values still travel with the template.
    lacz->hide();
    panel->addWidget(lacz);
    panel->addStretch();

    ScrollBox1->setWidget(Panel1);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Image2);
    uklad->addLayout(gora);
    uklad->addWidget(ScrollBox1, 1);

    // at() throws for an unregistered name, so this runs after every builder has registered its
    // controls.
    for (const char* nazwa : kFiltrowane)
        filtruj(static_cast<QLineEdit*>(m_kontrolki.at(nazwa)));
    // SO_WN is filtered like the others but is not in kFiltrowane.
    filtruj(static_cast<QLineEdit*>(m_kontrolki.at("SO_WN")));
    RachunekWinien->installEventFilter(this);
    // NAG_NROD is watched for its focus-out check. Because eventFilter drops filtered keys for any
    // watched object, typing ':', '"' or '|' is refused here too.
    NAG_NROD->installEventFilter(this);
    DOMYSLNA_ID_NO->installEventFilter(this);
}

QWidget* TForm14::zbudujObciazenie()
{
    auto* box = new QGroupBox(QStringLiteral("Zleceniodawca"), Panel1);
    auto* g = new QGridLayout(box);
    int r = 0;
    // Rows marked ukrywany are registered under both the edit's name and "L_" plus that name, the
    // pairs that PokazDefinicjePol hides for a built-in format.
    auto wiersz = [&](const char* nazwa, const QString& etykieta, int maks, bool ukrywany) {
        auto* l = new QLabel(etykieta, box);
        QLineEdit* e = edycja(nazwa, maks, box);
        g->addWidget(l, r, 0);
        g->addWidget(e, r, 1);
        ++r;
        if (ukrywany) {
            // A label and its edit are shown and hidden together.
            m_panele[std::string("L_") + nazwa] = l;
            m_panele[nazwa] = e;
        }
        return e;
    };
    wiersz("NA_WN", QStringLiteral("Nazwa zleceniodawcy"), 70, false);
    wiersz("UL_WN", QStringLiteral("Ulica i numer lokalu"), 35, false);
    wiersz("PT_WN", QStringLiteral("Kod i miejscowość"), 35, false);
    RachunekWinien = wiersz("RachunekWinien", QStringLiteral("Numer rachunku obciążanego"), 36, true);
    wiersz("SO_WN", QStringLiteral("Symbol operacji obciążeniowej"), 3, true);
    wiersz("TO_WN", QStringLiteral("Tytuł operacji zbiorczej"), 140, true);
    NAG_NROD = wiersz("NAG_NROD", QStringLiteral("Numer oddziału w nagłówku pliku wyj."), 8, true);
    wiersz("RF_WN", QStringLiteral("Referencje własne zleceniodawcy"), 35, true);
    // Hidden but registered, so its value is kept in the template.
    QLineEdit* param = edycja("PARAM", 0, box);
    param->hide();
    return box;
}

QWidget* TForm14::zbudujDefinicje()
{
    auto* box = new QWidget(Panel1);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* naglowek = new QLabel(QStringLiteral("<b>Definicje pól</b>"), box);
    m_panele["Definicje"] = naglowek;
    v->addWidget(naglowek);

    // Row 0 holds the Od, Do and Nr pola headings over columns 1 to 3. Column 6 takes the spare
    // width, keeping the edits to the left.
    auto grupa = [&](const char* nazwa, const QString& tytul) {
        auto* g = new QGroupBox(tytul, box);
        auto* l = new QGridLayout(g);
        l->addWidget(new QLabel(QStringLiteral("Od"), g), 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Do"), g), 0, 2);
        l->addWidget(new QLabel(QStringLiteral("Nr pola"), g), 0, 3);
        // Every panel's position edits line up under each other.
        l->setColumnMinimumWidth(0, 120);
        l->setColumnStretch(6, 1);
        m_panele[nazwa] = g;
        v->addWidget(g);
        return l;
    };
    // Each code gets three edits: OD_, DO_ and NP_ followed by the code, so "ID_LK" gives
    // OD_ID_LK, DO_ID_LK and NP_ID_LK. They take up to four digits. The row's widgets are returned
    // so that the caller can hide them together.
    auto pozycje = [&](QGridLayout* l, int r, const char* kod, const QString& etykieta, const QString& podpowiedz) {
        auto* lab = new QLabel(etykieta, l->parentWidget());
        l->addWidget(lab, r, 0);
        const std::string k(kod);
        std::vector<QWidget*> rzad{lab};
        int c = 1;
        for (const char* przedrostek : {"OD_", "DO_", "NP_"}) {
            const std::string nazwa = przedrostek + k;
            auto* e = new QLineEdit(l->parentWidget());
            e->setObjectName(QString::fromStdString(nazwa));
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
            e->setFixedWidth(56);
            e->setToolTip(podpowiedz);
            m_kontrolki[nazwa] = e;
            l->addWidget(e, r, c++);
            rzad.push_back(e);
        }
        return rzad;
    };
    auto ukryj = [](const std::vector<QWidget*>& rzad) {
        for (QWidget* w : rzad)
            w->hide();
    };

    QGridLayout* id = grupa("PanelID", QStringLiteral("RACHUNEK (ID)"));
    pozycje(id, 1, "ID", QStringLiteral("Rachun. w 1 polu"), {});
    id->addWidget(pole("CzyRachW1Polu", QStringLiteral("rachunek jest w jednym polu"), id->parentWidget()), 1, 4, 1, 2);
    pozycje(id, 2, "ID_LK", QStringLiteral("Liczba kontrolna"), {});
    pozycje(id, 3, "ID_NO", QStringLiteral("Numer oddziału"), {});
    id->addWidget(new QLabel(QStringLiteral("Wartość domyśna"), id->parentWidget()), 3, 4);
    DOMYSLNA_ID_NO = edycja("DOMYSLNA_ID_NO", 8, id->parentWidget());
    DOMYSLNA_ID_NO->setFixedWidth(80);
    id->addWidget(DOMYSLNA_ID_NO, 3, 5);
    pozycje(id, 4, "ID_RA", QStringLiteral("Numer rachunku"), {});
    // The account row and its default value are hidden together, but stay stored.
    auto konto = pozycje(id, 5, "ID_KO", QStringLiteral("Konto"), {});
    QLineEdit* domKo = edycja("DOMYSLNA_ID_KO", 18, id->parentWidget());
    id->addWidget(domKo, 5, 4);
    konto.push_back(domKo);
    ukryj(konto);
    ukryj(pozycje(id, 6, "ID_SU", QStringLiteral("Subkonto"), {}));
    ukryj(pozycje(id, 7, "ID_LO", QStringLiteral("Lokata"), {}));
    ukryj(pozycje(id, 8, "ID_WA", QStringLiteral("Waluta"), {}));
    QCheckBox* kontoW1 = pole("CzyKontoW1Polu", QStringLiteral("konto i reszta w jednym polu"), id->parentWidget());
    id->addWidget(kontoW1, 9, 0, 1, 4);
    kontoW1->hide();

    QGridLayout* ko = grupa("PanelKO", QStringLiteral("KWOTA (KO)"));
    pozycje(ko, 1, "KO", QStringLiteral("Kwota w 1 polu"), {});
    ko->addWidget(pole("CzyKwotaW1Polu", QStringLiteral("kwota jest w jednym polu"), ko->parentWidget()), 1, 4, 1, 2);
    pozycje(ko, 2, "KO_CA", QStringLiteral("Część całkowita"), {});
    pozycje(ko, 3, "KO_UL", QStringLiteral("Część ułamkowa"), {});
    ko->addWidget(new QLabel(QStringLiteral("Separator dziesiętny"), ko->parentWidget()), 2, 4);
    ko->addWidget(edycja("SEP_KO", 1, ko->parentWidget()), 2, 5);
    // Looked up by name because edycja has just registered it.
    m_kontrolki.at("SEP_KO")->setFixedWidth(40);
    ko->addWidget(new QLabel(QStringLiteral("Liczba miejsc po przecinku"), ko->parentWidget()), 3, 4);
    ko->addWidget(edycja("KO_miejsc_po_przec", 2, ko->parentWidget()), 3, 5);
    m_kontrolki.at("KO_miejsc_po_przec")->setFixedWidth(40);

    QGridLayout* so = grupa("PanelSO", QStringLiteral("SYMBOL OPERACJI (SO)"));
    pozycje(so, 1, "SO_MA", QStringLiteral("Symbol operacji"), {});
    so->addWidget(new QLabel(QStringLiteral("Wartość domyślna"), so->parentWidget()), 1, 4);
    so->addWidget(edycja("DOMYSLNA_SO_MA", 3, so->parentWidget()), 1, 5);
    m_kontrolki.at("DOMYSLNA_SO_MA")->setFixedWidth(50);

    QGridLayout* na = grupa("PanelNA", QStringLiteral("NAZWA (NA)"));
    pozycje(na, 1, "NA", QStringLiteral("Nazwa"), QStringLiteral("Maksymalnie  70 znaków"));
    pozycje(na, 2, "NA_CD", QStringLiteral("Nazwa c.d."), QStringLiteral("Maksymalnie  70 znaków"));

    QGridLayout* ul = grupa("PanelULPT", QStringLiteral("ADRES"));
    pozycje(ul, 1, "UL", QStringLiteral("Ulica i numer lokalu"), QStringLiteral("Maksymalnie 35 znaków"));
    pozycje(ul, 2, "PT", QStringLiteral("Kod i miejscowość"), QStringLiteral("Maksymalnie 35 znaków"));

    QGridLayout* to = grupa("PanelTO", QStringLiteral("TYTUŁ OPERACJI (TO)"));
    pozycje(to, 1, "TO", QStringLiteral("Tytuł"), QStringLiteral("Maksymalnie 140 znaków"));
    to->addWidget(new QLabel(QStringLiteral("Wartość domyślna"), to->parentWidget()), 2, 0);
    to->addWidget(edycja("DOMYSLNA_TO", 140, to->parentWidget()), 2, 1, 1, 6);
    return box;
}

QWidget* TForm14::zbudujSiatki()
{
    auto* box = new QWidget(Panel1);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    // Builds one grid group. "Dodaj" appends a row of empty items; "Usuń" goes through usunWiersz.
    // The group is registered so a built-in format can hide it.
    auto dodaj
        = [&](QTableWidget*& t, const char* nazwa, const QString& tytul, const QStringList& naglowki,
              TToolbarButton*& dodajBtn, const char* nazwaDodaj, TToolbarButton*& usunBtn, const char* nazwaUsun) {
              auto* g = new QGroupBox(tytul, box);
              auto* l = new QGridLayout(g);
              t = siatka(nazwa, naglowki, g);
              wyczyscSiatke(t);
              dodajBtn = PrzyciskDialogu(g, nazwaDodaj, QStringLiteral("Dodaj"));
              usunBtn = PrzyciskDialogu(g, nazwaUsun, QStringLiteral("Usuń"));
              // A copy of the pointer for the lambdas, which outlive the reference parameter t.
              QTableWidget* siatkaT = t;
              connect(dodajBtn, &TToolbarButton::clicked, this, [siatkaT] {
                  const int r = siatkaT->rowCount();
                  siatkaT->insertRow(r);
                  for (int c = 0; c < siatkaT->columnCount(); ++c)
                      siatkaT->setItem(r, c, new QTableWidgetItem);
              });
              connect(usunBtn, &TToolbarButton::clicked, this, [this, siatkaT] { usunWiersz(siatkaT); });
              l->addWidget(t, 0, 0, 3, 1);
              l->addWidget(dodajBtn, 0, 1);
              l->addWidget(usunBtn, 1, 1);
              m_panele[nazwa] = g;
              v->addWidget(g);
          };
    dodaj(PomijajLinie, "PomijajLinie", QStringLiteral("Pomijaj linie zawierające tekst"),
          {QStringLiteral("Od"), QStringLiteral("Do"), QStringLiteral("Nr pola"), QStringLiteral("Ciąg znaków")},
          BitBtn6, "BitBtn6", BitBtn8, "BitBtn8");
    dodaj(ZamianaZnakow, "ZamianaZnakow", QStringLiteral("Zamiana ciągu znaków przed zaczytaniem"),
          {QStringLiteral("Od"), QStringLiteral("Do"), QStringLiteral("Nr pola"), QStringLiteral("Zamień ciąg"),
           QStringLiteral("na ciąg znaków")},
          BitBtn9, "BitBtn9", BitBtn10, "BitBtn10");
    return box;
}

// With no current row (-1), row 0 is emptied even when several rows exist.
void TForm14::usunWiersz(QTableWidget* t)
{
    // One data row always remains: the last one is emptied instead.
    const int r = t->currentRow();
    if (r >= 0 && t->rowCount() >= 2) {
        t->removeRow(r);
        return;
    }
    for (int c = 0; c < t->columnCount(); ++c)
        t->setItem(0, c, new QTableWidgetItem);
}

// Walks kKluczeSzablonu by position, so wartosci[i] always belongs to key i. Check boxes become
// "True" or "False" and lists become their index, -1 when nothing is selected. WybSzab is among
// the keys and is read too.
Szablon TForm14::SzablonZKontrolek() const
{
    Szablon s;
    s.SNazwa = cp::w(SNazwa->text());
    for (size_t i = 0; i < kKluczeSzablonu.size(); ++i) {
        QWidget* w = m_kontrolki.at(kKluczeSzablonu[i].nazwa);
        switch (kKluczeSzablonu[i].rodzaj) {
        case RodzajKlucza::Edycja:
            s.wartosci[i] = cp::w(static_cast<QLineEdit*>(w)->text());
            break;
        case RodzajKlucza::Pole:
            s.wartosci[i] = static_cast<QCheckBox*>(w)->isChecked() ? "True" : "False";
            break;
        case RodzajKlucza::Lista:
            s.wartosci[i] = std::to_string(static_cast<QComboBox*>(w)->currentIndex());
            break;
        }
    }
    s.PomijajLinie = WierszeSiatki(PomijajLinie);
    s.ZamianaZnakow = WierszeSiatki(ZamianaZnakow);
    return s;
}

// Check boxes that cannot be parsed come out unchecked. A list index outside the list clears the
// selection: "5" on the two-entry TypPliku gives -1. Setting the edits triggers their textChanged
// handlers, so the filters and odswiezSeparator run during loading.
void TForm14::SzablonDoKontrolek(const Szablon& s)
{
    SNazwa->setText(cp::q(s.SNazwa));
    for (size_t i = 0; i < kKluczeSzablonu.size(); ++i) {
        if (std::string_view(kKluczeSzablonu[i].nazwa) == "WybSzab")
            continue; // the list is not the template's
        QWidget* w = m_kontrolki.at(kKluczeSzablonu[i].nazwa);
        switch (kKluczeSzablonu[i].rodzaj) {
        case RodzajKlucza::Edycja:
            static_cast<QLineEdit*>(w)->setText(cp::q(s.wartosci[i]));
            break;
        case RodzajKlucza::Pole:
            static_cast<QCheckBox*>(w)->setChecked(LiczbaNaLogiczna(s.wartosci[i]).value_or(false));
            break;
        case RodzajKlucza::Lista: {
            auto* c = static_cast<QComboBox*>(w);
            const int n = TekstNaLiczbe(s.wartosci[i]).value_or(-1);
            c->setCurrentIndex(n >= 0 && n < c->count() ? n : -1);
            break;
        }
        }
    }
    ustawSiatke(PomijajLinie, s.PomijajLinie);
    ustawSiatke(ZamianaZnakow, s.ZamianaZnakow);
}

void TForm14::WyczyscSzablon()
{
    // Lists keep their selection, as the window always did.
    Szablon s = SzablonZKontrolek();
    ::WyczyscSzablon(s);
    SzablonDoKontrolek(s);
}

// Lists the file's section names, then the built-in names not already present. The list is sorted
// in Polish order only once m_sortuj is set. A name that is not found leaves the list with no
// selection.
void TForm14::WypelnijListeSzablonow(const std::string& nazwa)
{
    QStringList pozycje;
    for (const auto& n : NazwySekcji(m_lista))
        pozycje << cp::q(n);
    if (app().SzablonyWbudowane)
        for (int i = 1; i <= kLiczbaWbudowanych; ++i) {
            const QString n = QLatin1String(NazwaWbudowanego(i));
            if (!pozycje.contains(n))
                pozycje << n;
        }
    if (m_sortuj)
        std::stable_sort(pozycje.begin(), pozycje.end(),
                         [](const QString& a, const QString& b) { return db::plCompare(cp::w(a), cp::w(b)) < 0; });
    // Blocked so the refill emits none of the list's signals.
    const QSignalBlocker blokada(WybSzab);
    WybSzab->clear();
    WybSzab->addItems(pozycje);
    WybSzab->setCurrentIndex(WybSzab->findText(cp::q(nazwa), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// blokada is true for a built-in format: the name and description become read-only and the
// definition panels are hidden. Format 4 keeps its separator visible, with the box checked and
// locked, and defaults to ";". That branch leaves m_separatorDostepny as the previous call set it;
// WybSzabChange always calls with false first, so the field stays editable.
void TForm14::PokazDefinicjePol(bool blokada, int indeks)
{
    SNazwa->setReadOnly(blokada);
    SOpis->setReadOnly(blokada);
    Zapisz1_1->setVisible(!blokada);
    for (const char* nazwa : {"Cudzyslow", "RachunekWinien", "L_RachunekWinien", "SO_WN",        "L_SO_WN",
                              "TO_WN",     "L_TO_WN",        "NAG_NROD",         "L_NAG_NROD",   "RF_WN",
                              "L_RF_WN",   "Definicje",      "PanelID",          "PanelKO",      "PanelSO",
                              "PanelNA",   "PanelULPT",      "PanelTO",          "PomijajLinie", "ZamianaZnakow"})
        m_panele.at(nazwa)->setVisible(!blokada);
    if (indeks == 4) {
        CzySeparator->show();
        Separator->show();
        if (blokada) {
            CzySeparator->setChecked(true);
            CzySeparator->setEnabled(false);
        } else {
            CzySeparator->setEnabled(true);
        }
        if (Separator->text().isEmpty())
            Separator->setText(QStringLiteral(";"));
    } else {
        CzySeparator->setVisible(!blokada);
        Separator->setVisible(!blokada);
        CzySeparator->setEnabled(!blokada);
        m_separatorDostepny = !blokada;
    }
    odswiezSeparator();
}

void TForm14::odswiezSeparator()
{
    // Only a field holding exactly one tab counts as the tab choice.
    const bool tab = Separator->text() == QLatin1String("\t");
    SeparatorTab->setChecked(tab);
    // isHidden reflects an explicit hide even before the window is shown, where isVisible would be
    // false for every control.
    SeparatorTab->setVisible(!Separator->isHidden());
    SeparatorTab->setEnabled(m_separatorDostepny);
    // The tab shows in the box, not as blank space in the field.
    Separator->setEnabled(m_separatorDostepny && !tab);
}

void TForm14::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from the taskbar, keeps the edits; only a show started
    // by code reloads everything.
    if (event->spontaneous())
        return;
    KopiujLogo(Image2);
    // The next press of BitBtn7 opens the edit view.
    m_tag7 = 1;
    // The output types and the default come from the settings window.
    const TUstawienia u = BiezaceUstawienia();
    {
        const QSignalBlocker b(TypPliku);
        TypPliku->clear();
        TypPliku->addItems({QStringLiteral("QVTX (interfejs transakcyjny)"), QStringLiteral("ELIXIR (Portalo)")});
        // A stored type outside 0..1 leaves no type selected.
        TypPliku->setCurrentIndex(u.TypPliku >= 0 && u.TypPliku < 2 ? u.TypPliku : -1);
    }
    m_lista = WczytajPlikSzablonow(SciezkaPlikuSzablonow());
    const bool przeczytany = QFileInfo::exists(SciezkaPlikuSzablonow());
    // Stays set once any show has found the file.
    m_sortuj = m_sortuj || przeczytany;
    {
        const QSignalBlocker b(WybSzab);
        WybSzab->clear();
    }
    // Without a file the list is filled only by BitBtn1Click below, with the built-in names if
    // those are on.
    if (przeczytany)
        WypelnijListeSzablonow({});
    // Each show starts from a blank template before the default one is loaded.
    BitBtn1Click();
    if (!u.DomyslnySzablon.empty()) {
        const int i = WybSzab->findText(cp::q(u.DomyslnySzablon), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) {
            WybSzab->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so the template is loaded by an explicit
            // call.
            WybSzabChange();
        }
    }
    // The logo is in place only now.
    if (!Panel1->isEnabled())
        dopasujPrzeglad();
}

void TForm14::closeEvent(QCloseEvent* event)
{
    // Cleared so the next show starts in the compact state and rereads the file.
    m_tag7 = 0;
    m_lista.clear();
    event->accept();
    // Ends exec() when the window runs modally; otherwise it only hides it.
    QDialog::done(QDialog::Rejected);
    QWidget* glowne = forms().Form1;
    if (!glowne)
        return;
    // A start-menu task ends with the whole program; otherwise the main window returns.
    if (app().ZadanieZMenuStartowego)
        glowne->close();
    else
        glowne->show();
}

void TForm14::reject()
{
    // Escape closes the window as "Zamknij " does, so the main window comes back.
    close();
}

bool TForm14::eventFilter(QObject* watched, QEvent* event)
{
    // A key whose text is one filtered character is consumed for every watched object, which
    // includes NAG_NROD and the logo.
    if (event->type() == QEvent::KeyPress) {
        const QString tekst = static_cast<QKeyEvent*>(event)->text();
        if (tekst.size() == 1 && filtrowany(tekst[0]))
            return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window counts as leaving.
        const auto powod = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another application or opening a popup does not run the checks, so no
        // message interrupts those moves.
        if (powod != Qt::ActiveWindowFocusReason && powod != Qt::PopupFocusReason) {
            if (watched == RachunekWinien)
                RachunekWinienExit();
            else if (watched == NAG_NROD || watched == DOMYSLNA_ID_NO)
                NumerBankuExit(static_cast<QLineEdit*>(watched));
        }
    }
    if (watched == Image2 && event->type() == QEvent::MouseButtonDblClick) {
        // The about window comes with the start-up windows; nothing to open until then.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// At most one message is shown: the NRB check when the setting requires it, otherwise codes 1 to 3
// from KodBleduRachunku; other codes pass silently.
void TForm14::RachunekWinienExit()
{
    const std::string r = cp::w(RachunekWinien->text());
    if (app().WymaganyNRB && !SprawdzRachunek(r, false)) {
        msg::error(this,
                   std::string("B\xB3\xEA"
                               "dna liczba kontrolna rachunku NRB\nlub rachunek niezgodny ze "
                               "standardem NRB"));
    } else {
        switch (KodBleduRachunku(r)) {
        case 1:
            msg::error(this,
                       std::string("B\xB3\xEA"
                                   "dna liczba kontrolna rachunku"));
            break;
        case 2:
            msg::error(this,
                       std::string("B\xB3\xEA"
                                   "dny numer banku"));
            break;
        case 3:
            msg::error(this,
                       std::string("B\xB3\xEA"
                                   "dny numer starego rachunku Velorn"));
            break;
        default:
            break;
        }
    }
    // Rewritten on every exit, even after an error, from the digits alone, with one KopiujZnaki
    // range for an NRB number and another for any other number. Anything typed into NAG_NROD by
    // hand is overwritten.
    const std::string cyfry = TylkoCyfry(r, false);
    NAG_NROD->setText(cp::q(SprawdzNRB(r) ? KopiujZnaki(cyfry, 3, 10) : KopiujZnaki(cyfry, 1, 8)));
}

void TForm14::NumerBankuExit(QLineEdit* e)
{
    // An empty sort code means "not given", not a wrong one.
    if (!e->text().isEmpty() && !SprawdzNumerBanku(cp::w(e->text()), false))
        msg::error(this,
                   std::string("B\xB3\xEA"
                               "dny numer banku"));
}

void TForm14::TypPlikuChange()
{
    // The 1-1 option applies to the first type only.
    Zapisz1_1->setVisible(TypPliku->currentIndex() == 0);
}

// The edit view sits 5 pixels below the screen's top, 40 pixels shorter than the screen, with
// scrolling enabled. The compact view is centred across the screen, 50 pixels below the main
// window's top, at 620 by 235. On a 1920-pixel screen its left edge is 650 pixels in. m_tag7 makes
// the next press switch views.
void TForm14::ustawUklad(bool edycja)
{
    const QRect s = ekran(this);
    if (edycja) {
        ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        Panel1->setEnabled(true);
        setGeometry(x(), s.top() + 5, 620, s.height() - 40);
        BitBtn7->setText(QStringLiteral("&Przegląd"));
        m_tag7 = 0;
    } else {
        ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The compact view shows the panel's top, whatever was scrolled to.
        ScrollBox1->verticalScrollBar()->setValue(0);
        Panel1->setEnabled(false);
        const QWidget* glowne = forms().Form1;
        const int gora = glowne ? glowne->y() + 50 : s.top() + 50;
        setGeometry(s.left() + (s.width() - 620) / 2, gora, 620, 235);
        dopasujPrzeglad();
        BitBtn7->setText(QStringLiteral("&Edycja  "));
        m_tag7 = 1;
    }
}

void TForm14::dopasujPrzeglad()
{
    // Our fonts are larger than the original's: the window grows until the
    // output group shows whole. Counted from the size hints, as a window not
    // shown yet has not laid out its panel.
    layout()->activate();
    QLayout* panel = Panel1->layout();
    int dol = ScrollBox1->y() + ScrollBox1->frameWidth() + panel->contentsMargins().top();
    for (int i = 0; i < panel->count(); ++i) {
        QWidget* w = panel->itemAt(i)->widget();
        if (!w || w->isHidden())
            continue;
        dol += panel->itemAt(i)->sizeHint().height();
        if (w == m_grupaPliku)
            break;
        dol += panel->spacing();
    }
    const int wysokosc = dol + panel->spacing() + ScrollBox1->frameWidth() + layout()->contentsMargins().bottom();
    if (wysokosc > height())
        resize(620, std::min(wysokosc, ekran(this).height()));
}

void TForm14::BitBtn7Click()
{
    // m_tag7 is 1 in the compact view, so each press switches to the other view.
    ustawUklad(m_tag7 == 1);
}

void TForm14::BitBtn1Click()
{
    WyczyscSzablon();
    // After a built-in entry the name and definitions would stay locked, and
    // no new template could be made.
    PokazDefinicjePol(false, 0);
    // The 1-1 box is set again because PokazDefinicjePol has just made it visible for every type.
    Zapisz1_1->setVisible(TypPliku->currentIndex() == 0);
    // These two defaults are written after the clear, so every new template starts with them.
    static_cast<QLineEdit*>(m_kontrolki.at("SO_WN"))->setText(QStringLiteral("593"));
    static_cast<QLineEdit*>(m_kontrolki.at("DOMYSLNA_SO_MA"))->setText(QStringLiteral("60"));
    // The list is refilled with no selection, so the blank template is not tied to an entry.
    WypelnijListeSzablonow({});
}

bool TForm14::zapiszListe(const ListaLinii& nowa)
{
    std::string blad;
    if (!ZapiszPlikSzablonow(SciezkaPlikuSzablonow(), nowa, &blad)) {
        // The list in memory stays as the file is, so nothing is lost and the
        // user can try again.
        msg::error(this, blad);
        return false;
    }
    // Replaced only after the file has been written, so memory and disk always agree.
    m_lista = nowa;
    return true;
}

bool TForm14::zapisz()
{
    // Without a name, no section could be stored.
    if (SNazwa->text().isEmpty()) {
        msg::info(this, std::string("Podaj nazw\xEA szablonu!"));
        return false;
    }
    const Szablon s = SzablonZKontrolek();
    ListaLinii nowa = m_lista;
    // Written into a copy, so a failed save leaves m_lista untouched.
    ZapiszSekcje(s, nowa);
    if (!zapiszListe(nowa))
        return false;
    // The saved name is selected in the refreshed list.
    WypelnijListeSzablonow(s.SNazwa);
    return true;
}

void TForm14::BitBtn2Click()
{
    zapisz();
}

void TForm14::BitBtn4Click()
{
    if (SNazwa->text().isEmpty())
        return;
    ListaLinii nowa = m_lista;
    // Every section with this name goes, duplicates included.
    UsunWszystkieSekcje(cp::w(SNazwa->text()), nowa);
    if (!zapiszListe(nowa))
        return;
    WyczyscSzablon();
    WypelnijListeSzablonow({});
}

void TForm14::WybSzabChange()
{
    // The load starts from the controls' current values; a name not found in the file clears
    // SNazwa, so saving will not overwrite another section by mistake.
    const std::string nazwa = cp::w(WybSzab->currentText());
    Szablon s = SzablonZKontrolek();
    const WynikWczytania w = WczytajSzablon(m_lista, nazwa, s);
    if (!w.znaleziony)
        s.SNazwa.clear();
    SzablonDoKontrolek(s);
    // Errors are reported after the controls have been filled with whatever was read.
    if (!w.ok)
        msg::error(this, w.blad);
    PokazDefinicjePol(false, 0);
    Zapisz1_1->setVisible(TypPliku->currentIndex() == 0);
    const int wbudowany = app().SzablonyWbudowane ? IndeksWbudowanego(nazwa) : 0;
    // A built-in name that is not yet in the file is saved at once, as type 0, in the edit view.
    // From then on it is found in the file like any other template.
    if (wbudowany) {
        SOpis->setText(cp::q(OpisWbudowanego(wbudowany)));
        PokazDefinicjePol(true, wbudowany);
        if (!w.znaleziony) {
            ustawUklad(true);
            SNazwa->setText(cp::q(nazwa));
            TypPliku->setCurrentIndex(0);
            zapisz();
        }
    }
    // The list is refilled to select the name now in SNazwa, which a load or save may have
    // changed.
    WypelnijListeSzablonow(cp::w(SNazwa->text()));
}

void TForm14::BitBtn3Click()
{
    const std::string lista = cp::w(WybSzab->currentText());
    // The chosen template becomes the default before any question, so it stays even if the file
    // choice is cancelled.
    ZmienUstawienia(this, [&](TUstawienia& u) { u.DomyslnySzablon = lista; });

    UstawieniaWyboru wybor;
    wybor.tytul = QStringLiteral("Konwersja pliku z użyciem szablonu");
    wybor.przycisk = QStringLiteral("&Otwórz  ");
    wybor.instrukcja = QStringLiteral("Wybierz plik z danymi o przelewach utworzony w innym programie, a następnie "
                                      "kliknij przycisk Otwórz\n\nWybrany szablon: \"")
        + SNazwa->text() + QStringLiteral("\"\nOpis: ") + SOpis->text();
    const QString wejscie = TForm19::instancja()->WybierzPlik(wybor);
    if (wejscie.isEmpty())
        return;

    const Szablon s = SzablonZKontrolek();
    // The line limit depends on whether TypPliku is at its second entry.
    app().LimitLinii = s.indeks("TypPliku") == 1 ? 5000 : 3000;

    const int wbudowany = app().SzablonyWbudowane ? IndeksWbudowanego(lista) : 0;
    if (wbudowany) {
        // An empty output folder means the input file's folder. The file name comes from the
        // current time.
        QString folder = Sciezka->text();
        if (folder.isEmpty())
            folder = QFileInfo(wejscie).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QString wyjscie = folder + QString::fromStdString(NazwaPlikuWynikowego(clk::now()));
        if (KonwersjaWbudowana)
            KonwersjaWbudowana(this, wbudowany, wejscie, wyjscie);
        else
            msg::error(this, std::string("Konwersja wbudowana nie jest jeszcze dost\xEApna."));
        return;
    }

    UstawieniaKonwersji u;
    u.WymaganyNRB = app().WymaganyNRB;
    u.BlokadaLimituLinii = app().BlokadaLimituLinii;
    u.md55 = BiezaceUstawienia().md55;
    // The same question as for the built-in formats: every line is read in the
    // page chosen (a page left open reads it as Windows-1250).
    QString bladOdczytu;
    // The template path gets the same code-page question, with the error text kept for the
    // message.
    const std::optional<int> strona = TForm22::instancja()->WybierzKodowanie(wejscie, &bladOdczytu);
    if (!strona) {
        msg::error(this, "Nie mo\xBFna odczyta\xE6 pliku " + cp::w(wejscie) + "\n" + cp::w(bladOdczytu));
        return;
    }
    u.kodowanie = *strona;
    WynikKonwersji w;
    {
        // Scoped so the window is destroyed, and the cursor restored, before any message or the
        // result window.
        TPostepKonwersji postep(this, wejscie);
        w = KonwertujSzablonem(s, wejscie, u, postep.funkcja());
    }
    if (w.anulowano)
        return;
    if (!w.ok) {
        msg::error(this, w.blad);
        return;
    }
    // The checksum is kept only when a file was written.
    if (!w.plikWynikowy.isEmpty())
        app().OstatnieMD5 = w.md5;
    TForm18::instancja()->Pokaz(
        w.plikWynikowy, QString(),
        PodsumowanieKonwersji(w.plikWynikowy, w.md5, {}, {}, w.plikRaportu, BrakPliku::BrakPrzelewow), w.plikRaportu);
}
