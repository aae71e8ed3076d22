// Field splitting with a text qualifier, columns and the small helpers of the
// template converter.
#include "convert/template_fields.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

struct SplitCase
{
    const char* name;
    const char* line;
    const char* separator;
    const char* qualifier;
    std::vector<std::string> fields;
};

class PodzialNaPola : public ::testing::TestWithParam<SplitCase>
{
};

// Each case is checked three ways that must agree: LiczbaPol gives the count,
// PobierzPoleZKwalifikatorem gives each field by its 1-based number (0 and n + 1 both give an
// empty string), and PolozeniaPol gives spans that cut the same fields out of the line.
TEST_P(PodzialNaPola, FieldsFromTheLeft)
{
    const auto& c = GetParam();
    const int n = LiczbaPol(c.separator, c.line, c.qualifier);
    EXPECT_EQ(n, static_cast<int>(c.fields.size()));
    std::vector<std::string> got;
    for (int i = 1; i <= n; ++i)
        got.push_back(PobierzPoleZKwalifikatorem(i, c.line, c.separator, c.qualifier));
    EXPECT_EQ(got, c.fields);
    EXPECT_EQ(PobierzPoleZKwalifikatorem(n + 1, c.line, c.separator, c.qualifier), "");
    EXPECT_EQ(PobierzPoleZKwalifikatorem(0, c.line, c.separator, c.qualifier), "");
    std::vector<PolozeniePola> polozenia;
    PolozeniaPol(c.line, c.separator, c.qualifier, 100, polozenia);
    ASSERT_EQ(polozenia.size(), c.fields.size());
    // A span is half-open, so koniec - start is the field's length; for a qualified field the span
    // lies inside the qualifiers, which are not part of the field.
    for (size_t i = 0; i < polozenia.size(); ++i)
        EXPECT_EQ(std::string(c.line).substr(polozenia[i].start, polozenia[i].koniec - polozenia[i].start),
                  c.fields[i]);
}

// Separators and qualifiers of one byte are walked apart from longer ones:
// each case again with both two bytes long splits the same.
TEST_P(PodzialNaPola, SameFieldsWithLongerMarks)
{
    const auto& c = GetParam();
    // Only cases with a separator of at most one byte are widened; a case that already has a
    // longer separator is left to the first test.
    if (std::string_view(c.separator).size() > 1)
        return;
    // szerzej puts "<" before every separator byte and "'" before every qualifier byte, so with
    // ";" and "\"" the line "a;b" becomes "a<;b". The same widening is applied to the marks, the
    // line and the expected fields, so the split must come out the same. An empty mark stays
    // empty.
    const auto szerzej = [&](std::string t) {
        std::string w;
        for (const char z : t) {
            if (*c.separator && z == *c.separator)
                w += "<";
            if (*c.qualifier && z == *c.qualifier)
                w += "'";
            w += z;
        }
        return w;
    };
    const std::string S = szerzej(c.separator), Q = szerzej(c.qualifier), linia = szerzej(c.line);
    const int n = LiczbaPol(S, linia, Q);
    ASSERT_EQ(n, static_cast<int>(c.fields.size()));
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(PobierzPoleZKwalifikatorem(i, linia, S, Q), szerzej(c.fields[static_cast<size_t>(i - 1)]));
}

// A trailing separator adds no field, but a lone separator still gives one empty field. A doubled
// qualifier is not an escape: it closes the field, and the text after it starts the next one.
const SplitCase kSplitCases[] = {
    {"EmptyMiddleField", "a;;b", ";", "\"", {"a", "", "b"}},
    {"TrailingSeparatorAddsNoField", "a;b;", ";", "\"", {"a", "b"}},
    {"QualifiedSeparator", "\"x;y\";z", ";", "\"", {"x;y", "z"}},
    {"TextAfterClosingQualifierIsNextField", "\"x\"y;z", ";", "\"", {"x", "y", "z"}},
    {"DoubledQualifierEndsTheField", "\"a\"\"b\";c", ";", "\"", {"a", "b", "c"}},
    {"UnclosedQualifierIsTheLastField", "\"x;y", ";", "\"", {"x"}},
    {"OnlyASeparator", ";", ";", "\"", {""}},
    {"EmptyLine", "", ";", "\"", {}},
    {"EmptySeparatorIsTheWholeLine", "a;b c", "", "", {"a;b c"}},
    {"EmptySeparatorStillHonoursQualifier", "\"ab\"cd", "", "\"", {"ab", "cd"}},
    {"EmptyQualifierNeverOpens", "\"a;b\"", ";", "", {"\"a", "b\""}},
    {"LongSeparator", "a<>b<><>c", "<>", "'", {"a", "b", "", "c"}},
    {"SeparatorAfterQualifiedFieldDroppedOnce", "\"a\";;b", ";", "\"", {"a", "", "b"}},
    {"BlanksKept", " a ; b ", ";", "\"", {" a ", " b "}},
};
INSTANTIATE_TEST_SUITE_P(Pola, PodzialNaPola, ::testing::ValuesIn(kSplitCases),
                         [](const auto& row) { return std::string(row.param.name); });

// For "a;\"bc\";d", field 2 spans bytes 3 to 5, which is "bc" without the quotes at 2 and 5. Field
// 3 spans bytes 7 to 8. There is no field 4, so the call returns false.
TEST(PozycjaPola, PointsInsideTheQualifiers)
{
    PolozeniePola p;
    ASSERT_TRUE(PozycjaPola(2, "a;\"bc\";d", ";", "\"", p));
    EXPECT_EQ(p.start, 3u);
    EXPECT_EQ(p.koniec, 5u);
    ASSERT_TRUE(PozycjaPola(3, "a;\"bc\";d", ";", "\"", p));
    EXPECT_EQ(p.start, 7u);
    EXPECT_EQ(p.koniec, 8u);
    EXPECT_FALSE(PozycjaPola(4, "a;\"bc\";d", ";", "\"", p));
}

// The fields agree with awk splitting the same simple lines (no qualifiers).
TEST(PodzialNaPola, AgreesWithAwkOnPlainLines)
{
    // The empty third field is kept by awk -F; as well, so both sides count five fields.
    const std::string linia = "12;Jan Kowalski;;Faktura 7/2026;x";
    QProcess awk;
    awk.start(QStringLiteral("awk"), {QStringLiteral("-F;"), QStringLiteral("{for(i=1;i<=NF;i++) print $i}")});
    ASSERT_TRUE(awk.waitForStarted());
    awk.write(linia.c_str());
    awk.closeWriteChannel();
    ASSERT_TRUE(awk.waitForFinished());
    // awk prints one field per line, so splitting on '\n' leaves an empty entry after the last
    // newline, which the loop never reads.
    const QList<QByteArray> pola = awk.readAllStandardOutput().split('\n');
    ASSERT_EQ(LiczbaPol(";", linia, "\""), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PobierzPoleZKwalifikatorem(i + 1, linia, ";", "\""), pola[i].toStdString()) << i;
}

// Columns are 1-based and inclusive, and the result is trimmed: 4 to 9 of "abc  def  ghi" is "
// def ", giving "def". A range of one column, a reversed range, column 0 or a start past the end
// gives nothing. An end past the line is cut to the line, so 5 to 100 of "abcdef" gives "ef".
TEST(KopiujKolumny, InclusiveTrimmedAndNothingForOneColumn)
{
    EXPECT_EQ(KopiujKolumny("abc  def  ghi", 4, 9), "def");
    EXPECT_EQ(KopiujKolumny("abcdef", 2, 2), "");
    EXPECT_EQ(KopiujKolumny("abcdef", 3, 2), "");
    EXPECT_EQ(KopiujKolumny("abcdef", 0, 3), "");
    EXPECT_EQ(KopiujKolumny("abcdef", 5, 100), "ef");
    EXPECT_EQ(KopiujKolumny("abcdef", 7, 9), "");
}

// Stripping leading zeros leaves "0" for all zeros or an empty string, and a leading sign stops
// the stripping. WyczyscZnaki puts a blank in place of each listed character. The file name is
// "A", then month and day, then "INT.", then the time as HHMMSS without leading zeros: 09:07:05
// gives 90705 and midnight gives 0. The year is not in the name.
TEST(PomocnikiSzablonu, LeadingZerosCleaningAndFileName)
{
    EXPECT_EQ(UsunWiodaceZera("000120"), "120");
    EXPECT_EQ(UsunWiodaceZera("000"), "0");
    EXPECT_EQ(UsunWiodaceZera(""), "0");
    EXPECT_EQ(UsunWiodaceZera("-01"), "-01");
    EXPECT_EQ(WyczyscZnaki("a:b\"c|d", ":\"|"), "a b c d");
    EXPECT_EQ(Przytnij("\t a b \r"), "a b");
    EXPECT_EQ(NazwaPlikuWynikowego(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 5))), "A0305INT.90705");
    EXPECT_EQ(NazwaPlikuWynikowego(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0))), "A1231INT.0");
}

} // namespace
