#pragma once
// Read-only access to the desktop engine's tables of the program's first
// generation, through pxlib. Used once, by the conversion at start. A table
// is read record after record, or whole; deleted records are not returned.
// Text comes back in Windows-1250 whatever code page the table declares
// (852 is converted).
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace paradox {

enum class Typ { Alpha, Short, Long, AutoInc, Currency, Number, Date, Time, Logical, Inny };

struct Pole
{
    std::string nazwa; // as the table spells it
    Typ typ = Typ::Inny;
    int rozmiar = 0;
};

// A field's value; empty (monostate) for a blank field or a type not read.
// Dates are days since 1 January of year 1, times milliseconds since midnight.
using Wartosc = std::variant<std::monostate, std::string, int64_t, double>;

struct Tabela
{
    std::vector<Pole> pola;
    std::vector<std::vector<Wartosc>> wiersze;
    // Index of the field named `nazwa` (ASCII case ignored), -1 when none.
    int pole(std::string_view nazwa) const;
};

enum class Blad { Brak, Otwarcie, Zaszyfrowana, Uszkodzona };

struct Wynik
{
    Blad blad = Blad::Brak;
    std::string opis; // the library's or the system's words, for the message
    Tabela tabela;
};

// A table read one record at a time, so that no more than one record is
// held: its header, fields and chain of blocks are checked when it is
// opened, each record as it is read. Never writes to the file.
class Czytnik
{
public:
    explicit Czytnik(const QString& plik);
    explicit Czytnik(std::string_view bajty); // a copy of the bytes is read
    ~Czytnik();
    Czytnik(const Czytnik&) = delete;
    Czytnik& operator=(const Czytnik&) = delete;

    // Brak until the table is refused; then why, with words for the message.
    Blad blad() const;
    const std::string& opis() const;
    // The fields, once the table is open.
    const std::vector<Pole>& pola() const;
    int pole(std::string_view nazwa) const; // as Tabela::pole
    // Records the header counts, deleted ones included.
    long rekordow() const;
    // The next record that is not deleted, into `wiersz` (one value per
    // field); false at the end and when the record cannot be read (blad()
    // then says so, and nothing further is read).
    bool nastepny(std::vector<Wartosc>& wiersz);

private:
    struct Stan;
    std::unique_ptr<Stan> d;
};

// Reads the table file `plik` (".db") whole; never writes to it.
Wynik czytaj(const QString& plik);
// The same on bytes (the fuzz target's entry).
Wynik czytaj(std::string_view bajty);

// Days since 1 January of year 1 as the table stores dates, to "yyyy-mm-dd";
// empty when out of range.
std::string data(int64_t dni);

} // namespace paradox
