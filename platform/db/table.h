#pragma once
// A table of the program: one SQLite file <folder>/<name>.sqlite holding one
// table, opened exclusively, seen through a dataset - a current row buffer,
// the states Browse/Edit/Insert, an ordered (and optionally filtered) view,
// walks, bookmarks, events and notifications.
//
// The view is a snapshot of the row keys in the current index order. While
// views are suspended (disableControls) the snapshot is frozen, so a walk
// visits each row once even when its posts change filtered or sorted fields.
//
// Failures throw db::Error subclasses (errors.h). Destructors never throw.
// Text is Windows-1250 bytes; SQLite keeps UTF-8.
#include "platform/db/errors.h"
#include "platform/db/types.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Table;
struct TableImpl;

enum class State { Inactive, Browse, Edit, Insert };

// A handle on one field of a table's current row buffer. Cheap to copy; it
// stays valid while the table keeps the same layout (until close/create).
class Field
{
public:
    Field(Table* table, int index)
        : m_table(table)
        , m_index(index)
    {
    }
    int index() const { return m_index; }
    const std::string& name() const;
    FieldType type() const;
    int size() const; // declared characters of a String field, else 0
    bool readOnly() const; // the auto-increment key
    bool isNull() const;
    // Setters need Edit or Insert state (StateError otherwise) and a writable field.
    void clear();

    // Integers in decimal, currency in its shortest form with "," ("12,5"),
    // dates "yyyy-mm-dd", times "hh:mm:ss"; NULL is "".
    std::string asString() const;
    // Strings are truncated to size() characters; "" clears. On numeric
    // fields the text is parsed ("," decimal) and bad text throws ConversionError.
    void setAsString(std::string_view text);
    int64_t asInt() const; // NULL is 0; a string field parses (ConversionError)
    void setAsInt(int64_t v); // range-checked for Integer/SmallInt (ConversionError)
    Amount asAmount() const;
    void setAsAmount(Amount a);
    QDate asDate() const; // NULL gives an invalid date
    void setAsDate(const QDate& d); // an invalid date clears
    QTime asTime() const;
    void setAsTime(const QTime& t);
    const Value& value() const;
    void setValue(const Value& v); // converted to the field's type

private:
    Table* m_table;
    int m_index;
};

struct LocateOptions
{
    bool caseInsensitive = false; // Polish folding, as in the indexes
    bool partialKey = false; // string fields: the value is a prefix
};

// Single, replaceable handlers (the dataset's own events).
enum class Event { NewRecord, BeforePost, AfterPost, AfterInsert, AfterDelete, AfterScroll };
using Handler = std::function<void(Table&)>;

// RAII for a listener added with Table::onStateChanged etc.; removing it
// twice, or after the table is gone, is harmless.
class Subscription
{
public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> owner, std::function<void()> remove);
    Subscription(Subscription&&) noexcept;
    Subscription& operator=(Subscription&&) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();
    void reset() noexcept;

private:
    std::weak_ptr<void> m_owner;
    std::function<void()> m_remove;
};

class Table
{
public:
    // File <folder>/<name>.sqlite, or <folder>/<fileName>.sqlite holding the
    // table `name` (a table built beside the one it is to replace); nothing
    // is touched until open() or create().
    Table(QString folder, std::string name, std::string fileName = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& name() const;
    const QString& folder() const;
    QString filePath() const; // <folder>/<name or fileName>.sqlite
    bool exists() const; // the file is there

    // Definitions used by create(). After open() the fields are those of the file.
    void setDefinitions(std::vector<FieldDef> fields, std::vector<IndexDef> indexes);
    const std::vector<IndexDef>& indexDefs() const;

    // Replaces any table of this name atomically (built beside as
    // <name>.sqlite.new, then renamed), then opens it. Closes first when open.
    // A file another connection holds is left alone (OpenError Busy), as is
    // one of a newer layout (OpenError Newer).
    void create();
    // Exclusive open, held until close; throws OpenError with its kind and
    // never changes a file it refuses (a file of a newer layout than this
    // program's is refused as Newer). Leaves the table on its first row, in
    // the index and filter set before (a vanished index gives the primary
    // order, a filter naming absent fields is dropped).
    void open();
    void close() noexcept; // an unposted edit is cancelled
    // The first half of open(): the file taken exclusively, checked and
    // brought up to date (the same OpenError as open()), without reading the
    // view, which at a million rows takes a while. Until open() reads it the
    // table stays closed to everything else (isOpen() is false, its view
    // empty); close() lets the file go.
    void hold();
    bool isHeld() const;
    // open() checks every row's stored sort keys (rows another tool wrote
    // get theirs again), which reads the whole file, unless nothing has
    // written to the file since the last check found them all right (the
    // file's change counter, which any writer raises, is as that check left
    // it; the file keeps it in a small table of its own). Deferred, the next
    // open() leaves that to checkSortKeys(), which rebuilds the view when
    // it changed a row; it does nothing when the check already ran.
    void deferSortKeyCheck();
    void checkSortKeys();
    // Grows whenever rows of the file may have changed through this table
    // (a post, a delete, a rolled-back batch, an open): equal counts mean
    // the same rows.
    uint64_t changeCount() const;
    bool isOpen() const;

    // Open or closed: add indexes (CREATE INDEX IF NOT EXISTS, so present
    // ones are kept) or columns (ALTER TABLE ADD COLUMN, one transaction;
    // a failure throws DbError with SQLite's message and adds nothing).
    void addIndexes(const std::vector<IndexDef>& indexes);
    void addColumns(const std::vector<FieldDef>& fields);

    // Fields of the open table (or the definitions while closed), in order.
    const FieldList& fields() const;
    // The same list, shared: a new one whenever the layout changes, so
    // callers can keep where fields lie for as long as they hold it.
    std::shared_ptr<const FieldList> layout() const;
    int fieldCount() const;
    Field field(int i);
    Field field(std::string_view name); // case-insensitive; throws FieldMissing
    std::optional<Field> findField(std::string_view name);

    // Index order of views and walks. "" is the primary (key) order.
    // A name the file does not hold throws IndexMissing. Keeps the current row.
    // While closed it names the order the next open() takes (the primary
    // one when the file lacks it).
    std::vector<std::string> indexNames() const;
    void setIndexName(const std::string& name);
    const std::string& indexName() const;

    // Filter: conditions "field op literal" (op = <> < > <= >=, literal
    // 'text' with '' for a quote, or a number), joined by AND/and, with
    // parentheses. NULL compares as '' or 0. Parsed at once (FilterError).
    // Only while filtered() do views, counts and walks see just passing rows.
    void setFilter(const std::string& text);
    const std::string& filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // Walks over the view. next() on the last row sets eof() and stays;
    // prior() on the first sets bof(). Moving while editing posts a modified
    // row and cancels an unmodified one.
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const; // rows in the view
    int recNo() const; // 1-based position of the current row, 0 when none
    bool moveToRecNo(int recNo); // false when out of range

    Bookmark bookmark() const; // key of the current row, 0 when none
    bool gotoBookmark(Bookmark b); // false (cursor unchanged) when not in view
    bool bookmarkValid(Bookmark b) const;
    int recNoOf(Bookmark b) const; // position of a row in the view, 0 when absent
    // In Insert state: the place (1-based) the new row takes in a grid, before
    // the row now there (recordCount()+1 after append()); 0 otherwise.
    int insertRecNo() const;

    // First row in the current order within the filter whose fields equal
    // the values; on success the cursor moves there. Fields joined by ";".
    bool locate(const std::string& fields, const std::vector<Value>& values, LocateOptions options = {});

    // A row by view position (1-based) without moving the cursor; the grid's reader.
    Row row(int recNo) const;
    // Fast sequential read in view order from `fromRecNo` (1-based); the
    // callback returns false to stop. Does not move the cursor.
    void scan(int fromRecNo, const std::function<bool(const Row&)>& fn) const;
    // The keys of the view in its order, without reading the rows.
    std::vector<Bookmark> viewKeys() const;
    // The keys of the view's rows that also pass `filter` (the filter
    // language), in view order; SQLite reads only the fields it names.
    std::vector<Bookmark> viewKeysWhere(const std::string& filter) const;

    // Rebuilds the view from the file, staying on the current row when it
    // still passes, else on the row now at its position.
    void refresh();

    // Suspend views: counted. While suspended the snapshot is frozen and
    // dataChanged/viewReset/rowChanged are held back; reaching 0 rebuilds
    // the view when it changed and tells the listeners once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Rows.
    State state() const;
    void edit(); // on an empty view this appends
    void append(); // new row, stored at the end of a frozen view
    void insert(); // new row, stored at the cursor's place of a frozen view
    void post(); // one transaction unless a Batch is open
    void cancel();
    void remove(); // the cursor goes to the following row, or the last
    // Deletes the rows of `keys` (ascending, each in the view) as one batch
    // (a savepoint inside an open one), without reading them: a run of keys
    // that follow one another goes by one statement. Each statement must
    // delete exactly its rows, as remove() must (DbError otherwise, and
    // nothing is deleted). When most of the file's rows go, its indexes are
    // made again from the rows left instead of being changed row after row
    // all over them. An edit is dropped first; the cursor stays on its row,
    // or when that row goes, on the next row of the view that stays (the
    // last row when none follows). `done` is told how many rows are gone,
    // after each statement.
    void removeRows(const std::vector<Bookmark>& keys, const std::function<void(size_t)>& done = {});
    bool modified() const;

    // Single handlers; set an empty one to detach.
    void setHandler(Event e, Handler h);
    const Handler& handler(Event e) const;

    // Listeners, several each, removed when the Subscription dies.
    Subscription onStateChanged(std::function<void(State)> fn);
    // A field changed (its index) or the row/view as a whole (-1): scroll,
    // post, delete, refresh.
    Subscription onDataChanged(std::function<void(int field)> fn);
    // The view was rebuilt: counts and positions may all differ.
    Subscription onViewReset(std::function<void()> fn);
    // The row at `recNo` changed in place.
    Subscription onRowChanged(std::function<void(int recNo)> fn);
    // A post is about to store the row: a control still holding typed text
    // (an open cell editor) writes it into the buffer now, before BeforePost
    // checks it, since nothing may change the row once the post is running.
    Subscription onUpdateRecord(std::function<void()> fn);

    // The row buffer by field position: what the Field handles use, and
    // what code mapping whole records uses on every save.
    const Value& bufferValue(int i) const;
    void setBufferValue(int i, Value v);
    void setBufferText(int i, std::string_view text);

private:
    friend class Batch;
    friend class Walk;
    std::unique_ptr<TableImpl> d;
};

// Temporarily replaces (by default detaches) one handler; restores it when
// the guard dies.
class HandlerGuard
{
public:
    HandlerGuard(Table& table, Event e, Handler replacement = {});
    ~HandlerGuard();
    HandlerGuard(const HandlerGuard&) = delete;
    HandlerGuard& operator=(const HandlerGuard&) = delete;

private:
    Table& m_table;
    Event m_event;
    Handler m_saved;
};

// Views held still while many rows change: controls are disabled for the
// guard's life and enabled again when it dies, never throwing over an error
// already on its way; resume() enables them at once and lets its own error
// through.
class DisabledControls
{
public:
    explicit DisabledControls(Table& table)
        : m_table(table)
    {
        m_table.disableControls();
    }
    ~DisabledControls()
    {
        if (m_active)
            try {
                m_table.enableControls();
            } catch (...) {
            }
    }
    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;
    void resume()
    {
        m_active = false;
        m_table.enableControls();
    }

private:
    Table& m_table;
    bool m_active = true;
};

// Many posts as one transaction: BEGIN IMMEDIATE now, COMMIT on commit(),
// ROLLBACK (and a view refresh) when destroyed uncommitted. Nested batches
// become savepoints. The outermost batch keeps the pages it changes in a
// cache of `cacheKiB` (0: one large enough for a walk over a million rows);
// past it SQLite writes them to the file before the commit, where the
// journal still undoes them.
class Batch
{
public:
    explicit Batch(Table& table, int cacheKiB = 0);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void commit();

private:
    Table& m_table;
    int m_level = 0;
    bool m_done = false;
};

// Inside a batch, the rows of `keys` are about to be visited in key order,
// each changed and posted. Meanwhile rows are read a run of keys at a time,
// and a post that needs nothing read back is written together with the
// next ones, at the latest before the batch commits (or before anything
// else reads the file); a rollback drops them with the rest.
class Walk
{
public:
    Walk(Table& table, std::vector<Bookmark> keys);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    Table& m_table;
    bool m_owner = false;
};

// The engine's session password list: kept for the run, not used by SQLite.
namespace session {
void addPassword(const std::string& password);
const std::vector<std::string>& passwords();
} // namespace session

// <folder>/<name>.sqlite and its journal, those of them that exist.
QStringList tableFiles(const QString& folder, const std::string& name);

// Tests: how many times every row's stored sort keys were read to be checked.
int sortKeyChecksForTests();

// The SQLite version the program needs (as sqlite3_libversion_number);
// tests raise it to see EngineMismatch.
int requiredEngineVersion();
void setRequiredEngineVersion(int version);

} // namespace db
