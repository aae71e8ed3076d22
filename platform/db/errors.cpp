#include "platform/db/errors.h"

namespace db {

DbError::DbError(int code, int extendedCode, const std::string& message, std::string sql)
    : Error(sql.empty() ? message : message + " [" + sql + "]")
    , m_code(code)
    , m_extended(extendedCode)
    , m_message(message)
    , m_sql(std::move(sql))
{
}

OpenError::OpenError(OpenErrorKind kind, const std::string& message, int code, int extendedCode)
    : DbError(code, extendedCode, message)
    , m_kind(kind)
{
}

IndexMissing::IndexMissing(const std::string& indexName)
    : Error("Index not found: " + indexName)
    , m_index(indexName)
{
}

FieldMissing::FieldMissing(const std::string& fieldName)
    : Error("Field not found: " + fieldName)
    , m_field(fieldName)
{
}

ConversionError::ConversionError(const std::string& fieldName, const std::string& text)
    : Error("'" + text + "' is not a valid value for field " + fieldName)
    , m_field(fieldName)
    , m_text(text)
{
}

} // namespace db
