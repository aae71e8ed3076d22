// The file preview as a user sees it: the report and the file's text, a
// broken file, searching, saving the report, printing, closing on leaving.
#include "windows/bankfiles/preview_window_fixture.h"

#include "widgets/toolbar_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>

namespace {

using pv::PreviewTest;

// The sample's report as saved, with the folder it is shown from.
std::string oczekiwanyRaport(const QString& folder)
{
    // The saved sample report holds a fixed folder path. Its first occurrence is replaced with the
    // given folder, converted by cp::w and followed by '/'.
    std::string r = pv::czytaj(pv::dane("A0312INT.140327_raport.txt"));
    const std::string stary = "/home/user/velorn/";
    r.replace(r.find(stary), stary.size(), cp::w(folder) + "/");
    return r;
}

// Bank files (QVTX, tax office) are ISO-8859-2, other files the program's own text.
QString naTekstOkna(std::string bajty)
{
    // The page is chosen from the first bytes. ":QVTX:" or ":US:" selects ISO-8859-2; anything
    // else, an empty file included, is decoded as Windows-1250.
    const cp::Page strona
        = bajty.starts_with(":QVTX:") || bajty.starts_with(":US:") ? cp::Page::Iso88592 : cp::Page::Cp1250;
    std::string t;
    // Every CR byte is dropped, not only those before LF, and then one trailing LF is removed. For
    // example, "A\r\nB\r\n" becomes "A\nB".
    for (size_t i = 0; i < bajty.size(); ++i) {
        if (bajty[i] == '\r')
            continue;
        t += bajty[i];
    }
    if (!t.empty() && t.back() == '\n')
        t.pop_back();
    return cp::toUnicode(t, strona);
}

TEST_F(PreviewTest, ValidFileShowsItsVerifiedReportAndItsText)
{
    const QString plik = kopia("A0312INT.140327");
    ASSERT_TRUE(okno->PodgladPliku(plik));
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Podgląd pliku A0312INT.140327"));
    EXPECT_EQ(c<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("Raport"));
    // Both tabs are compared through drv::u8, so a mismatch prints readable text.
    EXPECT_EQ(drv::u8(raport()), drv::u8(naTekstOkna(oczekiwanyRaport(dir.path()))));
    EXPECT_EQ(drv::u8(zawartosc()), drv::u8(naTekstOkna(pv::czytaj(plik))));
    // This line's Polish letters pass only if the content tab decodes the QVTX sample with
    // ISO-8859-2, the page naTekstOkna picks for it.
    EXPECT_TRUE(zawartosc().contains(QStringLiteral("NAŚlusarnia Źdźbło Sp. z o.o.:ULul. Wąska 7:PT00-950 Łódź")));
    EXPECT_TRUE(msg::shownForTests().empty());
}

TEST_F(PreviewTest, TaxOfficeFileShowsItsLettersAsIso88592)
{
    // The file is written as raw bytes. The content tab must show the expected letters, which
    // depends on the ":US:" header choosing the page.
    const QString plik = zapisz("us.txt",
                                ":US:1.0:\r\nNAUrz\xB1"
                                "d Skarbowy \xA3\xF3"
                                "d\xBC:\r\n");
    ASSERT_TRUE(okno->PodgladPliku(plik));
    EXPECT_TRUE(zawartosc().contains(QStringLiteral("NAUrząd Skarbowy Łódź:"))) << zawartosc().toStdString();
}

TEST_F(PreviewTest, FileThatCannotBeOpenedShowsTheErrorAndNoWindow)
{
    const QString brak = dir.filePath(QStringLiteral("nie_ma.qvtx"));
    // For a file that cannot be opened, PodgladPliku returns false and the window stays hidden.
    // Exactly one Error message names the path after a newline.
    EXPECT_FALSE(okno->PodgladPliku(brak));
    EXPECT_FALSE(okno->isVisible());
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_EQ(msg::shownForTests()[0].text, QStringLiteral("Wystąpił błąd podczas otwierania pliku:\n") + brak);
}

struct ZlyPlik
{
    const char* nazwa;
    std::string bajty;
    const char* linia; // a line the report must hold (UTF-8); "%s" is the full path
};

std::string probka()
{
    return pv::czytaj(pv::dane("A0312INT.140327"));
}

// The sample up to and including its trailer.
std::string bezPodpisu()
{
    const std::string p = probka();
    // The cut is a fixed 34 bytes from the end of the sample file.
    return p.substr(0, p.size() - 34);
}

class ZlyPlikTest : public PreviewTest, public ::testing::WithParamInterface<ZlyPlik>
{
};

// Whatever comes from outside is reported, never a crash, and the content tab
// holds this file's text only, not the one shown before.
TEST_P(ZlyPlikTest, ReportedWithoutCrashAndWithItsOwnContent)
{
    // A valid file is shown first, so the checks below catch any of its text left in either tab.
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    ASSERT_TRUE(zawartosc().contains(QStringLiteral(":QVTX:")));

    const QString plik = zapisz("zly.txt", GetParam().bajty);
    ASSERT_TRUE(okno->PodgladPliku(plik));
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Podgląd pliku zly.txt"));
    // The content tab must match the bad bytes exactly as naTekstOkna decodes them. The report
    // must hold linia as a whole line, with %s replaced by zly.txt's full path.
    EXPECT_EQ(drv::u8(zawartosc()), drv::u8(naTekstOkna(GetParam().bajty)));
    const QString linia = QString::fromUtf8(GetParam().linia).replace(QStringLiteral("%s"), plik);
    EXPECT_TRUE(raport().split(QLatin1Char('\n')).contains(linia)) << raport().toStdString();
    EXPECT_FALSE(raport().contains(QStringLiteral("A0312INT.140327")));
    // Even a bad file's report ends with the usual closing line.
    EXPECT_TRUE(raport().endsWith(QStringLiteral("_______________\nKoniec wydruku.")));
    EXPECT_TRUE(msg::shownForTests().empty());
}

const char* const kBlednyFormat = "Format pliku \"%s\" jest błędny!";

// The cases cover an empty file, a bad header, no trailer, no signature, an amount with a letter
// in it, and cut-short lines. bezPodpisu() reads the sample file when the suite's values are
// built.
INSTANTIATE_TEST_SUITE_P(
    Pliki, ZlyPlikTest,
    ::testing::Values(
        ZlyPlik{"Pusty", "", kBlednyFormat}, ZlyPlik{"ZlyNaglowek", "X\r\n:1:5:\r\n", kBlednyFormat},
        ZlyPlik{"BezStopki", ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\nID1:SO43:KO5:\r\n", kBlednyFormat},
        // The trailer is the last line: there is no signature to check.
        ZlyPlik{"BezPodpisu", bezPodpisu(), " *** UWAGA! Podpis MD5 jest BŁĘDNY (lub go brak)!"},
        ZlyPlik{"ZlaKwota", ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\nID1:SO43:KO12x:NAa:\r\n:1:0:\r\nX\r\n",
                "  >>ID1:SO43:KO12x:NAa:"},
        ZlyPlik{"KrotkieLinie", ":QVTX:1.0:9901\r\nI\r\nID\r\n:\r\n:2:0:\r\n\r\n",
                " *** UWAGA! Podpis MD5 jest BŁĘDNY (lub go brak)!"}),
    [](const auto& i) { return std::string(i.param.nazwa); });

class SzukanieTest : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        // Every search test starts with the sample shown and the report tab current.
        ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    }
    void szukaj(const QString& tekst)
    {
        // The old text is selected first, so typing replaces it. The click on BitBtn1 makes each
        // call exactly one search.
        auto* pole = c<QComboBox>("ComboBox1");
        pole->lineEdit()->selectAll();
        drv::wpisz(pole->lineEdit(), tekst);
        QTest::mouseClick(c<TToolbarButton>("BitBtn1"), Qt::LeftButton);
    }
    // Line of the report holding the found text, -1 when nothing is selected.
    int znalezionaLinia()
    {
        const QTextCursor k = c<QPlainTextEdit>("RichEdit1")->textCursor();
        // blockNumber is zero-based, so the report's first line is 0.
        return k.hasSelection() ? k.block().blockNumber() : -1;
    }
    QString zaznaczone() { return c<QPlainTextEdit>("RichEdit1")->textCursor().selectedText(); }
    void zaznacz(const char* pole)
    {
        // Clicks near the left edge at half height to toggle the check box.
        QTest::mouseClick(c<QCheckBox>(pole), Qt::LeftButton, {}, QPoint(5, c<QCheckBox>(pole)->height() / 2));
    }
};

TEST_F(SzukanieTest, FindsOneOccurrenceAfterAnotherWithoutRegardToCase)
{
    szukaj(QStringLiteral("przelew"));
    EXPECT_EQ(znalezionaLinia(), 6); // " * ilość przelewów"
    szukaj(QStringLiteral("przelew"));
    EXPECT_EQ(znalezionaLinia(), 7); // " * kwota przelewów"
    szukaj(QStringLiteral("przelew"));
    EXPECT_EQ(znalezionaLinia(), 11); // "<<< PRZELEW Z RACHUNKU:"
    EXPECT_EQ(zaznaczone(), QStringLiteral("PRZELEW"));
    // Focus is only checked when the window is active, because a busy window system may leave it
    // inactive.
    EXPECT_TRUE(c<QPlainTextEdit>("RichEdit1")->hasFocus() || !okno->isActiveWindow());
    // Every search goes into the box's list, the same text too.
    EXPECT_EQ(c<QComboBox>("ComboBox1")->count(), 3);
    EXPECT_TRUE(msg::shownForTests().empty());
}

TEST_F(SzukanieTest, WholeWordsThenNotFoundStartsAgainFromTheTop)
{
    zaznacz("WholeWordsOnly");
    for (int linia : {11, 28, 32, 37}) {
        szukaj(QStringLiteral("przelew"));
        EXPECT_EQ(znalezionaLinia(), linia);
    }
    szukaj(QStringLiteral("przelew"));
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Information);
    EXPECT_EQ(msg::shownForTests()[0].text, QStringLiteral("Nie znaleziono: \"przelew\""));
    EXPECT_EQ(c<QPlainTextEdit>("RichEdit1")->textCursor().position(), 0);
    szukaj(QStringLiteral("przelew"));
    EXPECT_EQ(znalezionaLinia(), 11);
}

TEST_F(SzukanieTest, MatchCaseAndTextAtTheVeryTop)
{
    zaznacz("MatchCase");
    zaznacz("WholeWordsOnly");
    szukaj(QStringLiteral("Przelew"));
    EXPECT_EQ(znalezionaLinia(), 32); // "Przelew na ZUS"
    szukaj(QStringLiteral("RAPORT"));
    EXPECT_EQ(znalezionaLinia(), -1);
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    // After "not found" the next search starts at the very first character.
    szukaj(QStringLiteral("RAPORT"));
    EXPECT_EQ(znalezionaLinia(), 0);
    EXPECT_EQ(c<QPlainTextEdit>("RichEdit1")->textCursor().selectionStart(), 0);
}

TEST_F(SzukanieTest, EnterInTheSearchBoxSearchesAndTheReportTabComesForward)
{
    auto* zakladki = c<QTabWidget>("PageControl1");
    // The file's text tab is made current first. Return in the search box must run the search,
    // bring the report tab forward and leave the window open.
    QTest::mouseClick(zakladki->tabBar(), Qt::LeftButton, {}, zakladki->tabBar()->tabRect(1).center());
    ASSERT_EQ(zakladki->currentIndex(), 1);
    auto* pole = c<QComboBox>("ComboBox1");
    drv::wpisz(pole->lineEdit(), QStringLiteral("Wąska"));
    QTest::keyClick(pole->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(zakladki->currentWidget()->objectName(), QStringLiteral("Raport"));
    EXPECT_EQ(znalezionaLinia(), 14);
    EXPECT_TRUE(okno->isVisible());
}

TEST_F(SzukanieTest, EmptySearchDoesNothing)
{
    // With the box empty, clicking Znajdź adds nothing to its list and shows no message.
    QTest::mouseClick(c<TToolbarButton>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(c<QComboBox>("ComboBox1")->count(), 0);
    EXPECT_TRUE(msg::shownForTests().empty());
}

TEST_F(PreviewTest, SavesTheReportUnderTheOfferedName)
{
    const QString plik = kopia("A0312INT.140327");
    ASSERT_TRUE(okno->PodgladPliku(plik));
    QString zaproponowana;
    // The hook receives the proposed path and returns it as the chosen one.
    TForm20::dialogZapisuDlaTestow([&](const QString& p) {
        zaproponowana = p;
        return p;
    });
    QTest::mouseClick(c<TToolbarButton>("BitBtn4"), Qt::LeftButton);
    // The proposed name is the shown file's path with "_raport.txt" appended. The saved bytes must
    // equal the sample report with its folder replaced.
    EXPECT_EQ(zaproponowana, dir.filePath(QStringLiteral("A0312INT.140327_raport.txt")));
    EXPECT_EQ(pv::czytaj(zaproponowana), oczekiwanyRaport(dir.path()));
    EXPECT_TRUE(msg::shownForTests().empty());
    EXPECT_TRUE(okno->isVisible());
}

TEST_F(PreviewTest, FailedSaveKeepsTheOldReportAndSaysSo)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    const QString cel = zapisz("stary_raport.txt", "stary\r\n");
    TForm20::dialogZapisuDlaTestow([&](const QString&) { return cel; });
    // The atomic write is made to fail partway. The old file's bytes must stay as they were, and
    // exactly one error must name the target.
    atomicfile::failAfterForTests(100);
    QTest::mouseClick(c<TToolbarButton>("BitBtn4"), Qt::LeftButton);
    EXPECT_EQ(pv::czytaj(cel), "stary\r\n");
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_TRUE(
        msg::shownForTests()[0].text.startsWith(QStringLiteral("Błąd zapisu do \"") + cel + QStringLiteral("\"!")));
}

TEST_F(PreviewTest, CancelledSaveWritesNothing)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    // An empty path from the dialog counts as cancel, and no report file is written.
    TForm20::dialogZapisuDlaTestow([](const QString&) { return QString(); });
    QTest::mouseClick(c<TToolbarButton>("BitBtn4"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("A0312INT.140327_raport.txt"))));
}

QString pdfNaTekst(const QString& pdf, const char* narzedzie = "pdftotext")
{
    QProcess p;
    QStringList argumenty{pdf};
    // pdftotext needs "-" to write its text to standard output. pdfinfo is given only the file and
    // prints the document's information there.
    if (QByteArray(narzedzie) == "pdftotext")
        argumenty << QStringLiteral("-");
    p.start(QString::fromLatin1(narzedzie), argumenty);
    // waitForFinished waits up to Qt's default 30 seconds. The output is read as UTF-8.
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PreviewTest, PrintsTheTabThatIsShownUnderTheWindowsCaption)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
    // From here on, printing writes to this PDF path.
    TForm20::drukujDoPlikuDlaTestow(pdf);

    // With the report tab current, the PDF holds the report and not the file's text. The window
    // title appears in pdfinfo's output.
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    QString tekst = pdfNaTekst(pdf);
    EXPECT_TRUE(tekst.contains(QStringLiteral("RAPORT DLA PLIKU O NAZWIE: \"A0312INT.140327\"")))
        << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("Koniec wydruku.")));
    EXPECT_FALSE(tekst.contains(QStringLiteral(":QVTX:")));
    EXPECT_TRUE(pdfNaTekst(pdf, "pdfinfo").contains(QStringLiteral("Podgląd pliku A0312INT.140327")));

    auto* zakladki = c<QTabWidget>("PageControl1");
    QTest::mouseClick(zakladki->tabBar(), Qt::LeftButton, {}, zakladki->tabBar()->tabRect(1).center());
    // After switching to tab 1, the same button prints the file's text and overwrites the same
    // PDF.
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    tekst = pdfNaTekst(pdf);
    EXPECT_TRUE(tekst.contains(QStringLiteral(":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:")))
        << tekst.toStdString();
    EXPECT_FALSE(tekst.contains(QStringLiteral("RAPORT DLA PLIKU")));
}

// Printing to a file proposes the whole name of a bank file, its own
// extension kept, as the file name of the PDF, and shows the path whole.
TEST_F(PreviewTest, PrintingToAFileProposesTheWholeName)
{
    // The sample is copied under another name so the proposed PDF name can be checked against a
    // different extension.
    ASSERT_TRUE(okno->PodgladPliku(zapisz("A1213INT.123629", pv::czytaj(pv::dane("A0312INT.140327")))));
    QString proponowany;
    bool otwarty = false;
    // The print dialog's exec blocks mouseClick. This queued callback runs inside the dialog's
    // event loop, waits up to 20 seconds for it to be the active modal widget, reads the proposed
    // path and presses Escape.
    QTimer::singleShot(0, okno.get(), [&] {
        QPrintDialog* dialog = nullptr;
        otwarty = QTest::qWaitFor(
            [&] { return (dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) != nullptr; },
            20000);
        if (!dialog)
            return;
        // The check looks up a line edit named "filename" inside the print dialog. If there is
        // none, only that the dialog opened is checked.
        if (auto* plik = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
            proponowany = plik->text();
            // The whole path shows in the field.
            EXPECT_GE(plik->width(), plik->fontMetrics().horizontalAdvance(proponowany) + 6);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    ASSERT_TRUE(otwarty) << "the print dialog never opened";
    EXPECT_EQ(QFileInfo(proponowany).fileName().toStdString(), "Podgląd pliku A1213INT.123629.pdf");
    EXPECT_TRUE(QFileInfo(QFileInfo(proponowany).path()).isDir()) << proponowany.toStdString();
}

TEST_F(PreviewTest, ClosesWhenAnotherWindowBecomesActiveButNotForItsOwn)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));

    // A dialog owned by the preview may take activation without closing it. A parentless widget
    // taking activation must close it.
    QDialog wlasne(okno.get());
    wlasne.show();
    wlasne.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wlasne));
    EXPECT_TRUE(okno->isVisible());
    wlasne.hide();

    okno->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    QWidget inne;
    inne.show();
    inne.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !okno->isVisible(); }));
}

TEST_F(PreviewTest, CloseButtonAndEscapeClose)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    // BitBtn2 hides the window. Shown again, Escape pressed in the report hides it as well.
    QTest::mouseClick(c<TToolbarButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_FALSE(okno->isVisible());
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    QTest::keyClick(c<QPlainTextEdit>("RichEdit1"), Qt::Key_Escape);
    EXPECT_FALSE(okno->isVisible());
}

// Remembers whether the window system holds a window blocked by a modal one.
class Blokada : public QObject
{
public:
    // Holds the state from the latest WindowBlocked or WindowUnblocked event. eventFilter returns
    // false, so every event still reaches okno.
    bool zablokowane = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            zablokowane = true;
        else if (e->type() == QEvent::WindowUnblocked)
            zablokowane = false;
        return false;
    }
};

// Shown from a modal window, the preview must take the user's input, and
// must not die with that window.
TEST_F(PreviewTest, UsableWhenOpenedFromAModalWindow)
{
    const QString plik = kopia("A0312INT.140327");
    Blokada blokada;
    // The filter is installed before the preview is shown, so a block applied while the modal
    // dialog runs is recorded.
    okno->installEventFilter(&blokada);
    bool zablokowane = true;
    {
        QDialog modalne;
        drv::Modalne m;
        m.dodaj([&](QWidget* d) {
            // PokazPodgladPliku runs inside the dialog's exec loop. processEvents lets any block
            // event arrive before the flag is read, and reject ends exec.
            EXPECT_TRUE(PokazPodgladPliku(plik));
            QApplication::processEvents();
            zablokowane = blokada.zablokowane;
            static_cast<QDialog*>(d)->reject();
        });
        modalne.exec();
    }
    // The dialog is destroyed at the end of the block above. okno must still be visible after
    // that.
    EXPECT_FALSE(zablokowane);
    EXPECT_TRUE(okno->isVisible());
}

} // namespace

// The search panel gives way to "Drukuj" only below the smallest width, and
// comes back when the window is widened again.
TEST_F(PreviewTest, SearchPanelStaysAtTheSmallestWidthAndComesBack)
{
    ASSERT_TRUE(okno->PodgladPliku(kopia("A0312INT.140327")));
    QWidget* panel = c<QWidget>("Panel3");
    // The window must accept 720 pixels as its width without growing, and Panel3 must stay shown
    // there.
    okno->resize(720, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(okno->width(), 720);
    EXPECT_TRUE(panel->isVisible());
    const TToolbarButton* drukuj = c<TToolbarButton>("BitBtn3");
    // Panel3's left edge, mapped into the window, must lie at or right of Drukuj's right edge, so
    // the panel never covers the button.
    EXPECT_GE(panel->mapTo(okno.get(), QPoint(0, 0)).x(), drukuj->mapTo(okno.get(), QPoint(drukuj->width(), 0)).x());
    // Widened again to 1000 pixels, the panel must still be shown.
    okno->resize(1000, 420);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
}
