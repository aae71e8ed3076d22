#include "convert/builtin_formats.h"

#include "convert/byte_text.h"
#include "convert/input_encoding.h"
#include "core/brumo_tools.h"

#include <array>
#include <bit>
#include <cstring>

const OpisFormatuWbudowanego kFormatyWbudowane[kLiczbaWbudowanych] = {
    {"UNI", "Plik UNI*", "Wewn\xEAtrzny szablon konwersji (plik UNI)"},
    {"UNZ", "Plik UNZ*", "Wewn\xEAtrzny szablon konwersji (plik UNZ)"},
    {"NB0", "Plik NB0*", "Wewn\xEAtrzny szablon konwersji (plik NB0)"},
    {"ASCII", "Plik ASCII*", "Wewn\xEAtrzny szablon konwersji (plik ASCII)"},
    {"ELIXIR", "Plik ELIXIR*", "Wewn\xEAtrzny szablon konwersji (plik ELIXIR)"},
    {"DBF", "Plik DBF*", "Wewn\xEAtrzny szablon konwersji (plik DBF)"},
    {"XML", "Plik XML*", "Wewn\xEAtrzny szablon konwersji (plik XML)"},
};

const char* const kRachunkiZUS[4] = {"83101010230000261395100000", "78101010230000261395200000",
                                     "73101010230000261395300000", "68101010230000261395400000"};

namespace {

std::string trim32(std::string_view s)
{
    return std::string(bajty::Przytniete(s));
}

// The qualifier splitting of the converters: a field that begins with the
// qualifier runs to the next one; a doubled qualifier is no escape; a
// separator at the very end adds no empty field. The strings of `out` are
// reused, so a record after record allocates nothing new. `przytnij`: each
// field without the bytes up to 32 at its ends.
void podziel(std::string_view rest, std::string_view sep, std::string_view q, PolaRekordu& out, bool przytnij = false)
{
    out.clear();
    const auto dodaj = [&](std::string_view v) { out.push_back(przytnij ? bajty::Przytniete(v) : v); };
    // A one-byte separator and no qualifier, as most formats have: a byte
    // sought at memchr's pace.
    if (sep.size() == 1 && q.empty()) {
        // Fields are short: the separators are found eight bytes at a time
        // rather than by a call per field.
        const char s = sep[0];
        const char* d = rest.data();
        const size_t n = rest.size();
        size_t od = 0, i = 0;
        const auto pole = [&](size_t k) {
            dodaj(std::string_view(d + od, k - od));
            od = k + 1;
        };
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, d + i, 8);
            // Each byte that may be the separator is looked at; the lowest
            // bits are the first bytes.
            static_assert(std::endian::native == std::endian::little);
            for (uint64_t m = bajty::Rowne(w, static_cast<unsigned char>(s)); m; m &= m - 1) {
                const size_t k = i + static_cast<size_t>(std::countr_zero(m)) / 8;
                if (d[k] == s)
                    pole(k);
            }
        }
        for (; i < n; ++i)
            if (d[i] == s)
                pole(i);
        if (od < n)
            dodaj(std::string_view(d + od, n - od));
        return;
    }
    while (!rest.empty()) {
        if (!q.empty() && rest.substr(0, q.size()) == q) {
            const size_t close = rest.find(q, q.size());
            if (close == std::string_view::npos) {
                const std::string_view body = rest.substr(q.size());
                dodaj(body.substr(0, body.find(sep)));
                break;
            }
            dodaj(rest.substr(q.size(), close - q.size()));
            rest.remove_prefix(close + q.size());
            if (rest.substr(0, sep.size()) == sep)
                rest.remove_prefix(sep.size());
        } else if (rest.substr(0, sep.size()) != sep) {
            const size_t p = rest.find(sep);
            dodaj(rest.substr(0, p));
            rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + sep.size());
        } else {
            dodaj({});
            rest.remove_prefix(sep.size());
        }
    }
}

std::vector<std::string> podziel(std::string_view rest, std::string_view sep, std::string_view q)
{
    PolaRekordu v;
    podziel(rest, sep, q, v);
    return std::vector<std::string>(v.begin(), v.end());
}

struct Uklad
{
    std::string_view sep, q;
    bool trim;
};

Uklad uklad(int format, std::string_view separator)
{
    switch (format) {
    case fUNI:
    case fUNZ:
        return {",", "|", false};
    case fNB0:
    case fELIXIR:
        return {",", "\"", true};
    case fASCII:
        return {trim32(separator).empty() ? std::string_view(";") : separator, {}, true};
    default:
        return {"|", {}, false};
    }
}

const std::string& pole(const std::vector<std::string>& pola, int n)
{
    static const std::string empty;
    return n >= 1 && size_t(n) <= pola.size() ? pola[size_t(n - 1)] : empty;
}

std::string_view pole(const PolaRekordu& pola, int n)
{
    return n >= 1 && size_t(n) <= pola.size() ? pola[size_t(n - 1)] : std::string_view();
}

// `UsunZnakiSpecjalne` through a table of how each byte of a text is
// written (DaneSzablonu::tekst): trimmed of what the table makes a blank or
// control code, cut, and each byte as the table says; in place of what
// `cel` held, or after it (`dopisz`). Most texts hold no byte to change
// (Polish letters included): they are copied whole, eight bytes tested at
// a time.
void czyscDo(const TablicaBajtow& t, std::string& cel, std::string_view s, size_t cut = std::string::npos,
             bool dopisz = false)
{
    const auto bialy = [&](char c) { return static_cast<unsigned char>(t[static_cast<unsigned char>(c)]) <= 32; };
    size_t b = 0, e = s.size();
    while (b < e && bialy(s[b]))
        ++b;
    while (e > b && bialy(s[e - 1]))
        --e;
    const size_t od = dopisz ? cel.size() : 0;
    if (dopisz)
        cel.append(s.data() + b, std::min(e - b, cut));
    else
        cel.assign(s.data() + b, std::min(e - b, cut));
    constexpr uint64_t szczyty = 0x8080808080808080ULL;
    using bajty::Rowne;
    char* d = cel.data() + od;
    const size_t n = cel.size() - od;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, d + i, 8);
        // A byte 0x00-0x1F or 0x80-0x9F (a control code, or the page's sign
        // in its place): its bits 6 and 5 clear.
        const uint64_t sterujace = ~(w << 1) & ~(w << 2) & szczyty;
        if (sterujace | Rowne(w, ':') | Rowne(w, '"') | Rowne(w, '|') | Rowne(w, 0x7F))
            for (size_t j = i; j < i + 8; ++j)
                d[j] = t[static_cast<unsigned char>(d[j])];
    }
    for (; i < n; ++i)
        d[i] = t[static_cast<unsigned char>(d[i])];
}

std::string czysc(const TablicaBajtow& t, std::string_view s, size_t cut = std::string::npos)
{
    std::string c;
    czyscDo(t, c, s, cut);
    return c;
}

// Cleaning alone, every other byte kept: where only the tags are looked for.
const TablicaBajtow& bezZnakowSpecjalnych()
{
    static const TablicaBajtow t = [] {
        TablicaBajtow z;
        for (int b = 0; b < 256; ++b)
            z[static_cast<size_t>(b)] = static_cast<char>(b);
        for (const char c : {':', '"', '|'})
            z[static_cast<unsigned char>(c)] = ' ';
        return z;
    }();
    return t;
}

std::string znaki(std::string_view s, int od, int dO)
{
    return KopiujZnaki(s, od, dO);
}

bool zawiera(std::string_view s, std::string_view what)
{
    return s.find(what) != std::string_view::npos;
}

// Account from the four DBF pieces: 4 of the check part, 8 of the branch,
// 12 of the account, 4 of the sub-account.
std::string rachunekDBF(const PolaRekordu& pola, int oddz, int rach, int konto, int subk)
{
    std::string r(pole(pola, rach).substr(0, 4));
    r += pole(pola, oddz).substr(0, 8);
    r += pole(pola, konto).substr(0, 12);
    r += pole(pola, subk).substr(0, 4);
    return r;
}

// "/TI/" gives the document type (its first character) and number.
void dokument(PozycjaKonwersji& p, std::string_view tytul)
{
    const std::string ti = czysc(bezZnakowSpecjalnych(), WartoscZnacznika(tytul, "/TI/"));
    p.TD = ti.substr(0, 1);
    p.ND = ti.size() > 1 ? ti.substr(1) : std::string();
}

} // namespace

namespace {

bool zwykleASCII(const PolaRekordu& pola)
{
    return LiczbaCalkowita(pole(pola, 1)) != 2;
}

} // namespace

std::string PozycjaListyFormatu(int format)
{
    return NazwaWbudowanego(format);
}

const char* NazwaWbudowanego(int format)
{
    return format >= 1 && format <= kLiczbaWbudowanych ? kFormatyWbudowane[format - 1].pozycja : "";
}

const char* OpisWbudowanego(int format)
{
    return format >= 1 && format <= kLiczbaWbudowanych ? kFormatyWbudowane[format - 1].opis : "";
}

int IndeksWbudowanego(std::string_view nazwa)
{
    for (int i = 1; i <= kLiczbaWbudowanych; ++i)
        if (nazwa == kFormatyWbudowane[i - 1].pozycja)
            return i;
    return 0;
}

bool CzyRachunekZUS(std::string_view text)
{
    // An account holds one of the four only when as long at least (blanks
    // taken out only shorten it); as long, only when it is one of them, and
    // all four share digits 3 to 10.
    if (text.size() < 26 || (text.size() == 26 && text.substr(2, 8) != "10101023"))
        return false;
    // Accounts are short: one look at each byte for a blank.
    bool odstep = false;
    for (const char c : text)
        odstep |= c == ' ' || c == '\xA0';
    std::string bez;
    if (odstep) {
        bez = UsunSpacje(text);
        text = bez;
    }
    if (text.size() < 26)
        return false;
    for (const char* r : kRachunkiZUS)
        if (zawiera(text, r))
            return true;
    return false;
}

std::vector<std::string> PolaFormatu(std::string_view record, int format, std::string_view separator)
{
    PolaRekordu pola;
    PolaFormatu(record, format, separator, pola);
    return std::vector<std::string>(pola.begin(), pola.end());
}

void PolaFormatu(std::string_view record, int format, std::string_view separator, PolaRekordu& pola)
{
    const Uklad u = uklad(format, separator);
    podziel(record, u.sep, u.q, pola, u.trim);
}

void PrzytnijPola(int format, PolaRekordu& pola)
{
    if (uklad(format, {}).trim)
        for (auto& p : pola)
            p = bajty::Przytniete(p);
}

std::string PobierzPoleFormatu(int N, std::string_view record, int format, std::string_view separator)
{
    return pole(PolaFormatu(record, format, separator), N);
}

std::string PobierzPodpole(int N, std::string_view text)
{
    PolaRekordu czesci;
    podziel(text, "|", {}, czesci);
    return std::string(pole(czesci, N));
}

std::string WartoscZnacznika(std::string_view tytul, std::string_view znacznik)
{
    const size_t p = tytul.find(znacznik);
    if (p == std::string_view::npos)
        return {};
    std::string_view v = tytul.substr(p + znacznik.size(), 100);
    return std::string(v.substr(0, v.find('/')));
}

void RodzajPlatnosci(PozycjaKonwersji& p, const PolaRekordu& pola, int format)
{
    p.zus = p.us = false;
    switch (format) {
    case fUNI:
    case fUNZ: {
        const auto atrybut = LiczbaCalkowita(pole(pola, 14));
        p.zus = atrybut == 5;
        p.us = atrybut == 6;
        break;
    }
    case fNB0: {
        const std::string t = czysc(bezZnakowSpecjalnych(), pole(pola, 12));
        p.zus = CzyRachunekZUS(TylkoCyfry(pole(pola, 4), false)) || zawiera(t, "/TWP/");
        p.us = zawiera(t, "/OKR/");
        break;
    }
    case fASCII: {
        const auto kod = LiczbaCalkowita(pole(pola, 1));
        p.zus = kod == 2;
        p.us = kod == 3 || kod == 4;
        break;
    }
    case fELIXIR: {
        const std::string t = czysc(bezZnakowSpecjalnych(), pole(pola, 12));
        p.zus = pole(pola, 1) == "120"
            && (CzyRachunekZUS(TylkoCyfry(pole(pola, 7), false)) || zawiera(t, "/TWP/") || pole(pola, 15) == "51");
        p.us = pole(pola, 1) == "110" && (zawiera(t, "/OKR/") || pole(pola, 15) == "71");
        break;
    }
    case fDBF: {
        const std::string t = czysc(bezZnakowSpecjalnych(), pole(pola, 13));
        p.zus = zawiera(t, "/TWP/");
        p.us = zawiera(t, "/OKR/");
        break;
    }
    case fXML: {
        const std::string t = czysc(bezZnakowSpecjalnych(), pole(pola, 5));
        p.zus = CzyRachunekZUS(TylkoCyfry(pole(pola, 2), false)) || zawiera(t, "/TWP/");
        p.us = zawiera(t, "/OKR/");
        break;
    }
    default:
        break;
    }
}

void MapujRekord(PozycjaKonwersji& p, const PolaRekordu& pola, int format, const DaneSzablonu& s)
{
    switch (format) {
    case fUNI:
    case fUNZ:
        p.bankWn = pole(pola, 3);
        p.rachunekWn = bajty::Przytniete(pole(pola, 4));
        p.bankMa = pole(pola, 5);
        p.rachunekMa = pole(pola, 6);
        p.tytulZrodlowy = czysc(s.tekst, pole(pola, 8));
        p.kwotaPole = pole(pola, 9);
        p.waluta = pole(pola, 10);
        p.NA = czysc(s.tekst, pole(pola, 11), 70);
        break;
    case fNB0:
        p.rachunekWn = pole(pola, 3);
        p.rachunekMa = pole(pola, 4);
        p.kwotaPole = pole(pola, 5);
        p.tytulZrodlowy = czysc(s.tekst, pole(pola, 12)) + czysc(s.tekst, pole(pola, 13))
            + czysc(s.tekst, pole(pola, 14)) + czysc(s.tekst, pole(pola, 15));
        p.NA = czysc(s.tekst, pole(pola, 53), 70);
        p.UL = czysc(s.tekst, pole(pola, 54), 35);
        p.PT = czysc(s.tekst, pole(pola, 55), 35);
        break;
    case fASCII:
        p.rachunekWn = pole(pola, 2);
        p.rachunekMa = pole(pola, 3);
        czyscDo(s.tekst, p.tytulZrodlowy, pole(pola, 10));
        if (zwykleASCII(pola)) {
            czyscDo(s.tekst, p.NA, pole(pola, 4), 70);
            czyscDo(s.tekst, p.UL, pole(pola, 6), 35);
            p.kwotaPole = pole(pola, 8);
            // Postcode, a blank and town, each cleaned (so the whole needs no
            // trimming), cut to 35.
            czyscDo(s.tekst, p.PT, pole(pola, 7));
            const size_t kod = p.PT.size();
            if (kod)
                p.PT += ' ';
            czyscDo(s.tekst, p.PT, pole(pola, 5), std::string::npos, true);
            if (kod && p.PT.size() == kod + 1)
                p.PT.resize(kod);
            if (p.PT.size() > 35)
                p.PT.resize(35);
        } else {
            p.kwotaPole = pole(pola, 4);
            czyscDo(s.tekst, p.NA, pole(pola, 6), 70);
        }
        break;
    case fELIXIR: {
        p.kwotaPole = pole(pola, 3);
        p.rachunekWn = pole(pola, 6);
        p.rachunekMa = pole(pola, 7);
        const std::string_view wn = pole(pola, 8);
        p.NA_WN = czysc(s.tekst, PobierzPodpole(1, wn)) + czysc(s.tekst, PobierzPodpole(2, wn));
        p.UL_WN = czysc(s.tekst, PobierzPodpole(3, wn));
        p.PT_WN = czysc(s.tekst, PobierzPodpole(4, wn));
        const std::string_view ma = pole(pola, 9);
        p.NA = czysc(s.tekst, czysc(s.tekst, PobierzPodpole(1, ma)) + czysc(s.tekst, PobierzPodpole(2, ma)), 70);
        p.UL = czysc(s.tekst, PobierzPodpole(3, ma), 35);
        p.PT = czysc(s.tekst, PobierzPodpole(4, ma), 35);
        const std::string_view t = pole(pola, 12);
        for (int i = 1; i <= 4; ++i)
            p.tytulZrodlowy += czysc(s.tekst, PobierzPodpole(i, t));
        p.RF = czysc(s.tekst, PobierzPodpole(1, pole(pola, 16)), 35);
        break;
    }
    case fDBF:
        p.zlozoneRachunki[0] = rachunekDBF(pola, 3, 4, 5, 6);
        p.zlozoneRachunki[1] = rachunekDBF(pola, 8, 9, 10, 11);
        p.rachunekWn = p.zlozoneRachunki[0];
        p.rachunekMa = p.zlozoneRachunki[1];
        p.tytulZrodlowy = czysc(s.tekst, pole(pola, 13));
        p.kwotaPole = pole(pola, 14);
        p.waluta = pole(pola, 15);
        p.NA = czysc(s.tekst, pole(pola, 16), 70);
        break;
    case fXML:
        p.rachunekWn = pole(pola, 1);
        p.rachunekMa = bajty::Przytniete(pole(pola, 2));
        p.kwotaPole = pole(pola, 3);
        p.NA = czysc(s.tekst, pole(pola, 4), 70);
        p.tytulZrodlowy = czysc(s.tekst, pole(pola, 5));
        p.bankMa = pole(pola, 6);
        break;
    default:
        break;
    }
    p.TO.assign(p.tytulZrodlowy, 0, 140);
    if (p.NA_WN.empty())
        p.NA_WN = s.NA_WN_Iso;
    if (p.UL_WN.empty())
        p.UL_WN = s.UL_WN_Iso;
    if (p.PT_WN.empty())
        p.PT_WN = s.PT_WN_Iso;
}

TablicaBajtow TablicaTekstu(int kodowanie)
{
    // What the page's conversion leaves in 0x80-0x9F is a C1 control to the
    // bank: each such byte becomes what the page's character is in
    // ISO-8859-2, its plain letter or sign, or a blank. With no page chosen
    // the bytes are taken as Windows-1250, the program's own page; UTF-8
    // records are whole ISO-8859-2 by then. A control code (a TAB, a NUL,
    // the DOS end of file, DEL) is no text to the bank either: a blank.
    const cp::Page strona = kodowanie == kISO88592 ? cp::Page::Iso88592
        : kodowanie == kCP852                      ? cp::Page::Cp852
                                                   : cp::Page::Cp1250;
    const TablicaBajtow& naIso = TablicaStron(strona, cp::Page::Iso88592);
    TablicaBajtow t = bezZnakowSpecjalnych();
    for (int b = 0x80; b < 0xA0; ++b) {
        const char z = naIso[static_cast<size_t>(b)];
        t[static_cast<size_t>(b)] = bezZnakowSpecjalnych()[static_cast<unsigned char>(z)];
    }
    for (int b = 0; b < 32; ++b)
        t[static_cast<size_t>(b)] = ' ';
    t[0x7F] = ' ';
    return t;
}

void PrzygotujDaneSzablonu(DaneSzablonu& s, int kodowanie)
{
    s.tekst = TablicaTekstu(kodowanie);
    // The template's values are Windows-1250; the records are ISO-8859-2 by
    // now, and one file must not mix the two.
    const TablicaBajtow t = TablicaTekstu(kWin1250);
    s.NA_WN_Iso = czysc(t, WinNaIsoDoBanku(s.NA_WN), 70);
    s.UL_WN_Iso = czysc(t, WinNaIsoDoBanku(s.UL_WN), 35);
    s.PT_WN_Iso = czysc(t, WinNaIsoDoBanku(s.PT_WN), 35);
}

void WyczyscPozycje(PozycjaKonwersji& p)
{
    p.rachunekWn = {};
    p.bankWn = {};
    p.rachunekMa = {};
    p.bankMa = {};
    p.kwotaPole = {};
    p.waluta = {};
    p.kwotaTekst.clear();
    p.NA_WN.clear();
    p.UL_WN.clear();
    p.PT_WN.clear();
    p.NA.clear();
    p.UL.clear();
    p.PT.clear();
    p.TO.clear();
    p.RF.clear();
    p.tytulZrodlowy.clear();
    p.TD.clear();
    p.ND.clear();
    p.NP.clear();
    p.TW.clear();
    p.D1.clear();
    p.D2.clear();
    p.D3.clear();
    p.OK.clear();
    p.SY.clear();
    p.kwota = 0;
    p.zus = p.us = false;
}

void SzczegolyZUS(PozycjaKonwersji& p, const PolaRekordu& pola, int format, const DaneSzablonu& s)
{
    switch (format) {
    case fUNI:
    case fUNZ: {
        // Parts at byte 254, taken from the cleaned title as they stand.
        const std::string_view sep("\xFE", 1);
        const std::vector<std::string> c = podziel(p.tytulZrodlowy, sep, {});
        const std::string& c2 = pole(c, 2);
        const std::string& c3 = pole(c, 3);
        p.NP = pole(c, 1);
        p.TD = znaki(c2, 1, 1);
        p.ND = znaki(c2, 2, 15);
        p.TW = znaki(c3, 1, 1);
        p.D1 = znaki(c3, 2, 7);
        p.D2 = znaki(c3, 8, 9);
        p.D3 = pole(c, 4).substr(0, 15);
        break;
    }
    case fASCII:
        p.NP = czysc(s.tekst, pole(pola, 7));
        p.TD = czysc(s.tekst, pole(pola, 8));
        p.ND = czysc(s.tekst, pole(pola, 9));
        p.TW = czysc(s.tekst, pole(pola, 10));
        p.D1 = czysc(s.tekst, pole(pola, 11));
        p.D2 = czysc(s.tekst, pole(pola, 12));
        p.D3 = czysc(s.tekst, pole(pola, 13));
        break;
    case fELIXIR: {
        const std::string_view t = pole(pola, 12);
        const std::string c2 = PobierzPodpole(2, t), c3 = PobierzPodpole(3, t);
        p.NP = czysc(s.tekst, PobierzPodpole(1, t).substr(0, 10));
        p.TD = czysc(s.tekst, znaki(c2, 1, 1));
        p.ND = czysc(s.tekst, znaki(c2, 2, 15));
        p.TW = czysc(s.tekst, znaki(c3, 1, 1));
        p.D1 = czysc(s.tekst, znaki(c3, 2, 7));
        p.D2 = czysc(s.tekst, znaki(c3, 8, 9));
        p.D3 = czysc(s.tekst, PobierzPodpole(4, t).substr(0, 35));
        break;
    }
    default: {
        // NB0, DBF, XML: tags of the title. The period tag holds MMYYYY.
        const std::string& t = p.tytulZrodlowy;
        dokument(p, t);
        p.NP = czysc(s.tekst, WartoscZnacznika(t, "/NIP/"));
        p.TW = czysc(s.tekst, WartoscZnacznika(t, "/TWP/"));
        const std::string dkl = czysc(s.tekst, WartoscZnacznika(t, "/DKL/"));
        p.D1 = znaki(dkl, 3, 6) + znaki(dkl, 1, 2);
        p.D2 = czysc(s.tekst, WartoscZnacznika(t, "/NRD/"));
        p.D3 = czysc(s.tekst, WartoscZnacznika(t, "/DUT/"));
        break;
    }
    }
    p.TO = "Przelew ZUS";
}

void SzczegolyUS(PozycjaKonwersji& p, const PolaRekordu& pola, int format, const DaneSzablonu& s)
{
    if (format == fASCII) {
        p.TD = czysc(s.tekst, pole(pola, 11));
        p.ND = czysc(s.tekst, pole(pola, 12));
        p.OK = czysc(s.tekst, std::string(pole(pola, 13)) + std::string(pole(pola, 14)) + std::string(pole(pola, 15)));
        p.SY = czysc(s.tekst, pole(pola, 16));
        p.TO = czysc(s.tekst, pole(pola, 17), 140);
        return;
    }
    std::string t = p.tytulZrodlowy;
    std::erase(t, '|');
    dokument(p, t);
    p.OK = czysc(s.tekst, WartoscZnacznika(t, "/OKR/"));
    p.SY = czysc(s.tekst, WartoscZnacznika(t, "/SFP/"));
    p.TO = czysc(s.tekst, WartoscZnacznika(t, "/TXT/"), 140);
}
