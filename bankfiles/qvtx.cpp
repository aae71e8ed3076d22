/*
 * Builds the lines of a QVTX bank file from prepared order, account and payer values, and computes
 * the file's MD5 signature. Each line is a chain of tags on a Linia, with every text value passed
 * through iso first. Optional tags are dropped when their value is empty. LiniaUznaniaQVTX chooses
 * among the three credit-line layouts, and KodLiniiWn picks the debit code. PodpisMD5 hashes the
 * same CR LF-terminated text that TekstLinii produces, without building it.
 */
#include "bankfiles/qvtx.h"

#include "bankfiles/md5.h"
#include "core/brumo_tools.h"
#include "core/records.h"

namespace {

// A cleaned value in the bank's page, codes and references as well as names
// (another tool may store any letter in a code); a sign or control byte
// turned into a blank there is trimmed as any blank.
std::string iso(std::string_view s)
{
    return UsunZnakiSpecjalne(WinNaIsoDoBanku(s));
}

// A line is a run of tags, each a two-letter code, its value and ":".
class Linia
{
public:
    // Appends the code, the value and a colon: tag("SO", "51") adds "SO51:", and an empty value
    // still writes "SO:".
    Linia& tag(const char* kod, std::string_view wartosc)
    {
        m_s += kod;
        m_s += wartosc;
        m_s += ':';
        return *this;
    }
    // Bracketed tags of the format: left out when empty.
    Linia& opcja(const char* kod, std::string_view wartosc)
    {
        if (!wartosc.empty())
            tag(kod, wartosc);
        return *this;
    }
    Linia& liczba(const char* kod, int64_t v) { return tag(kod, std::to_string(v)); }
    Linia& dopisz(std::string_view czesc)
    {
        m_s += czesc;
        return *this;
    }
    // Callable only on an rvalue, so the text is moved out and the Linia is left without it.
    std::string str() && { return std::move(m_s); }

private:
    std::string m_s;
};

// Start of every order's credit line: account, code, amount, the EL flag.
Linia poczatekUznania(const WartosciZlecenia& w)
{
    // Returns the Linia, not its text, so the credit-line builders can keep appending tags.
    Linia l;
    l.tag("ID", iso(w.ID)).liczba("SO", w.SO).liczba("KO", w.KO).tag("EL", "T");
    return l;
}

// Feeds the hash in the pieces MD5Update is meant to take.
void dodaj(MD5Context& ctx, std::string_view s)
{
    constexpr size_t kPiece = 16384;
    while (!s.empty()) {
        const size_t n = s.size() < kPiece ? s.size() : kPiece;
        MD5Update(ctx, s.data(), n);
        s.remove_prefix(n);
    }
}

} // namespace

std::string NaglowekQVTX(bool plikUS, std::string_view kodRozliczeniowy, std::string_view data, std::string_view czas,
                         std::string_view program)
{
    // Every field, the version included, is followed by a colon; an empty sort code leaves two
    // colons side by side.
    std::string s = plikUS ? ":US:1.0:" : ":QVTX:1.0:";
    for (std::string_view pole : {kodRozliczeniowy, data, czas, program, std::string_view(kWersjaQVTX)}) {
        s += pole;
        s += ':';
    }
    return s;
}

std::string LiniaPrzelewuQVTX(const WartosciZlecenia& w, bool opcjaPA)
{
    Linia l;
    l.tag("ID", iso(w.ID));
    // In type 1 the optional PA sits right after ID, and NA, UL, PT and TO are written even when
    // empty.
    if (opcjaPA)
        l.opcja("PA", iso(w.PA));
    l.liczba("SO", w.SO).liczba("KO", w.KO).tag("EL", "T");
    l.tag("NA", iso(w.NA)).tag("UL", iso(w.UL)).tag("PT", iso(w.PT)).tag("TO", iso(w.TO));
    return std::move(l).str();
}

std::string LiniaZUSQVTX(const WartosciZlecenia& w)
{
    Linia l;
    // Always starts with "ZST:"; every later tag is left out when empty.
    l.tag("ZS", "T").opcja("NA", iso(w.NA)).opcja("PT", iso(w.PT));
    l.opcja("TD", iso(w.TD)).opcja("ND", iso(w.ND)).opcja("NP", iso(w.NP)).opcja("TW", iso(w.TW));
    l.opcja("D1", iso(w.D1)).opcja("D2", iso(w.D2)).opcja("D3", iso(w.D3));
    return std::move(l).str();
}

std::string LiniaUSQVTX(const WartosciZlecenia& w)
{
    Linia l;
    l.opcja("NA", iso(w.NA)).opcja("PT", iso(w.PT));
    l.opcja("TD", iso(w.TD)).opcja("ND", iso(w.ND)).opcja("OK", iso(w.OK)).opcja("SY", iso(w.SY));
    return std::move(l).str();
}

std::string LiniaUznaniaZUSQVTX(const WartosciZlecenia& w, bool opcjaPA)
{
    Linia l = poczatekUznania(w);
    // Here PA, when enabled, follows TO instead of ID; NA is always written, while UL, PT and TO
    // are optional.
    l.tag("NA", iso(w.NA)).opcja("UL", iso(w.UL)).opcja("PT", iso(w.PT)).opcja("TO", iso(w.TO));
    if (opcjaPA)
        l.opcja("PA", iso(w.PA));
    l.dopisz(LiniaZUSQVTX(w));
    return std::move(l).str();
}

std::string LiniaUznaniaUSQVTX(const WartosciZlecenia& w)
{
    Linia l = poczatekUznania(w);
    l.tag("NA", iso(w.NA)).opcja("UL", iso(w.UL)).opcja("PT", iso(w.PT)).opcja("TO", iso(w.TO));
    l.dopisz(LiniaUSQVTX(w));
    return std::move(l).str();
}

std::string LiniaUznaniaQVTX(const WartosciZlecenia& w, bool plikUS, bool opcjaPA)
{
    // The tax-office file is checked first, so the ZUS flag has no effect there.
    if (plikUS)
        return LiniaUznaniaUSQVTX(w);
    if (w.ZUS)
        return LiniaUznaniaZUSQVTX(w, opcjaPA);
    return LiniaPrzelewuQVTX(w, opcjaPA);
}

int KodLiniiWn(const WartosciZlecenia& w, bool plikUS, bool opcjaKVD)
{
    if (plikUS)
        return kKodObciazeniaUS;
    // An order whose SO equals kZUS gets the social-insurance debit code; every other order gets
    // 593, or 43 in the KVD variant.
    if (w.SO == kZUS)
        return kKodObciazeniaZUS;
    return opcjaKVD ? kKodUznania : kKodObciazenia;
}

std::string LiniaWnQVTX(const WartosciZlecenia& w, const WartosciRachunku& r, const DanePlatnika& p, int kod,
                        bool opcjaPA, bool zRF)
{
    Linia l;
    l.tag("ID", iso(r.Nr_rach));
    if (opcjaPA)
        l.opcja("PA", iso(r.PA));
    l.liczba("SO", kod).liczba("KO", w.KO).tag("EL", "T");
    // Name, street and town come from the payer, and the title comes from the order.
    l.tag("NA", iso(p.NA)).tag("UL", iso(p.UL)).tag("PT", iso(p.PT)).tag("TO", iso(w.TO));
    if (zRF)
        l.opcja("RF", iso(w.RF));
    return std::move(l).str();
}

std::string LiniaZbiorczaQVTX(const WartosciRachunku& r, const DanePlatnika& p, int64_t sumaGroszy, bool opcjaKVD)
{
    Linia l;
    // The collective line's PA is optional whatever opcjaPA says; its title is the account's Opis
    // and its reference is the account's RF.
    l.tag("ID", iso(r.Nr_rach)).opcja("PA", iso(r.PA));
    l.liczba("SO", opcjaKVD ? kKodUznania : kKodObciazenia).liczba("KO", sumaGroszy).tag("EL", "T");
    l.tag("NA", iso(p.NA)).tag("UL", iso(p.UL)).tag("PT", iso(p.PT)).tag("TO", iso(r.Opis));
    l.opcja("RF", iso(r.RF));
    return std::move(l).str();
}

std::string StopkaQVTX(int64_t liczbaLinii, int64_t sumaGroszy)
{
    // Example: 3 lines and 12345 grosze give ":3:12345:".
    return ":" + std::to_string(liczbaLinii) + ":" + std::to_string(sumaGroszy) + ":";
}

std::string TekstLinii(const std::vector<std::string>& linie)
{
    // Reserves the exact size: each line plus two bytes for CR LF.
    size_t n = 0;
    for (const auto& l : linie)
        n += l.size() + 2;
    std::string s;
    s.reserve(n);
    for (const auto& l : linie) {
        s += l;
        s += "\r\n";
    }
    return s;
}

std::string PodpisMD5(const std::vector<std::string>& linie, std::optional<std::string_view> dodatkowaLinia)
{
    MD5Context ctx;
    MD5Init(ctx);
    // Hashes the same bytes as TekstLinii(linie), then the added line and its CR LF, without
    // building that text.
    for (const auto& l : linie) {
        dodaj(ctx, l);
        dodaj(ctx, "\r\n");
    }
    if (dodatkowaLinia) {
        dodaj(ctx, *dodatkowaLinia);
        dodaj(ctx, "\r\n");
    }
    MD5Digest d;
    MD5Final(d, ctx);
    return MD5Hex(d);
}

std::string LiniaDatyCzasu(std::string_view data, std::string_view czas)
{
    // Plain concatenation with no separator, so "yyyymmdd" and "hhmm" give twelve characters.
    return std::string(data) + std::string(czas);
}
