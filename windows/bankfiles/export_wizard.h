#pragma once
// TForm9, the export wizard "Tworzenie pliku dla Velorn": four pages that
// ask for the file kind and name, build the file in memory (BudujEksport),
// offer the report, ask for the folder, write the file atomically and show
// its MD5 text. In the variant KVD the orders that went into a written file
// leave the register when the wizard closes.
#include "bankfiles/export_build.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FolderChooser;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TForm12;
class TToolbarButton;
struct TUstawienia;

class TForm9 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    // The one wizard, created on first use when start-up has not made it.
    static TForm9* instancja();

    // Shows the wizard modally for one export (the main window's
    // "&Twórz plik dla Velorn").
    int Pokaz();

    // PrzepiszUstawieniaEksportu: the copies and the print choice of page 2
    // as the settings hold them (the main window's first showing).
    void UstawWydruk(int liczbaKopii, bool drukujRaport);

    // What the last build made (its lines are in app().LinieEksportu); the
    // written file's full name once written.
    const WynikEksportu& wynik() const { return m_wynik; }
    const QString& zapisanyPlik() const { return m_zapisanyPlik; }
    bool prostyWydruk() const { return m_prostyWydruk; }

    // Tests: whether the system has printers (nullopt asks the system).
    static void drukarkiDlaTestow(std::optional<bool> sa);

    // `RaportFormularzaAl`: the engine report of the last build (none in the
    // plain text mode or when the layout could not be made).
    TForm12* raportAl() const { return m_raportAl.get(); }

    // Handlers.
    void FormShow();
    void RadioGroup1Click();
    void BitBtn3Click(); // page 1 "&Dalej": the build
    void SpeedButton2Click(); // printer set-up
    void RadioButton1Click();
    void RadioButton2Click();
    void SpinEdit1Change(int value);
    void BitBtn4Click(); // report preview
    void BitBtn5Click(); // page 2 "&Dalej", printing
    void BitBtn6Click(); // page 2 "&Dalej", no printing
    void PoWydruku();
    void BitBtn1Click(); // page 3 "&Dalej": the write
    void SpeedButton1Click(); // MD5 with or without blanks
    void BitBtn10Click(); // "&Obejrzyj plik"
    void BitBtn2Click(); // every "&Zamknij"

    // Controls, named as the program has always named them.
    QStackedWidget* PageControl1 = nullptr;
    QLabel* Tytul1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* Rodzaj0 = nullptr; // ordinary, salaries, social insurance
    QRadioButton* Rodzaj1 = nullptr; // tax office
    QComboBox* Edit1 = nullptr; // file name
    TToolbarButton* SpeedButton2 = nullptr;
    TToolbarButton* BitBtn3 = nullptr;
    QLabel* Label13 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QLabel* LabelKopii = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    TToolbarButton* BitBtn4 = nullptr;
    TToolbarButton* BitBtn5 = nullptr;
    TToolbarButton* BitBtn6 = nullptr;
    QLabel* DirLabel1 = nullptr; // the chosen folder
    QCheckBox* CheckBox1 = nullptr;
    FolderChooser* Katalogi = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    TToolbarButton* BitBtn1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* emde5c = nullptr;
    QLineEdit* emde5 = nullptr;
    TToolbarButton* SpeedButton1 = nullptr;
    TToolbarButton* BitBtn10 = nullptr;
    // "&Zamknij" of pages 1 to 4.
    TToolbarButton* BitBtn2 = nullptr;
    TToolbarButton* BitBtn7 = nullptr;
    TToolbarButton* BitBtn8 = nullptr;
    TToolbarButton* BitBtn9 = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* zbudujStrone1();
    QWidget* zbudujStrone2();
    QWidget* zbudujStrone3();
    QWidget* zbudujStrone4();
    TToolbarButton* przyciskZamknij(const char* nazwa, QWidget* rodzic);
    TToolbarButton* przyciskDalej(const char* nazwa, QWidget* rodzic);
    void pokazStrone4(const QString& wynik, const QString& szczegoly, bool udany);
    void pokazMD5(bool widoczne);
    void przyciskiStrony3(bool widoczne);
    void usunZapisaneZlecenia();
    void przygotujRaport(const TUstawienia& u);

    WynikEksportu m_wynik;
    QString m_nazwaPliku; // the file name of the build
    QString m_zapisanyPlik;
    bool m_prostyWydruk = false;
    std::unique_ptr<TForm12> m_raportAl;
    // KVD: the orders of the file written in this showing, deleted on close.
    std::vector<int64_t> m_doUsuniecia;
};

// At the main window's first showing: the wizard's copies and print choice
// (page 2) take the settings' values.
void PrzepiszUstawieniaEksportu();
