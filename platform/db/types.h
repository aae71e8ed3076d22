#pragma once
// Field and index definitions, the value of one field, and a read-only row.
// Text is Windows-1250 bytes; a blank string field reads as "".
#include "platform/amount.h"

#include <QDate>
#include <QTime>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

enum class FieldType {
    String, // VARCHAR(size), size in characters
    Integer, // 32-bit
    SmallInt, // 16-bit
    AutoInc, // the row key: INTEGER PRIMARY KEY AUTOINCREMENT, read-only
    Currency, // Amount, stored as ten-thousandths
    Date, // QDate, stored as 'yyyy-mm-dd'
    Time, // QTime, stored as 'hh:mm:ss.zzz'
};

struct FieldDef
{
    std::string name;
    FieldType type = FieldType::String;
    int size = 0; // characters of a String field; 0 elsewhere
};

enum IndexOption : unsigned { Primary = 1, CaseInsensitive = 2 };

struct IndexDef
{
    std::string name; // "" for the primary index
    std::string fields; // field names joined by ";"
    unsigned options = 0; // IndexOption bits
};

// A field's value. monostate is NULL (an empty field).
using Value = std::variant<std::monostate, std::string, int64_t, Amount, QDate, QTime>;

inline bool isNull(const Value& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// The row key (the auto-increment field, or SQLite's rowid). 0 is no row.
using Bookmark = int64_t;

// Shared, immutable description of a table's fields.
using FieldList = std::vector<FieldDef>;

// Conversions of one value as a field of `def` sees it; they throw
// ConversionError where the text or type does not fit.
std::string valueAsString(const Value& v); // "", "12", "12,5", "2024-01-31", "09:05:07"
int64_t valueAsInt(const Value& v, const FieldDef& def); // NULL is 0
Amount valueAsAmount(const Value& v, const FieldDef& def); // NULL is 0
QDate valueAsDate(const Value& v, const FieldDef& def); // NULL is an invalid QDate
QTime valueAsTime(const Value& v, const FieldDef& def); // NULL is an invalid QTime
// `v` made fit for the field: type converted, text truncated to the size in
// characters, blank text made NULL, integers range-checked.
Value coerce(const Value& v, const FieldDef& def);

// A snapshot of one row, as scan() and Table::row() hand it out.
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const FieldList> fields, std::vector<Value> values, Bookmark key, int recNo);

    Bookmark key() const { return m_key; }
    int recNo() const { return m_recNo; } // 1-based position in the view
    int fieldCount() const { return static_cast<int>(m_values.size()); }
    const FieldDef& fieldDef(int i) const { return (*m_fields)[static_cast<size_t>(i)]; }
    // Case-insensitive lookup; -1 when absent.
    int indexOf(std::string_view name) const;

    const Value& value(int i) const { return m_values.at(static_cast<size_t>(i)); }
    const Value& value(std::string_view name) const; // throws FieldMissing
    bool isNull(std::string_view name) const { return db::isNull(value(name)); }
    std::string asString(std::string_view name) const;
    int64_t asInt(std::string_view name) const;
    Amount asAmount(std::string_view name) const;
    QDate asDate(std::string_view name) const;
    QTime asTime(std::string_view name) const;

private:
    std::shared_ptr<const FieldList> m_fields;
    std::vector<Value> m_values;
    Bookmark m_key = 0;
    int m_recNo = 0;
};

// Case-insensitive index of `name` in `fields` (ASCII folding), -1 when absent.
int findFieldIndex(const FieldList& fields, std::string_view name);

} // namespace db
