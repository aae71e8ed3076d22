#pragma once
// A folder chooser in place of the old drive and folder lists: a list of
// places (the home folder, mounted media under /media and /mnt, the
// remembered folder, the mount of a folder chosen outside them) over a tree
// of folders. The chosen folder is the tree's current folder; it is always a
// folder that existed when chosen.
#include <QString>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QModelIndex;
class QTreeView;

class FolderChooser : public QWidget
{
    Q_OBJECT
public:
    explicit FolderChooser(QWidget* parent = nullptr);
    ~FolderChooser() override;

    // The chosen folder (absolute, without a trailing separator but "/").
    QString folder() const { return m_folder; }
    // Chooses `folder` and shows it in the tree; false (and nothing changes)
    // when it is not an existing folder.
    bool setFolder(const QString& folder);

    // Rebuilds the places list: home, mounted media, and `remembered` when
    // it is a folder not listed yet.
    void refreshPlaces(const QString& remembered = QString());

    QComboBox* places() const { return DriveComboBox1; }
    QTreeView* tree() const { return DirectoryListBox1; }

signals:
    void folderChanged(const QString& folder);

private:
    void placeActivated(int index);
    void treeCurrentChanged(const QModelIndex& current);
    void showInTree(const QString& folder);
    void showPlace();

    QComboBox* DriveComboBox1 = nullptr;
    QTreeView* DirectoryListBox1 = nullptr;
    QFileSystemModel* m_model = nullptr;
    QString m_folder;
    bool m_settingTree = false;
};

// The places of the list, in order: the home folder, then the folders
// standing directly under /media, /media/<user> and /mnt (where removable
// media get mounted).
QStringList miejscaKatalogow();
