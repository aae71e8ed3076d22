/*
 * Runs the installation dialogue. It asks separately about a desktop shortcut and a Start-menu
 * shortcut to the running executable, and a failed shortcut is only reported. It then calls
 * InstalacjaBDE(true) and ends by asking whether to start the program now.
 */
#include "windows/register/installation.h"

#include "core/install.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"

#include <QCoreApplication>

namespace {
void skrot(const char* nazwa, FolderSkrotu folder)
{
    QString blad;
    // An empty path from UtworzSkrot counts as failure; blad then holds the reason, which is
    // converted by cp::w and appended to the message.
    if (UtworzSkrot(QCoreApplication::applicationFilePath(), nazwa, folder, &blad).isEmpty())
        msg::error(nullptr,
                   "Nie mo\xBF"
                   "na utworzy\xE6 ikony programu:\n"
                       + cp::w(blad));
}
} // namespace

std::optional<int> Instalacja()
{
    if (msg::ask(nullptr, "Czy utworzy\xE6 ikon\xEA programu Portalo off-line na pulpicie?"))
        skrot(SkrotPulpitu, FolderSkrotu::Pulpit);
    if (msg::ask(nullptr, "Czy doda\xE6 ikon\xEA programu Portalo off-line w menu Start/Programy?"))
        skrot(SkrotMenu, FolderSkrotu::MenuStart);
    InstalacjaBDE(true);
    // The engine is linked into the program: no registration of another
    // version can stand in the way of opening the tables.
    const std::string tekst = "Program Portalo off-line zosta\xB3 zainstalowany poprawnie\nw katalogu: "
        + cp::w(paths::programFolder()) + "/";
    // Declining yields exit code 2 and the caller ends there; confirming returns no value, so
    // start-up goes on.
    if (!msg::ask(nullptr, tekst + "\n\nCzy chcesz go teraz uruchomi\xE6?"))
        return 2;
    return std::nullopt;
}
