// What must reach the disk before a store counts: the table's file and its
// journal synced on every commit, the folder synced after a file is put in
// place, and a replaced file's journal never played back into its successor.
#include "db_fixture.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <map>
#include <sqlite3.h>

using namespace dbtest;

namespace {

// SQLite's own file layer wrapped as the default one, counting the syncs
// of each file by the end of its name.
class SyncCounter
{
public:
    // Copies the default file layer and keeps its pointer for forwarding. The copy is registered
    // as the new default, so connections opened while the counter lives go through open.
    SyncCounter()
    {
        s_self = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "sync-counter";
        // Each file object holds the File header directly followed by the real layer's file, which
        // open places at file + 1.
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
        m_vfs.xOpen = &SyncCounter::open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    // Unregistering restores the previous default for connections opened later.
    ~SyncCounter()
    {
        sqlite3_vfs_unregister(&m_vfs);
        s_self = nullptr;
    }
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;

    // Sums the syncs of every file name ending with suffix, so full paths need not be known.
    int syncs(const std::string& suffix) const
    {
        int n = 0;
        for (const auto& [name, count] : m_syncs)
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                n += count;
        return n;
    }
    void clear() { m_syncs.clear(); }

private:
    // base comes first so SQLite's sqlite3_file pointer can be cast to File.
    struct File
    {
        sqlite3_file base;
        sqlite3_file* real;
        // Allocated in open and deleted in xClose.
        std::string* name;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // SQLite's callbacks carry no pointer to this object, so s_self supplies it.
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        SyncCounter* self = s_self;
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = self->m_real->xOpen(self->m_real, name, file->real, flags, outFlags);
        // On failure pMethods is left null, so SQLite does not call xClose on the wrapper.
        if (rc != SQLITE_OK || !file->real->pMethods) {
            f->pMethods = nullptr;
            return rc;
        }
        file->name = new std::string(name ? name : "");
        // One method table serves every file. Each wrapped entry forwards through the given file's
        // own real methods, so it does not depend on which file filled the table.
        s_methods = *file->real->pMethods;
        s_methods.xClose = [](sqlite3_file* x) {
            delete reinterpret_cast<File*>(x)->name;
            return real(x)->pMethods->xClose(real(x));
        };
        s_methods.xSync = [](sqlite3_file* x, int how) {
            // Syncs after the counter is gone are forwarded without counting.
            if (s_self)
                ++s_self->m_syncs[*reinterpret_cast<File*>(x)->name];
            return real(x)->pMethods->xSync(real(x), how);
        };
        s_methods.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
            return real(x)->pMethods->xRead(real(x), b, n, o);
        };
        s_methods.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
            return real(x)->pMethods->xWrite(real(x), b, n, o);
        };
        s_methods.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) { return real(x)->pMethods->xTruncate(real(x), n); };
        s_methods.xFileSize
            = [](sqlite3_file* x, sqlite3_int64* n) { return real(x)->pMethods->xFileSize(real(x), n); };
        s_methods.xLock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xLock(real(x), l); };
        s_methods.xUnlock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xUnlock(real(x), l); };
        s_methods.xCheckReservedLock
            = [](sqlite3_file* x, int* r) { return real(x)->pMethods->xCheckReservedLock(real(x), r); };
        s_methods.xFileControl
            = [](sqlite3_file* x, int op, void* a) { return real(x)->pMethods->xFileControl(real(x), op, a); };
        s_methods.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
        s_methods.xDeviceCharacteristics
            = [](sqlite3_file* x) { return real(x)->pMethods->xDeviceCharacteristics(real(x)); };
        // Shared memory and memory mapping are not used with a rollback journal.
        s_methods.iVersion = 1;
        f->pMethods = &s_methods;
        return rc;
    }

    static inline SyncCounter* s_self = nullptr;
    static inline sqlite3_io_methods s_methods{};
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    // Sync count per file name as SQLite opened it.
    std::map<std::string, int> m_syncs;
};

using DbDurability = DbTest;

TEST_F(DbDurability, EveryStoreSyncsTheJournalAndTheTable)
{
    // Reopening after the counter exists makes the table's files open through the wrapper; clear
    // drops the syncs that opening did.
    auto t = makeTable("bazagl");
    t->close();
    SyncCounter counter;
    t->open();
    counter.clear();
    add(*t, "Kowalski");
    // Before the table's pages change the journal is on the disk, and the
    // commit is on the disk before the journal goes.
    EXPECT_GE(counter.syncs("bazagl.sqlite-journal"), 1);
    // The suffix bazagl.sqlite does not match the journal's name, so this counts the table file
    // alone.
    EXPECT_GE(counter.syncs("bazagl.sqlite"), 1);
    t->close();
}

// A table file of another program left half way through a change: its
// journal holds the pages to put back.
void halfChangedForeignTable(const QString& path)
{
    const QString scratch = path + QStringLiteral(".scratch");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.toUtf8().constData(), &db), SQLITE_OK);
    // A two-page cache makes the uncommitted update of 400 long rows spill into the file, leaving
    // the transaction open with its journal in place.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2;"
                           "CREATE TABLE x(a TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400)"
                           "INSERT INTO x SELECT printf('%0200d', i) FROM n;"
                           "BEGIN; UPDATE x SET a = upper(a) || 'x';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The change spilled into the file: both are what a crash leaves.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    // Copies taken mid-transaction give a table and a journal as a crash would leave them.
    ASSERT_TRUE(QFile::copy(scratch, path));
    ASSERT_TRUE(QFile::copy(scratch + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    // Only the scratch copy is rolled back; the copies at path stay half changed.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile::remove(scratch);
    QFile j(path + QStringLiteral("-journal"));
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    ASSERT_EQ(j.read(8), QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8)) << "a journal SQLite plays back";
    // Larger than one 4096-byte chunk, so the journal holds pages to restore.
    ASSERT_GT(j.size(), 4096);
}

// A new table made over that path must not receive the foreign journal's pages.
TEST_F(DbDurability, ReplacedFilesJournalIsNotPlayedBackIntoTheNewTable)
{
    const QString path = folder() + QStringLiteral("/rach.sqlite");
    halfChangedForeignTable(path);
    auto t = makeTable("rach");
    add(*t, "Nowy");
    t->close();
    t->open();
    // After reopening, only the row this table wrote is there.
    EXPECT_EQ(names(*t), std::vector<std::string>{"Nowy"});
    t->close();
    // The journal is gone, leaving the table file as the only file of rach.
    EXPECT_EQ(db::tableFiles(folder(), "rach"), QStringList{t->filePath()});
}

TEST(FolderSync, FilePutInPlaceAndNewTableReachTheDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList synced;
    // The hook records each folder that atomicfile syncs, as an absolute path for comparison.
    atomicfile::onFolderSyncedForTests([&](const QString& f) { synced << QDir(f).absolutePath(); });
    ASSERT_TRUE(atomicfile::write(dir.filePath(QStringLiteral("wirgo.ini")), "[x]\r\n"));
    // Exactly one folder sync, of the folder holding the written file.
    EXPECT_EQ(synced, QStringList{QDir(dir.path()).absolutePath()});
    synced.clear();
    db::Table t(dir.path(), "rach");
    t.setDefinitions(orderFields(), orderIndexes());
    t.create();
    // Creating a table syncs its folder too, whatever else it syncs.
    EXPECT_TRUE(synced.contains(QDir(dir.path()).absolutePath()));
    // Clearing the hook keeps later syncs from calling a lambda that refers to the local list.
    atomicfile::onFolderSyncedForTests({});
}

} // namespace
