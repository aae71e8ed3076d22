// Stored values of the own-accounts and counterparties tables: rows with
// whatever another tool can write into each column (NULL, any integer, any
// REAL, any text), read back through the dataset layer and everything that
// shows, checks or searches them: the grids' models, the records, the
// account check, the counterparties' search and their copy into an order.
//
// Input: a byte choosing the table, then up to four rows; per column a type
// byte (0 NULL, 1 integer, 2 REAL, 3 text) followed by 8 bytes of integer
// or REAL, or a length byte and text.
#include <QDir>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/counterparties_logic.h"
#include "core/tables.h"
#include "core/validation.h"
#include "fuzz_input.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite.h"
#include "platform/db/table_model.h"

namespace {

using fuzzinput::Reader;

const QString& folder()
{
    static const bool made = [] {
        Tabele t(fuzzinput::scratchFolder());
        UtworzTabeleRach(t);
        UtworzTabeleKontrah(t);
        return true;
    }();
    (void)made;
    return fuzzinput::scratchFolder();
}

// Writes the rows as another tool would; false when SQLite refuses them.
bool writeRows(Reader& in, const char* table, const std::vector<db::FieldDef>& fields)
{
    const auto c
        = db::Connection::open(QDir(folder()).filePath(QString::fromLatin1(table) + QStringLiteral(".sqlite")), false);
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

void showAll(db::Table& t, std::vector<db::Column> columns)
{
    db::TableModel m(t);
    m.setColumns(std::move(columns));
    for (int r = 0; r < m.rowCount(); ++r)
        for (int k = 0; k < m.columnCount(); ++k) {
            (void)m.data(m.index(r, k), Qt::DisplayRole);
            (void)m.data(m.index(r, k), Qt::EditRole);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const bool accounts = in.byte() % 2 == 0;
    try {
        if (!writeRows(in, accounts ? "rach" : "kontrah", accounts ? PolaRach() : PolaKontrah()))
            return 0;
    } catch (const db::Error&) {
        return 0; // a row SQLite itself refuses (a text key, a duplicate)
    }

    Tabele t(folder());
    if (accounts) {
        t.Rachunki.open();
        t.Rachunki.setIndexName("nrach");
        std::vector<db::Column> columns;
        for (const auto& f : PolaRach())
            columns.push_back({f.name, QString::fromStdString(f.name), 50});
        showAll(t.Rachunki, columns);
        t.Rachunki.scan(1, [](const db::Row& r) {
            TRachunekWlasny a = CzytajRachunek(r);
            (void)RachunkiBeforePost(a);
            return true;
        });
    } else {
        t.kontrah.open();
        for (const char* index : {"nazw", "rach", "adr"})
            t.kontrah.setIndexName(index);
        for (const bool pa : {false, true})
            showAll(t.kontrah, kontr::KolumnyKontrahentow(pa));
        t.kontrah.scan(1, [](const db::Row& r) {
            (void)CzytajKontrahenta(r);
            return true;
        });
        for (const char* text : {"a", "1", ",", "2024-01-01"})
            (void)kontr::Szukaj(t.kontrah, text);
    }
    return 0;
}
