/*
 * Converts field values between the text, integer, amount, date and time forms a field can hold,
 * and gives Row its access by field name. The local helpers parse trimmed text strictly:
 * whole-string integers, yyyy-mm-dd dates, hh:mm[:ss[.zzz]] times and comma decimals. The valueAs
 * functions accept either the value's own type or such text, and otherwise throw ConversionError
 * naming the field. coerce builds on them to fit a value to a FieldDef, turning empty text into
 * NULL and range-checking integers. Row keeps a shared FieldList beside its values, so one name
 * lookup gives an index into both.
 */
#include "platform/db/types.h"

#include "platform/db/errors.h"
#include "platform/pl_locale.h"

#include <charconv>
#include <limits>
#include <optional>

namespace db {
namespace {

// Only spaces and tabs are removed; other whitespace such as a newline stays and later fails the
// strict parsers.
std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<int64_t> parseInt(std::string_view s)
{
    s = trimBlanks(s);
    // std::from_chars rejects a leading '+', so it is stripped here; a '-' is left for from_chars
    // to read.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int64_t v = 0;
    const auto* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v);
    // The whole trimmed text must be consumed and fit in int64_t. "  +42 " gives 42, while "4x",
    // "" and an out-of-range number give nullopt.
    if (s.empty() || r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    return v;
}

QDate parseDate(std::string_view s)
{
    s = trimBlanks(s);
    // Only the exact shape yyyy-mm-dd is accepted; an impossible date such as 2024-02-30 passes
    // this check but yields an invalid QDate.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return {};
    const auto y = parseInt(s.substr(0, 4)), m = parseInt(s.substr(5, 2)), d = parseInt(s.substr(8, 2));
    if (!y || !m || !d)
        return {};
    return QDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
}

QTime parseTime(std::string_view s)
{
    s = trimBlanks(s);
    // Accepts hh:mm, hh:mm:ss, or hh:mm:ss. followed by one to three fraction digits; any other
    // length returns an invalid QTime.
    if (s.size() < 5 || s[2] != ':')
        return {};
    const auto h = parseInt(s.substr(0, 2)), m = parseInt(s.substr(3, 2));
    std::optional<int64_t> sec = 0, ms = 0;
    if (s.size() >= 8) {
        if (s[5] != ':')
            return {};
        sec = parseInt(s.substr(6, 2));
        if (s.size() > 8) {
            if (s[8] != '.' || s.size() > 12)
                return {};
            // The fraction is right-padded to milliseconds, so "09:05:07.5" gives 500 ms and ".05"
            // gives 50 ms.
            std::string frac(s.substr(9));
            frac.resize(3, '0');
            ms = parseInt(frac);
        }
    } else if (s.size() != 5) {
        return {};
    }
    if (!h || !m || !sec || !ms)
        return {};
    return QTime(static_cast<int>(*h), static_cast<int>(*m), static_cast<int>(*sec), static_cast<int>(*ms));
}

// Byte count of the first `chars` characters. Windows-1250 is one byte a
// character, so this is a plain cut.
std::string truncateChars(std::string s, int chars)
{
    // A size of 0 or less leaves the text whole.
    if (chars > 0 && s.size() > static_cast<size_t>(chars))
        s.resize(static_cast<size_t>(chars));
    return s;
}

// Strict decimal text for a currency field: optional sign, digits, an
// optional "," with decimals. No grouping blanks, no ".".
bool plainDecimal(std::string_view s)
{
    s = trimBlanks(s);
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    // At most one comma is allowed, and at least one digit: "-12,50" passes, while ",", "1,2,3"
    // and "1.5" fail.
    bool digit = false, comma = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == ',' && !comma)
            comma = true;
        else
            return false;
    }
    return digit;
}

} // namespace

// Only ASCII A-Z are folded, so Windows-1250 letters outside ASCII must match byte for byte. The
// length check skips the character loop for names that cannot match.
int findFieldIndex(const FieldList& fields, std::string_view name)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& n = fields[i].name;
        if (n.size() != name.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) {
            auto lo = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
            same = lo(n[k]) == lo(name[k]);
        }
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

// NULL and invalid dates or times read as "", and amounts use a comma as the decimal separator.
std::string valueAsString(const Value& v)
{
    struct V
    {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(Amount a) const { return a.toGeneralString(','); }
        std::string operator()(const QDate& d) const { return d.isValid() ? pl::formatDate(d) : std::string(); }
        std::string operator()(const QTime& t) const { return t.isValid() ? pl::formatTime(t) : std::string(); }
    };
    return std::visit(V{}, v);
}

int64_t valueAsInt(const Value& v, const FieldDef& def)
{
    if (isNull(v))
        return 0;
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i;
    // An invalid Amount falls through to the ConversionError below.
    if (const auto* a = std::get_if<Amount>(&v); a && a->isValid()) {
        // Whole złoty, half away from zero, as a float-to-integer field assignment.
        const int64_t u = a->units();
        // Integer division truncates toward zero, so adding half a unit first rounds half away
        // from zero: 2.5 zł gives (2.5+0.5)·kScale/kScale = 3, and -2.5 zł gives -3.
        return (u >= 0 ? u + Amount::kScale / 2 : u - Amount::kScale / 2) / Amount::kScale;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Blank text counts as 0, like NULL; other text must be a whole integer, so "12,5" throws.
        if (trimBlanks(*s).empty())
            return 0;
        if (const auto p = parseInt(*s))
            return *p;
    }
    throw ConversionError(def.name, valueAsString(v));
}

Amount valueAsAmount(const Value& v, const FieldDef& def)
{
    if (isNull(v))
        return {};
    if (const auto* a = std::get_if<Amount>(&v))
        return *a;
    if (const auto* i = std::get_if<int64_t>(&v)) {
        // An integer that Amount cannot hold is not returned and ends in the throw below.
        if (const Amount a = Amount::fromZloty(*i); a.isValid())
            return a;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (trimBlanks(*s).empty())
            return {};
        // plainDecimal rejects grouping blanks and '.' before Amount::parse sees the text, so
        // "1.5" and "1 000" throw.
        if (plainDecimal(*s))
            if (const auto a = Amount::parse(trimBlanks(*s)))
                return *a;
    }
    throw ConversionError(def.name, valueAsString(v));
}

QDate valueAsDate(const Value& v, const FieldDef& def)
{
    if (isNull(v))
        return {};
    if (const auto* d = std::get_if<QDate>(&v))
        return *d;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Blank text reads as an invalid date, the same as NULL; coerce relies on this to store
        // NULL.
        if (trimBlanks(*s).empty())
            return {};
        const QDate d = parseDate(*s);
        if (d.isValid())
            return d;
    }
    throw ConversionError(def.name, valueAsString(v));
}

QTime valueAsTime(const Value& v, const FieldDef& def)
{
    if (isNull(v))
        return {};
    if (const auto* t = std::get_if<QTime>(&v))
        return *t;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Blank text reads as an invalid time, the same as NULL.
        if (trimBlanks(*s).empty())
            return {};
        const QTime t = parseTime(*s);
        if (t.isValid())
            return t;
    }
    throw ConversionError(def.name, valueAsString(v));
}

// Returns NULL for NULL input, for empty string results, for blank integer or currency text, and
// for dates or times that read as invalid; unfit text throws ConversionError.
Value coerce(const Value& v, const FieldDef& def)
{
    if (isNull(v))
        return {};
    switch (def.type) {
    case FieldType::String: {
        // The text form of any value is used, so an integer 12 stored in a String field becomes
        // "12"; only a result that is empty after truncation becomes NULL.
        std::string s = truncateChars(valueAsString(v), def.size);
        if (s.empty())
            return {};
        return s;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        // Blank text is caught here because valueAsInt would return 0 for it instead of NULL.
        if (const auto* s = std::get_if<std::string>(&v); s && trimBlanks(*s).empty())
            return {};
        const int64_t i = valueAsInt(v, def);
        const bool small = def.type == FieldType::SmallInt;
        const int64_t lo = small ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
        const int64_t hi = small ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
        // SmallInt allows -32768..32767 and the other integer types the int32_t range, so 40000
        // for a SmallInt throws.
        if (i < lo || i > hi)
            throw ConversionError(def.name, valueAsString(v));
        return i;
    }
    case FieldType::Currency: {
        // Blank currency text becomes NULL rather than the zero Amount that valueAsAmount returns
        // for it.
        if (const auto* s = std::get_if<std::string>(&v); s && trimBlanks(*s).empty())
            return {};
        return valueAsAmount(v, def);
    }
    case FieldType::Date: {
        const QDate d = valueAsDate(v, def);
        return d.isValid() ? Value(d) : Value();
    }
    case FieldType::Time: {
        const QTime t = valueAsTime(v, def);
        return t.isValid() ? Value(t) : Value();
    }
    }
    // Reached only for a FieldType value outside the listed cases.
    return {};
}

Row::Row(std::shared_ptr<const FieldList> fields, std::vector<Value> values, Bookmark key, int recNo)
    : m_fields(std::move(fields))
    , m_values(std::move(values))
    , m_key(key)
    , m_recNo(recNo)
{
}

// A default-constructed Row has no field list, so every name reads as absent.
int Row::indexOf(std::string_view name) const
{
    return m_fields ? findFieldIndex(*m_fields, name) : -1;
}

const Value& Row::value(std::string_view name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw FieldMissing(std::string(name));
    // at() guards against a value vector shorter than the field list.
    return m_values.at(static_cast<size_t>(i));
}

std::string Row::asString(std::string_view name) const
{
    return valueAsString(value(name));
}
int64_t Row::asInt(std::string_view name) const
{
    // The FieldDef supplies the field name that a ConversionError reports.
    return valueAsInt(value(name), fieldDef(indexOf(name)));
}
Amount Row::asAmount(std::string_view name) const
{
    return valueAsAmount(value(name), fieldDef(indexOf(name)));
}
QDate Row::asDate(std::string_view name) const
{
    return valueAsDate(value(name), fieldDef(indexOf(name)));
}
QTime Row::asTime(std::string_view name) const
{
    return valueAsTime(value(name), fieldDef(indexOf(name)));
}

} // namespace db
