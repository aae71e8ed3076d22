#pragma once
// TForm21: the book of counterparties, a grid over the counterparties table
// in which the user browses, sorts, searches, adds, edits and deletes the
// payees used again and again. Shown modally: from the main window it is a
// browsing window ("Zamknij", result 1); while the entry window is shown it
// is a chooser ("Wybierz" result 1, "Anuluj " result 2), after which the
// entry window reads the table's current row. Created once, lives to the end.
#include "platform/db/table.h"

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QModelIndex;
class QLineEdit;
class QProgressBar;
class QTableView;
class QWidget;
class TRysujKomorkeDelegate;
class TToolbarButton;
struct Tabele;

namespace db {
class TableModel;
}

class TForm21 : public QDialog
{
    Q_OBJECT
public:
    // `t` must outlive the window; the window takes `parent`'s size.
    explicit TForm21(Tabele& t, QWidget* parent = nullptr);
    ~TForm21() override;

    // Another progress bar for a multiple delete; by default the window's own
    // (the main window's lies under this window of the same size).
    void ustawPasekPostepu(QProgressBar* pasek);

    // The title label and the button groups for the table's state. The
    // window follows the table by itself; calling it again is harmless.
    void UstawStan(db::State stan);

    // Chooser mode: decided on each showing.
    bool trybWyboru() const { return m_wybor; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public slots:
    void done(int r) override;
    // Each showing takes the main window's width and height.
    void setVisible(bool visible) override;

private slots:
    void SortujChange(int i);
    void SzukajNazwyChange();
    void SzukajClick();
    void DodajClick();
    void ModyfikujClick();
    void UsunClick();
    void AkceptujClick();
    void PorzucClick();
    void PSVXYClick();
    void VXYPSClick();
    void DBGrid1DblClick();

private:
    void zbudujOkno();
    void idz(void (db::Table::*ruch)());
    void ustawOK();
    void zGrida(const QModelIndex& komorka);
    void doGrida();
    // The grid back on the table's row, selected, after a move that did not get there.
    void zaznaczBiezacy();
    void wybierzKolumne(int pole);
    void odswiezHistorie();
    void naZolto(QLineEdit* obliczone, QLineEdit* drugie);
    // A failure told as `coSieNieStalo` (UTF-8), or as a save that failed
    // when the row is still being edited.
    void blad(const char* coSieNieStalo, const std::exception& e);

    Tabele& m_t;
    db::Table& m_k;
    db::TableModel* m_model = nullptr;
    TRysujKomorkeDelegate* m_edytor = nullptr;
    db::Subscription m_stanSub;
    QPointer<QProgressBar> m_pasek;
    std::vector<std::string> m_historia;
    bool m_wybor = false;
    bool m_synchronizacja = false;

    QProgressBar* PasekPostepu = nullptr;
    QLabel* LabelStanu = nullptr;
    QTableView* DBGrid1 = nullptr;
    QComboBox* Sortuj = nullptr;
    QLineEdit* SzukajNazwy = nullptr;
    QComboBox* szuk = nullptr;
    TToolbarButton* Szukaj = nullptr;
    QFrame* RamkaNawigacji = nullptr;
    TToolbarButton* Pierwszy = nullptr;
    TToolbarButton* Poprzedni = nullptr;
    TToolbarButton* Nastepny = nullptr;
    TToolbarButton* Ostatni = nullptr;
    QFrame* RamkaZmian = nullptr;
    TToolbarButton* Dodaj = nullptr;
    TToolbarButton* Modyfikuj = nullptr;
    TToolbarButton* Usun = nullptr;
    QFrame* RamkaZapisu = nullptr;
    TToolbarButton* Akceptuj = nullptr;
    TToolbarButton* Porzuc = nullptr;
    TToolbarButton* OK = nullptr;
    TToolbarButton* Anuluj = nullptr;
    QWidget* PanelPSVXY = nullptr;
    QLineEdit* EditPS = nullptr;
    QLineEdit* EditVXY = nullptr;
    TToolbarButton* PSVXY = nullptr;
    TToolbarButton* VXYPS = nullptr;
};
