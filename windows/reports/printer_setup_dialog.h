#pragma once
// The printer set-up of the export wizard: printer, paper, orientation and
// copies. It only chooses; nothing is printed from here. The caller applies
// `wynik()` when the dialog ends accepted.
#include "reports/printer_settings.h"

#include <QDialog>

class QComboBox;
class QRadioButton;
class QSpinBox;
class TToolbarButton;

class PrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    PrinterSetupDialog(const UstawieniaDrukarki& u, const std::vector<PozycjaDrukarki>& drukarki,
                       QWidget* parent = nullptr);

    UstawieniaDrukarki wynik() const;

    QComboBox* Drukarka = nullptr;
    QComboBox* Papier = nullptr;
    QRadioButton* Pionowa = nullptr;
    QRadioButton* Pozioma = nullptr;
    QSpinBox* Kopie = nullptr;
    TToolbarButton* Zastosuj = nullptr; // the default button: Enter
    TToolbarButton* Anuluj = nullptr; // the cancel button: Escape
};
