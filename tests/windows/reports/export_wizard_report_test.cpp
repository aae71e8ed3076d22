// Page 2 of the export wizard: the report of the built file previewed in the
// report window and printed once per copy, as the engine report or the plain
// text report; the printer set-up; the preview without a printer.
#include "reports/device.h"
#include "reports/export_layout.h"
#include "windows/bankfiles/export_wizard_fixture.h"
#include "windows/reports/preview_control.h"
#include "windows/reports/printer_setup_dialog.h"
#include "windows/reports/report_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace {

class RaportKreatora : public ewx::WizardTest
{
protected:
    // The default -layout option keeps each printed row on one line in column order, so a file
    // name and the word "rozmiar" after it read as one phrase. Passing {} drops it for the text
    // report. The trailing "-" sends the text to standard output, which is returned whole; a tool
    // that fails to start yields an empty string, so callers first skip when the tool is not
    // found.
    QString pdfText(const QStringList& opcje = {QStringLiteral("-layout")})
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), opcje + QStringList{pdf(), QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The tests search the returned text for the document title and for the "Page size:" line of
    // the printed file.
    QString pdfInfo()
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf()});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Adds one account and then n orders from efx::wieleZlecen, so the built file holds n orders
    // under a single account.
    void zamowienia(int n)
    {
        addAccount(efx::rachunek());
        for (const TPrzelew& z : efx::wieleZlecen(n))
            addOrder(z);
    }
};

// Twelve orders are enough to make the engine report two pages long. The preview window opens on
// page 1 at 75 % zoom, and its plain text editor stays hidden.
TEST_F(RaportKreatora, PodgladPokazujeRaportZbudowanegoPliku)
{
    zamowienia(12);
    open();
    build(0);
    ASSERT_EQ(page(), 2);
    // A non-null engine report here shows that the build chose the engine report, not the text
    // report, for page 2.
    ASSERT_NE(wizard->raportAl(), nullptr);
    click("BitBtn4");
    TForm10* okno = TForm10::instancja();
    ASSERT_TRUE(okno->isVisible());
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Portalo off-line - raport "));
    EXPECT_EQ(okno->AlPreview1->Pages().Count(), 2);
    EXPECT_EQ(okno->AlPreview1->Page(), 1);
    EXPECT_EQ(okno->AlPreview1->Zoom(), 75);
    EXPECT_FALSE(okno->Raport->isVisible());
    // window() returning the form itself means the report window is top-level and not embedded in
    // the wizard.
    EXPECT_EQ(okno->window(), okno) << "a window of its own";
}

TEST_F(RaportKreatora, DrukujeJednoZadanieNaKopie)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    zamowienia(3);
    open();
    // This asks for two copies before the build. Printing must then submit two jobs rather than
    // one job with two copies.
    wizard->UstawWydruk(2, true);
    build(0);
    // The job counter is read before printing, so the check below counts only the jobs started by
    // BitBtn5.
    const int przed = AlPrinter().Zadania();
    click("BitBtn5");
    ASSERT_EQ(page(), 3);
    EXPECT_EQ(AlPrinter().Zadania() - przed, 2);
    EXPECT_TRUE(pdfInfo().contains(QStringLiteral("Wydruk z programu Wirgo")));
    const QString t = pdfText();
    // Exactly one "Suma" in the extracted text shows that the file read back holds one copy's
    // report, not both copies joined.
    EXPECT_EQ(t.count(QStringLiteral("Suma")), 1) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Ślusarnia Źdźbło Sp. z o.o."))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("A0312INT.140327 rozmiar"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Strona"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QLatin1Char('~')));
}

TEST_F(RaportKreatora, RaportTekstowyWOknieIWydruku)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // The setting is written before open(), so the wizard starts in text-report mode. In that mode
    // the build makes no engine report, and the window shows Raport instead of the zoom box.
    settings.RodzajWydruk = true;
    writeSettings();
    zamowienia(2);
    open();
    build(0);
    EXPECT_EQ(wizard->raportAl(), nullptr);
    click("BitBtn4");
    TForm10* okno = TForm10::instancja();
    EXPECT_TRUE(okno->Raport->isVisible());
    EXPECT_FALSE(okno->Edit1->isVisible());
    const QString tekst = okno->Raport->toPlainText();
    // The header is matched from the very first character: the title line, a blank line, and then
    // the original file name on its own line.
    EXPECT_TRUE(tekst.startsWith(QStringLiteral("Raport z programu Portalo off-line 2.37 (2015-03-16)   data: "
                                                "2015-03-12\n\ndla pliku o nazwie oryginalnej: \nA0312INT.140327")))
        << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("Przelew z rachunku 46 9901 0001 1234 5678 9012 3456")));

    click("BitBtn5");
    ASSERT_EQ(page(), 3);
    EXPECT_TRUE(pdfInfo().contains(QStringLiteral("Wydruk raportu z programu Portalo off-line 2.37 2015-03-16")));
    const QString t = pdfText({});
    EXPECT_TRUE(t.contains(QStringLiteral("Raport z programu Portalo off-line 2.37 (2015-03-16)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Suma"))) << t.toStdString();
}

TEST_F(RaportKreatora, BezDrukarkiPodgladNaArkuszuA4)
{
    // Both replacements happen before open(), so the wizard starts with no printers and a
    // default-constructed TAlPrinter. The set-up button then shows only the single message, the
    // print choice RadioButton1 is disabled, and the preview still lays out one A4 page of 794 ×
    // 1123 at 96 per inch.
    TForm9::drukarkiDlaTestow(false);
    ZastapAlPrinter(std::make_unique<TAlPrinter>());
    zamowienia(1);
    open();
    click("SpeedButton2");
    EXPECT_EQ(boxes(), std::vector<QString>{QStringLiteral("Brak zainstalowanych drukarek w systemie")});
    build(0);
    EXPECT_FALSE(w<QRadioButton>("RadioButton1")->isEnabled());
    click("BitBtn4");
    TForm10* okno = TForm10::instancja();
    ASSERT_EQ(okno->AlPreview1->Pages().Count(), 1);
    EXPECT_EQ(okno->AlPreview1->Pages()[0].rozmiar(), QSize(794, 1123));
}

// The printer set-up chooses; the next print uses the choice. The bank
// report keeps its portrait layout; the text report turns with the paper.
struct WyborDrukarki
{
    const char* nazwa;
    // The page size chosen in the dialog, matched to an entry of its paper list by its QPageSize
    // id.
    QPageSize::PageSizeId papier;
    bool poziomo;
    int kopie;
    // true presses Zastosuj to apply the choices; false presses Anuluj, which leaves copies, paper
    // and orientation as they were.
    bool zatwierdz;
    bool tekstowy;
    int zadania; // print jobs of the next print
    // This text is appended to "Page size:\s+" and searched as a regular expression in pdfinfo's
    // output.
    const char* rozmiar; // pdfinfo's page size, in points
};

// Lets gtest print a case by its name instead of by the raw bytes of the struct.
void PrintTo(const WyborDrukarki& w, std::ostream* os)
{
    *os << w.nazwa;
}

class UstawieniaDrukarki : public RaportKreatora, public ::testing::WithParamInterface<WyborDrukarki>
{
};

TEST_P(UstawieniaDrukarki, WyborDzialaPrzyNastepnymWydruku)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    const WyborDrukarki& p = GetParam();
    if (p.tekstowy) {
        settings.RodzajWydruk = true;
        writeSettings();
    }
    zamowienia(2);
    open();
    // One copy is set before the set-up opens, so the dialog shows "1" and the spin box falls back
    // to 1 when the choice is cancelled.
    wizard->UstawWydruk(1, true);

    QStringList widziane;
    // click() blocks inside the modal dialog's event loop, so the dialog must be driven by a timer
    // queued beforehand. The timer fires once that loop runs. It records the dialog's initial
    // values, then picks the paper and orientation, types the copies and closes the dialog. If no
    // modal dialog is active it does nothing, and the empty list fails the size check below.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<PrinterSetupDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        widziane << d->windowTitle() << d->Drukarka->currentText() << d->Papier->currentText() << d->Kopie->text()
                 << d->Zastosuj->text();
        d->Papier->setCurrentIndex(d->Papier->findData(int(p.papier)));
        QRadioButton* o = p.poziomo ? d->Pozioma : d->Pionowa;
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
        d->Kopie->setFocus();
        // Selecting all first makes the typed digits replace the shown "1"; without it, typing 2
        // would give 12.
        d->Kopie->selectAll();
        QTest::keyClicks(d->Kopie, QString::number(p.kopie));
        TToolbarButton* b = p.zatwierdz ? d->Zastosuj : d->Anuluj;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    });
    click("SpeedButton2");
    ASSERT_EQ(widziane.size(), 5) << "the printer set-up did not open";
    EXPECT_EQ(
        widziane,
        (QStringList{QStringLiteral("Ustawienia drukarki"), QStringLiteral("Plik PDF: raport.pdf"),
                     QStringLiteral("A4 (210 × 297 mm)"), QStringLiteral("1"), QStringLiteral("&Użyj tych ustawień")}));
    EXPECT_EQ(AlPrinter().Zadania(), 0) << "the set-up prints nothing";
    // Copies chosen in the set-up never reach the printer's copy count; they are turned into one
    // job per copy when printing.
    EXPECT_EQ(AlPrinter().drukarka()->copyCount(), 1) << "one job per copy, never copies of a job";
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->value(), p.zatwierdz ? p.kopie : 1);

    build(0);
    ASSERT_EQ(page(), 2);
    click("BitBtn5");
    ASSERT_EQ(page(), 3);
    // Worked cases. Letter with two copies applied gives 2 jobs on 612 × 792 points. Cancelling A5
    // with three copies keeps A4, 595 × 842, and 1 job. The text report follows A5 to 420 × 595
    // and landscape to 842 × 595. The engine report stays 595 × 842 even after landscape is
    // applied.
    EXPECT_EQ(AlPrinter().Zadania(), p.zadania);
    const QString info = pdfInfo();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + QString::fromLatin1(p.rozmiar))))
        << info.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Wybory, UstawieniaDrukarki,
    ::testing::Values(WyborDrukarki{"LetterDwieKopie", QPageSize::Letter, false, 2, true, false, 2, "612 x 792 pts"},
                      WyborDrukarki{"A5TrzyKopieAnulowane", QPageSize::A5, false, 3, false, false, 1, "595 x 842 pts"},
                      WyborDrukarki{"A5Tekstowy", QPageSize::A5, false, 1, true, true, 1, "420 x 595 pts"},
                      WyborDrukarki{"PoziomoTekstowy", QPageSize::A4, true, 1, true, true, 1, "842 x 595 pts"},
                      WyborDrukarki{"PoziomoRaportZostajePionowy", QPageSize::A4, true, 1, true, false, 1,
                                    "595 x 842 pts"}),
    [](const auto& i) { return std::string(i.param.nazwa); });

// A print job that cannot start is reported; the wizard stays on page 2 so
// the report can be printed again or left out, and no job is left open.
TEST_F(RaportKreatora, NieudanyWydrukZostajeNaStronie2)
{
    auto drukarka = std::make_unique<QPrinter>(QPrinter::HighResolution);
    drukarka->setOutputFormat(QPrinter::PdfFormat);
    // The output path goes through a "brak" subdirectory that this test never creates, so the PDF
    // cannot be opened and the job cannot start.
    drukarka->setOutputFileName(printed.filePath(QStringLiteral("brak/raport.pdf")));
    ZastapAlPrinter(std::make_unique<TAlPrinter>(std::move(drukarka)));
    zamowienia(1);
    open();
    build(0);
    click("BitBtn5");
    EXPECT_EQ(page(), 2);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(msg::shownForTests().back().kind, msg::Kind::Error);
    // Page number 0 shows that no page of the failed job was left open.
    EXPECT_EQ(AlPrinter().PageNumber(), 0);
    // Choosing RadioButton2 and then BitBtn6 lets the wizard move on to page 3 without a print
    // after the failure.
    click("RadioButton2");
    click("BitBtn6");
    EXPECT_EQ(page(), 3);
}

} // namespace
