// A table's view: the ordered, optionally filtered keys, the cursor
// walking them, bookmarks, locate, reading rows by position, refresh
// and suspended views.
#include "platform/codepage.h"
#include "platform/db/collation.h"
#include "platform/db/table_impl.h"

#include <QFileInfo>
#include <algorithm>
#include <unordered_map>

namespace db {

void TableImpl::loadKeys()
{
    // Queued writes are flushed first, so the SELECT sees them.
    flush();
    Statement s(conn, "SELECT rowid FROM " + quoteId(sqlName) + whereClause() + " ORDER BY " + orderBy);
    if (filtered && !filter.empty())
        for (size_t i = 0; i < filterSql.params.size(); ++i)
            s.bindValue(static_cast<int>(i) + 1, filterSql.params[i]);
    // Keys are kept as their distance from the lowest one.
    Statement low(conn, "SELECT min(rowid) FROM " + quoteId(sqlName));
    // An empty table, where min() is NULL, counts from 1.
    const Bookmark lowest = low.step() && !low.isNull(0) ? low.columnInt(0) : 1;
    // `dirty` stays set if reading throws partway, so setIndexName and enableControls rebuild the
    // view rather than trust it.
    dirty = true; // until the whole view is read
    KeyView::Loader load(keys, lowest);
    while (s.step())
        load.add(s.columnInt(0));
    load.finish();
    dirty = false;
}

// Inserts `key` at its sorted place when it passes the filter and puts the cursor there. Otherwise
// the cursor goes to `fallback` clamped into the view, or to -1 when the view is empty.
void TableImpl::place(Bookmark key, int fallback)
{
    int at = -1;
    if (passesFilter(key)) {
        int lo = 0;
        int hi = static_cast<int>(keys.size());
        if (orderBy == "rowid") {
            // Rowid order is a lower-bound search on the keys themselves: keys 3, 5, 9 and key 7
            // give position 2.
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                (keys[static_cast<size_t>(mid)] < key ? lo = mid + 1 : hi = mid);
            }
        } else if (hi > 0 && sortsBefore(keys[static_cast<size_t>(hi) - 1], key)) {
            lo = hi; // rows mostly come in order: the last place first
        } else {
            // The last key is already known not to sort before `key`, so the search covers the
            // others. An empty view reaches here with hi 0 and inserts at 0.
            hi = std::max(hi - 1, 0);
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                (sortsBefore(keys[static_cast<size_t>(mid)], key) ? lo = mid + 1 : hi = mid);
            }
        }
        at = lo;
    }
    if (at >= 0) {
        keys.insert(at, key);
        cur = at;
    } else {
        cur = keys.empty() ? -1 : std::clamp(fallback, 0, static_cast<int>(keys.size()) - 1);
    }
}

bool TableImpl::passesFilter(Bookmark key)
{
    // Flushed first, so the check sees queued writes.
    flush();
    if (!filtered || filter.empty())
        return true;
    // NOT INDEXED: the row by its key, never a walk along some index.
    const std::string sql
        = "SELECT 1 FROM " + quoteId(sqlName) + " NOT INDEXED WHERE rowid = ? AND (" + filterSql.where + ")";
    // The statement is prepared again only when the filter text changes, and is otherwise reused.
    if (sql != passesSql) {
        passes = Statement(conn, sql);
        passesSql = sql;
    }
    passes.reset();
    passes.bindInt(1, key);
    // Filter parameters start at 2, because parameter 1 is the rowid.
    for (size_t i = 0; i < filterSql.params.size(); ++i)
        passes.bindValue(static_cast<int>(i) + 2, filterSql.params[i]);
    // A missing rowid gives no row, so it fails the same way as a row the filter rejects.
    const bool ok = passes.step();
    // Resetting after the step ends the statement's read on the file.
    passes.reset();
    return ok;
}

// SQLite orders the two rows itself, so the place matches a full reload
// for any index, collation or NULL.
bool TableImpl::sortsBefore(Bookmark a, Bookmark b)
{
    flush();
    const std::string sql = "SELECT rowid FROM " + quoteId(sqlName) + " NOT INDEXED WHERE rowid IN (?, ?) ORDER BY "
        + orderBy + " LIMIT 1";
    if (sql != firstOfSql) {
        firstOf = Statement(conn, sql);
        firstOfSql = sql;
    }
    firstOf.reset();
    firstOf.bindInt(1, a);
    firstOf.bindInt(2, b);
    // True only when `a` exists and comes first; when neither row exists the result is false.
    const bool first = firstOf.step() && firstOf.columnInt(0) == a;
    firstOf.reset();
    return first;
}

// Rebuild the view. The cursor stays on `key` when it passes; else it
// goes to the row at its old position (`clampToOld`) or to the first row.
void TableImpl::rebuild(Bookmark key, bool clampToOld)
{
    // The old position is saved because loadKeys replaces the view it indexes.
    const int old = cur;
    loadKeys();
    // Key 0 means no row to keep.
    int p = key ? positionOf(key) : -1;
    if (p < 0 && !keys.empty())
        p = clampToOld ? std::clamp(old, 0, static_cast<int>(keys.size()) - 1) : 0;
    cur = keys.empty() ? -1 : p;
    // bof and eof are both set only for an empty view.
    eof = bof = keys.empty();
    loadCurrent();
}

std::vector<Value> TableImpl::readRow(Bookmark key)
{
    std::vector<Value> v;
    readRowInto(key, v);
    return v;
}

void TableImpl::readRowInto(Bookmark key, std::vector<Value>& into)
{
    // Keys up to the last queued one may still wait to be written, so the queue is written first.
    if (key && !queued.empty() && key <= queued.back().key)
        flushQueued(); // the row may wait to be written
    // An active walk may already hold the row, which is then taken without a query.
    if (key && walk && takeAhead(key, into))
        return;
    into.resize(fields->size());
    bool found = false;
    if (key) {
        selRow.reset();
        selRow.bindInt(1, key);
        found = selRow.step();
        if (found)
            selRow.readRow(1, *fields, into);
        selRow.reset();
    }
    // Key 0 or a vanished row gives all-null values, one per field.
    if (!found)
        std::fill(into.begin(), into.end(), Value());
}

// The cursor onto view position `at`, with the row read and listeners told.
void TableImpl::moveTo(int at)
{
    cur = at;
    bof = eof = false;
    loadCurrent();
    scrolled();
}

void TableImpl::reloadColumns(Bookmark key, const Columns& cols)
{
    // `modified` is cleared even when no column is chosen.
    modified = false;
    if (std::none_of(cols.begin(), cols.end(), [](bool c) { return c; }))
        return;
    flush();
    // One prepared statement per column mask, kept in readColumns for reuse.
    auto& st = readColumns[cols];
    if (!st) {
        std::string list;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i])
                list += (list.empty() ? "" : ", ") + quoteId((*fields)[i].name);
        st = std::make_unique<Statement>(conn, "SELECT " + list + " FROM " + quoteId(sqlName) + " WHERE rowid = ?");
    }
    st->reset();
    st->bindInt(1, key);
    if (st->step()) {
        int n = 0;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i])
                buf[i] = st->columnValue(n++, (*fields)[i]);
    } else {
        // Without the row, buf is filled by readRow, which gives nulls for a missing row.
        buf = readRow(key);
    }
    st->reset();
}

// Whether buf[i] would come back from the file unchanged if written and read again.
bool TableImpl::storedAsBuffered(size_t i) const
{
    const Value& v = buf[i];
    if (isNull(v) || std::holds_alternative<int64_t>(v))
        return true; // bound and read back as the same number or NULL
    if (const auto* a = std::get_if<Amount>(&v))
        return a->isValid();
    // Dates and times go in as text no number looks like ("2026-12-13",
    // "08:15:00.000"), which a DATE or TIME column keeps as it is.
    if (const auto* d = std::get_if<QDate>(&v)) {
        // Four-digit years, told by the day number without the calendar.
        static const qint64 first = QDate(1000, 1, 1).toJulianDay(), last = QDate(9999, 12, 31).toJulianDay();
        return d->isValid() && d->toJulianDay() >= first && d->toJulianDay() <= last;
    }
    if (const auto* t = std::get_if<QTime>(&v))
        return t->isValid();
    const auto* s = std::get_if<std::string>(&v);
    // ASCII is the same bytes in the file's UTF-8; other letters and another
    // declared type may come back changed.
    return s && i < textAffinity.size() && textAffinity[i] && cp::isAscii(*s);
}

void TableImpl::loadCurrent()
{
    // Reads into buf itself, so its strings are reused.
    readRowInto(currentKey(), buf);
    modified = false;
}

// Leave Edit/Insert before moving: post a modified row, drop an unmodified one.
void TableImpl::settle()
{
    if (state == State::Edit || state == State::Insert) {
        // Text still in a control makes the row modified.
        notifyUpdate();
        // A listener may have posted or cancelled during notifyUpdate, so the state is checked
        // again.
        if (state != State::Edit && state != State::Insert)
            return;
        if (modified)
            q->post();
        else
            q->cancel();
    }
}

void TableImpl::scrolled()
{
    fire(Event::AfterScroll);
    notifyData(-1);
}

Table::Table(QString folder, std::string name, std::string fileName)
    : d(std::make_unique<TableImpl>())
{
    // The back pointer lets TableImpl call post() and cancel() on this table.
    d->q = this;
    d->folder = std::move(folder);
    d->name = std::move(name);
    d->fileName = std::move(fileName);
}

Table::~Table()
{
    // Nobody is told about a table that is going away.
    d->listeners->state.clear();
    d->listeners->data.clear();
    d->listeners->view.clear();
    d->listeners->row.clear();
    // Closing after the lists are emptied means close() reaches no listener.
    close();
}

const std::string& Table::name() const
{
    return d->name;
}
const QString& Table::folder() const
{
    return d->folder;
}
QString Table::filePath() const
{
    return d->path();
}
bool Table::exists() const
{
    return QFileInfo(d->path()).isFile();
}

std::vector<std::string> Table::indexNames() const
{
    d->requireOpen();
    std::vector<std::string> out;
    // The underscore is escaped because it is a LIKE wildcard; only names starting with "ix_" are
    // listed, in sqlite_master row order.
    Statement s(d->conn,
                "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND name LIKE "
                "'ix\\_%' ESCAPE '\\' ORDER BY rowid");
    s.bindUtf8(1, d->sqlName);
    while (s.step())
        out.push_back(s.columnText(0).substr(3));
    return out;
}

void Table::setIndexName(const std::string& name)
{
    d->requireIdle();
    if (!isOpen()) {
        // A closed table only stores the name.
        d->indexName = name; // checked by open(), as a vanished index is
        return;
    }
    auto [order, used] = d->orderOf(name);
    d->settle();
    // The view already in this order is not read again: at a million rows
    // that is most of a start.
    const bool same = order == d->orderBy && !d->dirty;
    d->indexName = name;
    d->orderBy = order;
    d->orderFields = used;
    if (!same)
        d->rebuild(d->currentKey(), false);
    d->notifyReset();
    d->scrolled();
}

const std::string& Table::indexName() const
{
    return d->indexName;
}

void Table::setFilter(const std::string& text)
{
    d->requireIdle();
    // Parsing and building SQL come before settle and the assignments, so a throw there leaves the
    // table unchanged.
    Filter f = Filter::parse(text);
    // "1" matches every row. toSql is called only while the table is open and the filter is
    // non-empty.
    FilterSql sql{"1", {}, {}};
    if (isOpen() && !f.empty())
        sql = f.toSql(*d->fields);
    if (isOpen())
        d->settle();
    d->filter = std::move(f);
    d->filterText = text;
    d->filterSql = std::move(sql);
    // With filtering off the new filter is only stored; it takes effect when setFiltered(true)
    // rebuilds.
    if (isOpen() && d->filtered) {
        d->rebuild(d->currentKey(), false);
        d->notifyReset();
        d->scrolled();
    }
}

const std::string& Table::filter() const
{
    return d->filterText;
}

void Table::setFiltered(bool on)
{
    d->requireIdle();
    if (on == d->filtered)
        return;
    if (isOpen())
        d->settle();
    d->filtered = on;
    // An empty filter passes every row, so toggling it needs no rebuild.
    if (isOpen() && !d->filter.empty()) {
        d->rebuild(d->currentKey(), false);
        d->notifyReset();
        d->scrolled();
    }
}

bool Table::filtered() const
{
    return d->filtered;
}

void Table::first()
{
    d->requireOpen();
    d->settle();
    // An empty view leaves the cursor at -1; bof is always set, and eof only when the view is
    // empty.
    d->cur = d->keys.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->keys.empty();
    d->loadCurrent();
    d->scrolled();
}

void Table::last()
{
    d->requireOpen();
    d->settle();
    // An empty view gives -1 here.
    d->cur = static_cast<int>(d->keys.size()) - 1;
    d->eof = true;
    d->bof = d->keys.empty();
    d->loadCurrent();
    d->scrolled();
}

void Table::next()
{
    d->requireOpen();
    d->settle();
    if (d->cur + 1 < static_cast<int>(d->keys.size())) {
        d->moveTo(d->cur + 1);
    } else {
        // At the last row the cursor stays put, no AfterScroll fires, and only eof is set.
        d->eof = true;
    }
}

void Table::prior()
{
    d->requireOpen();
    d->settle();
    if (d->cur > 0) {
        d->moveTo(d->cur - 1);
    } else {
        d->bof = true;
    }
}

// Moves one row at a time, so each step settles and notifies: moveBy(3) fires up to three
// AfterScroll events.
void Table::moveBy(int n)
{
    for (; n > 0; --n)
        next();
    for (; n < 0; ++n)
        prior();
}

bool Table::eof() const
{
    return d->eof;
}
bool Table::bof() const
{
    return d->bof;
}
bool Table::isEmpty() const
{
    return d->keys.empty();
}
int Table::recordCount() const
{
    return static_cast<int>(d->keys.size());
}
int Table::recNo() const
{
    // 1-based; 0 during Insert or with no current row.
    return d->state == State::Insert ? 0 : d->cur + 1;
}

bool Table::moveToRecNo(int recNo)
{
    d->requireOpen();
    if (recNo < 1 || recNo > recordCount())
        return false;
    d->settle();
    // Checked again because settle may post or cancel a row and so change recordCount.
    if (recNo > recordCount())
        return false;
    d->moveTo(recNo - 1);
    return true;
}

Bookmark Table::bookmark() const
{
    return d->state == State::Insert ? 0 : d->currentKey();
}

bool Table::gotoBookmark(Bookmark b)
{
    d->requireOpen();
    d->settle();
    const int p = d->positionOf(b);
    if (p < 0)
        return false;
    d->moveTo(p);
    return true;
}

bool Table::bookmarkValid(Bookmark b) const
{
    // Bookmark 0 is never valid.
    return b != 0 && d->positionOf(b) >= 0;
}

int Table::insertRecNo() const
{
    if (d->state != State::Insert)
        return 0;
    // A position past the end is clamped: insertAt 5 in a three-row view gives 4.
    return std::clamp(d->insertAt, 0, static_cast<int>(d->keys.size())) + 1;
}

int Table::recNoOf(Bookmark b) const
{
    // A key outside the view gives 0, since positionOf returns a negative position then.
    return b ? d->positionOf(b) + 1 : 0;
}

bool Table::locate(const std::string& fieldNames, const std::vector<Value>& values, LocateOptions options)
{
    d->requireOpen();
    d->flush();
    const auto names = splitFields(fieldNames);
    if (names.empty() || names.size() != values.size())
        throw Error("Locate: " + std::to_string(names.size()) + " fields but " + std::to_string(values.size())
                    + " values");
    d->settle();
    std::string where;
    std::vector<std::function<void(Statement&, int&)>> binds;
    for (size_t i = 0; i < names.size(); ++i) {
        const int fi = findFieldIndex(*d->fields, names[i]);
        if (fi < 0)
            throw FieldMissing(names[i]);
        const FieldDef& def = (*d->fields)[static_cast<size_t>(fi)];
        const std::string col = quoteId(def.name);
        if (!where.empty())
            where += " AND ";
        if (def.type == FieldType::String) {
            std::string v = valueAsString(values[i]);
            // The value is cut to the field's size, as a stored value of that field would be.
            if (def.size > 0 && v.size() > static_cast<size_t>(def.size))
                v.resize(static_cast<size_t>(def.size));
            // IFNULL makes a NULL column equal to the empty text.
            const std::string expr
                = options.caseInsensitive ? "pl_fold(IFNULL(" + col + ",''))" : "IFNULL(" + col + ",'')";
            if (options.caseInsensitive)
                v = plFold(v);
            if (options.partialKey) {
                where += "substr(" + expr + ", 1, ?) = ?";
                binds.push_back([v](Statement& s, int& n) {
                    s.bindInt(n++, static_cast<int64_t>(v.size())); // one byte per character
                    s.bindText(n++, v);
                });
            } else {
                where += expr + " = ?";
                binds.push_back([v](Statement& s, int& n) { s.bindText(n++, v); });
            }
        } else {
            const Value v = coerce(values[i], def);
            // A null value is matched with IS NULL, because `= NULL` matches nothing.
            if (isNull(v)) {
                where += col + " IS NULL";
            } else {
                where += col + " = ?";
                binds.push_back([v](Statement& s, int& n) { s.bindValue(n++, v); });
            }
        }
    }
    // The query has no ORDER BY; every match is read and the earliest view position wins, while
    // rows outside the view are ignored.
    Statement s(d->conn, "SELECT rowid FROM " + quoteId(d->sqlName) + " WHERE " + where);
    int n = 1;
    for (auto& b : binds)
        b(s, n);
    int best = -1;
    while (s.step()) {
        const int p = d->positionOf(s.columnInt(0));
        if (p >= 0 && (best < 0 || p < best))
            best = p;
    }
    if (best < 0)
        return false;
    d->moveTo(best);
    return true;
}

Row Table::row(int recNo) const
{
    d->requireOpen();
    // recNo is 1-based.
    if (recNo < 1 || recNo > recordCount())
        throw StateError("Record " + std::to_string(recNo) + " out of range");
    const Bookmark key = d->keys[static_cast<size_t>(recNo - 1)];
    return Row(d->fields, d->readRow(key), key, recNo);
}

void Table::scan(int fromRecNo, const std::function<bool(const Row&)>& fn) const
{
    d->requireOpen();
    d->flush();
    // Rows are fetched 128 keys at a time through one prepared statement.
    constexpr int kChunk = 128;
    std::string sql = "SELECT " + d->selectCols + " FROM " + quoteId(d->sqlName) + " WHERE rowid IN (";
    for (int i = 0; i < kChunk; ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    Statement s(d->conn, sql);
    const auto fields = d->fields;
    const int count = recordCount();
    // A fromRecNo below 1 starts at the first row.
    for (int start = std::max(fromRecNo, 1) - 1; start < count; start += kChunk) {
        const int end = std::min(start + kChunk, count);
        const std::vector<Bookmark> chunk = d->keys.slice(start, end);
        s.reset();
        for (int i = 0; i < kChunk; ++i)
            s.bindInt(i + 1, i < static_cast<int>(chunk.size()) ? chunk[static_cast<size_t>(i)] : chunk.front());
        std::unordered_map<Bookmark, std::vector<Value>> got;
        while (s.step()) {
            std::vector<Value> v(fields->size());
            for (size_t i = 0; i < fields->size(); ++i)
                v[i] = s.columnValue(static_cast<int>(i) + 1, (*fields)[i]);
            got.emplace(s.columnInt(0), std::move(v));
        }
        s.reset();
        for (size_t i = 0; i < chunk.size(); ++i) {
            auto it = got.find(chunk[i]);
            // A key whose row is gone is skipped, but its record number is still counted.
            if (it == got.end())
                continue;
            // Rows are delivered in view order with their record numbers; fn returning false ends
            // the scan.
            if (!fn(Row(fields, std::move(it->second), chunk[i], start + static_cast<int>(i) + 1)))
                return;
        }
    }
}

std::vector<Bookmark> Table::viewKeys() const
{
    return d->keys.slice(0, static_cast<int>(d->keys.size()));
}

std::vector<Bookmark> Table::viewKeysWhere(const std::string& filterText) const
{
    d->requireOpen();
    d->flush();
    const FilterSql extra = Filter::parse(filterText).toSql(*d->fields);
    // The view's own filter is added only when it is active; its parameters follow those of
    // `extra`, in placeholder order.
    const bool own = d->filtered && !d->filter.empty();
    Statement s(d->conn,
                "SELECT rowid FROM " + quoteId(d->sqlName) + " WHERE (" + extra.where + ")"
                    + (own ? " AND (" + d->filterSql.where + ")" : std::string()));
    int n = 1;
    for (const Value& v : extra.params)
        s.bindValue(n++, v);
    if (own)
        for (const Value& v : d->filterSql.params)
            s.bindValue(n++, v);
    std::vector<std::pair<int, Bookmark>> found;
    // Often a pass over the whole file, read once: through a small cache,
    // unless a batch keeps changed pages in the cache.
    if (d->batchLevel == 0)
        d->setCacheSize(TableImpl::kScanCacheKiB);
    try {
        while (s.step()) {
            const Bookmark k = s.columnInt(0);
            // A frozen view's order is its own: positions, not ORDER BY.
            if (const int p = d->positionOf(k); p >= 0)
                found.emplace_back(p, k);
        }
    } catch (...) {
        // The cache size is restored on both the error path and the normal path.
        d->restoreCacheSize();
        throw;
    }
    d->restoreCacheSize();
    // Sorting by position gives view order.
    std::sort(found.begin(), found.end());
    std::vector<Bookmark> out;
    out.reserve(found.size());
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

void Table::refresh()
{
    d->requireOpen();
    d->requireIdle();
    d->settle();
    // A current row that no longer passes leaves the cursor at its old position.
    d->rebuild(d->currentKey(), true);
    d->notifyReset();
    d->notifyData(-1);
}

void Table::disableControls()
{
    // Calls nest: each one needs a matching enableControls.
    ++d->disabled;
}

void Table::enableControls()
{
    // Extra enables at zero are ignored, and only the outermost one acts.
    if (d->disabled == 0)
        return;
    if (--d->disabled > 0)
        return;
    const bool changed = d->dirty;
    // A dirty view is rebuilt only while browsing; a reset notice always brings a data notice.
    if (changed && isOpen() && d->state == State::Browse)
        d->rebuild(d->currentKey(), true);
    const bool reset = changed || d->pendingReset;
    const bool data = reset || d->pendingData;
    d->pendingReset = d->pendingData = false;
    if (reset)
        d->notifyReset();
    if (data)
        d->notifyData(-1);
}

bool Table::controlsDisabled() const
{
    return d->disabled > 0;
}

} // namespace db
