#pragma once
// Internal: move-only owners of a SQLite connection and statement. Only
// platform/db/*.cpp include <sqlite3.h>; callers see forward declarations.
#include "platform/db/types.h"

#include <QString>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection
{
public:
    Connection() = default;
    // Opens read-write (and creates when `create`); registers PL_NOCASE (to
    // read and convert older files), pl_fold(), pl_key() and pl_amount().
    // Throws DbError.
    static Connection open(const QString& path, bool create);

    bool valid() const { return m_db != nullptr; }
    sqlite3* get() const { return m_db.get(); }
    void exec(const std::string& sql) const;
    // Throws DbError when `rc` is not OK/ROW/DONE.
    void check(int rc, const std::string& sql = {}) const;
    int64_t lastInsertRowid() const;
    // Rows the last INSERT, UPDATE or DELETE wrote itself (not its triggers).
    int64_t changes() const;

private:
    struct Closer
    {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

class Statement
{
public:
    Statement() = default;
    Statement(const Connection& conn, std::string sql); // prepares; throws DbError

    bool valid() const { return m_stmt != nullptr; }
    const std::string& sql() const { return m_sql; }
    // 1-based binds; text is Windows-1250 and stored as UTF-8.
    void bindNull(int i);
    void bindInt(int i, int64_t v);
    void bindDouble(int i, double v);
    void bindText(int i, std::string_view cp1250);
    void bindUtf8(int i, std::string_view utf8);
    void bindBlob(int i, std::string_view bytes);
    // A field value as stored: currency as ten-thousandths, dates and times as text.
    void bindValue(int i, const Value& v);

    bool step(); // true when a row came
    void reset() noexcept; // reset and clear the bindings

    int columnCount() const;
    bool isNull(int col) const;
    int64_t columnInt(int col) const;
    std::string columnText(int col) const; // Windows-1250
    std::string columnUtf8(int col) const;
    // The column read as a field of type `def`; values that do not fit read as NULL.
    Value columnValue(int col, const FieldDef& def) const;
    // Columns from `first` on as `fields`, into `into` (sized to match),
    // reusing the texts it holds: walks read every row.
    void readRow(int first, const FieldList& fields, std::vector<Value>& into) const;

private:
    void checkColumn(int col) const;
    void readChecked(int col, const FieldDef& def, Value& into) const;
    Value valueChecked(int col, const FieldDef& def) const;
    struct Finalizer
    {
        void operator()(sqlite3_stmt* s) const noexcept;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
    sqlite3* m_db = nullptr; // not owned, for error texts
    std::string m_sql;
    bool m_hasRow = false;
};

// How a field value goes into the file: NULL, a whole number (currency as
// ten-thousandths) or UTF-8 text (dates and times as text). `text` points
// into the value or into `scratch`.
struct StoredForm
{
    enum Kind { Null, Number, Text } kind = Null;
    int64_t number = 0;
    std::string_view text;
};
StoredForm storedForm(const Value& v, std::string& scratch);

// `"name"` with inner quotes doubled.
std::string quoteId(std::string_view name);

} // namespace db
