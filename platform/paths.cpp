#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace paths {
namespace {
QString& overrideFolder()
{
    static QString f;
    return f;
}
} // namespace

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder)
{
    overrideFolder() = QDir::cleanPath(folder);
}

QString inProgramFolder(const QString& name)
{
    return QDir(programFolder()).filePath(name);
}
} // namespace paths
