#pragma once
// How a foreign file's text is written: the UTF-8 byte-order mark that
// today's programs put before the first line, its code page as the user
// chose it, and turning its text into the one-byte page a bank file needs.
// Nothing here throws.
#include "platform/codepage.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Length of the UTF-8 byte-order mark at the start of `bytes` (3), or 0.
size_t DlugoscBOM(std::string_view bytes);
inline std::string_view BezBOM(std::string_view bytes)
{
    return bytes.substr(DlugoscBOM(bytes));
}
// True when the file begins with the mark; false also when it cannot be read.
bool PlikZBOM(const QString& plik);

// `KodowanieZnakow` of a whole file's bytes: UTF-8 when it begins with the
// mark, else what the letters show (`WykryjKodowanie`).
int WykryjKodowaniePliku(std::string_view bytes);

// Unicode text as bytes of `strona`, one byte for every character, so that
// columns keep counting characters. A character the page lacks becomes its
// plain letter ("ñ" -> "n", "ø" -> "o"), a plain sign for typographic
// quotes and dashes, or else `brak`; a non-breaking space is a blank.
std::string NaStrone(const QString& tekst, cp::Page strona, char brak = ' ');
// UTF-8 bytes the same way: an accent written apart joins its letter, a
// malformed byte becomes `brak`.
std::string Utf8NaStrone(std::string_view utf8, cp::Page strona, char brak = ' ');
// The same appended to `wynik`.
void Utf8NaStrone(std::string_view utf8, cp::Page strona, std::string& wynik, char brak = ' ');
// Where each character of UTF-8 text begins (an accent written apart
// belongs to its letter, a malformed byte is a character), and its length
// last: the columns Utf8NaStrone's bytes stand in.
void PoczatkiZnakow(std::string_view utf8, std::vector<uint32_t>& poczatki);

// One 8-bit page's bytes as another's, byte for byte, by the rule of
// NaStrone; the C1 controls, no character of any page here, become `brak`.
using TablicaBajtow = std::array<char, 256>;
const TablicaBajtow& TablicaStron(cp::Page z, cp::Page na, char brak = ' ');
// `tekst` through the table, appended to `wynik`.
void Przeloz(std::string_view tekst, const TablicaBajtow& t, std::string& wynik);

// A foreign file's text in the page the user chose (`KodowanieZnakow` 1-4);
// with none chosen (0) it is read as Windows-1250, the page of most exports
// whose letters tell nothing (ASCII, or only letters ISO-8859-2 shares with
// it). Lines are cut in this text; the template's own texts (Windows-1250)
// are written in it to be found there; what is cut out becomes ISO-8859-2
// for the bank and Windows-1250 for the report.
class StronaWejscia
{
public:
    explicit StronaWejscia(int kodowanie);

    // 1-4: the page the text is read in.
    int kodowanie() const { return m_kodowanie; }
    bool utf8() const { return m_kodowanie == 4; }

    // Appends `tekst` in ISO-8859-2 to `wynik`; a character with no letter
    // or sign to become is `brak`.
    void naIso(std::string_view tekst, std::string& wynik, char brak = ' ') const;
    std::string naIso(std::string_view tekst, char brak = ' ') const;
    // The same in Windows-1250, for the report.
    std::string naWin(std::string_view tekst) const;
    void naWin(std::string_view tekst, std::string& wynik) const;
    // A template's text written in this page; nullopt when the page lacks
    // one of its characters, so that no line can hold it. Not `dokladnie`:
    // such a character becomes its plain letter or sign, or a blank.
    std::optional<std::string> zWin(std::string_view cp1250, bool dokladnie = true) const;

private:
    int m_kodowanie;
    const TablicaBajtow* m_doIso = nullptr;
    const TablicaBajtow* m_doIsoPytajnik = nullptr;
    const TablicaBajtow* m_doWin = nullptr;
};
