// The first start in a folder of the first program generation: its tables
// are converted before the login, their files go to "BAK", and the next
// start converts nothing again. Orders whose SY is one character short are
// rebuilt before the login, in sight of the progress window; a new version
// on trial holds the update's clock still meanwhile.
#include "../../platform/paradox_fixture.h"
#include "core/app_state.h"
#include "core/table_layouts.h"
#include "core/tables.h"
#include "main_window_fixture.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "update/self_update.h"
#include "widgets/toolbar_button.h"
#include "windows/forms.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"
#include "windows/register/progress_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The first generation's orders table.
const std::vector<pxfix::Pole> kBazad = {
    {"Nr_r", pxfShort, 2},   {"Nr_rach_prac", pxfAlpha, 40}, {"Nazwisko", pxfAlpha, 30},      {"Imie", pxfAlpha, 20},
    {"Ulica", pxfAlpha, 35}, {"Poczta", pxfAlpha, 35},       {"Opis_operacji", pxfAlpha, 80}, {"Kwota", pxfCurrency, 8},
    {"Data", pxfDate, 4},    {"Czas", pxfTime, 4},           {"Usuniety", pxfShort, 2},       {"Zapis", pxfAlpha, 1},
};

class VersionOneStart : public mwtest::ProgramFolder
{
protected:
    // Shows the main window, whose first showing runs a long task under the
    // progress window made at start; `wTrakcie` runs inside the task once
    // that window has come up. The window is gone again afterwards.
    void pokazZPostepem(TForm1& f, const std::function<void(TForm6&)>& wTrakcie)
    {
        TForm6 okno;
        ASSERT_EQ(forms().Form6, &okno);
        bool bylo = false;
        QTimer::singleShot(0, &okno, [&] {
            bylo = true;
            wTrakcie(okno);
        });
        f.show();
        EXPECT_TRUE(bylo) << "no progress window came up";
        EXPECT_FALSE(okno.isVisible());
    }
    int zlecen()
    {
        tabele()->Bazad.setFiltered(false);
        return tabele()->Bazad.recordCount();
    }
};

TEST_F(VersionOneStart, ConvertsOnceAndMovesTheOldFilesToBak)
{
    const std::string bazad = dir.filePath(QStringLiteral("bazad.db")).toStdString();
    ASSERT_TRUE(pxfix::zapisz(
        bazad, kBazad,
        {{1L, std::string("60102010260000042270201111"), std::string("Kowalski"), std::string("Jan"),
          std::string("Polna 1"), std::string("00-001 Warszawa"), std::string("Wynagrodzenie Wynagrodzenie za maj"),
          100.5, pxfix::dzien(2003, 5, 31), 50580000L, 0L, std::string("T")}}));
    {
        TForm1 f;
        ASSERT_FALSE(KodZakonczeniaStartu().has_value());
        EXPECT_TRUE(app().KonwertujWersje1);
        f.show();
        EXPECT_EQ(zlecen(), 1);
        const TPrzelew z = CzytajPrzelew(tabele()->Bazad);
        EXPECT_EQ(z.NA, "Kowalski Jan");
        EXPECT_EQ(z.TO, "Wynagrodzenie za maj");
        EXPECT_EQ(z.SO, 60);
        EXPECT_TRUE(msg::shownForTests().empty());
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("BAK/bazad.db"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bazad.db"))));
        app().PytajPrzyZamknieciu = false;
        f.close();
    }
    ResetujStartDlaTestow();
    resetAppStateForTests();
    // A copy put back by hand is not converted again: the tables exist.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("BAK/bazad.db")), dir.filePath(QStringLiteral("bazad.db"))));
    TForm1 f;
    EXPECT_FALSE(app().KonwertujWersje1);
    f.show();
    EXPECT_EQ(zlecen(), 1);
    app().PytajPrzyZamknieciu = false;
    f.close();
}

// A large table shows the progress window over the main window; "Anuluj"
// in it stops the conversion, and nothing of the table is kept.
TEST_F(VersionOneStart, ProgressWindowShowsAndAnulujStopsTheConversion)
{
    const std::string bazad = dir.filePath(QStringLiteral("bazad.db")).toStdString();
    std::vector<std::vector<pxfix::Wartosc>> wiersze;
    for (int i = 0; i < 700; ++i)
        wiersze.push_back({1L, std::string("60102010260000042270201111"), std::string("Kowalski"), std::string("Jan"),
                           std::string("Polna 1"), std::string("00-001 Warszawa"), std::string("Przelew"), 1.0 + i,
                           pxfix::dzien(2003, 5, 31), 50580000L, 0L, std::string("T")});
    ASSERT_TRUE(pxfix::zapisz(bazad, kBazad, wiersze));
    const QByteArray przed = [&] {
        QFile f(QString::fromStdString(bazad));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TForm1 f;
    ASSERT_FALSE(KodZakonczeniaStartu().has_value());
    QString widziany;
    bool nadInnymi = false;
    pokazZPostepem(f, [&](TForm6& postep) {
        widziany = postep.isVisible() ? postep.StaticText1->text() : QString();
        nadInnymi = postep.windowModality() == Qt::ApplicationModal;
        QTest::mouseClick(postep.Anuluj, Qt::LeftButton);
    });
    EXPECT_EQ(widziany, QStringLiteral("Przenoszenie danych z poprzedniej wersji programu...\n256 z 700"));
    EXPECT_TRUE(nadInnymi);
    EXPECT_EQ(zlecen(), 0);
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_TRUE(msg::shownForTests()[0].text.contains(QStringLiteral("zostało przerwane")))
        << msg::shownForTests()[0].text.toStdString();
    QFile plik(QString::fromStdString(bazad));
    ASSERT_TRUE(plik.open(QIODevice::ReadOnly));
    EXPECT_EQ(plik.readAll(), przed);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("BAK/bazad.db"))));
    app().PytajPrzyZamknieciu = false;
    f.close();
}

using RebuildStart = VersionOneStart;

TEST_F(RebuildStart, ShowsItsProgressAndHoldsATrialsClockStillMeanwhile)
{
    layouttest::ZleceniaKrotkiegoSY(dir.path(), 700);
    {
        Tabele t(dir.path());
        UtworzTabeleRach(t);
        UtworzTabeleKontrah(t);
    }
    const QString znacznik = file("uruchomiony");
    const QString czeka = znacznik + QStringLiteral(".czeka");
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    {
        TForm1 f;
        ASSERT_FALSE(KodZakonczeniaStartu().has_value());
        QString widziany;
        bool zegarStal = false;
        pokazZPostepem(f, [&](TForm6& postep) {
            widziany = postep.isVisible() ? postep.StaticText1->text() : QString();
            zegarStal = QFileInfo::exists(czeka);
        });
        EXPECT_EQ(widziany, QStringLiteral("Przebudowa tabeli zleceń...\n256 z 700"));
        EXPECT_TRUE(zegarStal) << "the update's clock ran during the rebuild";
        EXPECT_FALSE(QFileInfo::exists(czeka)) << "the clock stands still after the rebuild";
        EXPECT_EQ(zlecen(), 700);
        EXPECT_EQ(tabele()->Bazad.field("SY").size(), 7);
        EXPECT_TRUE(msg::shownForTests().empty());
        EXPECT_TRUE(QFile::exists(file("bg1.sqlite")));
        for (int i = 0; i < 200 && !QFileInfo::exists(znacznik); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(QFileInfo::exists(znacznik));
        app().PytajPrzyZamknieciu = false;
        f.close();
    }
    qunsetenv(upd::kZmiennaZnacznika);
}

// A new version on trial whose work on the tables fails at start (here the
// renumbering of contributions' codes, refused by another tool's trigger)
// has not proven itself: once its box is answered it ends with code 1 and
// never gives its sign, so the update puts the old version back. Outside a
// trial the program goes on as it always has.
class FailedTableWork : public VersionOneStart, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FailedTableWork, EndsATrialWithoutItsSignAndLetsAnOrdinaryStartGoOn)
{
    const bool proba = GetParam();
    {
        Tabele t(dir.path());
        UtworzTabeleRach(t);
        UtworzTabeleKontrah(t);
        UtworzTabeleBazagl(t);
        t.Bazad.append();
        t.Bazad.field("ZS").setAsString("T");
        t.Bazad.field("SO").setAsInt(43); // an old contribution's code, renumbered at start
        t.Bazad.post();
    }
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {file("bazagl.sqlite"),
         QStringLiteral("CREATE TRIGGER obcy BEFORE UPDATE ON bazagl BEGIN SELECT RAISE(ABORT, 'audyt'); END;")});
    ASSERT_TRUE(sqlite.waitForFinished(60000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().constData();
    const QString znacznik = file("uruchomiony");
    if (proba)
        qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    {
        TForm1 f;
        ASSERT_FALSE(KodZakonczeniaStartu().has_value());
        f.show();
        ASSERT_EQ(msg::shownForTests().size(), 1u);
        EXPECT_TRUE(msg::shownForTests()[0].text.startsWith(QStringLiteral("Nie zmieniono kodów operacji składek ZUS")))
            << msg::shownForTests()[0].text.toStdString();
        if (proba) {
            EXPECT_EQ(KodZakonczeniaStartu(), 1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 30000));
            QTest::qWait(50);
            EXPECT_FALSE(QFileInfo::exists(znacznik)) << "a trial that failed its tables gave its sign";
        } else {
            QTest::qWait(50);
            EXPECT_FALSE(KodZakonczeniaStartu().has_value());
            EXPECT_TRUE(f.isVisible());
            app().PytajPrzyZamknieciu = false;
            f.close();
        }
    }
    qunsetenv(upd::kZmiennaZnacznika);
}

INSTANTIATE_TEST_SUITE_P(Start, FailedTableWork, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "trial" : "ordinary"; });

} // namespace
