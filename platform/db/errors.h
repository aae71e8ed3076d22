#pragma once
// Exceptions of the dataset layer. Every failure of the layer is a db::Error;
// SQLite's own failures carry its codes and the statement that failed.
#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

// Base of everything the layer throws. what() is plain ASCII/UTF-8 text for
// logs and message boxes (SQLite's message, a field name, a filter text).
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A SQLite call failed: primary and extended result code, sqlite3_errmsg and
// the SQL text (empty when no statement was involved).
class DbError : public Error
{
public:
    DbError(int code, int extendedCode, const std::string& message, std::string sql = {});
    int code() const { return m_code; }
    int extendedCode() const { return m_extended; }
    const std::string& message() const { return m_message; }
    const std::string& sql() const { return m_sql; }

private:
    int m_code;
    int m_extended;
    std::string m_message;
    std::string m_sql;
};

// Why a table file could not be opened. Only Missing means "create it";
// the others must never lead to the file being replaced.
enum class OpenErrorKind {
    Missing, // no file
    Busy, // locked by another connection or process
    NotOurFile, // not SQLite, or SQLite without our application id
    Corrupt, // SQLite reports a malformed file
    Io, // permission, disk, read-only medium
    Schema, // our file, but the table itself is absent
    EngineMismatch, // the SQLite library is older than the program needs
    Newer, // our file, of a layout a newer version of the program made
};

class OpenError : public DbError
{
public:
    OpenError(OpenErrorKind kind, const std::string& message, int code = 0, int extendedCode = 0);
    OpenErrorKind kind() const { return m_kind; }

private:
    OpenErrorKind m_kind;
};

// Selecting an index the table file does not hold.
class IndexMissing : public Error
{
public:
    explicit IndexMissing(const std::string& indexName);
    const std::string& indexName() const { return m_index; }

private:
    std::string m_index;
};

// A field name the table does not have.
class FieldMissing : public Error
{
public:
    explicit FieldMissing(const std::string& fieldName);
    const std::string& fieldName() const { return m_field; }

private:
    std::string m_field;
};

// Text that does not convert to the field's type, e.g. "12x" for an integer.
// text() is the offending text (Windows-1250).
class ConversionError : public Error
{
public:
    ConversionError(const std::string& fieldName, const std::string& text);
    const std::string& fieldName() const { return m_field; }
    const std::string& text() const { return m_text; }

private:
    std::string m_field;
    std::string m_text;
};

// A filter text the layer cannot parse, or one naming an unknown field.
class FilterError : public Error
{
public:
    using Error::Error;
};

// An operation in the wrong state: writing a field while browsing, posting
// with nothing to post, a closed table, a change made from inside a post.
class StateError : public Error
{
public:
    using Error::Error;
};

// A failure already told in Polish: what() is the whole sentence for the
// user (UTF-8), e.g. that a walk over many rows changed none and why.
class PolishError : public Error
{
public:
    using Error::Error;
};

// Why an operation failed, in Polish (UTF-8) for the user: the system's
// reason (full disk, no write access, damaged file, ...) without SQLite's
// English text or the statement.
std::string polishReason(const std::exception& e);

// The sentence a message box shows for a failed operation: `whatFailed`
// (UTF-8, e.g. "Nie usunięto pozycji"), then the Polish reason. Only a
// general reason (a SQLite code without a Polish text, a fault of the layer)
// is followed by the English text, as the original message. A failure
// already told in Polish (PolishError, FilterError) keeps its own sentence.
std::string polishFailure(std::string_view whatFailed, const std::exception& e);

} // namespace db
