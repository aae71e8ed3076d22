// The first start in a folder of the first program generation: the bytes
// are its bazad.db and rachunki.db, converted into fresh tables. A table is
// taken whole or refused whole: after a refusal its file is still there,
// unchanged, and none of its rows is in the new table.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/tables.h"
#include "core/upgrades.h"
#include "fuzz_input.h"
#include "platform/paths.h"

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDir dir(fuzzinput::scratchFolder());
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* name : {"bazad.db", "rachunki.db"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    resetAppStateForTests();
    paths::setProgramFolder(dir.path());
    {
        Tabele t(dir.path());
        UtworzTabeleRach(t);
        UtworzTabeleBazagl(t);
        std::vector<std::string> messages;
        KonwertujV1do2(t, [&](const std::string& m) { messages.push_back(m); });
        const bool ordersKept = dir.exists(QStringLiteral("bazad.db"));
        const bool accountsKept = dir.exists(QStringLiteral("rachunki.db"));
        // Converted: moved to BAK; refused: in place, byte for byte, and said so.
        if (ordersKept == dir.exists(QStringLiteral("BAK/bazad.db"))
            || accountsKept == dir.exists(QStringLiteral("BAK/rachunki.db"))
            || (ordersKept && (t.Bazad.recordCount() != 0 || read(dir.filePath(QStringLiteral("bazad.db"))) != bytes))
            || (accountsKept
                && (t.Rachunki.recordCount() != 0 || read(dir.filePath(QStringLiteral("rachunki.db"))) != bytes))
            || messages.size() != static_cast<size_t>(ordersKept) + static_cast<size_t>(accountsKept))
            std::abort();
        // What came over reads back.
        t.Bazad.scan(1, [](const db::Row& r) {
            (void)CzytajPrzelew(r);
            return true;
        });
    }
    paths::setProgramFolder(QString());
    return 0;
}
