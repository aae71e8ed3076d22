// The filter language: what passes, NULL as '' or 0, and refused texts.
#include "db_fixture.h"

#include "platform/db/filter.h"

using namespace dbtest;

namespace {

// One filter case: its test name, the filter text, and the NA values expected in the view.
struct FilterCase
{
    const char* name;
    const char* filter;
    std::vector<std::string> rows; // NA of the passing rows, in name order
};

class DbFilter : public DbTest, public ::testing::WithParamInterface<FilterCase>
{
protected:
    // Rows named by what they hold; blanks are NULL.
    void fill(db::Table& t)
    {
        struct R
        {
            const char* na;
            const char* zapis;
            const char* to;
            const char* ko;
            const char* so;
            int nr_r;
        };
        // Seven rows in all, which is the count the test expects whenever the filter is off; KO is
        // given as text with a decimal comma, so "10,5" is 10.5.
        const R rows[] = {
            {"full", "T", "czynsz", "10,5", "43", 5},    {"blankMark", "", "czynsz", "1", "43", 5},
            {"blankTitle", "T", "", "1", "43", 6},       {"zeroAmount", "T", "czynsz", "0", "43", 6},
            {"blankAmount", "T", "czynsz", "", "43", 6}, {"tax", "T", "PIT", "2", "342", 6},
            {"quote", "N", "O'Brien", "3", "", 7},
        };
        // Every row gets ID "1", so a condition such as ID<>'' never rejects any of these rows.
        for (const auto& r : rows) {
            t.append();
            t.field("NA").setAsString(r.na);
            t.field("Zapis").setAsString(r.zapis);
            t.field("TO").setAsString(r.to);
            t.field("KO").setAsString(r.ko);
            t.field("SO").setAsString(r.so);
            // Nr_r groups the rows 5, 6 and 7, used by the own-account and nesting cases.
            t.field("Nr_r").setAsInt(r.nr_r);
            t.field("ID").setAsString("1");
            t.post();
        }
    }
};

// Reads the filtered view twice, once by scan through names() and once by walking the cursor, and
// both must give the same rows in the same order.
TEST_P(DbFilter, ViewHoldsOnlyPassingRows)
{
    const auto& c = GetParam();
    auto t = makeTable();
    fill(*t);
    // Index nazw orders by NA then ID without regard to case, which is why each expected list is
    // sorted by name.
    t->setIndexName("nazw");
    t->setFilter(c.filter);
    EXPECT_EQ(t->recordCount(), 7); // not filtered yet
    // Only this call applies the filter text set above.
    t->setFiltered(true);
    EXPECT_EQ(names(*t), c.rows);
    EXPECT_EQ(t->recordCount(), static_cast<int>(c.rows.size()));
    std::vector<std::string> walked;
    for (t->first(); !t->eof(); t->next())
        walked.push_back(t->field("NA").asString());
    EXPECT_EQ(walked, c.rows);
    // Switching filtering off brings back all seven rows while the filter text stays set.
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 7);
}

// Worked through ExportFilter: full passes; blankMark passes because its NULL mark counts as ''
// and is not 'N'; blankTitle fails TO<>''; zeroAmount and blankAmount fail KO<>0, since a NULL
// amount counts as 0; tax fails SO<>342; quote fails on its 'N' mark.
INSTANTIATE_TEST_SUITE_P(
    Table, DbFilter,
    ::testing::Values(
        FilterCase{"ExportFilter",
                   "Zapis <> 'N' AND TO<> '' AND KO<>0 AND NA<>'' AND ID<>'' AND SO<>342",
                   {"blankMark", "full"}},
        FilterCase{"BlankMarkPassesNotN",
                   "Zapis<>'N'",
                   {"blankAmount", "blankMark", "blankTitle", "full", "tax", "zeroAmount"}},
        FilterCase{"MarkT", "Zapis='T'", {"blankAmount", "blankTitle", "full", "tax", "zeroAmount"}},
        FilterCase{"NotT", "Zapis<>'T'", {"blankMark", "quote"}},
        FilterCase{"OwnAccountAndMark", "(Nr_r = 5) and (Zapis = 'T')", {"full"}},
        FilterCase{"BlankAmountIsZero", "KO = 0", {"blankAmount", "zeroAmount"}},
        FilterCase{"AmountDecimal", "KO > 2.5", {"full", "quote"}},
        FilterCase{"AmountRange", "KO>=1 and KO<=2", {"blankMark", "blankTitle", "tax"}},
        FilterCase{"BlankCodeIsZero", "SO < 43", {"quote"}}, FilterCase{"QuoteEscaped", "TO = 'O''Brien'", {"quote"}},
        FilterCase{"NestedParentheses", "((Nr_r=6) AND (SO<>342 And KO<>0))", {"blankTitle"}},
        FilterCase{"NoBlanks", "Nr_r=7", {"quote"}}, FilterCase{"BlankCodeEqualsZero", "SO = 0", {"quote"}},
        FilterCase{"BlankCodeIsNoCode", "SO = 43", {"blankAmount", "blankMark", "blankTitle", "full", "zeroAmount"}},
        FilterCase{"BlankMarkEqualsEmptyText", "Zapis = ''", {"blankMark"}},
        FilterCase{"Empty", "", {"blankAmount", "blankMark", "blankTitle", "full", "quote", "tax", "zeroAmount"}}),
    [](const ::testing::TestParamInfo<FilterCase>& p) { return std::string(p.param.name); });

struct BadFilter
{
    const char* name;
    const char* filter;
};

class DbBadFilter : public DbTest, public ::testing::WithParamInterface<BadFilter>
{
};

// A refused filter text must throw FilterError from setFilter and leave both the old text and the
// view built from it, one row, untouched.
TEST_P(DbBadFilter, IsRefusedAndTheOldFilterStays)
{
    auto t = makeTable();
    add(*t, "A", "T");
    add(*t, "B", "N");
    t->setFilter("Zapis='T'");
    t->setFiltered(true);
    EXPECT_THROW(t->setFilter(GetParam().filter), db::FilterError);
    EXPECT_EQ(t->filter(), "Zapis='T'");
    EXPECT_EQ(t->recordCount(), 1);
}

// Only AND joins conditions, so OR and NOT are refused; a quoted value against a number field is
// refused, even '', although a NULL number compares as 0.
INSTANTIATE_TEST_SUITE_P(Table, DbBadFilter,
                         ::testing::Values(BadFilter{"NoValue", "NA = "}, BadFilter{"NoOperator", "NA 'x'"},
                                           BadFilter{"BadOperator", "NA ~ 'x'"}, BadFilter{"Unterminated", "NA = 'abc"},
                                           BadFilter{"UnknownField", "XX = 1"}, BadFilter{"Or", "NA='a' OR NA='b'"},
                                           BadFilter{"Not", "NOT NA='a'"}, BadFilter{"Unclosed", "(NA = 'a'"},
                                           BadFilter{"Trailing", "NA = 'a' )"}, BadFilter{"DanglingAnd", "NA='a' AND"},
                                           BadFilter{"TextForNumber", "KO = 'abc'"},
                                           BadFilter{"EmptyForNumber", "SO <> ''"}),
                         [](const ::testing::TestParamInfo<BadFilter>& p) { return std::string(p.param.name); });

class DbFilterText : public DbTest
{
};

// Matching uses the stored single-byte text: only the row with exactly the same bytes passes, and
// neither the unaccented nor the lower-case spelling does.
TEST_F(DbFilterText, PolishQuotedTextMatchesTheStoredText)
{
    auto t = makeTable();
    add(*t,
        "\xA3\xF3"
        "d\x9F"); // Łódź
    add(*t, "Lodz");
    add(*t,
        "\xB3\xF3"
        "d\x9F"); // łódź: the filter compares case-sensitively
    t->setIndexName("nazw");
    t->setFilter("NA = '\xA3\xF3"
                 "d\x9F'");
    t->setFiltered(true);
    EXPECT_EQ(names(*t),
              (std::vector<std::string>{"\xA3\xF3"
                                        "d\x9F"}));
    // The filter is changed while filtering is on, and the view follows without setFiltered being
    // called again.
    t->setFilter("NA <> '\xA3\xF3"
                 "d\x9F' and NA<>'Lodz'");
    EXPECT_EQ(names(*t),
              (std::vector<std::string>{"\xB3\xF3"
                                        "d\x9F"}));
}

// Nesting deep enough to exhaust the stack is refused with a Polish message;
// nesting within the limit still works.
TEST(DbFilterDepth, DeepNestingIsRefusedNotACrash)
{
    const db::FieldList fields{{"Nr_r", db::FieldType::Integer, 0}};
    const auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '(') + "Nr_r = 5" + std::string(static_cast<size_t>(depth), ')');
    };
    // Depth 100 is still accepted, and the parsed filter binds one parameter, the 5.
    EXPECT_EQ(db::Filter::parse(nested(100)).toSql(fields).params.size(), 1u);
    // 101 is one past the accepted depth; 50000 is deep enough to exhaust the stack if parsing
    // recursed without a limit.
    for (const int depth : {101, 50000}) {
        try {
            db::Filter::parse(nested(depth));
            ADD_FAILURE() << depth << " parentheses accepted";
        } catch (const db::FilterError& e) {
            EXPECT_NE(std::string(e.what()).find("zbyt wiele zagnie\xC5\xBC"), std::string::npos) << e.what();
            // Even with 50000 parentheses the message stays under 400 bytes.
            EXPECT_LT(std::string(e.what()).size(), 400u) << "the message quotes only the start of the filter";
        }
    }
    // Opening parentheses alone, with no condition and nothing closed, must also give a
    // FilterError rather than a crash.
    EXPECT_THROW(db::Filter::parse(std::string(50000, '(')), db::FilterError);
}

TEST(DbFilterSql, ValuesAreBoundNeverPasted)
{
    const db::FieldList fields{{"NA", db::FieldType::String, 70}, {"KO", db::FieldType::Currency, 0}};
    // The doubled quote ends up inside one string value, so the whole injection text becomes a
    // single parameter.
    const auto sql = db::Filter::parse("NA = 'x''); DROP TABLE t; --' and KO <> 1.25").toSql(fields);
    // The WHERE text holds only placeholders; KO goes through pl_amount and IFNULL(...,0) so that
    // a NULL amount compares as 0.
    EXPECT_EQ(sql.where, "(\"NA\" = ? AND IFNULL(pl_amount(\"KO\"),0) <> ?)");
    ASSERT_EQ(sql.params.size(), 2u);
    EXPECT_EQ(std::get<std::string>(sql.params[0]), "x'); DROP TABLE t; --");
    // 1.25 is bound as 12500 units, so one unit of Amount is a ten-thousandth.
    EXPECT_EQ(std::get<Amount>(sql.params[1]).units(), 12500);
}

// Equality with a value NULL cannot have names the bare column, so the
// own-account filter walks the index over Nr_r; against 0 or '' a NULL
// must still pass, and the column stays wrapped.
TEST(DbFilterSql, EqualityWithAValueUsesTheBareColumn)
{
    const db::FieldList fields{{"Nr_r", db::FieldType::Integer, 0}, {"Zapis", db::FieldType::String, 1}};
    // 5 and 'T' are values a NULL is never read as, so both columns stay bare.
    EXPECT_EQ(db::Filter::parse("(Nr_r = 5) and (Zapis = 'T')").toSql(fields).where,
              "((\"Nr_r\" = ?) AND (\"Zapis\" = ?))");
    // 0 and '' are the values a NULL reads as, and <> 5 must let a NULL through, so all three
    // comparisons wrap the column in IFNULL.
    EXPECT_EQ(db::Filter::parse("Nr_r = 0 and Zapis = '' and Nr_r <> 5").toSql(fields).where,
              "(IFNULL(\"Nr_r\",0) = ? AND IFNULL(\"Zapis\",'') = ? AND IFNULL(\"Nr_r\",0) <> ?)");
}

} // namespace
