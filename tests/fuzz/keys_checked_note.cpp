// A table file of ours changed by another tool: rows given sort keys of its
// own and the program's note of the last key check rewritten (any declared
// type, any value, or gone). Opening must never trust such a note: the view
// comes out in the Polish order of the names, or the file is refused.
//
// Input: a byte choosing what becomes of the note, a declared type text and
// a value text for it; then rows, each a name text and a byte saying whether
// its stored sort key is left right or replaced by the next text.
#include <QDir>
#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/db/collation.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"

namespace {

using fuzzinput::Reader;

const char* kTable = "n";

// A fresh table of ours, opened once so that the check is noted.
bool makeTable()
{
    QFile::remove(QDir(fuzzinput::scratchFolder()).filePath(QStringLiteral("n.sqlite")));
    db::Table t(fuzzinput::scratchFolder(), kTable);
    t.setDefinitions({{"Nr", db::FieldType::AutoInc, 0}, {"NA", db::FieldType::String, 70}},
                     {{"", "Nr", db::Primary}, {"nazw", "NA", db::CaseInsensitive}});
    try {
        t.create();
    } catch (const db::Error&) {
        return false;
    }
    return true;
}

void bindText(sqlite3_stmt* s, int i, const std::string& v)
{
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// What the other tool does, through its own connection.
void otherTool(Reader& in)
{
    const QString path = QDir(fuzzinput::scratchFolder()).filePath(QStringLiteral("n.sqlite"));
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    const uint8_t what = in.byte();
    std::string declared = in.text();
    for (char& c : declared)
        if (c == ';' || c == ',' || c == '"' || c == '\'' || c == '(' || c == ')' || c == 0)
            c = ' ';
    const std::string value = in.text();
    switch (what % 4) {
    case 0:
        sqlite3_exec(db, "DROP TABLE wirgo_keys_checked", nullptr, nullptr, nullptr);
        break;
    case 1:
        sqlite3_exec(db, "DROP TABLE wirgo_keys_checked", nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("CREATE TABLE wirgo_keys_checked (counter " + declared + ")").c_str(), nullptr, nullptr,
                     nullptr);
        [[fallthrough]];
    case 2: {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "INSERT INTO wirgo_keys_checked (counter) VALUES (?)", -1, &s, nullptr)
            == SQLITE_OK) {
            if (what & 0x10)
                sqlite3_bind_blob(s, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            else if (what & 0x20)
                sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(in.word()));
            else
                bindText(s, 1, value);
            sqlite3_step(s);
        }
        sqlite3_finalize(s);
        break;
    }
    default:
        break;
    }
    sqlite3_stmt* row = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO n (NA, sk_NA) VALUES (?, ?)", -1, &row, nullptr) == SQLITE_OK) {
        for (int i = 0; i < 12 && !in.empty(); ++i) {
            // Plain letters: their sort key reads the same from either side.
            std::string name = in.text();
            for (char& c : name)
                c = "aAbBcCzZ 09"[static_cast<unsigned char>(c) % 11];
            const bool stale = in.byte() & 1;
            const std::string key = stale ? in.text() : db::plSortKey(name);
            sqlite3_reset(row);
            bindText(row, 1, name);
            sqlite3_bind_blob(row, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_step(row);
        }
    }
    sqlite3_finalize(row);
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    if (!makeTable())
        return 0;
    otherTool(in);
    db::Table t(fuzzinput::scratchFolder(), kTable);
    t.setIndexName("nazw");
    try {
        t.open();
    } catch (const db::Error&) {
        return 0;
    }
    std::string last;
    bool first = true;
    t.scan(1, [&](const db::Row& r) {
        const std::string key = db::plSortKey(r.asString("NA"));
        if (!first && key < last)
            std::abort(); // shown out of order: the check was skipped
        last = key;
        first = false;
        return true;
    });
    return 0;
}
