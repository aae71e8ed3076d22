/*
 * Matches the grids' search against a field as a user reads it. The field's text and the searched
 * text are both upper-cased with non-breaking spaces made plain before a substring test, and an
 * amount is also tried in the locale's currency form.
 */
#include "core/search_text.h"

#include "core/brumo_tools.h"
#include "platform/pl_locale.h"

#include <algorithm>
#include <exception>
#include <variant>

namespace {
std::string dlaSzukania(std::string s)
{
    std::replace(s.begin(), s.end(), '\xA0', ' ');
    return DuzeLitery(s);
}
bool zawiera(const std::string& tekst, const std::string& szukany)
{
    return dlaSzukania(tekst).find(szukany) != std::string::npos;
}
} // namespace

std::string TekstSzukany(std::string_view tekst)
{
    return dlaSzukania(std::string(tekst));
}

bool PoleZawiera(const db::Value& v, const std::string& szukany)
{
    if (db::isNull(v))
        return false;
    const std::string s = db::valueAsString(v);
    if (!s.empty() && zawiera(s, szukany))
        return true;
    if (const auto* a = std::get_if<Amount>(&v)) {
        std::string pokazana;
        try {
            pokazana = pl::formatCurrency(*a);
        } catch (const std::exception&) {
            return false; // an amount the grid cannot show either
        }
        if (zawiera(pokazana, szukany))
            return true;
        // With the non-breaking separators taken out, "1 234,50 zł" becomes "1234,50 zł", so a
        // search for "1234,50" matches too.
        pokazana.erase(std::remove(pokazana.begin(), pokazana.end(), '\xA0'), pokazana.end());
        return zawiera(pokazana, szukany);
    }
    return false;
}
