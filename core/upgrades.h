#pragma once
// Older data brought to the current tables at start: the missing columns
// added, the orders table rebuilt when its SY is one character short, and
// the first program generation's tables converted once. Texts for the user
// are Windows-1250.
#include "core/tables.h"

#include <QString>
#include <functional>
#include <string>

using Komunikat = std::function<void(const std::string&)>;
// Rows done of all, now and then during a long copy; false stops it and
// nothing of it is kept.
using PostepPrzenoszenia = std::function<bool(int zrobione, int wszystkie)>;

// D3 and RF of bazagl, RF of rach, each added when missing; a failure is
// told through `blad` and the table stays as it was (tried again next start).
void KonwertujV2doZUSD3_i_RF(Tabele& t, const Komunikat& blad);

// The title as the first generation doubled its first word, reduced to one.
std::string OczyscTytulV1(std::string_view tytul);

// Converts bazad.db and rachunki.db of the tables' folder when they are
// there, each table whole or not at all, and moves their files into "BAK".
// A table that cannot be read (encrypted, damaged, a field missing or of
// another type, a value that does not fit) is told through `komunikat` and
// left where it is, as is everything after a stop through `postep`.
// Posts as serial work.
void KonwertujV1do2(Tabele& t, const Komunikat& komunikat, const PostepPrzenoszenia& postep = {});

// True when the orders table's SY is declared 6 characters.
bool WymagaPrzebudowy(Tabele& t);
// Builds the orders table afresh beside the old one, in the file named here,
// copying every row into it as serial work (each posted through the orders'
// own handlers, so the validation runs), then puts the old table aside as
// "bg1" (an older "bg1" is kept under a new name first) and the new one in
// its place by one rename, synced to the disk. Until that rename the old
// table is the orders: a kill or a power cut at any moment leaves either
// it, whole and rebuilt again at the next start, or the rebuilt table. On
// a failure, or a stop through `postep`, the old table stays untouched and
// open. False (told through `blad`) then.
inline constexpr const char* kPlikPrzebudowy = "bazagl.przebudowa";
bool PrzebudujTabeleBazagl(Tabele& t, const Komunikat& blad, const PostepPrzenoszenia& postep = {});

// Tests: told each step of a rebuild once it is done.
enum class KrokPrzebudowy {
    Utworzona, // the new table made, empty
    Skopiowana, // every row in it, committed
    Zachowana, // the old table also named bg1
    Podmieniona, // the new table renamed into place, the folder not yet synced
};
void setKrokPrzebudowyForTests(std::function<void(KrokPrzebudowy)> f);
