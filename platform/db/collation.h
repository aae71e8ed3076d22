#pragma once
// The Polish case-insensitive order of the tables' secondary indexes
// (PL_NOCASE) and the folding that locate() and the filter use. Folding maps
// the same letters as the program's upper-casing: a-z and the nine Polish
// small letters; the order is the Polish alphabet (a < ą < b < c < ć ...).
#include <string>
#include <string_view>

namespace db {

// Windows-1250 text upper-cased by the folding pairs above; same length.
std::string plFold(std::string_view cp1250);
// Three-way comparison of two Windows-1250 texts in the Polish order,
// ignoring case; equal folded texts compare by their bytes so the order is total.
int plCompare(std::string_view a, std::string_view b);
// The same on UTF-8 text, as the SQLite collation sees it.
int plCompareUtf8(std::string_view a, std::string_view b);

// A byte string whose plain byte order (shorter first on a common start) is
// the order above, so an ordinary index over it sorts in Polish without any
// collation of ours: the letters' Polish weights, a 0 byte, then the UTF-8
// text for ties. From Windows-1250 or from UTF-8 text; both give the same
// key for the same text.
std::string plSortKey(std::string_view cp1250);
std::string plSortKeyUtf8(std::string_view utf8);
// plSortKeyUtf8(utf8) == key, without building the key for plain ASCII.
bool plSortKeyMatchesUtf8(std::string_view utf8, std::string_view key);

} // namespace db
