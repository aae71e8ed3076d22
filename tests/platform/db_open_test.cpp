// Exclusive open, the classification of open failures, and the file as the
// sqlite3 shell sees it.
#include "db_fixture.h"

#include "core/small_disk.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <unistd.h>

using namespace dbtest;

namespace {

using DbOpen = DbTest;

// Expects open() to fail and returns the kind of the failure, checking that the table was not left
// open.
db::OpenErrorKind openKind(db::Table& t)
{
    try {
        t.open();
    } catch (const db::OpenError& e) {
        EXPECT_FALSE(t.isOpen());
        return e.kind();
    }
    ADD_FAILURE() << "open succeeded";
    // Reached only after the failure is already recorded; Io is returned just so the function has
    // a value.
    return db::OpenErrorKind::Io;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT here returns only from this helper, so the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be read gives an empty array, which is what the comparisons below then
    // see.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DbOpen, MissingFileIsMissingAndNothingIsCreated)
{
    db::Table t(folder(), "rach");
    // Opening a missing table must not create the file as a side effect.
    EXPECT_EQ(openKind(t), db::OpenErrorKind::Missing);
    EXPECT_FALSE(t.exists());
}

TEST_F(DbOpen, GarbageFileIsNotOursAndIsLeftAlone)
{
    // The repeated text makes the file far longer than an SQLite header, and its bytes must stay
    // as written.
    const QByteArray garbage = QByteArray("Paradox table, honestly").repeated(300);
    writeFile(folder() + QStringLiteral("/rach.sqlite"), garbage);
    db::Table t(folder(), "rach");
    EXPECT_EQ(openKind(t), db::OpenErrorKind::NotOurFile);
    EXPECT_EQ(readFile(t.filePath()), garbage);
}

struct ForeignFile
{
    const char* name;
    const char* sql; // run by the shell to make it
};

class DbForeign : public DbTest, public ::testing::WithParamInterface<ForeignFile>
{
};

// SQLite files of other programs are refused before anything is written to
// them: the bytes stay as found and nothing appears beside them.
TEST_P(DbForeign, IsNotOursAndStaysByteForByte)
{
    const QString path = folder() + QStringLiteral("/rach.sqlite");
    const auto r = shell(path, QString::fromUtf8(GetParam().sql));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray before = readFile(path);
    // The file list is taken before open, so a journal or log file left beside the table would
    // show as a difference.
    const QStringList files = QDir(folder()).entryList(QDir::Files);
    db::Table t(folder(), "rach");
    EXPECT_EQ(openKind(t), db::OpenErrorKind::NotOurFile);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), files);
}

// A plain database, one in write-ahead-log mode, and one with another application id that holds a
// table named rach.
INSTANTIATE_TEST_SUITE_P(
    Files, DbForeign,
    ::testing::Values(
        ForeignFile{"plain", "CREATE TABLE rach(x); INSERT INTO rach VALUES (1);"},
        ForeignFile{"writeAheadLog", "PRAGMA journal_mode=WAL; CREATE TABLE rach(x); INSERT INTO rach VALUES (1);"},
        ForeignFile{"otherApplicationId", "PRAGMA application_id=7; CREATE TABLE rach(Nr_r INTEGER PRIMARY KEY);"}),
    [](const ::testing::TestParamInfo<ForeignFile>& p) { return std::string(p.param.name); });

TEST_F(DbOpen, EmptyFileIsNotOurs)
{
    // A zero-length file is refused as not ours, although SQLite on its own would open it as a new
    // database.
    writeFile(folder() + QStringLiteral("/rach.sqlite"), {});
    db::Table t(folder(), "rach");
    EXPECT_EQ(openKind(t), db::OpenErrorKind::NotOurFile);
}

TEST_F(DbOpen, DamagedSchemaPageIsCorrupt)
{
    auto t = makeTable("rach");
    t->close();
    QByteArray bytes = readFile(t->filePath());
    // The test assumes 4096-byte pages, so the file must be larger than one page for page 1 to be
    // overwritten in full.
    ASSERT_GT(bytes.size(), 4096);
    // Keep the 100-byte header (and with it our application id), wreck the rest of page 1.
    for (int i = 100; i < 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    // The header still marks the file as ours, so the damaged schema gives Corrupt rather than
    // NotOurFile.
    writeFile(t->filePath(), bytes);
    EXPECT_EQ(openKind(*t), db::OpenErrorKind::Corrupt);
}

TEST_F(DbOpen, SecondConnectionIsBusyWhileOpen)
{
    auto t = makeTable("rach");
    add(*t, "A");
    db::Table second(folder(), "rach");
    // A second connection in the same process is refused while the first holds the file open.
    EXPECT_EQ(openKind(second), db::OpenErrorKind::Busy);
    // Another process as well.
    const auto r = shell(t->filePath(), QStringLiteral("SELECT count(*) FROM rach;"));
    EXPECT_NE(r.exitCode, 0);
    // The sqlite3 shell is refused too, and its error text mentions "locked".
    EXPECT_TRUE(r.err.contains(QStringLiteral("locked"))) << r.err.toStdString();
    t->close();
    // Once the first table closes, the second can open and sees the one row.
    second.open();
    EXPECT_EQ(second.recordCount(), 1);
}

TEST_F(DbOpen, LockIsHeldEvenBeforeAnyWrite)
{
    {
        // The file is created and then closed when the table goes out of scope.
        auto t = makeTable("rach");
    }
    db::Table first(folder(), "rach");
    first.open();
    db::Table second(folder(), "rach");
    // Only an open with no write follows, yet the lock is already taken.
    EXPECT_EQ(openKind(second), db::OpenErrorKind::Busy);
}

// hold() is the first half of open(): the file is taken exclusively and
// checked, but nothing of it can be seen until open() reads the view.
TEST_F(DbOpen, HeldTableIsLockedShowsNothingAndOpensLikeAPlainOpen)
{
    {
        auto t = makeTable();
        for (const char* n : {"Zenon", "adam", "Bogdan"})
            add(*t, n);
    }
    db::Table held(folder(), "bazagl");
    held.setIndexName("rach");
    held.hold();
    EXPECT_TRUE(held.isHeld());
    EXPECT_FALSE(held.isOpen());
    // While held, the view is empty, the bookmark is 0, and moving or appending throws StateError.
    EXPECT_EQ(held.recordCount(), 0);
    EXPECT_EQ(held.bookmark(), 0);
    EXPECT_THROW(held.first(), db::StateError);
    EXPECT_THROW(held.append(), db::StateError);
    db::Table second(folder(), "bazagl");
    EXPECT_EQ(openKind(second), db::OpenErrorKind::Busy);
    // The order chosen while held is the one the view is read in.
    held.setIndexName("nazw");
    int resets = 0;
    // Counts view resets; open() must send exactly one, after it reads the view.
    const auto sub = held.onViewReset([&] { ++resets; });
    held.open();
    EXPECT_FALSE(held.isHeld());
    EXPECT_EQ(resets, 1);
    // Read in nazw order, which ignores case: adam, Bogdan, Zenon.
    EXPECT_EQ(names(held), (std::vector<std::string>{"adam", "Bogdan", "Zenon"}));
    EXPECT_EQ(held.field("NA").asString(), "adam");
    held.close();
    // Closing a held table lets the file go as well.
    held.hold();
    held.close();
    EXPECT_FALSE(held.isHeld());
    second.open();
    EXPECT_EQ(second.recordCount(), 3);
}

// hold() refuses what open() refuses, the same way, and holds nothing then.
TEST_F(DbOpen, HoldRefusesWhatOpenRefuses)
{
    struct Case
    {
        const char* name;
        db::OpenErrorKind kind;
        std::function<void()> make;
    };
    std::unique_ptr<db::Table> other;
    // The cases run in order, each on the folder the one before left: garbage writes a junk file,
    // and busy removes it and keeps a freshly created table open in other.
    const Case cases[] = {
        {"missing", db::OpenErrorKind::Missing, [] {}},
        {"garbage", db::OpenErrorKind::NotOurFile,
         [&] { writeFile(folder() + QStringLiteral("/bazagl.sqlite"), QByteArray("not a table").repeated(99)); }},
        {"busy", db::OpenErrorKind::Busy,
         [&] {
             QFile::remove(folder() + QStringLiteral("/bazagl.sqlite"));
             other = makeTable();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = readFile(folder() + QStringLiteral("/bazagl.sqlite"));
        db::Table t(folder(), "bazagl");
        try {
            t.hold();
            ADD_FAILURE() << "held";
        } catch (const db::OpenError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_FALSE(t.isHeld());
        EXPECT_FALSE(t.isOpen());
        // In the busy case the file belongs to the open table, so its bytes are not compared.
        if (c.kind != db::OpenErrorKind::Busy) {
            EXPECT_EQ(readFile(folder() + QStringLiteral("/bazagl.sqlite")), before);
        }
    }
}

// The layout number in user_version, as the sqlite3 shell sets it: a file
// of a layout past the program's is refused before anything is written to
// it, by open, hold, create and the schema changes alike; older ones open.
struct LayoutCase
{
    const char* name;
    const char* userVersion;
    bool newer;
};

class DbLayout : public DbTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(DbLayout, NewerIsRefusedAndLeftByteForByte)
{
    const LayoutCase& c = GetParam();
    // The table is created with one row and closed, and then the shell writes the layout number
    // into user_version.
    auto t = makeTable("kontrah");
    add(*t, "Nowak");
    t->close();
    const auto r = shell(t->filePath(), QStringLiteral("PRAGMA user_version=%1;").arg(QLatin1String(c.userVersion)));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray before = readFile(t->filePath());
    // 0 and 1 are not newer, so the table opens and shows its row.
    if (!c.newer) {
        t->open();
        EXPECT_EQ(t->recordCount(), 1);
        return;
    }
    // Each of the five operations must throw Newer with the Polish reason, and leave the file
    // unchanged and nothing open or held.
    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"open", [&] { t->open(); }},
        {"hold", [&] { t->hold(); }},
        {"create", [&] { t->create(); }},
        {"addIndexes", [&] { t->addIndexes(orderIndexes()); }},
        {"addColumns",
         [&] {
             t->addColumns({{"RF", db::FieldType::String, 35}});
         }},
    };
    for (const auto& [name, attempt] : attempts) {
        SCOPED_TRACE(name);
        try {
            attempt();
            ADD_FAILURE() << "the newer file was taken";
        } catch (const db::OpenError& e) {
            EXPECT_EQ(e.kind(), db::OpenErrorKind::Newer);
            EXPECT_EQ(db::polishReason(e), "tabela pochodzi z nowszej wersji programu");
        }
        EXPECT_FALSE(t->isOpen());
        EXPECT_FALSE(t->isHeld());
        EXPECT_EQ(readFile(t->filePath()), before);
    }
    // Afterwards the folder holds only the table file, hidden files included.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kontrah.sqlite")});
}

// "far" is the largest value user_version, a signed 32-bit integer, can hold.
INSTANTIATE_TEST_SUITE_P(Layouts, DbLayout,
                         ::testing::Values(LayoutCase{"beforeNumbers", "0", false}, LayoutCase{"ours", "1", false},
                                           LayoutCase{"next", "2", true}, LayoutCase{"far", "2147483647", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DbOpen, ReadOnlyFileIsAnIoError)
{
    // Root can write a file without write permission, so the open would not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    auto t = makeTable("rach");
    t->close();
    // The owner may only read, which must give Io at open.
    QFile::setPermissions(t->filePath(), QFile::ReadOwner);
    EXPECT_EQ(openKind(*t), db::OpenErrorKind::Io);
}

// A table on a read-only disk (what stops root too): an I/O error whose
// Polish reason says that nothing can be written, and the file untouched.
TEST(DbOpenDisk, ReadOnlyDiskIsAnIoErrorNamedInPolish)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    {
        db::Table t(disk.path(), "rach");
        t.setDefinitions(orderFields(), orderIndexes());
        t.create();
    }
    // The bytes are read while the disk is still writable, to be compared after the refused open.
    const QByteArray before = readFile(disk.path() + QStringLiteral("/rach.sqlite"));
    ASSERT_TRUE(disk.makeReadOnly());
    db::Table t(disk.path(), "rach");
    try {
        t.open();
        ADD_FAILURE() << "opened on a read-only disk";
    } catch (const db::OpenError& e) {
        EXPECT_EQ(e.kind(), db::OpenErrorKind::Io);
        EXPECT_EQ(db::polishReason(e), "brak dost\u0119pu do zapisu (plik lub folder tylko do odczytu)");
    }
    EXPECT_EQ(readFile(disk.path() + QStringLiteral("/rach.sqlite")), before);
}

TEST_F(DbOpen, OurFileWithoutItsTableIsASchemaError)
{
    auto t = makeTable("rach");
    t->close();
    // Dropping the table keeps the file's header ids, so the file is still ours but lacks its
    // table, which gives Schema.
    const auto r = shell(t->filePath(), QStringLiteral("DROP TABLE rach;"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(openKind(*t), db::OpenErrorKind::Schema);
}

TEST_F(DbOpen, CreateDoesNotReplaceATableOpenElsewhere)
{
    auto t = makeTable("rach");
    add(*t, "A");
    db::Table other(folder(), "rach");
    other.setDefinitions(orderFields(), orderIndexes());
    try {
        // create() on a file another table holds open must throw Busy rather than replace it.
        other.create();
        ADD_FAILURE() << "replaced a table in use";
    } catch (const db::OpenError& e) {
        EXPECT_EQ(e.kind(), db::OpenErrorKind::Busy);
    }
    t->close();
    t->open();
    // The held table's row survives the refused create.
    EXPECT_EQ(t->recordCount(), 1);
}

TEST_F(DbOpen, CreateReplacesAFileThatIsNotOurs)
{
    // A junk file and a stale journal beside it, both of which create() replaces.
    writeFile(folder() + QStringLiteral("/rach.sqlite"), QByteArray("junk").repeated(100));
    writeFile(folder() + QStringLiteral("/rach.sqlite-journal"), QByteArray("stale").repeated(100));
    auto t = makeTable("rach");
    EXPECT_TRUE(t->isOpen());
    EXPECT_EQ(t->recordCount(), 0);
    t->close(); // the stale journal went with the old file
    // Afterwards the folder holds only the table's own file for rach.
    EXPECT_EQ(db::tableFiles(folder(), "rach"), QStringList{t->filePath()});
}

TEST_F(DbOpen, OldEngineIsAnInterfaceMismatch)
{
    auto t = makeTable("rach");
    t->close();
    // The required version is saved and put back after the try, so later tests see the old value
    // even when this one fails.
    const int saved = db::requiredEngineVersion();
    // A required version above that of the linked engine, which must make open fail.
    db::setRequiredEngineVersion(99000000);
    try {
        t->open();
        ADD_FAILURE() << "open succeeded";
    } catch (const db::OpenError& e) {
        EXPECT_EQ(e.kind(), db::OpenErrorKind::EngineMismatch);
        // The start-up code looks for this text in the upper-cased message.
        std::string upper = e.what();
        for (auto& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The check is made on an upper-cased copy, so any case of "interface mismatch" passes.
        EXPECT_NE(upper.find("INTERFACE MISMATCH"), std::string::npos);
    }
    db::setRequiredEngineVersion(saved);
}

TEST_F(DbOpen, RenamedFileStillOpensItsTable)
{
    auto t = makeTable("bazagl");
    add(*t, "A");
    t->close();
    // After the rename the file name no longer matches the name of the table inside it, which
    // still opens.
    ASSERT_TRUE(QFile::rename(t->filePath(), folder() + QStringLiteral("/bg1.sqlite")));
    db::Table old(folder(), "bg1");
    old.open();
    EXPECT_EQ(old.recordCount(), 1);
    EXPECT_EQ(old.field("NA").asString(), "A");
}

TEST_F(DbOpen, ShellSeesDeclaredSizesKeysAndValues)
{
    auto t = makeTable("kontrah");
    add(*t, "Nowak", "T", 1250);
    t->close();
    const auto info
        = shell(t->filePath(), QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('kontrah');"));
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QStringList lines = info.out.trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("Nr INTEGER"), QStringLiteral("Nr_r INTEGER"), QStringLiteral("ID VARCHAR(50)"),
                     QStringLiteral("NA VARCHAR(70)"), QStringLiteral("TO VARCHAR(140)"), QStringLiteral("SO INTEGER"),
                     QStringLiteral("KO CURRENCY BLOB"), QStringLiteral("SY VARCHAR(7)"), QStringLiteral("Data DATE"),
                     QStringLiteral("Czas TIME"), QStringLiteral("Usuniety SMALLINT"),
                     QStringLiteral("Zapis VARCHAR(1)"), QStringLiteral("sk_ID BLOB"), QStringLiteral("sk_NA BLOB")}));
    const auto row = shell(t->filePath(), QStringLiteral("SELECT Nr, NA, KO, typeof(KO), quote(\"TO\") FROM kontrah;"));
    // 1250 grosze is stored as the integer 125000, 100 units per grosz, and an unset TO is NULL.
    EXPECT_EQ(row.out.trimmed(), QStringLiteral("1|Nowak|125000|integer|NULL"));
    const auto ids = shell(t->filePath(), QStringLiteral("PRAGMA application_id; PRAGMA user_version;"));
    // The shell reads the application id and layout number 1.
    EXPECT_EQ(ids.out.trimmed(), QStringLiteral("1465009999\n1"));
    const auto ix = shell(t->filePath(),
                          QStringLiteral("SELECT name FROM pragma_index_xinfo('ix_nazw') WHERE key "
                                         "AND name IS NOT NULL; SELECT coll FROM "
                                         "pragma_index_xinfo('ix_nazw') WHERE key AND cid >= 0;"));
    // ix_nazw keys on sk_NA and sk_ID with BINARY collation, so its case-insensitive order comes
    // from those BLOB columns and not from a collation.
    EXPECT_EQ(ix.out.trimmed(), QStringLiteral("sk_NA\nsk_ID\nBINARY\nBINARY"));
}

} // namespace
