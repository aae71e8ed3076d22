/*
 * Keeps the program password in the current user's registry store, scrambled with Zaszyfruj, and
 * runs the window-free rules of login and password change on the shared app() state. CzytajHaslo
 * loads app().AktualneHaslo, and ZapiszHaslo and ZmienHaslo both write through one helper and
 * build their failure texts from the same location helper. PetlaLogowania counts attempts in
 * app().ProbaLogowania, so it carries on from whatever count that field already holds.
 */
#include "core/password_store.h"

#include "core/app_state.h"
#include "core/settings_file.h"
#include "platform/codepage.h"
#include "platform/registry.h"

namespace {

// Every write goes to the current user's root; the local machine's store is only ever read, as a
// fallback.
bool zapisz(std::string_view haslo, QString* szczegoly)
{
    return registry::writeValue(registry::Root::CurrentUser, KluczHasla, WartoscHasla, Zaszyfruj(haslo), szczegoly);
}

// The registry file's path and the writer's details, both turned into Windows-1250 by cp::w, to
// end a failure message.
std::string gdzie(const QString& szczegoly)
{
    return " w pliku \"" + cp::w(registry::filePath(registry::Root::CurrentUser)) + "\".\n" + cp::w(szczegoly);
}

} // namespace

void CzytajHaslo()
{
    // Current user first: a value found there wins and the local machine's store is not read at
    // all.
    for (const auto root : {registry::Root::CurrentUser, registry::Root::LocalMachine}) {
        if (const auto v = registry::readValue(root, KluczHasla, WartoscHasla)) {
            app().AktualneHaslo = Odszyfruj(*v);
            return;
        }
    }
}

bool ZapiszHaslo(std::string* blad)
{
    QString szczegoly;
    if (zapisz(app().AktualneHaslo, &szczegoly))
        return true;
    if (blad)
        *blad = "Nie mo\xBF"
                "na zapisa\xE6 has\xB3"
                "a"
            + gdzie(szczegoly);
    return false;
}

std::string KomunikatBleduAutoryzacji(int proba)
{
    return "B\xB3\xB9"
           "d podczas autoryzacji! Pr\xF3"
           "ba "
        + std::to_string(proba) + " z " + std::to_string(LiczbaProbLogowania);
}

bool PetlaLogowania(const std::function<WynikOknaLogowania()>& pokazOkno,
                    const std::function<void(const std::string&)>& blad)
{
    AppState& a = app();
    // Starting from 1, the window shows for attempts 1, 2 and 3; after the third failure the count
    // is 4, the loop ends and the final message follows.
    while (a.ProbaLogowania <= LiczbaProbLogowania) {
        const WynikOknaLogowania w = pokazOkno();
        // Cancelling has already closed the program; asking again would only
        // put more boxes in front of a user who chose to leave.
        if (w == WynikOknaLogowania::Anulowano)
            return false;
        // A window closed any other way counts as a failed attempt, the same as a wrong password.
        if (w == WynikOknaLogowania::Potwierdzono && a.HasloLogowania == a.AktualneHaslo)
            return true;
        blad(KomunikatBleduAutoryzacji(a.ProbaLogowania));
        ++a.ProbaLogowania;
    }
    blad(KomunikatKoncaAutoryzacji);
    return false;
}

bool PolaPoprawne(std::string_view stare, std::string_view nowe, std::string_view powtorzone, std::string_view aktualne)
{
    // The new password is compared with the old field as typed, which must itself equal the
    // password in force.
    return nowe.size() >= MinDlugoscNowegoHasla && powtorzone.size() >= MinDlugoscNowegoHasla && nowe == powtorzone
        && stare == aktualne && nowe != stare;
}

bool ZmienHaslo(std::string_view nowe, std::string* blad)
{
    QString szczegoly;
    if (!zapisz(nowe, &szczegoly)) {
        if (blad)
            *blad = "Zmiana has\xB3"
                    "a nie powiod\xB3"
                    "a si\xEA: nie mo\xBF"
                    "na zapisa\xE6 nowego has\xB3"
                    "a"
                + gdzie(szczegoly)
                + "\nObowi\xB9zuje dotychczasowe has\xB3"
                  "o.";
        return false;
    }
    // Put in force only after the write succeeded, so a failed store never leaves an unsaved
    // password in use.
    app().AktualneHaslo = std::string(nowe);
    return true;
}
