#pragma once
// Installation on this system: the database engine's registration kept as
// data in the local machine's registry file, the program's shortcuts as
// desktop entries in the user's desktop and applications folders, and the
// uninstall. The engine is linked into the program, so its registration only
// records what the program has always written; nothing reads it.
#include "platform/registry.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* KluczBLW32 = "\\SOFTWARE\\BORLAND\\BLW32";
inline constexpr const char* KluczSilnika = "\\SOFTWARE\\BORLAND\\Database Engine";

// The engine folder: the program folder's subfolder "BDE".
std::string FolderSilnika();

// Mends the Paradox language driver, table level and block size in the keys
// that exist; creates nothing.
void SprawdzUstawieniaBDE(registry::Store& lm);
// Writes the registration unless one is present (with `Force`, also over
// one with an empty "DLLPATH"). Sets and returns ZainstalowaneBDE.
bool InstalacjaBDE(registry::Store& lm, bool Force);
// Moves another application's registration to "<key>_wg2_<date>"; true when
// it moved one.
bool ZachowajObceBDE(registry::Store& lm, bool Move);
// Removes the registration. One that is not the program's own is removed
// only when `zapytaj` (the Yes/No question, Windows-1250) says yes; true
// when that was declined or everything tried was removed.
bool OdinstalowanieBDE(registry::Store& lm, const std::function<bool(const std::string&)>& zapytaj);

// The same on the local machine's registry file, saved afterwards.
void SprawdzUstawieniaBDE();
bool InstalacjaBDE(bool Force);
bool ZachowajObceBDE(bool Move);
// The repair of the switch "BDE" and the settings window's "Napraw BDE":
// another application's registration moved aside, then the program's own
// written over an empty one. False, with the reason, when the registry file
// could not be read or written.
bool NaprawBDE(QString* blad = nullptr);

// The whole uninstall, every failure ignored: the stored password, the
// engine registration, the tables and "wirgo.ini" of the program folder.
// The program files, "BAK" and the rebuild copies stay.
void Odinstaluj(const std::function<bool(const std::string&)>& zapytaj);
// The files of the program folder the uninstall removes.
std::vector<QString> PlikiDoOdinstalowania();

// Where a shortcut goes: the user's desktop (16) or menu of programs (11).
enum class FolderSkrotu { Pulpit = 16, MenuStart = 11 };
// The folder of that kind (it may not exist yet).
QString SciezkaFolderuSkrotu(FolderSkrotu folder);
// The next name while one of that name exists: "X" -> "X (2)" -> "X (3)".
std::string NastepnaNazwaSkrotu(const std::string& nazwa);
// The picture the shortcuts name: the mark beside the program, in its icon folder.
QString SciezkaIkonySkrotu(const QString& folderProgramu);
// Writes that picture from the program's own copy when it is missing, so a
// program copied without its icons still gets shortcuts with a picture.
bool ZapewnijIkoneSkrotu(const QString& folderProgramu, QString* blad = nullptr);
// The desktop entry of a shortcut named `nazwa` to the program file `cel`.
std::string TrescSkrotu(const QString& cel, const std::string& nazwa);
// Creates the shortcut `nazwa` (no extension; "/" separates folders below
// the special folder) to `cel`, numbering it past the ones already there.
// The file written, empty when it could not be written.
QString UtworzSkrot(const QString& cel, const std::string& nazwa, FolderSkrotu folder, QString* blad = nullptr);

// The links the installation offers.
inline constexpr const char* SkrotPulpitu = "Portalo off-line";
// Below the menu of programs, in a folder of its own as the program always had.
inline constexpr const char* SkrotMenu = "Portalo off-line/Portalo off-line";
