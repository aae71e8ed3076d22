// Values another tool wrote into the tables that no amount or key can hold:
// the main window still starts, paints, sorts and sums, and the cell says
// what is wrong with it.
#include "core/app_state.h"
#include "core/tables.h"
#include "main_window_fixture.h"
#include "platform/codepage.h"
#include "platform/db/sqlite.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct StoredCase
{
    // Becomes the generated test's suffix.
    const char* name;
    // The bazagl column overwritten, only in Bielski's row.
    const char* column;
    // As the sqlite3 shell would write it: a REAL or decimal text in złoty,
    // a whole INTEGER in the program's ten-thousandths.
    const char* sqlValue;
    const char* shown; // the KO cell of the row, Windows-1250
};

class StoredValues : public mwtest::ProgramFolder, public ::testing::WithParamInterface<StoredCase>
{
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        // Stops the setup if the base fixture already failed fatally.
        if (HasFatalFailure())
            return;
        {
            // Kept in a block so Tabele is gone before the file is removed and the database
            // reopened directly.
            Tabele t(dir.path());
            UtworzTabeleRach(t);
            UtworzTabeleBazagl(t);
            UtworzTabeleKontrah(t);
            t.Rachunki.append();
            t.Rachunki.field("Nr_rach").setAsString("61 1090 1014 0000 0712 1981 2874");
            t.Rachunki.field("Zapis").setAsString("T");
            t.Rachunki.post();
            for (const char* na : {"Adamski", "Bielski", "Cichy"}) {
                t.Bazad.append();
                t.Bazad.field("NA").setAsString(na);
                // Every order points to the one account, number 1.
                t.Bazad.field("Nr_r").setAsInt(1);
                t.Bazad.field("KO").setAsAmount(Amount::fromGrosze(1234));
                t.Bazad.post();
            }
        }
        // The counterparties are filled again from the orders at start.
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("kontrah.sqlite"))));
        const auto c = db::Connection::open(dir.filePath(QStringLiteral("bazagl.sqlite")), false);
        // Column and value are pasted into raw SQL, so the value lands exactly as the sqlite3
        // shell would store it, without the program's own conversion; only Bielski's row changes.
        c.exec(std::string("UPDATE bazagl SET ") + GetParam().column + " = " + GetParam().sqlValue
               + " WHERE NA = 'Bielski'");
    }
};

TEST_P(StoredValues, StartUpAndPaintingSurviveAndTheCellShowsTheError)
{
    const auto& c = GetParam();
    app().PierwszePokazanie = false;
    TForm1 f;
    ASSERT_FALSE(KodZakonczeniaStartu().has_value());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // grab() renders the window; a non-null pixmap shows painting got through the broken value.
    EXPECT_FALSE(f.grab().isNull());

    QAbstractItemModel* m = f.siatka()->model();
    int ko = -1;
    // The amount column is found by its Kwota header rather than a fixed position.
    for (int k = 0; k < m->columnCount(); ++k)
        if (m->headerData(k, Qt::Horizontal).toString() == QStringLiteral("Kwota"))
            ko = k;
    ASSERT_GE(ko, 0);
    ASSERT_EQ(m->rowCount(), 3);
    // "nazw" orders by name: Bielski is the second row.
    EXPECT_EQ(cp::w(m->index(1, ko).data().toString()), c.shown);
    // Adamski's untouched row still shows the amount written in SetUp.
    EXPECT_EQ(cp::w(m->index(0, ko).data().toString()), "12,34 z\xB3");

    // Every row goes by in the grid, in each order the user can choose.
    for (int r = 0; r < 3; ++r) {
        // Making each row current in turn paints around every row, the broken one included.
        f.siatka()->setCurrentIndex(m->index(r, ko));
        EXPECT_FALSE(f.grab().isNull());
    }
    // Reordering by account number repaints in the order the Nr_r cases disturb.
    tabele()->Bazad.setIndexName("Nr_r");
    EXPECT_FALSE(f.grab().isNull());
    // The counterparties are rebuilt from all three orders despite the broken one.
    EXPECT_EQ(tabele()->kontrah.recordCount(), 3);
    // No message box: the problem is reported only in the cell.
    EXPECT_TRUE(msg::shownForTests().empty());
}

// KO in ten-thousandths: 99999999999999900 / 10000 = 9999999999999.99, the largest value still
// shown, while 99999999999999901 and the złoty value 10000000000000.5 exceed it and show the
// error, as do huge and infinite reals; a bad Nr_r leaves the amount unchanged.
INSTANTIATE_TEST_SUITE_P(Table, StoredValues,
                         ::testing::Values(StoredCase{"RealHuge", "KO", "1e300",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"RealHugeNegative", "KO", "-1e300",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"RealInfinity", "KO", "9e999",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"RealMinusInfinity", "KO", "-9e999",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"RealBeyondTheLargest", "KO", "10000000000000.5",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"IntegerLowest", "KO", "-9223372036854775808",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"IntegerHighest", "KO", "9223372036854775807",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"IntegerJustBeyond", "KO", "99999999999999901",
                                                      "b\xB3\xEA"
                                                      "dna kwota"},
                                           StoredCase{"IntegerLargest", "KO", "99999999999999900",
                                                      "9\xA0"
                                                      "999\xA0"
                                                      "999\xA0"
                                                      "999\xA0"
                                                      "999,99 z\xB3"},
                                           StoredCase{"RealInZloty", "KO", "12.5", "12,50 z\xB3"},
                                           StoredCase{"WholeRealInZloty", "KO", "12.0", "12,00 z\xB3"},
                                           StoredCase{"TextInZloty", "KO", "'7,5'", "7,50 z\xB3"},
                                           StoredCase{"OwnAccountRealHuge", "Nr_r", "1e30", "12,34 z\xB3"},
                                           StoredCase{"OwnAccountRealNegativeHuge", "Nr_r", "-1e30", "12,34 z\xB3"},
                                           StoredCase{"OwnAccountIntegerHighest", "Nr_r", "9223372036854775807",
                                                      "12,34 z\xB3"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
