// A built-in entry of the template window converts as a user would run it:
// the entry chosen, the payer typed, "&Konwertuj", the file chosen, the
// code page confirmed, the result window read; the bank file, the report
// and the signature are what stays.
#include "windows/convert/builtin_conversion.h"

#include "bankfiles/verifier.h"
#include "convert/dbf_fixture.h"
#include "core/app_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/convert/code_page_window.h"
#include "windows/convert/template_window.h"
#include "windows/forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Reads the whole file as raw bytes, with no decoding, so expectations written in the bank's code
// page are compared byte for byte. A file that cannot be opened yields the marker "<brak>", which
// matches no expected content.
std::string czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return "<brak>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Writes the bytes unchanged. A failed open stops only this helper, because ASSERT returns from
// the function it appears in and not from the test.
void zapisz(const QString& sciezka, const std::string& bajty)
{
    QFile f(sciezka);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bajty.data(), qint64(bajty.size()));
}

class KonwersjaWbudowanaOkno : public ::testing::Test
{
protected:
    // The order matters. App state is reset and the program folder is pointed at the temporary
    // directory before the window is built, so the settings file wirgo.ini lands there. The frozen
    // clock fixes the output name A0305INT.103000 and the header stamp the tests expect. The empty
    // message script lets msg::shownForTests report which messages appeared.
    KonwersjaWbudowanaOkno()
    {
        resetAppStateForTests();
        paths::setProgramFolder(dir.path());
        msg::scriptForTests({});
        clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 30, 0)));
        PodlaczKonwersjeWbudowana();
        okno = std::make_unique<TForm14>();
        okno->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
        if (okno->trybBitBtn7() == 1)
            QTest::mouseClick(c<TToolbarButton>("BitBtn7"), Qt::LeftButton);
    }
    // The window goes first, then the forms kept in forms() that a conversion leaves behind, and
    // last the message script and the clock, so the next test starts without them.
    ~KonwersjaWbudowanaOkno() override
    {
        okno.reset();
        delete forms().Form18;
        delete forms().Form19;
        delete forms().Form22;
        msg::endScriptForTests();
        clk::setForTests(std::nullopt);
    }
    // A missing child is reported as a failure under its name, but null is still returned to the
    // caller.
    template <class T = QWidget> T* c(const char* name)
    {
        T* w = okno->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Empties the field with a real Delete key and then types into it. An empty tekst therefore
    // leaves the field blank through the same key events.
    void wpisz(const char* pole, const QString& tekst)
    {
        auto* e = c<QLineEdit>(pole);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        drv::wpisz(e, tekst);
    }
    // findText matches exactly by default, so the trailing asterisk in names like "Plik ASCII*" is
    // part of the item's text and not a pattern. The activated signal is emitted by hand because
    // setCurrentIndex alone does not emit it, and the window reacts to activation.
    void wybierz(const QString& nazwa)
    {
        QComboBox* combo = c<QComboBox>("WybSzab");
        const int i = combo->findText(nazwa);
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm14> okno;
};

// After the code page is chosen the progress window shows; its "Anuluj"
// leaves no bank file, no report and no result window.
TEST_F(KonwersjaWbudowanaOkno, AnulujWritesNothing)
{
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.txt"));
    zapisz(wejscie, "1;57187000060000000000000001;67105014451000000000000003;Jan Nowak;Warszawa;;;12,50;;Czynsz\r\n");
    wybierz(QStringLiteral("Plik ASCII*"));
    wpisz("NA_WN", QStringLiteral("Firma"));
    wpisz("Sciezka", dir.path());
    // Hidden files are listed too, so any file the cancelled run leaves behind, hidden or not,
    // shows up in the comparison.
    const QStringList przed = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    bool widziany = false;
    QTimer anuluj;
    // A zero-interval timer fires on each pass of whatever event loop is running, including the
    // nested modal loops of the conversion. That lets it catch the progress window "FormPostep"
    // while the click below has not yet returned, and press its BitBtn1 once it is visible and
    // enabled.
    anuluj.setInterval(0);
    QObject::connect(&anuluj, &QTimer::timeout, [&] {
        for (QWidget* t : QApplication::topLevelWidgets()) {
            auto* b = drv::dziecko<TToolbarButton>(t, "BitBtn1");
            if (t->objectName() == QStringLiteral("FormPostep") && t->isVisible() && b->isEnabled()) {
                widziany = true;
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
    });
    anuluj.start();
    // The steps run in order: the file chooser gets the input file, then the code-page window's
    // BitBtn3 is pressed.
    drv::Modalne modalne;
    modalne.dodaj(drv::wybierz(wejscie));
    modalne.dodaj(drv::kliknij("BitBtn3"));
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    // Stopped before the checks, so the timer cannot press anything after the conversion has
    // returned.
    anuluj.stop();
    EXPECT_TRUE(widziany);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    // Only the settings file, which keeps the template chosen, is new.
    QStringList po = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    po.removeAll(QStringLiteral("wirgo.ini"));
    EXPECT_EQ(po, przed);
    // After a cancel, no override cursor may be left on the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(KonwersjaWbudowanaOkno, AsciiFileBecomesASignedBankFileWithItsReport)
{
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.txt"));
    // The second record is the one the report must reject. Its line "2: - … kwota: 12" is looked
    // for below, and only the first record reaches the bank file.
    zapisz(wejscie,
           "1;57187000060000000000000001;67105014451000000000000003;Jan Nowak;Warszawa;Le\x9Cna 5;00-001;"
           "12,50;;Czynsz\r\n"
           "1;57187000060000000000000001;67105014451000000000000003;Jan;Warszawa;;;12;;Zle\r\n");
    wybierz(QStringLiteral("Plik ASCII*"));
    wpisz("NA_WN", QStringLiteral("Firma Śląsk"));
    wpisz("UL_WN", QStringLiteral("Polna 1"));
    wpisz("PT_WN", QStringLiteral("00-950 Warszawa"));
    wpisz("Sciezka", dir.path());

    drv::Modalne modalne;
    int strona = -1;
    QString wynik, raport;
    modalne.dodaj(drv::wybierz(wejscie));
    // Reads the code page the dialog preselected before pressing BitBtn3, so the value reflects
    // the detection alone.
    modalne.dodaj([&](QWidget* w) {
        strona = w->findChild<QComboBox*>(QStringLiteral("std_pl"))->currentIndex();
        drv::kliknij("BitBtn3")(w);
    });
    // The result window is the last modal step. Its two text boxes are copied out before
    // rejecting, because the window is gone once the click returns.
    modalne.dodaj([&](QWidget* w) {
        wynik = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText();
        raport = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_EQ(strona, 1); // Windows-1250, found by the letter ś

    const QString plik = dir.filePath(QStringLiteral("A0305INT.103000"));
    const std::string bajty = czytaj(plik);
    const std::string linie
        = ":QVTX:1.0:18700006:20260305:1030:wirgos.exe:2.37:\r\n"
          "ID57187000060000000000000001:SO593:KO1250:NAFirma \xA6l\xB1sk:ULPolna 1:PT00-950 Warszawa:TOCzynsz:\r\n"
          "ID67105014451000000000000003:SO43:KO1250:NAJan Nowak:ULLe\xB6na 5:PT00-001 Warszawa:TOCzynsz:\r\n"
          ":2:2500:\r\n";
    ASSERT_EQ(bajty.substr(0, linie.size()), linie);
    // Exactly 34 bytes follow the expected lines. The check below ties the first 32 of them to
    // app().OstatnieMD5.
    EXPECT_EQ(bajty.size(), linie.size() + 34);
    // RaportQVTX rereads the written file, which must carry a plain signature and a count and sum
    // that agree with its lines.
    const RaportPliku r = RaportQVTX(bajty, plik);
    EXPECT_EQ(r.podpis, WariantPodpisu::Zwykly);
    EXPECT_TRUE(r.zgodnaIlosc && r.zgodnaSuma);
    EXPECT_EQ(app().OstatnieMD5, bajty.substr(linie.size(), 32));

    // The report lies beside the input with the ".rap" suffix and is written in the bank's code
    // page, so it is searched as raw bytes for the rejected record and the summary.
    const std::string zapisany = czytaj(wejscie + QStringLiteral(".rap"));
    EXPECT_NE(zapisany.find("2: - b\xB3\xEA"
                            "dna kwota: 12\r\n"),
              std::string::npos)
        << zapisany;
    EXPECT_NE(zapisany.find("ilo\x9C\xE6 przelew\xF3w : 1, kwota: 12,5\r\n"), std::string::npos);
    EXPECT_TRUE(wynik.startsWith(QStringLiteral("ZAKOŃCZONO KONWERSJĘ")));
    EXPECT_TRUE(wynik.contains(plik));
    EXPECT_TRUE(raport.contains(QStringLiteral("2: - błędna kwota: 12")));
    // A successful conversion shows no message box at all.
    EXPECT_TRUE(msg::shownForTests().empty());
}

TEST_F(KonwersjaWbudowanaOkno, BrokenXmlSaysSoAndWritesNoFile)
{
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.xml"));
    zapisz(wejscie, "<przelewy><przelew>");
    wybierz(QStringLiteral("Plik XML*"));
    wpisz("NA_WN", QStringLiteral("Firma"));
    wpisz("Sciezka", dir.path());
    // Only the file chooser and the result window are scripted, and no code-page step sits between
    // them.
    drv::Modalne modalne;
    QString wynik;
    modalne.dodaj(drv::wybierz(wejscie));
    modalne.dodaj([&](QWidget* w) {
        wynik = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText();
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    // Exactly one message is recorded, the XML load error.
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_TRUE(msg::shownForTests()[0].text.startsWith(QStringLiteral("Błąd podczas wczytywania pliku XML")));
    // No bank file is written, yet the ".rap" report is still created and says the file could not
    // be converted.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("A0305INT.103000"))));
    EXPECT_NE(czytaj(wejscie + QStringLiteral(".rap")).find("nie mo\xBFna przekonwertowa\xE6 pliku"),
              std::string::npos);
    EXPECT_FALSE(wynik.contains(QStringLiteral("Zbiór wynikowy")));
    EXPECT_TRUE(wynik.startsWith(QStringLiteral("NIE UTWORZONO PLIKU WYNIKOWEGO\n\nPlik wejściowy jest uszkodzony")))
        << wynik.toStdString();
}

// With the payer name emptied, the conversion stops before writing. The result window names the
// field to fill in and hides its ToolbarButton2.
TEST_F(KonwersjaWbudowanaOkno, WithoutAPayerNameTheHeadingSaysWhatToFillIn)
{
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.txt"));
    zapisz(wejscie, "1;57187000060000000000000001;67105014451000000000000003;Jan;W;;;12,50;;T\r\n");
    wybierz(QStringLiteral("Plik ASCII*"));
    wpisz("NA_WN", QString());
    wpisz("Sciezka", dir.path());
    drv::Modalne modalne;
    QString wynik;
    // Starts as true, so the check fails if the step never runs and never reads the button's
    // visibility.
    bool podglad = true;
    modalne.dodaj(drv::wybierz(wejscie));
    modalne.dodaj([&](QWidget* w) {
        wynik = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText();
        podglad = w->findChild<QWidget*>(QStringLiteral("ToolbarButton2"))->isVisible();
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    // With only the file chooser and the result window scripted, zero unexpected windows means no
    // code-page window came in between.
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_TRUE(wynik.startsWith(QStringLiteral("NIE UTWORZONO PLIKU WYNIKOWEGO")));
    EXPECT_TRUE(wynik.contains(QStringLiteral("Uzupełnij pole \"Nazwa zleceniodawcy\", zapisz szablon")));
    EXPECT_FALSE(wynik.contains(QStringLiteral("ZAKOŃCZONO")));
    EXPECT_FALSE(podglad);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("A0305INT.103000"))));
}

// A UTF-8 export with a byte-order mark: the dialog offers UTF-8 and the
// first payment is read like the others.
TEST_F(KonwersjaWbudowanaOkno, Utf8WithAMarkKeepsTheFirstPayment)
{
    const QString wejscie = dir.filePath(QStringLiteral("przelewy.txt"));
    const std::string rekord = "1;57187000060000000000000001;67105014451000000000000003;Jan;Warszawa;;;1,00;;Ok\r\n";
    // The mark comes before two identical records. The check on the report shows the first record,
    // the one right after the mark, is not reported as faulty.
    zapisz(wejscie, "\xEF\xBB\xBF" + rekord + rekord);
    wybierz(QStringLiteral("Plik ASCII*"));
    wpisz("NA_WN", QStringLiteral("Firma"));
    wpisz("Sciezka", dir.path());
    drv::Modalne modalne;
    int strona = -1;
    modalne.dodaj(drv::wybierz(wejscie));
    // stronaKodowa records the index the code-page window preselected, and zamknij closes the
    // result window.
    modalne.dodaj(drv::stronaKodowa(strona));
    modalne.dodaj(drv::zamknij());
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(strona, 3); // UTF-8
    const std::string bajty = czytaj(dir.filePath(QStringLiteral("A0305INT.103000")));
    EXPECT_NE(bajty.find("\r\n:4:400:\r\n"), std::string::npos) << bajty;
    EXPECT_EQ(czytaj(wejscie + QStringLiteral(".rap")).find("1: -"), std::string::npos);
}

// A DBF table names its page in its header (0xC8: Windows-1250): the
// dialog preselects it, though the letters alone would say ISO-8859-2 (the
// Slovak Ľ, BC, is ISO-8859-2's ź), and the name reaches the bank right.
TEST_F(KonwersjaWbudowanaOkno, DbfTableNamingItsPageIsPreselected)
{
    const QString wejscie = dir.filePath(QStringLiteral("PRZELEWY.DBF"));
    const std::vector<std::string> rekord = {"1",
                                             "1",
                                             "18700006",
                                             "PL57",
                                             "000000000000",
                                             "0001",
                                             "",
                                             "10501445",
                                             "PL67",
                                             "100000000000",
                                             "0003",
                                             "",
                                             "Op\xB3"
                                             "ata za w\xF3z",
                                             "12.50",
                                             "PLN",
                                             "\xBCubom\xEDr Kov\xE1\xE8",
                                             "1"};
    DbfLayout tabela = dbfPrzelewy({{' ', rekord}});
    tabela.language = 0xC8;
    zapisz(wejscie, dbfBytes(tabela));
    wybierz(QStringLiteral("Plik DBF*"));
    wpisz("NA_WN", QStringLiteral("Firma"));
    wpisz("UL_WN", QStringLiteral("Polna 1"));
    wpisz("PT_WN", QStringLiteral("00-950 Warszawa"));
    wpisz("Sciezka", dir.path());
    drv::Modalne modalne;
    // Starts at -2 so a step that never runs stays apart from -1, which would mean nothing was
    // preselected.
    int strona = -2;
    modalne.dodaj(drv::wybierz(wejscie));
    modalne.dodaj(drv::stronaKodowa(strona));
    modalne.dodaj(drv::zamknij());
    QTest::mouseClick(c<TToolbarButton>("BitBtn3"), Qt::LeftButton);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_EQ(strona, 1); // Windows-1250
    const std::string linie = ":QVTX:1.0:18700006:20260305:1030:wirgos.exe:2.37:\r\n"
                              "ID57187000060000000000000001:SO593:KO1250:NAFirma:ULPolna 1:PT00-950 Warszawa:TOOp\xB3"
                              "ata za w\xF3z:\r\n"
                              "ID67105014451000000000000003:SO43:KO1250:NA\xA5ubom\xEDr Kov\xE1\xE8:TOOp\xB3"
                              "ata za w\xF3z:\r\n"
                              ":2:2500:\r\n";
    const std::string bajty = czytaj(dir.filePath(QStringLiteral("A0305INT.103000")));
    // The recipient name's bytes differ from those written into the table, so the output shows the
    // name was read with the preselected page and written again for the bank.
    EXPECT_EQ(bajty.substr(0, linie.size()), linie);
    EXPECT_EQ(bajty.size(), linie.size() + 34);
}

} // namespace
