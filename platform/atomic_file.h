#pragma once
// Every file the program writes goes through here: written to a temporary
// file beside the target and renamed into place, so a failure never leaves a
// half-written file or destroys the old one.
#include <QString>
#include <functional>
#include <string_view>

namespace atomicfile {
// Writes `bytes` to `path`, then syncs the folder so the rename survives a
// power cut. On failure returns false, sets `error` (a short system text)
// and leaves any existing file untouched.
bool write(const QString& path, std::string_view bytes, QString* error = nullptr);

// Gives the file `from` a second name `to` in the same folder (a hard link),
// or where the file system has no such names, copies it there whole: the
// copy is written beside, synced and then renamed. The folder is synced
// either way. `to` must not exist. On failure returns false, sets `error`
// and leaves nothing under `to`.
bool linkOrCopy(const QString& from, const QString& to, QString* error = nullptr);

// The system's reason for error number `errnum`, in Polish where the user
// can act on it ("Brak dostępu", "Brak miejsca na dysku").
QString reasonText(int errnum);

// Flushes a folder's entries (a rename into it) to the disk. A file system
// that cannot sync folders counts as done.
bool syncFolder(const QString& folder, QString* error = nullptr);

// Tests: make the next writes fail after `bytes` bytes (-1 turns it off).
void failAfterForTests(qint64 bytes);
// Tests: linkOrCopy copies as on a file system without hard links.
void noLinksForTests(bool on);
// Tests: told the folder each time one is synced (an empty one stops it).
void onFolderSyncedForTests(std::function<void(const QString&)> fn);
} // namespace atomicfile
