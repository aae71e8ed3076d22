// Table filter text: parsing, then the SQL it becomes for the orders' fields.
#include <cstdint>
#include <string>

#include "platform/db/errors.h"
#include "platform/db/filter.h"

// Any bytes become filter text, which may fail to parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using db::FieldType;
    // Built once and kept for every input; only the String fields carry a nonzero size.
    static const db::FieldList fields{
        {"Nr", FieldType::AutoInc, 0},   {"Nr_r", FieldType::Integer, 0},     {"ID", FieldType::String, 50},
        {"NA", FieldType::String, 70},   {"TO", FieldType::String, 140},      {"SO", FieldType::Integer, 0},
        {"KO", FieldType::Currency, 0},  {"Data", FieldType::Date, 0},        {"Czas", FieldType::Time, 0},
        {"Zapis", FieldType::String, 1}, {"Usuniety", FieldType::SmallInt, 0}};
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A FilterError is an expected refusal; any other exception escapes and counts as a crash.
    try {
        const auto sql = db::Filter::parse(text).toSql(fields);
        // Text that parses must produce a non-empty WHERE clause, or the run traps.
        if (sql.where.empty())
            __builtin_trap();
    } catch (const db::FilterError&) {
    }
    return 0;
}
