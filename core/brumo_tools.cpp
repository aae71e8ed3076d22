#include "core/brumo_tools.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

using Table = std::array<unsigned char, 256>;

// The 18 Polish letters Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż in pages 1-3.
constexpr unsigned char kLitery[3][18] = {
    {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF, 0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF},
    {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF, 0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF},
    {0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD, 0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE},
};

// The letters whose codes differ between ISO-8859-2 and Windows-1250.
constexpr unsigned char kIsoSzesc[6] = {0xA1, 0xA6, 0xAC, 0xB1, 0xB6, 0xBC};
constexpr unsigned char kWinSzesc[6] = {0xA5, 0x8C, 0x8F, 0xB9, 0x9C, 0x9F};

constexpr const char* kAlfabet35 = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kZakres35 = 35 * 35 * 35;

Table identity()
{
    Table t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(b);
    return t;
}

// One lookup per byte, so a replaced letter is never replaced again
// (Windows-1250 Ć C6 -> CP852 8F must not go on to Ź).
const Table& tablicaStron(int zrodlo, int cel)
{
    static const auto tables = [] {
        std::array<std::array<Table, 3>, 3> all{};
        for (int z = 0; z < 3; ++z)
            for (int c = 0; c < 3; ++c) {
                all[z][c] = identity();
                for (int i = 0; i < 18; ++i)
                    all[z][c][kLitery[z][i]] = kLitery[c][i];
            }
        return all;
    }();
    return tables[zrodlo - 1][cel - 1];
}

Table tablicaSzesciu(const unsigned char (&z)[6], const unsigned char (&c)[6])
{
    Table t = identity();
    for (int i = 0; i < 6; ++i)
        t[z[i]] = c[i];
    return t;
}

std::string przeloz(std::string_view text, const Table& t)
{
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(t[static_cast<unsigned char>(ch)]);
    return out;
}

bool cyfra(char c)
{
    return c >= '0' && c <= '9';
}

int wartosc(char c)
{
    return c - '0';
}

bool sameCyfry(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), cyfra);
}

bool pusty(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Weighted sum of the leading digits of `d` (all digits, at least as long as `wagi`).
template <size_t N> int sumaWazona(std::string_view d, const int (&wagi)[N])
{
    int s = 0;
    for (size_t i = 0; i < N; ++i)
        s += wartosc(d[i]) * wagi[i];
    return s;
}

bool regon9(std::string_view d)
{
    static constexpr int wagi[] = {8, 9, 2, 3, 4, 5, 6, 7};
    if (d.size() != 9 || !sameCyfry(d))
        return false;
    const int r = sumaWazona(d, wagi) % 11 % 10;
    return r == wartosc(d[8]);
}

// One or two digits as a number; false for anything else.
bool liczba(std::string_view s, int& n)
{
    if (s.empty() || s.size() > 2 || !sameCyfry(s))
        return false;
    n = 0;
    for (char c : s)
        n = n * 10 + wartosc(c);
    return true;
}

} // namespace

void WykrywaczKodowania::dodaj(std::string_view kawalek)
{
    // Per byte: the pages it is a Polish letter of (bits 0-2), any byte
    // above ASCII (bit 3), a byte 0x80-0x9F (bit 4).
    static const auto maski = [] {
        std::array<unsigned char, 256> m{};
        for (int p = 0; p < 3; ++p)
            for (unsigned char b : kLitery[p])
                m[b] |= static_cast<unsigned char>(1 << p);
        for (int b = 0x80; b < 0x100; ++b)
            m[static_cast<size_t>(b)] |= b < 0xA0 ? 0x18 : 0x08;
        return m;
    }();
    if (!m_niepusty && !pusty(kawalek))
        m_niepusty = true;
    unsigned char flagi = 0;
    for (char c : kawalek) {
        const unsigned char m = maski[static_cast<unsigned char>(c)];
        if (m) {
            m_licz[0] += m & 1;
            m_licz[1] += (m >> 1) & 1;
            m_licz[2] += (m >> 2) & 1;
            flagi |= m;
        }
    }
    m_nieAscii = m_nieAscii || (flagi & 0x08);
    m_c1 = m_c1 || (flagi & 0x10);
    if (!m_utf8 || !m_nieAscii)
        return;
    // A character cut by the piece's end waits for the next piece.
    std::string t = m_reszta;
    t.append(kawalek);
    size_t ciecie = t.size();
    for (size_t k = 1; k <= 3 && k <= t.size(); ++k) {
        const auto b = static_cast<unsigned char>(t[t.size() - k]);
        if ((b & 0xC0) == 0x80)
            continue;
        const size_t dlugosc = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (dlugosc > k)
            ciecie = t.size() - k;
        break;
    }
    if (!cp::isValidUtf8(std::string_view(t.data(), ciecie)))
        m_utf8 = false;
    m_reszta = t.substr(ciecie);
}

int WykrywaczKodowania::wynik() const
{
    if (!m_niepusty)
        return kUndetermined;
    // Valid UTF-8 with any character beyond ASCII: no 8-bit text of
    // letters is valid UTF-8 by chance (Müller's ü is C3 BC there, not
    // ISO-8859-2's ź after a letter).
    if (m_nieAscii && m_utf8 && m_reszta.empty())
        return kUTF8;
    // 0x80-0x9F are control codes in ISO-8859-2, never text: a file that
    // holds them is Windows-1250 or CP852, whichever has more letters.
    const int pierwsza = m_c1 ? 1 : 0;
    int strona = pierwsza;
    for (int p = pierwsza + 1; p < 3; ++p)
        if (m_licz[p] > m_licz[strona])
            strona = p;
    if (m_licz[strona] == 0)
        return kUndetermined;
    for (int p = pierwsza; p < 3; ++p)
        if (p != strona && m_licz[p] == m_licz[strona])
            return kUndetermined;
    return strona + 1;
}

int WykryjKodowanie(std::string_view text)
{
    WykrywaczKodowania w;
    w.dodaj(text);
    return w.wynik();
}

std::string KonwertujKodowanie(std::string_view text, int zrodlo, int cel)
{
    if (zrodlo < 1 || zrodlo > 4 || cel < 1 || cel > 4)
        return std::string(text);
    std::string s(text);
    if (zrodlo == kUTF8) {
        s = cp::utf8ToCp1250(s);
        zrodlo = kWin1250;
    }
    const bool doUtf8 = cel == kUTF8;
    if (doUtf8)
        cel = kWin1250;
    if (zrodlo != cel)
        s = przeloz(s, tablicaStron(zrodlo, cel));
    return doUtf8 ? cp::cp1250ToUtf8(s) : s;
}

std::string IsoNaWin(std::string_view text)
{
    static const Table t = tablicaSzesciu(kIsoSzesc, kWinSzesc);
    return przeloz(text, t);
}

std::string WinNaIso(std::string_view text)
{
    static const Table t = tablicaSzesciu(kWinSzesc, kIsoSzesc);
    return przeloz(text, t);
}

std::string WinNaIsoDoBanku(std::string_view text)
{
    static const Table t = [] {
        Table z = identity();
        // A control byte pasted into a field or stored by another tool would
        // end a line or a field for the bank's reader.
        for (int b = 0; b < 0x20; ++b)
            z[static_cast<size_t>(b)] = ' ';
        z[0x7F] = ' ';
        for (int b = 0x80; b < 0x100; ++b) {
            const QString u = cp::toUnicode(std::string(1, static_cast<char>(b)), cp::Page::Cp1250);
            const std::string iso = cp::fromUnicode(u, cp::Page::Iso88592, '\0');
            auto c = static_cast<unsigned char>(iso.size() == 1 ? iso[0] : 0);
            if (c == 0 || (c >= 0x80 && c < 0xA0)) {
                // No place in ISO-8859-2, or a control code there: a dash or
                // an apostrophe as its plain sign, anything else a blank
                // (a quote would end an ELIXIR field).
                const char16_t x = u.isEmpty() ? 0 : u.at(0).unicode();
                c = x == 0x2013 || x == 0x2014 ? '-' : x == 0x2018 || x == 0x2019 || x == 0x201A ? '\'' : ' ';
            }
            z[static_cast<size_t>(b)] = c;
        }
        return z;
    }();
    return przeloz(text, t);
}

std::string IsoNaWinZBanku(std::string_view text)
{
    static const Table t = [] {
        Table z = identity();
        for (int b = 0xA0; b < 0x100; ++b) {
            const std::string win
                = cp::convert(std::string(1, static_cast<char>(b)), cp::Page::Iso88592, cp::Page::Cp1250, '\0');
            if (win.size() == 1 && win[0] != '\0')
                z[static_cast<size_t>(b)] = static_cast<unsigned char>(win[0]);
        }
        return z;
    }();
    return przeloz(text, t);
}

std::string DuzeLitery(std::string_view text)
{
    static const Table t = [] {
        Table u = identity();
        for (int c = 'a'; c <= 'z'; ++c)
            u[c] = static_cast<unsigned char>(c - 32);
        for (int i = 0; i < 9; ++i)
            u[kLitery[1][9 + i]] = kLitery[1][i];
        return u;
    }();
    return przeloz(text, t);
}

std::string TylkoCyfry(std::string_view text, bool zMyslnikiem)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (cyfra(c) || (zMyslnikiem && c == '-'))
            out += c;
    return out;
}

std::string TylkoZnaki(std::string_view text)
{
    return TylkoCyfry(text, false);
}

std::string UsunSpacje(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && static_cast<unsigned char>(c) != 0xA0)
            out += c;
    return out;
}

std::string UsunSpacjeProste(std::string_view text)
{
    // Every saved order's account goes through here, mostly with no blank.
    std::string out(text);
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return out;
}

std::string ZamienWszystko(std::string_view stary, std::string_view nowy, std::string_view text)
{
    if (stary.empty() || stary == nowy)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    if (nowy.size() >= stary.size()) {
        // Rescanning here could go on for ever (New holding Old), so one pass.
        size_t pos = 0;
        for (size_t hit; (hit = text.find(stary, pos)) != std::string_view::npos; pos = hit + stary.size()) {
            out.append(text.substr(pos, hit - pos));
            out.append(nowy);
        }
        out.append(text.substr(pos));
        return out;
    }
    // The text shrinks with each replacement, so rescanning from the start
    // ends. `out` never holds Old, so after a replacement only the bytes that
    // follow (New first) need scanning again; the first occurrence is the one
    // that ends first.
    std::string reszta(text.rbegin(), text.rend()); // next byte at the back
    while (!reszta.empty()) {
        out += reszta.back();
        reszta.pop_back();
        if (out.size() >= stary.size() && std::string_view(out).substr(out.size() - stary.size()) == stary) {
            out.resize(out.size() - stary.size());
            reszta.append(nowy.rbegin(), nowy.rend());
        }
    }
    return out;
}

std::string UsunZnakiSpecjalne(std::string_view text)
{
    // Every bank text passes here: the blanks it becomes are found in one
    // look-up, and only what stays between them is copied.
    static const auto bez = [] {
        Table t = identity();
        for (const char c : {':', '"', '|'})
            t[static_cast<unsigned char>(c)] = ' ';
        return t;
    }();
    const auto blank = [](char c) { return static_cast<unsigned char>(bez[static_cast<unsigned char>(c)]) <= 32; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    std::string s(text.substr(b, e - b));
    for (char& c : s)
        c = static_cast<char>(bez[static_cast<unsigned char>(c)]);
    return s;
}

std::string KopiujZnaki(std::string_view text, int od, int dO)
{
    const long long dl = static_cast<long long>(text.size());
    if (text.empty() || dO < od || dl < od)
        return {};
    const long long z = std::max(od, 1);
    const long long k = std::min<long long>(dO, dl);
    if (k < z)
        return {};
    return std::string(text.substr(static_cast<size_t>(z - 1), static_cast<size_t>(k - z + 1)));
}

bool CzyZnakFiltrowany(char klawisz)
{
    return klawisz == ':' || klawisz == '"' || klawisz == '|';
}

void FiltrKlawisza(char& klawisz)
{
    if (CzyZnakFiltrowany(klawisz))
        klawisz = 0;
}

bool SprawdzNRB(std::string_view text)
{
    // The usual text, 26 digits and nothing else, in three pieces of the
    // number: the same remainder with fewer steps.
    if (text.size() == 26) {
        // Eight digits at a time, each eight tested at once.
        const auto osiem = [&](size_t od, uint64_t& n) {
            uint64_t w;
            std::memcpy(&w, text.data() + od, 8);
            // Every byte 0x30-0x39: its high half 3, and still 3 with 6 added.
            constexpr uint64_t gorne = 0xF0F0F0F0F0F0F0F0ULL, trojki = 0x3030303030303030ULL;
            if ((w & gorne) != trojki || ((w + 0x0606060606060606ULL) & gorne) != trojki)
                return false;
            const uint64_t c = w - trojki;
            // Pairs, then fours, then the eight (the first digit in the lowest byte).
            static_assert(std::endian::native == std::endian::little);
            uint64_t v = (c * 10 + (c >> 8)) & 0x00FF00FF00FF00FFULL;
            v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
            n = (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
            return true;
        };
        uint64_t a, b, c;
        if (osiem(2, a) && osiem(10, b) && osiem(18, c) && cyfra(text[0]) && cyfra(text[1])) {
            uint64_t m = (a * 100000000 + b) % 97;
            m = (m * 100000000 + c) % 97;
            m = (m * 1000000 + 252100 + static_cast<uint64_t>(wartosc(text[0]) * 10 + wartosc(text[1]))) % 97;
            return m == 1;
        }
    }
    // Digits from the third on, "PL" as 2521, then the first two; the
    // weights 10^k mod 97 amount to the number's value mod 97. Every order
    // saved is checked: no copies of the number, and a remainder taken
    // only every 17 digits (below 97 * 10^17, far from 2^64).
    uint64_t m = 0;
    int bezReszty = 0;
    const auto dalej = [&](char c) {
        m = m * 10 + static_cast<uint64_t>(wartosc(c));
        if (++bezReszty == 17) {
            m %= 97;
            bezReszty = 0;
        }
    };
    char pierwsze[2] = {'0', '0'};
    size_t cyfr = 0;
    for (char c : text) {
        if (!cyfra(c))
            continue;
        if (cyfr < 2)
            pierwsze[cyfr] = c;
        else
            dalej(c);
        ++cyfr;
    }
    if (cyfr <= 5)
        return false;
    for (char c : std::string_view("2521"))
        dalej(c);
    dalej(pierwsze[0]);
    dalej(pierwsze[1]);
    return m % 97 == 1;
}

bool SprawdzRachunek(std::string_view text, bool pl)
{
    if (!SprawdzNRB(text))
        return false;
    if (pl)
        return (text.size() == 28 && text.substr(0, 2) == "PL") || text.size() == 26;
    return TylkoCyfry(text, false).size() == 26;
}

bool SprawdzNumerBanku(std::string_view text, bool tylkoCyfry)
{
    static constexpr int wagi[] = {7, 1, 3, 9, 7, 11, 3};
    const std::string t = tylkoCyfry ? std::string(text) : TylkoCyfry(text, false);
    if (t.size() != 8 || !sameCyfry(t))
        return false;
    return sumaWazona(t, wagi) % 10 == wartosc(t[7]);
}

bool SprawdzPESEL(std::string_view text)
{
    static constexpr int wagi[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    const std::string d = TylkoCyfry(text, false);
    if (d.size() != 11)
        return false;
    return (10 - sumaWazona(d, wagi) % 10) % 10 == wartosc(d[10]);
}

bool SprawdzNIP(std::string_view text)
{
    static constexpr int wagi[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    const std::string d = TylkoCyfry(text, false);
    if (d.size() != 10)
        return false;
    return sumaWazona(d, wagi) % 11 == wartosc(d[9]); // a remainder of 10 never matches
}

bool SprawdzREGON(std::string_view text)
{
    static constexpr int wagi14[] = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
    if (text.size() == 9)
        return regon9(text);
    if (text.size() != 14 || !sameCyfry(text))
        return false;
    return sumaWazona(text, wagi14) % 11 % 10 == wartosc(text[13]);
}

bool SprawdzREGON9(std::string_view text)
{
    std::string d = TylkoCyfry(text, false);
    if (d.size() >= 13)
        d.resize(9);
    return regon9(d);
}

std::string NormalizujRachunek(std::string_view text)
{
    std::string d = TylkoCyfry(text, false);
    return SprawdzNRB(d) ? d : std::string(text);
}

bool CzyStaryRachunek(std::string_view text)
{
    const std::string s = UsunSpacjeProste(text);
    const auto myslniki = std::count(s.begin(), s.end(), '-');
    return s.starts_with(NumerBankuWlasnego) && myslniki >= 3 && myslniki <= 5;
}

int KodBleduRachunku(std::string_view text)
{
    // The check reads the digits alone, so a valid number, however it is
    // spaced, needs no normalized copy; any other text stays as typed.
    if (SprawdzNRB(text))
        return 0;
    const std::string_view u = text;
    if (u.empty())
        return 3;
    if (u.find('-') != std::string::npos) {
        if (!SprawdzNumerBanku(u.substr(0, 8), false))
            return 2;
        if (UsunSpacjeProste(u).starts_with(NumerBankuWlasnego) && !CzyStaryRachunek(u))
            return 3;
        return 0;
    }
    return 1;
}

std::string FormatujRachunek(std::string_view text)
{
    std::string s(text);
    if (!SprawdzNRB(text))
        return s;
    if (s.size() == 26) {
        for (size_t p : {22, 18, 14, 10, 6, 2})
            s.insert(p, 1, ' ');
    } else if (s.size() == 19) {
        s.insert(10, 1, ' ');
        s.insert(2, 1, ' ');
    }
    return s;
}

bool SprawdzOkres(std::string_view text)
{
    const auto znaki = [&](size_t od) { return od < text.size() ? text.substr(od, 2) : std::string_view(); };
    int rok = 0;
    if (text.size() < 3 || !liczba(text.substr(0, 2), rok))
        return false;
    const char typ = text[2];
    if (typ == 'R')
        return znaki(3).empty();
    int najwyzej = 0;
    bool zMiesiacem = false;
    switch (typ) {
    case 'M':
        najwyzej = 12;
        break;
    case 'P':
        najwyzej = 2;
        break;
    case 'K':
        najwyzej = 4;
        break;
    case 'D':
        najwyzej = 4;
        zMiesiacem = true;
        break;
    case 'J':
        najwyzej = 31;
        zMiesiacem = true;
        break;
    default:
        return false;
    }
    int numer = 0;
    if (!liczba(znaki(3), numer) || numer < 1 || numer > najwyzej)
        return false;
    if (!zMiesiacem)
        return true;
    int miesiac = 0;
    return liczba(znaki(5), miesiac) && miesiac >= 1 && miesiac <= 12;
}

std::string NumerNaKod(int n)
{
    if (n < 1 || n > kZakres35)
        return "przekroczony zakres";
    const int m = n - 1;
    return {kAlfabet35[m / (35 * 35)], kAlfabet35[m / 35 % 35], kAlfabet35[m % 35]};
}

int KodNaNumer(std::string_view text)
{
    if (text.size() != 3)
        return -1;
    const std::string_view alfabet(kAlfabet35);
    int p[3];
    for (int i = 0; i < 3; ++i) {
        const size_t at = alfabet.find(text[i]);
        if (at == std::string_view::npos)
            return -1;
        p[i] = static_cast<int>(at) + 1;
    }
    return (p[0] - 1) * 35 * 35 + (p[1] - 1) * 35 + p[2];
}

std::string NumerNaVXY(int n)
{
    const std::string k = NumerNaKod(n);
    if (k.size() != 3)
        return k;
    return {'V', k[0], 'X', k[1], 'Y', k[2]};
}
