#include "platform/db/table.h"

#include "platform/atomic_file.h"
#include "platform/db/collation.h"
#include "platform/db/filter.h"
#include "platform/db/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>

namespace db {
namespace {

// "WRGO" in PRAGMA application_id marks the program's table files.
constexpr int kApplicationId = 0x5752474F;
constexpr int kLayoutVersion = 1;
int g_requiredVersion = 3031000;

struct Listeners
{
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(State)>>> state;
    std::vector<std::pair<int, std::function<void(int)>>> data;
    std::vector<std::pair<int, std::function<void()>>> view;
    std::vector<std::pair<int, std::function<void(int)>>> row;
};

template <class List> void eraseId(List& l, int id)
{
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }), l.end());
}

// Adds `fn` to one of the listener lists; the subscription removes it again.
template <class Fn>
Subscription subscribe(const std::shared_ptr<Listeners>& l, std::vector<std::pair<int, Fn>> Listeners::*list, Fn fn)
{
    const int id = l->nextId++;
    ((*l).*list).emplace_back(id, std::move(fn));
    std::weak_ptr<Listeners> w = l;
    return Subscription(w, [w, id, list] {
        if (auto locked = w.lock())
            eraseId((*locked).*list, id);
    });
}

// Runs each listener of a copy, so listeners may unsubscribe while called.
template <class List, class... Args> void callAll(const List& l, Args... args)
{
    const List copy = l;
    for (const auto& p : copy)
        p.second(args...);
}

constexpr const char* kCurrencyType = "CURRENCY BLOB";

std::string sqlType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::String:
        return f.size > 0 ? "VARCHAR(" + std::to_string(f.size) + ")" : "TEXT";
    case FieldType::Integer:
        return "INTEGER";
    case FieldType::SmallInt:
        return "SMALLINT";
    case FieldType::AutoInc:
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case FieldType::Currency:
        // "BLOB" in the name keeps what is written as written: the program's
        // whole ten-thousandths, and another tool's 12.0 as a REAL in złoty
        // (CURRENCY alone has numeric affinity, which stores 12.0 as 12).
        return kCurrencyType;
    case FieldType::Date:
        return "DATE";
    case FieldType::Time:
        return "TIME";
    }
    return "TEXT";
}

std::string upperAscii(std::string s)
{
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// Declared type back to a field definition: "VARCHAR(6)" is a string of 6.
FieldDef fieldFromDecl(const std::string& name, const std::string& declared, bool pk, bool autoinc)
{
    FieldDef f;
    f.name = name;
    const std::string t = upperAscii(declared);
    if (pk && t.rfind("INT", 0) == 0 && (autoinc || t == "INTEGER")) {
        f.type = FieldType::AutoInc;
    } else if (t == "SMALLINT") {
        f.type = FieldType::SmallInt;
    } else if (t.find("INT") != std::string::npos) {
        f.type = FieldType::Integer;
    } else if (t == "CURRENCY" || t == "MONEY" || t == kCurrencyType) {
        f.type = FieldType::Currency;
    } else if (t == "DATE") {
        f.type = FieldType::Date;
    } else if (t == "TIME") {
        f.type = FieldType::Time;
    } else {
        f.type = FieldType::String;
        const auto open = t.find('('), close = t.find(')');
        if (open != std::string::npos && close != std::string::npos && close > open + 1) {
            try {
                f.size = std::stoi(t.substr(open + 1, close - open - 1));
            } catch (const std::exception&) {
                f.size = 0;
            }
        }
    }
    return f;
}

std::vector<std::string> splitFields(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ';') {
            out.push_back(cur);
            cur.clear();
        } else if (c != ' ') {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

std::string indexSqlName(const IndexDef& d)
{
    return "ix_" + (d.name.empty() ? std::string("primary") : d.name);
}

// Case-insensitive indexes are built over a stored sort key per text field
// (a BLOB in column sk_<field>), not over a collation of ours: then any
// SQLite tool can read, check and write the files.
constexpr std::string_view kSortKeyPrefix = "sk_";

bool isSortKeyColumn(std::string_view column)
{
    return column.size() > kSortKeyPrefix.size() && upperAscii(std::string(column.substr(0, 3))) == "SK_";
}

std::string sortKeyColumn(const std::string& field)
{
    return std::string(kSortKeyPrefix) + field;
}

// Text fields of the definitions that a case-insensitive index orders by.
std::vector<std::string> sortKeyFields(const std::vector<IndexDef>& defs, const FieldList& fields)
{
    std::vector<std::string> out;
    for (const auto& d : defs) {
        if (!(d.options & CaseInsensitive))
            continue;
        for (const auto& n : splitFields(d.fields)) {
            const int fi = findFieldIndex(fields, n);
            if (fi < 0 || fields[static_cast<size_t>(fi)].type != FieldType::String)
                continue;
            const std::string& name = fields[static_cast<size_t>(fi)].name;
            if (std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(name);
        }
    }
    // In field order, so files made by either path look alike.
    std::sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
        return findFieldIndex(fields, a) < findFieldIndex(fields, b);
    });
    return out;
}

// CREATE INDEX for one definition; empty when the index is the row key itself.
std::string indexSql(const IndexDef& d, const std::string& table, const FieldList& fields)
{
    const auto names = splitFields(d.fields);
    if (names.empty())
        throw Error("Index " + d.name + " has no fields");
    if ((d.options & Primary) && names.size() == 1) {
        const int fi = findFieldIndex(fields, names[0]);
        if (fi >= 0 && fields[static_cast<size_t>(fi)].type == FieldType::AutoInc)
            return {};
    }
    std::string cols;
    for (const auto& n : names) {
        const int fi = findFieldIndex(fields, n);
        if (fi < 0)
            throw FieldMissing(n);
        const FieldDef& f = fields[static_cast<size_t>(fi)];
        if (!cols.empty())
            cols += ", ";
        if ((d.options & CaseInsensitive) && f.type == FieldType::String)
            cols += quoteId(sortKeyColumn(f.name));
        else
            cols += quoteId(f.name);
    }
    return std::string("CREATE ") + ((d.options & Primary) ? "UNIQUE " : "") + "INDEX IF NOT EXISTS "
        + quoteId(indexSqlName(d)) + " ON " + quoteId(table) + " (" + cols + ")";
}

OpenErrorKind classify(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenErrorKind::Busy;
    case SQLITE_NOTADB:
        return OpenErrorKind::NotOurFile;
    case SQLITE_CORRUPT:
        return OpenErrorKind::Corrupt;
    default:
        return OpenErrorKind::Io;
    }
}

std::string versionText(int v)
{
    return std::to_string(v / 1000000) + "." + std::to_string(v / 1000 % 1000) + "." + std::to_string(v % 1000);
}

int pragmaInt(const Connection& c, const std::string& pragma)
{
    Statement s(c, "PRAGMA " + pragma);
    return s.step() ? static_cast<int>(s.columnInt(0)) : 0;
}

// The columns of a table file: the fields it shows, and its sort-key columns.
struct FileColumns
{
    FieldList fields;
    std::vector<std::string> sortKeys;
};

FileColumns fileColumns(const Connection& c, const std::string& table, bool autoinc)
{
    FileColumns out;
    Statement s(c, "PRAGMA table_info(" + quoteId(table) + ")");
    while (s.step()) {
        const std::string name = s.columnText(1);
        if (isSortKeyColumn(name))
            out.sortKeys.push_back(name);
        else
            out.fields.push_back(fieldFromDecl(name, s.columnUtf8(2), s.columnInt(5) == 1, autoinc));
    }
    return out;
}

// Adds the sort-key columns of `fields` the table lacks, filled from the
// rows. Runs inside the caller's transaction.
void addSortKeyColumns(const Connection& c, const std::string& table, const std::vector<std::string>& fields,
                       const std::vector<std::string>& present)
{
    for (const auto& f : fields) {
        const std::string col = sortKeyColumn(f);
        if (std::any_of(present.begin(), present.end(),
                        [&](const std::string& p) { return upperAscii(p) == upperAscii(col); }))
            continue;
        c.exec("ALTER TABLE " + quoteId(table) + " ADD COLUMN " + quoteId(col) + " BLOB");
        c.exec("UPDATE " + quoteId(table) + " SET " + quoteId(col) + " = pl_key(" + quoteId(f) + ")");
    }
}

// Runs `work` in one write transaction: all of it, or on any failure none.
template <class F> void inTransaction(const Connection& c, F work)
{
    c.exec("BEGIN IMMEDIATE");
    try {
        work();
        c.exec("COMMIT");
    } catch (...) {
        try {
            c.exec("ROLLBACK");
        } catch (const DbError&) {
        }
        throw;
    }
}

// Files of earlier versions index their text fields with the PL_NOCASE
// collation, which no other tool knows: each such index is rebuilt, under
// its own name, over sort-key columns. One transaction; rows are untouched.
void convertCollationIndexes(const Connection& c, const std::string& table)
{
    struct Old
    {
        std::string name;
        bool unique = false;
        std::vector<std::pair<std::string, bool>> columns; // name, ordered by PL_NOCASE
    };
    std::vector<Old> old;
    {
        Statement s(c, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL");
        s.bindUtf8(1, table);
        while (s.step()) {
            const std::string sql = upperAscii(s.columnUtf8(1));
            if (sql.find("PL_NOCASE") != std::string::npos)
                old.push_back({s.columnUtf8(0), sql.rfind("CREATE UNIQUE", 0) == 0, {}});
        }
    }
    if (old.empty())
        return;
    std::vector<std::string> needed;
    for (auto& o : old) {
        Statement x(c, "PRAGMA index_xinfo(" + quoteId(o.name) + ")");
        while (x.step()) {
            if (x.columnInt(5) != 1 || x.isNull(2))
                continue;
            const std::string col = x.columnUtf8(2);
            const bool pl = upperAscii(x.columnUtf8(4)) == "PL_NOCASE";
            o.columns.emplace_back(col, pl);
            if (pl && std::find(needed.begin(), needed.end(), col) == needed.end())
                needed.push_back(col);
        }
    }
    const auto present = fileColumns(c, table, true).sortKeys;
    inTransaction(c, [&] {
        addSortKeyColumns(c, table, needed, present);
        for (const auto& o : old) {
            std::string cols;
            for (const auto& [col, pl] : o.columns)
                cols += (cols.empty() ? "" : ", ") + quoteId(pl ? sortKeyColumn(col) : col);
            c.exec("DROP INDEX " + quoteId(o.name));
            c.exec(std::string("CREATE ") + (o.unique ? "UNIQUE " : "") + "INDEX " + quoteId(o.name) + " ON "
                   + quoteId(table) + " (" + cols + ")");
        }
    });
}

// Files of earlier versions declare amounts CURRENCY, which SQLite gives
// numeric affinity: another tool's whole 12.0 złoty would be stored as 12
// and read as ten-thousandths. Such a table is rebuilt in one transaction
// with the amounts' present type; values, row keys, the key counter,
// indexes and column order stay as they were.
void convertCurrencyColumns(const Connection& c, const std::string& table)
{
    std::string createSql;
    {
        Statement s(c, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        s.bindUtf8(1, table);
        if (!s.step())
            return;
        createSql = s.columnUtf8(0);
    }
    const bool autoinc = upperAscii(createSql).find("AUTOINCREMENT") != std::string::npos;
    struct Column
    {
        std::string name, type, dflt;
        bool notNull = false;
        int key = 0; // place in the primary key, 0 when not in it
    };
    std::vector<Column> columns;
    bool old = false;
    {
        Statement s(c, "PRAGMA table_info(" + quoteId(table) + ")");
        while (s.step()) {
            Column col{s.columnUtf8(1), s.columnUtf8(2), s.isNull(4) ? std::string() : s.columnUtf8(4),
                       s.columnInt(3) != 0, static_cast<int>(s.columnInt(5))};
            if (const std::string t = upperAscii(col.type); t == "CURRENCY" || t == "MONEY") {
                col.type = kCurrencyType;
                old = true;
            }
            columns.push_back(std::move(col));
        }
    }
    if (!old)
        return;
    const auto keys = std::count_if(columns.begin(), columns.end(), [](const Column& col) { return col.key > 0; });
    std::string cols, names;
    bool rowidAlias = false;
    std::vector<std::string> pk(static_cast<size_t>(keys));
    for (const auto& col : columns) {
        cols += (cols.empty() ? "" : ", ") + quoteId(col.name) + " " + col.type;
        names += (names.empty() ? "" : ", ") + quoteId(col.name);
        if (keys == 1 && col.key == 1) {
            cols += autoinc ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
            rowidAlias = upperAscii(col.type) == "INTEGER";
        } else if (col.key > 0 && col.key <= keys) {
            pk[static_cast<size_t>(col.key - 1)] = quoteId(col.name);
        }
        if (col.notNull)
            cols += " NOT NULL";
        if (!col.dflt.empty())
            cols += " DEFAULT " + col.dflt;
    }
    if (keys > 1) {
        std::string list;
        for (const auto& k : pk)
            list += (list.empty() ? "" : ", ") + k;
        cols += ", PRIMARY KEY (" + list + ")";
    }
    // Without a key column the row numbers are kept by hand.
    if (!rowidAlias)
        names = "rowid, " + names;
    std::vector<std::string> extras; // indexes and triggers, made again afterwards
    {
        Statement s(c,
                    "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                    "AND sql IS NOT NULL");
        s.bindUtf8(1, table);
        while (s.step())
            extras.push_back(s.columnUtf8(0));
    }
    const std::string fresh = table + "_amounts";
    inTransaction(c, [&] {
        std::optional<int64_t> counter;
        if (autoinc) {
            Statement s(c, "SELECT seq FROM sqlite_sequence WHERE name = ?");
            s.bindUtf8(1, table);
            if (s.step())
                counter = s.columnInt(0);
        }
        c.exec("CREATE TABLE " + quoteId(fresh) + " (" + cols + ")");
        c.exec("INSERT INTO " + quoteId(fresh) + " (" + names + ") SELECT " + names + " FROM " + quoteId(table));
        c.exec("DROP TABLE " + quoteId(table));
        c.exec("ALTER TABLE " + quoteId(fresh) + " RENAME TO " + quoteId(table));
        for (const auto& sql : extras)
            c.exec(sql);
        if (counter) {
            Statement s(c, "UPDATE sqlite_sequence SET seq = ? WHERE name = ?");
            s.bindInt(1, *counter);
            s.bindUtf8(2, table);
            s.step();
        }
    });
}

// Rows another tool inserted or changed carry a missing or stale sort key:
// those rows, and only those, get theirs again.
void repairSortKeys(const Connection& c, const std::string& table,
                    const std::vector<std::pair<int, std::string>>& sortKeys, const FieldList& fields)
{
    if (sortKeys.empty())
        return;
    std::string set, where;
    for (const auto& [fi, col] : sortKeys) {
        const std::string field = quoteId(fields[static_cast<size_t>(fi)].name);
        set += (set.empty() ? "" : ", ") + quoteId(col) + " = pl_key(" + field + ")";
        where += std::string(where.empty() ? "" : " OR ") + "NOT pl_key_ok(" + field + ", " + quoteId(col) + ")";
    }
    // Read first: a clean table (the usual case) is not written at all.
    Statement stale(c, "SELECT 1 FROM " + quoteId(table) + " WHERE " + where + " LIMIT 1");
    if (!stale.step())
        return;
    stale.reset();
    c.exec("UPDATE " + quoteId(table) + " SET " + set + " WHERE " + where);
}

// Reads the file's header as plain bytes: SQLite's magic text and our
// application id (offset 68, big-endian). SQLite may write to a file it
// opens (a journal played back, a journal mode changed in the header), so a
// file that is not ours never reaches it.
bool headerIsOurs(const QString& path)
{
    // Through SQLite's own file layer: closing a plain descriptor of a file
    // would drop the locks this process holds on it through another one.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::vector<sqlite3_int64> mem((static_cast<size_t>(vfs->szOsFile) + 7) / 8 + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(mem.data());
    const QByteArray name = QFile::encodeName(path);
    int outFlags = 0;
    if (vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags) != SQLITE_OK) {
        if (file->pMethods)
            file->pMethods->xClose(file);
        return true; // unreadable: SQLite names the reason below
    }
    unsigned char h[100] = {};
    const int rc = file->pMethods->xRead(file, h, sizeof h, 0);
    file->pMethods->xClose(file);
    if (rc != SQLITE_OK || std::memcmp(h, "SQLite format 3", 16) != 0)
        return false;
    const uint32_t id = static_cast<uint32_t>(h[68]) << 24 | static_cast<uint32_t>(h[69]) << 16
        | static_cast<uint32_t>(h[70]) << 8 | h[71];
    return id == static_cast<uint32_t>(kApplicationId);
}

// Opens a table file exclusively and checks that it is ours; the lock is
// held until the connection closes. Throws OpenError.
Connection openExclusive(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw OpenError(OpenErrorKind::Missing, "Table file not found: " + path.toUtf8().toStdString());
    if (!headerIsOurs(path))
        throw OpenError(OpenErrorKind::NotOurFile, "Not a table file of this program: " + path.toUtf8().toStdString());
    if (sqlite3_libversion_number() < g_requiredVersion)
        throw OpenError(OpenErrorKind::EngineMismatch,
                        "Interface mismatch: SQLite " + std::string(sqlite3_libversion())
                            + " is older than the required " + versionText(g_requiredVersion));
    Connection c;
    try {
        c = Connection::open(path, false);
        c.exec("PRAGMA locking_mode=EXCLUSIVE");
        c.exec("PRAGMA journal_mode=DELETE");
        c.exec("PRAGMA synchronous=FULL");
        c.exec("BEGIN EXCLUSIVE");
        const int appId = pragmaInt(c, "application_id");
        if (appId != kApplicationId) {
            c.exec("ROLLBACK");
            throw OpenError(OpenErrorKind::NotOurFile,
                            "Not a table file of this program: " + path.toUtf8().toStdString());
        }
        // A write takes the exclusive lock for good and proves the file writable.
        const int layout = pragmaInt(c, "user_version");
        c.exec("PRAGMA user_version=" + std::to_string(layout));
        c.exec("COMMIT");
    } catch (const OpenError&) {
        throw;
    } catch (const DbError& e) {
        throw OpenError(classify(e.code()), e.message() + ": " + path.toUtf8().toStdString(), e.code(),
                        e.extendedCode());
    }
    return c;
}

// The keys of a view in order, with each key's position. A delete leaves a
// hole that a Fenwick tree counts, so deleting row after row costs O(log n)
// each and never rebuilds the key -> position map; the holes are squeezed
// out once they are half of the slots.
class KeyView
{
public:
    void assign(std::vector<Bookmark> keys)
    {
        m_slots = std::move(keys);
        m_alive.assign(m_slots.size(), 1);
        m_tree.clear();
        m_holes = 0;
        m_slotOf.clear();
        m_mapValid = false;
    }
    void clear() { assign({}); }
    size_t size() const { return m_slots.size() - static_cast<size_t>(m_holes); }
    bool empty() const { return size() == 0; }

    Bookmark operator[](size_t i) const { return m_slots[static_cast<size_t>(slot(static_cast<int>(i)))]; }

    // View position of `b`, -1 when not in view.
    int indexOf(Bookmark b) const
    {
        ensureMap();
        const auto it = m_slotOf.find(b);
        if (it == m_slotOf.end())
            return -1;
        return m_holes ? prefix(it->second) : it->second;
    }

    void erase(int i)
    {
        ensureMap();
        const int s = slot(i);
        if (!m_holes)
            buildTree();
        m_slotOf.erase(m_slots[static_cast<size_t>(s)]);
        m_alive[static_cast<size_t>(s)] = 0;
        add(s, -1);
        ++m_holes;
        if (m_holes > 64 && 2 * static_cast<size_t>(m_holes) > m_slots.size())
            compact();
    }

    void insert(int i, Bookmark b)
    {
        if (m_holes)
            compact();
        const auto n = static_cast<int>(m_slots.size());
        if (i >= n) {
            m_slots.push_back(b);
            m_alive.push_back(1);
            if (m_mapValid)
                m_slotOf[b] = n;
            return;
        }
        m_slots.insert(m_slots.begin() + i, b);
        m_alive.insert(m_alive.begin() + i, 1);
        m_mapValid = false;
    }

    // Keys of positions [from, to).
    std::vector<Bookmark> slice(int from, int to) const
    {
        std::vector<Bookmark> out;
        if (from >= to)
            return out;
        out.reserve(static_cast<size_t>(to - from));
        for (size_t s = static_cast<size_t>(slot(from)); out.size() < static_cast<size_t>(to - from); ++s)
            if (m_alive[s])
                out.push_back(m_slots[s]);
        return out;
    }

private:
    int slot(int i) const { return m_holes ? select(i) : i; }

    void ensureMap() const
    {
        if (m_mapValid)
            return;
        m_slotOf.clear();
        m_slotOf.reserve(m_slots.size());
        for (size_t s = 0; s < m_slots.size(); ++s)
            if (m_alive[s])
                m_slotOf.emplace(m_slots[s], static_cast<int>(s));
        m_mapValid = true;
    }

    // Fenwick tree over the alive flags (1-based inside).
    void buildTree()
    {
        const size_t n = m_slots.size();
        m_tree.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i) {
            m_tree[i] += m_alive[i - 1];
            const size_t up = i + (i & (~i + 1));
            if (up <= n)
                m_tree[up] += m_tree[i];
        }
    }
    void add(int s, int delta)
    {
        for (size_t i = static_cast<size_t>(s) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    // Alive slots before slot s.
    int prefix(int s) const
    {
        int sum = 0;
        for (size_t i = static_cast<size_t>(s); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    // The slot of the i-th (0-based) alive key.
    int select(int i) const
    {
        size_t pos = 0;
        int left = i + 1;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] < left) {
                pos += step;
                left -= m_tree[pos];
            }
        }
        return static_cast<int>(pos); // 1-based pos+1 is the slot's tree index
    }

    void compact()
    {
        size_t w = 0;
        for (size_t s = 0; s < m_slots.size(); ++s)
            if (m_alive[s])
                m_slots[w++] = m_slots[s];
        m_slots.resize(w);
        m_alive.assign(w, 1);
        m_tree.clear();
        m_holes = 0;
        m_mapValid = false;
    }

    std::vector<Bookmark> m_slots;
    std::vector<char> m_alive;
    std::vector<int> m_tree;
    int m_holes = 0;
    mutable std::unordered_map<Bookmark, int> m_slotOf;
    mutable bool m_mapValid = false;
};

} // namespace

struct TableImpl
{
    Table* q = nullptr;
    QString folder;
    std::string name;
    std::vector<FieldDef> defs;
    std::vector<IndexDef> indexDefs;

    // Declaration order matters: statements die before their connection.
    Connection conn;
    Statement selRow, insertRow, deleteRow;
    // UPDATE statements by the set of columns they write: a post writes only
    // what changed, so unchanged indexed columns cost no index work.
    std::map<std::vector<bool>, std::unique_ptr<Statement>> updateRows;

    std::string sqlName; // the table inside the file
    std::shared_ptr<FieldList> fields = std::make_shared<FieldList>();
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
    std::vector<Value> orig;
    bool modified = false;
    int insertAt = -1; // where a frozen view takes the new row
    int savedCur = -1;

    int disabled = 0;
    bool dirty = false; // the frozen view no longer matches the file
    bool pendingReset = false;
    bool pendingData = false;
    int batchLevel = 0;
    bool busy = false; // inside post()

    std::array<Handler, 6> handlers;
    std::shared_ptr<Listeners> listeners = std::make_shared<Listeners>();

    QString path() const
    {
        return folder + QLatin1Char('/') + QString::fromUtf8(name.c_str()) + QStringLiteral(".sqlite");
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
    void notifyState() { callAll(listeners->state, state); }
    void notifyData(int field)
    {
        if (disabled) {
            pendingData = true;
            return;
        }
        callAll(listeners->data, field);
    }
    void notifyReset()
    {
        if (disabled) {
            pendingReset = true;
            return;
        }
        callAll(listeners->view);
    }
    void notifyRow(int recNo)
    {
        if (disabled) {
            pendingReset = true;
            return;
        }
        callAll(listeners->row, recNo);
    }
    void fire(Event e)
    {
        const Handler h = handlers[static_cast<size_t>(e)];
        if (h)
            h(*q);
    }

    // --- the view ------------------------------------------------------
    int positionOf(Bookmark b) const { return keys.indexOf(b); }

    std::string whereClause() const
    {
        return (filtered && !filter.empty()) ? " WHERE " + filterSql.where : std::string();
    }

    void loadKeys()
    {
        Statement s(conn, "SELECT rowid FROM " + quoteId(sqlName) + whereClause() + " ORDER BY " + orderBy);
        if (filtered && !filter.empty())
            for (size_t i = 0; i < filterSql.params.size(); ++i)
                s.bindValue(static_cast<int>(i) + 1, filterSql.params[i]);
        std::vector<Bookmark> k;
        while (s.step())
            k.push_back(s.columnInt(0));
        keys.assign(std::move(k));
        dirty = false;
    }

    // Rebuild the view. The cursor stays on `key` when it passes; else it
    // goes to the row at its old position (`clampToOld`) or to the first row.
    void rebuild(Bookmark key, bool clampToOld)
    {
        const int old = cur;
        loadKeys();
        int p = key ? positionOf(key) : -1;
        if (p < 0 && !keys.empty())
            p = clampToOld ? std::clamp(old, 0, static_cast<int>(keys.size()) - 1) : 0;
        cur = keys.empty() ? -1 : p;
        eof = bof = keys.empty();
        loadCurrent();
    }

    Bookmark currentKey() const
    {
        return (cur >= 0 && cur < static_cast<int>(keys.size())) ? keys[static_cast<size_t>(cur)] : 0;
    }

    std::vector<Value> readRow(Bookmark key)
    {
        std::vector<Value> v(fields->size());
        if (!key)
            return v;
        selRow.reset();
        selRow.bindInt(1, key);
        if (selRow.step())
            for (size_t i = 0; i < fields->size(); ++i)
                v[i] = selRow.columnValue(static_cast<int>(i) + 1, (*fields)[i]);
        selRow.reset();
        return v;
    }

    // The cursor onto view position `at`, with the row read and listeners told.
    void moveTo(int at)
    {
        cur = at;
        bof = eof = false;
        loadCurrent();
        scrolled();
    }

    void loadCurrent()
    {
        buf = readRow(currentKey());
        modified = false;
    }

    // Leave Edit/Insert before moving: post a modified row, drop an unmodified one.
    void settle()
    {
        if (state == State::Edit || state == State::Insert) {
            if (modified)
                q->post();
            else
                q->cancel();
        }
    }

    void scrolled()
    {
        fire(Event::AfterScroll);
        notifyData(-1);
    }

    void prepare()
    {
        std::string cols = "rowid";
        std::string ins, vals;
        for (const auto& f : *fields) {
            cols += ", " + quoteId(f.name);
            if (f.type == FieldType::AutoInc)
                continue;
            ins += (ins.empty() ? "" : ", ") + quoteId(f.name);
            vals += vals.empty() ? "?" : ", ?";
        }
        if (!ins.empty())
            for (const auto& sk : sortKeys) {
                ins += ", " + quoteId(sk.second);
                vals += ", ?";
            }
        selectCols = cols;
        selRow = Statement(conn, "SELECT " + cols + " FROM " + quoteId(sqlName) + " WHERE rowid = ?");
        insertRow = Statement(conn,
                              ins.empty() ? "INSERT INTO " + quoteId(sqlName) + " DEFAULT VALUES"
                                          : "INSERT INTO " + quoteId(sqlName) + " (" + ins + ") VALUES (" + vals + ")");
        deleteRow = Statement(conn, "DELETE FROM " + quoteId(sqlName) + " WHERE rowid = ?");
        updateRows.clear();
    }

    // The UPDATE writing exactly the columns marked in `cols`.
    Statement& updateFor(const std::vector<bool>& cols)
    {
        auto& st = updateRows[cols];
        if (!st) {
            std::string set;
            for (size_t i = 0; i < cols.size(); ++i)
                if (cols[i])
                    set += (set.empty() ? "" : ", ") + quoteId((*fields)[i].name) + " = ?";
            for (const auto& [fi, col] : sortKeys)
                if (cols[static_cast<size_t>(fi)])
                    set += ", " + quoteId(col) + " = ?";
            st = std::make_unique<Statement>(conn, "UPDATE " + quoteId(sqlName) + " SET " + set + " WHERE rowid = ?");
        }
        return *st;
    }

    void readFields()
    {
        bool autoinc = false;
        {
            Statement s(conn, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
            s.bindUtf8(1, sqlName);
            if (s.step())
                autoinc = upperAscii(s.columnUtf8(0)).find("AUTOINCREMENT") != std::string::npos;
        }
        FileColumns cols = fileColumns(conn, sqlName, autoinc);
        auto list = std::make_shared<FieldList>(std::move(cols.fields));
        // Only a lone INTEGER primary key is the row key.
        int keyCount = 0;
        for (const auto& f : *list)
            keyCount += f.type == FieldType::AutoInc;
        if (keyCount > 1)
            for (auto& f : *list)
                if (f.type == FieldType::AutoInc)
                    f.type = FieldType::Integer;
        fields = list;
        sortKeys.clear();
        for (const auto& col : cols.sortKeys) {
            const int fi = findFieldIndex(*list, std::string_view(col).substr(kSortKeyPrefix.size()));
            if (fi >= 0 && (*list)[static_cast<size_t>(fi)].type == FieldType::String)
                sortKeys.emplace_back(fi, col);
        }
    }

    void compileFilter() { filterSql = filter.empty() ? FilterSql{"1", {}, {}} : filter.toSql(*fields); }

    // ORDER BY of an index of the file; throws IndexMissing.
    std::pair<std::string, std::vector<int>> orderOf(const std::string& index)
    {
        if (index.empty())
            return {"rowid", {}};
        std::string realName;
        {
            Statement s(conn,
                        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND name = ? "
                        "COLLATE NOCASE");
            s.bindUtf8(1, sqlName);
            s.bindText(2, "ix_" + index);
            if (!s.step())
                throw IndexMissing(index);
            realName = s.columnUtf8(0);
        }
        std::string order;
        std::vector<int> used;
        Statement s(conn, "PRAGMA index_xinfo(" + quoteId(realName) + ")");
        while (s.step()) {
            if (s.columnInt(5) != 1 || s.isNull(2))
                continue;
            const std::string col = s.columnText(2);
            const std::string coll = s.columnUtf8(4);
            order += quoteId(col) + " COLLATE " + quoteId(coll) + ", ";
            const std::string_view field
                = isSortKeyColumn(col) ? std::string_view(col).substr(kSortKeyPrefix.size()) : std::string_view(col);
            if (const int fi = findFieldIndex(*fields, field); fi >= 0)
                used.push_back(fi);
        }
        return {order + "rowid", used};
    }

    void setBrowse()
    {
        state = State::Browse;
        insertAt = -1;
    }
};

// ---------------------------------------------------------------------------

Subscription::Subscription(std::weak_ptr<void> owner, std::function<void()> remove)
    : m_owner(std::move(owner))
    , m_remove(std::move(remove))
{
}

Subscription::Subscription(Subscription&& o) noexcept
    : m_owner(std::move(o.m_owner))
    , m_remove(std::move(o.m_remove))
{
    o.m_remove = nullptr;
}

Subscription& Subscription::operator=(Subscription&& o) noexcept
{
    if (this != &o) {
        reset();
        m_owner = std::move(o.m_owner);
        m_remove = std::move(o.m_remove);
        o.m_remove = nullptr;
    }
    return *this;
}

Subscription::~Subscription()
{
    reset();
}

void Subscription::reset() noexcept
{
    if (m_remove && m_owner.lock())
        m_remove();
    m_remove = nullptr;
    m_owner.reset();
}

// ---------------------------------------------------------------------------

const std::string& Field::name() const
{
    return m_table->fields().at(static_cast<size_t>(m_index)).name;
}
FieldType Field::type() const
{
    return m_table->fields().at(static_cast<size_t>(m_index)).type;
}
int Field::size() const
{
    const auto& f = m_table->fields().at(static_cast<size_t>(m_index));
    return f.type == FieldType::String ? f.size : 0;
}
bool Field::readOnly() const
{
    return type() == FieldType::AutoInc;
}
bool Field::isNull() const
{
    return db::isNull(value());
}
void Field::clear()
{
    m_table->setBufferValue(m_index, Value());
}
std::string Field::asString() const
{
    return valueAsString(value());
}
void Field::setAsString(std::string_view text)
{
    m_table->setBufferValue(m_index, Value(std::string(text)));
}
int64_t Field::asInt() const
{
    return valueAsInt(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsInt(int64_t v)
{
    m_table->setBufferValue(m_index, Value(v));
}
Amount Field::asAmount() const
{
    return valueAsAmount(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsAmount(Amount a)
{
    m_table->setBufferValue(m_index, Value(a));
}
QDate Field::asDate() const
{
    return valueAsDate(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsDate(const QDate& d)
{
    m_table->setBufferValue(m_index, d.isValid() ? Value(d) : Value());
}
QTime Field::asTime() const
{
    return valueAsTime(value(), m_table->fields().at(static_cast<size_t>(m_index)));
}
void Field::setAsTime(const QTime& t)
{
    m_table->setBufferValue(m_index, t.isValid() ? Value(t) : Value());
}
const Value& Field::value() const
{
    return m_table->bufferValue(m_index);
}
void Field::setValue(const Value& v)
{
    m_table->setBufferValue(m_index, v);
}

// ---------------------------------------------------------------------------

Table::Table(QString folder, std::string name)
    : d(std::make_unique<TableImpl>())
{
    d->q = this;
    d->folder = std::move(folder);
    d->name = std::move(name);
}

Table::~Table()
{
    // Nobody is told about a table that is going away.
    d->listeners->state.clear();
    d->listeners->data.clear();
    d->listeners->view.clear();
    d->listeners->row.clear();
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

void Table::setDefinitions(std::vector<FieldDef> fields, std::vector<IndexDef> indexes)
{
    d->defs = std::move(fields);
    d->indexDefs = std::move(indexes);
    if (d->state == State::Inactive)
        d->fields = std::make_shared<FieldList>(d->defs);
}

const std::vector<IndexDef>& Table::indexDefs() const
{
    return d->indexDefs;
}

void Table::create()
{
    d->requireIdle();
    close();
    if (d->defs.empty())
        throw Error("No field definitions for table " + d->name);
    const QString target = d->path();
    // Never pull a table from under another program that has it open.
    if (exists()) {
        try {
            openExclusive(target);
        } catch (const OpenError& e) {
            if (e.kind() == OpenErrorKind::Busy)
                throw;
        }
    }
    const QString fresh = target + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    try {
        Connection c = Connection::open(fresh, true);
        c.exec("PRAGMA journal_mode=DELETE");
        c.exec("PRAGMA synchronous=FULL");
        c.exec("BEGIN IMMEDIATE");
        std::string cols;
        for (const auto& f : d->defs)
            cols += (cols.empty() ? "" : ", ") + quoteId(f.name) + " " + sqlType(f);
        for (const auto& f : sortKeyFields(d->indexDefs, d->defs))
            cols += ", " + quoteId(sortKeyColumn(f)) + " BLOB";
        c.exec("CREATE TABLE " + quoteId(d->name) + " (" + cols + ")");
        for (const auto& ix : d->indexDefs)
            if (const std::string sql = indexSql(ix, d->name, d->defs); !sql.empty())
                c.exec(sql);
        c.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
        c.exec("PRAGMA user_version=" + std::to_string(kLayoutVersion));
        c.exec("COMMIT");
    } catch (...) {
        QFile::remove(fresh);
        QFile::remove(fresh + QStringLiteral("-journal"));
        throw;
    }
    // The old file's journal belongs to the old file: it must not be played
    // back into the new one.
    QFile::remove(target + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(fresh);
        throw Error("Cannot replace table file " + target.toUtf8().toStdString());
    }
    atomicfile::syncFolder(d->folder);
    open();
}

void Table::open()
{
    if (d->state != State::Inactive)
        return;
    Connection c = openExclusive(d->path());
    d->conn = std::move(c);
    try {
        Statement s(d->conn,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                    "ORDER BY name = ? COLLATE NOCASE DESC");
        s.bindText(1, d->name);
        std::vector<std::string> names;
        while (s.step())
            names.push_back(s.columnUtf8(0));
        // A renamed file (the rebuild copy) still holds its table under the old name.
        if (names.empty() || (names.size() > 1 && upperAscii(names[0]) != upperAscii(d->name)))
            throw OpenError(OpenErrorKind::Schema,
                            "Table " + d->name + " not found in " + d->path().toUtf8().toStdString());
        d->sqlName = names[0];
        convertCollationIndexes(d->conn, d->sqlName);
        convertCurrencyColumns(d->conn, d->sqlName);
        d->readFields();
        repairSortKeys(d->conn, d->sqlName, d->sortKeys, *d->fields);
        d->prepare();
        try {
            d->compileFilter();
        } catch (const FilterError&) {
            d->filter = Filter();
            d->filterText.clear();
            d->compileFilter();
        }
        try {
            auto [order, used] = d->orderOf(d->indexName);
            d->orderBy = order;
            d->orderFields = used;
        } catch (const IndexMissing&) {
            d->indexName.clear();
            d->orderBy = "rowid";
            d->orderFields.clear();
        }
        d->cur = -1;
        d->loadKeys();
    } catch (const OpenError&) {
        close();
        throw;
    } catch (const DbError& e) {
        close();
        throw OpenError(classify(e.code()), e.message(), e.code(), e.extendedCode());
    }
    d->state = State::Browse;
    d->notifyState();
    d->cur = d->keys.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->keys.empty();
    d->loadCurrent();
    d->notifyReset();
    d->scrolled();
}

void Table::close() noexcept
{
    const bool wasOpen = d->state != State::Inactive;
    d->updateRows.clear();
    d->deleteRow = Statement();
    d->insertRow = Statement();
    d->selRow = Statement();
    d->conn = Connection();
    d->keys.clear();
    d->cur = -1;
    d->eof = d->bof = true;
    d->buf.clear();
    d->modified = false;
    d->batchLevel = 0;
    d->state = State::Inactive;
    if (wasOpen) {
        try {
            d->notifyState();
            d->notifyReset();
        } catch (...) {
        }
    }
}

bool Table::isOpen() const
{
    return d->state != State::Inactive;
}

void Table::addIndexes(const std::vector<IndexDef>& indexes)
{
    d->requireIdle();
    const bool wasOpen = isOpen();
    if (wasOpen)
        d->settle();
    Connection temp;
    const Connection* c = &d->conn;
    if (!wasOpen) {
        temp = openExclusive(d->path());
        c = &temp;
    }
    // Field names come from the file itself.
    FieldList fl;
    std::string table = d->sqlName;
    if (wasOpen) {
        fl = *d->fields;
    } else {
        Statement s(*c,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                    "ORDER BY name = ? COLLATE NOCASE DESC");
        s.bindText(1, d->name);
        if (!s.step())
            throw OpenError(OpenErrorKind::Schema, "Table " + d->name + " not found");
        table = s.columnUtf8(0);
        fl = fileColumns(*c, table, true).fields;
    }
    const auto present = fileColumns(*c, table, true).sortKeys;
    const auto needed = sortKeyFields(indexes, fl);
    const bool newColumns = std::any_of(needed.begin(), needed.end(), [&](const std::string& f) {
        return std::none_of(present.begin(), present.end(),
                            [&](const std::string& p) { return upperAscii(p) == upperAscii(sortKeyColumn(f)); });
    });
    if (wasOpen && newColumns) {
        // The prepared statements name the old columns.
        d->updateRows.clear();
        d->insertRow = Statement();
    }
    c->exec("BEGIN IMMEDIATE");
    try {
        addSortKeyColumns(*c, table, needed, present);
        for (const auto& ix : indexes)
            if (const std::string sql = indexSql(ix, table, fl); !sql.empty())
                c->exec(sql);
        c->exec("COMMIT");
    } catch (...) {
        try {
            c->exec("ROLLBACK");
        } catch (const DbError&) {
        }
        if (wasOpen && newColumns)
            d->prepare();
        throw;
    }
    if (wasOpen && newColumns) {
        d->readFields();
        d->prepare();
    }
}

void Table::addColumns(const std::vector<FieldDef>& newFields)
{
    d->requireIdle();
    const bool wasOpen = isOpen();
    if (wasOpen)
        d->settle();
    Connection temp;
    const Connection* c = &d->conn;
    std::string table = d->sqlName;
    if (!wasOpen) {
        temp = openExclusive(d->path());
        c = &temp;
        Statement s(*c,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                    "ORDER BY name = ? COLLATE NOCASE DESC");
        s.bindText(1, d->name);
        if (!s.step())
            throw OpenError(OpenErrorKind::Schema, "Table " + d->name + " not found");
        table = s.columnUtf8(0);
    }
    const Bookmark key = wasOpen ? d->currentKey() : 0;
    if (wasOpen) {
        // The prepared statements name the old columns; drop them first.
        d->updateRows.clear();
        d->deleteRow = Statement();
        d->insertRow = Statement();
        d->selRow = Statement();
    }
    c->exec("BEGIN IMMEDIATE");
    try {
        for (const auto& f : newFields) {
            if (f.type == FieldType::AutoInc)
                throw Error("Cannot add an auto-increment field: " + f.name);
            c->exec("ALTER TABLE " + quoteId(table) + " ADD COLUMN " + quoteId(f.name) + " " + sqlType(f));
        }
        c->exec("COMMIT");
    } catch (...) {
        try {
            c->exec("ROLLBACK");
        } catch (const DbError&) {
        }
        if (wasOpen)
            d->prepare();
        throw;
    }
    if (wasOpen) {
        d->readFields();
        d->prepare();
        d->compileFilter();
        d->rebuild(key, true);
        d->notifyReset();
        d->notifyData(-1);
    }
}

const FieldList& Table::fields() const
{
    return *d->fields;
}
int Table::fieldCount() const
{
    return static_cast<int>(d->fields->size());
}
Field Table::field(int i)
{
    if (i < 0 || i >= fieldCount())
        throw FieldMissing("#" + std::to_string(i));
    return Field(this, i);
}
Field Table::field(std::string_view name)
{
    const int i = findFieldIndex(*d->fields, name);
    if (i < 0)
        throw FieldMissing(std::string(name));
    return Field(this, i);
}
std::optional<Field> Table::findField(std::string_view name)
{
    const int i = findFieldIndex(*d->fields, name);
    if (i < 0)
        return std::nullopt;
    return Field(this, i);
}

std::vector<std::string> Table::indexNames() const
{
    d->requireOpen();
    std::vector<std::string> out;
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
    d->requireOpen();
    d->requireIdle();
    auto [order, used] = d->orderOf(name);
    d->settle();
    d->indexName = name;
    d->orderBy = order;
    d->orderFields = used;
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
    Filter f = Filter::parse(text);
    FilterSql sql{"1", {}, {}};
    if (isOpen() && !f.empty())
        sql = f.toSql(*d->fields);
    if (isOpen())
        d->settle();
    d->filter = std::move(f);
    d->filterText = text;
    d->filterSql = std::move(sql);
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
    return d->state == State::Insert ? 0 : d->cur + 1;
}

bool Table::moveToRecNo(int recNo)
{
    d->requireOpen();
    if (recNo < 1 || recNo > recordCount())
        return false;
    d->settle();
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
    return b != 0 && d->positionOf(b) >= 0;
}

int Table::insertRecNo() const
{
    if (d->state != State::Insert)
        return 0;
    return std::clamp(d->insertAt, 0, static_cast<int>(d->keys.size())) + 1;
}

int Table::recNoOf(Bookmark b) const
{
    return b ? d->positionOf(b) + 1 : 0;
}

bool Table::locate(const std::string& fieldNames, const std::vector<Value>& values, LocateOptions options)
{
    d->requireOpen();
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
            if (def.size > 0 && v.size() > static_cast<size_t>(def.size))
                v.resize(static_cast<size_t>(def.size));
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
            if (isNull(v)) {
                where += col + " IS NULL";
            } else {
                where += col + " = ?";
                binds.push_back([v](Statement& s, int& n) { s.bindValue(n++, v); });
            }
        }
    }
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
    if (recNo < 1 || recNo > recordCount())
        throw StateError("Record " + std::to_string(recNo) + " out of range");
    const Bookmark key = d->keys[static_cast<size_t>(recNo - 1)];
    return Row(d->fields, d->readRow(key), key, recNo);
}

void Table::scan(int fromRecNo, const std::function<bool(const Row&)>& fn) const
{
    d->requireOpen();
    constexpr int kChunk = 128;
    std::string sql = "SELECT " + d->selectCols + " FROM " + quoteId(d->sqlName) + " WHERE rowid IN (";
    for (int i = 0; i < kChunk; ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    Statement s(d->conn, sql);
    const auto fields = d->fields;
    const int count = recordCount();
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
            if (it == got.end())
                continue;
            if (!fn(Row(fields, std::move(it->second), chunk[i], start + static_cast<int>(i) + 1)))
                return;
        }
    }
}

void Table::refresh()
{
    d->requireOpen();
    d->requireIdle();
    d->settle();
    d->rebuild(d->currentKey(), true);
    d->notifyReset();
    d->notifyData(-1);
}

void Table::disableControls()
{
    ++d->disabled;
}

void Table::enableControls()
{
    if (d->disabled == 0)
        return;
    if (--d->disabled > 0)
        return;
    const bool changed = d->dirty;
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

State Table::state() const
{
    return d->state;
}

void Table::edit()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (d->keys.empty()) {
        append();
        return;
    }
    d->orig = d->buf;
    d->modified = false;
    d->state = State::Edit;
    d->notifyState();
}

namespace {
void beginNew(TableImpl& t, bool atEnd)
{
    t.requireOpen();
    t.requireIdle();
    t.settle();
    t.savedCur = t.cur;
    t.insertAt = atEnd ? static_cast<int>(t.keys.size()) : std::max(t.cur, 0);
    t.buf.assign(t.fields->size(), Value());
    t.orig = t.buf;
    t.modified = false;
    t.state = State::Insert;
    t.notifyState();
    // A listener may already have finished the new row (a modal entry window).
    if (t.state != State::Insert)
        return;
    t.fire(Event::NewRecord);
    t.modified = false;
    t.notifyData(-1);
    t.fire(Event::AfterInsert);
    t.fire(Event::AfterScroll);
}
} // namespace

void Table::append()
{
    beginNew(*d, true);
}

void Table::insert()
{
    beginNew(*d, false);
}

void Table::post()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    struct Busy
    {
        bool& b;
        explicit Busy(bool& f)
            : b(f)
        {
            b = true;
        }
        ~Busy() { b = false; }
    };
    const bool inserting = d->state == State::Insert;
    Bookmark key = inserting ? 0 : d->currentKey();
    std::vector<bool> changed(d->fields->size(), false);
    {
        Busy busy(d->busy);
        // The handler may change the buffer (field writes stay allowed);
        // what it leaves is what is stored.
        if (const Handler h = d->handlers[static_cast<size_t>(Event::BeforePost)])
            h(*this);
        const FieldList& fl = *d->fields;
        bool anyChanged = false;
        for (size_t i = 0; i < fl.size(); ++i) {
            changed[i] = fl[i].type != FieldType::AutoInc && !(d->buf[i] == d->orig[i]);
            anyChanged |= changed[i];
        }
        // An update that changes nothing writes nothing.
        Statement* st = inserting ? &d->insertRow : (anyChanged ? &d->updateFor(changed) : nullptr);
        if (st) {
            st->reset();
            int n = 1;
            for (size_t i = 0; i < fl.size(); ++i) {
                if (fl[i].type == FieldType::AutoInc || (!inserting && !changed[i]))
                    continue;
                st->bindValue(n++, d->buf[i]);
            }
            for (const auto& [fi, col] : d->sortKeys)
                if (inserting || changed[static_cast<size_t>(fi)])
                    st->bindBlob(n++, plSortKey(valueAsString(d->buf[static_cast<size_t>(fi)])));
            if (!inserting)
                st->bindInt(n, key);
            try {
                st->step();
            } catch (...) {
                st->reset();
                throw;
            }
            st->reset();
            if (inserting)
                key = d->conn.lastInsertRowid();
        }
    }

    // Place the stored row in the view.
    bool viewChanged = false;
    bool rowOnly = false;
    if (inserting) {
        if (d->disabled) {
            const int at = std::clamp(d->insertAt, 0, static_cast<int>(d->keys.size()));
            d->keys.insert(at, key);
            d->cur = at;
            d->dirty = true;
        } else {
            d->loadKeys();
            const int p = d->positionOf(key);
            d->cur = p >= 0 ? p
                            : (d->keys.empty() ? -1 : std::clamp(d->savedCur, 0, static_cast<int>(d->keys.size()) - 1));
        }
        viewChanged = true;
    } else {
        bool orderTouched = false;
        for (int fi : d->orderFields)
            orderTouched |= changed[static_cast<size_t>(fi)];
        if (d->filtered)
            for (int fi : d->filterSql.fields)
                orderTouched |= changed[static_cast<size_t>(fi)];
        if (orderTouched && d->disabled) {
            d->dirty = true;
            rowOnly = true;
        } else if (orderTouched) {
            const int old = d->cur;
            d->loadKeys();
            const int p = d->positionOf(key);
            d->cur = p >= 0 ? p : (d->keys.empty() ? -1 : std::clamp(old, 0, static_cast<int>(d->keys.size()) - 1));
            viewChanged = true;
        } else {
            rowOnly = true;
        }
    }
    if (d->dirty && !d->disabled) { // left over from a resume during an edit
        const int old = d->cur;
        d->loadKeys();
        const int p = d->positionOf(key);
        d->cur = p >= 0 ? p : (d->keys.empty() ? -1 : std::clamp(old, 0, static_cast<int>(d->keys.size()) - 1));
        viewChanged = true;
    }
    d->eof = d->bof = d->keys.empty();
    d->setBrowse();
    d->loadCurrent();
    d->notifyState();
    if (viewChanged)
        d->notifyReset();
    else if (rowOnly)
        d->notifyRow(d->cur + 1);
    d->fire(Event::AfterPost);
    d->notifyData(-1);
}

void Table::cancel()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    if (d->state == State::Insert && d->savedCur >= 0)
        d->cur = std::min(d->savedCur, static_cast<int>(d->keys.size()) - 1);
    d->setBrowse();
    const bool rebuilt = d->dirty && !d->disabled;
    if (rebuilt)
        d->rebuild(d->currentKey(), true);
    d->loadCurrent();
    d->notifyState();
    if (rebuilt)
        d->notifyReset();
    d->notifyData(-1);
}

void Table::remove()
{
    d->requireOpen();
    d->requireIdle();
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->keys.empty() || d->cur < 0)
        throw StateError("Cannot perform this operation on an empty dataset: " + d->name);
    const Bookmark key = d->currentKey();
    d->deleteRow.reset();
    d->deleteRow.bindInt(1, key);
    try {
        d->deleteRow.step();
    } catch (...) {
        d->deleteRow.reset();
        throw;
    }
    d->deleteRow.reset();
    const bool wasEditing = d->state == State::Edit;
    d->keys.erase(d->cur);
    const int n = static_cast<int>(d->keys.size());
    // The following row takes the place; deleting the last row leaves the
    // cursor on the new last row at the end of the view.
    d->bof = false;
    d->eof = d->cur >= n;
    if (d->cur >= n)
        d->cur = n - 1;
    if (n == 0)
        d->eof = d->bof = true;
    d->setBrowse();
    d->loadCurrent();
    if (wasEditing)
        d->notifyState();
    d->notifyReset();
    d->fire(Event::AfterDelete);
    d->scrolled();
}

bool Table::modified() const
{
    return d->modified;
}

void Table::setHandler(Event e, Handler h)
{
    d->handlers[static_cast<size_t>(e)] = std::move(h);
}

const Handler& Table::handler(Event e) const
{
    return d->handlers[static_cast<size_t>(e)];
}

Subscription Table::onStateChanged(std::function<void(State)> fn)
{
    return subscribe(d->listeners, &Listeners::state, std::move(fn));
}

Subscription Table::onDataChanged(std::function<void(int)> fn)
{
    return subscribe(d->listeners, &Listeners::data, std::move(fn));
}

Subscription Table::onViewReset(std::function<void()> fn)
{
    return subscribe(d->listeners, &Listeners::view, std::move(fn));
}

Subscription Table::onRowChanged(std::function<void(int)> fn)
{
    return subscribe(d->listeners, &Listeners::row, std::move(fn));
}

const Value& Table::bufferValue(int i) const
{
    static const Value kNull;
    if (i < 0 || static_cast<size_t>(i) >= d->buf.size())
        return kNull;
    return d->buf[static_cast<size_t>(i)];
}

void Table::setBufferValue(int i, Value v)
{
    if (d->state != State::Edit && d->state != State::Insert)
        throw StateError("Dataset " + d->name + " not in edit or insert mode");
    const FieldDef& def = d->fields->at(static_cast<size_t>(i));
    if (def.type == FieldType::AutoInc)
        throw StateError("Field " + def.name + " cannot be modified");
    d->buf.at(static_cast<size_t>(i)) = coerce(v, def);
    d->modified = true;
    d->notifyData(i);
}

// ---------------------------------------------------------------------------

HandlerGuard::HandlerGuard(Table& table, Event e, Handler replacement)
    : m_table(table)
    , m_event(e)
    , m_saved(table.handler(e))
{
    m_table.setHandler(e, std::move(replacement));
}

HandlerGuard::~HandlerGuard()
{
    m_table.setHandler(m_event, std::move(m_saved));
}

Batch::Batch(Table& table)
    : m_table(table)
{
    auto& d = *table.d;
    d.requireOpen();
    m_level = d.batchLevel + 1;
    d.conn.exec(m_level == 1 ? std::string("BEGIN IMMEDIATE") : "SAVEPOINT b" + std::to_string(m_level));
    d.batchLevel = m_level;
}

Batch::~Batch()
{
    if (m_done)
        return;
    auto& d = *m_table.d;
    try {
        if (d.conn.valid()) {
            if (m_level == 1) {
                d.conn.exec("ROLLBACK");
            } else {
                d.conn.exec("ROLLBACK TO b" + std::to_string(m_level));
                d.conn.exec("RELEASE b" + std::to_string(m_level));
            }
        }
    } catch (...) {
    }
    d.batchLevel = m_level - 1;
    // Rows of the batch are gone: the view (even a frozen one) must forget them.
    try {
        if (m_table.isOpen() && !d.busy) {
            const bool editing = d.state == State::Edit || d.state == State::Insert;
            if (editing)
                d.setBrowse();
            d.rebuild(d.currentKey(), true);
            if (editing)
                d.notifyState();
            d.notifyReset();
            d.notifyData(-1);
        }
    } catch (...) {
    }
}

void Batch::commit()
{
    if (m_done)
        return;
    auto& d = *m_table.d;
    if (d.batchLevel != m_level)
        throw StateError("Batches must end in the reverse order of their start");
    d.conn.exec(m_level == 1 ? std::string("COMMIT") : "RELEASE b" + std::to_string(m_level));
    d.batchLevel = m_level - 1;
    m_done = true;
}

namespace session {
namespace {
std::vector<std::string>& list()
{
    static std::vector<std::string> l;
    return l;
}
} // namespace
void addPassword(const std::string& password)
{
    list().push_back(password);
}
const std::vector<std::string>& passwords()
{
    return list();
}
} // namespace session

QStringList tableFiles(const QString& folder, const std::string& name)
{
    const QString base = folder + QLatin1Char('/') + QString::fromUtf8(name.c_str()) + QStringLiteral(".sqlite");
    QStringList out;
    for (const QString& f : {base, base + QStringLiteral("-journal")})
        if (QFileInfo::exists(f))
            out << f;
    return out;
}

int requiredEngineVersion()
{
    return g_requiredVersion;
}

void setRequiredEngineVersion(int version)
{
    g_requiredVersion = version;
}

} // namespace db
