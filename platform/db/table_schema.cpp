// A table file's schema and life: creating it, opening it exclusively,
// bringing earlier layouts up to date, adding indexes and columns, the
// field list and the statements built from it.
#include "platform/atomic_file.h"
#include "platform/db/collation.h"
#include "platform/db/table_impl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace db {
namespace {

// "WRGO" in PRAGMA application_id marks the program's table files.
constexpr int kApplicationId = 0x5752474F;
constexpr int kLayoutVersion = 1;
// One row: the change counter at which the sort keys were last all right.
constexpr const char* kKeysCheckedTable = "wirgo_keys_checked";
int g_requiredVersion = 3031000;
int g_keyChecks = 0;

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
    std::vector<bool> textAffinity; // per field: text is stored as it comes
};

// SQLite's rule for a declared type that keeps text as text.
bool hasTextAffinity(const std::string& declared)
{
    const std::string t = upperAscii(declared);
    if (t.find("INT") != std::string::npos)
        return false;
    return t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos
        || t.find("TEXT") != std::string::npos;
}

FileColumns fileColumns(const Connection& c, const std::string& table, bool autoinc)
{
    FileColumns out;
    Statement s(c, "PRAGMA table_info(" + quoteId(table) + ")");
    while (s.step()) {
        const std::string name = s.columnText(1);
        if (isSortKeyColumn(name))
            out.sortKeys.push_back(name);
        else {
            const std::string declared = s.columnUtf8(2);
            out.fields.push_back(fieldFromDecl(name, declared, s.columnInt(5) == 1, autoinc));
            out.textAffinity.push_back(hasTextAffinity(declared));
        }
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
bool repairSortKeys(const Connection& c, const std::string& table,
                    const std::vector<std::pair<int, std::string>>& sortKeys, const FieldList& fields,
                    const std::function<void(int kib)>& cacheSize)
{
    if (sortKeys.empty())
        return false;
    std::string set, where;
    for (const auto& [fi, col] : sortKeys) {
        const std::string field = quoteId(fields[static_cast<size_t>(fi)].name);
        set += (set.empty() ? "" : ", ") + quoteId(col) + " = pl_key(" + field + ")";
        where += std::string(where.empty() ? "" : " OR ") + "NOT pl_key_ok(" + field + ", " + quoteId(col) + ")";
    }
    // Read first: a clean table (the usual case) is not written at all. The
    // search reads every row once, through a small cache; the update may
    // write many pages in one transaction, through a large one. The caller
    // sets its own size again afterwards.
    cacheSize(TableImpl::kScanCacheKiB);
    ++g_keyChecks;
    Statement stale(c, "SELECT 1 FROM " + quoteId(table) + " WHERE " + where + " LIMIT 1");
    if (!stale.step())
        return false;
    stale.reset();
    cacheSize(TableImpl::kBatchCacheKiB);
    c.exec("UPDATE " + quoteId(table) + " SET " + set + " WHERE " + where);
    return true;
}

// What the file's header says, read as plain bytes: SQLite's magic text, our
// application id (offset 68, big-endian) and the layout number in
// user_version (offset 60). SQLite may write to a file it opens (a journal
// played back, a journal mode changed in the header), so a file that is not
// ours, or is of a newer layout, never reaches it.
enum class Header { Ours, Foreign, Newer };

uint32_t bigEndian(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8
        | p[3];
}

// A layout number past this program's; user_version is signed.
bool newerLayout(int32_t layout)
{
    return layout > kLayoutVersion;
}

Header readHeader(const QString& path)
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
        return Header::Ours; // unreadable: SQLite names the reason below
    }
    unsigned char h[100] = {};
    const int rc = file->pMethods->xRead(file, h, sizeof h, 0);
    file->pMethods->xClose(file);
    if (rc != SQLITE_OK || std::memcmp(h, "SQLite format 3", 16) != 0)
        return Header::Foreign;
    if (bigEndian(h + 68) != static_cast<uint32_t>(kApplicationId))
        return Header::Foreign;
    return newerLayout(static_cast<int32_t>(bigEndian(h + 60))) ? Header::Newer : Header::Ours;
}

OpenError newerFile(const QString& path)
{
    return OpenError(OpenErrorKind::Newer,
                     "Table file of a newer layout than " + std::to_string(kLayoutVersion) + ": "
                         + path.toUtf8().toStdString());
}

// The file change counter of SQLite's header (offset 24), read through the
// connection's own file: every connection of any tool that commits a change
// to the file raises it.
std::optional<uint32_t> changeCounter(const Connection& c)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(c.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return std::nullopt;
    unsigned char h[4] = {};
    if (file->pMethods->xRead(file, h, sizeof h, 24) != SQLITE_OK)
        return std::nullopt;
    return bigEndian(h);
}

// The counter at which this program last knew every stored sort key right.
std::optional<uint32_t> keysCheckedAt(const Connection& c)
{
    Statement t(c, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    t.bindUtf8(1, kKeysCheckedTable);
    if (!t.step())
        return std::nullopt;
    Statement s(c, "SELECT counter FROM " + quoteId(kKeysCheckedTable) + " LIMIT 1");
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return static_cast<uint32_t>(s.columnInt(0));
}

// Notes that the keys are right as the file stands now. Writing may raise
// the counter once more (a new table does): then the note is written again.
// A note that cannot be made costs only a full check at the next open.
void noteKeysChecked(const Connection& c) noexcept
{
    try {
        c.exec("CREATE TABLE IF NOT EXISTS " + quoteId(kKeysCheckedTable) + " (counter INTEGER)");
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto now = changeCounter(c);
            if (!now)
                return;
            inTransaction(c, [&] {
                c.exec("DELETE FROM " + quoteId(kKeysCheckedTable));
                Statement s(c, "INSERT INTO " + quoteId(kKeysCheckedTable) + " (counter) VALUES (?)");
                s.bindInt(1, *now);
                s.step();
            });
            if (changeCounter(c) == now)
                return;
        }
    } catch (...) {
    }
}
} // namespace

std::string upperAscii(std::string s)
{
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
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

Connection openExclusive(const QString& path, std::optional<uint32_t>* counterBefore)
{
    if (!QFileInfo(path).isFile())
        throw OpenError(OpenErrorKind::Missing, "Table file not found: " + path.toUtf8().toStdString());
    switch (readHeader(path)) {
    case Header::Foreign:
        throw OpenError(OpenErrorKind::NotOurFile, "Not a table file of this program: " + path.toUtf8().toStdString());
    case Header::Newer:
        throw newerFile(path);
    case Header::Ours:
        break;
    }
    if (sqlite3_libversion_number() < g_requiredVersion)
        throw OpenError(OpenErrorKind::EngineMismatch,
                        "Interface mismatch: SQLite " + std::string(sqlite3_libversion())
                            + " is older than the required " + versionText(g_requiredVersion));
    Connection c;
    try {
        c = Connection::open(path, false);
        c.exec("PRAGMA locking_mode=EXCLUSIVE");
        // Asked again through SQLite, before the journal mode or anything
        // else is written: the header alone may be older than the file.
        if (newerLayout(pragmaInt(c, "user_version")))
            throw newerFile(path);
        c.exec("PRAGMA journal_mode=DELETE");
        c.exec("PRAGMA synchronous=FULL");
        c.exec("BEGIN EXCLUSIVE");
        const int appId = pragmaInt(c, "application_id");
        if (appId != kApplicationId) {
            c.exec("ROLLBACK");
            throw OpenError(OpenErrorKind::NotOurFile,
                            "Not a table file of this program: " + path.toUtf8().toStdString());
        }
        if (counterBefore)
            *counterBefore = changeCounter(c); // as the last writer left it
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

void TableImpl::prepare()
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
    lastUpdate = nullptr;
    readColumns.clear();
    readAhead = Statement();
    deleteRange = Statement();
    flushRows.clear();
    dropViewStatements();
}

// The UPDATE writing exactly the columns marked in `cols`.
Statement& TableImpl::updateFor(const Columns& cols)
{
    if (lastUpdate && cols == lastUpdateCols)
        return *lastUpdate;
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
    lastUpdateCols = cols;
    lastUpdate = st.get();
    return *st;
}

void TableImpl::readFields()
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
    textAffinity = std::move(cols.textAffinity);
    sortKeys.clear();
    for (const auto& col : cols.sortKeys) {
        const int fi = findFieldIndex(*list, std::string_view(col).substr(kSortKeyPrefix.size()));
        if (fi >= 0 && (*list)[static_cast<size_t>(fi)].type == FieldType::String)
            sortKeys.emplace_back(fi, col);
    }
}

void TableImpl::compileFilter()
{
    filterSql = filter.empty() ? FilterSql{"1", {}, {}} : filter.toSql(*fields);
}

// ORDER BY of an index of the file; throws IndexMissing.
std::pair<std::string, std::vector<int>> TableImpl::orderOf(const std::string& index)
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

void Table::setDefinitions(std::vector<FieldDef> fields, std::vector<IndexDef> indexes)
{
    d->defs = std::move(fields);
    d->indexDefs = std::move(indexes);
    if (d->state == State::Inactive && !d->held)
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
            // Nor one a newer version of the program made: it is not ours to replace.
            if (e.kind() == OpenErrorKind::Busy || e.kind() == OpenErrorKind::Newer)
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

// The first half of an open: the file taken exclusively, brought up to
// date and its statements made; the view is not read.
void TableImpl::attach()
{
    Connection c = openExclusive(path(), &counterAtOpen);
    conn = std::move(c);
    setCacheSize(kPlainCacheKiB);
    try {
        Statement s(conn,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> ? "
                    "ORDER BY name = ? COLLATE NOCASE DESC");
        s.bindUtf8(1, kKeysCheckedTable);
        s.bindText(2, name);
        std::vector<std::string> names;
        while (s.step())
            names.push_back(s.columnUtf8(0));
        // A renamed file (the rebuild copy) still holds its table under the old name.
        if (names.empty() || (names.size() > 1 && upperAscii(names[0]) != upperAscii(name)))
            throw OpenError(OpenErrorKind::Schema, "Table " + name + " not found in " + path().toUtf8().toStdString());
        sqlName = names[0];
        convertCollationIndexes(conn, sqlName);
        convertCurrencyColumns(conn, sqlName);
        readFields();
        keysUnchecked = deferKeyCheck;
        deferKeyCheck = false;
        if (!keysUnchecked) {
            checkKeys();
            setCacheSize(kPlainCacheKiB);
        }
        prepare();
    } catch (const OpenError&) {
        q->close();
        throw;
    } catch (const DbError& e) {
        q->close();
        throw OpenError(classify(e.code()), e.message(), e.code(), e.extendedCode());
    } catch (...) {
        q->close();
        throw;
    }
    held = true;
}

void TableImpl::setCacheSize(int kib) noexcept
{
    try {
        if (!conn.valid())
            return;
        conn.exec("PRAGMA cache_size=-" + std::to_string(kib));
        const bool shrunk = kib < cacheKiB && cacheKiB > kPlainCacheKiB;
        cacheKiB = kib;
#ifdef __GLIBC__
        if (shrunk)
            malloc_trim(0);
#else
        (void)shrunk;
#endif
    } catch (...) {
    }
}

bool TableImpl::checkKeys()
{
    if (sortKeys.empty())
        return false;
    // Nobody has written to the file since the last check found every key
    // right: another tool's change raises the counter, so it would differ.
    const auto checkedAt = keysCheckedAt(conn);
    const bool known = counterAtOpen && checkedAt && *checkedAt == *counterAtOpen;
    const bool repaired
        = !known && repairSortKeys(conn, sqlName, sortKeys, *fields, [this](int kib) { setCacheSize(kib); });
    keysGood = true; // noted when the file is let go, as it then stands
    return repaired;
}

void Table::hold()
{
    if (d->state != State::Inactive || d->held)
        return;
    d->attach();
}

bool Table::isHeld() const
{
    return d->held;
}

void Table::open()
{
    if (d->state != State::Inactive)
        return;
    if (!d->held)
        d->attach();
    try {
        // The index and filter may have been set while the file was held.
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
        d->setCacheSize(TableImpl::kScanCacheKiB);
        d->loadKeys();
        d->setCacheSize(TableImpl::kPlainCacheKiB);
    } catch (const OpenError&) {
        close();
        throw;
    } catch (const DbError& e) {
        close();
        throw OpenError(classify(e.code()), e.message(), e.code(), e.extendedCode());
    } catch (...) {
        close(); // never half open
        throw;
    }
    d->held = false;
    d->state = State::Browse;
    ++d->changes;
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
    // Keys known right stay right through the program's own changes: noted
    // once at the end, not at every open. A crash leaves no note, and the
    // next open checks.
    if (d->keysGood && d->batchLevel == 0 && d->conn.valid())
        noteKeysChecked(d->conn);
    d->keysGood = false;
    d->dropQueued(); // an open batch dies with the connection
    d->walk.reset();
    d->readAhead = Statement();
    d->deleteRange = Statement();
    d->flushRows.clear();
    d->queuedFnOn = nullptr;
    d->updateRows.clear();
    d->lastUpdate = nullptr;
    d->readColumns.clear();
    d->dropViewStatements();
    d->deleteRow = Statement();
    d->insertRow = Statement();
    d->selRow = Statement();
    d->conn = Connection();
    d->keys.clear();
    d->keysUnchecked = false;
    d->held = false;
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
    if (d->held)
        close(); // worked on as a closed file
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
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> ? "
                    "ORDER BY name = ? COLLATE NOCASE DESC");
        s.bindUtf8(1, kKeysCheckedTable);
        s.bindText(2, d->name);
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
        d->flush();
        d->updateRows.clear();
        d->lastUpdate = nullptr;
        d->readColumns.clear();
        d->readAhead = Statement();
        d->deleteRange = Statement();
        d->flushRows.clear();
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
    if (d->held)
        close(); // worked on as a closed file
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
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> ? "
                    "ORDER BY name = ? COLLATE NOCASE DESC");
        s.bindUtf8(1, kKeysCheckedTable);
        s.bindText(2, d->name);
        if (!s.step())
            throw OpenError(OpenErrorKind::Schema, "Table " + d->name + " not found");
        table = s.columnUtf8(0);
    }
    const Bookmark key = wasOpen ? d->currentKey() : 0;
    if (wasOpen) {
        // The prepared statements name the old columns; drop them first.
        d->flush();
        d->updateRows.clear();
        d->lastUpdate = nullptr;
        d->readColumns.clear();
        d->readAhead = Statement();
        d->deleteRange = Statement();
        d->flushRows.clear();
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
std::shared_ptr<const FieldList> Table::layout() const
{
    return d->fields;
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
uint64_t Table::changeCount() const
{
    return d->changes;
}

void Table::deferSortKeyCheck()
{
    d->deferKeyCheck = true;
}

void Table::checkSortKeys()
{
    if (!isOpen() || !d->keysUnchecked)
        return;
    d->requireIdle();
    d->keysUnchecked = false;
    bool repaired = false;
    try {
        repaired = d->checkKeys();
    } catch (...) {
        d->restoreCacheSize();
        throw;
    }
    d->restoreCacheSize();
    if (!repaired)
        return;
    ++d->changes;
    if (d->state != State::Browse || d->disabled) {
        d->dirty = true; // rebuilt when the edit ends or views resume
        return;
    }
    d->rebuild(d->currentKey(), true);
    d->notifyReset();
    d->notifyData(-1);
}

int TableImpl::fieldIndex(std::string_view wanted) const
{
    const auto at = reinterpret_cast<uintptr_t>(wanted.data());
    auto& recent = recentNames[(at * 0x9E3779B97F4A7C15ull) >> 56];
    if (recent.first == wanted.data() && static_cast<size_t>(recent.second) < fields->size()) {
        // Names are a few letters: compared here, not by a library call.
        const std::string& n = (*fields)[static_cast<size_t>(recent.second)].name;
        bool same = n.size() == wanted.size();
        for (size_t i = 0; same && i < n.size(); ++i)
            same = n[i] == wanted[i];
        if (same)
            return recent.second;
    }
    if (namedFields != fields) {
        byName.clear();
        for (size_t i = 0; i < fields->size(); ++i)
            byName.emplace((*fields)[i].name, static_cast<int>(i));
        namedFields = fields;
    }
    if (const auto it = byName.find(wanted); it != byName.end()) {
        recent = {wanted.data(), it->second};
        return it->second;
    }
    return findFieldIndex(*fields, wanted); // another case
}

Field Table::field(std::string_view name)
{
    const int i = d->fieldIndex(name);
    if (i < 0)
        throw FieldMissing(std::string(name));
    return Field(this, i);
}
std::optional<Field> Table::findField(std::string_view name)
{
    const int i = d->fieldIndex(name);
    if (i < 0)
        return std::nullopt;
    return Field(this, i);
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

int sortKeyChecksForTests()
{
    return g_keyChecks;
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
