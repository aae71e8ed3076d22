// Opening the three tables at start: creation of missing ones, repair of
// indexes, and the promise that no data file is ever destroyed.
#include "core/tables.h"

#include "table_layouts.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The sqlite3 shell, our independent look at the files.
QString shell(const QString& file, const QString& sql)
{
    // Runs the stock sqlite3 shell in batch mode on one file, waits up to 30 seconds and returns
    // its standard output trimmed; rows of several results come back joined by newlines (as in
    // "ok\n3"), and anything written to standard error is dropped, so a failing statement gives an
    // empty string.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// SHA-256 of the whole file, used to prove a file kept every byte; a file that cannot be opened
// gives an empty array.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Each test gets its own temporary folder, made the program folder before any table is opened, so
// tests never see each other's files.
class TablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        paths::setProgramFolder(dir.path());
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Clears the notices first, so after the call they hold only the messages of this one open;
    // the callback is how OtworzTabele reports what it repaired.
    WynikOtwarcia open(Tabele& t)
    {
        notices.clear();
        return OtworzTabele(t, [this](const std::string& s) { notices.push_back(s); });
    }

    // Appends one order with fixed ID, D3, Zapis and Nr_r values, so the refill test can check
    // that these fields are carried into the counterparties rebuilt from the orders.
    void addOrder(Tabele& t, const char* na, const char* sy, const char* rf)
    {
        t.Bazad.append();
        t.Bazad.field("NA").setAsString(na);
        t.Bazad.field("ID").setAsString("12345");
        t.Bazad.field("SY").setAsString(sy);
        t.Bazad.field("RF").setAsString(rf);
        t.Bazad.field("D3").setAsString("D3VAL");
        t.Bazad.field("Zapis").setAsString("T");
        t.Bazad.field("Nr_r").setAsInt(4);
        t.Bazad.post();
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    std::vector<std::string> notices;
};

TEST_F(TablesTest, EmptyFolderCreatesTheThreeTablesWithTheirLayouts)
{
    Tabele t(dir.path());
    const auto w = open(t);
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
    // A folder with neither orders nor accounts asks for the first generation's conversion.
    EXPECT_TRUE(w.KonwertujWersje1);
    EXPECT_EQ(t.kontrah.recordCount(), 0);
    EXPECT_EQ(t.Bazad.indexName(), "nazw");
    EXPECT_EQ(t.kontrah.indexName(), "nazw");
    // The three tables are closed before the shell reads the files, so the program no longer holds
    // them.
    t.Bazad.close();
    t.Rachunki.close();
    t.kontrah.close();

    // Field names, declared types and sizes, in order, as the shell sees them.
    EXPECT_EQ(shell(file("bazagl.sqlite"),
                    QStringLiteral("select group_concat(name||' '||type, ',') from "
                                   "pragma_table_info('bazagl')")),
              QStringLiteral("Nr INTEGER,Nr_r INTEGER,ID VARCHAR(50),NA VARCHAR(70),UL VARCHAR(35),PT VARCHAR(35),"
                             "TO VARCHAR(140),SO INTEGER,KO CURRENCY BLOB,PA VARCHAR(16),DK VARCHAR(30),ZS VARCHAR(1),"
                             "TD VARCHAR(1),ND VARCHAR(14),NP VARCHAR(10),TW VARCHAR(1),D1 VARCHAR(6),D2 VARCHAR(2),"
                             "OK VARCHAR(7),SY VARCHAR(7),Data DATE,Czas TIME,Usuniety SMALLINT,Zapis VARCHAR(1),"
                             "D3 VARCHAR(15),RF VARCHAR(35),sk_ID BLOB,sk_NA BLOB,sk_UL BLOB,sk_PT BLOB"));
    // The accounts table has its own sort key column only for the account number.
    EXPECT_EQ(shell(file("rach.sqlite"),
                    QStringLiteral("select group_concat(name||' '||type, ',') from "
                                   "pragma_table_info('rach')")),
              QStringLiteral("Nr_r INTEGER,Nr_rach VARCHAR(50),Opis VARCHAR(140),Zapis VARCHAR(1),PA VARCHAR(16),"
                             "SO INTEGER,DomyslOper INTEGER,RF VARCHAR(35),sk_Nr_rach BLOB"));
    // Unlike the orders, the counterparties' SY holds 6 characters, not 7; the refill test depends
    // on this difference.
    EXPECT_EQ(shell(file("kontrah.sqlite"),
                    QStringLiteral("select group_concat(name||' '||type, ',') from "
                                   "pragma_table_info('kontrah')")),
              QStringLiteral("Nr INTEGER,ID VARCHAR(50),NA VARCHAR(70),UL VARCHAR(35),PT VARCHAR(35),TO VARCHAR(140),"
                             "SO INTEGER,KO CURRENCY BLOB,PA VARCHAR(16),DK VARCHAR(30),ZS VARCHAR(1),TD VARCHAR(1),"
                             "ND VARCHAR(14),NP VARCHAR(10),TW VARCHAR(1),D1 VARCHAR(6),D2 VARCHAR(2),D3 VARCHAR(15),"
                             "OK VARCHAR(7),SY VARCHAR(6),sk_ID BLOB,sk_NA BLOB,sk_UL BLOB,sk_PT BLOB"));
    // Secondary indexes with their key columns: the Polish order of text
    // fields comes from their stored sort keys (sk_...).
    const QString idx = shell(file("bazagl.sqlite"),
                              QStringLiteral("select group_concat(c, ' ') from (select (select group_concat(name, ';') "
                                             "from pragma_index_info(m.name)) as c from sqlite_master m where "
                                             "type='index' and sql is not null order by c)"));
    // Each index gives its columns joined by ';', and the indexes are sorted by that list and
    // joined by spaces: (Nr_r, sk_NA, sk_ID), (sk_ID, sk_NA), (sk_NA, sk_ID) and (sk_PT, sk_UL,
    // sk_NA); "sql is not null" leaves out the indexes SQLite makes on its own.
    EXPECT_EQ(idx, QStringLiteral("Nr_r;sk_NA;sk_ID sk_ID;sk_NA sk_NA;sk_ID sk_PT;sk_UL;sk_NA"));
    const QString ridx = shell(file("rach.sqlite"),
                               QStringLiteral("select group_concat(name, ';') from "
                                              "pragma_index_info((select name from sqlite_master "
                                              "where type='index' and sql is not null))"));
    // The subquery expects exactly one declared index on the accounts table, keyed on the sort key
    // of the account number and then Nr_r.
    EXPECT_EQ(ridx, QStringLiteral("sk_Nr_rach;Nr_r"));
}

TEST_F(TablesTest, MissingCounterpartiesAreRefilledOnePerOrder)
{
    {
        // The inner scope closes the tables when its Tabele is destroyed, before the
        // counterparties file is removed.
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        addOrder(t, "KOWALSKI JAN", "PIT-37X", "ref1");
        addOrder(t, "KOWALSKI JAN", "VAT-7", "ref2");
        addOrder(t, "NOWAK", "", "");
    }
    ASSERT_TRUE(QFile::remove(file("kontrah.sqlite")));
    Tabele t(dir.path());
    const auto w = open(t);
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte);
    EXPECT_FALSE(w.KonwertujWersje1); // orders and accounts were there
    ASSERT_EQ(t.kontrah.recordCount(), 3); // duplicates are not merged
    // With no index name the cursor no longer follows the name order, so first() reaches the first
    // order added.
    t.kontrah.setIndexName("");
    t.kontrah.first();
    EXPECT_EQ(t.kontrah.field("NA").asString(), "KOWALSKI JAN");
    EXPECT_EQ(t.kontrah.field("SY").asString(), "PIT-37"); // 7 characters become the first 6
    EXPECT_EQ(t.kontrah.field("D3").asString(), "D3VAL");
    EXPECT_EQ(t.kontrah.field("ID").asString(), "12345");
}

// One table of the three: the file the shell works on, a pointer to the matching member of Tabele,
// the index the table must open on, and every index that must be selectable afterwards.
struct DroppedIndexCase
{
    const char* name;
    const char* file;
    // A pointer to member lets one test body reach each table through t.*c.table.
    db::Table Tabele::*table;
    std::string current;
    std::vector<std::string> indexes;
};

class DroppedIndexes : public TablesTest, public ::testing::WithParamInterface<DroppedIndexCase>
{
};

// Every secondary index dropped with the stock shell: the next start adds
// them again, keeps the rows and opens on the table's current index.
TEST_P(DroppedIndexes, AreAddedAgainAndRowsStay)
{
    const auto& c = GetParam();
    {
        // One row goes into each table, so the row count after the repair shows the rows survived
        // in whichever table is dropped.
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        addOrder(t, "A", "", "");
        t.Rachunki.append();
        t.Rachunki.field("Nr_rach").setAsString("12345");
        t.Rachunki.post();
        t.kontrah.append();
        t.kontrah.field("NA").setAsString("K");
        t.kontrah.post();
    }
    const QString f = file(c.file);
    // The shell builds the statement itself, one quoted "drop index" per declared index joined by
    // ';', which the next call then runs.
    const QString drops = shell(f,
                                QStringLiteral("select group_concat('drop index \"'||name||'\"', "
                                               "';') from sqlite_master where type='index' "
                                               "and sql is not null"));
    // Without any index to drop the test would prove nothing.
    ASSERT_FALSE(drops.isEmpty());
    shell(f, drops);
    ASSERT_EQ(shell(f,
                    QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                   "sql is not null")),
              QStringLiteral("0"));
    Tabele t(dir.path());
    const auto w = open(t);
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
    db::Table& tab = t.*c.table;
    EXPECT_EQ(tab.indexName(), c.current);
    EXPECT_EQ(tab.recordCount(), 1);
    // Each index the table must have is selected in turn; the check is that none of them raises an
    // exception.
    for (const auto& n : c.indexes)
        EXPECT_NO_THROW(tab.setIndexName(n)) << n;
}

// The name field becomes the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(
    Tables, DroppedIndexes,
    ::testing::Values(
        DroppedIndexCase{"orders", "bazagl.sqlite", &Tabele::Bazad, "nazw", {"Nr_r", "adr", "rach", "nazw"}},
        DroppedIndexCase{"ownAccounts", "rach.sqlite", &Tabele::Rachunki, "nrach", {"nrach"}},
        DroppedIndexCase{"counterparties", "kontrah.sqlite", &Tabele::kontrah, "nazw", {"nazw", "rach", "adr"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Rows deleted, changed and inserted with the stock sqlite3 shell in all
// three tables: the next start opens them cleanly and sorts them in Polish.
TEST_F(TablesTest, TablesChangedByTheStockShellStartCleanly)
{
    {
        // Three orders and two accounts, changed below only by the shell.
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        for (const char* na : {"Nowak", "Adamczyk", "Zawada"})
            addOrder(t, na, "", "");
        for (const char* nr : {"222", "111"}) {
            t.Rachunki.append();
            t.Rachunki.field("Nr_rach").setAsString(nr);
            t.Rachunki.post();
        }
    }
    // The statements name neither Nr nor any sk_ column, yet the order checked below comes from
    // the sort keys; each table gets a delete, update or insert of its own.
    for (const auto& [f, sql] : std::vector<std::pair<const char*, const char*>>{
             {"bazagl.sqlite",
              "DELETE FROM bazagl WHERE NA = 'Zawada'; UPDATE bazagl SET NA = '\xC5\x81uk' WHERE NA = "
              "'Nowak'; INSERT INTO bazagl (NA, ID, Zapis) VALUES ('\xC4\x87ma', '1', 'T');"},
             {"rach.sqlite",
              "UPDATE rach SET Nr_rach = '333' WHERE Nr_rach = '111'; INSERT INTO rach (Nr_rach) "
              "VALUES ('000');"},
             {"kontrah.sqlite", "INSERT INTO kontrah (NA) VALUES ('\xC5\xBBuk'), ('bak');"}}) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file(f), QString::fromUtf8(sql)});
        ASSERT_TRUE(p.waitForFinished(30000));
        // On failure the shell's error text is shown with the file's name.
        ASSERT_EQ(p.exitCode(), 0) << f << ": " << p.readAllStandardError().toStdString();
    }
    Tabele t(dir.path());
    const auto w = open(t);
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
    // Nothing is moved aside: the changed files are not taken for damaged ones.
    EXPECT_TRUE(w.odsuniete.empty());
    // Collects one field of every row in the table's current order; the callback returns true
    // after each row.
    const auto column = [](db::Table& tab, const char* field) {
        std::vector<std::string> out;
        tab.scan(1, [&](const db::Row& r) {
            out.push_back(r.asString(field));
            return true;
        });
        return out;
    };
    // Zawada was deleted, Nowak renamed and one order inserted, so three orders remain.
    EXPECT_EQ(column(t.Bazad, "NA"), (std::vector<std::string>{"Adamczyk", "\xE6ma", "\xA3uk"}));
    // 111 became 333 and 000 was added, so 000, 222 and 333 are expected.
    EXPECT_EQ(column(t.Rachunki, "Nr_rach"), (std::vector<std::string>{"000", "222", "333"}));
    EXPECT_EQ(column(t.kontrah, "NA"), (std::vector<std::string>{"bak", "\xAFuk"}));
    // The orders are closed so the shell's integrity check and count run on the file alone.
    t.Bazad.close();
    EXPECT_EQ(shell(file("bazagl.sqlite"), QStringLiteral("PRAGMA integrity_check; SELECT count(*) FROM bazagl")),
              QStringLiteral("ok\n3"));
}

// A file that is not a usable table: its test name, the table file it replaces, and its exact
// bytes.
struct BadFileCase
{
    const char* name;
    const char* table;
    QByteArray content;
};

class DamagedTable : public TablesTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(DamagedTable, IsMovedAsideNeverDeletedAndTheUserIsTold)
{
    const auto& c = GetParam();
    const QString path = file(c.table);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bad bytes take the place of a table before any start, so the open finds them first.
        f.write(c.content);
    }
    const QByteArray before = hashOf(path);
    Tabele t(dir.path());
    const auto w = open(t);
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
    // Exactly one file is moved aside, the one that was broken; the other two are created fresh.
    ASSERT_EQ(w.odsuniete.size(), 1u);
    EXPECT_TRUE(w.odsuniete[0].contains(QStringLiteral(".uszkodzony-")));
    EXPECT_EQ(hashOf(w.odsuniete[0]), before); // the old bytes are all there
    // The user is told once, through the notice callback.
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(QFile::exists(path)); // and a fresh table stands in its place
}

// The third case has an explicit length of 19 because its embedded NUL bytes would end a C string
// early; it starts with the standard 16-byte SQLite header and then stops.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTable,
    ::testing::Values(BadFileCase{"garbageOrders", "bazagl.sqlite", QByteArray("this is not a table\n", 20)},
                      BadFileCase{"paradoxLikeAccounts", "rach.sqlite", QByteArray(2048, '\x02')},
                      BadFileCase{"truncatedSqlite", "bazagl.sqlite", QByteArray("SQLite format 3\0\x10\0", 19)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TablesTest, LockedTableStopsStartUpAndLeavesTheFileAlone)
{
    {
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        addOrder(t, "A", "", "");
    }
    const QString path = file("bazagl.sqlite");
    // Another copy of the program holds the orders.
    db::Table other(dir.path(), "bazagl");
    other.open();
    const QByteArray before = hashOf(path);
    Tabele t(dir.path());
    const auto w = open(t);
    // A lock is not damage: start-up stops instead of moving the file aside.
    EXPECT_EQ(w.stan, WynikOtwarcia::Stan::Zablokowane);
    EXPECT_FALSE(w.komunikat.empty());
    EXPECT_TRUE(w.odsuniete.empty());
    EXPECT_EQ(hashOf(path), before);
    other.close();
    // Any moved-aside copy or other file starting with "bazagl" would show up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("bazagl*")}, QDir::Files),
              QStringList{QStringLiteral("bazagl.sqlite")});
}

// A table a newer version of the program made (its layout number in
// user_version past ours, as the sqlite3 shell sets it): start-up stops with
// the message, the file stays byte for byte as it was and nothing is moved
// aside or created; the tables opened before it let their files go.
class NewerTable : public TablesTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NewerTable, StopsStartUpAndIsLeftByteForByte)
{
    {
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        addOrder(t, "Nowak", "", "");
    }
    const QString path = file(GetParam());
    // Layout number 2 in user_version marks the file as made by a newer version.
    ASSERT_TRUE(layouttest::NadajUklad(path, 2));
    const QByteArray before = hashOf(path);
    // Hidden files are listed too, so any journal or other file the open might leave would change
    // the list.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    {
        Tabele t(dir.path());
        const auto w = open(t);
        EXPECT_EQ(w.stan, WynikOtwarcia::Stan::Nowsza);
        // The message names the table by its file name as the test passed it, and is compared byte
        // for byte.
        EXPECT_EQ(w.komunikat,
                  "Tabela " + std::string(GetParam())
                      + " zosta\xB3"
                        "a zapisana przez nowsz\xB9 wersj\xEA programu Portalo off-line; ta wersja nie "
                        "zna jej uk\xB3"
                        "adu i nie mo\xBF"
                        "e z niej korzysta\xE6.\nTabela pozostaje bez zmian. "
                        "Program zostanie zamkni\xEAty.");
        EXPECT_TRUE(w.odsuniete.empty());
        EXPECT_FALSE(w.KonwertujWersje1);
        EXPECT_TRUE(notices.empty());
        // At least one of the three tables is no longer open once start-up stops.
        EXPECT_FALSE(t.Bazad.isOpen() && t.Rachunki.isOpen() && t.kontrah.isOpen());
    }
    EXPECT_EQ(hashOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    // Tried again, the same: a newer table is never taken for a damaged one.
    Tabele t(dir.path());
    // A second start must stop the same way and still leave the bytes alone.
    EXPECT_EQ(open(t).stan, WynikOtwarcia::Stan::Nowsza);
    EXPECT_EQ(hashOf(path), before);
}

INSTANTIATE_TEST_SUITE_P(Tables, NewerTable, ::testing::Values("bazagl.sqlite", "rach.sqlite", "kontrah.sqlite"),
                         [](const auto& param) {
                             // Test names are the file names up to the dot: bazagl, rach and
                             // kontrah.
                             return std::string(param.param).substr(0, std::string(param.param).find('.'));
                         });

// At start the orders are only held while the splash is made: locked and
// checked, nothing of them visible. Finishing reads them in name order. A
// missing counterparties table is filled from every order, so the orders
// are read at once then.
TEST_F(TablesTest, DeferredOrdersAreHeldThenReadInNameOrder)
{
    // Both passes use the same folder; the first creates the orders and the second reuses them.
    for (const bool bezKontrahentow : {false, true}) {
        SCOPED_TRACE(bezKontrahentow ? "counterparties missing" : "all three there");
        {
            Tabele t(dir.path());
            ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
            // Orders are added only while the table is empty, so the second pass keeps the four
            // from the first.
            if (t.Bazad.isEmpty())
                for (const char* na : {"Zawada", "adamczyk", "\xA3uk", "Bury"})
                    addOrder(t, na, "", "");
        }
        if (bezKontrahentow) {
            // With the counterparties gone, the refill needs every order, so the orders are opened
            // at once instead of held.
            ASSERT_TRUE(QFile::remove(file("kontrah.sqlite")));
        }
        Tabele t(dir.path());
        t.Bazad.setIndexName("adr"); // start-up opens in name order whatever was set
        // The last argument asks for the deferred opening of the orders.
        WynikOtwarcia w = OtworzTabele(
            t, [this](const std::string& s) { notices.push_back(s); }, true);
        ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
        EXPECT_FALSE(w.KonwertujWersje1);
        EXPECT_TRUE(t.Rachunki.isOpen());
        // The refill makes one counterparty per order, so four; otherwise the table made empty in
        // the first pass stays empty.
        EXPECT_EQ(t.kontrah.recordCount(), bezKontrahentow ? 4 : 0);
        EXPECT_EQ(t.Bazad.isHeld(), !bezKontrahentow);
        EXPECT_EQ(t.Bazad.isOpen(), bezKontrahentow);
        if (!bezKontrahentow) {
            EXPECT_EQ(t.Bazad.recordCount(), 0);
            // While held, the orders still block another open with OpenError, just as an open
            // table does.
            db::Table other(dir.path(), "bazagl");
            EXPECT_THROW(other.open(), db::OpenError);
        }
        // Finishes the deferred opening; after the refill pass the orders are already open.
        w = DokonczOtwarcieZlecen(t, [this](const std::string& s) { notices.push_back(s); });
        ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
        EXPECT_FALSE(t.Bazad.isHeld());
        ASSERT_TRUE(t.Bazad.isOpen());
        EXPECT_EQ(t.Bazad.indexName(), "nazw");
        // The cursor stands on the first order of the name order.
        EXPECT_EQ(t.Bazad.recNo(), 1);
        std::vector<std::string> na;
        t.Bazad.scan(1, [&](const db::Row& r) {
            na.push_back(r.asString("NA"));
            return true;
        });
        // The lower-case "adamczyk" comes first, so case does not decide the order.
        EXPECT_EQ(na, (std::vector<std::string>{"adamczyk", "Bury", "\xA3uk", "Zawada"}));
        EXPECT_TRUE(notices.empty());
    }
}

// Damage that only reading the view finds (a wrecked index page) meets the
// same repair at the deferred finish as at a plain open: the file is moved
// aside with its rows, the user is told, and a new table stands in its place.
TEST_F(TablesTest, DeferredOrdersWithAWreckedIndexAreMovedAsideAtTheFinish)
{
    {
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        addOrder(t, "Nowak", "", "");
    }
    const QString path = file("bazagl.sqlite");
    // The page size and the root page of the name index give the byte range of that index's first
    // page in the file.
    const int pageSize = shell(path, QStringLiteral("PRAGMA page_size")).toInt();
    const int root = shell(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'ix_nazw'")).toInt();
    ASSERT_GT(pageSize, 0);
    // Page 1 holds the schema, so an index root is always past it.
    ASSERT_GT(root, 1);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page root starts at (root - 1) * pageSize; with 4096-byte
        // pages and root 3 that is byte 8192.
        ASSERT_TRUE(f.seek(static_cast<qint64>(root - 1) * pageSize));
        // The whole index page is overwritten with one repeated byte while the table's rows stay
        // untouched.
        f.write(QByteArray(pageSize, '\x5A'));
    }
    const QByteArray before = hashOf(path);
    Tabele t(dir.path());
    WynikOtwarcia w = OtworzTabele(
        t, [this](const std::string& s) { notices.push_back(s); }, true);
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
    // The deferred start does not read through the index, so the damage is not found yet and no
    // one is told.
    ASSERT_TRUE(t.Bazad.isHeld());
    EXPECT_TRUE(notices.empty());
    w = DokonczOtwarcieZlecen(t, [this](const std::string& s) { notices.push_back(s); });
    ASSERT_EQ(w.stan, WynikOtwarcia::Stan::Otwarte) << w.komunikat;
    // Like a freshly made orders table, the replacement asks for the first generation's
    // conversion.
    EXPECT_TRUE(w.KonwertujWersje1);
    ASSERT_EQ(w.odsuniete.size(), 1u);
    // NOT INDEXED makes SQLite read the rows without the wrecked index, showing the moved-aside
    // file still has the order.
    EXPECT_EQ(shell(w.odsuniete[0], QStringLiteral("SELECT NA FROM bazagl NOT INDEXED")), QStringLiteral("Nowak"));
    EXPECT_EQ(notices.size(), 1u);
    ASSERT_TRUE(t.Bazad.isOpen());
    // The new table stands empty, on the name order.
    EXPECT_EQ(t.Bazad.recordCount(), 0);
    EXPECT_EQ(t.Bazad.indexName(), "nazw");
}

// Another copy of the program holding the orders still stops start-up
// before anything is shown, with the file untouched.
TEST_F(TablesTest, DeferredOrdersLockedByAnotherCopyStopStartUpAtOnce)
{
    {
        Tabele t(dir.path());
        ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
        addOrder(t, "A", "", "");
    }
    db::Table other(dir.path(), "bazagl");
    other.open();
    const QByteArray before = hashOf(file("bazagl.sqlite"));
    Tabele t(dir.path());
    const auto w = OtworzTabele(
        t, [this](const std::string& s) { notices.push_back(s); }, true);
    EXPECT_EQ(w.stan, WynikOtwarcia::Stan::Zablokowane);
    // A failed deferred open leaves nothing held.
    EXPECT_FALSE(t.Bazad.isHeld());
    EXPECT_EQ(hashOf(file("bazagl.sqlite")), before);
}

TEST_F(TablesTest, GridColumnsFollowTheOrderTitlesAndWidths)
{
    const auto k = KolumnySiatki();
    // The grid shows eleven order columns, in the order of the fields and widths listed below.
    ASSERT_EQ(k.size(), 11u);
    const char* fields[] = {"Zapis", "NA", "ID", "KO", "TO", "UL", "PT", "RF", "Data", "Czas", "Nr_r"};
    const int widths[] = {13, 150, 185, 70, 120, 150, 150, 100, 50, 50, 30};
    for (size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(k[i].field, fields[i]);
        EXPECT_EQ(k[i].width, widths[i]);
    }
    EXPECT_EQ(k[1].title, QStringLiteral("Nazwa (nazwisko i imie)"));
    EXPECT_EQ(k[6].title, QStringLiteral("Kod i miejscowość"));
}

// One order written through the row buffer and read back must keep its fields.
TEST_F(TablesTest, RecordsRoundTripThroughTheRowBuffer)
{
    Tabele t(dir.path());
    ASSERT_EQ(open(t).stan, WynikOtwarcia::Stan::Otwarte);
    TPrzelew p;
    p.Nr_r = 3;
    p.ID = "83101010230000261395100000";
    // The string is split so that each hex escape ends where it should; "\xB3ad" as one literal
    // would be read as a single longer escape.
    p.NA = "Zak\xB3"
           "ad \xA3\xF3"
           "d\x9F";
    // The amount is given in units, not in złoty.
    p.KO = Amount::fromUnits(123456);
    p.SO = 43;
    p.Data = QDate(2024, 5, 6);
    p.Czas = QTime(7, 8, 9);
    p.Zapis = "T";
    p.RF = "R1";
    t.Bazad.append();
    ZapiszPrzelew(t.Bazad, p);
    t.Bazad.post();
    // Read from the current record, the one just posted.
    const TPrzelew r = CzytajPrzelew(t.Bazad);
    // Nr is never set by the test, so a positive value comes from the table itself on post.
    EXPECT_GT(r.Nr, 0);
    EXPECT_EQ(r.Nr_r, p.Nr_r);
    EXPECT_EQ(r.NA, p.NA);
    EXPECT_EQ(r.KO, p.KO);
    EXPECT_EQ(r.Data, p.Data);
    EXPECT_EQ(r.Czas, p.Czas);
    // Usuniety was left unset and reads back as an empty optional, not as zero.
    EXPECT_FALSE(r.Usuniety.has_value());
    EXPECT_EQ(r.TO, "");
}

} // namespace
