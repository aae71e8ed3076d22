/*
 * Builds the printer set-up dialog from a settings value and a list of printers, preselecting the
 * entries that match, and reads the chosen values back with wynik. Each combo box keeps its key as
 * item data: the printer's nazwa, or the paper size id as an int. wynik therefore converts the
 * current item's data rather than its text. The two buttons are wired to accept and reject, and
 * nothing here changes printing.
 */
#include "windows/reports/printer_setup_dialog.h"

#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString opisPapieru(QPageSize::PageSizeId id)
{
    // The label shows the size name with its dimensions rounded to whole millimetres, for example
    // 210 × 297 mm for A4.
    const QPageSize p(id);
    const QSizeF mm = p.size(QPageSize::Millimeter);
    return QStringLiteral("%1 (%2 × %3 mm)").arg(p.name()).arg(std::lround(mm.width())).arg(std::lround(mm.height()));
}

} // namespace

PrinterSetupDialog::PrinterSetupDialog(const UstawieniaDrukarki& u, const std::vector<PozycjaDrukarki>& drukarki,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UstawieniaDrukarki"));
    setWindowTitle(QStringLiteral("Ustawienia drukarki"));
    setModal(true);

    Drukarka = new QComboBox(this);
    Drukarka->setObjectName(QStringLiteral("Drukarka"));
    // The first added printer becomes current by itself; a later entry whose nazwa equals
    // u.drukarka takes over, and if several match, the last one stays selected.
    for (const PozycjaDrukarki& d : drukarki) {
        Drukarka->addItem(d.opis, d.nazwa);
        if (d.nazwa == u.drukarka)
            Drukarka->setCurrentIndex(Drukarka->count() - 1);
    }
    // With one printer or none there is nothing to choose, so the box is disabled.
    Drukarka->setEnabled(Drukarka->count() > 1);

    Papier = new QComboBox(this);
    Papier->setObjectName(QStringLiteral("Papier"));
    // The sizes come from RozmiaryPapieru given the current paper; u.papier is preselected only if
    // it is among them, otherwise the first size is.
    for (QPageSize::PageSizeId id : RozmiaryPapieru(u.papier)) {
        Papier->addItem(opisPapieru(id), int(id));
        if (id == u.papier)
            Papier->setCurrentIndex(Papier->count() - 1);
    }

    Pionowa = new QRadioButton(QStringLiteral("&Pionowa"), this);
    Pionowa->setObjectName(QStringLiteral("Pionowa"));
    Pozioma = new QRadioButton(QStringLiteral("P&ozioma"), this);
    Pozioma->setObjectName(QStringLiteral("Pozioma"));
    auto* grupa = new QButtonGroup(this);
    grupa->addButton(Pionowa);
    grupa->addButton(Pozioma);
    (u.orientacja == QPageLayout::Landscape ? Pozioma : Pionowa)->setChecked(true);
    auto* orientacja = new QHBoxLayout;
    orientacja->addWidget(Pionowa);
    orientacja->addWidget(Pozioma);
    orientacja->addStretch();

    Kopie = new QSpinBox(this);
    Kopie->setObjectName(QStringLiteral("Kopie"));
    // As many as the wizard's own copies box allows.
    Kopie->setRange(1, 10);
    // A u.kopie outside 1..10 is clamped by the spin box, for example 0 becomes 1.
    Kopie->setValue(u.kopie);

    Zastosuj = PrzyciskDialogu(this, "Zastosuj", QStringLiteral("&Użyj tych ustawień"));
    Zastosuj->setDefault(true);
    Anuluj = PrzyciskDialogu(this, "Anuluj", QStringLiteral("Anuluj "), KolorPrzycisku::Czerwony);
    Anuluj->setCancel(true);
    connect(Zastosuj, &TToolbarButton::clicked, this, &QDialog::accept);
    connect(Anuluj, &TToolbarButton::clicked, this, &QDialog::reject);

    auto* pola = new QFormLayout;
    pola->addRow(QStringLiteral("&Drukarka:"), Drukarka);
    pola->addRow(QStringLiteral("&Rozmiar papieru:"), Papier);
    pola->addRow(QStringLiteral("Orientacja:"), orientacja);
    pola->addRow(QStringLiteral("&Liczba kopii:"), Kopie);
    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(Zastosuj);
    przyciski->addWidget(Anuluj);
    auto* l = new QVBoxLayout(this);
    l->addLayout(pola);
    l->addSpacing(8);
    l->addLayout(przyciski);
}

UstawieniaDrukarki PrinterSetupDialog::wynik() const
{
    UstawieniaDrukarki u;
    // Reads the key kept as item data, not the shown description, so the result names the printer
    // the same way the input list does.
    u.drukarka = Drukarka->currentData().toString();
    u.papier = QPageSize::PageSizeId(Papier->currentData().toInt());
    u.orientacja = Pozioma->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    u.kopie = Kopie->value();
    return u;
}
