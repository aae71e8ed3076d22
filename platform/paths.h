#pragma once
// The program folder: where the executable stands, holding the tables,
// wirgo.ini, the templates, fonts and documentation. It must be writable.
#include <QString>

namespace paths {
QString programFolder();
// Tests (and nothing else) point the program at another folder.
void setProgramFolder(const QString& folder);
// `name` inside the program folder.
QString inProgramFolder(const QString& name);
} // namespace paths
