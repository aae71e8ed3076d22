#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace atomicfile {
namespace {
qint64 g_failAfter = -1;
std::function<void(const QString&)> g_synced;
} // namespace

QString reasonText(int errnum)
{
    switch (errnum) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Brak dostępu");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Brak miejsca na dysku");
    case EROFS:
        return QStringLiteral("Dysk jest tylko do odczytu");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Nie ma takiego folderu");
    case EISDIR:
        return QStringLiteral("W tym miejscu jest folder");
    case EIO:
        return QStringLiteral("Błąd odczytu lub zapisu dysku");
    default:
        return QStringLiteral("Błąd systemu nr %1 (%2)").arg(errnum).arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

bool write(const QString& path, std::string_view bytes, QString* error)
{
    QSaveFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) {
        const int e = errno;
        if (error)
            *error = e ? reasonText(e) : f.errorString();
        return false;
    }
    const qint64 size = static_cast<qint64>(bytes.size());
    qint64 toWrite = size;
    if (g_failAfter >= 0 && g_failAfter < size)
        toWrite = g_failAfter;
    errno = 0;
    if (f.write(bytes.data(), toWrite) != toWrite || toWrite != size) {
        const int e = toWrite != size ? ENOSPC : errno;
        if (error)
            *error = e ? reasonText(e) : f.errorString();
        f.cancelWriting();
        return false;
    }
    errno = 0;
    if (!f.commit()) {
        const int e = errno;
        if (error)
            *error = e ? reasonText(e) : f.errorString();
        return false;
    }
    return syncFolder(QFileInfo(path).absolutePath(), error);
}

bool syncFolder(const QString& folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int rc = fd < 0 ? -1 : ::fsync(fd);
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (rc == 0 && g_synced)
        g_synced(folder);
    if (rc != 0 && (err == EINVAL || err == ENOTSUP))
        rc = 0;
    if (rc != 0 && error)
        *error = reasonText(err);
    return rc == 0;
}

void failAfterForTests(qint64 bytes)
{
    g_failAfter = bytes;
}

void onFolderSyncedForTests(std::function<void(const QString&)> fn)
{
    g_synced = std::move(fn);
}
} // namespace atomicfile
