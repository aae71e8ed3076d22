#pragma once
// TForm19: the shared file chooser. Each caller sets the caption, the
// action button's caption and the instruction text, shows it modally and
// takes the chosen file's full path. It keeps its place, folder and mask for
// the run; the file selection starts empty at every showing, and the action
// button is enabled exactly while a file is selected.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QListWidgetItem;
class QStringListModel;
class TToolbarButton;

// Puts a window at the centre of its screen's available area.
void wycentrujNaEkranie(QWidget* okno);

struct UstawieniaWyboru
{
    QString tytul; // window caption
    QString przycisk; // caption of the action button
    QString instrukcja; // instruction text
    bool opcjaMD5 = false; // offer "Nie wstawiaj znaków końca linii (CR/LF) po MD5"
};

class TForm19 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);
    ~TForm19() override;

    // The one chooser, created on first use when start-up has not made it.
    static TForm19* instancja();

    // Sets the window up, centres and shows it modally. The chosen file's
    // full path, or empty when the window was closed without choosing.
    QString WybierzPlik(const UstawieniaWyboru& ustawienia);

    // Full path of the selected file; empty when none is selected.
    QString wybranyPlik() const;
    // The MD5 option as the user left it (read after the window closed).
    bool bezKoncaLinii() const;

    // The folder the lists show; an unreadable one shows empty lists.
    void ustawKatalog(const QString& katalog);
    QString katalog() const { return m_katalog; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void wypelnijMiejsca();
    void zaznaczMiejsce();
    // Enter in "Wybrany plik": a folder opens, a file is chosen, a mask filters.
    void wpisanaSciezka();
    void wczytajKatalog();
    void filtrujPliki();
    void zaznaczenieZmienione();
    void DriveComboBox1Activated(int index);
    void DirectoryListBox1Activated(QListWidgetItem* item);
    void BitBtn1Click();

    QLabel* StaticText1 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QListView* FileListBox1 = nullptr;
    QStringListModel* m_pliki = nullptr;
    QComboBox* PlikMaska = nullptr;
    QLineEdit* Edit1 = nullptr;
    TToolbarButton* BitBtn1 = nullptr;
    TToolbarButton* ToolbarButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    QString m_katalog;
    QStringList m_wszystkiePliki; // the folder's files, read once per folder
};
