// The printer set-up read from and put back on the report's printer.
#include "reports/printer_settings.h"

#include <gtest/gtest.h>

#include <QPrinter>

namespace {

// Reads the set-up off a PDF printer, changes paper, orientation and copies, and applies it back.
// It then checks what the printer list offers for a file printer.
TEST(UstawieniaDrukarki, OdczytIZastosowanieNaDrukarcePdf)
{
    QPrinter d(QPrinter::HighResolution);
    d.setOutputFormat(QPrinter::PdfFormat);
    d.setOutputFileName(QStringLiteral("/tmp/raport.pdf"));
    d.setPageSize(QPageSize(QPageSize::A4));
    d.setCopyCount(3);

    // The printer's copy count of 3 is not what comes back. The copies follow the second argument,
    // where 0 is offered as 1.
    UstawieniaDrukarki u = OdczytajUstawienia(d, 0);
    EXPECT_EQ(u.drukarka, QString()) << "a file printer has no queue to pick";
    EXPECT_EQ(u.papier, QPageSize::A4);
    EXPECT_EQ(u.orientacja, QPageLayout::Portrait);
    EXPECT_EQ(u.kopie, 1) << "the wizard's 0 copies offers 1";

    u.papier = QPageSize::Legal;
    u.orientacja = QPageLayout::Landscape;
    u.kopie = 4;
    ZastosujUstawienia(d, u);
    EXPECT_EQ(d.pageLayout().pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(d.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(d.copyCount(), 1) << "copies are jobs of the wizard, not copies of one job";
    EXPECT_EQ(d.outputFileName(), QStringLiteral("/tmp/raport.pdf"));
    // The paper applied above is read back off the printer.
    EXPECT_EQ(OdczytajUstawienia(d, 4).papier, QPageSize::Legal);

    // A file printer gives a single entry. Its description carries the file name without the
    // directory, and its name is empty.
    const std::vector<PozycjaDrukarki> lista = DrukarkiDoWyboru(d);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].opis, QStringLiteral("Plik PDF: raport.pdf"));
    EXPECT_TRUE(lista[0].nazwa.isEmpty());
}

// The list holds the five usual sizes. A printer paper outside it is put first, while one already
// in the list (Letter) or Custom leaves the list as it is.
TEST(UstawieniaDrukarki, PapierDrukarkiSpozaListyNaPoczatku)
{
    const std::vector<QPageSize::PageSizeId> zwykle{QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                                    QPageSize::Legal};
    EXPECT_EQ(RozmiaryPapieru(QPageSize::Letter), zwykle);
    std::vector<QPageSize::PageSizeId> z_a3 = zwykle;
    z_a3.insert(z_a3.begin(), QPageSize::A3);
    EXPECT_EQ(RozmiaryPapieru(QPageSize::A3), z_a3);
    EXPECT_EQ(RozmiaryPapieru(QPageSize::Custom), zwykle);
}

} // namespace
