/*
 * Builds one ELIXIR line from prepared order, account and payer values. WariantZlecenia picks the
 * variant, SzczegolyElixir fills the details field from it, and LiniaELIXIR puts the
 * comma-separated fields together. Texts are quoted with cytat, and each text goes through
 * czystyIso, so it leaves in the bank's code page with special characters removed. The helpers
 * keep no state.
 */
#include "bankfiles/elixir.h"

#include "core/brumo_tools.h"
#include "core/records.h"

namespace {

// Characters od..od+n-1 (0-based) of a text, empty past its end.
std::string_view wycinek(std::string_view s, size_t od, size_t n)
{
    // An offset at or past the end gives an empty view instead of throwing. substr already clips a
    // count that runs past the end, so wycinek("abc", 1, 35) is "bc".
    return od < s.size() ? s.substr(od, n) : std::string_view();
}

// Every sub-field is cleaned on its own, so each is trimmed; every text,
// codes and the reference included, goes out in the bank's page.
std::string czystyIso(std::string_view s)
{
    return UsunZnakiSpecjalne(WinNaIsoDoBanku(s));
}

// A name in two 35-character slices, then street and town.
std::string adresElixir(std::string_view nazwa, std::string_view ulica, std::string_view miasto)
{
    // The name always gives two slices, so a 20-character name still adds an empty second
    // sub-field. The address therefore always has four sub-fields.
    return czystyIso(wycinek(nazwa, 0, 35)) + "|" + czystyIso(wycinek(nazwa, 35, 35)) + "|" + czystyIso(ulica) + "|"
        + czystyIso(miasto);
}

std::string cytat(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

} // namespace

WariantElixir WariantZlecenia(const WartosciZlecenia& w)
{
    // The tax-office code is tested before the ZUS flag, so an order that is both goes out as US.
    if (w.SO == kUS)
        return WariantElixir::US;
    if (w.ZUS)
        return WariantElixir::ZUS;
    return WariantElixir::Zwykly;
}

std::string SzczegolyElixir(const WartosciZlecenia& w)
{
    switch (WariantZlecenia(w)) {
    case WariantElixir::ZUS: {
        // Types D and E replace the declaration digits with six zeros. Any other type is followed
        // by D1 and D2 as they stand.
        const bool bezDeklaracji = w.TW == "D" || w.TW == "E";
        const std::string deklaracja = w.TW + (bezDeklaracji ? std::string("000000") : w.D1 + w.D2);
        return czystyIso(w.NP) + "|" + czystyIso(w.TD + w.ND) + "|" + czystyIso(deklaracja) + "|" + czystyIso(w.D3);
    }
    case WariantElixir::US:
        return czystyIso("/TI/" + w.TD + w.ND + "/OKR/" + w.OK) + "|" + czystyIso("/SFP/" + w.SY + "/TXT/" + w.TO);
    case WariantElixir::Zwykly:
        break;
    }
    std::string s;
    // The title is cut into four 35-character sub-fields, 140 characters in all, and anything past
    // that is dropped. A short title still gives four sub-fields, some of them empty.
    for (size_t od = 0; od < 140; od += 35) {
        if (od)
            s += '|';
        s += czystyIso(wycinek(w.TO, od, 35));
    }
    return s;
}

std::string LiniaELIXIR(const WartosciZlecenia& w, const WartosciRachunku& r, const DanePlatnika& p,
                        std::string_view referencja, std::string_view data)
{
    const WariantElixir wariant = WariantZlecenia(w);
    const std::string wlasny = WinNaIsoDoBanku(r.Nr_rach);
    const std::string odbiorcy = WinNaIsoDoBanku(w.ID);
    std::string s;
    s.reserve(320);
    s += wariant == WariantElixir::ZUS ? "120," : "110,";
    s += data;
    s += ',' + std::to_string(w.KO);
    // Characters 3 to 10 of the account number; a shorter number gives a shorter or empty field.
    s += ',' + std::string(wycinek(wlasny, 2, 8)) + ",0,";
    s += cytat(wlasny) + ',' + cytat(odbiorcy) + ',';
    s += cytat(adresElixir(p.NA, p.UL, p.PT)) + ',';
    s += cytat(adresElixir(w.NA, w.UL, w.PT)) + ",0,";
    s += std::string(wycinek(odbiorcy, 2, 8)) + ',';
    s += cytat(SzczegolyElixir(w)) + ",\"\",\"\",";
    s += wariant == WariantElixir::US ? "71," : "51,";
    // The reference is cut to 35 characters before cleaning, so the cleaning can only shorten it
    // further.
    s += cytat(czystyIso(wycinek(referencja, 0, 35)));
    return s;
}
