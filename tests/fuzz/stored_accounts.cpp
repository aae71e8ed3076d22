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
#include "outside_rows.h"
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
        if (!fuzzinput::writeOutsideRows(in, folder(), accounts ? "rach" : "kontrah",
                                         accounts ? PolaRach() : PolaKontrah()))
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
