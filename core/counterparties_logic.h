#pragma once
// Rules of the counterparties window that need no window: the search over
// all fields, the delete question, the state captions, the sort orders, the
// search history and the PS/VXY converter. Text is Windows-1250 bytes.
#include "platform/db/table.h"
#include "platform/db/table_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kontr {

// The grid's columns; without OpcjaPA the PA and ND columns are left out.
std::vector<db::Column> KolumnyKontrahentow(bool opcjaPA);

// Index of a sort choice: 0 "nazw", 1 "adr", 2 "rach", anything else "nazw".
std::string IndeksSortowania(int wybor);

// The title label for the table's state.
std::string TytulStanu(db::State stan);

// "Czy chcesz usunąć zaznaczoną pozycję?" for fewer than two rows, else the
// question with the number and its Polish plural.
std::string PytanieUsuniecia(int n);

struct Trafienie
{
    int recNo = 0; // 1-based row of the view
    int pole = 0; // field index
};
// From the row after the current one to the end (the last row itself when
// the current row is the last), every non-null field in field order: the
// first whose upper-cased text holds the upper-cased `tekst`. Never wraps.
// Does not move the cursor. Nothing for an empty text.
std::optional<Trafienie> Szukaj(const db::Table& t, std::string_view tekst);
// "Nie znaleziono ciągu: " + text.
std::string NieZnaleziono(std::string_view tekst);

// The search history: the text goes to the top unless it is there already.
void DodajDoHistorii(std::vector<std::string>& historia, const std::string& tekst);

// "PS->VXY": a whole decimal number gives NumerNaVXY of it; anything else nothing.
std::optional<std::string> PSnaVXY(std::string_view ps);
// "VXY->PS": six characters lose their 5th, 3rd and 1st; three characters
// give KodNaNumer in decimal (-1 for a bad code); any other length "".
std::string VXYnaPS(std::string_view vxy);

} // namespace kontr
