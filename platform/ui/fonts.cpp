/*
 * Registers each font file of a folder with Qt's font database for this process. It keeps only the
 * ids that loaded, so removePrivate unregisters exactly those.
 */
#include "platform/ui/fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace fonts {

std::vector<int> addPrivate(const QString& folder, const QStringList& files)
{
    std::vector<int> ids;
    for (const QString& f : files) {
        const int id = QFontDatabase::addApplicationFont(QDir(folder).filePath(f));
        // A negative id means the file failed to load; it is skipped.
        if (id >= 0)
            ids.push_back(id);
    }
    return ids;
}

void removePrivate(const std::vector<int>& ids)
{
    for (int id : ids)
        QFontDatabase::removeApplicationFont(id);
}

} // namespace fonts
