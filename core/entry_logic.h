#pragma once
// Rules of the order entry window that need no window: the lists of its
// combos, the social-insurance accounts by title, the declaration and tax
// period defaults, the checks run when the user leaves a field, the key
// filters and which fields a type requires. Text is Windows-1250 bytes;
// messages come back as text for the window to show. Nothing here throws.
#include "platform/db/table.h"

#include <QDate>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wpis {

// Operation types: the index of the type combo.
enum Typ : int { kBrak = -1, kPrzelew = 0, kWynagrodzenie = 1, kZUS = 2, kUS = 3 };

std::vector<std::string> PozycjeTypuPrzelewu();
// 43, 60, 340, 342 give 0..3; anything else (or none) kBrak.
int TypZKodu(std::optional<int> SO);

// Combo items, in order.
std::vector<std::string> PozycjeTytuluPlatnosci(); // four ZUS titles (51..54)
std::vector<std::string> PozycjeTypuWplaty(); // A, B, D, E, M, S, T, U
// The identifier types of a ZUS order (NUSP only when allowed) or of a
// tax-office order.
std::vector<std::string> PozycjeTypuDokumentu(bool zus, bool nusp);
struct Etykiety
{
    std::string typ;
    std::string numer;
};
Etykiety EtykietyDokumentu(bool zus);

// The ZUS title (0..3) whose account the text holds, with spaces removed:
// its old form or its 26 digits. -1 when none.
int TytulZRachunku(std::string_view rachunek);
// The account a change to the ZUS type fills in: the compact form for titles
// 51..53, the grouped form for 54; "" without a title.
std::string RachunekPrzyZmianieTypu(int tytul);
// The grouped form of a title's account; "" without a title.
std::string RachunekTytulu(int tytul);

// The previous month as MMRRRR ("122014" for any day of January 2015).
std::string DomyslnyOkres(const QDate& dzis);
// Payment types S and M (the item's first letter).
bool TypSM(std::string_view typWplaty);
// Declaration numbers offered: "01".."49","51".."89" for S and M, else
// "01","40","51","70","80".
std::vector<std::string> NumeryDeklaracji(bool sm);

// Checks on leaving a field: the messages to show, in order (empty = good).
std::vector<std::string> BledyDeklaracji(std::string_view mmrrrr);
std::optional<std::string> BladNumeruDeklaracji(std::string_view numer, bool sm);
std::optional<std::string> BladNIP(std::string_view nip);
// By the first letter of the chosen identifier type (`pozycja`).
std::optional<std::string> BladNumeruDokumentu(std::string_view pozycja, std::string_view numer);
// The account check; an empty account is left to the save-time check.
std::optional<std::string> BladRachunku(std::string_view rachunek, bool wymaganyNRB);
// A valid 26-digit account regrouped into two digits and six groups of four;
// anything else unchanged.
std::string FormatRachunku(std::string_view rachunek);
// The payee looks like a tax office ("URZĄD" or "URZAD" and "SKARBOWY").
bool NazwaUrzeduSkarbowego(std::string_view nazwa);
std::string HintUrzeduSkarbowego();
// Form symbol: upper-cased, without ':', '"', '|' and spaces.
std::string OczyscSymbol(std::string_view symbol);
// Identifier numbers from the third type on are kept without hyphens.
std::string BezMyslnikow(std::string_view text);

// Tax period.
std::vector<std::string> LataOkresu(const QDate& dzis); // 21 two-digit years around today's
inline constexpr std::string_view kTypyOkresu = "DJKMPR";
struct PodzialOkresu
{
    int numery = 0; // items of OKre1, "01".."nn"; 0 hides it
    int miesiace = 0; // items of OKre2; 0 hides it
    std::string podpowiedz;
};
PodzialOkresu PodzialDlaTypu(std::string_view litera);
std::vector<std::string> DwucyfroweDo(int n); // "01".."nn"
std::string KodOkresu(std::string_view rok, std::string_view typ, std::string_view nr, std::string_view miesiac);

// A control (by objectName) the type requires, coloured light red: one whose
// empty value the order's checks refuse. `typWplaty` and `typDokumentu` are
// the selected payment-type and identifier-type items, empty when none.
bool PoleWymagane(std::string_view kontrolka, int typ, std::string_view typWplaty, std::string_view typDokumentu = {});

// Key filters. `tekst` is the edit's text, `kursor` the caret, `zaznOd` and
// `zaznDl` the selection; `znak` the typed byte (codes below 32 are editing
// keys and always pass).
enum class Filtr {
    Wspolny, // ':', '"', '|'
    Rachunek, // also ',' and '"'
    Symbol, // also space
    Kwota, // amount
    TytulUS, // title of a tax-office order: 40 characters at most
    Deklaracja, // digits only
    Rok, // digits and space only
};
struct StanEdycji
{
    std::string tekst;
    int kursor = 0;
    int zaznOd = -1;
    int zaznDl = 0;
};
bool PrzepuscZnak(Filtr f, unsigned char znak, const StanEdycji& e);

// Copies payee data (ID, NA, UL, PT, TO, KO) from the current row of one
// table into the row buffer of another (Edit or Insert); a field is copied
// only when it holds something (an amount other than 0).
void KopiujDaneOdbiorcy(db::Table& z, db::Table& cel);

} // namespace wpis
