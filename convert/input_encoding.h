#pragma once
// How a foreign file's text is written: the UTF-8 byte-order mark that
// today's programs put before the first line, and turning UTF-8 text into
// the one-byte page a bank file needs. Nothing here throws.
#include "platform/codepage.h"

#include <QString>
#include <string>
#include <string_view>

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
// quotes and dashes, or a blank; a non-breaking space is a blank.
std::string NaStrone(const QString& tekst, cp::Page strona);
// UTF-8 bytes the same way; a malformed sequence becomes a blank.
std::string Utf8NaStrone(std::string_view utf8, cp::Page strona);
