#pragma once
// The printer set-up a user picks before printing the report: which printer,
// the paper, its orientation and how many copies. Read from and applied to
// the report's QPrinter; the copies are the wizard's, one job each.
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <vector>

class QPrinter;

struct UstawieniaDrukarki
{
    QString drukarka; // the system queue; empty: the printer as it is (a file)
    QPageSize::PageSizeId papier = QPageSize::A4;
    QPageLayout::Orientation orientacja = QPageLayout::Portrait;
    int kopie = 1;
};

// A printer as the list shows it.
struct PozycjaDrukarki
{
    QString opis;
    QString nazwa; // empty: the file the printer writes to
};

// The printers to choose from: the system's queues, or, for a printer that
// writes a PDF file, that file alone.
std::vector<PozycjaDrukarki> DrukarkiDoWyboru(const QPrinter& d);

// Paper sizes offered, the printer's own first when it is another.
std::vector<QPageSize::PageSizeId> RozmiaryPapieru(QPageSize::PageSizeId biezacy);

UstawieniaDrukarki OdczytajUstawienia(const QPrinter& d, int kopie);
// Sets printer, paper and orientation; the copy count stays 1.
void ZastosujUstawienia(QPrinter& d, const UstawieniaDrukarki& u);
