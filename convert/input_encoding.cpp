#include "convert/input_encoding.h"

#include "core/brumo_tools.h"

#include <QFile>
#include <array>
#include <memory>

size_t DlugoscBOM(std::string_view bytes)
{
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

bool PlikZBOM(const QString& plik)
{
    QFile f(plik);
    if (!f.open(QIODevice::ReadOnly))
        return false;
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

const Odwrotna& odwrotna(cp::Page strona)
{
    static const auto zbuduj = [](cp::Page p) {
        auto t = std::make_unique<Odwrotna>();
        t->fill(0);
        for (int b = 0x80; b < 0x100; ++b) {
            const char c = static_cast<char>(b);
            const QString u = cp::toUnicode(std::string_view(&c, 1), p);
            const char16_t z = u.at(0).unicode();
            // Unassigned positions come back as C1 controls or U+FFFD: never
            // a target for a character read.
            if (z >= 0xA0 && z != 0xFFFD && !(*t)[z])
                (*t)[z] = static_cast<unsigned char>(b);
        }
        return t;
    };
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

char znak(char32_t u, const Odwrotna& t)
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
        u = d.at(0).isHighSurrogate() && d.size() > 1 ? QChar::surrogateToUcs4(d.at(0), d.at(1)) : d.at(0).unicode();
    }
    return ' ';
}

} // namespace

std::string NaStrone(const QString& tekst, cp::Page strona)
{
    const Odwrotna& t = odwrotna(strona);
    // Letters written as a base and an accent become one character first.
    const QString s = tekst.normalized(QString::NormalizationForm_C);
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t u = s.at(i).unicode();
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        }
        // An accent left over has no letter of its own to become.
        const QChar::Category k = QChar::category(u);
        if (k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing)
            continue;
        out += znak(u, t);
    }
    return out;
}

std::string Utf8NaStrone(std::string_view utf8, cp::Page strona)
{
    // Most lines hold only ASCII and letters the page has: those are decoded
    // here. Anything else (a letter the page lacks, an accent written apart,
    // a broken sequence) sends the whole line the long way.
    const Odwrotna& t = odwrotna(strona);
    std::string out;
    out.reserve(utf8.size());
    const auto dalszy
        = [&](size_t k) { return k < utf8.size() && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80; };
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t u = 0;
        if (b >= 0xC2 && b <= 0xDF && dalszy(i + 1)) {
            u = (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && dalszy(i + 1) && dalszy(i + 2)) {
            u = (char32_t(b & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6)
                | (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
            i += 3;
            // An overlong form is malformed: the long way blanks it.
            if (u < 0x800)
                u = 0;
        }
        if (u == 0xA0) {
            out += ' ';
        } else if (u >= 0x800 && u < 0x10000 && !(u >= 0xD800 && u <= 0xDFFF) && t[u]) {
            out += static_cast<char>(t[u]);
        } else if (u >= 0xA0 && u < 0x800 && t[u]) {
            out += static_cast<char>(t[u]);
        } else {
            return NaStrone(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), strona);
        }
    }
    return out;
}
