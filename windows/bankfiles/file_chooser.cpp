/*
 * Runs a modal file chooser with four parts: a list of places (home, root, media mounted under
 * /media, /run/media or /mnt, and the current folder), a folder list, a file list filtered by
 * Windows-style masks, and a box for typing a path. m_katalog is the shared state. ustawKatalog
 * cleans it, wczytajKatalog rereads the folders and files into m_wszystkiePliki, filtrujPliki
 * narrows those names into the model, and zaznaczenieZmienione keeps the action button and the
 * name box in step with the selection. WybierzPlik fills in the texts, centres the window and runs
 * it modally. It returns a path only when the dialog ends with msg::Yes. Each showing refills the
 * places and rereads the folder.
 */
#include "windows/bankfiles/file_chooser.h"

#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QStorageInfo>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Item roles of the folder list: kSciezka holds an item's full path and kPoziom holds its depth,
// which the delegate turns into indentation.
const int kSciezka = Qt::UserRole;
const int kPoziom = Qt::UserRole + 1;

// Folders indented by their depth in the drawing, not by blanks in their
// names, so that typing a folder's name in the list finds it.
class WciecieFolderow : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        // The indent is depth times the width of "m". At depth 2 with an "m" 9 px wide, the text
        // starts 18 px further right.
        o->rect.adjust(i.data(kPoziom).toInt() * o->fontMetrics.horizontalAdvance(QLatin1Char('m')), 0, 0, 0);
    }
};

// Windows masks: "*.*" means every file (also one without a dot), case does
// not matter, several masks may be joined with ";".
QList<QRegularExpression> wzorce(const QString& maska)
{
    QList<QRegularExpression> out;
    // "*.txt; *.csv" gives two masks once trimmed. A part that is only blanks, as in "*.txt; ", is
    // skipped by the check below.
    for (QString m : maska.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        m = m.trimmed();
        if (m.isEmpty())
            continue;
        // As a wildcard, "*.*" would need a dot, so a file named README would not be listed; "*"
        // lets it through.
        if (m == QStringLiteral("*.*"))
            m = QStringLiteral("*");
        out.append(QRegularExpression::fromWildcard(m, Qt::CaseInsensitive));
    }
    // An empty mask text shows every file instead of none.
    if (out.isEmpty())
        out.append(QRegularExpression::fromWildcard(QStringLiteral("*"), Qt::CaseInsensitive));
    return out;
}

// Folders where removable and extra media get mounted.
bool folderNosnikow(const QString& sciezka)
{
    // Only paths strictly below these folders count, because each prefix ends with a slash, so
    // "/mnt" itself is not taken.
    return sciezka.startsWith(QStringLiteral("/media/")) || sciezka.startsWith(QStringLiteral("/run/media/"))
        || sciezka.startsWith(QStringLiteral("/mnt/"));
}

} // namespace

void wycentrujNaEkranie(QWidget* okno)
{
    // Falls back to the primary screen when the window has none yet. Without any screen the window
    // is left where it is.
    QScreen* ekran = okno->screen() ? okno->screen() : QGuiApplication::primaryScreen();
    if (!ekran)
        return;
    // A window not yet shown may have no real size, so it is sized first; otherwise the centring
    // would use a wrong rectangle.
    if (!okno->isVisible())
        okno->adjustSize();
    QRect r = okno->frameGeometry();
    r.moveCenter(ekran->availableGeometry().center());
    okno->move(r.topLeft());
}

TForm19::TForm19(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Generowanie MD5 dla pliku..."));

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setMinimumWidth(560);
    StaticText1->setFrameShape(QFrame::StyledPanel);
    StaticText1->setMargin(6);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DirectoryListBox1 = new QListWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setItemDelegate(new WciecieFolderow(DirectoryListBox1));
    m_pliki = new QStringListModel(this);
    FileListBox1 = new QListView(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setModel(m_pliki);
    FileListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    FileListBox1->setUniformItemSizes(true);
    PlikMaska = new QComboBox(this);
    PlikMaska->setObjectName(QStringLiteral("PlikMaska"));
    PlikMaska->setEditable(true);
    PlikMaska->setInsertPolicy(QComboBox::NoInsert);
    PlikMaska->addItems({QStringLiteral("*.*"), QStringLiteral("*.txt")});
    PlikMaska->setEditText(QStringLiteral("*.*"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);

    BitBtn1 = PrzyciskDialogu(this, "BitBtn1", QStringLiteral("&Podpisz "));
    ObrazekPoPrawej(BitBtn1, obrazki::ok());
    DopasujSzerokosc(BitBtn1);
    BitBtn1->setModalResult(msg::Yes);
    BitBtn1->setDefault(true);
    // Starts disabled; zaznaczenieZmienione enables it only while a file is selected.
    BitBtn1->setEnabled(false);
    ToolbarButton2 = PrzyciskDialogu(this, "ToolbarButton2", QStringLiteral("Anuluj  "), KolorPrzycisku::Czerwony);
    ObrazekPoPrawej(ToolbarButton2, obrazki::anulujJasny());
    DopasujSzerokosc(ToolbarButton2);
    ToolbarButton2->setModalResult(msg::Cancel);
    // Only Anuluj answers Escape: Escape never confirms a chosen file.
    ToolbarButton2->setCancel(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Nie wstawiaj znaków końca linii (CR/LF) po MD5"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setVisible(false);

    auto etykieta = [this](const QString& tekst, QWidget* pole) {
        auto* l = new QLabel(tekst, this);
        l->setBuddy(pole);
        return l;
    };
    auto* siatka = new QGridLayout;
    siatka->addWidget(etykieta(QStringLiteral("Wybierz plik"), FileListBox1), 0, 0);
    siatka->addWidget(FileListBox1, 1, 0, 3, 1);
    siatka->addWidget(etykieta(QStringLiteral("Wybierz dysk"), DriveComboBox1), 0, 1);
    siatka->addWidget(DriveComboBox1, 1, 1);
    siatka->addWidget(etykieta(QStringLiteral("Wybierz katalog"), DirectoryListBox1), 2, 1);
    siatka->addWidget(DirectoryListBox1, 3, 1);
    siatka->addWidget(etykieta(QStringLiteral("Typ pliku"), PlikMaska), 4, 0);
    siatka->addWidget(PlikMaska, 5, 0);
    siatka->addWidget(etykieta(QStringLiteral("Wybrany plik"), Edit1), 4, 1);
    siatka->addWidget(Edit1, 5, 1);
    // Row 3 holds the folder list and the lower part of the file list, so both lists take the
    // extra height.
    siatka->setRowStretch(3, 1);
    siatka->setColumnStretch(0, 1);
    siatka->setColumnStretch(1, 1);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(CheckBox1);
    przyciski->addStretch();
    przyciski->addWidget(BitBtn1);
    przyciski->addWidget(ToolbarButton2);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(StaticText1);
    uklad->addLayout(siatka, 1);
    uklad->addLayout(przyciski);
    resize(620, 460);

    // activated fires only on the user's choice, so zaznaczMiejsce setting the index in code does
    // not reload the folder.
    connect(DriveComboBox1, &QComboBox::activated, this, &TForm19::DriveComboBox1Activated);
    // itemActivated rather than a current-item change, so setCurrentItem in wczytajKatalog does
    // not trigger another reload.
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, &TForm19::DirectoryListBox1Activated);
    connect(FileListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm19::zaznaczenieZmienione);
    // Typed or chosen, the mask applies at once.
    connect(PlikMaska, &QComboBox::editTextChanged, this, &TForm19::filtrujPliki);
    connect(BitBtn1, &TToolbarButton::clicked, this, &TForm19::BitBtn1Click);

    // Home is the first folder. Nothing is read until the first showing.
    m_katalog = QDir::homePath();
    // instancja relies on the constructor registering the object here.
    forms().Form19 = this;
}

TForm19::~TForm19() = default;

TForm19* TForm19::instancja()
{
    if (!forms().Form19)
        new TForm19;
    return forms().Form19;
}

QString TForm19::WybierzPlik(const UstawieniaWyboru& u)
{
    setWindowTitle(u.tytul);
    BitBtn1->setText(u.przycisk);
    DopasujSzerokosc(BitBtn1);
    StaticText1->setText(u.instrukcja);
    CheckBox1->setVisible(u.opcjaMD5);
    wycentrujNaEkranie(this);
    // Cancel, Escape and the title bar's close all give something other than msg::Yes, so they all
    // return an empty string.
    if (exec() != msg::Yes)
        return {};
    return wybranyPlik();
}

QString TForm19::wybranyPlik() const
{
    const QModelIndexList wybrane = FileListBox1->selectionModel()->selectedIndexes();
    if (wybrane.isEmpty())
        return {};
    // Single selection, so the first selected index is the one file. Its shown name is joined to
    // the current folder.
    return QDir(m_katalog).absoluteFilePath(wybrane.first().data().toString());
}

bool TForm19::bezKoncaLinii() const
{
    return CheckBox1->isChecked();
}

void TForm19::ustawKatalog(const QString& katalog)
{
    // The path is made absolute and cleaned so place matching compares one spelling. A relative
    // path resolves against the process's working folder. The places are not refilled here.
    m_katalog = QDir::cleanPath(QFileInfo(katalog).absoluteFilePath());
    wczytajKatalog();
    zaznaczMiejsce();
}

bool TForm19::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Returning true keeps Enter from reaching the dialog, where it would press the default
        // action button before the typed path is handled.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            wpisanaSciezka();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TForm19::wpisanaSciezka()
{
    const QString tekst = Edit1->text().trimmed();
    if (tekst.isEmpty())
        return;
    // Wildcards go to the mask box; its editTextChanged connection refilters the list.
    if (tekst.contains(QLatin1Char('*')) || tekst.contains(QLatin1Char('?'))) {
        PlikMaska->setEditText(tekst);
        return;
    }
    QString sciezka = tekst;
    // Only "~" and "~/..." become the home folder; "~name" is taken literally.
    if (sciezka == QStringLiteral("~") || sciezka.startsWith(QStringLiteral("~/")))
        sciezka = QDir::homePath() + sciezka.mid(1);
    // A relative entry resolves against the shown folder; an absolute one stays as typed.
    const QFileInfo fi(QDir(m_katalog).absoluteFilePath(sciezka));
    if (fi.isDir()) {
        ustawKatalog(fi.absoluteFilePath());
        return;
    }
    if (!fi.isFile()) {
        msg::show(this,
                  QStringLiteral("Nie ma takiego pliku ani folderu:\n%1")
                      .arg(QDir::toNativeSeparators(fi.absoluteFilePath())),
                  msg::Kind::Error, msg::Buttons::Ok);
        return;
    }
    // Opening the file's folder reloads the list and clears the selection, and also the name box.
    ustawKatalog(fi.absolutePath());
    // A file the mask hides is still the one typed.
    if (!m_pliki->stringList().contains(fi.fileName()))
        PlikMaska->setEditText(QStringLiteral("*.*"));
    const int wiersz = static_cast<int>(m_pliki->stringList().indexOf(fi.fileName()));
    // A name that still is not listed, such as a hidden file that the QDir::Files listing leaves
    // out, selects nothing, and the dialog stays open.
    if (wiersz < 0)
        return;
    // Selecting the row first enables BitBtn1 through zaznaczenieZmienione; the click that follows
    // confirms the dialog with msg::Yes.
    FileListBox1->setCurrentIndex(m_pliki->index(wiersz));
    BitBtn1->click();
}

void TForm19::reject()
{
    // Escape and the title bar's close always cancel.
    done(msg::Cancel);
}

void TForm19::showEvent(QShowEvent* event)
{
    // Done at every showing, so media plugged in and files written since the last use appear. The
    // model reset also starts the showing with no file selected.
    wypelnijMiejsca();
    wczytajKatalog();
    FileListBox1->setFocus();
    QDialog::showEvent(event);
}

void TForm19::hideEvent(QHideEvent* event)
{
    // Only a caller that asks for the option shows it.
    CheckBox1->setVisible(false);
    // WybierzPlik sets the option's visibility again from opcjaMD5 before each showing.
    QDialog::hideEvent(event);
}

void TForm19::wypelnijMiejsca()
{
    // Home and root always come first. Media are added only when valid, ready and not already
    // listed.
    QStringList miejsca{QDir::homePath(), QStringLiteral("/")};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString p = v.rootPath();
        if (v.isValid() && v.isReady() && folderNosnikow(p) && !miejsca.contains(p))
            miejsca.append(p);
    }
    // The current folder becomes a place of its own, so zaznaczMiejsce can mark it as the deepest
    // match.
    if (!m_katalog.isEmpty() && !miejsca.contains(m_katalog))
        miejsca.append(m_katalog);
    DriveComboBox1->clear();
    for (const QString& p : miejsca)
        DriveComboBox1->addItem(QDir::toNativeSeparators(p), p);
    zaznaczMiejsce();
}

void TForm19::zaznaczMiejsce()
{
    // The place that holds the current folder, the deepest one.
    int najlepsze = -1, dlugosc = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString p = DriveComboBox1->itemData(i).toString();
        const bool zawiera
            = m_katalog == p || m_katalog.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'));
        // For "/media/usb/docs" with places "/" (length 1) and "/media/usb" (length 10), the
        // second wins. With an empty list, the index stays -1.
        if (zawiera && p.size() > dlugosc) {
            najlepsze = i;
            dlugosc = static_cast<int>(p.size());
        }
    }
    DriveComboBox1->setCurrentIndex(najlepsze);
}

void TForm19::wczytajKatalog()
{
    const QDir dir(m_katalog);
    // The path from the root down to the folder, then its sub-folders.
    DirectoryListBox1->clear();
    QStringList lancuch;
    for (QDir d(m_katalog);;) {
        lancuch.prepend(d.absolutePath());
        // cdUp fails for a folder whose parent does not exist, which stops the walk there instead
        // of looping.
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int poziom = 0;
    QListWidgetItem* biezacy = nullptr;
    // For "/home/ann/docs" the chain is "/", "home", "ann", "docs" at depths 0 to 3. Root shows
    // its native path, the others their bare name. The last chain item, the current folder,
    // becomes current.
    for (const QString& p : lancuch) {
        const QString nazwa = QDir(p).isRoot() ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(nazwa, DirectoryListBox1);
        item->setData(kSciezka, p);
        item->setData(kPoziom, poziom);
        biezacy = item;
        ++poziom;
    }
    // Sub-folders come one level below the current folder (depth 4 in that example), sorted by
    // name ignoring case.
    for (const QString& nazwa : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(nazwa, DirectoryListBox1);
        item->setData(kSciezka, dir.absoluteFilePath(nazwa));
        item->setData(kPoziom, poziom);
    }
    DirectoryListBox1->setCurrentItem(biezacy);

    // Read once per folder, so changing the mask refilters without reading the disk again. An
    // unreadable folder gives an empty list.
    m_wszystkiePliki = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    filtrujPliki();
}

void TForm19::filtrujPliki()
{
    const QList<QRegularExpression> maski = wzorce(PlikMaska->currentText());
    QStringList widoczne;
    for (const QString& nazwa : std::as_const(m_wszystkiePliki)) {
        for (const QRegularExpression& m : maski) {
            // A name is kept at its first matching mask, so a file matching two masks is listed
            // once.
            if (m.match(nazwa).hasMatch()) {
                widoczne.append(nazwa);
                break;
            }
        }
    }
    // A new list has no selection; the model reset says nothing about it.
    m_pliki->setStringList(widoczne);
    zaznaczenieZmienione();
}

void TForm19::zaznaczenieZmienione()
{
    const QModelIndexList wybrane = FileListBox1->selectionModel()->selectedIndexes();
    BitBtn1->setEnabled(!wybrane.isEmpty());
    // Nothing selected, nothing named: the box never shows a file that is not chosen.
    Edit1->setText(wybrane.isEmpty() ? QString() : wybrane.first().data().toString());
}

void TForm19::DriveComboBox1Activated(int index)
{
    // -1 means no entry. A place opens its folder without rebuilding the place list.
    if (index >= 0)
        ustawKatalog(DriveComboBox1->itemData(index).toString());
}

void TForm19::DirectoryListBox1Activated(QListWidgetItem* item)
{
    if (item)
        ustawKatalog(item->data(kSciezka).toString());
}

void TForm19::BitBtn1Click()
{
    // Never confirmed without a file: the caller would work on no name.
    if (wybranyPlik().isEmpty())
        setProperty("ModalResult", 0);
}
