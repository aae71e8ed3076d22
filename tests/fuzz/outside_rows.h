#pragma once
// Rows written into a table file as another tool would write them: per column
// NULL, any integer, any REAL or any text, as the fuzz input chooses.
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/db/sqlite.h"
#include "platform/db/types.h"

namespace fuzzinput {

// Replaces the rows of TABLE in FOLDER/TABLE.sqlite with up to four read from
// the input; false when SQLite refuses the first.
inline bool writeOutsideRows(Reader& in, const QString& folder, const char* table,
                             const std::vector<db::FieldDef>& fields)
{
    const auto c
        = db::Connection::open(QDir(folder).filePath(QString::fromLatin1(table) + QStringLiteral(".sqlite")), false);
    c.exec(std::string("DELETE FROM ") + table);
    // Named columns: the table also holds the dataset's own sort-key columns,
    // which an outside tool leaves stale (the program repairs them at open).
    std::string sql = std::string("INSERT INTO ") + table + " (";
    for (size_t i = 0; i < fields.size(); ++i)
        sql += (i ? ",\"" : "\"") + fields[i].name + "\"";
    sql += ") VALUES (";
    for (size_t i = 0; i < fields.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    for (int row = 0; row < 4 && !in.empty(); ++row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        for (int col = 1; col <= static_cast<int>(fields.size()); ++col) {
            switch (in.byte() % 4) {
            case 0:
                sqlite3_bind_null(st, col);
                break;
            case 1:
                sqlite3_bind_int64(st, col, static_cast<sqlite3_int64>(in.word()));
                break;
            case 2: {
                const uint64_t bits = in.word();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                sqlite3_bind_double(st, col, d);
                break;
            }
            default: {
                const std::string t = in.text();
                sqlite3_bind_text(st, col, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return row > 0;
    }
    return true;
}

} // namespace fuzzinput
