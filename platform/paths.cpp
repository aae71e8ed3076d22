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
    static const QString nazwany = [] {
        const QString f = QDir::cleanPath(qEnvironmentVariable(kZmiennaFolderu));
        // Meant for this process alone: a program it starts (a browser) is
        // no new version on trial and must not inherit the folder.
        qunsetenv(kZmiennaFolderu);
        return f;
    }();
    if (!nazwany.isEmpty() && nazwany != QStringLiteral("."))
        return nazwany;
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
