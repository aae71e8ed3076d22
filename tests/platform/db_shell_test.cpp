// The table files stay open to the stock sqlite3 shell: it checks, counts
// and writes them, and whatever it changed is taken in at the next open,
// in the Polish order of the indexes. Files of the earlier layout, indexed
// by a collation of the program's own, are converted at open.
#include "db_fixture.h"

#include "platform/db/sqlite.h"

#include <QFile>

using namespace dbtest;

namespace {

class DbShell : public DbTest
{
protected:
    // Orders with Polish names, closed, ready for the shell.
    std::unique_ptr<db::Table> closedTable()
    {
        auto t = makeTable();
        for (const char* n : {"\xAF"
                              "aba",
                              "zebra", "\xA3ukasz", "lew", "cyna", "Ala"})
            add(*t, n);
        t->close();
        return t;
    }

    ShellResult run(const db::Table& t, const char* sql) const
    {
        auto r = shell(t.filePath(), QString::fromUtf8(sql));
        EXPECT_EQ(r.exitCode, 0) << sql << ": " << r.err.toStdString();
        return r;
    }
};

TEST_F(DbShell, ChecksCountsAndWritesWithTheStockShell)
{
    auto t = closedTable();
    EXPECT_EQ(run(*t, "PRAGMA integrity_check; SELECT count(*) FROM bazagl;").out.trimmed(), QStringLiteral("ok\n6"));
    run(*t,
        "UPDATE bazagl SET NA = 'Nowak' WHERE NA = 'lew'; DELETE FROM bazagl WHERE NA = 'zebra';"
        "INSERT INTO bazagl (NA, ID) VALUES ('Kowalski', '1');");
    EXPECT_EQ(run(*t, "PRAGMA integrity_check; SELECT count(*) FROM bazagl;").out.trimmed(), QStringLiteral("ok\n6"));
    EXPECT_EQ(run(*t, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE%';").out.trimmed(),
              QStringLiteral("0"));
}

// Rows inserted, changed and deleted by the shell: the next open sorts them
// in Polish as if the program had stored them, and leaves a file the shell
// still finds sound.
TEST_F(DbShell, RowsChangedByTheShellSortCorrectlyAtTheNextOpen)
{
    auto t = closedTable();
    run(*t,
        "UPDATE bazagl SET NA = '\xC4\x86ma' WHERE NA = 'lew';" // Ćma
        "DELETE FROM bazagl WHERE NA = 'zebra';"
        "INSERT INTO bazagl (NA, ID) VALUES ('\xC5\x9Bwit', '1'), ('ALB', '2'), (NULL, '3');" // świt
        "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'cyna';"); // a stale key
    t->open();
    t->setIndexName("nazw");
    EXPECT_EQ(names(*t),
              (std::vector<std::string>{"", "Ala", "ALB", "cyna", "\xC6ma", "\xA3ukasz", "\x9Cwit",
                                        "\xAF"
                                        "aba"}));
    // The program's own changes keep the keys as well.
    ASSERT_TRUE(t->locate("NA", {db::Value(std::string("Ala"))}));
    t->edit();
    t->field("NA").setAsString("\xBF\xF3\xB3w"); // żółw
    t->post();
    EXPECT_EQ(names(*t).back(), "\xBF\xF3\xB3w");
    t->close();
    EXPECT_EQ(run(*t, "PRAGMA integrity_check; SELECT count(*) FROM bazagl WHERE sk_NA IS NULL;").out.trimmed(),
              QStringLiteral("ok\n0"));
}

// A file of the earlier layout: indexes over PL_NOCASE. It opens with every
// row, sorts as before, and afterwards the shell can check and write it.
TEST_F(DbShell, CollationIndexesOfOlderFilesAreConverted)
{
    const QString path = folder() + QStringLiteral("/bazagl.sqlite");
    {
        db::Connection c = db::Connection::open(path, true);
        c.exec("CREATE TABLE bazagl (Nr INTEGER PRIMARY KEY AUTOINCREMENT, Nr_r INTEGER, ID VARCHAR(50), "
               "NA VARCHAR(70), \"TO\" VARCHAR(140), SO INTEGER, KO CURRENCY, SY VARCHAR(7), Data DATE, "
               "Czas TIME, Usuniety SMALLINT, Zapis VARCHAR(1))");
        c.exec("CREATE INDEX ix_rach ON bazagl (ID COLLATE PL_NOCASE, NA COLLATE PL_NOCASE)");
        c.exec("CREATE INDEX ix_nazw ON bazagl (NA COLLATE PL_NOCASE, ID COLLATE PL_NOCASE)");
        c.exec("CREATE INDEX ix_Nr_r ON bazagl (Nr_r, NA COLLATE PL_NOCASE, ID COLLATE PL_NOCASE)");
        c.exec("INSERT INTO bazagl (Nr_r, NA, ID) VALUES (2, '\xC5\xBB"
               "aba', 'b'), (1, 'zebra', 'a'), "
               "(1, '\xC5\x81ukasz', 'c'), (2, 'lew', 'd'), (1, 'Ala', 'e')");
        c.exec("PRAGMA application_id=1465009999");
        c.exec("PRAGMA user_version=1");
    }
    ASSERT_NE(shell(path, QStringLiteral("PRAGMA integrity_check;")).exitCode, 0) << "the shell cannot read it yet";
    db::Table t(folder(), "bazagl");
    t.open();
    EXPECT_EQ(t.fieldCount(), 12);
    t.setIndexName("nazw");
    EXPECT_EQ(names(t),
              (std::vector<std::string>{"Ala", "lew", "\xA3ukasz", "zebra",
                                        "\xAF"
                                        "aba"}));
    t.setIndexName("Nr_r");
    EXPECT_EQ(names(t),
              (std::vector<std::string>{"Ala", "\xA3ukasz", "zebra", "lew",
                                        "\xAF"
                                        "aba"}));
    t.setIndexName("rach");
    EXPECT_EQ(t.recordCount(), 5);
    t.close();
    const auto r = shell(path,
                         QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM bazagl;"
                                        "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%PL_NOCASE%';"
                                        "DELETE FROM bazagl WHERE NA = 'lew'; SELECT count(*) FROM bazagl;"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("ok\n5\n0\n4"));
}

} // namespace
