#pragma once
// The main window: the register of payment orders. A grid over the orders
// table with filters by own account and export mark, sorting, a forward
// search, record navigation, the bulk changes and marking, and the commands
// that open every other window (through forms(), where they exist).
//
// The window works on the program's tables (tabele()); it never opens them
// itself. FormCreate does at start; when tabele() is already set at
// construction (tests), FormCreate leaves them as they are and the window
// binds to them.
// Qt and standard headers first: moc's preprocessor trips over <compare> otherwise.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "core/bulk.h"
#include "core/startup.h"
#include "core/tables.h"
#include "platform/amount.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class TCheckDBGrid;
class TDock;
class TToolbar;
class TToolbarButton;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Binds the grid, the counters and the table events to `t`; safe to call again.
    void PodlaczTabele(Tabele& t);

    // Start-up and end of the program (main_window_startup.cpp).
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    // The start window, when the settings ask for it; false when the program
    // is to end (its close button, or the task it ran has finished).
    bool PokazOknoStartowe();
    // The slow half of opening the orders, run while the splash shows: their
    // view read, the column upgrade, their indexes, the sort keys checked
    // and the orders to migrate found. Runs once; false when start-up must
    // end (the exit code is then KodZakonczeniaStartu()). The first showing
    // runs it when nothing did before.
    bool DokonczOtwarcieTabel();
    void SprawdzKluczeSortowania();
    void FormClose();
    void FormDestroy();

    // Recolours every panel of `owner` (every window when null) that follows
    // the colour scheme: tagged ones, and those of the scheme colour $ECCCB3.
    static void UstawKolory(QObject* owner, const QColor& kolor);

    // The extended tool panel: collapsed (38 pixels) or expanded (76, 140 in KVD).
    void PrzelaczPanel();
    void ZwinPanel();
    bool panelRozwiniety() const;

    // Filters, views, sorting, search.
    void FiltrujRachunekIZapis();
    void PokazWszystkiePozycje();
    void WybierzWidok(int widok);
    void Sortuj(int pozycja);
    void Szukaj();

    // Rows.
    void Dodaj();
    void Modyfikuj();
    void NawigujPierwsza();
    void NawigujPoprzednia();
    void NawigujNastepna();
    void NawigujOstatnia();

    // Bulk changes and marking.
    void ZaznaczWszystkieDoZapisu(); // every row in view (or the selected) gets "T"
    void OdznaczWszystkieDoZapisu(); // ... "N"; also the start-up switch "NIE"
    void KomendaKwoty();
    void KomendaTekstu();
    void KomendaKontaKosztow();
    void KomendaRachunkuOdbiorcy();
    void KomendaUsun();
    void ZaznaczWszystkieWiersze(bool zaznacz);
    void ZaznaczDoZapisu(int klawisz, Qt::KeyboardModifiers shift);

    // Menu commands.
    void PokazEksport();
    void PokazOProgramie();
    void PokazUstawienia();
    void PokazKontrahentow();
    void ZmienHaslo();
    void ImportZPliku();
    void Aktualizacja();
    void GenerujMD5();
    void Szablony();
    void PodgladPlikuZMenu();

    // The entry window, placed centred on this window and shown modally
    // whenever the orders table goes to edit or insert outside serial work.
    void OtworzOknoWprowadzania();

    TCheckDBGrid* siatka() const { return BazadGrid; }
    Amount kwotaHurtowa() const { return m_kwotaHurtowa; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zbudujNaglowek();
    void zbudujPasekNarzedzi();
    void zbudujPanel();
    void zbudujSiatke();
    void zbudujStatus();
    void zbudujMenu();
    void PodlaczZdarzenia(Tabele& t);
    void pokazLiczbePozycji();
    void ustawKwotaHurtowa(Amount a);
    void ustawFiltr(const std::string& filtr);
    void wypelnijRachunki(QComboBox* combo);
    void dodajDoHistorii(QComboBox* combo, const QString& tekst);
    void aktualizujPodpowiedzi();
    void pokazEdycjeKwoty();
    void ukryjEdycjeKwoty();
    void zatwierdzKwote();
    std::vector<db::Bookmark> wierszeKomendy() const;
    // Runs a walk with the progress bar; errors are shown, not thrown.
    bool wykonajSerie(const std::function<WynikSerii(const std::vector<db::Bookmark>&, const PostepSerii&)>& komenda,
                      WynikSerii* wynik = nullptr);
    void pokazKomunikatWalidacji(int rodzaj, const std::string& tekst);
    void centrujNaSobie(QWidget* okno) const;
    // Yes/No through the question window (a message box when it is not there).
    bool zapytaj(const std::string& pytanie);
    // The own account chosen in the filter's chooser.
    std::optional<int> wybranyRachunek() const;
    // The chosen own account while the grid shows that account alone.
    std::optional<int> rachunekWidoku() const;
    db::Table* bazad() const;

    // Header, tool strip.
    QWidget* Naglowek = nullptr;
    QLabel* Logo = nullptr;
    TDock* DokNarzedzi = nullptr;
    TToolbar* ToolBar1 = nullptr;
    TToolbarButton* DodajBtn = nullptr;
    TToolbarButton* ModyfikujBtn = nullptr;
    TToolbarButton* UsunBtn = nullptr;
    TToolbarButton* EksportBtn = nullptr;
    TToolbarButton* NarzedziaBtn = nullptr;
    TToolbarButton* OProgramieBtn = nullptr;
    TToolbarButton* WyjscieBtn = nullptr;
    QMenu* NarzedziaMenu = nullptr;
    QAction* AktualizacjaItem = nullptr;
    QAction* AktualizacjaSeparator = nullptr;

    // Extended tool panel.
    QWidget* PanelRozszerzony = nullptr;
    QWidget* Wiersz1 = nullptr;
    QWidget* Wiersz2 = nullptr;
    QWidget* Wiersz3 = nullptr;
    QWidget* Wiersz4 = nullptr;
    TToolbarButton* WiecejBtn = nullptr;
    TToolbarButton* PokazWszystkieBtn = nullptr;
    QComboBox* RachunekCombo = nullptr;
    QCheckBox* DoZapCheck = nullptr;
    QComboBox* SortCombo = nullptr;
    QComboBox* SzukajCombo = nullptr;
    TToolbarButton* SzukajBtn = nullptr;
    TToolbarButton* OdznaczBtn = nullptr;
    TToolbarButton* ZaznaczBtn = nullptr;
    TToolbarButton* KwotaBtn = nullptr;
    QLineEdit* KwotaEdit = nullptr;
    QComboBox* PoleCombo = nullptr;
    TToolbarButton* UstawBtn = nullptr;
    QComboBox* TekstCombo = nullptr;
    QComboBox* WidokCombo = nullptr;
    TToolbarButton* KontoKosztowBtn = nullptr;
    QComboBox* KontoKosztowCombo = nullptr;
    TToolbarButton* RachunekOdbiorcyBtn = nullptr;
    QComboBox* RachunekOdbiorcyCombo = nullptr;

    // Grid and status bar.
    TCheckDBGrid* BazadGrid = nullptr;
    QMenu* SiatkaMenu = nullptr;
    TToolbarButton* PierwszaBtn = nullptr;
    TToolbarButton* PoprzedniaBtn = nullptr;
    TToolbarButton* NastepnaBtn = nullptr;
    TToolbarButton* OstatniaBtn = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LiczbaPozycjiLabel = nullptr;

    Tabele* m_tabele = nullptr;
    db::Subscription m_stanBazad;
    db::Subscription m_daneBazad;
    db::Subscription m_widokBazad;
    Amount m_kwotaHurtowa;
    bool m_wSerii = false;
    std::optional<KluczeZUS> m_kluczeZUS; // found while the splash showed
    bool m_otwarcieDokonczone = false;
};
