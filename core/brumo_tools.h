#pragma once
// The program's knowledge of Polish text and Polish numbers: code pages,
// upper-casing, check digits of accounts, sort codes, NIP, PESEL and REGON,
// the tax-period code, account formatting and the three-character code.
// Free functions without state; text is Windows-1250 bytes unless a routine
// says otherwise; positions are 1-based. Checks never throw.
#include <string>
#include <string_view>

// KodowanieZnakow: 1 ISO-8859-2, 2 Windows-1250, 3 CP852, 4 UTF-8; 0 undetermined.
enum KodowanieZnakow : int { kUndetermined = 0, kISO88592 = 1, kWin1250 = 2, kCP852 = 3, kUTF8 = 4 };

// The issuing bank's three-digit number and its eight-digit sort code.
inline constexpr const char* NumerBankuWlasnego = "187";
inline constexpr const char* NumerRozliczeniowyWlasny = "18700006";

// Code pages. Detection gives 4 for valid UTF-8 holding any character beyond
// ASCII, else the 8-bit page with most Polish letter codes (0 on a tie or
// none); a byte 0x80-0x9F, a control code in ISO-8859-2, rules that page out.
int WykryjKodowanie(std::string_view text);
// The same detection over a text given in pieces (a large file read piece by
// piece); a piece may end inside a character.
class WykrywaczKodowania
{
public:
    void dodaj(std::string_view kawalek);
    int wynik() const;

private:
    std::string m_reszta; // the start of a UTF-8 character cut by a piece's end
    bool m_niepusty = false, m_utf8 = true;
    bool m_nieAscii = false; // a byte above 127 seen
    bool m_c1 = false; // a byte 0x80-0x9F seen
    size_t m_licz[3] = {0, 0, 0};
};
// Converts the 18 Polish letters between pages 1-3; page 4 is decoded to or
// encoded from Windows-1250 (characters it lacks become '?'). A page outside
// 1-4 leaves the text unchanged.
std::string KonwertujKodowanie(std::string_view text, int zrodlo, int cel);
// The six-letter swap of QVTX files (A5 8C 8F B9 9C 9F <-> A1 A6 AC B1 B6 BC).
std::string IsoNaWin(std::string_view text);
std::string WinNaIso(std::string_view text);
// Text written to a bank file and read back from one. Every character of
// Windows-1250 goes to its place in ISO-8859-2 (Š, Ť, Ž, Ľ as well as the six
// Polish letters); one ISO-8859-2 lacks becomes a plain dash or apostrophe, or
// a blank, never a byte 0x80-0x9F, which the bank takes for a control code.
// A control byte (0x00-0x1F, 0x7F) becomes a blank too.
// Read back, every ISO-8859-2 character goes to its Windows-1250 place; bytes
// 0x80-0x9F stay, as files written before hold Windows-1250's signs there.
std::string WinNaIsoDoBanku(std::string_view text);
std::string IsoNaWinZBanku(std::string_view text);

// Text.
std::string DuzeLitery(std::string_view text);
std::string TylkoCyfry(std::string_view text, bool zMyslnikiem);
std::string TylkoZnaki(std::string_view text);
std::string UsunSpacje(std::string_view text);
std::string UsunSpacjeProste(std::string_view text);
// Replace-all; always ends. A shorter New rescans from the start after each
// replacement ("aa" -> "a" turns "aaaa" into "a"); an equal or longer New is
// replaced left to right once, never rescanning inserted text. Equal Old and
// New, or an empty Old, leave the text unchanged.
std::string ZamienWszystko(std::string_view stary, std::string_view nowy, std::string_view text);
std::string UsunZnakiSpecjalne(std::string_view text);
// Bytes `od`..`dO` (1-based, inclusive; Windows-1250 is one byte a character).
// Empty when the text is empty, dO < od or the text is shorter than od.
std::string KopiujZnaki(std::string_view text, int od, int dO);
// Key filter of the bank-text edits: sets `klawisz` to 0 for ':', '"' and '|'.
void FiltrKlawisza(char& klawisz);
bool CzyZnakFiltrowany(char klawisz);

// Numbers and accounts.
bool SprawdzNRB(std::string_view text);
bool SprawdzRachunek(std::string_view text, bool pl);
// Without `tylkoCyfry` the text is first reduced to its digits; with it the
// text is taken as it is, and any non-digit makes it invalid.
bool SprawdzNumerBanku(std::string_view text, bool tylkoCyfry);
bool SprawdzPESEL(std::string_view text);
bool SprawdzNIP(std::string_view text);
// The text as typed: 9 or 14 characters, all digits (no cleaning).
bool SprawdzREGON(std::string_view text);
// Digits only; of 13 or more digits the first nine are checked.
bool SprawdzREGON9(std::string_view text);
std::string NormalizujRachunek(std::string_view text);
bool CzyStaryRachunek(std::string_view text);
// 0 good, 1 "Błędna liczba kontrolna rachunku", 2 "Błędny numer banku",
// 3 "Błędny numer starego rachunku Velorn".
int KodBleduRachunku(std::string_view text);
std::string FormatujRachunek(std::string_view text);
bool SprawdzOkres(std::string_view text);

// Base-35 three-character code (no "0"); out of 1..42875 the codes give the
// text "przekroczony zakres", KodNaNumer gives -1 for a text not a code.
std::string NumerNaKod(int n);
int KodNaNumer(std::string_view text);
std::string NumerNaVXY(int n);
