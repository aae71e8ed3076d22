/*
 * Writes files atomically on POSIX through Qt. write and copyWhole go through QSaveFile, which
 * writes a temporary file and puts it under the target name only on commit; syncFolder then fsyncs
 * the folder. linkOrCopy tries a hard link first and falls back to copyWhole only for error
 * numbers from file systems without links. Failures become short Polish texts through reasonText,
 * with errno read right after the failing call. Three file-scope settings, changed only by the
 * ForTests functions, cut writes short, force the copy path and report each synced folder.
 */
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
// -1 means no cut; otherwise write stops after this many bytes.
qint64 g_failAfter = -1;
bool g_noLinks = false;
std::function<void(const QString&)> g_synced;

// The file systems that refuse a hard link for what they are, not for
// something wrong with this one.
bool noLinksHere(int errnum)
{
    // EXDEV counts too, so a target on another device is copied instead of failing.
    return errnum == EPERM || errnum == ENOTSUP || errnum == EOPNOTSUPP || errnum == EMLINK || errnum == ENOSYS
        || errnum == EXDEV;
}

bool copyWhole(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    QSaveFile out(to);
    // errno is read before cancelWriting, which could change it; when it is 0 the device's own
    // error text is used instead.
    const auto fail = [&](QFileDevice& f) {
        const int e = errno;
        if (error)
            *error = e ? reasonText(e) : f.errorString();
        out.cancelWriting();
        return false;
    };
    // Cleared before each call so a stale value is not given as this call's reason.
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return fail(in);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return fail(out);
    // One buffer of 1 MiB is reused for every block; a read of 0 bytes ends the copy.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            return fail(in);
        if (n == 0)
            break;
        errno = 0;
        if (out.write(block.constData(), n) != n)
            return fail(out);
    }
    errno = 0;
    // Commit is the step that gives the copy the name `to`; until then nothing stands under that
    // name.
    if (!out.commit()) {
        const int e = errno;
        if (error)
            *error = e ? reasonText(e) : out.errorString();
        return false;
    }
    return true;
}
} // namespace

bool linkOrCopy(const QString& from, const QString& to, QString* error)
{
    const QString folder = QFileInfo(to).absolutePath();
    // With the link made, only the folder sync is left.
    if (!g_noLinks && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return syncFolder(folder, error);
    // The test switch acts as EPERM, one of noLinksHere's numbers, so it reaches the copy path.
    const int e = g_noLinks ? EPERM : errno;
    // Any other error, such as EEXIST for an existing `to`, fails without copying.
    if (!noLinksHere(e)) {
        if (error)
            *error = reasonText(e);
        return false;
    }
    // Checked because QSaveFile would replace an existing file; isSymLink also catches a link
    // whose target is missing, which exists reports as absent.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        if (error)
            *error = reasonText(EEXIST);
        return false;
    }
    // QSaveFile names nothing `to` before the whole copy is on the disk.
    return copyWhole(from, to, error) && syncFolder(folder, error);
}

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
        // Numbers without a text of their own show both the number and the system's message.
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
    // Only writes longer than the cut are shortened.
    if (g_failAfter >= 0 && g_failAfter < size)
        toWrite = g_failAfter;
    errno = 0;
    // A cut write fails even when its shortened part was fully written; it is reported as ENOSPC,
    // and cancelWriting leaves the old file in place.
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
    // O_DIRECTORY makes the open fail when the path is not a folder; errno is taken once, after
    // open or fsync.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int rc = fd < 0 ? -1 : ::fsync(fd);
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    // The test hook is told only of a real sync, not of a tolerated error.
    if (rc == 0 && g_synced)
        g_synced(folder);
    // EINVAL and ENOTSUP come from file systems that cannot sync a folder; they count as success.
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

void noLinksForTests(bool on)
{
    g_noLinks = on;
}

void onFolderSyncedForTests(std::function<void(const QString&)> fn)
{
    g_synced = std::move(fn);
}
} // namespace atomicfile
