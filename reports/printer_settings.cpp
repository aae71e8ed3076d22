/*
 * Moves the user's printer choice between a QPrinter and a plain settings struct. DrukarkiDoWyboru
 * and RozmiaryPapieru build the lists to pick from. OdczytajUstawienia reads the printer's current
 * state, and ZastosujUstawienia writes the edited choice back, queue first, then paper and
 * orientation.
 */
#include "reports/printer_settings.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

std::vector<PozycjaDrukarki> DrukarkiDoWyboru(const QPrinter& d)
{
    std::vector<PozycjaDrukarki> lista;
    // A printer that writes PDF offers only its file, shown by file name without its folder and
    // with an empty queue name.
    if (d.outputFormat() == QPrinter::PdfFormat) {
        lista.push_back({QStringLiteral("Plik PDF: ") + QFileInfo(d.outputFileName()).fileName(), QString()});
        return lista;
    }
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        lista.push_back({n, n});
    return lista;
}

std::vector<QPageSize::PageSizeId> RozmiaryPapieru(QPageSize::PageSizeId biezacy)
{
    std::vector<QPageSize::PageSizeId> r{QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                         QPageSize::Legal};
    // A current size missing from the list goes first, so A3 gives A3, A4, A5, B5, Letter, Legal;
    // Custom is never added.
    if (biezacy != QPageSize::Custom && std::find(r.begin(), r.end(), biezacy) == r.end())
        r.insert(r.begin(), biezacy);
    return r;
}

UstawieniaDrukarki OdczytajUstawienia(const QPrinter& d, int kopie)
{
    UstawieniaDrukarki u;
    if (d.outputFormat() == QPrinter::NativeFormat)
        u.drukarka = d.printerName();
    const QPageLayout pl = d.pageLayout();
    u.papier = pl.pageSize().id();
    u.orientacja = pl.orientation();
    // A count of 0 or below reads as 1.
    u.kopie = std::max(1, kopie);
    return u;
}

void ZastosujUstawienia(QPrinter& d, const UstawieniaDrukarki& u)
{
    // Another queue first: choosing it brings that printer's own defaults.
    if (!u.drukarka.isEmpty() && d.outputFormat() == QPrinter::NativeFormat && u.drukarka != d.printerName())
        d.setPrinterName(u.drukarka);
    // Set after the queue change, so that queue's defaults don't overwrite them.
    d.setPageSize(QPageSize(u.papier));
    d.setPageOrientation(u.orientacja);
    // Copies are printed as separate jobs, so the printer itself always prints one.
    d.setCopyCount(1);
}
