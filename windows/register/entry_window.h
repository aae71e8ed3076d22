#pragma once
// TForm2: the modal window in which the user adds an order or edits the
// current one. Its edits are bound to the current row of the orders table:
// every keystroke edits the row being inserted or edited. Zapisz posts the
// row (the table's before-post runs the validation, which reads this
// window's controls through KontekstWalidacji); closing without a successful
// Zapisz cancels the edit or insert. Created once, lives to the end.
#include "core/validation.h"
#include "platform/db/table.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TToolbarButton;
class QVBoxLayout;
class QWidget;
struct Tabele;

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    // `t` must outlive the window.
    explicit TForm2(Tabele& t, QWidget* parent = nullptr);

    // The window's one size, whatever the layout: at least this wide, this high.
    static constexpr int kMinSzerokosc = 630;
    static constexpr int kWysokosc = 500;
    ~TForm2() override;

    // What the main window calls. Pokaz prepares the window for the row's
    // state, centres it on `nad` and shows it modally: 6 after Zapisz,
    // 2 (or 0) otherwise.
    int Pokaz(QWidget* nad);
    void PrzygotujFormularzPrzelewu();
    void UstawTypZKodu();
    void EtykietyIdentyfikatora();
    void UkladPol();
    void UkladFormularza();
    void OKTypChange();
    void ListaNumerowDeklaracji();
    void DomyslnaDeklaracja();
    void DomyslnyOkresDeklaracji();
    // The own reference list: emptied, then `rf` when not empty.
    void UstawReferencjeWlasne(const std::string& rf);

    // The controls the validation reads, while the window posts its row;
    // nothing at any other time.
    std::optional<EntryContext> KontekstWalidacji() const;

    // Set by the main window: its own-account chooser's key (for a new row)
    // and the repaint of its grid. Unset, a new row gets no own account.
    std::function<std::optional<int>()> rachunekGlowny;
    std::function<void()> odswiezSiatke;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public slots:
    void done(int r) override;

private slots:
    void TypPrzelewuChange();
    void TytPlatnChange();
    void TypWplSelect();
    void TypDokumChange();
    void DBEdit4Change();
    void NrDokumChange();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ZapiszClick();
    void PoprzedniClick();
    void NastepnyClick();

private:
    struct Wiazanie
    {
        QLineEdit* edit;
        std::string pole;
    };

    void zbudujOkno();
    void wyrownajEtykiety();
    void ustalRozmiar();
    QLineEdit* edycja(const char* nazwa, const char* pole);
    QComboBox* lista(const char* nazwa, bool edytowalna);
    void powiaz(QLineEdit* e, const char* pole);
    void zaladuj(int pole);
    void zaladujKwote();
    void zaladujRachunekWlasny();
    void wypelnijRachunkiWlasne();
    bool stanEdycji() const;
    void ustawPole(const char* pole, const std::string& wartosc);
    std::string tekstPola(const char* pole) const;
    std::string tekst(const QLineEdit* e) const;
    std::string tekst(const QComboBox* c) const;
    int typ() const;
    std::string typWplaty() const;
    void ustawOK();
    void uklad();
    void nawigacja();
    void poKlawiszu();
    void przejdz(bool naprzod);
    // Zapisz's work: true when the row was posted.
    bool zapisz();
    bool post();
    // The amount text is no amount: says so and gives the field the focus.
    bool kwotaBledna();
    void kolor(QWidget* w, bool wymagane);
    bool filtruj(QObject* o, QKeyEvent* k);
    bool wyjscieWazne(QFocusEvent* f) const;
    void wyjscie(QObject* o);
    void blad(const std::string& tekst);
    void wybierzKontrahenta();

    Tabele& m_t;
    db::Table& m_baza;
    std::vector<Wiazanie> m_wiazania;
    std::vector<db::Subscription> m_sub;
    bool m_ladowanie = false;
    bool m_sprawdzanie = false;
    bool m_zapisywanie = false; // this window is posting its row
    bool m_kwotaBledna = false;
    int m_domyslnyTyp = 0;
    bool m_referencje = false;

    // Controls, named as the window's controls always were.
    QComboBox* TypPrzelewu = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QLineEdit* DBEdit1 = nullptr; // NA
    TToolbarButton* SpeedButton1 = nullptr;
    TToolbarButton* SpeedButton2 = nullptr;
    QLineEdit* DBEdit7 = nullptr; // UL
    QLineEdit* DBEdit3 = nullptr; // PT
    QLineEdit* DBEdit4 = nullptr; // ID
    QLineEdit* DBEdit6 = nullptr; // KO
    QLineEdit* PARAM = nullptr; // PA
    QLineEdit* PSp = nullptr; // ND
    QComboBox* DBEdit5 = nullptr; // TO
    QComboBox* DBComboBox1 = nullptr; // RF
    QWidget* Panel_RF = nullptr;
    QWidget* Panel1 = nullptr; // upper area
    QWidget* Panel2 = nullptr; // lower panel
    QVBoxLayout* m_dolny = nullptr;
    QComboBox* TytPlatn = nullptr;
    QLineEdit* NIP = nullptr;
    QComboBox* TypDokum = nullptr;
    QLineEdit* NrDokum = nullptr;
    QComboBox* TypWpl = nullptr;
    QLineEdit* Deklaracja = nullptr; // D1
    QComboBox* Deklaracja1 = nullptr; // D2
    QLineEdit* DBEdit2 = nullptr; // D3
    QLineEdit* SYmbol = nullptr; // SY
    QComboBox* OKRok = nullptr;
    QComboBox* OKTyp = nullptr;
    QComboBox* OKre1 = nullptr;
    QComboBox* OKre2 = nullptr;
    TToolbarButton* Zapisz = nullptr;
    TToolbarButton* Anuluj = nullptr;
    QWidget* Panel3 = nullptr;
    TToolbarButton* Poprzedni = nullptr;
    TToolbarButton* Nastepny = nullptr;
    QCheckBox* CheckZapis = nullptr;
    QLabel* LabelRachWl = nullptr;
    QLabel* LabelRachunek = nullptr;
    QLabel* LabelParam = nullptr;
    QLabel* LabelPS = nullptr;
    QLabel* LabelTypDokum = nullptr;
    QLabel* LabelNrDokum = nullptr;
    // Rows of the two areas, shown and hidden by the layout.
    QWidget* m_wierszUL = nullptr;
    QWidget* m_wierszPT = nullptr;
    QWidget* m_wierszTO = nullptr;
    QWidget* m_wierszTytPlatn = nullptr;
    QWidget* m_wierszNIP = nullptr;
    QWidget* m_wierszTypDokum = nullptr;
    QWidget* m_wierszNrDokum = nullptr;
    QWidget* m_wierszTypWpl = nullptr;
    QWidget* m_wierszDeklaracja = nullptr;
    QWidget* m_wierszDeklaracja1 = nullptr;
    QWidget* m_wierszDBEdit2 = nullptr;
    QWidget* m_wierszSYmbol = nullptr;
    QWidget* m_wierszOkres = nullptr;
};
