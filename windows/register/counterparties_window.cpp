/*
 * Builds TForm21, the counterparty register window over the kontrah table. It has an editable grid
 * painted and edited through TRysujKomorkeDelegate, sort and search controls, three button frames
 * and an optional PS/VXY panel. The grid's current row and the table's cursor are kept in step
 * both ways by zGrida and doGrida, and m_synchronizacja stops each from echoing the other. A
 * subscription to the table's state swaps the change frame and the save frame and updates the
 * state label. done stores or drops a pending edit before closing. When the window opens while
 * Form2 is visible it becomes a chooser: Enter or a double click ends it with 1 on the current
 * row.
 */
#include "windows/register/counterparties_window.h"

#include "core/app_state.h"
#include "core/counterparties_logic.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "platform/db/table_model.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/cell_painter.h"
#include "windows/register/entry_window.h"
#include "windows/register/main_window.h"
#include "windows/register/yes_no_window.h"
#include "windows/table_errors.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a 25×25 navigation arrow with a two-image glyph and adds it to the parent's layout, which
// must already exist; ramka creates it.
TToolbarButton* strzalka(QWidget* rodzic, const char* nazwa, obrazki::Strona ktora, const QString& podpowiedz)
{
    auto* b = new TToolbarButton(rodzic);
    b->setObjectName(QLatin1String(nazwa));
    b->setFixedSize(25, 25);
    b->setGlyph(obrazki::strona(ktora));
    b->setNumGlyphs(2);
    b->setToolTip(podpowiedz);
    rodzic->layout()->addWidget(b);
    return b;
}

TToolbarButton* przycisk(QWidget* rodzic, const char* nazwa, const QString& tekst)
{
    // Like strzalka, this needs the parent to have a layout already.
    auto* b = PrzyciskDialogu(rodzic, nazwa, tekst);
    rodzic->layout()->addWidget(b);
    return b;
}

// The frame around a group of buttons that the table's state shows or hides.
QFrame* ramka(QWidget* rodzic, const char* nazwa)
{
    auto* f = new QFrame(rodzic);
    f->setObjectName(QLatin1String(nazwa));
    f->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(2);
    return f;
}

// The delete question goes through the shared question window.
bool zapytaj(QWidget* w, const std::string& pytanie)
{
    // When Form3 exists, its Yes decides. Otherwise the standard message box asks.
    if (TForm3* f = forms().Form3)
        return f->Zapytaj(pytanie, w) == msg::Yes;
    return msg::ask(w, pytanie);
}

// Amounts and account numbers show whole in the fonts of this system.
QString wzorKolumny(const std::string& pole)
{
    // Sample texts used only for sizing columns. Other fields get an empty sample, so their width
    // comes from the title and the given width.
    if (pole == "KO")
        return QStringLiteral("99\u00A0999,99 zł");
    if (pole == "ID")
        return QStringLiteral("00 0000 0000 0000 0000 0000 0000");
    return {};
}

} // namespace

TForm21::TForm21(Tabele& t, QWidget* parent)
    : QDialog(parent)
    , m_t(t)
    , m_k(t.kontrah)
{
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Baza kontrahentów - Portalo off-line"));
    zbudujOkno();
    setMinimumSize(610, 300);
    // The subscription lives in m_stanSub. The window updates only while visible, and showEvent
    // catches up on the state when it is shown.
    m_stanSub = m_k.onStateChanged([this](db::State s) {
        if (isVisible())
            UstawStan(s);
    });
    forms().Form21 = this;
}

TForm21::~TForm21() = default;

void TForm21::ustawPasekPostepu(QProgressBar* pasek)
{
    m_pasek = pasek;
}

void TForm21::zbudujOkno()
{
    auto* v = new QVBoxLayout(this);

    LabelStanu = new QLabel;
    LabelStanu->setObjectName(QStringLiteral("LabelStanu"));
    v->addWidget(LabelStanu);

    auto* gora = new QHBoxLayout;
    v->addLayout(gora);
    gora->addWidget(new QLabel(QStringLiteral("Sortuj ")));
    Sortuj = new QComboBox;
    Sortuj->setObjectName(QStringLiteral("Sortuj"));
    Sortuj->addItems({QStringLiteral("według nazwy"), QStringLiteral("według adresu"), QStringLiteral("w/g rachunku")});
    gora->addWidget(Sortuj);
    gora->addWidget(new QLabel(QStringLiteral("Szukaj nazwy kontrahenta")));
    SzukajNazwy = new QLineEdit;
    SzukajNazwy->setObjectName(QStringLiteral("SzukajNazwy"));
    SzukajNazwy->setMaxLength(70);
    gora->addWidget(SzukajNazwy, 1);
    szuk = new QComboBox;
    szuk->setObjectName(QStringLiteral("szuk"));
    szuk->setEditable(true);
    // NoInsert stops the combo from adding typed text by itself. The history lives in m_historia
    // and is rebuilt by odswiezHistorie.
    szuk->setInsertPolicy(QComboBox::NoInsert);
    gora->addWidget(szuk, 1);
    Szukaj = PrzyciskDialogu(this, "Szukaj", QStringLiteral("Szukaj"));
    ObrazekPoPrawej(Szukaj, obrazki::szukaj());
    gora->addWidget(Szukaj);

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model is parented to the window and made editable, so the delegate's editor can write
    // into the table.
    m_model = new db::TableModel(m_k, this);
    m_model->setEditable(true);
    m_model->setColumns(kontr::KolumnyKontrahentow(true));
    DBGrid1->setModel(m_model);
    // m_edytor is kept so that done can close an open cell editor through it.
    m_edytor = new TRysujKomorkeDelegate(DBGrid1);
    DBGrid1->setItemDelegate(m_edytor);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double clicks choose; a cell is edited by typing, F2 or "Modyfikuj".
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    DBGrid1->verticalHeader()->hide();
    // Whole rows are selected: bold titles over them would no longer fit their columns.
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    v->addWidget(DBGrid1, 1);

    PasekPostepu = new QProgressBar;
    PasekPostepu->setObjectName(QStringLiteral("PasekPostepu"));
    PasekPostepu->setTextVisible(false);
    PasekPostepu->setMaximumHeight(12);
    PasekPostepu->hide();
    v->addWidget(PasekPostepu);
    // The window's own bar is the default. ustawPasekPostepu can point the deletions at another
    // one.
    m_pasek = PasekPostepu;

    // Flat buttons take no focus: the grid keeps it while they work on its rows.
    auto* dol = new QHBoxLayout;
    v->addLayout(dol);
    RamkaNawigacji = ramka(this, "RamkaNawigacji");
    Pierwszy = strzalka(RamkaNawigacji, "Pierwszy", obrazki::Strona::Pierwsza, QStringLiteral("Pierwszy kontrahent"));
    Poprzedni
        = strzalka(RamkaNawigacji, "Poprzedni", obrazki::Strona::Poprzednia, QStringLiteral("Poprzedni kontrahent"));
    Nastepny = strzalka(RamkaNawigacji, "Nastepny", obrazki::Strona::Nastepna, QStringLiteral("Następny kontrahent"));
    Ostatni = strzalka(RamkaNawigacji, "Ostatni", obrazki::Strona::Ostatnia, QStringLiteral("Ostatni kontrahent"));
    dol->addWidget(RamkaNawigacji);

    RamkaZmian = ramka(this, "RamkaZmian");
    Dodaj = przycisk(RamkaZmian, "Dodaj", QStringLiteral("&Dodaj"));
    Modyfikuj = przycisk(RamkaZmian, "Modyfikuj", QStringLiteral("&Modyfikuj"));
    Usun = przycisk(RamkaZmian, "Usun", QStringLiteral("&Usuń"));
    dol->addWidget(RamkaZmian);

    RamkaZapisu = ramka(this, "RamkaZapisu");
    Akceptuj = przycisk(RamkaZapisu, "Akceptuj", QStringLiteral("&Akceptuj"));
    Porzuc = przycisk(RamkaZapisu, "Porzuc", QStringLiteral("&Porzuć"));
    dol->addWidget(RamkaZapisu);

    PanelPSVXY = new QWidget;
    PanelPSVXY->setObjectName(QStringLiteral("PanelPSVXY"));
    auto* p = new QHBoxLayout(PanelPSVXY);
    p->setContentsMargins(0, 0, 0, 0);
    EditPS = new QLineEdit;
    EditPS->setObjectName(QStringLiteral("EditPS"));
    EditVXY = new QLineEdit;
    EditVXY->setObjectName(QStringLiteral("EditVXY"));
    PSVXY = PrzyciskDialogu(PanelPSVXY, "PSVXY", QStringLiteral("PS->VXY"));
    PSVXY->setToolTip(QStringLiteral("Wylicz parametry VXY na podstawie PS"));
    VXYPS = PrzyciskDialogu(PanelPSVXY, "VXYPS", QStringLiteral("VXY->PS"));
    VXYPS->setToolTip(QStringLiteral("Wylicz PS  na podstawie parametrów VXY"));
    p->addWidget(new QLabel(QStringLiteral("PS")));
    p->addWidget(EditPS);
    p->addWidget(PSVXY);
    p->addWidget(VXYPS);
    p->addWidget(new QLabel(QStringLiteral("VXY")));
    p->addWidget(EditVXY);
    dol->addWidget(PanelPSVXY);
    dol->addStretch(1);

    // The buttons' modal results close the window. Escape presses "Anuluj "
    // while it is shown, "Zamknij" otherwise (set on showing). Enter is the
    // grid's: it chooses there, so no button is the default.
    OK = PrzyciskDialogu(this, "OK", QStringLiteral("Zamknij"));
    ObrazekPoPrawej(OK, obrazki::ok());
    OK->setModalResult(1);
    Anuluj = PrzyciskDialogu(this, "Anuluj", QStringLiteral("Anuluj "), KolorPrzycisku::Czerwony);
    ObrazekPoPrawej(Anuluj, obrazki::anulujJasny());
    Anuluj->setModalResult(2);
    Anuluj->setCancel(true);
    dol->addWidget(OK);
    dol->addWidget(Anuluj);

    connect(Sortuj, &QComboBox::activated, this, &TForm21::SortujChange);
    connect(SzukajNazwy, &QLineEdit::textEdited, this, &TForm21::SzukajNazwyChange);
    connect(Szukaj, &TToolbarButton::clicked, this, &TForm21::SzukajClick);
    connect(Dodaj, &TToolbarButton::clicked, this, &TForm21::DodajClick);
    connect(Modyfikuj, &TToolbarButton::clicked, this, &TForm21::ModyfikujClick);
    connect(Usun, &TToolbarButton::clicked, this, &TForm21::UsunClick);
    connect(Akceptuj, &TToolbarButton::clicked, this, &TForm21::AkceptujClick);
    connect(Porzuc, &TToolbarButton::clicked, this, &TForm21::PorzucClick);
    connect(PSVXY, &TToolbarButton::clicked, this, &TForm21::PSVXYClick);
    connect(VXYPS, &TToolbarButton::clicked, this, &TForm21::VXYPSClick);
    // Each arrow passes a db::Table member function to idz, which calls it and reports any
    // db::Error.
    connect(Pierwszy, &TToolbarButton::clicked, this, [this] { idz(&db::Table::first); });
    connect(Poprzedni, &TToolbarButton::clicked, this, [this] { idz(&db::Table::prior); });
    connect(Nastepny, &TToolbarButton::clicked, this, [this] { idz(&db::Table::next); });
    connect(Ostatni, &TToolbarButton::clicked, this, [this] { idz(&db::Table::last); });

    connect(DBGrid1, &QTableView::doubleClicked, this, &TForm21::DBGrid1DblClick);
    // Keyboard selections count as much as clicks for "Wybierz".
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TForm21::ustawOK);
    // A move of the grid's current row, by mouse or keyboard, moves the table through zGrida.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& c) { zGrida(c); });
    // Both cursor moves and model resets bring the grid back to the table's row.
    connect(m_model, &db::TableModel::currentRowChanged, this, &TForm21::doGrida);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TForm21::doGrida);

    // Both filters exist to catch Enter; see eventFilter.
    szuk->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

void TForm21::idz(void (db::Table::*ruch)())
{
    try {
        (m_k.*ruch)();
    } catch (const db::Error& e) {
        blad("Nie odczytano pozycji", e);
    }
}

void TForm21::setVisible(bool visible)
{
    // The window takes the main window's size only when going from hidden to shown. It uses Form1
    // if it exists, otherwise the parent.
    if (visible && !isVisible())
        if (QWidget* glowne = forms().Form1 ? static_cast<QWidget*>(forms().Form1.data()) : parentWidget())
            resize(glowne->size());
    QDialog::setVisible(visible);
}

void TForm21::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show caused by the window system keeps the mode, the columns and the grid as they were.
    if (e->spontaneous())
        return;
    setWindowTitle(QStringLiteral("Baza kontrahentów - Portalo off-line"));
    PanelPSVXY->setVisible(app().OpcjaPA);
    // Chooser mode: Form2 is open and waiting for a counterparty.
    m_wybor = forms().Form2 && forms().Form2->isVisible();
    OK->setText(m_wybor ? QStringLiteral("Wybierz") : QStringLiteral("Zamknij"));
    DopasujSzerokosc(OK);
    // In browse mode OK is the cancel button, so Escape closes with 1. In chooser mode Anuluj
    // takes that role and closes with 2.
    OK->setCancel(!m_wybor);
    Anuluj->setVisible(m_wybor);
    // Without OpcjaPA, model columns past the sixth are removed from the model itself.
    if (!app().OpcjaPA && m_model->columns().size() >= 7) {
        auto k = m_model->columns();
        k.resize(6);
        m_model->setColumns(std::move(k));
    }
    for (size_t c = 0; c < m_model->columns().size(); ++c) {
        const db::Column& k = m_model->columns()[c];
        // Widths are recomputed on every show from each column's width, title and sample text.
        DBGrid1->setColumnWidth(static_cast<int>(c), SzerokoscKolumny(DBGrid1, k.width, k.title, wzorKolumny(k.field)));
    }
    // A closed table is shown as Inactive.
    UstawStan(m_k.isOpen() ? m_k.state() : db::State::Inactive);
    doGrida();
    ustawOK();
}

void TForm21::UstawStan(db::State stan)
{
    LabelStanu->setText(cp::q(kontr::TytulStanu(stan)));
    const bool zmiany = stan == db::State::Edit || stan == db::State::Insert;
    RamkaNawigacji->show();
    RamkaZmian->setVisible(!zmiany);
    RamkaZapisu->setVisible(zmiany);
    // Never so narrow that the shown buttons lie over each other. The rows'
    // layouts learn of shown and hidden buttons only later: told now.
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    // Example: a layout needing 700×320 sets that minimum; one needing less keeps 610×300.
    setMinimumSize(QSize(610, 300).expandedTo(layout()->totalMinimumSize()));
    // In edit or insert state the grid takes the focus, so typing goes into its cells and not into
    // a button.
    if (zmiany && isVisible())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TForm21::done(int r)
{
    // What was typed into the grid is kept, the text still in its editor too;
    // a text its field cannot take keeps the window open to be mended.
    try {
        if (m_k.isOpen() && (m_k.state() == db::State::Edit || m_k.state() == db::State::Insert)) {
            // Refused text returns without closing, so the user can correct it.
            if (!m_edytor->closeOpenEditor(true))
                return;
            // An unmodified row is cancelled, so an appended row with nothing typed is dropped
            // rather than stored.
            if (m_k.modified())
                m_k.post();
            else
                m_k.cancel();
        }
    } catch (const db::Error& e) {
        // A failed store is reported, and the window stays open with the row still pending.
        blad("Nie zapisano pozycji", e);
        return;
    }
    QDialog::done(r);
}

void TForm21::ustawOK()
{
    // OK is enabled only while zero or one rows are selected.
    OK->setEnabled(DBGrid1->selectionModel()->selectedRows().size() < 2);
}

// The grid's current row moved: the table follows.
void TForm21::zGrida(const QModelIndex& komorka)
{
    const int wiersz = komorka.row();
    // Ignores moves made while syncing, moves to no row, and moves to the row the table is already
    // on.
    if (m_synchronizacja || wiersz < 0 || wiersz == m_model->currentRow())
        return;
    m_synchronizacja = true;
    try {
        // Moving the table can store the row being left, so this can throw.
        m_model->setCurrentRow(wiersz);
    } catch (const db::Error& e) {
        blad("Nie odczytano pozycji", e);
    }
    // Storing the row left rebuilds the view under the grid, which then has
    // no current cell: it goes back to the row reached, in the column chosen.
    const int teraz = m_model->currentRow();
    if (teraz >= 0 && DBGrid1->currentIndex().row() != teraz)
        DBGrid1->selectionModel()->setCurrentIndex(m_model->index(teraz, std::max(0, komorka.column())),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_synchronizacja = false;
    // A click selects the row under it only after this: when the table did
    // not get there (the file would not store the row left), the selection
    // comes back to the row the table is on, which "Wybierz" takes.
    if (teraz != wiersz)
        QTimer::singleShot(0, this, &TForm21::zaznaczBiezacy);
}

void TForm21::zaznaczBiezacy()
{
    const int wiersz = m_model->currentRow();
    if (wiersz < 0)
        return;
    const QModelIndexList zaznaczone = DBGrid1->selectionModel()->selectedRows();
    // If the grid already shows the table's row as its current and only selected row, there is
    // nothing to do.
    if (DBGrid1->currentIndex().row() == wiersz && zaznaczone.size() == 1 && zaznaczone.front().row() == wiersz)
        return;
    m_synchronizacja = true;
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(wiersz, std::max(0, DBGrid1->currentIndex().column())),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_synchronizacja = false;
    ustawOK();
}

// The table's cursor moved: the grid follows, keeping its column.
void TForm21::doGrida()
{
    const int wiersz = m_model->currentRow();
    const QModelIndex biezacy = DBGrid1->currentIndex();
    // Even when the grid does not move, the OK state is refreshed, because the selection may have
    // changed.
    if (m_synchronizacja || wiersz < 0 || (biezacy.isValid() && biezacy.row() == wiersz)) {
        ustawOK();
        return;
    }
    m_synchronizacja = true;
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(wiersz, std::max(0, biezacy.column())),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_synchronizacja = false;
    ustawOK();
}

void TForm21::wybierzKolumne(int pole)
{
    int kolumna = -1;
    const auto& k = m_model->columns();
    // Finds the column showing field index pole; the last match wins. A field that is not shown,
    // or no current row, leaves the grid as it is.
    for (size_t c = 0; c < k.size(); ++c)
        if (db::findFieldIndex(m_k.fields(), k[c].field) == pole)
            kolumna = static_cast<int>(c);
    const int wiersz = m_model->currentRow();
    if (kolumna < 0 || wiersz < 0)
        return;
    // The previous flag is restored rather than cleared, because this can run inside another
    // synchronised change.
    const bool stary = m_synchronizacja;
    m_synchronizacja = true;
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(wiersz, kolumna),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBGrid1->scrollTo(DBGrid1->currentIndex());
    // The found cell is painted like the focused current cell while the search box keeps the
    // focus.
    OznaczZnaleziona(DBGrid1);
    m_synchronizacja = stary;
}

bool TForm21::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter in the search combo runs the search and is consumed there.
        if (o == szuk && enter) {
            SzukajClick();
            return true;
        }
        // An open cell editor has the focus, so the grid sees Enter only between edits.
        if (o == DBGrid1 && enter && m_wybor && m_k.isOpen() && m_k.state() == db::State::Browse) {
            // Enter is consumed even while OK is disabled, so it never reaches the dialog's own
            // Enter handling.
            if (OK->isEnabled())
                done(1);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TForm21::SortujChange(int i)
{
    try {
        // The combo index maps through kontr::IndeksSortowania, so the item order must match it.
        m_k.setIndexName(kontr::IndeksSortowania(i));
    } catch (const db::Error& e) {
        blad("Nie zmieniono kolejności pozycji", e);
    }
}

void TForm21::SzukajNazwyChange()
{
    try {
        // Every edit of the name box moves the table to the first matching NA entry.
        m_k.locate("NA", {db::Value(cp::w(SzukajNazwy->text()))}, {true, true});
    } catch (const db::Error& e) {
        blad("Nie przeszukano pozycji", e);
    }
}

void TForm21::SzukajClick()
{
    const std::string tekst = cp::w(szuk->currentText());
    // An empty search does nothing and is not added to the history.
    if (tekst.empty())
        return;
    try {
        if (const auto t = kontr::Szukaj(m_k, tekst)) {
            // A hit moves the table to its record, which the grid follows through doGrida, and
            // then picks the column of the matched field.
            m_k.moveToRecNo(t->recNo);
            wybierzKolumne(t->pole);
        } else {
            msg::info(this, kontr::NieZnaleziono(tekst));
        }
    } catch (const db::Error& e) {
        blad("Nie przeszukano pozycji", e);
    }
    // The text joins the history whether it was found, not found, or failed.
    kontr::DodajDoHistorii(m_historia, tekst);
    odswiezHistorie();
}

void TForm21::odswiezHistorie()
{
    const QString t = szuk->currentText();
    // Signals are blocked while the items are rebuilt. The typed text is saved first because
    // clear() would empty it.
    const QSignalBlocker b(szuk);
    szuk->clear();
    for (const auto& h : m_historia)
        szuk->addItem(cp::q(h));
    // Index -1 leaves no item chosen, while the edit field shows the text that was typed.
    szuk->setCurrentIndex(-1);
    szuk->setEditText(t);
}

void TForm21::DodajClick()
{
    try {
        m_k.append();
    } catch (const db::Error& e) {
        blad("Nie dodano pozycji", e);
        return;
    }
    // After append the model's current row is the new row. The focus goes to column 0 so that
    // typing fills the first field.
    const int w = m_model->currentRow();
    if (w >= 0) {
        DBGrid1->setFocus(Qt::OtherFocusReason);
        DBGrid1->setCurrentIndex(m_model->index(w, 0));
    }
}

void TForm21::ModyfikujClick()
{
    // Nothing happens on a closed or empty table.
    if (!m_k.isOpen() || m_k.isEmpty())
        return;
    try {
        m_k.edit();
    } catch (const db::Error& e) {
        blad("Nie zmieniono pozycji", e);
        return;
    }
    // The current cell is used, or else column 0 of the table's row. edit() opens the delegate's
    // editor there.
    QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid())
        i = m_model->index(m_model->currentRow(), 0);
    DBGrid1->setFocus(Qt::OtherFocusReason);
    DBGrid1->edit(i);
}

void TForm21::AkceptujClick()
{
    try {
        // Only a pending edit is posted; in Browse this does nothing. AkceptujClick and
        // PorzucClick differ only in post or cancel.
        if (m_k.state() == db::State::Edit || m_k.state() == db::State::Insert)
            m_k.post();
    } catch (const db::Error& e) {
        blad("Nie zapisano pozycji", e);
    }
}

void TForm21::PorzucClick()
{
    try {
        if (m_k.state() == db::State::Edit || m_k.state() == db::State::Insert)
            m_k.cancel();
    } catch (const db::Error& e) {
        blad("Nie odczytano pozycji", e);
    }
}

void TForm21::UsunClick()
{
    if (!m_k.isOpen() || m_k.isEmpty())
        return;
    // Bookmarks are collected before any deletion, because rows shift as records go.
    const QModelIndexList zaznaczone = DBGrid1->selectionModel()->selectedRows();
    const int n = static_cast<int>(zaznaczone.size());
    std::vector<db::Bookmark> klucze;
    for (const QModelIndex& i : zaznaczone)
        if (const db::Bookmark b = m_model->bookmarkAt(i.row()))
            klucze.push_back(b);
    // BezPytaniaOUsuniecie skips the question for this one deletion; it is reset at the end
    // whatever happened.
    const bool pytaj = !app().BezPytaniaOUsuniecie;
    bool usuniete = false; // or left as they were: what fails now is the view
    try {
        db::DisabledControls z(m_k);
        // With zero or one row selected, the table's current record is removed. The question still
        // gets n, which can be 0.
        if (n < 2) {
            if (!pytaj || zapytaj(this, kontr::PytanieUsuniecia(n)))
                m_k.remove();
        } else if (!pytaj || zapytaj(this, kontr::PytanieUsuniecia(n))) {
            if (m_pasek) {
                m_pasek->setRange(0, static_cast<int>(klucze.size()));
                m_pasek->setValue(0);
                m_pasek->show();
            }
            // All the rows go in one transaction, or none.
            db::Batch b(m_k);
            int krok = 0;
            for (const db::Bookmark k : klucze) {
                // A bookmark the table can no longer reach is skipped, but it still advances the
                // bar.
                if (m_k.gotoBookmark(k))
                    m_k.remove();
                if (m_pasek)
                    m_pasek->setValue(++krok);
            }
            b.commit();
        }
        // Set once the deletion itself is done, so a failure in z.resume() is reported as a read
        // failure and not as a failed delete.
        usuniete = true;
        // The views come back here, so a failure to rebuild them is told
        // like any other.
        z.resume();
    } catch (const db::Error& e) {
        // Trace: a single delete that fails says "Nie usunięto pozycji". A failed batch says "Nie
        // usunięto żadnej pozycji". A failure after deleting says "Nie odczytano pozycji".
        blad(usuniete ? "Nie odczytano pozycji" : n < 2 ? "Nie usunięto pozycji" : "Nie usunięto żadnej pozycji", e);
    }
    if (m_pasek) {
        // The bar is filled and hidden whether the deletion succeeded, failed or was declined.
        m_pasek->setValue(m_pasek->maximum());
        m_pasek->hide();
    }
    // The old selection is dropped, and the grid goes back to the table's current row.
    DBGrid1->clearSelection();
    doGrida();
    app().BezPytaniaOUsuniecie = false;
}

void TForm21::DBGrid1DblClick()
{
    // A double click chooses only in chooser mode, with OK enabled and no edit pending. It never
    // opens an editor, since double click is not an edit trigger.
    if (m_wybor && OK->isEnabled() && m_k.isOpen() && m_k.state() == db::State::Browse)
        done(1);
}

void TForm21::naZolto(QLineEdit* obliczone, QLineEdit* drugie)
{
    // The computed field turns yellow, and the source field goes back to the application's base
    // colour.
    QPalette p = obliczone->palette();
    p.setColor(QPalette::Base, Qt::yellow);
    obliczone->setPalette(p);
    QPalette d = drugie->palette();
    d.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    drugie->setPalette(d);
}

void TForm21::PSVXYClick()
{
    // With no value from PSnaVXY, both fields are left unchanged.
    if (const auto v = kontr::PSnaVXY(cp::w(EditPS->text()))) {
        EditVXY->setText(cp::q(*v));
        naZolto(EditVXY, EditPS);
    }
}

void TForm21::VXYPSClick()
{
    // An empty result is still written, which clears PS, but nothing is highlighted.
    const std::string ps = kontr::VXYnaPS(cp::w(EditVXY->text()));
    EditPS->setText(cp::q(ps));
    if (!ps.empty())
        naZolto(EditPS, EditVXY);
}

void TForm21::blad(const char* coSieNieStalo, const std::exception& e)
{
    // The message is prefixed through CoSieNieStalo, which is given the table as well as the text.
    BladTabeli(this, CoSieNieStalo(m_k, coSieNieStalo), e);
}
