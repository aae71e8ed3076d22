// The export report printed through QPrinter's PDF output at 600 dots per
// inch (offsets of 100 dots), read back with poppler's pdfinfo and pdftotext.
#include "export_fixture.h"
#include "reports/export_layout.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs the program and waits up to 30 seconds for it. On a timeout, a failed start or a non-zero
// exit it returns an empty string, so the callers' contains and page checks fail instead of
// reading half a result. Standard output is decoded as UTF-8.
QString uruchom(const QString& program, const QStringList& argumenty)
{
    QProcess p;
    p.start(program, argumenty);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A4 PDF output at 600 dpi with 12-point margins on every side: 12/72 inch × 600 = 100 dots, the
// OffsetY the test expects.
std::unique_ptr<QPrinter> drukarkaPdf(const QString& plik)
{
    auto d = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d->setOutputFormat(QPrinter::PdfFormat);
    d->setOutputFileName(plik);
    d->setResolution(600);
    d->setPageSize(QPageSize(QPageSize::A4));
    // 12 points: 100 dots at 600 per inch.
    d->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Point);
    return d;
}

// One printout: the item counts handed to testy::wynik, one entry per own account, and the page
// count the PDF must have.
struct WierszPdf
{
    const char* nazwa;
    std::vector<int> liczby;
    int strony;
};

class WydrukPdf : public ::testing::TestWithParam<WierszPdf>
{
};

// Prints the filled report to a PDF. It checks the device metrics, then the page count and
// producer line through pdfinfo. Last, it reads the text with pdftotext -layout for the first-page
// texts, the footer of each page and the totals of each account.
TEST_P(WydrukPdf, TekstyStronySumy)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    const WierszPdf& p = GetParam();
    QTemporaryDir katalog;
    const QString plik = katalog.filePath(QStringLiteral("raport.pdf"));
    // The device is built on the PDF printer, so Print below writes the file at plik.
    TAlPrinter urzadzenie(drukarkaPdf(plik));

    auto f = UtworzTForm12();
    WypelnijRaportEksportu(*f->AlReport1, testy::wynik(p.liczby), testy::dane(), QDate(2015, 3, 9));
    f->AlReport1->Print(urzadzenie);
    EXPECT_EQ(urzadzenie.Metryki().OffsetY, 100);
    EXPECT_EQ(urzadzenie.Metryki().ResolutionY, 600);
    // PageNumber is 0 once Print has returned.
    EXPECT_EQ(urzadzenie.PageNumber(), 0) << "the job is closed";

    const QString info = uruchom(QStringLiteral("pdfinfo"), {plik});
    // The trailing \n anchors the count, so an expected 1 does not match "Pages: 11".
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(p.strony))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Wydruk z programu Wirgo"))) << info.toStdString();

    const QString tekst = uruchom(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), plik, QStringLiteral("-")});
    // pdftotext ends every page with a form feed, so the split leaves an empty last piece, which
    // is dropped before counting pages.
    QStringList strony = tekst.split(QLatin1Char('\f'));
    if (!strony.isEmpty() && strony.back().trimmed().isEmpty())
        strony.removeLast();
    ASSERT_EQ(strony.size(), p.strony) << tekst.toStdString();
    EXPECT_FALSE(tekst.contains(QLatin1Char('~')));
    // Only the first page is searched for these. The literals are UTF-8 because some carry Polish
    // letters (ó, ł).
    for (const char* t :
         {"Raport dla pliku o nazwie oryginalnej:", "A0307INT.90503 rozmiar 1234 bajtów",
          "0123 4567 89ab cdef 0123 4567 89ab cdef", "Data wydruku:", "09.03.2015",
          "RAPORT Z PROGRAMU PORTALO OFF-LINE 2.37", "Firma Sp. z o.o.", "ul. Polna 1", "00-001 Warszawa",
          "Przelew z rachunku:", "na rachunek:", "45 1020 5558 1111 2222 3333 4444 (Rachunek 1)",
          "73 1140 2004 0000 3602 7591 2345", "Odbiorca 1 Lipowa 1 Kraków", "Faktura 1/2015"})
        EXPECT_TRUE(strony[0].contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(tekst.contains(QStringLiteral("Podpis osoby")));

    // Every page ends with the footer line; nothing is printed below it.
    for (int s = 0; s < strony.size(); ++s) {
        // SkipEmptyParts drops empty lines, and the loop then drops trailing lines of blanks only,
        // so linie.back() is the last line with text.
        QStringList linie = strony[s].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        while (!linie.isEmpty() && linie.back().trimmed().isEmpty())
            linie.removeLast();
        ASSERT_FALSE(linie.isEmpty());
        // simplified() collapses the runs of spaces that -layout puts between the footer's parts,
        // so "Strona N" compares with a single space. Pages count from 1, hence s + 1.
        const QString ostatnia = linie.back().simplified();
        EXPECT_TRUE(ostatnia.startsWith(QStringLiteral("Velorn"))
                    && ostatnia.endsWith(QStringLiteral("Strona %1").arg(s + 1)))
            << "page " << s + 1 << ": " << ostatnia.toStdString();
    }

    // One "Suma" per own account, each with the account's total.
    QStringList sumy;
    // The captured amount may group thousands with spaces or non-breaking spaces (U+00A0). Both
    // are removed before comparing, so "1 830,00" becomes "1830,00".
    const QRegularExpression suma(QStringLiteral("Suma\\s+([0-9\\x{a0} ]+,[0-9]{2}) zł"));
    for (auto it = suma.globalMatch(tekst); it.hasNext();)
        sumy << it.next().captured(1).remove(QChar(0xA0)).remove(QLatin1Char(' '));
    QStringList oczekiwane;
    int64_t n = 0;
    // Each account's total is the sum of consecutive integers that continue across accounts: n+1
    // to n+l, which is (2n+l+1)·l/2. For {9, 3}: (0+9+1)·9/2 = 45, then n = 9 gives (18+3+1)·3/2 =
    // 33, so "45,00" and "33,00".
    for (int l : p.liczby) {
        const int64_t suma2 = (2 * n + l + 1) * l / 2;
        n += l;
        oczekiwane << QStringLiteral("%1,00").arg(suma2);
    }
    EXPECT_EQ(sumy, oczekiwane) << tekst.toStdString();
    // The count also covers text the regex above misses, so a "Suma" with no amount or an extra
    // one fails here.
    EXPECT_EQ(tekst.count(QStringLiteral("Suma")), int(p.liczby.size()));
}

// Each case sets the item counts per account and the pages the PDF must have for them.
INSTANTIATE_TEST_SUITE_P(Pliki, WydrukPdf,
                         ::testing::Values(WierszPdf{"Jedno", {1}, 1}, WierszPdf{"Jedenascie", {11}, 2},
                                           WierszPdf{"Dwanascie", {12}, 2}, WierszPdf{"DwadziesciaPiec", {25}, 3},
                                           WierszPdf{"Szescdziesiat", {60}, 5}, WierszPdf{"DziewiecITrzy", {9, 3}, 2},
                                           WierszPdf{"TrzyRazyDwadziescia", {20, 20, 20}, 5}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

// Each label reads whole on paper, its colon kept and a gap before its value.
struct WierszEtykiet
{
    const char* nazwa;
    bool kvd;
    // Regular expressions, each to be found somewhere in the whole pdftotext output.
    std::vector<const char*> wzory;
};

void PrintTo(const WierszEtykiet& w, std::ostream* os)
{
    *os << w.nazwa;
}

class EtykietyNaPapierze : public ::testing::TestWithParam<WierszEtykiet>
{
};

// Prints one account of two items, with the KVD option taken from the row. It then looks for each
// row pattern in the printed text.
TEST_P(EtykietyNaPapierze, OdstepPrzedWartoscia)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    const WierszEtykiet& w = GetParam();
    QTemporaryDir katalog;
    const QString plik = katalog.filePath(QStringLiteral("raport.pdf"));
    TAlPrinter urzadzenie(drukarkaPdf(plik));
    DaneRaportuEksportu d = testy::dane();
    d.OpcjaKVD = w.kvd;
    auto f = UtworzTForm12();
    // Two items on one account give the total 1 + 2 = 3, the "Suma +3,00 zł" of both rows.
    WypelnijRaportEksportu(*f->AlReport1, testy::wynik({2}), d, QDate(2015, 3, 9));
    f->AlReport1->Print(urzadzenie);

    const QString tekst = uruchom(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), plik, QStringLiteral("-")});
    for (const char* wzor : w.wzory)
        EXPECT_TRUE(tekst.contains(QRegularExpression(QString::fromUtf8(wzor)))) << wzor << "\n" << tekst.toStdString();
}

// " +" needs at least one space between a label and its value, so text run together fails. "\n *na
// rachunek: *\n" needs the second label alone on its line. With KVD the two labels trade places.
INSTANTIATE_TEST_SUITE_P(
    Warianty, EtykietyNaPapierze,
    ::testing::Values(
        WierszEtykiet{"Zwykly",
                      false,
                      {"Data wydruku: +09\\.03\\.2015", "Przelew z rachunku: +45 1020 5558", "\\n *na rachunek: *\\n",
                       "Suma +3,00 zł", "Velorn +Strona +1\\n"}},
        WierszEtykiet{"KVD", true, {"Przelew na rachunek: +45 1020 5558", "\\n *z rachunku: *\\n", "Suma +3,00 zł"}}),
    [](const auto& i) { return std::string(i.param.nazwa); });

} // namespace
