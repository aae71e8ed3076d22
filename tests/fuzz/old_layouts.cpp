// Tables of the program's older layouts at start: the orders and own
// accounts without some later columns, SY of any declared size, rows of
// any texts, put through the column upgrade and the rebuild. No row may be
// lost whatever the rebuild does.
//
// Input: a byte of layout bits (D3, RF of the orders, RF of the accounts
// missing), a byte for SY's size, then rows: per row a byte choosing the
// field and a length byte with its text, until the input ends.
#include <QDir>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/tables.h"
#include "core/upgrades.h"
#include "fuzz_input.h"
#include "platform/db/errors.h"
#include "platform/paths.h"

namespace {

using fuzzinput::Reader;

std::vector<db::FieldDef> without(std::vector<db::FieldDef> fields, bool d3, bool rf, int sy)
{
    std::vector<db::FieldDef> out;
    for (auto& f : fields) {
        if ((d3 && f.name == "D3") || (rf && f.name == "RF"))
            continue;
        if (f.name == "SY")
            f.size = sy;
        out.push_back(f);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    QDir dir(fuzzinput::scratchFolder());
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    const uint8_t bits = in.byte();
    const int sy = in.byte() % 10;
    int rows = 0;
    try {
        db::Table orders(dir.path(), "bazagl");
        orders.setDefinitions(without(PolaBazagl(), bits & 1, bits & 2, sy), IndeksyBazagl());
        orders.create();
        db::Table accounts(dir.path(), "rach");
        accounts.setDefinitions(without(PolaRach(), false, bits & 4, 0), IndeksyRach());
        accounts.create();
        db::Batch b(orders);
        while (!in.empty() && rows < 16) {
            orders.append();
            const int fields = in.byte() % 4;
            for (int i = 0; i < fields; ++i) {
                db::Field f = orders.field(1 + in.byte() % (orders.fieldCount() - 1));
                try {
                    f.setAsString(in.text());
                } catch (const db::ConversionError&) {
                }
            }
            orders.post();
            ++rows;
        }
        b.commit();
    } catch (const db::Error&) {
        return 0;
    }

    resetAppStateForTests();
    paths::setProgramFolder(dir.path());
    {
        Tabele t(dir.path());
        std::vector<std::string> messages;
        const auto tell = [&](const std::string& m) { messages.push_back(m); };
        KonwertujV2doZUSD3_i_RF(t, tell);
        t.Bazad.open();
        if (WymagaPrzebudowy(t))
            (void)PrzebudujTabeleBazagl(t, tell);
        if (!t.Bazad.isOpen())
            t.Bazad.open();
        t.Bazad.setFiltered(false);
        if (t.Bazad.recordCount() != rows)
            std::abort();
        t.Bazad.scan(1, [](const db::Row& r) {
            (void)CzytajPrzelew(r);
            return true;
        });
    }
    paths::setProgramFolder(QString());
    return 0;
}
