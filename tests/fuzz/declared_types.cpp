// A table file another tool made with columns of its own declaring
// ("VARCHAR(-5)", "CHAR(99999999999)", "MONEY", "INT8"): opened through the
// dataset layer, its fields' types and sizes read, a row appended from
// texts, posted, read back and shown.
//
// Input: a column count byte, then per column a length byte and the declared
// type; the rest are the texts typed into the fields, each a length byte and text.
#include <QDir>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/table_model.h"

namespace {

using fuzzinput::Reader;

// The file as another tool would write it, marked as the program's own.
bool writeTable(Reader& in)
{
    const QString path = QDir(fuzzinput::scratchFolder()).filePath(QStringLiteral("t.sqlite"));
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::string sql = "CREATE TABLE t (\"Nr\" INTEGER PRIMARY KEY AUTOINCREMENT";
    const int columns = in.byte() % 8 + 1;
    for (int i = 0; i < columns; ++i) {
        std::string declared = in.text();
        // Only the type text is the other tool's; the statement stays one.
        for (char& c : declared)
            if (c == ';' || c == ',' || c == '"' || c == '\'' || c == 0)
                c = ' ';
        sql += ", \"c" + std::to_string(i) + "\" " + declared;
    }
    sql += ")";
    const bool ok
        = sqlite3_exec(db, "PRAGMA application_id=1465010255; PRAGMA user_version=1;", nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    if (!writeTable(in))
        return 0;
    db::Table t(fuzzinput::scratchFolder(), "t");
    try {
        t.open();
    } catch (const db::Error&) {
        return 0;
    }
    try {
        t.append();
        for (int i = 1; i < t.fieldCount(); ++i) {
            db::Field f = t.field(i);
            (void)f.size();
            try {
                f.setAsString(in.text());
            } catch (const db::ConversionError&) {
            }
        }
        t.post();
    } catch (const db::Error&) {
        if (t.state() != db::State::Browse)
            t.cancel();
    }
    std::vector<db::Column> columns;
    for (int i = 0; i < t.fieldCount(); ++i) {
        (void)t.field(i).asString();
        columns.push_back({t.field(i).name(), QString::fromStdString(t.field(i).name()), 40});
    }
    db::TableModel m(t);
    m.setColumns(columns);
    for (int r = 0; r < m.rowCount(); ++r)
        for (int k = 0; k < m.columnCount(); ++k) {
            (void)m.data(m.index(r, k), Qt::DisplayRole);
            (void)m.data(m.index(r, k), Qt::EditRole);
        }
    return 0;
}
