#pragma once
// The text search of the orders and counterparties grids: does a field,
// read as the grid shows it, hold the searched text? Windows-1250 bytes.
#include "platform/db/types.h"

#include <string>
#include <string_view>

// The searched text prepared once: upper-cased, non-breaking spaces read as
// plain ones (a user types the thousands separator as a space).
std::string TekstSzukany(std::string_view tekst);

// True when the field, in any form a user reads it, holds `szukany` (from
// TekstSzukany). An amount counts as its plain text ("1234,5"), as the grid
// shows it ("1 234,50 zł") and without the thousands separator ("1234,50 zł").
bool PoleZawiera(const db::Value& v, const std::string& szukany);
