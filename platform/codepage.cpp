/*
 * Converts text between three single-byte code pages, Unicode QString and UTF-8. Bytes below 0x80
 * pass unchanged in every direction. The upper half decodes through a 128-entry table per page. It
 * encodes through a reverse hash map, built once on first use. UTF-8 input is decoded strictly by
 * nextUtf8. appendUtf8 writes at most three bytes, which is enough here because it is only given
 * 16-bit table entries. A character that the target page cannot hold becomes the caller's
 * replacement byte.
 */
#include "platform/codepage.h"

#include "platform/codepage_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace cp {
namespace {

const char16_t* upperHalf(Page p)
{
    switch (p) {
    case Page::Cp1250:
        return tables::kCp1250;
    case Page::Iso88592:
        return tables::kIso88592;
    case Page::Cp852:
        return tables::kCp852;
    }
    // Fallback for a value outside the enum's cases.
    return tables::kCp1250;
}

// Unicode -> byte for one page, built once per page.
const std::unordered_map<char16_t, unsigned char>& reverse(Page p)
{
    // Each map holds the 128 upper-half entries; if one code point appears twice in a table,
    // emplace keeps the lower byte.
    static const auto build = [](Page page) {
        std::unordered_map<char16_t, unsigned char> m;
        const char16_t* t = upperHalf(page);
        for (int i = 0; i < 128; ++i)
            m.emplace(t[i], static_cast<unsigned char>(0x80 + i));
        return m;
    };
    // A function-local static, so all three maps are built together on the first call and then
    // shared.
    static const std::array<std::unordered_map<char16_t, unsigned char>, 3> maps
        = {build(Page::Cp1250), build(Page::Iso88592), build(Page::Cp852)};
    return maps[static_cast<int>(p)];
}

char toByte(char32_t u, Page p, char replacement)
{
    // ASCII maps to itself; code points beyond 0xFFFF always get the replacement, since every
    // table holds 16-bit values.
    if (u < 0x80)
        return static_cast<char>(u);
    if (u > 0xFFFF)
        return replacement;
    const auto& m = reverse(p);
    auto it = m.find(static_cast<char16_t>(u));
    return it == m.end() ? replacement : static_cast<char>(it->second);
}

void appendUtf8(std::string& out, char32_t u)
{
    // Two bytes cover 0x80..0x7FF: 0x105 becomes C4 85 (0xC0|4, 0x80|5).
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`; returns false (and advances by one byte)
// on a malformed or overlong sequence.
bool nextUtf8(std::string_view s, size_t& i, char32_t& out)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return false;
    }
    // A sequence cut off by the end of the text is malformed.
    if (i + len > s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Every following byte must have the form 10xxxxxx.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, encoded surrogates and values above 0x10FFFF.
    // Like every failure it skips only one byte, so decoding resumes at the next one.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
        ++i;
        return false;
    }
    i += len;
    out = cp;
    return true;
}

} // namespace

QString toUnicode(std::string_view bytes, Page p)
{
    const char16_t* t = upperHalf(p);
    QString out;
    // Every byte becomes exactly one 16-bit unit, so the output has the input's length.
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = QChar(b < 0x80 ? char16_t(b) : t[b - 0x80]);
    }
    return out;
}

std::string fromUnicode(const QString& text, Page p, char replacement)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        // A surrogate pair joins into one code point above 0xFFFF, which toByte always replaces,
        // so the pair gives one replacement byte, not two.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out += toByte(u, p, replacement);
    }
    return out;
}

bool isAscii(std::string_view bytes) noexcept
{
    // Eight bytes at a time: rows are read and written field by field.
    const char* p = bytes.data();
    size_t n = bytes.size();
    uint64_t high = 0;
    // ORs all bytes together; memcpy reads eight at a time without alignment needs, and the mask
    // tests the high bit of every byte whatever the byte order.
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        high |= w;
    }
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ULL) == 0;
}

std::string utf8ToCp1250(std::string_view utf8)
{
    // Most stored text is plain ASCII, the same bytes in both.
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t u = 0;
        // Each malformed byte becomes one '?': a lone "\xC4" at the end gives "?".
        out += nextUtf8(utf8, i, u) ? toByte(u, Page::Cp1250, '?') : '?';
    }
    return out;
}

std::string cp1250ToUtf8(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::string(bytes);
    std::string out;
    // A quarter more room for the upper-half bytes that turn into two or three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(tables::kCp1250[b - 0x80]));
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t u = 0;
        if (!nextUtf8(bytes, i, u))
            return false;
    }
    return true;
}

std::string convert(std::string_view bytes, Page from, Page to, char replacement)
{
    // For the same page the bytes are copied as they are, and the replacement byte is never
    // applied.
    if (from == to)
        return std::string(bytes);
    // A 256-entry translation table is built on each call; then each byte is mapped, so the output
    // keeps the input's length.
    std::array<char, 256> map{};
    const char16_t* t = upperHalf(from);
    for (int b = 0; b < 256; ++b)
        map[b] = b < 0x80 ? static_cast<char>(b) : toByte(t[b - 0x80], to, replacement);
    std::string out(bytes);
    for (char& c : out)
        c = map[static_cast<unsigned char>(c)];
    return out;
}

} // namespace cp
