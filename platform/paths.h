#pragma once
// The program folder: where the executable stands, holding the tables,
// wirgo.ini, the templates, fonts and documentation. It must be writable.
#include <QString>

namespace paths {
// Names the program folder to a program started from elsewhere: a new
// version on trial runs from the folder's TMP/. Taken out of the environment
// once read.
inline constexpr const char* kZmiennaFolderu = "WIRGO_FOLDER_PROGRAMU";
// The folder set for tests, else the one named by kZmiennaFolderu, else the
// executable's own.
QString programFolder();
// Tests (and nothing else) point the program at another folder.
void setProgramFolder(const QString& folder);
// `name` inside the program folder.
QString inProgramFolder(const QString& name);
} // namespace paths
