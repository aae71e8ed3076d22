#pragma once
// Conversion templates and their file WGS.cfg: sections "[name]" followed by
// "key=value" lines in the template window's control order, Windows-1250,
// every line ended by CR LF. The model keeps bytes; the window converts at
// its edge. Nothing here throws.

// The seven built-in entries of the list (NazwaWbudowanego, OpisWbudowanego,
// IndeksWbudowanego) are the built-in formats' own table.
#include "convert/builtin_formats.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RodzajKlucza {
    Edycja, // edit field: its text
    Pole, // check box: "True" / "False"
    Lista, // drop-down list: selected index, -1 for none
};

struct KluczSzablonu
{
    const char* nazwa;
    RodzajKlucza rodzaj;
};

// Every single-line setting, in the order a section holds them. The two
// grids' cells come between `Separator` and `LaczLinie`.
inline constexpr int kLiczbaKluczy = 80;
extern const std::array<KluczSzablonu, kLiczbaKluczy> kKluczeSzablonu;
// Index in kKluczeSzablonu of the first key written after the grids.
inline constexpr int kKluczePoSiatkach = 73;

// Index of a key in kKluczeSzablonu, -1 when no control has that name.
int IndeksKlucza(std::string_view nazwa);

inline constexpr int kKolumnyPomijania = 4; // Od, Do, Nr pola, Ciąg znaków
inline constexpr int kKolumnyZamiany = 5; // Od, Do, Nr pola, Zamień ciąg, na ciąg znaków
// A stored grid row beyond this is a damaged line, not a reason to grow.
inline constexpr int kMaksWierszySiatki = 1000;

// One template as the window holds it. Values are in their stored form:
// edit text, "True"/"False", a decimal index.
struct Szablon
{
    std::string SNazwa;
    std::array<std::string, kLiczbaKluczy> wartosci;
    // Data rows only (the file's rows 1..n); a grid always has at least one.
    std::vector<std::vector<std::string>> PomijajLinie{std::vector<std::string>(kKolumnyPomijania)};
    std::vector<std::vector<std::string>> ZamianaZnakow{std::vector<std::string>(kKolumnyZamiany)};

    Szablon();

    const std::string& tekst(std::string_view klucz) const;
    void ustaw(std::string_view klucz, std::string_view wartosc);
    bool zaznaczone(std::string_view klucz) const;
    void zaznacz(std::string_view klucz, bool tak);
    // An edit holding a number (blanks around allowed); 0 otherwise.
    int liczba(std::string_view klucz) const;
    // A list's index; -1 when it is none or not a number.
    int indeks(std::string_view klucz) const;
    void ustawIndeks(std::string_view klucz, int indeks);

    bool operator==(const Szablon&) const = default;
};

// `WyczyscSzablon`: every edit empty, every check box clear, each grid one
// empty data row. Drop-down lists keep their selection.
void WyczyscSzablon(Szablon& s);
// "&Nowy": cleared, with the debit code "593" and the default code "60".
void NowySzablon(Szablon& s);

// Lenient readers of stored values: "True"/"False" in any case, or a
// number (0 is false); a decimal number with an optional sign.
std::optional<bool> LiczbaNaLogiczna(std::string_view text);
std::optional<int> TekstNaLiczbe(std::string_view text);
// Edits holding numbers: blanks around are allowed, anything else gives 0.
int LiczbaZTekstu(std::string_view text);

// The template file's lines (`ListaSzablonow`).
using ListaLinii = std::vector<std::string>;

// Lines of the file's bytes: LF or CR LF ends a line, a last line without an
// end counts. Lines ending in a bare CR keep no CR. Bytes after a UTF-8
// byte-order mark are UTF-8 and come back as Windows-1250.
ListaLinii LinieZBajtow(std::string_view bytes);
// Every line followed by CR LF.
std::string BajtyZLinii(const ListaLinii& linie);

// The names of the sections in file order (the line without its first and
// last character, for every line that begins with "[").
std::vector<std::string> NazwySekcji(const ListaLinii& linie);
// Index of the first line "[name]", -1 when there is none.
int ZnajdzSekcje(const ListaLinii& linie, std::string_view nazwa);
// `UsunSekcjeSzablonu`: removes the first section of that name (its line
// and the lines up to the next one beginning with "["). False when none.
bool UsunSekcjeSzablonu(std::string_view nazwa, ListaLinii& linie);
// Removes every section of that name; how many were removed.
int UsunWszystkieSekcje(std::string_view nazwa, ListaLinii& linie);

// The section of a template as the window writes it; `WybSzab` as stored.
ListaLinii LinieSekcji(const Szablon& s);
// Saving: every section of that name removed (a hand-edited file may hold
// two), the new one appended at the end.
void ZapiszSekcje(const Szablon& s, ListaLinii& linie);

struct WynikWczytania
{
    bool znaleziony = false; // a section of that name exists
    bool ok = true; // false: loading stopped at a bad value
    std::string blad; // Windows-1250, when !ok
};

// Loading a template: `s` is cleared (lists kept), then the first section of
// that name is applied line by line. A key naming no control, a line without
// "=" and a grid cell outside the grid are passed over. A check box or index
// that is no Boolean or number stops the loading there; the lines before
// stay applied.
WynikWczytania WczytajSzablon(const ListaLinii& linie, std::string_view nazwa, Szablon& s);

// WGS.cfg in the program folder.
QString SciezkaPlikuSzablonow();
// The file's lines; an empty list when it is missing or cannot be read.
ListaLinii WczytajPlikSzablonow(const QString& sciezka);
// Writes the whole list (temporary file, then rename). False with a Polish
// message (Windows-1250) in `blad` when it cannot; the old file then stays.
bool ZapiszPlikSzablonow(const QString& sciezka, const ListaLinii& linie, std::string* blad = nullptr);
