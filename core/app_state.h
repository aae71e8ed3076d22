#pragma once
// Mode flags and globals of the main module: set by the command-line
// switches, the first showing and the windows; read everywhere. One object
// so tests can reset it.
#include <string>
#include <vector>

struct AppState
{
    bool WymaganyNRB = false;
    bool OpcjaPA = false;
    bool OpcjaKVD = false;
    bool OpcjaMR = true;
    bool OpcjaNUSP = false;
    bool OpcjaKOLOR = false;
    bool BlokadaLimituLinii = true;
    int LimitLinii = 3000;
    std::string AktualneHaslo = "tulvo3";
    std::string HasloLogowania;
    int ProbaLogowania = 1;
    bool PierwszePokazanie = true;
    bool PytajPrzyZamknieciu = false;
    bool KonwertujWersje1 = false;
    bool EdycjaZFormularza = true;
    int ProgZaznaczenia = 1;
    double KwotaHurtowa = 0;
    bool ZadanieZMenuStartowego = false;
    bool BezPytaniaOUsuniecie = false;
    bool SzablonyWbudowane = true;
    bool ZapisWnMa = true;
    bool UzyjZapamietanegoKatalogu = true;
    std::string AdresIP;
    std::vector<std::string> LinieEksportu;
    std::string OstatnieMD5;
    std::string OstatnieMD5US;
    bool ZainstalowaneBDE = false;
    // Field of the main window, kept here so every poster can reach it.
    bool PracaSeryjna = false;
};

// The one instance.
AppState& app();
// Tests start from the initial values.
void resetAppStateForTests();

// The built-in default password.
inline constexpr const char* kHasloDomyslne = "tulvo3";

// Serial posting: clears EdycjaZFormularza and sets PracaSeryjna for its
// lifetime, restoring both on every exit path.
class SerialWork
{
public:
    SerialWork();
    ~SerialWork();
    SerialWork(const SerialWork&) = delete;
    SerialWork& operator=(const SerialWork&) = delete;

private:
    bool m_edycja;
    bool m_seryjna;
};
