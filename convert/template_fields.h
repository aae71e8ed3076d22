#pragma once
// Cutting order fields out of an input line: separated fields with an
// optional text qualifier, and fixed columns. Shared by the template
// converter and the built-in ones. Lines are bytes; positions and field
// numbers count from 1. Pure functions.
#include "bankfiles/verifier_text.h" // Przytnij

#include <QDateTime>
#include <string>
#include <string_view>
#include <vector>

// Where a field's text lies in its line: 0-based [start, koniec).
struct PolozeniePola
{
    size_t start = 0;
    size_t koniec = 0;
};

// A line is read from the left: a rest beginning with the qualifier Q gives
// the text up to the next Q (one S right behind that Q is dropped, and text
// between the closing Q and the next S is the next field; with no closing Q
// the field runs to the next S and is the last); otherwise the text up to
// the next S. A separator at the very end adds no field. An empty S never
// occurs, so the rest of the line is one field; an empty Q never opens one.
// A doubled qualifier is no escape: it ends the field.
std::string PobierzPoleZKwalifikatorem(int n, std::string_view linia, std::string_view separator,
                                       std::string_view kwalifikator);
int LiczbaPol(std::string_view separator, std::string_view linia, std::string_view kwalifikator);
// Field n's text in the unsplit line (inside its qualifiers); false when the
// line has fewer fields or n < 1.
bool PozycjaPola(int n, std::string_view linia, std::string_view separator, std::string_view kwalifikator,
                 PolozeniePola& polozenie);

// Where fields 1 to `ile` lie, in one walk of the line; fewer when the line
// has fewer.
void PolozeniaPol(std::string_view linia, std::string_view separator, std::string_view kwalifikator, size_t ile,
                  std::vector<PolozeniePola>& polozenia);

// Columns od..dO (inclusive) of the line, trimmed; empty unless od >= 1 and
// dO > od, so a one-column range yields nothing.
std::string KopiujKolumny(std::string_view linia, int od, int dO);

// Leading "0" removed; "0" when nothing is left (an empty text too).
std::string UsunWiodaceZera(std::string_view text);
// Every byte of `text` found in `zbior` becomes a blank.
std::string WyczyscZnaki(std::string_view text, std::string_view zbior);
// "A" + MMDD + "INT." + h*10000 + m*100 + s (no leading zeros).
std::string NazwaPlikuWynikowego(const QDateTime& kiedy);
