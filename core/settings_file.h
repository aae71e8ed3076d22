#pragma once
// The settings file wirgo.ini in the program folder: twenty lines ended by
// CR LF holding the settings window's values. Text lines are scrambled by
// raising every byte by 8 (modulo 256); ticks are "1"/"0"; numbers decimal.
// Reading never fails: what is missing or unreadable keeps its default.
// Writing goes through a temporary file, so a failed write leaves the old
// file as it was and says why.
#include "core/brumo_tools.h"

#include <QString>
#include <string>
#include <string_view>

// The twenty values, named after the settings window's controls; the
// defaults are the window's own.
struct TUstawienia
{
    std::string Edit1; // 1 payer name
    std::string Edit2 = std::string(NumerRozliczeniowyWlasny) + "-123456-360-1"; // 2 old-form account of the bank
    std::string Edit3 = "plik_vrn.txt"; // 3 default export file name
    std::string Edit4; // 4 payer street
    std::string Edit5; // 5 payer postcode and town
    std::string Edit6 = "Obci\xB9\xBF"
                        "enie zbiorcze"; // 6 collective-debit text
    int TypPrzelewu = 0; // 7 0..3
    bool ParamiWNMA = false; // 8
    bool TytulNaWydruku = true; // 9
    std::string Directoryy = "A:\\"; // 10 last export drive and folder
    int LiczbaKopWydr = 1; // 11 report copies
    int DrukRaportu = 0; // 12 0 "TAK", 1 "NIE"
    bool DaneAdres = false; // 13
    bool StartMenu = true; // 14
    bool RodzajWydruk = false; // 15
    std::string DomyslnySzablon; // 16 default conversion template
    bool md55 = true; // 17
    int TypPliku = 0; // 18 0 QVTX, 1 ELIXIR
    bool CBDopTytWynagr = true; // 19
    int CBBDopTytWynagr = 0; // 20 0 "Wynagrodzenie", 1 "Pobory"

    bool operator==(const TUstawienia&) const = default;
};

// Maximum lengths of the text controls (one byte a character).
inline constexpr int MaksEdit1 = 70;
inline constexpr int MaksEdit2 = 36;
inline constexpr int MaksEdit3 = 12;
inline constexpr int MaksEdit4 = 35;
inline constexpr int MaksEdit5 = 35;
inline constexpr int MaksEdit6 = 140;

// The file's scrambling, shared with the password store.
std::string Zaszyfruj(std::string_view text); // every byte + 8 (mod 256)
std::string Odszyfruj(std::string_view text); // every byte - 8 (mod 256)

// The program folder's wirgo.ini.
QString SciezkaPlikuUstawien();

struct WczytaneUstawienia
{
    TUstawienia ustawienia;
    // The file is missing, empty or ends by line 6: the settings window opens
    // at start so the payer's data can be entered.
    bool pokazOkno = true;
};

// The file's bytes to values. Line ends CR LF, LF or CR. Lines past the end
// of the file, numbers that are not numbers or out of range, and text longer
// than its control keep their defaults (text is cut to the control's length).
// "md55" always comes out ticked.
WczytaneUstawienia UstawieniaZBajtow(std::string_view bytes);
// Reads SciezkaPlikuUstawien(); a missing or unreadable file gives the defaults.
WczytaneUstawienia WczytajPlikUstawien();

// Values to the file's bytes. A byte that would end its line in the file
// (CR or LF once stored) is left out, so one bad character cannot shift the
// lines that follow.
std::string UstawieniaNaBajty(const TUstawienia& u);
// Writes SciezkaPlikuUstawien(). False with a Polish message in `blad`
// (Windows-1250) when it cannot; the old file is then untouched.
bool ZapiszPlikUstawien(const TUstawienia& u, std::string* blad = nullptr);
// The empty (zero-byte) settings file of a fresh installation: the next
// start opens the settings window with every default.
bool ZapiszPustyPlikUstawien(std::string* blad = nullptr);
