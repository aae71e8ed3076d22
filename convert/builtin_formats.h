#pragma once
// The seven foreign formats the conversion knows by heart: how a record is
// split into fields and which field feeds which value of a payment order.
// Records and values are 8-bit text (the converted record: ISO-8859-2).
#include "convert/input_encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// FormatWbudowany: the number of a built-in format.
enum FormatWbudowany : int { fUNI = 1, fUNZ = 2, fNB0 = 3, fASCII = 4, fELIXIR = 5, fDBF = 6, fXML = 7 };

// The one table of the built-in formats, also the built-in entries of the
// template list (index 1..7 there is the format's number).
inline constexpr int kLiczbaWbudowanych = 7;
struct OpisFormatuWbudowanego
{
    const char* kod; // at most 10 characters
    const char* pozycja; // the template list's entry: "Plik " + code + "*"
    const char* opis; // Windows-1250, at most 80
};
// Indexed by format number - 1.
extern const OpisFormatuWbudowanego kFormatyWbudowane[kLiczbaWbudowanych];
// The entry of a format in the template list: "Plik UNI*" ... "Plik XML*".
std::string PozycjaListyFormatu(int format);
// The same entry and the template's description; "" outside 1..7.
const char* NazwaWbudowanego(int format);
const char* OpisWbudowanego(int format);
// 1..7 for a built-in entry's name, 0 otherwise.
int IndeksWbudowanego(std::string_view nazwa);

// A whole number as the converters read one: a sign, then at most 9 digits.
// Every record asks it a few times: kept here to be inlined.
inline std::optional<int> LiczbaCalkowita(std::string_view s)
{
    size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        i = 1;
    if (i == s.size() || s.size() - i > 9)
        return std::nullopt;
    int v = 0;
    for (size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9')
            return std::nullopt;
        v = v * 10 + (s[k] - '0');
    }
    return s[0] == '-' ? -v : v;
}

// The four accounts of the social-insurance institution.
extern const char* const kRachunkiZUS[4];
bool CzyRachunekZUS(std::string_view text);

// The fields of a record, each a view of the record itself.
using PolaRekordu = std::vector<std::string_view>;

// Splits a record once, as the format says (separator, qualifier, trim).
// `separator` is the ASCII format's separator text (";" when empty or blank).
std::vector<std::string> PolaFormatu(std::string_view record, int format, std::string_view separator = {});
// The same as views of the record, into a list kept from record to record.
void PolaFormatu(std::string_view record, int format, std::string_view separator, PolaRekordu& pola);
// Fields cut from a record in its own page and converted one by one
// afterwards, trimmed as PolaFormatu trims the format's fields.
void PrzytnijPola(int format, PolaRekordu& pola);
// Field N (from 1) of a record; empty beyond the end.
std::string PobierzPoleFormatu(int N, std::string_view record, int format, std::string_view separator = {});
// Part N (from 1) of a text split at "|".
std::string PobierzPodpole(int N, std::string_view text);

// The value after a tag of a cleaned title: the next 100 characters, cut
// before the first "/"; empty when the tag does not occur.
std::string WartoscZnacznika(std::string_view tytul, std::string_view znacznik);

// The values the conversion collects from one record.
struct PozycjaKonwersji
{
    // Views of the record being read (DBF accounts: of `zlozoneRachunki`),
    // valid while it is.
    std::string_view rachunekWn, bankWn; // payer account, payer sort code (UNI, UNZ)
    std::string_view rachunekMa, bankMa; // payee account, payee sort code (UNI, UNZ, XML)
    std::string_view kwotaPole; // the amount field as read
    std::string_view waluta;
    std::string zlozoneRachunki[2]; // a DBF record's accounts, put together from pieces
    int64_t kwota = 0; // grosze
    std::string kwotaTekst;
    std::string NA_WN, UL_WN, PT_WN; // payer
    std::string NA, UL, PT, TO, RF;
    std::string tytulZrodlowy; // the cleaned title the tags are read from
    bool zus = false, us = false;
    std::string TD, ND, NP, TW, D1, D2, D3, OK, SY;
};

// The template window's values the formats need (Windows-1250), and how
// the records' text is written.
struct DaneSzablonu
{
    std::string NA_WN, UL_WN, PT_WN;
    std::string Separator;
    // The payer's three cleaned, cut and in ISO-8859-2, as every record
    // takes them (PrzygotujDaneSzablonu).
    std::string NA_WN_Iso, UL_WN_Iso, PT_WN_Iso;
    // Each byte of a converted record's text as the bank gets it (TablicaTekstu).
    TablicaBajtow tekst{};
};
// For records read in `KodowanieZnakow` and converted to ISO-8859-2 letter
// by letter: ":", the double quote and "|" as blanks (cleaning), and every
// byte left in 0x80-0x9F, which ISO-8859-2 has no sign for, as what the
// page's character is there (its plain letter or sign, or a blank); every
// other byte as it stands.
TablicaBajtow TablicaTekstu(int kodowanie);
// The payer's values and the text table for records read in `kodowanie`.
void PrzygotujDaneSzablonu(DaneSzablonu& s, int kodowanie);
// Every value emptied, for the next record.
void WyczyscPozycje(PozycjaKonwersji& p);

// The kind test of a format's record before any check (flags set as the
// format says); `pola` are the fields of the converted record.
void RodzajPlatnosci(PozycjaKonwersji& p, const PolaRekordu& pola, int format);
// Accounts, amount field, names, addresses and title of a record.
void MapujRekord(PozycjaKonwersji& p, const PolaRekordu& pola, int format, const DaneSzablonu& s);
// Social-insurance and tax-office details, taken when the flags are set.
void SzczegolyZUS(PozycjaKonwersji& p, const PolaRekordu& pola, int format, const DaneSzablonu& s);
void SzczegolyUS(PozycjaKonwersji& p, const PolaRekordu& pola, int format, const DaneSzablonu& s);
