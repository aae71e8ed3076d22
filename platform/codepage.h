#pragma once
// Conversions between the program's 8-bit text (Windows-1250 unless said
// otherwise) and Unicode. Logic keeps bytes; only edges (widgets, SQLite,
// XML) convert, and always through these tables, never Qt's codecs.
#include <QString>
#include <string>
#include <string_view>

namespace cp {

enum class Page { Cp1250, Iso88592, Cp852 };

// Bytes of page `p` to Unicode. Never fails.
QString toUnicode(std::string_view bytes, Page p = Page::Cp1250);
// Unicode to bytes of page `p`; a character the page lacks becomes `replacement`.
std::string fromUnicode(const QString& text, Page p = Page::Cp1250, char replacement = '?');

// UTF-8 <-> Windows-1250. Invalid UTF-8 sequences and characters outside
// Windows-1250 become '?'.
std::string utf8ToCp1250(std::string_view utf8);
std::string cp1250ToUtf8(std::string_view bytes);
// True when every byte is below 0x80: the same bytes in every page here.
bool isAscii(std::string_view bytes) noexcept;
// True when `bytes` is well-formed UTF-8 (ASCII included).
bool isValidUtf8(std::string_view bytes);

// Whole-page conversion between two 8-bit pages (every byte, not only the
// Polish letters); a character the target lacks becomes `replacement`.
std::string convert(std::string_view bytes, Page from, Page to, char replacement = '?');

// Shorthands for the widget edge.
inline QString q(std::string_view cp1250)
{
    return toUnicode(cp1250, Page::Cp1250);
}
inline std::string w(const QString& text)
{
    return fromUnicode(text, Page::Cp1250);
}

} // namespace cp
