#pragma once
// TForm4, the settings window: the payer's name and address, the own
// accounts (a grid on the accounts table) and the defaults of new orders,
// bank files and printouts. Its controls are the program's settings from
// start to end: other windows read and change them through this window, and
// wirgo.ini keeps them between runs (WczytajUstawienia, ZapiszUstawienia).
#include "core/settings_file.h"
#include "core/tables.h"

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class TCheckDBGrid;
class TToolbarButton;

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    // Binds to tabele() when the tables are already open.
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // Binds the own-accounts grid and the window's reactions to the tables;
    // safe to call again.
    void PodlaczTabele(Tabele& t);

    // The twenty settings as the controls hold them, and back into the controls.
    TUstawienia Ustawienia() const;
    void UstawUstawienia(const TUstawienia& u);

    // The values other windows change (the export wizard, the start window,
    // the template converter); they reach the file at the next ZapiszUstawienia.
    // Directoryy: a folder of this system, any letters; wirgo.ini keeps it as UTF-8.
    void UstawKatalog(const QString& katalog);
    void UstawLiczbeKopii(int kopie); // LiczbaKopWydr
    void UstawDrukRaportu(bool drukuj); // DrukRaportu: "TAK" / "NIE"
    void UstawStartMenu(bool pokaz); // StartMenu
    void UstawDomyslnySzablon(const std::string& szablon); // DomyslnySzablon

    // Name, street and town filled and at least one own account: enables
    // "&Zapisz  " and says so.
    bool WymaganePola();
    // The window's private copy of its settings controls, taken when shown
    // and before writing; restored when the window closes without Zapisz.
    void ZapamietajUstawienia();
    void PrzywrocUstawienia();
    // The own-accounts table changed state: browse shows "Dodaj",
    // "Modyfikuj", "Usuń"; edit and insert show "Akceptuj", "Porzuć".
    void RachunkiStan(db::State stan);

    // Controls, named as the program has always named them.
    QLabel* LabelNazwa = nullptr;
    QLabel* LabelRachunki = nullptr;
    QLineEdit* Edit1 = nullptr; // payer name
    QLineEdit* Edit2 = nullptr; // hidden: an old-form account of the bank
    QLineEdit* Edit3 = nullptr; // hidden: default export file name
    QLineEdit* Edit4 = nullptr; // street
    QLineEdit* Edit5 = nullptr; // postcode and town
    QLineEdit* Edit6 = nullptr; // hidden: collective-debit text
    QComboBox* TypPrzelewu = nullptr;
    QCheckBox* ParamiWNMA = nullptr;
    QCheckBox* TytulNaWydruku = nullptr;
    QLineEdit* Directoryy = nullptr; // hidden
    QSpinBox* LiczbaKopWydr = nullptr; // hidden
    QComboBox* DrukRaportu = nullptr; // hidden
    QCheckBox* DaneAdres = nullptr; // hidden
    QCheckBox* StartMenu = nullptr;
    QCheckBox* RodzajWydruk = nullptr;
    QLineEdit* DomyslnySzablon = nullptr; // hidden
    QCheckBox* md55 = nullptr; // hidden
    QComboBox* TypPliku = nullptr;
    QCheckBox* CBDopTytWynagr = nullptr;
    QComboBox* CBBDopTytWynagr = nullptr;

    TCheckDBGrid* DBGrid1 = nullptr;
    QFrame* RamkaNawigacji = nullptr;
    TToolbarButton* Pierwszy = nullptr;
    TToolbarButton* Poprzedni = nullptr;
    TToolbarButton* Nastepny = nullptr;
    TToolbarButton* Ostatni = nullptr;
    QFrame* RamkaPrzegladania = nullptr;
    TToolbarButton* Dodaj = nullptr;
    TToolbarButton* Modyfikuj = nullptr;
    TToolbarButton* Usun = nullptr;
    QFrame* RamkaEdycji = nullptr;
    TToolbarButton* Akceptuj = nullptr;
    TToolbarButton* Porzuc = nullptr;
    TToolbarButton* NaprawBDE = nullptr;
    TToolbarButton* Zapisz = nullptr;
    TToolbarButton* Anuluj = nullptr;

public slots:
    void done(int r) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zbudujDaneZleceniodawcy(class QGridLayout* l);
    void zbudujRachunki(QGridLayout* l);
    void zbudujDomyslne(QGridLayout* l);
    void zbudujUkryte();
    void filtrujKlawisze(QWidget* w);

    void TypPlikuChange();
    void RodzajWydrukClick();
    // Runs `zmiana` (boxes shown or hidden) keeping a shown window's centre.
    void zostawSrodek(const std::function<void()>& zmiana);
    void UsunClick();
    void NaprawBDEClick();
    void ZapiszClick();
    // Runs an own-accounts command; database errors are shown, not thrown.
    // Runs `f` on the own accounts; a failure is told as `coSieNieStalo`
    // (UTF-8), or as a save that failed when the row is still being edited.
    template <class F> void naRachunkach(const char* coSieNieStalo, F f);

    Tabele* m_tabele = nullptr;
    db::Subscription m_stanRach;
    db::Subscription m_daneRach;
    db::Subscription m_widokRach;
    TUstawienia m_migawka;
    bool m_migawkaWazna = false;
    // While shown: the orders view is frozen and unfiltered.
    bool m_bazadZamrozona = false;
    bool m_bazadFiltrowana = false;
};

// Loads wirgo.ini into the settings window's controls (once, at start).
// When the file is missing, empty or ends after the payer's data, the
// settings window is then shown modally so the data can be entered.
void WczytajUstawienia();

// Writes the settings window's controls to wirgo.ini. A failure is shown to
// the user (over `parent`) and leaves the old file as it was; false then.
// The remembered folder of the settings file as text: UTF-8, or the
// Windows-1250 of older files.
QString KatalogZUstawien(const std::string& Directoryy);

bool ZapiszUstawienia(QWidget* parent = nullptr);

// The settings in force: the settings window's controls (the file's when no
// settings window exists, as in tests of other windows).
TUstawienia BiezaceUstawienia();
// Changes settings in the settings window's controls and writes them, as
// ZapiszUstawienia does; false (the user told) when the file could not be written.
bool ZmienUstawienia(QWidget* parent, const std::function<void(TUstawienia&)>& zmiana);

// The two print settings the export wizard takes over at the first showing
// (PrzepiszUstawieniaEksportu): its number of report copies, and whether
// "&Drukuj raport" (true) or "&Nie drukuj raportu" (false) is selected.
struct UstawieniaWydrukuEksportu
{
    int LiczbaKopii = 1;
    bool DrukujRaport = true;
};
UstawieniaWydrukuEksportu UstawieniaDoPrzepisaniaEksportu();
