#pragma once
// The three record types as plain values, so checks, bank-file builders and
// importers work without a table or a window. Text is Windows-1250; an empty
// optional is an empty (NULL) field.
#include "platform/amount.h"

#include <QDate>
#include <QTime>
#include <cstdint>
#include <optional>
#include <string>

// A row of `bazagl`.
struct TPrzelew
{
    int64_t Nr = 0; // 0 until stored
    std::optional<int> Nr_r;
    std::string ID, NA, UL, PT, TO;
    std::optional<int> SO;
    std::optional<Amount> KO;
    std::string PA, DK, ZS, TD, ND, NP, TW, D1, D2, OK, SY;
    std::optional<QDate> Data;
    std::optional<QTime> Czas;
    std::optional<int> Usuniety;
    std::string Zapis, D3, RF;
};

// A row of `rach`.
struct TRachunekWlasny
{
    int64_t Nr_r = 0;
    std::string Nr_rach, Opis, Zapis, PA;
    std::optional<int> SO;
    std::optional<int> DomyslOper;
    std::string RF;
};

// A row of `kontrah`.
struct TKontrahent
{
    int64_t Nr = 0;
    std::string ID, NA, UL, PT, TO;
    std::optional<int> SO;
    std::optional<Amount> KO;
    std::string PA, DK, ZS, TD, ND, NP, TW, D1, D2, D3, OK, SY;
};

// KodOperacji values.
enum KodOperacji : int { kPrzelew = 43, kWynagrodzenie = 60, kZUS = 340, kUS = 342 };
