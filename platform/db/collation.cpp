#include "platform/db/collation.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>

namespace db {
namespace {

// Small Polish letters and their capitals in Windows-1250.
constexpr unsigned char kSmall[] = {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF};
constexpr unsigned char kCapital[] = {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF};

struct Tables
{
    std::array<unsigned char, 256> fold{};
    std::array<int, 256> weight{};
};

Tables makeTables()
{
    Tables t;
    for (int b = 0; b < 256; ++b)
        t.fold[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b)
        t.fold[b] = static_cast<unsigned char>(b - 32);
    for (size_t i = 0; i < sizeof kSmall; ++i)
        t.fold[kSmall[i]] = kCapital[i];

    // Capitals in the Polish alphabet order; the Polish letter follows its base.
    const unsigned char alphabet[]
        = {'A',  0xA5, 'B',  'C', 0xC6, 'D', 'E', 0xCA, 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0xA3, 'M', 'N',
           0xD1, 'O',  0xD3, 'P', 'Q',  'R', 'S', 0x8C, 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 0x8F, 0xAF};
    std::array<bool, 256> isLetter{};
    for (unsigned char c : alphabet)
        isLetter[c] = true;
    int w = 0;
    // Bytes below 'A' keep their order, then the letters, then everything else.
    for (int b = 0; b < 'A'; ++b)
        t.weight[b] = w++;
    for (unsigned char c : alphabet)
        t.weight[c] = w++;
    for (int b = 'A'; b < 256; ++b)
        if (!isLetter[b])
            t.weight[b] = w++;
    // Small letters weigh as their capitals (they are folded first anyway).
    for (int b = 0; b < 256; ++b)
        t.weight[b] = t.weight[t.fold[b]];
    return t;
}

const Tables& tables()
{
    static const Tables t = makeTables();
    return t;
}

} // namespace

std::string plFold(std::string_view cp1250)
{
    const auto& t = tables();
    std::string out(cp1250);
    for (auto& c : out)
        c = static_cast<char>(t.fold[static_cast<unsigned char>(c)]);
    return out;
}

int plCompare(std::string_view a, std::string_view b)
{
    const auto& t = tables();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int wa = t.weight[static_cast<unsigned char>(a[i])];
        const int wb = t.weight[static_cast<unsigned char>(b[i])];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int plCompareUtf8(std::string_view a, std::string_view b)
{
    // Plain ASCII (most keys) is the same in both encodings.
    auto ascii = [](std::string_view s) {
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    };
    if (ascii(a) && ascii(b))
        return plCompare(a, b);
    const int c = plCompare(cp::utf8ToCp1250(a), cp::utf8ToCp1250(b));
    if (c != 0)
        return c;
    // Characters outside Windows-1250 all fold to '?': keep the order total.
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {
std::string sortKey(std::string_view cp1250, std::string_view utf8)
{
    const auto& t = tables();
    std::string key;
    key.reserve(cp1250.size() + 1 + utf8.size());
    // Weight 0 (the NUL byte) would end the first part early; it weighs as 1.
    for (char c : cp1250)
        key += static_cast<char>(std::max(t.weight[static_cast<unsigned char>(c)], 1));
    key += '\0';
    key += utf8;
    return key;
}
} // namespace

std::string plSortKey(std::string_view cp1250)
{
    return sortKey(cp1250, cp::cp1250ToUtf8(cp1250));
}

std::string plSortKeyUtf8(std::string_view utf8)
{
    return sortKey(cp::utf8ToCp1250(utf8), utf8);
}

bool plSortKeyMatchesUtf8(std::string_view utf8, std::string_view key)
{
    const auto& t = tables();
    const size_t n = utf8.size();
    if (key.size() != 2 * n + 1) {
        // Only text outside ASCII has a key of another length.
        for (char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x80)
                return plSortKeyUtf8(utf8) == key;
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80)
            return plSortKeyUtf8(utf8) == key;
        if (static_cast<unsigned char>(key[i]) != std::max(t.weight[c], 1))
            return false;
    }
    return key[n] == '\0' && key.substr(n + 1) == utf8;
}

} // namespace db
