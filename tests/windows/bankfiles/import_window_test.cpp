// QVTX import as a user runs it: pick the file in the chooser, the credit
// lines land in the orders table through the ordinary before-post checks,
// all in one transaction.
#include "windows/bankfiles/file_chooser_driver.h"

#include "core/app_state.h"
#include "core/tables.h"
#include "core/validation.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "windows/bankfiles/import_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Converts a UTF-8 literal to code page 1250 bytes, because the expectations compare against text
// as it is stored in the table, and the stored names are code page 1250 bytes, not UTF-8.
std::string w(std::string_view utf8)
{
    return cp::utf8ToCp1250(utf8);
}

class ImportTest : public ::testing::Test
{
protected:
    // The clock is fixed at 2015-03-16 09:30 so that the date the checks stamp on each row can be
    // asserted exactly. The before-post handler is installed only after the tables open
    // successfully.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetAppStateForTests();
        msg::scriptForTests({});
        clk::setForTests(QDateTime(QDate(2015, 3, 16), QTime(9, 30)));
        tabele = std::make_unique<Tabele>(dir.path());
        const WynikOtwarcia o = OtworzTabele(*tabele, [](const std::string&) {});
        ASSERT_EQ(o.stan, WynikOtwarcia::Stan::Otwarte) << o.komunikat;
        // The main window's before-post: the ordinary checks, no entry window.
        tabele->Bazad.setHandler(db::Event::BeforePost, [this](db::Table& t) {
            // Stays true only if every post ran in serial mode and outside form editing. One post
            // made in any other state turns it false for the rest of the test.
            seryjnie = seryjnie && app().PracaSeryjna && !app().EdycjaZFormularza;
            // Records the progress bar's value as each row posts. For the pairs file this gives
            // {2, 4}: two booking lines are read per stored row, because each debit line is
            // counted and then dropped.
            paskiPrzyZapisie.push_back(pasek.value());
            // Short-circuit evaluation means the counter advances only while przerwijPrzy is
            // positive. With przerwijPrzy at 2, the second import post throws, which stands in for
            // a write failure part way through the import.
            if (przerwijPrzy > 0 && ++zapisy == przerwijPrzy)
                throw std::runtime_error("dysk pelny");
            // The row goes through the same checks as a manual post, here with no entry window.
            // The checked values are written back, so imported rows carry the stamping and marking
            // that the checks apply.
            TPrzelew p = CzytajPrzelew(t);
            BazadBeforePost(p, nullptr);
            ZapiszPrzelew(t, p);
        });
        // The chooser form must exist before an import runs, so the driver has a window to act on.
        wybor = std::make_unique<TForm19>();
        // The bar is shown here so that stanPrzywrocony can prove the import hides it again.
        pasek.show();
    }
    void TearDown() override
    {
        // Teardown runs in this order: chooser, tables, message scripting, clock, application
        // state.
        wybor.reset();
        tabele.reset();
        msg::endScriptForTests();
        clk::setForTests(std::nullopt);
        resetAppStateForTests();
    }

    // Writes raw bytes into the temporary directory and returns the path. If the open fails, only
    // a non-fatal failure is recorded and the path is still returned.
    QString plik(const char* nazwa, const std::string& bajty)
    {
        const QString p = dir.filePath(QString::fromLatin1(nazwa));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bajty.data(), static_cast<qint64>(bajty.size()));
        return p;
    }
    // Copies the pairs fixture into the temporary directory, so each import works on a fresh copy
    // of the file.
    QString pary()
    {
        QFile f(QStringLiteral(WIRGO_TEST_DATA "/import/pary.qvtx"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return plik("pary.qvtx", f.readAll().toStdString());
    }
    // Scripts the chooser to pick p and runs the import, with an optional own-account number. It
    // then checks that every scripted step ran and that no unexpected modal window appeared, and
    // returns the imported count.
    int importuj(const QString& p, std::optional<int> nrR = std::nullopt)
    {
        drv::Modalne m;
        m.dodaj(drv::wybierz(p));
        const int n = ImportZPliku(nullptr, tabele->Bazad, nrR, &pasek);
        EXPECT_TRUE(m.wszystkieWykonane());
        EXPECT_EQ(m.niespodziewane(), 0);
        return n;
    }
    // Clearing the index name before reading gives the rows in physical order. Rows are numbered
    // from 1 to recordCount.
    std::vector<TPrzelew> wiersze()
    {
        std::vector<TPrzelew> out;
        tabele->Bazad.setIndexName("");
        for (int i = 1; i <= tabele->Bazad.recordCount(); ++i)
            out.push_back(CzytajPrzelew(tabele->Bazad.row(i)));
        return out;
    }
    // This is the state expected after every outcome: success, cancel, or failure. Serial mode is
    // off, form editing is back on, controls are enabled, the table is browsing, and the bar is
    // hidden with its value at 25000.
    void stanPrzywrocony()
    {
        EXPECT_FALSE(app().PracaSeryjna);
        EXPECT_TRUE(app().EdycjaZFormularza);
        EXPECT_FALSE(tabele->Bazad.controlsDisabled());
        EXPECT_EQ(tabele->Bazad.state(), db::State::Browse);
        EXPECT_FALSE(pasek.isVisible());
        EXPECT_EQ(pasek.value(), 25000);
    }

    QTemporaryDir dir;
    std::unique_ptr<Tabele> tabele;
    std::unique_ptr<TForm19> wybor;
    QProgressBar pasek;
    bool seryjnie = true;
    int przerwijPrzy = 0;
    int zapisy = 0;
    std::vector<int> paskiPrzyZapisie; // the bar's position as each row posts
};

TEST_F(ImportTest, ChooserIsSetUpForTheImport)
{
    drv::Modalne m;
    m.dodaj([](QWidget* okno) {
        EXPECT_EQ(okno->windowTitle(), QStringLiteral("Import z pliku w formacie QVTX (interfejs transakcyjny)"));
        static_cast<QDialog*>(okno)->reject();
    });
    // When the chooser is rejected, the import returns 0, adds no row and shows no message.
    EXPECT_EQ(ImportZPliku(nullptr, tabele->Bazad, std::nullopt, &pasek), 0);
    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_EQ(tabele->Bazad.recordCount(), 0);
    EXPECT_TRUE(msg::shownForTests().empty());
    stanPrzywrocony();
}

// Pairs mode: the two credit lines become orders, the debit lines are dropped;
// 5 grosze are 0,05 zł; the social-insurance line keeps its own part.
TEST_F(ImportTest, CreditLinesStoredAsTheFileMapsThem)
{
    // The pairs file yields exactly two stored orders. No message is shown, and every post ran in
    // serial mode.
    EXPECT_EQ(importuj(pary()), 2);
    EXPECT_TRUE(msg::shownForTests().empty());
    EXPECT_TRUE(seryjnie);
    stanPrzywrocony();

    const std::vector<TPrzelew> r = wiersze();
    ASSERT_EQ(r.size(), 2u);
    const TPrzelew& a = r[0];
    EXPECT_EQ(a.ID, "35987000440000123456789012");
    EXPECT_EQ(a.SO, 43);
    EXPECT_EQ(a.KO->toString(), "0,05");
    EXPECT_EQ(a.NA, w("ĄŚŹąśź ĆĘŁŃÓŻ ćęłńóż"));
    EXPECT_EQ(a.UL, w("ul. Wąska 7"));
    EXPECT_EQ(a.PT, w("Łódź"));
    EXPECT_EQ(a.TO, w("Za źdźbło"));
    EXPECT_FALSE(a.Nr_r);
    // The checks ran: stamped, and kept out of the bank file without an own account.
    EXPECT_EQ(a.Data, QDate(2015, 3, 16));
    EXPECT_EQ(a.Zapis, "N");

    const TPrzelew& z = r[1];
    EXPECT_EQ(z.ID, "83101010230000261395100000");
    EXPECT_EQ(z.SO, 340);
    EXPECT_EQ(z.KO->toString(), "1500,00");
    EXPECT_EQ(z.ZS, "T");
    EXPECT_EQ(z.NA, w("ZUS Śląski")); // the later of two values
    EXPECT_EQ(z.PT, "40-000 Katowice");
    EXPECT_EQ(z.TD, "R");
    EXPECT_EQ(z.ND, "123456785");
    EXPECT_EQ(z.NP, "1234563218");
    EXPECT_EQ(z.TW, "S");
    EXPECT_EQ(z.D1, "032015"); // written year first, stored month first
    EXPECT_EQ(z.D2, "01");
    EXPECT_EQ(z.D3, ""); // read, then cleared by the checks for a contribution (TW "S")
}

// The bar advances by every booking line read, the dropped debit lines too,
// so a big file fills it before the end.
TEST_F(ImportTest, ProgressCountsEveryBookingLine)
{
    EXPECT_EQ(importuj(pary()), 2);
    EXPECT_EQ(paskiPrzyZapisie, (std::vector<int>{2, 4}));
    stanPrzywrocony();
}

TEST_F(ImportTest, RowsGetTheChosenOwnAccount)
{
    // Passing 7 as the own-account number sets Nr_r on every imported row.
    EXPECT_EQ(importuj(pary(), 7), 2);
    for (const TPrzelew& p : wiersze())
        EXPECT_EQ(p.Nr_r, 7);
}

// Marked as every post marks them; the checks unmark an incomplete row.
TEST_F(ImportTest, RowsAreStoredMarkedUnlessTheChecksUnmarkThem)
{
    EXPECT_EQ(importuj(pary(), 7), 2);
    for (const TPrzelew& p : wiersze()) {
        // The checks are re-run on a copy marked "T". If the stored Zapis equals their result, the
        // row was posted marked, and only the checks could have unmarked it.
        TPrzelew sprawdzony = p;
        sprawdzony.Zapis = "T";
        BazadBeforePost(sprawdzony, nullptr);
        EXPECT_EQ(p.Zapis, sprawdzony.Zapis) << p.NA;
        EXPECT_TRUE(p.Zapis == "T" || p.Zapis == "N") << p.NA;
    }
}

TEST_F(ImportTest, FailurePartWayAddsNothingAndSaysSo)
{
    // The old row is posted while przerwijPrzy is still 0, so the handler's counter does not move.
    // Resetting zapisy makes the count start at the first import post.
    tabele->Bazad.append();
    tabele->Bazad.field("NA").setAsString("Stary wiersz");
    tabele->Bazad.post();
    zapisy = 0;
    przerwijPrzy = 2;

    const QString p = pary();
    // The failure rolls back the whole import, so only the old row remains. One error box appears,
    // showing the file path and the thrown text.
    EXPECT_EQ(importuj(p), 0);
    const std::vector<TPrzelew> r = wiersze();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].NA, "Stary wiersz");
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_EQ(drv::u8(msg::shownForTests()[0].text),
              "Plik:\n" + drv::u8(p) + "\nNie zaimportowano żadnej pozycji:\ndysk pelny");
    stanPrzywrocony();
}

// Another tool's trigger refuses the second row: the first goes back out,
// and the box gives the reason in Polish, not SQLite's text.
TEST_F(ImportTest, ARowTheFileRefusesAddsNothingAndSaysWhyInPolish)
{
    tabele->Bazad.append();
    tabele->Bazad.field("NA").setAsString("Stary wiersz");
    tabele->Bazad.post();
    const QString baza = tabele->Bazad.filePath();
    // Runs the sqlite3 command-line tool on the table file and returns stdout and stderr together.
    // The quoted output mode makes the before and after dumps comparable as strings.
    const auto sqlite3 = [&](const QString& sql) {
        QProcess s;
        s.start(QStringLiteral("sqlite3"), {QStringLiteral("-quote"), baza, sql});
        EXPECT_TRUE(s.waitForFinished(60000));
        return (s.readAllStandardOutput() + s.readAllStandardError()).toStdString();
    };
    // The table is closed while the external tool edits its file, and reopened afterwards.
    tabele->Bazad.close();
    // The trigger aborts any insert once the table holds two or more rows. With one old row, the
    // first imported row goes in and the second is refused.
    ASSERT_EQ(sqlite3(QStringLiteral("CREATE TRIGGER obcy BEFORE INSERT ON bazagl WHEN (SELECT count(*) FROM bazagl) "
                                     ">= 2 BEGIN SELECT RAISE(ABORT, 'refused by audit'); END;")),
              "");
    // A snapshot taken before the import; it is compared again at the end to show the file content
    // is unchanged after the rollback.
    const std::string przed = sqlite3(QStringLiteral("SELECT * FROM bazagl ORDER BY rowid"));
    tabele->Bazad.open();

    const QString p = pary();
    EXPECT_EQ(importuj(p), 0);
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(drv::u8(msg::shownForTests()[0].text),
              "Plik:\n" + drv::u8(p)
                  + "\nNie zaimportowano żadnej pozycji:\nplik tabeli odrzucił zapis pozycji (wyzwalacz dodany przez "
                    "inny program)");
    EXPECT_EQ(tabele->Bazad.recordCount(), 1);
    stanPrzywrocony();
    tabele->Bazad.close();
    EXPECT_EQ(sqlite3(QStringLiteral("SELECT * FROM bazagl ORDER BY rowid")), przed);
}

TEST_F(ImportTest, ValueTheTableCannotTakeAddsNothingAndNamesTheLine)
{
    const QString p = plik("zla.qvtx",
                           ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n"
                           "ID1:SO43:KO5:NAa:TOb:\r\n"
                           "ID2:SO43:KO12x:NAc:TOd:\r\n"
                           ":2:0:\r\n");
    EXPECT_EQ(importuj(p), 0);
    EXPECT_EQ(tabele->Bazad.recordCount(), 0);
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(drv::u8(msg::shownForTests()[0].text),
              "Plik:\n" + drv::u8(p) + "\nNie zaimportowano żadnej pozycji:\nLinia 3: błędna kwota \"12x\"");
    stanPrzywrocony();
}

TEST_F(ImportTest, FileThatIsNoQvtxFileImportsNothingWithoutAMessage)
{
    // The header is ":US:", not QVTX. Such a file is skipped silently with 0 rows, unlike a
    // malformed QVTX file, which produces an error box.
    const QString p = plik("podatki.us",
                           ":US:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n"
                           "ID1:SO342:KO5:NAa:TOb:\r\n:1:5:\r\n");
    EXPECT_EQ(importuj(p), 0);
    EXPECT_EQ(tabele->Bazad.recordCount(), 0);
    EXPECT_TRUE(msg::shownForTests().empty());
    stanPrzywrocony();
}

} // namespace
