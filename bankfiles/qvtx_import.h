#pragma once
// QVTX import into the orders table, split in two: reading the file into
// order records, and posting them through the caller's table inside one
// transaction. Text is Windows-1250.
#include "core/records.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BladImportu
{
    int linia = 0; // 1-based line of the file
    std::string tekst; // Polish, Windows-1250
};

struct ImportQVTX
{
    // False when the first line is no QVTX header: nothing is imported and
    // nothing is said (a tax-office file is not imported either).
    bool naglowekQVTX = false;
    // The credit lines' orders, in file order; empty when `bledy` is not.
    std::vector<TPrzelew> przelewy;
    // Per order: the booking lines read up to and including its own, debit
    // lines too (the progress bar advances by every booking line).
    std::vector<int> linieKsiegowe;
    // Values the orders table cannot take; any of them stops the whole import.
    std::vector<BladImportu> bledy;
};

// Reads a QVTX file's bytes. `nrR` is the own account the rows get (the one
// chosen when the grid is filtered, else none).
ImportQVTX CzytajImportQVTX(std::string_view bajty, std::optional<int> nrR);
// The same from a file; false with `blad` set when it cannot be read.
bool CzytajPlikImportuQVTX(const QString& sciezka, std::optional<int> nrR, ImportQVTX& wynik,
                           std::string* blad = nullptr);

// The caller's table for the posting loop. `rozpocznij` opens one
// transaction, `zapisz` posts one row (validation runs there) and throws to
// stop, `zatwierdz` commits, `wycofaj` rolls back and must not throw.
struct OdbiorcaImportu
{
    std::function<void()> rozpocznij;
    std::function<void(const TPrzelew&)> zapisz;
    std::function<void()> zatwierdz;
    std::function<void()> wycofaj;
    std::function<void(int)> postep; // optional: rows posted so far
};

struct WynikZapisuImportu
{
    bool ok = false;
    int zapisane = 0; // rows stored (0 unless ok)
    std::string blad; // the error's text when not ok; a table's failure as its Polish reason
};

// Posts every row in one transaction, with serial work on (no entry window,
// no values from it). A failure rolls back every row of the import.
WynikZapisuImportu ZapiszImportQVTX(const std::vector<TPrzelew>& przelewy, const OdbiorcaImportu& odbiorca);
