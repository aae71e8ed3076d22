// Any update file from a medium or a download: unpacked into a scratch
// program folder and checked; it is refused or taken, never anything else.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "update/self_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    // Inputs are never run: what the fuzzer makes stops at the header check.
    static const bool bezUruchamiania = [] {
        upd::setSprawdzenieUruchomieniaForTests([](const QString&) {});
        return true;
    }();
    (void)bezUruchamiania;
    const QString plik = dir.filePath(QStringLiteral("WG2Akt.bin"));
    {
        QFile f(plik);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        upd::RozpakujNowaWersje(plik, dir.path());
    } catch (const upd::EAktualizacja&) {
    }
    return 0;
}
