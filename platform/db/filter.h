#pragma once
// The filter language of the tables: conditions "field op literal" joined by
// AND (any case), with parentheses; op is = <> < > <= >=; a literal is a
// quoted text ('' for a quote) or a number. Translated to SQL with bound
// parameters, a NULL field comparing as '' (text) or 0 (numbers).
#include "platform/db/types.h"

#include <memory>
#include <string>
#include <vector>

namespace db {

struct FilterSql
{
    std::string where; // SQL condition, "1" for an empty filter
    std::vector<Value> params; // bound in order; texts Windows-1250
    std::vector<int> fields; // indexes of the fields it reads
};

class Filter
{
public:
    Filter() = default;
    // Throws FilterError on a syntax error.
    static Filter parse(const std::string& text);
    bool empty() const { return m_root == nullptr; }
    // Throws FilterError for an unknown field or a literal that does not fit it.
    FilterSql toSql(const FieldList& fields) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

} // namespace db
