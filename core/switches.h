#pragma once
// The command-line switches: each parameter is upper-cased (Polish rules) and
// compared whole with every switch in table order; each match acts at once,
// so several parameters act one after another.
#include <string>
#include <vector>

enum class Akcja {
    BDE, // engine registration, start-up goes on
    Instalacja, // INSTALL, INSTALUJ, SETUP, also with "/" or "-"
    Haslo0, // ask to restore the default password
    BDEInst, // create the tables and an empty wirgo.ini, end with 0
    Odinstaluj, // uninstall, end with 0
};

struct Przelaczniki
{
    std::vector<Akcja> akcje; // in the order of the parameters
    int Nie = 0; // parameters reading "NIE": the first showing clears all marks once per each
    bool Kolor = false;
};

// Applies the switches of `args` (program name excluded, Windows-1250) to
// the mode flags of app() and returns the actions left for start-up, in the
// order the parameters gave them.
Przelaczniki CzytajPrzelaczniki(const std::vector<std::string>& args);
