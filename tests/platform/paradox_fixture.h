#pragma once
// Version-1 tables for tests, written with pxlib's own writer: the fields
// of the first program generation, Polish letters in the table's code page,
// deleted records, and an encrypted table.
#include <cstdlib>
#include <cstring>
// The library's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}
#include <string>
#include <variant>
#include <vector>

namespace pxfix {

struct Pole
{
    const char* nazwa;
    char typ; // pxfAlpha, pxfShort, ...
    int rozmiar;
};

// Empty: a blank field.
using Wartosc = std::variant<std::monostate, std::string, long, double>;

struct Opcje
{
    int stronaKodowa = 1250;
    std::vector<int> usun; // record numbers deleted after writing, highest first
    const char* haslo = nullptr;
};

// Writes `plik`; false when the library refuses.
inline bool zapisz(const std::string& plik, const std::vector<Pole>& pola,
                   const std::vector<std::vector<Wartosc>>& wiersze, const Opcje& o = {})
{
    pxdoc_t* px = PX_new();
    if (!px)
        return false;
    auto* f = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * pola.size(), "test"));
    int rozmiar = 0;
    for (size_t i = 0; i < pola.size(); ++i) {
        f[i].px_fname = PX_strdup(px, pola[i].nazwa);
        f[i].px_ftype = pola[i].typ;
        f[i].px_flen = pola[i].rozmiar;
        f[i].px_fdc = 0;
        rozmiar += pola[i].rozmiar;
    }
    if (PX_create_file(px, f, static_cast<int>(pola.size()), plik.c_str(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(px);
        return false;
    }
    PX_set_value(px, "codepage", static_cast<float>(o.stronaKodowa));
    if (o.haslo)
        PX_set_parameter(px, "password", o.haslo);
    std::vector<char> rekord(static_cast<size_t>(rozmiar));
    bool ok = true;
    for (const auto& w : wiersze) {
        std::memset(rekord.data(), 0, rekord.size());
        char* p = rekord.data();
        for (size_t i = 0; i < pola.size(); ++i) {
            const Wartosc& v = w[i];
            if (!std::holds_alternative<std::monostate>(v)) {
                switch (pola[i].typ) {
                case pxfAlpha:
                    PX_put_data_alpha(px, p, pola[i].rozmiar, const_cast<char*>(std::get<std::string>(v).c_str()));
                    break;
                case pxfShort:
                    PX_put_data_short(px, p, pola[i].rozmiar, static_cast<short>(std::get<long>(v)));
                    break;
                case pxfLong:
                case pxfAutoInc:
                case pxfDate:
                case pxfTime:
                    PX_put_data_long(px, p, pola[i].rozmiar, static_cast<int>(std::get<long>(v)));
                    break;
                case pxfCurrency:
                case pxfNumber:
                    PX_put_data_double(px, p, pola[i].rozmiar, std::get<double>(v));
                    break;
                case pxfLogical:
                    PX_put_data_byte(px, p, pola[i].rozmiar, static_cast<char>(std::get<long>(v)));
                    break;
                }
            }
            p += pola[i].rozmiar;
        }
        ok = PX_put_record(px, rekord.data()) >= 0 && ok;
    }
    for (int r : o.usun)
        ok = PX_delete_record(px, r) >= 0 && ok;
    PX_close(px);
    PX_delete(px);
    return ok;
}

// Days since 1 January of year 1, as the table stores a date.
inline long dzien(int r, int m, int d)
{
    return PX_GregorianToSdn(r, m, d) - 1721425;
}

} // namespace pxfix
