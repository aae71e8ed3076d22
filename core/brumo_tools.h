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

// Code pages.
int WykryjKodowanie(std::string_view text);
std::string KonwertujKodowanie(std::string_view text, int zrodlo, int cel);
std::string IsoNaWin(std::string_view text);
std::string WinNaIso(std::string_view text);

// Text.
std::string DuzeLitery(std::string_view text);
std::string TylkoCyfry(std::string_view text, bool zMyslnikiem);
std::string TylkoZnaki(std::string_view text);
std::string UsunSpacje(std::string_view text);
std::string UsunSpacjeProste(std::string_view text);
// Replace-all. Returns false (text unchanged) when the replacement would not
// end: the text grows past a bound while Old keeps reappearing.
std::string ZamienWszystko(std::string_view stary, std::string_view nowy, std::string_view text, bool* ok = nullptr);
std::string UsunZnakiSpecjalne(std::string_view text);
std::string KopiujZnaki(std::string_view text, int od, int dO);
// Key filter of the bank-text edits: sets `klawisz` to 0 for ':', '"' and '|'.
void FiltrKlawisza(char& klawisz);
bool CzyZnakFiltrowany(char klawisz);

// Numbers and accounts.
bool SprawdzNRB(std::string_view text);
bool SprawdzRachunek(std::string_view text, bool pl);
bool SprawdzNumerBanku(std::string_view text, bool tylkoCyfry);
bool SprawdzPESEL(std::string_view text);
bool SprawdzNIP(std::string_view text);
bool SprawdzREGON(std::string_view text);
bool SprawdzREGON9(std::string_view text);
std::string NormalizujRachunek(std::string_view text);
bool CzyStaryRachunek(std::string_view text);
// 0 good, 1 "Błędna liczba kontrolna rachunku", 2 "Błędny numer banku",
// 3 "Błędny numer starego rachunku Velorn".
int KodBleduRachunku(std::string_view text);
std::string FormatujRachunek(std::string_view text);
bool SprawdzOkres(std::string_view text);

// Base-35 three-character code.
std::string NumerNaKod(int n);
int KodNaNumer(std::string_view text);
std::string NumerNaVXY(int n);
