/*
 * Turns text into one byte per character of a one-byte code page, and one such page's bytes into
 * another's. Each page's upper half, read through gornaPolowa, is inverted once into a 64K table
 * (odwrotna). znak looks a character up there, then falls back to a plain sign, then to its
 * decomposed base letter, then to `brak`. Utf8NaStrone decodes UTF-8 itself and folds an accent
 * written apart into the byte of the letter before it, so it writes one byte for each entry of
 * PoczatkiZnakow but the last. TablicaStron caches 256-byte translations built by the same rule,
 * which Przeloz and StronaWejscia apply to 8-bit input.
 */
#include "convert/input_encoding.h"

#include "core/brumo_tools.h"

#include "platform/codepage_tables.h"

#include <QFile>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

size_t DlugoscBOM(std::string_view bytes)
{
    // A view shorter than three bytes yields a shorter substring that cannot match, so one or two
    // bytes give 0.
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

bool PlikZBOM(const QString& plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file of fewer than three bytes reads short and compares unequal, so it has no mark.
    const QByteArray b = f.read(3);
    return DlugoscBOM(std::string_view(b.constData(), static_cast<size_t>(b.size()))) == 3;
}

int WykryjKodowaniePliku(std::string_view bytes)
{
    if (DlugoscBOM(bytes))
        return kUTF8;
    return WykryjKodowanie(bytes);
}

namespace {

// Basic-plane character -> byte of one page (0: the page lacks it).
using Odwrotna = std::array<unsigned char, 0x10000>;

const char16_t* gornaPolowa(cp::Page p)
{
    switch (p) {
    case cp::Page::Cp1250:
        return cp::tables::kCp1250;
    case cp::Page::Iso88592:
        return cp::tables::kIso88592;
    case cp::Page::Cp852:
        return cp::tables::kCp852;
    }
    // Reached only for a value outside the three listed pages, which then gets Windows-1250's
    // half.
    return cp::tables::kCp1250;
}

const Odwrotna& odwrotna(cp::Page strona)
{
    // Each table is built on first use only. Function-local statics are initialised once even when
    // threads race, and the tables are never changed afterwards.
    static const auto zbuduj = [](cp::Page p) {
        auto t = std::make_unique<Odwrotna>();
        t->fill(0);
        const char16_t* g = gornaPolowa(p);
        for (int b = 0x80; b < 0x100; ++b) {
            // When two bytes of a page stand for the same character, the lower byte is kept,
            // because a filled entry is never overwritten.
            const char16_t z = g[b - 0x80];
            // Unassigned positions stand as C1 controls: never a target for
            // a character read.
            if (z >= 0xA0 && z != 0xFFFD && !(*t)[z])
                (*t)[z] = static_cast<unsigned char>(b);
        }
        return t;
    };
    // Indexed by the enum's value, so the order of this array must follow cp::Page's numbering:
    // Cp1250, Iso88592, Cp852.
    static const std::unique_ptr<Odwrotna> strony[3]
        = {zbuduj(cp::Page::Cp1250), zbuduj(cp::Page::Iso88592), zbuduj(cp::Page::Cp852)};
    return *strony[static_cast<int>(strona)];
}

// Letters and signs with no decomposition to a plain letter.
char zastepczy(char32_t u)
{
    switch (u) {
    case 0x00D8: // Ø
    case 0x0152: // Œ
        return 'O';
    case 0x00F8: // ø
    case 0x0153: // œ
        return 'o';
    case 0x00C6: // Æ
        return 'A';
    case 0x00E6: // æ
        return 'a';
    case 0x00DF: // ß
        return 's';
    case 0x0131: // ı
        return 'i';
    case 0x0126: // Ħ
        return 'H';
    case 0x0127: // ħ
        return 'h';
    case 0x0166: // Ŧ
    case 0x00DE: // Þ
        return 'T';
    case 0x0167: // ŧ
    case 0x00FE: // þ
        return 't';
    case 0x00F0: // ð
        return 'd';
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x2039:
    case 0x203A:
        return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x00AB:
    case 0x00BB:
        return '"';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return '-';
    default:
        return 0;
    }
}

char znak(char32_t u, const Odwrotna& t, char brak)
{
    for (int glebokosc = 0; glebokosc < 4; ++glebokosc) {
        if (u < 0x80)
            return static_cast<char>(u);
        if (u == 0xA0)
            return ' ';
        if (u < 0x10000 && t[u])
            return static_cast<char>(t[u]);
        if (const char z = zastepczy(u))
            return z;
        // A letter with its accent taken apart: the letter alone.
        if (QChar::decompositionTag(u) != QChar::Canonical)
            break;
        const QString d = QChar::decomposition(u);
        if (d.isEmpty())
            break;
        // A first part outside the basic plane comes as a surrogate pair and is joined back into
        // one code point.
        u = d.at(0).isHighSurrogate() && d.size() > 1 ? QChar::surrogateToUcs4(d.at(0), d.at(1)) : d.at(0).unicode();
    }
    return brak;
}

// An accent written apart from its letter: no column of its own.
bool laczacy(char32_t u)
{
    // Nothing below U+0300 is a mark, and the common block of combining diacritics is answered
    // without a category lookup.
    if (u < 0x300)
        return false;
    if (u <= 0x36F)
        return true;
    const QChar::Category k = QChar::category(u);
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

constexpr char32_t kZly = 0xFFFFFFFF;

// One character of UTF-8 at `i` (not ASCII), `i` moved behind it; kZly for
// a malformed byte, `i` moved by one.
char32_t dekoduj(std::string_view s, size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    const auto dalszy = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    const auto c = [&](size_t k) { return char32_t(static_cast<unsigned char>(s[k]) & 0x3F); };
    // Lead bytes C0 and C1 could only give overlong two-byte forms, so the two-byte case starts at
    // C2.
    if (b >= 0xC2 && b <= 0xDF && dalszy(i + 1)) {
        const char32_t u = (char32_t(b & 0x1F) << 6) | c(i + 1);
        i += 2;
        return u;
    }
    if (b >= 0xE0 && b <= 0xEF && dalszy(i + 1) && dalszy(i + 2)) {
        const char32_t u = (char32_t(b & 0x0F) << 12) | (c(i + 1) << 6) | c(i + 2);
        // Overlong forms and halves of surrogate pairs are malformed.
        if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {
            i += 3;
            return u;
        }
    } else if (b >= 0xF0 && b <= 0xF4 && dalszy(i + 1) && dalszy(i + 2) && dalszy(i + 3)) {
        const char32_t u = (char32_t(b & 0x07) << 18) | (c(i + 1) << 12) | (c(i + 2) << 6) | c(i + 3);
        // Below U+10000 the form would be overlong, and the upper bound keeps F4 sequences within
        // Unicode.
        if (u >= 0x10000 && u <= 0x10FFFF) {
            i += 4;
            return u;
        }
    }
    // A broken sequence consumes only its lead byte, so each continuation byte after it is
    // reported on its own. E2 82 at the end of the text gives kZly twice.
    ++i;
    return kZly;
}

// A letter and an accent written apart as one character, or 0.
char32_t zlozony(char32_t litera, char32_t akcent)
{
    const char32_t para[2] = {litera, akcent};
    // NFC does the joining: 'e' with U+0301 becomes é (U+00E9), size 1. A pair with no precomposed
    // form stays two characters and gives 0.
    const QString z = QString::fromUcs4(para, 2).normalized(QString::NormalizationForm_C);
    if (z.size() == 1)
        return z.at(0).unicode();
    if (z.size() == 2 && z.at(0).isHighSurrogate() && z.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(z.at(0), z.at(1));
    return 0;
}

} // namespace

std::string NaStrone(const QString& tekst, cp::Page strona, char brak)
{
    const QByteArray u = tekst.toUtf8();
    return Utf8NaStrone(std::string_view(u.constData(), static_cast<size_t>(u.size())), strona, brak);
}

std::string Utf8NaStrone(std::string_view utf8, cp::Page strona, char brak)
{
    std::string out;
    Utf8NaStrone(utf8, strona, out, brak);
    return out;
}

void Utf8NaStrone(std::string_view utf8, cp::Page strona, std::string& out, char brak)
{
    const Odwrotna& t = odwrotna(strona);
    // Output never outgrows the input, because each character of at least one byte yields at most
    // one byte.
    out.reserve(out.size() + utf8.size());
    // The letter the last byte stands for, for an accent that follows it.
    char32_t litera = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            // A run of ASCII at once.
            size_t k = i + 1;
            while (k < utf8.size() && static_cast<unsigned char>(utf8[k]) < 0x80)
                ++k;
            out.append(utf8.data() + i, k - i);
            litera = static_cast<unsigned char>(utf8[k - 1]);
            i = k;
            continue;
        }
        const char32_t u = dekoduj(utf8, i);
        if (u == kZly) {
            out += brak;
            // A malformed byte ends any letter, so an accent right after it is dropped rather than
            // joined across the break.
            litera = 0;
        } else if (laczacy(u)) {
            // An accent left over, with no letter to join, is dropped.
            if (const char32_t z = litera ? zlozony(litera, u) : 0) {
                // The composed letter stays current so a further accent can compose onto it too.
                // Its byte replaces the one already written for the bare letter, keeping one byte
                // per character. out.back() is this call's own byte, since litera is nonzero only
                // after something was appended.
                litera = z;
                out.back() = znak(z, t, brak);
            }
        } else if (u != 0xA0 && u < 0x10000 && t[u]) {
            out += static_cast<char>(t[u]);
            litera = u;
        } else {
            out += znak(u, t, brak);
            litera = u;
        }
    }
}

void PoczatkiZnakow(std::string_view utf8, std::vector<uint32_t>& poczatki)
{
    poczatki.clear();
    for (size_t i = 0; i < utf8.size();) {
        const size_t p = i;
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            ++i;
        } else {
            // An accent joins the letter before it or is dropped: never a
            // column of its own.
            const char32_t u = dekoduj(utf8, i);
            // Kept in step with Utf8NaStrone, which writes no byte for any well-formed accent,
            // joined or dropped; a malformed byte gets a start just as it gets a `brak` there.
            if (u != kZly && laczacy(u))
                continue;
        }
        poczatki.push_back(static_cast<uint32_t>(p));
    }
    // Example: bytes 65 CC 81 78 (e, U+0301, x) give 0, 3, 4: the accent's two bytes belong to the
    // first character.
    poczatki.push_back(static_cast<uint32_t>(utf8.size()));
}

const TablicaBajtow& TablicaStron(cp::Page z, cp::Page na, char brak)
{
    // Tables sit in a map behind one lock and are never removed. A returned reference therefore
    // stays valid for the program's life and may be kept, as StronaWejscia does.
    static std::mutex m;
    static std::map<std::tuple<int, int, char>, std::unique_ptr<TablicaBajtow>> tablice;
    const std::lock_guard<std::mutex> l(m);
    // operator[] inserts an empty pointer the first time a key is seen; the check below fills it.
    auto& t = tablice[{static_cast<int>(z), static_cast<int>(na), brak}];
    if (!t) {
        t = std::make_unique<TablicaBajtow>();
        const char16_t* g = gornaPolowa(z);
        const Odwrotna& o = odwrotna(na);
        for (int b = 0; b < 256; ++b)
            (*t)[static_cast<size_t>(b)] = b < 0x80 ? static_cast<char>(b) : znak(g[b - 0x80], o, brak);
    }
    return *t;
}

void Przeloz(std::string_view tekst, const TablicaBajtow& t, std::string& wynik)
{
    // The output has exactly the input's length, so it is sized once and written by index.
    const size_t n = wynik.size();
    wynik.resize(n + tekst.size());
    char* d = wynik.data() + n;
    const char* z = tekst.data();
    size_t i = 0;
    // Plain ASCII, most of any text, is the same in every page: eight bytes
    // at a time.
    for (; i + 8 <= tekst.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, z + i, 8);
        // A high bit anywhere in the eight bytes sends the whole word through the table. memcpy
        // reads the bytes whatever their alignment.
        if (w & 0x8080808080808080ULL) {
            for (size_t k = i; k < i + 8; ++k)
                d[k] = t[static_cast<unsigned char>(z[k])];
        } else {
            std::memcpy(d + i, z + i, 8);
        }
    }
    // The last fewer than eight bytes go one at a time.
    for (; i < tekst.size(); ++i)
        d[i] = t[static_cast<unsigned char>(z[i])];
}

namespace {

cp::Page strona8(int kodowanie)
{
    // Codes 1 and 3 name their pages; any other code reads as Windows-1250.
    return kodowanie == 1 ? cp::Page::Iso88592 : kodowanie == 3 ? cp::Page::Cp852 : cp::Page::Cp1250;
}

} // namespace

StronaWejscia::StronaWejscia(int kodowanie)
    : m_kodowanie(kodowanie >= 1 && kodowanie <= 4 ? kodowanie : kWin1250)
{
    // For an 8-bit page the three most used tables are looked up once here. TablicaStron never
    // frees them, so the pointers outlive this object. A code outside 1-4 has already become
    // Windows-1250.
    if (m_kodowanie != kUTF8) {
        const cp::Page p = strona8(m_kodowanie);
        m_doIso = &TablicaStron(p, cp::Page::Iso88592);
        m_doIsoPytajnik = &TablicaStron(p, cp::Page::Iso88592, '?');
        m_doWin = &TablicaStron(p, cp::Page::Cp1250);
    }
}

void StronaWejscia::naIso(std::string_view tekst, std::string& wynik, char brak) const
{
    if (m_kodowanie == kUTF8) {
        Utf8NaStrone(tekst, cp::Page::Iso88592, wynik, brak);
    } else {
        // A blank or a question mark uses a cached table; any other `brak` takes TablicaStron's
        // lock on every call.
        const TablicaBajtow& t = brak == ' ' ? *m_doIso
            : brak == '?'                    ? *m_doIsoPytajnik
                                             : TablicaStron(strona8(m_kodowanie), cp::Page::Iso88592, brak);
        Przeloz(tekst, t, wynik);
    }
}

std::string StronaWejscia::naIso(std::string_view tekst, char brak) const
{
    std::string w;
    naIso(tekst, w, brak);
    return w;
}

std::string StronaWejscia::naWin(std::string_view tekst) const
{
    std::string w;
    naWin(tekst, w);
    return w;
}

void StronaWejscia::naWin(std::string_view tekst, std::string& wynik) const
{
    if (m_kodowanie == kUTF8)
        Utf8NaStrone(tekst, cp::Page::Cp1250, wynik);
    else
        Przeloz(tekst, *m_doWin, wynik);
}

std::optional<std::string> StronaWejscia::zWin(std::string_view cp1250, bool dokladnie) const
{
    if (m_kodowanie == kUTF8)
        return cp::cp1250ToUtf8(cp1250);
    if (!dokladnie) {
        std::string w;
        // Loose mode: the shared table turns a missing character into its plain letter or sign, or
        // a blank.
        Przeloz(cp1250, TablicaStron(cp::Page::Cp1250, strona8(m_kodowanie)), w);
        return w;
    }
    const Odwrotna& o = odwrotna(strona8(m_kodowanie));
    std::string w;
    w.reserve(cp1250.size());
    for (const char c : cp1250) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            w += c;
            continue;
        }
        const char16_t u = cp::tables::kCp1250[b - 0x80];
        // A byte Windows-1250 leaves unassigned, or a character this page lacks, fails the whole
        // text.
        if (u < 0xA0 || !o[u])
            return std::nullopt;
        w += static_cast<char>(o[u]);
    }
    return w;
}
