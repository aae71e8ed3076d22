/*
 * Wraps the SQLite C API for the db layer and adds the SQL functions its queries rely on.
 * Connection::open opens the file, turns on extended result codes and registers the PL_NOCASE
 * collation and the pl_fold, pl_key, pl_key_ok and pl_amount functions; these bring Polish text
 * order, folded text and stored amounts into SQL. Statement prepares one SQL statement, binds
 * 1-based parameters, steps rows and reads columns; column reads need a current row, which step
 * sets and reset clears. Text is Windows-1250 on the program side and UTF-8 in the file, and ASCII
 * passes through unconverted. storedForm decides how a Value is written, valueOf how a cell is
 * read back for a field type, and every SQLite failure becomes a DbError.
 */
#include "platform/db/sqlite.h"

#include "platform/codepage.h"
#include "platform/db/collation.h"
#include "platform/db/errors.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

namespace db {
namespace {

// Collation callback: SQLite passes byte lengths rather than terminated strings, so the views are
// built from `na` and `nb`, and the sign of plCompareUtf8 decides the order.
int plNoCase(void*, int na, const void* a, int nb, const void* b)
{
    return plCompareUtf8(std::string_view(static_cast<const char*>(a), static_cast<size_t>(na)),
                         std::string_view(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

// Folds in Windows-1250 and converts back. plFold therefore sees the same bytes that locate()
// folds on the program side before bindText converts them, so the two sides compare equal.
void plFoldFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // The byte count is read after sqlite3_value_text, so it is the length of the UTF-8 form just
    // produced.
    const int n = sqlite3_value_bytes(argv[0]);
    const std::string folded
        = cp::cp1250ToUtf8(plFold(cp::utf8ToCp1250(std::string_view(text, static_cast<size_t>(n)))));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because `folded` is
    // destroyed on return.
    sqlite3_result_text(ctx, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// pl_key(text): the Polish sort key stored beside each indexed text field;
// NULL is blank text.
void plKeyFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::string key;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        // NULL gets the key of empty text, so NULL and '' sort together.
        key = plSortKeyUtf8({});
    } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int n = sqlite3_value_bytes(argv[0]);
        key = plSortKeyUtf8(std::string_view(text ? text : "", static_cast<size_t>(n)));
    }
    // The key is returned as a blob, so ORDER BY compares its bytes directly whatever collation
    // the column has.
    sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// pl_key_ok(text, key): whether `key` is pl_key(text); the check of every
// row at open, without building the keys of plain text.
void plKeyOkFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A key that is not a blob, NULL included, never matches.
    if (sqlite3_value_type(argv[1]) != SQLITE_BLOB) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const auto* key = static_cast<const char*>(sqlite3_value_blob(argv[1]));
    const auto keyLen = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
    std::string_view text;
    // NULL text stays an empty view, the same blank text that plKeyFn keys for NULL.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        text = std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    }
    sqlite3_result_int(ctx, plSortKeyMatchesUtf8(text, std::string_view(key ? key : "", keyLen)) ? 1 : 0);
}

// An amount as stored: whole numbers are the program's ten-thousandths;
// another tool's REAL or decimal text ("12.5", "12,50") is in złoty.
// nullopt for anything else (NULL, a blob, text that is no number).
std::optional<Amount> storedAmount(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // Integers are already units: a stored 125000 is 12.5 złoty at ten-thousandths.
        return Amount::fromUnits(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        // A REAL is in złoty and is converted by Amount::fromDoubleUp.
        return Amount::fromDoubleUp(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // Decimal text goes to Amount::parse; a null text pointer gives nullopt.
        return p ? Amount::parse(std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v)))) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// pl_amount(x): an amount field's value in ten-thousandths as the program
// reads it, so the filter compares every stored form on one scale; NULL
// where the program reads no value or an invalid one.
void plAmountFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const std::optional<Amount> a = storedAmount(argv[0]);
    // An amount that was read but is not isValid also yields NULL, so the filter never compares
    // it.
    if (a && a->isValid())
        sqlite3_result_int64(ctx, a->units());
    else
        sqlite3_result_null(ctx);
}

// `n` decimal digits of 0 <= v < 10^n, zero-padded.
void digits(char* out, int n, int v)
{
    // Fills from the right and keeps only the low `n` digits: n=4, v=7 gives "0007".
    for (int k = n - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// At least two digits, for the fallback date text: 7 gives "07".
std::string two(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

void Connection::Closer::operator()(sqlite3* db) const noexcept
{
    // sqlite3_close_v2 defers the close while statements are still unfinalized, so a Connection
    // may be destroyed before its Statements.
    sqlite3_close_v2(db);
}

Connection Connection::open(const QString& path, bool create)
{
    // SQLite's allocation counters take a process-wide lock on every
    // allocation; nothing here reads them. Only possible before SQLite
    // starts, so the first open sets it (later calls change nothing).
    static const int noCounters = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)noCounters;
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file fails. NOMUTEX drops SQLite's per-connection
    // locking, which holds because each connection is used by one thread.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    Connection c;
    // The handle is owned before rc is checked, so a handle returned by a failed open is closed
    // when `c` is destroyed during the throw.
    c.m_db.reset(raw);
    if (rc != SQLITE_OK) {
        // Without a handle there is no extended code, so rc is reported as both codes.
        const int ext = raw ? sqlite3_extended_errcode(raw) : rc;
        // The primary result code is the low byte of an extended code.
        throw DbError(rc & 0xff, ext, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    // From here rc values and sqlite3_extended_errcode carry extended codes; check() and the
    // throws mask with 0xff to get the primary code.
    sqlite3_extended_result_codes(raw, 1);
    c.check(sqlite3_create_collation_v2(raw, "PL_NOCASE", SQLITE_UTF8, nullptr, plNoCase, nullptr));
    // SQLITE_DETERMINISTIC lets SQLite use these functions in index expressions and evaluate them
    // fewer times. A failed registration throws through check().
    c.check(sqlite3_create_function_v2(raw, "pl_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, plFoldFn,
                                       nullptr, nullptr, nullptr));
    c.check(sqlite3_create_function_v2(raw, "pl_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, plKeyFn, nullptr,
                                       nullptr, nullptr));
    c.check(sqlite3_create_function_v2(raw, "pl_key_ok", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, plKeyOkFn,
                                       nullptr, nullptr, nullptr));
    c.check(sqlite3_create_function_v2(raw, "pl_amount", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, plAmountFn,
                                       nullptr, nullptr, nullptr));
    return c;
}

// ROW and DONE count as success, so sqlite3_step results can go through check().
void Connection::check(int rc, const std::string& sql) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    const char* msg = m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(rc);
    // Without a connection, SQLite's generic text for rc and rc itself are reported.
    throw DbError(rc & 0xff, m_db ? sqlite3_extended_errcode(m_db.get()) : rc, msg ? msg : "", sql);
}

void Connection::exec(const std::string& sql) const
{
    char* err = nullptr;
    // sqlite3_exec runs each statement in `sql` in turn and stops at the first error, allocating
    // `err` for the message.
    const int rc = sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errstr(rc);
        // `err` comes from SQLite's allocator and must be released with sqlite3_free; it is copied
        // into `msg` first.
        sqlite3_free(err);
        throw DbError(rc & 0xff, sqlite3_extended_errcode(m_db.get()), msg, sql);
    }
}

int64_t Connection::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(m_db.get());
}

int64_t Connection::changes() const
{
    return sqlite3_changes64(m_db.get());
}

void Statement::Finalizer::operator()(sqlite3_stmt* s) const noexcept
{
    sqlite3_finalize(s);
}

// m_db is a borrowed handle used for error texts. Passing the size spares SQLite a scan for the
// terminator; only the first statement of `sql` is compiled, because the tail pointer is ignored.
Statement::Statement(const Connection& conn, std::string sql)
    : m_db(conn.get())
    , m_sql(std::move(sql))
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, m_sql.c_str(), static_cast<int>(m_sql.size()), &raw, nullptr);
    // Ownership is taken before the check, as in Connection::open.
    m_stmt.reset(raw);
    if (rc != SQLITE_OK)
        throw DbError(rc & 0xff, sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db), m_sql);
}

namespace {
// A failing bind, such as an index past the parameter count, throws with the statement's SQL.
void checkBind(sqlite3* db, int rc, const std::string& sql)
{
    if (rc != SQLITE_OK)
        throw DbError(rc & 0xff, sqlite3_extended_errcode(db), sqlite3_errmsg(db), sql);
}
} // namespace

void Statement::bindNull(int i)
{
    checkBind(m_db, sqlite3_bind_null(m_stmt.get(), i), m_sql);
}

void Statement::bindBlob(int i, std::string_view bytes)
{
    // SQLITE_TRANSIENT copies the bytes, so `bytes` may go away after the call.
    checkBind(m_db, sqlite3_bind_blob64(m_stmt.get(), i, bytes.data(), bytes.size(), SQLITE_TRANSIENT), m_sql);
}

void Statement::bindInt(int i, int64_t v)
{
    checkBind(m_db, sqlite3_bind_int64(m_stmt.get(), i, v), m_sql);
}

void Statement::bindDouble(int i, double v)
{
    checkBind(m_db, sqlite3_bind_double(m_stmt.get(), i, v), m_sql);
}

void Statement::bindText(int i, std::string_view cp1250)
{
    // Plain ASCII is the same bytes in UTF-8: no converted copy.
    if (cp::isAscii(cp1250))
        bindUtf8(i, cp1250);
    else
        bindUtf8(i, cp::cp1250ToUtf8(cp1250));
}

void Statement::bindUtf8(int i, std::string_view utf8)
{
    checkBind(m_db, sqlite3_bind_text64(m_stmt.get(), i, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
              m_sql);
}

void Statement::bindValue(int i, const Value& v)
{
    // `scratch` must live until bindUtf8 has copied the text, because f.text may point into it.
    std::string scratch;
    const StoredForm f = storedForm(v, scratch);
    if (f.kind == StoredForm::Null)
        bindNull(i);
    else if (f.kind == StoredForm::Number)
        bindInt(i, f.number);
    else
        bindUtf8(i, f.text);
}

bool Statement::step()
{
    // m_hasRow records whether the column readers may run; every outcome of the step updates it.
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        return true;
    }
    m_hasRow = false;
    if (rc == SQLITE_DONE)
        return false;
    // The code and message are read before sqlite3_reset so the reported error is the step's own;
    // the reset makes the statement runnable again after the throw.
    const int ext = sqlite3_extended_errcode(m_db);
    const std::string msg = sqlite3_errmsg(m_db);
    sqlite3_reset(m_stmt.get());
    throw DbError(rc & 0xff, ext, msg, m_sql);
}

void Statement::reset() noexcept
{
    // A default-constructed Statement has no handle and is skipped.
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt.get());
    // Clearing the bindings sets every parameter to NULL, so a reused statement never carries the
    // previous call's values.
    sqlite3_clear_bindings(m_stmt.get());
    m_hasRow = false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt.get());
}

void Statement::checkColumn(int col) const
{
    // Reads without a current row, or past the column count, throw StateError naming the SQL
    // instead of reaching SQLite.
    if (!m_hasRow)
        throw StateError("No row to read: " + m_sql);
    if (col < 0 || col >= columnCount())
        throw StateError("Column " + std::to_string(col) + " out of range: " + m_sql);
}

bool Statement::isNull(int col) const
{
    checkColumn(col);
    return sqlite3_column_type(m_stmt.get(), col) == SQLITE_NULL;
}

int64_t Statement::columnInt(int col) const
{
    checkColumn(col);
    // SQLite converts text or REAL to an integer here; NULL reads as 0.
    return sqlite3_column_int64(m_stmt.get(), col);
}

std::string Statement::columnUtf8(int col) const
{
    checkColumn(col);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), col));
    // The byte count is taken after sqlite3_column_text, so it is the length of the UTF-8 text.
    const int n = sqlite3_column_bytes(m_stmt.get(), col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::string Statement::columnText(int col) const
{
    checkColumn(col);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), col));
    const int n = sqlite3_column_bytes(m_stmt.get(), col);
    return p ? cp::utf8ToCp1250(std::string_view(p, static_cast<size_t>(n))) : std::string();
}

Value Statement::columnValue(int col, const FieldDef& def) const
{
    checkColumn(col);
    return valueChecked(col, def);
}

namespace {
// One column of the current row. The value is read where SQLite holds it:
// a connection is used by one thread only, and every cell of every row a
// walk reads comes through here.
std::string_view textOf(sqlite3_value* v)
{
    // A NULL value gives a null pointer and so an empty view; the view points into SQLite's memory
    // and is valid only until the next step or reset.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

Value valueOf(sqlite3_value* v, const FieldDef& def)
{
    const int type = sqlite3_value_type(v);
    // NULL reads as a null Value whatever the field type.
    if (type == SQLITE_NULL)
        return {};
    switch (def.type) {
    case FieldType::String: {
        std::string t = cp::utf8ToCp1250(textOf(v));
        // Empty text also reads as null, so '' and NULL are the same to the program in String
        // fields.
        if (t.empty())
            return {};
        return t;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        if (type == SQLITE_INTEGER)
            return static_cast<int64_t>(sqlite3_value_int64(v));
        if (type == SQLITE_FLOAT) {
            // Another tool's REAL: whole part when it fits, else no value (the cast would be undefined).
            const double d = sqlite3_value_double(v);
            // The bounds are ±2^63; NaN fails both comparisons and is rejected too. A REAL of 12.9
            // reads as 12, because the cast truncates toward zero.
            if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
                return {};
            return static_cast<int64_t>(d);
        }
        // Text or a blob is parsed by coerce as Windows-1250 text; anything it rejects reads as
        // null.
        try {
            return coerce(Value(cp::utf8ToCp1250(textOf(v))), def);
        } catch (const Error&) {
            return {};
        }
    case FieldType::Currency:
        if (const std::optional<Amount> a = storedAmount(v))
            return *a;
        return {};
    // Dates and times are stored as text by storedForm and parsed back by coerce; text that does
    // not parse reads as null.
    case FieldType::Date:
    case FieldType::Time:
        try {
            return coerce(Value(cp::utf8ToCp1250(textOf(v))), def);
        } catch (const Error&) {
            return {};
        }
    }
    // A field type not handled above reads as null.
    return {};
}
} // namespace

Value Statement::valueChecked(int col, const FieldDef& def) const
{
    return valueOf(sqlite3_column_value(m_stmt.get(), col), def);
}

void Statement::readRow(int first, const FieldList& fields, std::vector<Value>& into) const
{
    // `into` is sized even when there is nothing to read, so callers can always index it by field.
    into.resize(fields.size());
    if (fields.empty())
        return;
    // Checking only the first and last column covers the whole range once; readChecked then reads
    // each cell without further checks.
    checkColumn(first);
    checkColumn(first + static_cast<int>(fields.size()) - 1);
    for (size_t i = 0; i < fields.size(); ++i)
        readChecked(first + static_cast<int>(i), fields[i], into[i]);
}

void Statement::readChecked(int col, const FieldDef& def, Value& into) const
{
    sqlite3_value* v = sqlite3_column_value(m_stmt.get(), col);
    // Only String fields reuse storage; every other type gets a fresh Value from valueOf.
    if (def.type != FieldType::String) {
        into = valueOf(v, def);
        return;
    }
    // No text for NULL; anything else read as text, as columnValue does.
    const std::string_view utf8 = sqlite3_value_type(v) == SQLITE_NULL ? std::string_view() : textOf(v);
    if (utf8.empty())
        into = Value();
    else if (!cp::isAscii(utf8))
        into = cp::utf8ToCp1250(utf8);
    else if (auto* held = std::get_if<std::string>(&into))
        held->assign(utf8);
    else
        into.emplace<std::string>(utf8);
}

StoredForm storedForm(const Value& v, std::string& scratch)
{
    StoredForm f;
    // The default StoredForm is Null.
    if (db::isNull(v))
        return f;
    if (const auto* s = std::get_if<std::string>(&v)) {
        f.kind = StoredForm::Text;
        // Plain ASCII is the same bytes in UTF-8: no converted copy.
        if (cp::isAscii(*s)) {
            // f.text views the caller's string, so `v` must outlive `f`.
            f.text = *s;
        } else {
            // The converted text lives in `scratch` and f.text views it, so `scratch` must outlive
            // `f`.
            scratch = cp::cp1250ToUtf8(*s);
            f.text = scratch;
        }
        return f;
    }
    if (const auto* n = std::get_if<int64_t>(&v)) {
        f.kind = StoredForm::Number;
        f.number = *n;
        return f;
    }
    if (const auto* a = std::get_if<Amount>(&v)) {
        f.kind = StoredForm::Number;
        f.number = a->units();
        return f;
    }
    // Every remaining alternative is stored as text in `scratch`.
    f.kind = StoredForm::Text;
    if (const auto* d = std::get_if<QDate>(&v)) {
        // Every saved order stamps the day: the calendar is asked once a day.
        thread_local QDate lastDate;
        thread_local std::string lastText;
        int y = 0, m = 0, day = 0;
        if (d->isValid() && *d == lastDate) {
            scratch = lastText;
        } else if (d->getDate(&y, &m, &day); d->isValid() && y >= 1000 && y <= 9999) {
            // Ten dashes, then digits written over positions 0–3, 5–6 and 8–9, leave the
            // separators at 4 and 7.
            scratch.assign(10, '-');
            digits(scratch.data(), 4, y);
            digits(scratch.data() + 5, 2, m);
            digits(scratch.data() + 8, 2, day);
            lastDate = *d;
            lastText = scratch;
        } else {
            // Other years are printed with to_string, so they may have fewer digits or a sign. An
            // invalid date becomes empty text. Only fast-path results are cached.
            scratch = d->isValid() ? std::to_string(d->year()) + "-" + two(d->month()) + "-" + two(d->day())
                                   : std::string();
        }
    } else if (const auto* t = std::get_if<QTime>(&v)) {
        if (t->isValid()) {
            // Digits overwrite fixed slots in the template: hours at 0, minutes at 3, seconds at
            // 6, milliseconds at 9.
            scratch = "00:00:00.000";
            digits(scratch.data(), 2, t->hour());
            digits(scratch.data() + 3, 2, t->minute());
            digits(scratch.data() + 6, 2, t->second());
            digits(scratch.data() + 9, 3, t->msec());
        } else {
            char b[32];
            // An invalid time's fields are printed as the QTime accessors return them.
            std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", t->hour(), t->minute(), t->second(), t->msec());
            scratch = b;
        }
    }
    f.text = scratch;
    return f;
}

// Every quote is doubled, so the name stays one identifier: ab"c becomes "ab""c".
std::string quoteId(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

} // namespace db
