// The main window's creation opens the tables from the program folder and
// decides whether start-up goes on; its first showing and close question.
#include "core/app_state.h"
#include "core/table_layouts.h"
#include "core/tables.h"
#include "main_window_fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "update/self_update.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

using StartupWindow = mwtest::ProgramFolder;

TEST_F(StartupWindow, EmptyFolderGetsItsTablesAndStartUpGoesOn)
{
    TForm1 f;
    EXPECT_FALSE(KodZakonczeniaStartu().has_value());
    ASSERT_NE(tabele(), nullptr);
    EXPECT_TRUE(tabele()->Bazad.isOpen());
    EXPECT_EQ(tabele()->Bazad.indexName(), "nazw");
    EXPECT_TRUE(app().KonwertujWersje1);
    for (const char* n : {"bazagl.sqlite", "rach.sqlite", "kontrah.sqlite"})
        EXPECT_TRUE(QFile::exists(file(n))) << n;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Portalo off-line"));
    EXPECT_TRUE(msg::shownForTests().empty());
}

TEST_F(StartupWindow, TableHeldByAnotherCopyEndsStartUpAndTouchesNothing)
{
    {
        Tabele t(dir.path());
        UtworzTabeleBazagl(t);
        t.Bazad.append();
        t.Bazad.field("NA").setAsString("KEEP");
        t.Bazad.post();
    }
    db::Table other(dir.path(), "bazagl");
    other.open();
    const QByteArray before = hashOf(file("bazagl.sqlite"));
    {
        TForm1 f;
        ASSERT_TRUE(KodZakonczeniaStartu().has_value());
        EXPECT_EQ(*KodZakonczeniaStartu(), 1);
        EXPECT_EQ(tabele(), nullptr);
    }
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_TRUE(msg::shownForTests()[0].text.contains(QStringLiteral("bazagl.sqlite")));
    EXPECT_EQ(hashOf(file("bazagl.sqlite")), before);
}

TEST_F(StartupWindow, DamagedAccountsAreMovedAsideWithAWarningAndStartUpGoesOn)
{
    {
        QFile f(file("rach.sqlite"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table at all");
    }
    TForm1 f;
    EXPECT_FALSE(KodZakonczeniaStartu().has_value());
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Warning);
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("rach.sqlite.uszkodzony-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a table at all"));
}

// A table a newer version of the program made: the user is told so, the
// program ends without a window, and the file stays byte for byte as it
// was, nothing moved aside in its place.
class NewerTableAtStart : public StartupWindow, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NewerTableAtStart, IsRefusedWithItsMessageAndLeftAsItWas)
{
    {
        Tabele t(dir.path());
        ASSERT_EQ(OtworzTabele(t, [](const std::string&) {}).stan, WynikOtwarcia::Stan::Otwarte);
        t.Bazad.append();
        t.Bazad.field("NA").setAsString("Nowak");
        t.Bazad.post();
    }
    const QString nazwa = QString::fromLatin1(GetParam());
    ASSERT_TRUE(layouttest::NadajUklad(dir.filePath(nazwa), 2));
    const QByteArray before = hashOf(dir.filePath(nazwa));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    {
        TForm1 f;
        ASSERT_TRUE(KodZakonczeniaStartu().has_value());
        EXPECT_EQ(*KodZakonczeniaStartu(), 1);
        EXPECT_EQ(tabele(), nullptr) << "the program would go on with its tables";
    }
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_EQ(
        msg::shownForTests()[0].text,
        QStringLiteral("Tabela %1 została zapisana przez nowszą wersję programu Portalo off-line; ta wersja nie "
                       "zna jej układu i nie może z niej korzystać.\nTabela pozostaje bez zmian. Program zostanie "
                       "zamknięty.")
            .arg(nazwa));
    EXPECT_EQ(hashOf(dir.filePath(nazwa)), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
}

INSTANTIATE_TEST_SUITE_P(Tables, NewerTableAtStart, ::testing::Values("bazagl.sqlite", "rach.sqlite", "kontrah.sqlite"),
                         [](const auto& p) {
                             const std::string n = p.param;
                             return n.substr(0, n.find('.'));
                         });

// With orders in the folder, the main window's creation only holds them:
// the grid shows nothing of them until the splash has read them (or, when
// nothing did, the first showing). An order another tool left with a wrong
// sort key is still shown in its place, and nobody else can open the orders
// in between.
TEST_F(StartupWindow, OrdersAreReadUnderTheSplashInTheirRightOrder)
{
    for (const bool przezPokazanie : {false, true}) {
        SCOPED_TRACE(przezPokazanie ? "first showing" : "splash");
        ResetujStartDlaTestow();
        resetAppStateForTests();
        QFile::remove(file("bazagl.sqlite"));
        {
            Tabele t(dir.path());
            ASSERT_EQ(OtworzTabele(t, [](const std::string&) {}).stan, WynikOtwarcia::Stan::Otwarte);
            for (const char* na : {"Zawada", "adamczyk", "\xA3uk", "Bury"}) {
                t.Bazad.append();
                t.Bazad.field("NA").setAsString(na);
                t.Bazad.post();
            }
        }
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"),
                    {file("bazagl.sqlite"), QStringLiteral("UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'Zawada';")});
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0);

        TForm1 f;
        ASSERT_FALSE(KodZakonczeniaStartu().has_value());
        ASSERT_NE(tabele(), nullptr);
        EXPECT_TRUE(tabele()->Bazad.isHeld());
        EXPECT_EQ(f.siatka()->model()->rowCount(), 0);
        db::Table other(dir.path(), "bazagl");
        EXPECT_THROW(other.open(), db::OpenError);
        if (przezPokazanie)
            f.show();
        else
            EXPECT_TRUE(f.DokonczOtwarcieTabel());
        ASSERT_TRUE(tabele()->Bazad.isOpen());
        QAbstractItemModel* m = f.siatka()->model();
        ASSERT_EQ(m->rowCount(), 4);
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, 1).data().toString();
        EXPECT_EQ(shown,
                  (QStringList{QStringLiteral("adamczyk"), QStringLiteral("Bury"), QStringLiteral("Łuk"),
                               QStringLiteral("Zawada")}));
        EXPECT_EQ(f.siatka()->currentIndex().row(), 0);
        EXPECT_TRUE(msg::shownForTests().empty());
        f.hide();
    }
}

// Orders of the layout before D3 and RF: the grid is bound while they are
// held and gets the new columns from the upgrade under the splash, so
// "Referencje własne" shows what is stored in it.
TEST_F(StartupWindow, OrdersOfTheOlderLayoutShowTheirNewColumnInTheGrid)
{
    {
        std::vector<db::FieldDef> pola = PolaBazagl();
        pola.erase(std::remove_if(pola.begin(), pola.end(),
                                  [](const db::FieldDef& d) { return d.name == "D3" || d.name == "RF"; }),
                   pola.end());
        db::Table stara(dir.path(), "bazagl");
        stara.setDefinitions(pola, IndeksyBazagl());
        stara.create();
        stara.append();
        stara.field("NA").setAsString("Nowak");
        stara.post();
    }
    TForm1 f;
    ASSERT_TRUE(f.DokonczOtwarcieTabel());
    db::Table& b = tabele()->Bazad;
    ASSERT_TRUE(b.findField("RF").has_value());
    b.first();
    b.edit();
    b.field("RF").setAsString("FV/7");
    b.post();
    const int kolumna = f.siatka()->columnOfField("RF");
    ASSERT_GE(kolumna, 0);
    EXPECT_EQ(f.siatka()->model()->index(0, kolumna).data().toString(), QStringLiteral("FV/7"));
}

// A new version on trial tells the update script it has come up only once
// its tables are open and upgraded and its window is up: a version that fails
// on the way is never taken for a good one.
TEST_F(StartupWindow, NewVersionOnTrialSignalsOnlyOnceItsTablesAreUpgradedAndItsWindowIsUp)
{
    {
        Tabele t(dir.path());
        UtworzTabeleBazagl(t);
        t.Bazad.append();
        t.Bazad.field("ZS").setAsString("T");
        t.Bazad.field("SO").setAsInt(43);
        t.Bazad.post();
    }
    const QString znacznik = file("uruchomiony");
    qputenv(upd::kZmiennaZnacznika, QFile::encodeName(znacznik));
    {
        TForm1 f;
        ASSERT_TRUE(f.DokonczOtwarcieTabel());
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFileInfo::exists(znacznik)) << "signalled before the tables were upgraded";
        f.show();
        EXPECT_EQ(tabele()->Bazad.field("SO").asInt(), 340);
        for (int i = 0; i < 200 && !QFileInfo::exists(znacznik); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(QFileInfo::exists(znacznik));
        f.hide();
    }
    qunsetenv(upd::kZmiennaZnacznika);
}

struct ShowCase
{
    const char* name;
    QDate today;
    bool pa;
    bool nrb;
};

class FirstShowing : public StartupWindow, public ::testing::WithParamInterface<ShowCase>
{
};

TEST_P(FirstShowing, DecidesTheAccountRuleOnceAndThenAsksBeforeClosing)
{
    const auto& c = GetParam();
    clk::setForTests(QDateTime(c.today, QTime(12, 0)));
    app().OpcjaPA = c.pa;
    TForm1 f;
    EXPECT_FALSE(app().PytajPrzyZamknieciu); // nothing is asked during start-up
    f.show();
    EXPECT_FALSE(app().PierwszePokazanie);
    EXPECT_EQ(app().WymaganyNRB, c.nrb);
    EXPECT_TRUE(app().PytajPrzyZamknieciu);

    // No keeps the program open; Yes closes it.
    msg::scriptForTests({msg::No, msg::Yes});
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(cp::w(msg::shownForTests()[0].text), "Czy chcesz zamkn\xB9\xE6 program \"Portalo off-line\"?");
    EXPECT_TRUE(f.close());
}

INSTANTIATE_TEST_SUITE_P(Dates, FirstShowing,
                         ::testing::Values(ShowCase{"beforeNrb", QDate(2004, 6, 30), false, false},
                                           ShowCase{"nrbFromJuly", QDate(2004, 7, 1), false, true},
                                           ShowCase{"variantPa", QDate(2026, 12, 12), true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
