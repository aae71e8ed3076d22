#pragma once
// What a Table holds: the connection and its statements, the schema it
// read, the view, the row buffer and the listeners. Shared by the
// table*.cpp files; nothing outside platform/db includes it.
#include "platform/db/filter.h"
#include "platform/db/key_view.h"
#include "platform/db/sqlite.h"
#include "platform/db/table.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

struct Listeners
{
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(State)>>> state;
    std::vector<std::pair<int, std::function<void(int)>>> data;
    std::vector<std::pair<int, std::function<void()>>> view;
    std::vector<std::pair<int, std::function<void(int)>>> row;
    std::vector<std::pair<int, std::function<void()>>> update;
};

// Helpers of the schema shared with the view (table_schema.cpp).
std::string upperAscii(std::string s);
std::vector<std::string> splitFields(const std::string& s);
// Opens a table file exclusively and checks that it is ours, of a layout this
// program knows (OpenError; a refused file is never written to).
// `counterBefore` gets the file's change counter as found, before the
// opening's own write.
Connection openExclusive(const QString& path, std::optional<uint32_t>* counterBefore = nullptr);

// A set of a row's fields, one byte per field, non-zero when in the set:
// every post builds and reads one, and bytes are quicker to reach than bits.
using Columns = std::string;

struct TableImpl
{
    Table* q = nullptr;
    QString folder;
    std::string name;
    std::string fileName; // the file's base name when it is not `name`
    std::vector<FieldDef> defs;
    std::vector<IndexDef> indexDefs;

    // Declaration order matters: statements die before their connection.
    Connection conn;
    Statement selRow, insertRow, deleteRow;
    Statement deleteRange; // rows of a run of keys, made when first needed
    // UPDATE statements by the set of columns they write: a post writes only
    // what changed, so unchanged indexed columns cost no index work.
    std::map<Columns, std::unique_ptr<Statement>> updateRows;
    // SELECTs of the same column sets: a saved row reads back what it wrote.
    std::map<Columns, std::unique_ptr<Statement>> readColumns;
    // Which of two rows comes first in the view's order, and whether a row
    // passes the filter; made when first needed for the order or filter then set.
    Statement firstOf, passes;
    std::string firstOfSql, passesSql;

    std::string sqlName; // the table inside the file
    std::shared_ptr<FieldList> fields = std::make_shared<FieldList>();
    // Field lookups by name come per field per row in walks: the exact
    // names hashed, made again whenever `fields` is replaced.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> byName;
    mutable std::shared_ptr<const FieldList> namedFields;
    // Callers name fields mostly by literals: the last index found for each
    // text address, trusted only while the field at it has that exact name.
    mutable std::array<std::pair<const char*, int>, 256> recentNames{};
    int fieldIndex(std::string_view name) const;
    // Per field of the file: its declared type keeps text as text.
    std::vector<bool> textAffinity;
    // Whether the row's stored value of field i reads back as the buffer's.
    bool storedAsBuffered(size_t i) const;
    // Sort-key columns of the file: (field, column), kept up to date on every post.
    std::vector<std::pair<int, std::string>> sortKeys;
    std::string selectCols; // rowid, "c1", ...
    std::string indexName;
    std::string orderBy = "rowid";
    std::vector<int> orderFields;
    std::string filterText;
    Filter filter;
    FilterSql filterSql;
    bool filtered = false;

    // The view.
    KeyView keys;
    int cur = -1;
    bool eof = true;
    bool bof = true;

    State state = State::Inactive;
    std::vector<Value> buf;
    // The row as the edit found it, kept field by field when a write first
    // changes the field (`kept`): walks write every field of every row and
    // change few.
    std::vector<Value> orig;
    Columns kept;
    void beginChanges()
    {
        kept.assign(fields->size(), 0);
        if (orig.size() < kept.size())
            orig.resize(kept.size());
    }
    // Field i becomes `v`; what it held before the edit is kept.
    void store(size_t i, Value&& v)
    {
        Value& slot = buf.at(i);
        if (slot == v)
            return;
        if (i < kept.size() && !kept[i]) {
            orig[i] = std::move(slot);
            kept[i] = 1;
        }
        slot = std::move(v);
    }
    bool modified = false;
    int insertAt = -1; // where a frozen view takes the new row
    int savedCur = -1;

    int disabled = 0;
    bool dirty = false; // the frozen view no longer matches the file
    bool pendingReset = false;
    bool pendingData = false;
    int batchLevel = 0;
    bool busy = false; // inside post()
    bool deferKeyCheck = false; // the next open() leaves the sort keys unchecked
    bool keysUnchecked = false; // checkSortKeys() still to run
    bool held = false; // hold(): the file taken and checked, the view not read
    std::optional<uint32_t> counterAtOpen; // the file's change counter as found
    bool keysGood = false; // every stored sort key known right
    // Every row's stored sort keys checked and mended, unless the file is
    // known unchanged since the last check; true when rows were mended.
    bool checkKeys();
    uint64_t changes = 0;

    std::array<Handler, 6> handlers;
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();

    QString path() const
    {
        const std::string& base = fileName.empty() ? name : fileName;
        return folder + QLatin1Char('/') + QString::fromUtf8(base.c_str()) + QStringLiteral(".sqlite");
    }

    void requireOpen() const
    {
        if (state == State::Inactive)
            throw StateError("Cannot perform this operation on a closed dataset: " + name);
    }
    void requireIdle() const
    {
        if (busy)
            throw StateError("Cannot change " + name + " while a row is being posted");
    }

    // --- notifications -------------------------------------------------
    void notifyState();
    void notifyData(int field);
    void notifyReset();
    void notifyRow(int recNo);
    void notifyUpdate();
    void fire(Event e);

    // --- the view ------------------------------------------------------
    int positionOf(Bookmark b) const { return keys.indexOf(b); }

    std::string whereClause() const
    {
        return (filtered && !filter.empty()) ? " WHERE " + filterSql.where : std::string();
    }

    // Whether a post writing `changed` may move the row in the view or out of it.
    bool touchesView(const Columns& changed) const
    {
        bool touched = false;
        for (int fi : orderFields)
            touched |= changed[static_cast<size_t>(fi)];
        if (filtered)
            for (int fi : filterSql.fields)
                touched |= changed[static_cast<size_t>(fi)];
        return touched;
    }
    void loadKeys();
    // A stored row into the live view at its place, the cursor on it; a
    // row the filter hides leaves the cursor near `fallback`.
    void place(Bookmark key, int fallback);
    bool passesFilter(Bookmark key);
    bool sortsBefore(Bookmark a, Bookmark b);
    void dropViewStatements()
    {
        firstOf = Statement();
        passes = Statement();
        firstOfSql.clear();
        passesSql.clear();
    }

    // Rebuild the view. The cursor stays on `key` when it passes; else it
    // goes to the row at its old position (`clampToOld`) or to the first row.
    void rebuild(Bookmark key, bool clampToOld);

    Bookmark currentKey() const
    {
        return (cur >= 0 && cur < static_cast<int>(keys.size())) ? keys[static_cast<size_t>(cur)] : 0;
    }

    std::vector<Value> readRow(Bookmark key);
    void readRowInto(Bookmark key, std::vector<Value>& into);
    // The cursor onto view position `at`, with the row read and listeners told.
    void moveTo(int at);
    void loadCurrent();
    // The buffer after an update of row `key`: the columns in `cols` as
    // stored, the others were read from the file and not written.
    void reloadColumns(Bookmark key, const Columns& cols);
    // Leave Edit/Insert before moving: post a modified row, drop an unmodified one.
    void settle();
    void scrolled();

    // The schema (table_schema.cpp).
    void attach();
    void prepare();
    // The UPDATE writing exactly the columns marked in `cols`.
    Statement& updateFor(const Columns& cols);
    // The last statement updateFor gave, for walks changing the same columns.
    Columns lastUpdateCols;
    Statement* lastUpdate = nullptr;
    Columns changedScratch;
    void readFields();
    void compileFilter();
    // ORDER BY of an index of the file; throws IndexMissing.
    std::pair<std::string, std::vector<int>> orderOf(const std::string& index);

    // SQLite's page cache: small while browsing, larger for a batch, and
    // smallest while a pass reads the whole file once (the view at the
    // open, the sort-key check), which would otherwise leave it full of
    // pages nobody reads again.
    static constexpr int kScanCacheKiB = 64;
    static constexpr int kPlainCacheKiB = 1024;
    static constexpr int kBatchCacheKiB = 65536;
    // Shrinking from a batch's size gives the freed pages back to the
    // system: a million rows walked or mended would otherwise keep tens of
    // megabytes for the rest of the run.
    void setCacheSize(int kib) noexcept;
    int cacheKiB = 0;
    int batchCacheKiB = kBatchCacheKiB; // of the batch open now

    // The size for what the table does now: a batch, or browsing.
    void restoreCacheSize() noexcept { setCacheSize(batchLevel > 0 ? batchCacheKiB : kPlainCacheKiB); }

    // --- walks (table_walk.cpp) ------------------------------------------
    struct AheadRow
    {
        Bookmark key = 0;
        bool unread = false; // read from the file, not yet visited
        std::vector<Value> values;
    };
    struct WalkState
    {
        std::vector<Bookmark> keys; // ascending
        // One run of rows read ahead, keys ascending; the slots and their
        // texts are reused run after run.
        std::vector<AheadRow> ahead;
        size_t aheadUsed = 0, aheadNext = 0;
        Bookmark lastTaken = 0; // a walk going back reads row by row
    };
    std::unique_ptr<WalkState> walk;
    Statement readAhead;
    // The row `key` from the rows read ahead, reading the next run if it
    // starts there; false when the row is to be read on its own.
    bool takeAhead(Bookmark key, std::vector<Value>& into);
    AheadRow* findAhead(Bookmark key) noexcept;
    void forgetAhead(Bookmark key) noexcept
    {
        if (AheadRow* r = findAhead(key))
            r->unread = false;
    }

    // Updates of a walk waiting to be written, keys ascending. Each row
    // holds only what its post changed, and leaves the other columns as
    // they are.
    struct QueuedRow
    {
        Bookmark key = 0;
        std::vector<std::pair<int, Value>> values; // field, value
        std::vector<std::pair<int, std::string>> sortKeys; // position in sortKeys, key
    };
    std::vector<QueuedRow> queued;
    const std::vector<QueuedRow>* flushing = nullptr; // what the SQL function serves
    size_t flushingAt = 0;
    // By statement shape: per column left, per row or one value for the run;
    // last, whether the run must pick its rows out of its range.
    std::map<std::string, std::unique_ptr<Statement>> flushRows;
    sqlite3* queuedFnOn = nullptr;
    // Queues the update of `key` writing `changed` instead of running it now.
    bool tryQueue(Bookmark key, const Columns& changed);
    // Writes the queued updates (before anything else touches the file).
    void flush()
    {
        if (!queued.empty())
            flushQueued();
    }
    void flushQueued();
    void dropQueued() noexcept { queued.clear(); }

    // After a statement that must have written `expected` rows: fewer
    // means a trigger of the file dropped some (nothing else writes to a
    // file held exclusively), and nothing may be stored as if they were.
    void requireWritten(int64_t expected, const char* what) const;

    void setBrowse()
    {
        state = State::Browse;
        insertAt = -1;
    }
};

} // namespace db
