// Stored values: rows of the orders table with whatever another tool can
// write into each column (NULL, any integer, any REAL, any text), read back
// through the dataset layer and everything that shows, checks or sums them:
// the grid's model, the order record, validation and the bank-file build.
//
// Input: up to four rows; per column a type byte (0 NULL, 1 integer, 2 REAL,
// 3 text) followed by 8 bytes of integer or REAL, or a length byte and text.
#include <QDateTime>
#include <QDir>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "bankfiles/export_build.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "core/validation.h"
#include "fuzz_input.h"
#include "outside_rows.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite.h"
#include "platform/db/table_model.h"
#include "platform/pl_locale.h"

namespace {

using fuzzinput::Reader;

const QString& folder()
{
    static const bool made = [] {
        Tabele t(fuzzinput::scratchFolder());
        UtworzTabeleRach(t);
        UtworzTabeleBazagl(t);
        t.Rachunki.append();
        t.Rachunki.field("Nr_rach").setAsString("61 1090 1014 0000 0712 1981 2874");
        t.Rachunki.field("Zapis").setAsString("T");
        t.Rachunki.post();
        return true;
    }();
    (void)made;
    return fuzzinput::scratchFolder();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    try {
        if (!fuzzinput::writeOutsideRows(in, folder(), "bazagl", PolaBazagl()))
            return 0;
    } catch (const db::Error&) {
        return 0; // a row SQLite itself refuses (a text key, a duplicate)
    }

    Tabele t(folder());
    t.Rachunki.open();
    t.Bazad.open();
    t.Bazad.setIndexName("nazw");

    // The grid: every cell as shown and as edited.
    {
        db::TableModel m(t.Bazad);
        m.setColumns(KolumnySiatki());
        for (int r = 0; r < m.rowCount(); ++r)
            for (int k = 0; k < m.columnCount(); ++k) {
                (void)m.data(m.index(r, k), Qt::DisplayRole);
                (void)m.data(m.index(r, k), Qt::EditRole);
            }
    }

    // The records, their sum, their checks, and a bank file of them.
    std::vector<TPrzelew> zlecenia;
    std::vector<TRachunekWlasny> rachunki;
    t.Rachunki.scan(1, [&](const db::Row& r) {
        rachunki.push_back(CzytajRachunek(r));
        return true;
    });
    Amount suma;
    t.Bazad.scan(1, [&](const db::Row& r) {
        zlecenia.push_back(CzytajPrzelew(r));
        if (zlecenia.back().KO)
            suma += *zlecenia.back().KO;
        return true;
    });
    (void)pl::formatCurrency(suma);
    for (TPrzelew z : zlecenia)
        (void)BazadBeforePost(z, nullptr);
    ParametryEksportu p;
    for (const bool us : {false, true}) {
        p.TypPliku = us ? 1 : 0;
        (void)BudujEksport(rachunki, zlecenia, p, us, QDateTime(QDate(2026, 12, 12), QTime(12, 0)));
    }
    return 0;
}
