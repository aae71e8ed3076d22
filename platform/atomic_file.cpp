#include "platform/atomic_file.h"

#include <QSaveFile>

namespace atomicfile {
namespace {
qint64 g_failAfter = -1;
}

bool write(const QString& path, std::string_view bytes, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const qint64 size = static_cast<qint64>(bytes.size());
    qint64 toWrite = size;
    if (g_failAfter >= 0 && g_failAfter < size)
        toWrite = g_failAfter;
    if (f.write(bytes.data(), toWrite) != toWrite || toWrite != size) {
        if (error)
            *error = toWrite != size ? QStringLiteral("No space left on device") : f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

void failAfterForTests(qint64 bytes)
{
    g_failAfter = bytes;
}
} // namespace atomicfile
