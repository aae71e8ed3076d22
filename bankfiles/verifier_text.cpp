/*
 * Text helpers shared by the report and the import: splitting into lines, rejoining with CR LF,
 * picking the nth separated field, trimming, grouping by four, tag lookup in a colon-separated
 * line and a bounded integer parse. PodzielLinie, PierwszaLinia and TagiLinii return views into
 * the caller's buffer, so that buffer must outlive them.
 */
#include "bankfiles/verifier_text.h"

std::vector<std::string_view> PodzielLinie(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    const size_t size = text.size();
    // CR LF, a lone CR and a lone LF each end a line. A final terminator adds no empty line, but
    // an empty line between two terminators is kept: "a\n\nb" gives "a", "", "b".
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(text.substr(start, end - start));
        if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n')
            start = end + 2;
        else
            start = end + 1;
    }
    return lines;
}

std::string_view PierwszaLinia(std::string_view text)
{
    // Stops at the first CR or LF; text without either is returned whole.
    const size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string ZlaczLinieCRLF(const std::vector<std::string_view>& lines, size_t count)
{
    // count is capped at the list size, so a larger count joins all lines.
    if (count > lines.size())
        count = lines.size();
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += lines[i].size() + 2;
    std::string out;
    out.reserve(total + 32); // room for the one extra line a signature variant adds
    for (size_t i = 0; i < count; ++i) {
        out.append(lines[i]);
        out.append("\r\n");
    }
    return out;
}

std::string PobierzPole(int n, std::string_view text, char separator)
{
    size_t start = 0;
    // Fields are 1-based, and field 1 is the text before the first separator: PobierzPole(2,
    // ":QVTX:x", ':') gives "QVTX". A missing field gives an empty string.
    for (int i = 1; i < n; ++i) {
        const size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos)
            return {};
        start = sep + 1;
    }
    const size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string WezPole(int n, std::string_view line)
{
    return PobierzPole(n, line, ':');
}

std::string Przytnij(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    // Every byte up to 32, meaning space and control characters, is stripped from both ends. The
    // unsigned cast keeps bytes above 127.
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return std::string(text.substr(b, e - b));
}

std::string GrupujPoCztery(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A space goes before every fourth character: "abcdefgh" gives "abcd efgh".
        if (i > 0 && i % 4 == 0)
            out += ' ';
        out += text[i];
    }
    return out;
}

TagiLinii::TagiLinii(std::string_view line)
{
    // Every field is kept, empty ones included, and the last runs to the end, so a line with k
    // colons gives k+1 fields.
    size_t start = 0;
    for (;;) {
        const size_t sep = line.find(':', start);
        if (sep == std::string_view::npos) {
            m_pola.push_back(line.substr(start));
            break;
        }
        m_pola.push_back(line.substr(start, sep - start));
        start = sep + 1;
    }
}

std::string_view TagiLinii::wartosc(std::string_view tag) const
{
    // Tags are matched case-sensitively and the first occurrence wins. In the import's zapiszPole,
    // the last occurrence wins instead.
    for (std::string_view f : m_pola)
        if (f.size() >= 2 && f.substr(0, 2) == tag)
            return f.substr(2);
    return {};
}

bool TagiLinii::ma(std::string_view tag) const
{
    for (std::string_view f : m_pola)
        if (f.size() >= 2 && f.substr(0, 2) == tag)
            return true;
    return false;
}

bool CzytajLiczbe(std::string_view text, long long& value)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // At most 18 digits after the sign keep v within long long, and a lone sign or empty text
    // fails.
    if (text.empty() || text.size() > 18)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}
