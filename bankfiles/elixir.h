#pragma once
// The ELIXIR line: sixteen comma-separated fields, text fields quoted, sub-
// fields joined by "|". Built from the same prepared values as QVTX lines;
// returned without its CR LF. Pure functions.
#include "bankfiles/qvtx.h"

#include <string>
#include <string_view>

enum class WariantElixir { Zwykly, ZUS, US };

// Code 342 is a tax-office order, else `ZS` "T" a social-insurance order,
// else an ordinary one (salaries included).
WariantElixir WariantZlecenia(const WartosciZlecenia& w);

// Field 12 by variant.
std::string SzczegolyElixir(const WartosciZlecenia& w);

// One order's line. `referencja` is field 16 (cut to 35 characters), `data`
// field 2 as "yyyymmdd".
std::string LiniaELIXIR(const WartosciZlecenia& w, const WartosciRachunku& r, const DanePlatnika& p,
                        std::string_view referencja, std::string_view data);
