/*
 * Provides a folder picker widget: a place list, and a tree of every folder from root backed by a
 * QFileSystemModel that shows only folders. m_folder is the one chosen folder, kept cleaned and
 * absolute. setFolder (calls from code) and treeCurrentChanged (the user's moves in the tree) both
 * update it, mark the matching place and emit folderChanged only when it really changes.
 * m_settingTree keeps the tree's own current-change signal from counting as the user's choice
 * while setFolder moves the tree. The places come from miejscaKatalogow, plus an optional
 * remembered folder.
 */
#include "windows/bankfiles/folder_chooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString czysta(const QString& folder)
{
    // One spelling for comparisons: "/home/ann/../ann/" becomes "/home/ann".
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Folders directly under `root`, by name.
QStringList podkatalogi(const QString& root)
{
    QStringList out;
    const QDir d(root);
    for (const QString& n : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out << d.absoluteFilePath(n);
    return out;
}

} // namespace

QStringList miejscaKatalogow()
{
    QStringList out{czysta(QDir::homePath())};
    const QString user = qEnvironmentVariable("USER");
    QStringList media = podkatalogi(QStringLiteral("/media"));
    // Desktops mount under /media/<user>/<label>; that folder itself is no medium.
    if (!user.isEmpty() && media.removeAll(QStringLiteral("/media/") + user) > 0)
        media += podkatalogi(QStringLiteral("/media/") + user);
    out += media;
    out += podkatalogi(QStringLiteral("/mnt"));
    // Keeps each folder's first occurrence, so home keeps its place at the head.
    out.removeDuplicates();
    return out;
}

FolderChooser::FolderChooser(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FolderChooser"));
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    connect(DriveComboBox1, &QComboBox::activated, this, &FolderChooser::placeActivated);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    // Loading starts at root, and the tree's root index below is "/", so every folder is
    // reachable.
    m_model->setRootPath(QStringLiteral("/"));

    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_model);
    DirectoryListBox1->setRootIndex(m_model->index(QStringLiteral("/")));
    DirectoryListBox1->setHeaderHidden(true);
    // Only the name column stays; the size, type and date columns are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { treeCurrentChanged(current); });

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Wybierz napęd"), this));
    l->addWidget(DriveComboBox1);
    l->addWidget(new QLabel(QStringLiteral("Wybierz katalog"), this));
    l->addWidget(DirectoryListBox1, 1);

    // m_folder is still empty here, so no place matches and the list shows no selection until
    // setFolder.
    refreshPlaces();
}

FolderChooser::~FolderChooser() = default;

void FolderChooser::refreshPlaces(const QString& remembered)
{
    QStringList p = miejscaKatalogow();
    // A remembered folder is added only if it still exists and is not already a place.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && !p.contains(czysta(remembered)))
        p << czysta(remembered);
    DriveComboBox1->clear();
    for (const QString& f : p)
        DriveComboBox1->addItem(QDir::toNativeSeparators(f), f);
    showPlace();
}

void FolderChooser::showPlace()
{
    const auto zawiera = [](const QString& p, const QString& f) {
        return f == p || f.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'));
    };
    // The mount the folder lies on, as the drive list showed the folder's drive.
    QString naped;
    if (!m_folder.isEmpty())
        if (const QStorageInfo s(m_folder); s.isValid())
            naped = czysta(s.rootPath());
    // The deepest place holding the folder on that same mount (home for a
    // folder in it); else the mount itself, added to the list.
    int best = -1;
    qsizetype length = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString p = DriveComboBox1->itemData(i).toString();
        // For "/home/ann/docs" on mount "/", the place "/home/ann" holds it and lies within "/",
        // so it is picked. "/etc" matches no place, so "/" is added below and chosen; it stays
        // listed until refreshPlaces rebuilds the list.
        if (zawiera(p, m_folder) && (naped.isEmpty() || zawiera(naped, p)) && p.size() > length) {
            best = i;
            length = p.size();
        }
    }
    if (best < 0 && !naped.isEmpty()) {
        DriveComboBox1->addItem(QDir::toNativeSeparators(naped), naped);
        best = DriveComboBox1->count() - 1;
    }
    DriveComboBox1->setCurrentIndex(best);
}

bool FolderChooser::setFolder(const QString& folder)
{
    // A rejected folder leaves m_folder, the tree and the place untouched.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString f = czysta(folder);
    const bool zmiana = f != m_folder;
    m_folder = f;
    showInTree(f);
    showPlace();
    // The tree and the place are refreshed even for the same folder, but the signal fires only on
    // a change.
    if (zmiana)
        emit folderChanged(m_folder);
    return true;
}

void FolderChooser::showInTree(const QString& folder)
{
    const QModelIndex i = m_model->index(folder);
    // A path the model cannot resolve leaves the tree where it was.
    if (!i.isValid())
        return;
    // The flag makes treeCurrentChanged skip the currentChanged that this move causes.
    m_settingTree = true;
    DirectoryListBox1->setCurrentIndex(i);
    DirectoryListBox1->scrollTo(i);
    DirectoryListBox1->expand(i);
    m_settingTree = false;
}

void FolderChooser::placeActivated(int index)
{
    if (index < 0)
        return;
    // A medium unplugged since the list was made is simply not taken.
    if (!setFolder(DriveComboBox1->itemData(index).toString()))
        showPlace();
}

void FolderChooser::treeCurrentChanged(const QModelIndex& current)
{
    if (m_settingTree || !current.isValid())
        return;
    const QString f = m_model->filePath(current);
    // Ignores a path that is not a folder or is the folder already chosen; the tree is already
    // showing it, so only the place and the signal follow.
    if (f.isEmpty() || !QFileInfo(f).isDir() || czysta(f) == m_folder)
        return;
    m_folder = czysta(f);
    showPlace();
    emit folderChanged(m_folder);
}
