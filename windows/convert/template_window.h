#pragma once
// TForm14: the conversion templates. Lists the templates of WGS.cfg (and the
// built-in converters), edits one template in its controls, saves, deletes
// and renames them, and starts a conversion with the selected entry. Created
// once; shown from "Narzędzia → Szablony" in place of the main window.
#include "convert/template_file.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTableWidget;
class QWidget;
class TToolbarButton;

class TForm14 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
    ~TForm14() override;

    static TForm14* instancja();

    // The menu's "&Szablony": compact view, then shown modally for a
    // start-window task, else in place of the hidden main window.
    static void PokazSzablony(QWidget* oknoGlowne);

    // A built-in entry's conversion (index 1..7), plugged in by the built-in
    // converters: input file, output name without extension (folder + base
    // name), the window to show messages over.
    static std::function<void(QWidget*, int, const QString&, const QString&)> KonwersjaWbudowana;

    // The template as the controls hold it, and back into the controls.
    Szablon SzablonZKontrolek() const;
    void SzablonDoKontrolek(const Szablon& s);
    const ListaLinii& ListaSzablonow() const { return m_lista; }

    // Routines of the window.
    void WyczyscSzablon();
    void WypelnijListeSzablonow(const std::string& nazwa);
    void PokazDefinicjePol(bool blokada, int indeks);

    QLabel* Image2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel1 = nullptr; // every template control
    QComboBox* WybSzab = nullptr;
    QLineEdit* SNazwa = nullptr;
    QLineEdit* SOpis = nullptr;
    QComboBox* TypPliku = nullptr;
    QCheckBox* Zapisz1_1 = nullptr;
    QLineEdit* Sciezka = nullptr;
    QLineEdit* RachunekWinien = nullptr;
    QLineEdit* NAG_NROD = nullptr;
    QLineEdit* DOMYSLNA_ID_NO = nullptr;
    QCheckBox* CzySeparator = nullptr;
    QLineEdit* Separator = nullptr;
    // Tab moves the focus, so it cannot be typed into `Separator`: ticked,
    // the field holds a tab. Not a setting of its own.
    QCheckBox* SeparatorTab = nullptr;
    QLineEdit* Cudzyslow = nullptr;
    QTableWidget* PomijajLinie = nullptr;
    QTableWidget* ZamianaZnakow = nullptr;
    TToolbarButton* BitBtn1 = nullptr; // &Nowy
    TToolbarButton* BitBtn2 = nullptr; // &Zapisz
    TToolbarButton* BitBtn3 = nullptr; // &Konwertuj
    TToolbarButton* BitBtn4 = nullptr; // &Usuń
    TToolbarButton* BitBtn5 = nullptr; // Zamknij
    TToolbarButton* BitBtn6 = nullptr; // Dodaj (PomijajLinie)
    TToolbarButton* BitBtn7 = nullptr; // &Edycja / &Przegląd
    TToolbarButton* BitBtn8 = nullptr; // Usuń (PomijajLinie)
    TToolbarButton* BitBtn9 = nullptr; // Dodaj (ZamianaZnakow)
    TToolbarButton* BitBtn10 = nullptr; // Usuń (ZamianaZnakow)

    // The layout toggle's one-bit mode: 1, the next press opens the edit layout.
    int trybBitBtn7() const { return m_tag7; }

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn7Click();
    void WybSzabChange();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zbuduj();
    QWidget* zbudujDefinicje();
    QWidget* zbudujObciazenie();
    QWidget* zbudujSiatki();
    QLineEdit* edycja(const char* nazwa, int maks, QWidget* rodzic);
    QCheckBox* pole(const char* nazwa, const QString& tekst, QWidget* rodzic);
    void filtruj(QLineEdit* e);
    bool zapiszListe(const ListaLinii& nowa);
    bool zapisz();
    void usunWiersz(QTableWidget* siatka);
    void ustawUklad(bool edycja);
    void dopasujPrzeglad();
    void RachunekWinienExit();
    void NumerBankuExit(QLineEdit* e);
    void TypPlikuChange();
    void odswiezSeparator();

    QWidget* m_grupaPliku = nullptr; // "Plik wynikowy"
    std::map<std::string, QWidget*> m_kontrolki; // by key
    std::map<std::string, QWidget*> m_panele; // definition panels by name
    ListaLinii m_lista;
    bool m_sortuj = false;
    bool m_separatorDostepny = true; // as the template's definitions allow
    int m_tag7 = 0;
};

// The grid's rows as the file holds them (data rows, cells as bytes).
std::vector<std::vector<std::string>> WierszeSiatki(const QTableWidget* siatka);
