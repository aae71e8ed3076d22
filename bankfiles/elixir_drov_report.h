#pragma once
// The file preview's reports of ELIXIR import files and of the bank's two
// DROV report formats (supplier invoices, general-ledger bookings). They
// check nothing: they list the operations and end with a total. Report lines
// are Windows-1250; nothing here throws on any input.
#include "bankfiles/verifier.h"

#include <QString>
#include <string>
#include <string_view>

// Field `n` (from 1) of a text split at `separator`, where a field that
// begins with `quote` runs to the next `quote` and must be followed directly
// by the separator. Empty when the fields run out first.
std::string PobierzPoleCSV(int n, std::string_view text, char separator, char quote);
// Field `n` of an ELIXIR line, without its enclosing double quotes.
std::string PoleElixir(int n, std::string_view line);
// UTF-8 text in Windows-1250; characters it lacks and broken sequences
// become '?'.
std::string Utf8NaWin(std::string_view text);
// Characters `od`..`dO` (1-based, inclusive) of a UTF-8 text, never cutting
// a character in two. Bytes that begin no character count as one each.
std::string ZnakiUtf8(std::string_view text, int od, int dO);

// `sciezka` is the file's full name, used only in the texts.
RaportPliku RaportElixir(std::string_view bajty, const QString& sciezka);
RaportPliku RaportDROV(std::string_view bajty, const QString& sciezka);
RaportPliku RaportDROVKsiegowania(std::string_view bajty, const QString& sciezka);
