// The table files stay open to the stock sqlite3 shell: it checks, counts
// and writes them, and whatever it changed is taken in at the next open,
// in the Polish order of the indexes. Files of the earlier layout, indexed
// by a collation of the program's own, are converted at open.
#include "db_fixture.h"

#include "platform/db/collation.h"
#include "platform/db/sqlite.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <optional>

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

// The check of the stored sort keys put off at the open: the view sorts by
// what the file holds until checkSortKeys() mends the rows and rebuilds
// it, telling the grids; a second check, or one on a clean file, does nothing.
TEST_F(DbShell, DeferredSortKeyCheckMendsTheRowsAndTheViewLater)
{
    auto t = closedTable();
    run(*t, "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew';"); // sorts first until mended
    t->setIndexName("nazw");
    t->deferSortKeyCheck();
    t->open();
    ASSERT_EQ(names(*t).front(), "lew");
    int resets = 0;
    const auto sub = t->onViewReset([&] { ++resets; });
    t->checkSortKeys();
    EXPECT_EQ(resets, 1);
    const auto mended = names(*t);
    EXPECT_NE(mended.front(), "lew");
    EXPECT_TRUE(std::is_sorted(mended.begin(), mended.end(), [](const std::string& a, const std::string& b) {
        return db::plSortKey(a) < db::plSortKey(b);
    }));
    t->checkSortKeys();
    EXPECT_EQ(resets, 1) << "checked once";
    t->close();
    EXPECT_EQ(run(*t, "SELECT count(*) FROM bazagl WHERE sk_NA = x'00';").out.trimmed(), QStringLiteral("0"));
    // Not deferred: the next open checks at once, as always.
    run(*t, "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'cyna';");
    t->open();
    EXPECT_NE(names(*t).front(), "cyna");
}

// The program's start: the file held, the view read later, the keys checked
// after that. What is finally shown is what a plain open of the mended file
// shows, in every order.
TEST_F(DbShell, HeldFileReadLaterAndCheckedLastShowsTheOrderOfAFullReload)
{
    for (const char* index : {"nazw", "rach", "Nr_r", ""}) {
        SCOPED_TRACE(index);
        auto t = closedTable();
        run(*t,
            "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew';"
            "UPDATE bazagl SET sk_NA = x'FFFF' WHERE NA = 'Ala';"
            "INSERT INTO bazagl (NA, ID) VALUES ('\xC5\x9Bwit', '1'), ('bez', NULL);");
        t->setIndexName(index);
        t->deferSortKeyCheck();
        t->hold();
        t->open();
        t->checkSortKeys();
        const auto shown = names(*t);
        t->close();
        db::Table fresh(folder(), "bazagl");
        fresh.setIndexName(index);
        fresh.open();
        EXPECT_EQ(shown, names(fresh));
        EXPECT_EQ(shown.size(), 8u);
        fresh.close();
        QFile::remove(t->filePath());
    }
}

// The check of every row's sort keys is skipped only when nothing has
// written to the file since the last one: the program's own changes keep
// the keys right; anything another tool commits (even in WAL mode, or to the
// program's note of the check itself) brings the check back.
TEST_F(DbShell, SortKeysAreCheckedAgainOnlyAfterAnotherToolWrote)
{
    struct Case
    {
        const char* name;
        const char* shellSql; // nullptr: the program itself changes a row
        bool checked;
        bool deferred;
    };
    const Case cases[] = {
        {"openedAgain", "", false, false},
        {"ownChanges", nullptr, false, false},
        {"ownChangesDeferred", nullptr, false, true},
        {"shellUpdate", "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew';", true, false},
        {"shellUpdateDeferred", "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew';", true, true},
        {"shellInWalMode", "PRAGMA journal_mode=WAL; UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew';", true, false},
        {"shellRewritesEveryTable",
         "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew'; UPDATE wirgo_keys_checked SET counter = counter;", true,
         false},
        {"shellDropsTheNote", "UPDATE bazagl SET sk_NA = x'00' WHERE NA = 'lew'; DROP TABLE wirgo_keys_checked;", true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = closedTable();
        t->open(); // the first open checks and notes it
        t->close();
        if (!c.shellSql) {
            t->open();
            ASSERT_TRUE(t->locate("NA", {db::Value(std::string("lew"))}));
            t->edit();
            t->field("NA").setAsString("Baran");
            t->post();
            t->close();
        } else if (*c.shellSql) {
            run(*t, c.shellSql);
        }
        const int before = db::sortKeyChecksForTests();
        t->setIndexName("nazw");
        if (c.deferred)
            t->deferSortKeyCheck();
        t->open();
        t->checkSortKeys();
        EXPECT_EQ(db::sortKeyChecksForTests() - before, c.checked ? 1 : 0);
        const auto shown = names(*t);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
            return db::plSortKey(a) < db::plSortKey(b);
        }));
        EXPECT_EQ(shown.size(), 6u);
        t->close();
        // A change the next open must see.
        EXPECT_EQ(run(*t, "SELECT count(*) FROM bazagl WHERE sk_NA = x'00';").out.trimmed(), QStringLiteral("0"));
        QFile::remove(t->filePath());
    }
}

// The note is made when the table is let go: a file left as a crash leaves
// it (here copied while still open) is checked whole at its next open.
TEST_F(DbShell, AFileLeftWithoutClosingIsCheckedWholeAgain)
{
    auto t = closedTable();
    t->open();
    t->close(); // checked and noted
    t->open(); // nothing to check
    const QString left = folder() + QStringLiteral("/left.sqlite");
    ASSERT_TRUE(QFile::copy(t->filePath(), left));
    t->close();
    ASSERT_TRUE(QFile::remove(t->filePath()));
    ASSERT_TRUE(QFile::rename(left, t->filePath()));
    const int before = db::sortKeyChecksForTests();
    t->open();
    EXPECT_EQ(db::sortKeyChecksForTests() - before, 1);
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

// Amounts written by the shell read as the user meant them: a REAL or
// decimal text is in złoty, a whole INTEGER is the program's own
// ten-thousandths. The filter compares every form on the program's scale.
struct OutsideAmount
{
    const char* name;
    const char* value; // SQL literal the shell writes
    std::optional<int64_t> units; // as read; nullopt: no value
    bool invalid = false;
};

class DbShellAmount : public DbShell, public ::testing::WithParamInterface<OutsideAmount>
{
};

TEST_P(DbShellAmount, ReadsAndFiltersAsTheUserMeantIt)
{
    auto t = closedTable();
    const OutsideAmount& c = GetParam();
    run(*t, ("UPDATE bazagl SET KO = " + std::string(c.value) + " WHERE NA = 'lew';").c_str());
    t->open();
    ASSERT_TRUE(t->locate("NA", {db::Value(std::string("lew"))}));
    const db::Value v = t->field("KO").value();
    if (!c.units && !c.invalid) {
        EXPECT_TRUE(db::isNull(v));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<Amount>(v));
    const Amount a = std::get<Amount>(v);
    if (c.invalid) {
        EXPECT_FALSE(a.isValid());
        return;
    }
    EXPECT_EQ(a.units(), *c.units);
    // Found by the filter by the amount as shown; the other rows hold 1,00.
    const int64_t u = *c.units < 0 ? -*c.units : *c.units;
    char literal[64];
    std::snprintf(literal, sizeof literal, "%s%lld.%04lld", *c.units < 0 ? "-" : "", static_cast<long long>(u / 10000),
                  static_cast<long long>(u % 10000));
    t->setFilter(std::string("KO = ") + literal);
    t->setFiltered(true);
    EXPECT_EQ(names(*t), std::vector<std::string>{"lew"}) << literal;
    t->setFilter("KO > 1");
    EXPECT_EQ(names(*t).size(), *c.units > 10000 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Values, DbShellAmount,
                         ::testing::Values(OutsideAmount{"WholeReal", "12.0", 120000},
                                           OutsideAmount{"FractionReal", "12.5", 125000},
                                           OutsideAmount{"NegativeReal", "-3.25", -32500},
                                           OutsideAmount{"TextWithDot", "'12.50'", 125000},
                                           OutsideAmount{"TextWithComma", "'7,5'", 75000},
                                           OutsideAmount{"IntegerIsTenThousandths", "120000", 120000},
                                           OutsideAmount{"TextThatIsNoNumber", "'abc'", std::nullopt},
                                           OutsideAmount{"RealBeyondRange", "1e300", std::nullopt, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// Files of the earlier layout declare amounts CURRENCY (numeric affinity).
// They are converted at open: amounts, row keys, the key counter and the
// indexes stay, and afterwards the shell's 12.0 is 12 złoty.
TEST_F(DbShell, AmountColumnsOfOlderFilesAreConverted)
{
    const QString path = folder() + QStringLiteral("/bazagl.sqlite");
    {
        db::Connection c = db::Connection::open(path, true);
        c.exec("CREATE TABLE \"bazagl\" (\"Nr\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Nr_r\" INTEGER, \"ID\" "
               "VARCHAR(50), \"NA\" VARCHAR(70), \"TO\" VARCHAR(140), \"SO\" INTEGER, \"KO\" CURRENCY, \"SY\" "
               "VARCHAR(7), \"Data\" DATE, \"Czas\" TIME, \"Usuniety\" SMALLINT, \"Zapis\" VARCHAR(1), \"sk_ID\" "
               "BLOB, \"sk_NA\" BLOB)");
        c.exec("CREATE INDEX ix_nazw ON bazagl (sk_NA, sk_ID)");
        c.exec("INSERT INTO bazagl (NA, KO) VALUES ('a', 12345), ('b', 10000), ('c', -5), ('d', NULL), ('e', 7)");
        c.exec("DELETE FROM bazagl WHERE NA = 'e'"); // the counter stays at 5
        c.exec("PRAGMA application_id=1465009999");
        c.exec("PRAGMA user_version=1");
    }
    db::Table t(folder(), "bazagl");
    t.open();
    EXPECT_EQ(t.recordCount(), 4);
    t.setIndexName("nazw");
    std::vector<std::pair<int64_t, std::optional<int64_t>>> rows;
    t.scan(1, [&](const db::Row& r) {
        rows.emplace_back(r.key(), r.isNull("KO") ? std::nullopt : std::optional(r.asAmount("KO").units()));
        return true;
    });
    EXPECT_EQ(
        rows,
        (std::vector<std::pair<int64_t, std::optional<int64_t>>>{{1, 12345}, {2, 10000}, {3, -5}, {4, std::nullopt}}));
    add(t, "f");
    EXPECT_EQ(t.bookmark(), 6) << "a deleted row key is not given again";
    t.close();
    EXPECT_EQ(run(t,
                  "PRAGMA integrity_check; SELECT type FROM pragma_table_info('bazagl') WHERE name = 'KO';"
                  "SELECT count(*) FROM sqlite_master WHERE name = 'ix_nazw';"
                  "UPDATE bazagl SET KO = 12.0 WHERE NA = 'a'; SELECT typeof(KO) FROM bazagl WHERE NA = 'a';")
                  .out.trimmed(),
              QStringLiteral("ok\nCURRENCY BLOB\n1\nreal"));
    t.open();
    ASSERT_TRUE(t.locate("NA", {db::Value(std::string("a"))}));
    EXPECT_EQ(t.field("KO").asAmount().units(), 120000);
}

} // namespace
