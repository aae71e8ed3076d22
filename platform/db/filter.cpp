/*
 * Parses the tables' filter text into a tree and translates that tree to a parameterised SQL
 * condition. Parser is a recursive descent over the text: expr reads terms joined by AND, and term
 * reads either a parenthesised expr or one "field op literal" condition. Filter::parse keeps only
 * the root, which is null for a blank text. toSql walks the tree through emitNode, which resolves
 * fields by name and appends, in one left-to-right pass, the condition text, a bound value for
 * each "?" in the same order, and the index of each field it reads.
 */
#include "platform/db/filter.h"

#include "platform/db/errors.h"
#include "platform/db/sqlite.h"

#include <cctype>

namespace db {

// A node whose field is empty is a conjunction of `all`; otherwise field, op and literal describe
// one condition.
struct Filter::Node
{
    // Either a conjunction of children or one condition.
    std::vector<std::shared_ptr<const Node>> all;
    std::string field;
    std::string op;
    std::string literal;
    // True only for a quoted literal, so emitNode can tell '' from a number; an unquoted literal
    // always holds at least one digit.
    bool quoted = false;
};

namespace {

// Deeper nesting than any filter of the program, shallow enough for the stack.
constexpr int kMaxDepth = 100;

class Parser
{
public:
    explicit Parser(const std::string& text)
        : m_s(text)
    {
    }

    // Blank text gives no tree (an empty filter); any text left after a complete expression fails.
    std::shared_ptr<const Filter::Node> parseAll()
    {
        skip();
        if (m_i == m_s.size())
            return nullptr;
        auto n = expr();
        skip();
        if (m_i != m_s.size())
            fail("nadmiarowy tekst");
        return n;
    }

private:
    // The position is 1-based and points at the cursor; only the first 200 characters of the
    // filter are quoted, followed by "...".
    [[noreturn]] void fail(const std::string& what) const
    {
        constexpr size_t kShown = 200;
        const std::string shown = m_s.size() > kShown ? m_s.substr(0, kShown) + "..." : m_s;
        throw FilterError("Błąd w filtrze tabeli: " + what + " (znak " + std::to_string(m_i + 1) + ") w \"" + shown
                          + "\"");
    }

    void skip()
    {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\r' || m_s[m_i] == '\n'))
            ++m_i;
    }

    static bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string word()
    {
        const size_t start = m_i;
        while (m_i < m_s.size() && identChar(m_s[m_i]))
            ++m_i;
        return m_s.substr(start, m_i - start);
    }

    static std::string upper(std::string w)
    {
        for (auto& c : w)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return w;
    }

    // After each term, a word that is not AND is given back (the cursor is restored), so e.g. "a=1
    // b=2" ends here and parseAll reports the extra text. OR, NOT and LIKE are refused with their
    // own message.
    std::shared_ptr<const Filter::Node> expr()
    {
        auto node = std::make_shared<Filter::Node>();
        node->all.push_back(term());
        for (;;) {
            skip();
            const size_t save = m_i;
            if (m_i < m_s.size() && identStart(m_s[m_i])) {
                const std::string kw = upper(word());
                if (kw == "AND") {
                    node->all.push_back(term());
                    continue;
                }
                if (kw == "OR" || kw == "NOT" || kw == "LIKE")
                    fail(kw + " nie jest obsługiwane");
                m_i = save;
            }
            break;
        }
        return node;
    }

    std::shared_ptr<const Filter::Node> term()
    {
        skip();
        if (m_i >= m_s.size())
            fail("brak warunku");
        // The depth check comes before recursing, so nesting stays within kMaxDepth and the stack
        // stays bounded. The inner node is itself a conjunction, so "(a=1)" adds one level.
        if (m_s[m_i] == '(') {
            if (m_depth == kMaxDepth)
                fail("zbyt wiele zagnieżdżonych nawiasów (najwyżej " + std::to_string(kMaxDepth) + ")");
            ++m_i;
            ++m_depth;
            auto inner = expr();
            --m_depth;
            skip();
            if (m_i >= m_s.size() || m_s[m_i] != ')')
                fail("brak \")\"");
            ++m_i;
            return inner;
        }
        if (!identStart(m_s[m_i]))
            fail("brak nazwy pola");
        auto n = std::make_shared<Filter::Node>();
        n->field = word();
        // A condition cannot start with a keyword, e.g. "NOT a=1".
        if (const auto kw = upper(n->field); kw == "NOT" || kw == "AND" || kw == "OR")
            fail(kw + " nie jest tu obsługiwane");
        skip();
        n->op = op();
        skip();
        literal(*n);
        return n;
    }

    std::string op()
    {
        // Two-character operators are tried first, so "<=" is not read as "<" followed by a
        // literal starting with "=".
        for (const char* o : {"<>", "<=", ">=", "=", "<", ">"}) {
            const std::string_view ov(o);
            if (m_s.compare(m_i, ov.size(), ov) == 0) {
                m_i += ov.size();
                return std::string(ov);
            }
        }
        fail("brak operatora porównania");
    }

    // A quoted text turns a doubled quote into one, e.g. 'O''Neil' gives O'Neil. A number is an
    // optional sign and digits with at most one dot; in "1.2.3" it stops before the second dot,
    // and the rest is reported as extra text or a missing ")". A lone "-" or "." fails for lack of
    // digits.
    void literal(Filter::Node& n)
    {
        if (m_i >= m_s.size())
            fail("brak wartości");
        if (m_s[m_i] == '\'') {
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    fail("niezakończony tekst");
                if (m_s[m_i] == '\'') {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == '\'') {
                        n.literal += '\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                n.literal += m_s[m_i++];
            }
            n.quoted = true;
            return;
        }
        const size_t start = m_i;
        if (m_s[m_i] == '-' || m_s[m_i] == '+')
            ++m_i;
        bool digits = false, dot = false;
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (std::isdigit(static_cast<unsigned char>(c)))
                digits = true;
            else if (c == '.' && !dot)
                dot = true;
            else
                break;
            ++m_i;
        }
        if (!digits)
            fail("brak wartości");
        n.literal = m_s.substr(start, m_i - start);
    }

    const std::string& m_s;
    size_t m_i = 0;
    int m_depth = 0;
};

// A number literal as the field's value; nullopt when it does not fit.
std::optional<Value> numberFor(const std::string& lit, const FieldDef& def)
{
    std::string t = lit;
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    // A dot becomes a comma before Amount::parse, e.g. "12.50" is parsed as "12,50".
    if (def.type == FieldType::Currency) {
        for (auto& c : t)
            if (c == '.')
                c = ',';
        if (auto a = Amount::parse(t))
            return Value(*a);
        return std::nullopt;
    }
    // Integer fields compare with whole numbers exactly, with fractions as reals.
    if (t.find('.') == std::string::npos) {
        try {
            size_t used = 0;
            const long long v = std::stoll(t, &used);
            if (used == t.size())
                return Value(static_cast<int64_t>(v));
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    return Value(t); // bound as text below, compared numerically by SQLite
}

// A conjunction is parenthesised and joined by AND. Children are emitted in order, so params line
// up with the "?" marks from left to right.
void emitNode(const Filter::Node& n, const FieldList& fields, FilterSql& out)
{
    if (n.field.empty()) {
        out.where += "(";
        for (size_t i = 0; i < n.all.size(); ++i) {
            if (i)
                out.where += " AND ";
            emitNode(*n.all[i], fields, out);
        }
        out.where += ")";
        return;
    }
    // Field names are checked here, not when parsing, so a filter can parse and still fail against
    // a table that lacks the field.
    const int fi = findFieldIndex(fields, n.field);
    if (fi < 0)
        throw FilterError("Błąd w filtrze tabeli: nie ma pola " + n.field);
    const FieldDef& def = fields[static_cast<size_t>(fi)];
    out.fields.push_back(fi);
    const std::string col = quoteId(def.name);
    switch (def.type) {
    case FieldType::String:
    case FieldType::Date:
    case FieldType::Time:
        // Equal to a non-empty text: NULL can never match, so the plain
        // column lets SQLite use an index over it.
        if (def.type == FieldType::String && n.op == "=" && !n.literal.empty())
            out.where += col + " = ?";
        else
            out.where += "IFNULL(" + col + ",'') " + n.op + " ?";
        out.params.emplace_back(n.literal);
        return;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::Currency: {
        auto v = numberFor(n.literal, def);
        // A quoted '' is refused for number fields even if numberFor accepted it; a quoted '12' is
        // still taken as a number.
        if (!v || (n.quoted && n.literal.empty()))
            throw FilterError("Błąd w filtrze tabeli: '" + n.literal + "' nie jest liczbą dla pola " + def.name);
        if (def.type == FieldType::Currency) {
            // Amounts on the program's scale whatever form another tool stored.
            out.where += "IFNULL(pl_amount(" + col + "),0) " + n.op + " ?";
            out.params.push_back(*v);
        } else if (const auto* s = std::get_if<std::string>(&*v)) {
            // A fraction is bound as text and cast in SQL, e.g. qty > 1.5 compares the column with
            // 1.5 as a real.
            out.where += "IFNULL(" + col + ",0) " + n.op + " CAST(? AS REAL)";
            out.params.emplace_back(*s);
        } else {
            const auto* i = std::get_if<int64_t>(&*v);
            // = 0 keeps the IFNULL form, so rows with NULL still match, e.g. "a = 0"; any other
            // whole number compares with the plain column.
            if (n.op == "=" && i && *i != 0)
                out.where += col + " = ?"; // as for texts: indexable
            else
                out.where += "IFNULL(" + col + ",0) " + n.op + " ?";
            out.params.push_back(*v);
        }
        return;
    }
    }
}

} // namespace

Filter Filter::parse(const std::string& text)
{
    Filter f;
    f.m_root = Parser(text).parseAll();
    return f;
}

FilterSql Filter::toSql(const FieldList& fields) const
{
    FilterSql out;
    if (!m_root) {
        // An always-true condition, with no params and no fields.
        out.where = "1";
        return out;
    }
    emitNode(*m_root, fields, out);
    return out;
}

} // namespace db
