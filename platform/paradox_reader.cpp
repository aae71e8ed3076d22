/*
 * Reads a Paradox data table through the paradox C library after first checking the file's own
 * header and block chain, so the library only sees tables whose layout is consistent. Czytnik
 * opens a path or copies given bytes to a temporary stream. Stan::otworz runs sprawdzUklad on the
 * raw header, opens the library on the same stream, and checks that the library's view of fields
 * and counts agrees. nastepny then reads one record per call, skipping deleted ones, and checks
 * each value's raw bytes before decoding it. The first error is kept in Stan and ends reading;
 * czytaj reads a whole table and empties it on error.
 */
#include "platform/paradox_reader.h"

#include "platform/codepage.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace paradox {

namespace {

// The last message the library's error handler reported, quoted in refusals.
struct Bledy
{
    std::string ostatni;
};

// Installed through PX_new3 with a Bledy pointer as the user data; each call overwrites the
// previous text, and a call with no data or no text is ignored.
void obsluzBlad(pxdoc_t*, int, const char* tekst, void* dane)
{
    if (dane && tekst)
        static_cast<Bledy*>(dane)->ostatni = tekst;
}

// Codes this reader does not list map to Inny, which wartosci refuses.
Typ typ(char t)
{
    switch (t) {
    case pxfAlpha:
        return Typ::Alpha;
    case pxfShort:
        return Typ::Short;
    case pxfLong:
        return Typ::Long;
    case pxfAutoInc:
        return Typ::AutoInc;
    case pxfCurrency:
        return Typ::Currency;
    case pxfNumber:
        return Typ::Number;
    case pxfDate:
        return Typ::Date;
    case pxfTime:
        return Typ::Time;
    case pxfLogical:
        return Typ::Logical;
    default:
        return Typ::Inny;
    }
}

// Owns both handles. The library document is closed and deleted before the stream it was opened on
// is closed.
struct Dokument
{
    pxdoc_t* px = nullptr;
    FILE* fp = nullptr;
    ~Dokument()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
        if (fp)
            std::fclose(fp);
    }
};

// Name comparison that folds case with std::tolower on each byte; names of different lengths never
// match.
bool takaSamaNazwa(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Windows-1250 text from the UTF-8 of this file.
std::string pl(std::string_view utf8)
{
    return cp::utf8ToCp1250(utf8);
}

std::string nazwaPola(const std::string& n)
{
    return "\"" + n + "\"";
}

// The table's own description, read from the file before the library sees
// it: what the library would take on trust is checked here.
struct Uklad
{
    int rozmiarRekordu = 0;
    long rekordow = 0;
    int stronaKodowa = 0;
    std::vector<Pole> pola;
    std::vector<char> kody; // the type byte of each field
};

struct Odmowa
{
    Blad rodzaj;
    std::string opis; // Windows-1250, for the message
};

// Little-endian 16-bit word: bytes 0x34, 0x12 give 0x1234.
unsigned slowo(const unsigned char* b)
{
    return static_cast<unsigned>(b[0] | (b[1] << 8));
}

uint32_t dlugie(const unsigned char* b)
{
    // Little-endian 32-bit value built from two words.
    return slowo(b) | (static_cast<uint32_t>(slowo(b + 2)) << 16);
}

// The size a field of each type the first generation used must have; 0 for
// a type this reader does not take.
int rozmiarTypu(char t, int zapisany)
{
    switch (t) {
    case pxfAlpha:
        // An Alpha size outside 1..255 returns -1, which no stored byte equals, so it is refused
        // as a wrong size rather than as an unknown type.
        return zapisany >= 1 && zapisany <= 255 ? zapisany : -1;
    case pxfShort:
        return 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return 4;
    case pxfCurrency:
    case pxfNumber:
        return 8;
    case pxfLogical:
        return 1;
    default:
        return 0;
    }
}

// The code pages a table of the first generation may declare; 852 is
// converted, the others are read as Windows-1250 as before.
bool znanaStronaKodowa(unsigned s)
{
    return s == 1250 || s == 852 || s == 1252 || s == 437 || s == 850;
}

// Fills u from the header and walks the block chain; returns a refusal on the first inconsistency,
// or nullopt with the stream rewound for the library.
std::optional<Odmowa> sprawdzUklad(FILE* fp, Uklad& u)
{
    const auto uszkodzona = [](std::string opis) { return Odmowa{Blad::Uszkodzona, std::move(opis)}; };
    // Seeking to the end gives the file length, against which the header and blocks are checked.
    if (std::fseek(fp, 0, SEEK_END) != 0)
        return uszkodzona({});
    const long rozmiar = std::ftell(fp);
    unsigned char h0[0x78];
    if (rozmiar < static_cast<long>(sizeof h0) || std::fseek(fp, 0, SEEK_SET) != 0
        || std::fread(h0, 1, sizeof h0, fp) != sizeof h0)
        return uszkodzona(pl("plik jest za krótki na nagłówek tabeli"));
    // Only data tables (keyed or not) of the known format versions.
    const unsigned typPliku = h0[0x04];
    const unsigned wersja = h0[0x39];
    if ((typPliku != 0 && typPliku != 2) || wersja < 3 || wersja > 12)
        return uszkodzona(pl("to nie jest plik tabeli danych w znanej wersji"));
    // The header length must cover at least the fixed part already read and must lie inside the
    // file.
    const long naglowek = slowo(h0 + 0x02);
    if (naglowek < static_cast<long>(sizeof h0) || naglowek > rozmiar)
        return uszkodzona(pl("nieprawidłowa długość nagłówka"));
    // The full header is read again into one buffer, so every later offset is checked against
    // h.size().
    std::vector<unsigned char> h(static_cast<size_t>(naglowek));
    if (std::fseek(fp, 0, SEEK_SET) != 0 || std::fread(h.data(), 1, h.size(), fp) != h.size())
        return uszkodzona(pl("nie można odczytać nagłówka"));
    // The older versions keep the key at 0x25; the newer ones mark that
    // field and keep it at 0x5C. An encrypted table's chain can only be read
    // through the library's decryption, which loops on a damaged one: such
    // a table is never handed to the library.
    const bool rozszerzony = wersja >= 5;
    const uint32_t klucz1 = dlugie(&h[0x25]);
    const uint32_t klucz2 = rozszerzony ? dlugie(&h[0x5C]) : 0;
    // Any key value other than the two accepted ones refuses the table as encrypted before the
    // library is opened.
    if ((klucz1 != 0 && klucz1 != 0xFF00FF00u) || klucz2 != 0)
        return Odmowa{Blad::Zaszyfrowana, {}};
    // Further passwords only come with the table's own.
    if (h[0x3D] != 0)
        return uszkodzona(pl("niespójny opis haseł tabeli"));

    const long kb = h[0x05];
    if (kb != 1 && kb != 2 && kb != 3 && kb != 4 && kb != 8 && kb != 16 && kb != 32)
        return uszkodzona(pl("nieprawidłowy rozmiar bloku"));
    // The block size is stored in kilobytes, limited to the listed sizes; a stored 2 gives
    // 2048-byte blocks.
    const long blok = kb * 1024;

    // Field descriptors (type, size), then the name pointers, the table's
    // name and the fields' names, all inside the header.
    const int pol = static_cast<int>(slowo(&h[0x21]));
    if (pol < 1 || pol > 255)
        return uszkodzona(pl("nieprawidłowa liczba pól (") + std::to_string(pol) + ")");
    const size_t opisy = rozszerzony ? 0x78 : 0x58;
    // The names start after a 2-byte descriptor per field, 4 bytes, a 4-byte pointer per field and
    // the table name. For version 4 with 3 fields this is 0x58 + 6 + 4 + 12 + 79 = 189.
    size_t nazwy = opisy + 2 * static_cast<size_t>(pol) + 4 + 4 * static_cast<size_t>(pol) + (wersja >= 12 ? 261 : 79);
    if (nazwy > h.size())
        return uszkodzona(pl("opisy pól nie mieszczą się w nagłówku"));
    u.pola.clear();
    u.kody.clear();
    for (int i = 0; i < pol; ++i) {
        // The names follow one another, each ending in a zero byte; a name without a terminator
        // inside the header, or an empty one, refuses the table.
        const size_t koniec = nazwy < h.size()
            ? static_cast<size_t>(std::find(h.begin() + static_cast<long>(nazwy), h.end(), 0) - h.begin())
            : h.size();
        if (koniec >= h.size() || koniec == nazwy)
            return uszkodzona(pl("brak nazwy pola nr ") + std::to_string(i + 1));
        Pole p;
        p.nazwa.assign(reinterpret_cast<const char*>(&h[nazwy]), koniec - nazwy);
        for (unsigned char c : p.nazwa)
            if (c < 0x20)
                return uszkodzona(pl("nieprawidłowa nazwa pola nr ") + std::to_string(i + 1));
        // Duplicates are found without regard to case, as indeksPola looks names up.
        for (const Pole& q : u.pola)
            if (takaSamaNazwa(q.nazwa, p.nazwa))
                return uszkodzona(pl("pole ") + nazwaPola(p.nazwa) + pl(" występuje dwa razy"));
        nazwy = koniec + 1;
        const char kod = static_cast<char>(h[opisy + 2 * static_cast<size_t>(i)]);
        const int zapisany = h[opisy + 2 * static_cast<size_t>(i) + 1];
        const int wymagany = rozmiarTypu(kod, zapisany);
        char hex[8];
        // The type byte appears in hex in the unknown-type message; "0xFF" and its terminator fit
        // the 8-byte buffer.
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(kod));
        if (wymagany == 0)
            return uszkodzona(pl("pole ") + nazwaPola(p.nazwa) + pl(" ma nieznany typ (") + hex + ")");
        if (wymagany != zapisany)
            return uszkodzona(pl("pole ") + nazwaPola(p.nazwa) + pl(" ma nieprawidłowy rozmiar (")
                              + std::to_string(zapisany) + ")");
        p.typ = typ(kod);
        p.rozmiar = zapisany;
        // The record size is the sum of the field sizes: Alpha 10, Long 4 and Currency 8 make 22.
        u.rozmiarRekordu += zapisany;
        u.pola.push_back(std::move(p));
        u.kody.push_back(kod);
    }
    // The newer versions number the fields after their names, 1, 2, ... in
    // order, and keep the next free number in the header.
    if (rozszerzony) {
        if (nazwy + 2 * static_cast<size_t>(pol) > h.size())
            return uszkodzona(pl("opisy pól nie mieszczą się w nagłówku"));
        for (int i = 0; i < pol; ++i)
            if (slowo(&h[nazwy + 2 * static_cast<size_t>(i)]) != static_cast<unsigned>(i + 1))
                return uszkodzona(pl("nieprawidłowe numery pól"));
        // The next free number must lie beyond the fields' own numbers.
        if (slowo(&h[0x64]) <= static_cast<unsigned>(pol))
            return uszkodzona(pl("nieprawidłowe numery pól"));
    }
    if (static_cast<int>(slowo(&h[0x00])) != u.rozmiarRekordu)
        return uszkodzona(pl("długość rekordu (") + std::to_string(slowo(&h[0x00])) + pl(") nie zgadza się z polami (")
                          + std::to_string(u.rozmiarRekordu) + ")");
    const unsigned kluczowe = slowo(&h[0x23]);
    // A file of type 0 must declare at least one key field and one of type 2 none; no count may
    // exceed the fields.
    if (kluczowe > static_cast<unsigned>(pol) || (typPliku == 2) != (kluczowe == 0))
        return uszkodzona(pl("nieprawidłowa liczba pól klucza"));
    // Older versions carry no code page and are taken as Windows-1250.
    u.stronaKodowa = rozszerzony ? static_cast<int>(slowo(&h[0x6A])) : 1250;
    if (!znanaStronaKodowa(static_cast<unsigned>(u.stronaKodowa)))
        return uszkodzona(pl("nieznana strona kodowa (") + std::to_string(u.stronaKodowa) + ")");

    // Blocks: as many as the file holds, every record counted on the chain.
    const long blokow = slowo(&h[0x0C]);
    // The file must be exactly the header plus whole blocks: a 2048-byte header and three 2 KB
    // blocks make 8192 bytes. The block count is stored twice and both copies must agree.
    if (naglowek + blokow * blok != rozmiar || static_cast<long>(slowo(&h[0x0A])) != blokow)
        return uszkodzona(pl("liczba bloków nie zgadza się z długością pliku"));
    u.rekordow = static_cast<long>(dlugie(&h[0x06]));
    const long pierwszy = slowo(&h[0x0E]);
    const long ostatni = slowo(&h[0x10]);
    // Blocks are numbered from 1, so index 0 is unused; a block met twice means the chain loops.
    std::vector<bool> odwiedzony(static_cast<size_t>(blokow) + 1, false);
    long policzone = 0;
    long poprzedni = 0;
    // Each block starts with 6 bytes: the next block, the previous block and a signed offset of
    // its last record. The chain ends at block number 0.
    for (long nr = pierwszy; nr != 0;) {
        if (nr > blokow || odwiedzony[static_cast<size_t>(nr)])
            return uszkodzona(pl("uszkodzony łańcuch bloków danych"));
        odwiedzony[static_cast<size_t>(nr)] = true;
        unsigned char b[6];
        if (std::fseek(fp, naglowek + (nr - 1) * blok, SEEK_SET) != 0 || std::fread(b, 1, sizeof b, fp) != sizeof b)
            return uszkodzona(pl("nie można odczytać bloku danych"));
        const long dane = static_cast<int16_t>(slowo(b + 4));
        // The offset is (records − 1) × record size, so an empty block holds minus one record
        // size. With 22-byte records, 3 records give 44 and (44 + 22) / 22 = 3; -22 gives 0. The
        // records must also fit in the block after its 6 bytes.
        if (static_cast<long>(slowo(b + 2)) != poprzedni || dane < -u.rozmiarRekordu
            || (dane + u.rozmiarRekordu) % u.rozmiarRekordu != 0 || 6 + dane + u.rozmiarRekordu > blok)
            return uszkodzona(pl("uszkodzony blok danych nr ") + std::to_string(nr));
        policzone += (dane + u.rozmiarRekordu) / u.rozmiarRekordu;
        poprzedni = nr;
        nr = slowo(b);
    }
    // The chain must end at the block the header names as last.
    if (poprzedni != ostatni)
        return uszkodzona(pl("uszkodzony łańcuch bloków danych"));
    // The records counted on the chain must equal the header's record count.
    if (policzone != u.rekordow)
        return uszkodzona(pl("liczba rekordów w nagłówku (") + std::to_string(u.rekordow)
                          + pl(") nie zgadza się z blokami (") + std::to_string(policzone) + ")");
    if (std::fseek(fp, 0, SEEK_SET) != 0)
        return uszkodzona({});
    return std::nullopt;
}

// The stored bytes of one value: each type keeps its blank as zeros; what
// no writer leaves behind refuses the table instead of becoming a blank.
std::optional<std::string> sprawdzWartosc(const Pole& p, const unsigned char* b)
{
    // The stored bytes of a blank value are all zero for every type.
    const auto zera = [&] { return std::all_of(b, b + p.rozmiar, [](unsigned char c) { return c == 0; }); };
    switch (p.typ) {
    case Typ::Alpha: {
        // Text ends at its first zero byte; everything after it must be zero, and no byte before
        // it may be a control character.
        const auto* koniec = std::find(b, b + p.rozmiar, 0);
        if (!std::all_of(koniec, b + p.rozmiar, [](unsigned char c) { return c == 0; })
            || std::any_of(b, koniec, [](unsigned char c) { return c < 0x20; }))
            return pl("nieprawidłowy tekst");
        return std::nullopt;
    }
    case Typ::Logical:
        if (b[0] != 0 && b[0] != 0x80 && b[0] != 0x81)
            return pl("nieprawidłowa wartość logiczna");
        return std::nullopt;
    case Typ::Date:
    case Typ::Time: {
        if (zera())
            return std::nullopt;
        // Big-endian with the sign bit flipped.
        const int64_t v = static_cast<int64_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16)
                                               | (static_cast<uint32_t>(b[2]) << 8) | b[3])
            - 0x80000000LL;
        // Dates are day numbers from 1 to 3652059; times are milliseconds below 86400000, the
        // length of one day.
        if (p.typ == Typ::Date && (v < 1 || v > 3652059))
            return pl("nieprawidłowa data");
        if (p.typ == Typ::Time && (v < 0 || v >= 86400000))
            return pl("nieprawidłowy czas");
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

int indeksPola(const std::vector<Pole>& pola, std::string_view nazwa)
{
    for (size_t i = 0; i < pola.size(); ++i)
        if (takaSamaNazwa(pola[i].nazwa, nazwa))
            return static_cast<int>(i);
    return -1;
}

// The values of one record, checked; an error's words otherwise.
std::optional<std::string> wartosci(pxdoc_t* px, const std::vector<Pole>& pola, bool cp852, long nr, char* pole,
                                    std::vector<Wartosc>& wiersz)
{
    // wiersz is resized to the field count and reused for each record, and every slot is reset
    // before it is decoded.
    wiersz.resize(pola.size());
    for (size_t i = 0; i < pola.size(); ++i) {
        const Pole& p = pola[i];
        Wartosc& v = wiersz[i];
        if (const auto zle = sprawdzWartosc(p, reinterpret_cast<const unsigned char*>(pole)))
            return pl("rekord nr ") + std::to_string(nr) + ", pole " + nazwaPola(p.nazwa) + ": " + *zle;
        v = std::monostate();
        int wynik = 0;
        // Every type but text keeps its blank as zeros; the library reads
        // some of them as numbers.
        if (p.typ != Typ::Alpha && std::all_of(pole, pole + p.rozmiar, [](char c) { return c == 0; })) {
            pole += p.rozmiar;
            continue;
        }
        switch (p.typ) {
        case Typ::Alpha: {
            char* tekst = nullptr;
            wynik = PX_get_data_alpha(px, pole, p.rozmiar, &tekst);
            if (wynik > 0 && tekst) {
                // The text is cut at the field size even when the library's copy runs longer, then
                // converted from code page 852 when the table declares it.
                std::string s(tekst, strnlen(tekst, static_cast<size_t>(p.rozmiar)));
                v = cp852 ? cp::convert(s, cp::Page::Cp852, cp::Page::Cp1250) : std::move(s);
            }
            // The library allocated the text, so it is released through the document's own free
            // function.
            if (tekst)
                px->free(px, tekst);
            break;
        }
        case Typ::Short: {
            short s = 0;
            wynik = PX_get_data_short(px, pole, p.rozmiar, &s);
            if (wynik > 0)
                v = static_cast<int64_t>(s);
            break;
        }
        case Typ::Long:
        case Typ::AutoInc:
        case Typ::Date:
        // Dates and times stay raw numbers: days and milliseconds, as sprawdzWartosc checked them.
        case Typ::Time: {
            long l = 0;
            wynik = PX_get_data_long(px, pole, p.rozmiar, &l);
            if (wynik > 0)
                v = static_cast<int64_t>(l);
            break;
        }
        case Typ::Currency:
        case Typ::Number: {
            double x = 0;
            wynik = PX_get_data_double(px, pole, p.rozmiar, &x);
            // A value that is not finite is refused like a read failure.
            if (wynik > 0 && !std::isfinite(x))
                wynik = -1;
            if (wynik > 0)
                v = x;
            break;
        }
        case Typ::Logical: {
            char b = 0;
            wynik = PX_get_data_byte(px, pole, p.rozmiar, &b);
            if (wynik > 0)
                v = static_cast<int64_t>(b != 0);
            break;
        }
        case Typ::Inny:
            wynik = -1;
            break;
        }
        if (wynik < 0)
            return pl("rekord nr ") + std::to_string(nr) + ", pole " + nazwaPola(p.nazwa)
                + pl(": wartości nie można odczytać");
        pole += p.rozmiar;
    }
    return std::nullopt;
}

} // namespace

int Tabela::pole(std::string_view nazwa) const
{
    return indeksPola(pola, nazwa);
}

// All state of one reader, kept behind a unique_ptr, so the address of bledy given to the library
// stays fixed.
struct Czytnik::Stan
{
    Blad blad = Blad::Brak;
    std::string opis;
    Bledy bledy; // the library's handler writes here: never moved
    Dokument d;
    Uklad u;
    bool cp852 = false;
    std::vector<char> rekord;
    // A 0-based record number that counts deleted records too; ile is the library's record count.
    int nastepny = 0; // the library's number of the next record
    int ile = 0;

    // Records the first refusal; nastepny stops reading once blad is no longer Brak.
    void odmowa(Blad b, std::string o)
    {
        blad = b;
        opis = std::move(o);
    }

    void otworz(FILE* fp)
    {
        // The stream is owned by d from here on, so every later refusal still closes it.
        d.fp = fp;
        // The raw header is checked before the library is created, so a table sprawdzUklad refuses
        // is never handed to the library.
        if (const auto b = sprawdzUklad(fp, u)) {
            odmowa(b->rodzaj, b->opis);
            return;
        }
        d.px = PX_new3(obsluzBlad, nullptr, nullptr, nullptr, &bledy);
        if (!d.px) {
            odmowa(Blad::Otwarcie, {});
            return;
        }
        // Library warnings are turned off; errors still reach obsluzBlad.
        PX_set_parameter(d.px, "warning", "false");
        if (PX_open_fp(d.px, fp) < 0 || !d.px->px_head) {
            odmowa(Blad::Uszkodzona, bledy.ostatni);
            return;
        }
        // Encryption is checked again as the library reads the header.
        if (d.px->px_head->px_encryption != 0) {
            odmowa(Blad::Zaszyfrowana, {});
            return;
        }
        // The library must see the table as checked above.
        const int liczbaPol = PX_get_num_fields(d.px);
        const pxfield_t* pola = PX_get_fields(d.px);
        // Field count, record size, record count, and each field's type byte, size and exact name
        // must match what sprawdzUklad read.
        bool zgodne = liczbaPol == static_cast<int>(u.pola.size()) && pola
            && PX_get_recordsize(d.px) == u.rozmiarRekordu && PX_get_num_records(d.px) == u.rekordow;
        for (int i = 0; zgodne && i < liczbaPol; ++i) {
            const Pole& p = u.pola[static_cast<size_t>(i)];
            zgodne = pola[i].px_ftype == u.kody[static_cast<size_t>(i)] && pola[i].px_flen == p.rozmiar
                && pola[i].px_fname && p.nazwa == pola[i].px_fname;
        }
        if (!zgodne) {
            odmowa(Blad::Uszkodzona, pl("nagłówek tabeli jest niespójny"));
            return;
        }
        cp852 = u.stronaKodowa == 852;
        rekord.resize(static_cast<size_t>(u.rozmiarRekordu));
        ile = PX_get_num_records(d.px);
    }
};

Czytnik::Czytnik(const QString& plik)
    : d(std::make_unique<Stan>())
{
    // QFile::encodeName gives the path in the file system's encoding; a failed open refuses with
    // the system's error text.
    FILE* fp = std::fopen(QFile::encodeName(plik).constData(), "rb");
    if (!fp) {
        d->odmowa(Blad::Otwarcie, std::strerror(errno));
        return;
    }
    d->otworz(fp);
}

Czytnik::Czytnik(std::string_view bajty)
    : d(std::make_unique<Stan>())
{
    // The library reads through a stream; a copy keeps the caller's bytes
    // untouched.
    FILE* fp = std::tmpfile();
    // Empty input still yields an empty stream, which sprawdzUklad refuses as too short for a
    // header.
    if (!fp || (!bajty.empty() && std::fwrite(bajty.data(), 1, bajty.size(), fp) != bajty.size())
        || std::fseek(fp, 0, SEEK_SET) != 0) {
        if (fp)
            std::fclose(fp);
        d->odmowa(Blad::Otwarcie, {});
        return;
    }
    d->otworz(fp);
}

// Defined here, where Stan is complete, so the unique_ptr can destroy it.
Czytnik::~Czytnik() = default;

Blad Czytnik::blad() const
{
    return d->blad;
}

const std::string& Czytnik::opis() const
{
    return d->opis;
}

const std::vector<Pole>& Czytnik::pola() const
{
    return d->u.pola;
}

int Czytnik::pole(std::string_view nazwa) const
{
    return indeksPola(d->u.pola, nazwa);
}

long Czytnik::rekordow() const
{
    // A refused table reports no records, whatever its header says.
    return d->blad == Blad::Brak ? d->u.rekordow : 0;
}

// Fills wiersz with the next record that is not deleted and returns true; returns false at the end
// or on an error, which blad() and opis() then report.
bool Czytnik::nastepny(std::vector<Wartosc>& wiersz)
{
    Stan& s = *d;
    while (s.blad == Blad::Brak && s.nastepny < s.ile) {
        // The counter advances before reading, so a refusal is not retried; messages give 1-based
        // record numbers.
        const int r = s.nastepny++;
        int usuniety = 0;
        if (!PX_get_record2(s.d.px, r, s.rekord.data(), &usuniety, nullptr)) {
            std::string o = pl("nie można odczytać rekordu nr ") + std::to_string(r + 1);
            // The library's last message, when there is one, is added to the refusal.
            if (!s.bledy.ostatni.empty())
                o += " (" + s.bledy.ostatni + ")";
            s.odmowa(Blad::Uszkodzona, std::move(o));
            return false;
        }
        if (usuniety)
            continue;
        if (auto zle = wartosci(s.d.px, s.u.pola, s.cp852, r + 1, s.rekord.data(), wiersz)) {
            s.odmowa(Blad::Uszkodzona, std::move(*zle));
            return false;
        }
        return true;
    }
    return false;
}

namespace {
// Collects every row; on any refusal the table is emptied, while the error kind and text are kept,
// and the fields are copied only on success.
Wynik calosc(Czytnik& c)
{
    Wynik w;
    std::vector<Wartosc> wiersz;
    while (c.nastepny(wiersz))
        w.tabela.wiersze.push_back(wiersz);
    w.blad = c.blad();
    w.opis = c.opis();
    if (w.blad != Blad::Brak)
        w.tabela = {};
    else
        w.tabela.pola = c.pola();
    return w;
}
} // namespace

Wynik czytaj(const QString& plik)
{
    Czytnik c(plik);
    return calosc(c);
}

Wynik czytaj(std::string_view bajty)
{
    Czytnik c(bajty);
    return calosc(c);
}

// Formats a stored day number as yyyy-mm-dd through the library's Gregorian conversion; zero,
// negative and out-of-range numbers give "".
std::string data(int64_t dni)
{
    if (dni <= 0 || dni > 3652059) // 9999-12-31
        return {};
    int r = 0, m = 0, d = 0;
    PX_SdnToGregorian(static_cast<long>(dni) + 1721425, &r, &m, &d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", r, m, d);
    return buf;
}

} // namespace paradox
