#pragma once
// Readers shared by the file preview, the signing and the import: lines of a
// bank file, ":"-fields and tags. They never throw and never index past the
// text; a missing field is an empty text. Text is 8-bit bytes as read.
#include <string>
#include <string_view>
#include <vector>

// Lines end at CR LF, LF or a lone CR; a final line end adds no empty line.
// NUL bytes are ordinary bytes. Views point into `text`.
std::vector<std::string_view> PodzielLinie(std::string_view text);
// The first line only (the whole text when it has no line end).
std::string_view PierwszaLinia(std::string_view text);
// Every line followed by CR LF: the text a signature is taken over.
std::string ZlaczLinieCRLF(const std::vector<std::string_view>& lines, size_t count);

// Field `n` (from 1) of the text split at `separator`, no quoting; empty when
// the separators run out first. n <= 1 gives the text before the first one.
std::string PobierzPole(int n, std::string_view text, char separator);
// The same at ":".
std::string WezPole(int n, std::string_view line);

// Leading and trailing bytes with codes up to 32 removed.
std::string Przytnij(std::string_view text);
// Blank between every four characters: "A1A2DB9E..." -> "A1A2 DB9E ...".
std::string GrupujPoCztery(std::string_view text);

// The tags of one booking line, read by splitting it at ":" and matching the
// first two characters of each field: a value never counts as a tag.
class TagiLinii
{
public:
    explicit TagiLinii(std::string_view line);
    // Value of the first field whose tag is `tag` (two characters), as read;
    // empty when no field has that tag.
    std::string_view wartosc(std::string_view tag) const;
    bool ma(std::string_view tag) const;

private:
    std::vector<std::string_view> m_pola;
};

// A whole number as the file writes it: optional sign and 1 to 18 digits.
bool CzytajLiczbe(std::string_view text, long long& value);
