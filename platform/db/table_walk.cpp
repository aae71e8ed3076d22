// Walks over many rows in one batch: rows read a run of keys at a time, and
// updates written together by one statement over a run of keys instead of
// one statement per row. What is stored, and when a failure rolls it all
// back, is the same as posting row by row.
#include "platform/db/collation.h"
#include "platform/db/table_impl.h"

#include <algorithm>
#include <sqlite3.h>

namespace db {
namespace {

// Rows read ahead, or updates written, by one statement.
constexpr size_t kRun = 256;

// A run of keys is read or written by one range statement when it covers
// few rows besides its own; a sparse run goes row by row.
bool dense(Bookmark lo, Bookmark hi, size_t count)
{
    return static_cast<uint64_t>(hi - lo) < 4 * count + 64;
}

// wirgo_queued(rowid, k, current): whether the row is among the updates
// being written (k = -1), else what column k of the row becomes: field k,
// or sort key k - fields; `current` when the row's post left it alone.
// Registered as direct only, so no trigger or view of a file can call it.
void queuedFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* t = static_cast<TableImpl*>(sqlite3_user_data(ctx));
    const std::vector<TableImpl::QueuedRow>* rows = t->flushing;
    const Bookmark key = sqlite3_value_int64(argv[0]);
    const int k = sqlite3_value_int(argv[1]);
    const TableImpl::QueuedRow* row = nullptr;
    if (rows) {
        // The statement meets the rows in key order: the last one or the next.
        size_t& at = t->flushingAt;
        if (at < rows->size() && (*rows)[at].key == key) {
            row = &(*rows)[at];
        } else if (at + 1 < rows->size() && (*rows)[at + 1].key == key) {
            row = &(*rows)[++at];
        } else {
            const auto it = std::lower_bound(rows->begin(), rows->end(), key,
                                             [](const TableImpl::QueuedRow& r, Bookmark b) { return r.key < b; });
            if (it != rows->end() && it->key == key) {
                at = static_cast<size_t>(it - rows->begin());
                row = &*it;
            }
        }
    }
    if (k < 0) {
        sqlite3_result_int(ctx, row ? 1 : 0);
        return;
    }
    if (!row) {
        sqlite3_result_error(ctx, "wirgo_queued: no such row", -1);
        return;
    }
    const int fieldCount = static_cast<int>(t->fields->size());
    if (k < fieldCount) {
        for (const auto& [fi, v] : row->values)
            if (fi == k) {
                std::string scratch;
                const StoredForm f = storedForm(v, scratch);
                if (f.kind == StoredForm::Null)
                    sqlite3_result_null(ctx);
                else if (f.kind == StoredForm::Number)
                    sqlite3_result_int64(ctx, f.number);
                else
                    sqlite3_result_text64(ctx, f.text.data(), f.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                return;
            }
    } else {
        for (const auto& [j, b] : row->sortKeys)
            if (j == k - fieldCount) {
                sqlite3_result_blob64(ctx, b.data(), b.size(), SQLITE_TRANSIENT);
                return;
            }
    }
    sqlite3_result_value(ctx, argv[2]);
}

// Whether two values are stored as the same bytes.
bool sameStored(const Value& a, const Value& b)
{
    std::string sa, sb;
    const StoredForm fa = storedForm(a, sa), fb = storedForm(b, sb);
    return fa.kind == fb.kind && fa.number == fb.number && fa.text == fb.text;
}

} // namespace

TableImpl::AheadRow* TableImpl::findAhead(Bookmark key) noexcept
{
    if (!walk)
        return nullptr;
    auto& w = *walk;
    if (w.aheadNext < w.aheadUsed && w.ahead[w.aheadNext].key == key)
        return &w.ahead[w.aheadNext];
    const auto end = w.ahead.begin() + static_cast<std::ptrdiff_t>(w.aheadUsed);
    const auto it
        = std::lower_bound(w.ahead.begin(), end, key, [](const AheadRow& r, Bookmark b) { return r.key < b; });
    return it != end && it->key == key ? &*it : nullptr;
}

bool TableImpl::takeAhead(Bookmark key, std::vector<Value>& into)
{
    auto& w = *walk;
    AheadRow* row = findAhead(key);
    if (!row || !row->unread) {
        if (key < w.lastTaken)
            return false;
        const auto p = std::lower_bound(w.keys.begin(), w.keys.end(), key);
        if (p == w.keys.end() || *p != key)
            return false;
        const size_t n = std::min(kRun, static_cast<size_t>(w.keys.end() - p));
        const auto last = p + static_cast<std::ptrdiff_t>(n);
        const Bookmark lo = *p, hi = *(last - 1);
        if (!dense(lo, hi, n))
            return false;
        if (!readAhead.valid())
            readAhead = Statement(conn,
                                  "SELECT " + selectCols + " FROM " + quoteId(sqlName)
                                      + " WHERE rowid BETWEEN ? AND ? ORDER BY rowid");
        w.aheadUsed = w.aheadNext = 0;
        if (w.ahead.size() < n)
            w.ahead.resize(n);
        readAhead.reset();
        readAhead.bindInt(1, lo);
        readAhead.bindInt(2, hi);
        try {
            auto want = p;
            while (readAhead.step()) {
                const Bookmark k = readAhead.columnInt(0);
                while (want != last && *want < k)
                    ++want;
                if (want == last)
                    break;
                if (*want != k)
                    continue;
                AheadRow& r = w.ahead[w.aheadUsed++];
                r.key = k;
                r.unread = true;
                readAhead.readRow(1, *fields, r.values);
            }
        } catch (...) {
            readAhead.reset();
            w.aheadUsed = w.aheadNext = 0;
            throw;
        }
        readAhead.reset();
        row = findAhead(key);
        if (!row || !row->unread)
            return false;
    }
    if (row->values.size() != fields->size())
        return false;
    into.swap(row->values);
    row->unread = false;
    w.lastTaken = key;
    w.aheadNext = static_cast<size_t>(row - w.ahead.data()) + 1;
    return true;
}

bool TableImpl::tryQueue(Bookmark key, const Columns& changed)
{
    if (!walk || batchLevel < 1)
        return false;
    size_t count = 0;
    for (size_t i = 0; i < changed.size(); ++i) {
        if (changed[i] && !storedAsBuffered(i))
            return false;
        count += changed[i];
    }
    if (!queued.empty() && (key <= queued.back().key || queued.size() >= kRun))
        flushQueued();
    QueuedRow r;
    r.key = key;
    r.values.reserve(count);
    for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i])
            r.values.emplace_back(static_cast<int>(i), buf[i]);
    for (size_t j = 0; j < sortKeys.size(); ++j) {
        const auto fi = static_cast<size_t>(sortKeys[j].first);
        if (changed[fi])
            r.sortKeys.emplace_back(static_cast<int>(j), plSortKey(valueAsString(buf[fi])));
    }
    queued.push_back(std::move(r));
    forgetAhead(key);
    return true;
}

void TableImpl::flushQueued()
{
    // Taken first: whatever happens, these are not written twice.
    const std::vector<QueuedRow> rows = std::move(queued);
    queued.clear();
    const Bookmark lo = rows.front().key, hi = rows.back().key;
    if (!dense(lo, hi, rows.size())) {
        Columns cols;
        for (const QueuedRow& r : rows) {
            cols.assign(fields->size(), false);
            for (const auto& [fi, v] : r.values)
                cols[static_cast<size_t>(fi)] = true;
            Statement& st = updateFor(cols);
            st.reset();
            int n = 1;
            for (const auto& [fi, v] : r.values)
                st.bindValue(n++, v);
            for (const auto& [j, b] : r.sortKeys)
                st.bindBlob(n++, b);
            st.bindInt(n, r.key);
            try {
                st.step();
                requireWritten(1, "queued update");
            } catch (...) {
                st.reset();
                throw;
            }
            st.reset();
        }
        return;
    }
    if (queuedFnOn != conn.get()) {
        const int rc = sqlite3_create_function_v2(conn.get(), "wirgo_queued", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                                  queuedFn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(rc, rc, sqlite3_errmsg(conn.get()));
        queuedFnOn = conn.get();
    }
    // A column every row of the run sets to the same stored value is bound
    // once, as in a plain UPDATE; the others come row by row from the
    // function. Keys with no gap between them leave no other row in the
    // range, so the range alone picks the rows.
    enum : char { kLeft = '-', kPerRow = 'r', kAll = 'a', kSame = 's' };
    const size_t nf = fields->size();
    std::string shape(nf + sortKeys.size() + 1, kLeft);
    std::vector<const Value*> first(nf, nullptr);
    std::vector<size_t> seen(nf, 0);
    std::vector<bool> differs(nf, false);
    for (const QueuedRow& r : rows)
        for (const auto& [fi, v] : r.values) {
            const auto i = static_cast<size_t>(fi);
            ++seen[i];
            if (!first[i])
                first[i] = &v;
            else if (!differs[i])
                differs[i] = !sameStored(*first[i], v);
        }
    for (size_t i = 0; i < nf; ++i)
        if (seen[i] > 0)
            shape[i] = seen[i] < rows.size() ? kPerRow : differs[i] ? kAll : kSame;
    const auto sortKeyOf = [](const QueuedRow& r, size_t j) -> const std::string& {
        for (const auto& [k, b] : r.sortKeys)
            if (static_cast<size_t>(k) == j)
                return b;
        throw DbError(SQLITE_INTERNAL, SQLITE_INTERNAL, "queued updates: a sort key is missing");
    };
    for (size_t j = 0; j < sortKeys.size(); ++j) {
        char& f = shape[nf + j];
        f = shape[static_cast<size_t>(sortKeys[j].first)];
        if (f == kSame && std::any_of(rows.begin(), rows.end(), [&](const QueuedRow& r) {
                return sortKeyOf(r, j) != sortKeyOf(rows.front(), j);
            }))
            f = kAll;
    }
    const bool pick = static_cast<uint64_t>(hi - lo) + 1 != rows.size();
    shape.back() = pick ? 'p' : '-';
    auto& st = flushRows[shape];
    if (!st) {
        std::string set;
        int param = 3;
        const auto column = [&](const std::string& col, size_t k, char how) {
            set += set.empty() ? "" : ", ";
            set += quoteId(col) + " = ";
            if (how == kSame)
                set += "?" + std::to_string(param++);
            else
                set += "wirgo_queued(rowid, " + std::to_string(k) + ", " + (how == kAll ? "NULL" : quoteId(col)) + ")";
        };
        for (size_t i = 0; i < nf; ++i)
            if (shape[i] != kLeft)
                column((*fields)[i].name, i, shape[i]);
        for (size_t j = 0; j < sortKeys.size(); ++j)
            if (shape[nf + j] != kLeft)
                column(sortKeys[j].second, nf + j, shape[nf + j]);
        st = std::make_unique<Statement>(conn,
                                         "UPDATE " + quoteId(sqlName) + " SET " + set + " WHERE rowid BETWEEN ?1 AND ?2"
                                             + (pick ? " AND wirgo_queued(rowid, -1, NULL)" : ""));
    }
    flushing = &rows;
    flushingAt = 0;
    st->reset();
    st->bindInt(1, lo);
    st->bindInt(2, hi);
    int param = 3;
    for (size_t i = 0; i < nf; ++i)
        if (shape[i] == kSame)
            st->bindValue(param++, *first[i]);
    for (size_t j = 0; j < sortKeys.size(); ++j)
        if (shape[nf + j] == kSame)
            st->bindBlob(param++, sortKeyOf(rows.front(), j));
    try {
        st->step();
        requireWritten(static_cast<int64_t>(rows.size()), "queued updates");
    } catch (...) {
        st->reset();
        flushing = nullptr;
        throw;
    }
    st->reset();
    flushing = nullptr;
}

namespace {

// From this share of the file's rows on, a delete makes the indexes again
// from the rows left: removing each entry on its own goes all over indexes
// larger than the page cache, and costs more a row the larger they are.
bool mostOfTheFile(size_t deleting, int64_t rows)
{
    return rows > 0 && 4 * static_cast<int64_t>(deleting) >= 3 * rows;
}

} // namespace

void Table::removeRows(const std::vector<Bookmark>& keys, const std::function<void(size_t)>& done)
{
    auto& t = *d;
    t.requireOpen();
    t.requireIdle();
    if (t.state != State::Browse)
        cancel();
    if (keys.empty())
        return;
    for (size_t i = 0; i < keys.size(); ++i)
        if ((i > 0 && keys[i] <= keys[i - 1]) || t.positionOf(keys[i]) < 0)
            throw StateError("Rows to delete must be rows of the view, keys ascending: " + t.name);
    {
        Batch batch(*this);
        std::vector<std::pair<std::string, std::string>> indexes; // name, CREATE statement
        if (4 * keys.size() >= 3 * t.keys.size()) {
            int64_t rows = 0;
            {
                Statement count(t.conn, "SELECT count(*) FROM " + quoteId(t.sqlName));
                rows = count.step() ? count.columnInt(0) : 0;
            }
            if (mostOfTheFile(keys.size(), rows)) {
                Statement s(t.conn,
                            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS "
                            "NOT NULL ORDER BY rowid");
                s.bindUtf8(1, t.sqlName);
                while (s.step())
                    indexes.emplace_back(s.columnUtf8(0), s.columnUtf8(1));
                for (const auto& ix : indexes)
                    t.conn.exec("DROP INDEX " + quoteId(ix.first));
            }
        }
        if (!t.deleteRange.valid())
            t.deleteRange = Statement(t.conn, "DELETE FROM " + quoteId(t.sqlName) + " WHERE rowid BETWEEN ? AND ?");
        for (size_t i = 0; i < keys.size();) {
            size_t j = i + 1;
            while (j < keys.size() && keys[j] == keys[j - 1] + 1)
                ++j;
            Statement& st = j - i == 1 ? t.deleteRow : t.deleteRange;
            st.reset();
            st.bindInt(1, keys[i]);
            if (j - i > 1)
                st.bindInt(2, keys[j - 1]);
            try {
                st.step();
                t.requireWritten(static_cast<int64_t>(j - i), "delete");
            } catch (...) {
                st.reset();
                throw;
            }
            st.reset();
            ++t.changes;
            for (; i < j; ++i)
                t.forgetAhead(keys[i]);
            if (done)
                done(j);
        }
        for (const auto& ix : indexes)
            t.conn.exec(ix.second);
        batch.commit();
    }

    // The view as deleting them one by one leaves it: a row before the
    // cursor moves it up, the cursor's own row gives its place to the next.
    if (keys.size() == t.keys.size()) {
        t.keys.clear();
        t.cur = -1;
    } else {
        for (Bookmark k : keys) {
            const int p = t.positionOf(k);
            t.keys.erase(p);
            if (p < t.cur)
                --t.cur;
        }
    }
    const int n = static_cast<int>(t.keys.size());
    t.bof = false;
    t.eof = t.cur >= n;
    if (t.cur >= n)
        t.cur = n - 1;
    if (n == 0)
        t.eof = t.bof = true;
    t.loadCurrent();
    t.notifyReset();
    t.fire(Event::AfterDelete);
    t.scrolled();
}

Walk::Walk(Table& table, std::vector<Bookmark> keys)
    : m_table(table)
{
    auto& d = *table.d;
    d.requireOpen();
    if (d.walk)
        return; // a walk inside a walk: the outer one reads ahead
    if (!std::is_sorted(keys.begin(), keys.end())) // callers mostly hand them sorted
        std::sort(keys.begin(), keys.end());
    d.walk = std::make_unique<TableImpl::WalkState>();
    d.walk->keys = std::move(keys);
    m_owner = true;
}

Walk::~Walk()
{
    // Queued updates stay queued: the batch writes them before it commits.
    if (m_owner)
        m_table.d->walk.reset();
}

} // namespace db
