#pragma once
// The three local tables: their layouts and indexes, the creators, the
// opening at start with its repair, the filling of a new counterparties
// table, the order grid's columns, and the mapping between table rows and
// the plain records.
#include "core/records.h"
#include "platform/db/table.h"
#include "platform/db/table_model.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The main window's three table components.
struct Tabele
{
    explicit Tabele(const QString& folder);
    db::Table Bazad; // bazagl
    db::Table Rachunki; // rach
    db::Table kontrah; // kontrah
};

// The program's tables; null until start-up has opened them.
Tabele* tabele();
void ustawTabele(Tabele* t);

// Layouts.
std::vector<db::FieldDef> PolaBazagl();
std::vector<db::IndexDef> IndeksyBazagl();
std::vector<db::FieldDef> PolaRach();
std::vector<db::IndexDef> IndeksyRach();
std::vector<db::FieldDef> PolaKontrah();
std::vector<db::IndexDef> IndeksyKontrah();

// The table password the orders creator adds to the session's list.
inline constexpr const char* kHasloTabeli = "BRAVK";

// Creators: the table afresh (an existing one replaced), open on its
// current index.
void UtworzTabeleRach(Tabele& t);
void UtworzTabeleBazagl(Tabele& t);
void UtworzTabeleKontrah(Tabele& t);

// One counterparty per order, fields copied by name.
void WypelnijKontrahentow(Tabele& t);

// The order grid's columns (field, title, width); the first is the mark.
std::vector<db::Column> KolumnySiatki();

// Opening at start. Nothing is ever deleted: only a missing table is
// created; a file that is not a table of ours, or is damaged, is moved
// aside under a dated name first; a locked table, or one a newer version of
// the program made, ends start-up untouched.
struct WynikOtwarcia
{
    enum class Stan {
        Otwarte, // all three open
        Zablokowane, // a table is held by another process: stop, nothing touched
        BladSilnika, // the engine is too old: stop with exit code 0
        Nowsza, // a table of a newer layout than the program's: stop, nothing touched
        Blad, // another failure: stop
    };
    Stan stan = Stan::Otwarte;
    bool KonwertujWersje1 = false; // rach or bazagl had to be created
    std::vector<QString> odsuniete; // files moved aside (new names)
    std::string komunikat; // Windows-1250 text for the user when not Otwarte
};
// What the user is told of `plik` (Windows-1250), a table file of a newer layout.
std::string KomunikatNowszejTabeli(const std::string& plik);
// `powiadom` tells the user about a file moved aside (Windows-1250 text).
// With `odlozWidokZlecen` an existing orders table is only held and checked
// (locked, its layout read and brought up to date): reading its view and
// checking its indexes, which at a million orders take a while, are left to
// DokonczOtwarcieZlecen. Until then it counts as closed.
WynikOtwarcia OtworzTabele(Tabele& t, const std::function<void(const std::string&)>& powiadom,
                           bool odlozWidokZlecen = false);
// The rest of a deferred opening of the orders, with the same repair and
// the same messages; nothing to do when the orders are not held.
WynikOtwarcia DokonczOtwarcieZlecen(Tabele& t, const std::function<void(const std::string&)>& powiadom);

// Row <-> record. `czytaj*` read the current row buffer (or a snapshot row);
// `zapisz*` write every field but the key into the buffer (Edit or Insert).
TPrzelew CzytajPrzelew(db::Table& t);
TPrzelew CzytajPrzelew(const db::Row& r);
void ZapiszPrzelew(db::Table& t, const TPrzelew& p);
TRachunekWlasny CzytajRachunek(db::Table& t);
TRachunekWlasny CzytajRachunek(const db::Row& r);
void ZapiszRachunek(db::Table& t, const TRachunekWlasny& r);
TKontrahent CzytajKontrahenta(db::Table& t);
TKontrahent CzytajKontrahenta(const db::Row& r);
void ZapiszKontrahenta(db::Table& t, const TKontrahent& k);
