/*
 * Turns the start-up parameters into mode flags on the shared app() state and a list of actions
 * returned to the caller. Each parameter is upper-cased and tested against every switch, so a
 * repeated switch repeats its effect: NIE is counted each time, and an action is appended again.
 */
#include "core/switches.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"

Przelaczniki CzytajPrzelaczniki(const std::vector<std::string>& args)
{
    Przelaczniki p;
    AppState& s = app();
    for (const std::string& arg : args) {
        const std::string u = DuzeLitery(arg);
        if (u == "BDE")
            p.akcje.push_back(Akcja::BDE);
        if (u == "INSTALL" || u == "INSTALUJ" || u == "SETUP" || u == "/INSTALL" || u == "/INSTALUJ" || u == "/SETUP"
            || u == "-INSTALL" || u == "-INSTALUJ" || u == "-SETUP")
            p.akcje.push_back(Akcja::Instalacja);
        if (u == "HASLO0")
            p.akcje.push_back(Akcja::Haslo0);
        if (u == "BDEINST")
            p.akcje.push_back(Akcja::BDEInst);
        if (u == "ODINSTALUJ")
            p.akcje.push_back(Akcja::Odinstaluj);
        if (u == "NUSP")
            s.OpcjaNUSP = true;
        if (u == "MR")
            s.OpcjaMR = true;
        // RM clears what MR set, so whichever of the two comes later among the parameters decides
        // OpcjaMR.
        if (u == "RM")
            s.OpcjaMR = false;
        if (u == "PA")
            s.OpcjaPA = true;
        if (u == "KVD") {
            s.OpcjaPA = true;
            s.OpcjaKVD = true;
        }
        if (u == "NIE_BLOKUJ")
            s.BlokadaLimituLinii = false;
        if (u == "NIE")
            ++p.Nie;
        if (u == "KOLOR") {
            p.Kolor = true;
            s.OpcjaKOLOR = true;
        }
    }
    if (s.OpcjaKVD)
        s.OpcjaPA = true;
    return p;
}
