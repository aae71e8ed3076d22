#pragma once
// The export wizard's logic without its window: which orders go into the
// file, their prepared values, the whole file built in memory with its
// signature, the line limit, the proposed file name and the atomic write.
// Text is Windows-1250; the result owns everything it returns.
#include "bankfiles/qvtx.h"
#include "core/records.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

struct AppState;

// What the build reads: the settings window's values and the mode flags.
struct ParametryEksportu
{
    // Settings (payer and file options).
    std::string NazwaZleceniodawcy; // Edit1
    std::string UlicaZleceniodawcy; // Edit4
    std::string MiejscowoscZleceniodawcy; // Edit5
    int TypPliku = 0; // 0 QVTX, 1 ELIXIR
    bool ParamiWNMA = false;
    bool DaneAdres = false;
    bool md55 = true;
    bool CBDopTytWynagr = true;
    int CBBDopTytWynagr = 0; // 0 "Wynagrodzenie", 1 "Pobory"
    // Mode flags of the main module.
    bool OpcjaPA = false;
    bool OpcjaKVD = false;
    bool OpcjaMR = true;
    bool OpcjaNUSP = false;
    bool BlokadaLimituLinii = true;
};

// Copies the mode flags from the main module's state.
void UstawPrzelaczniki(ParametryEksportu& p, const AppState& stan);

// `LimitLinii` of a build: 5000 for ELIXIR, else 3000.
int LimitLiniiDlaTypu(int typPliku);

// The selection: "Zapis <> 'N' AND TO <> '' AND KO <> 0 AND NA <> '' AND
// ID <> ''" and "SO <> 342" (ordinary kind) or "SO = 342" (tax-office kind).
// An empty field counts as empty text, an empty amount or code as zero.
bool WybraneDoEksportu(const TPrzelew& z, bool plikUS);

// The header's sort code: from the first own account whose number is not
// "brak" (digits 3-10 of a valid NRB, else its first 8 digits); the issuing
// bank's sort code when that number is empty; empty when none is found.
std::string KodRozliczeniowyNaglowka(const std::vector<TRachunekWlasny>& rachunki);

// An own account's values for the lines.
WartosciRachunku PrzygotujRachunek(const TRachunekWlasny& r);
// The payer's values for the lines.
DanePlatnika PrzygotujPlatnika(const ParametryEksportu& p);
// One order's values for the lines. `zapisWnMa` keeps the order's own
// reference. `niezgodnyNRB` (optional) tells whether the payee account fails
// the NRB check.
WartosciZlecenia PrzygotujZlecenie(const TPrzelew& z, const ParametryEksportu& p, bool zapisWnMa,
                                   bool* niezgodnyNRB = nullptr);

enum class StanEksportu {
    Gotowy, // the lines can be written
    PrzekroczonyLimit, // more lines than the limit: no file
    BrakOperacji, // no order selected, or a zero total: no file
};

// One order in the file: its position in the input and its prepared values.
struct ZlecenieEksportu
{
    size_t indeks = 0; // into the orders passed to BudujEksport
    WartosciZlecenia w;
    std::string referencja; // the reference the report and ELIXIR field 16 show
};

// One own account's block, for the report.
struct BlokEksportu
{
    size_t indeksRachunku = 0; // into the own accounts passed to BudujEksport
    WartosciRachunku r;
    std::vector<ZlecenieEksportu> zlecenia;
    int64_t sumaGroszy = 0; // orders of the block, each once
};

struct WynikEksportu
{
    StanEksportu stan = StanEksportu::BrakOperacji;
    bool elixir = false;
    bool plikUS = false;
    bool zapisWnMa = false;
    std::string data; // "yyyymmdd" of the build
    std::string czas; // "hhmm"
    // `LinieEksportu`: header through trailer and the MD5 line for QVTX, the
    // order lines for ELIXIR; each written with CR LF.
    std::vector<std::string> linie;
    // `OstatnieMD5`; empty when the line limit stopped the build.
    std::string md5;
    int limitLinii = 3000;
    int64_t liczbaLinii = 0; // booking lines (QVTX trailer count) or ELIXIR lines
    int64_t sumaGroszy = 0; // the orders' total, each order once
    int niezgodneNRB = 0; // own and payee accounts failing the NRB check
    // Keys (`Nr`) of the orders in the file, in file order: in the variant
    // KVD exactly these are deleted once the file is written.
    std::vector<int64_t> zapisaneZlecenia;
    std::vector<BlokEksportu> bloki;
};

// Builds the file. `rachunki` in the own-accounts index order, `zlecenia` in
// the orders table's current order (all of them; the selection is applied
// here), `chwila` the date and time of the build.
WynikEksportu BudujEksport(const std::vector<TRachunekWlasny>& rachunki, const std::vector<TPrzelew>& zlecenia,
                           const ParametryEksportu& p, bool plikUS, const QDateTime& chwila);

// "A", month, day, "INT.", then hours*10000 + minutes*100 + seconds without
// leading zeros: A0307INT.90503 at 9:05:03 on 7 March.
std::string ProponowanaNazwaPliku(const QDateTime& chwila);

// The folder, a separator unless it ends with one, and the name.
QString SciezkaPlikuEksportu(const QString& katalog, const QString& nazwa);

// Writes the lines, each with CR LF, through a temporary file renamed into
// place. On failure returns false with `blad` set; no file of that name is
// created and an older one is kept.
bool ZapiszPlikEksportu(const QString& sciezka, const std::vector<std::string>& linie, QString* blad = nullptr);
