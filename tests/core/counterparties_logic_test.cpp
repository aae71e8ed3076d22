// Rules of the counterparties window without the window.
#include "core/counterparties_logic.h"

#include "core/tables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kontr;

namespace {

// One case for the parameterised suite: the count passed to PytanieUsuniecia and the exact
// question it must return, with name turned into the test name by the lambda below.
struct PytanieCase
{
    const char* name;
    int n;
    const char* tekst;
};
class DeleteQuestion : public testing::TestWithParam<PytanieCase>
{
};
TEST_P(DeleteQuestion, PolishPlural)
{
    EXPECT_EQ(PytanieUsuniecia(GetParam().n), GetParam().tekst);
}
// Both macros put the count into the string with the preprocessor's # operator, so ZAZN(22) has
// "22" in the same place where the function writes the integer.
#define ZAZN(n) "Czy chcesz usun\xB9\xE6 " #n " zaznaczone pozycje?"
#define ZAZNYCH(n) "Czy chcesz usun\xB9\xE6 " #n " zaznaczonych pozycji?"
// The cases set the rule: 0 and 1 give the singular question, counts ending in 2 to 4 (2, 3, 4,
// 22, 104) use ZAZN, and 5, 11 to 14, 21, 25 and 112 use ZAZNYCH, so the teens fall to the second
// form and so does a last digit of 1 above one.
INSTANTIATE_TEST_SUITE_P(
    CounterpartiesLogic, DeleteQuestion,
    testing::Values(PytanieCase{"One", 1, "Czy chcesz usun\xB9\xE6 zaznaczon\xB9 pozycj\xEA?"},
                    PytanieCase{"None", 0, "Czy chcesz usun\xB9\xE6 zaznaczon\xB9 pozycj\xEA?"},
                    PytanieCase{"Two", 2, ZAZN(2)}, PytanieCase{"Three", 3, ZAZN(3)}, PytanieCase{"Four", 4, ZAZN(4)},
                    PytanieCase{"TwentyTwo", 22, ZAZN(22)}, PytanieCase{"HundredFour", 104, ZAZN(104)},
                    PytanieCase{"Five", 5, ZAZNYCH(5)}, PytanieCase{"Eleven", 11, ZAZNYCH(11)},
                    PytanieCase{"Twelve", 12, ZAZNYCH(12)}, PytanieCase{"Thirteen", 13, ZAZNYCH(13)},
                    PytanieCase{"Fourteen", 14, ZAZNYCH(14)}, PytanieCase{"TwentyOne", 21, ZAZNYCH(21)},
                    PytanieCase{"TwentyFive", 25, ZAZNYCH(25)}, PytanieCase{"HundredTwelve", 112, ZAZNYCH(112)}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CounterpartiesLogic, StateCaptions)
{
    EXPECT_EQ(TytulStanu(db::State::Browse),
              "Przegl\xB9"
              "danie bazy kontrahent\xF3w");
    EXPECT_EQ(TytulStanu(db::State::Edit), "Modyfikacja danych kontrahenta");
    EXPECT_EQ(TytulStanu(db::State::Insert), "Dodawanie nowego kontrahenta");
}

TEST(CounterpartiesLogic, SortIndexes)
{
    EXPECT_EQ(IndeksSortowania(0), "nazw");
    EXPECT_EQ(IndeksSortowania(1), "adr");
    EXPECT_EQ(IndeksSortowania(2), "rach");
    // An index of -1 or 7 falls back to "nazw", so an out-of-range selection still sorts by name.
    EXPECT_EQ(IndeksSortowania(-1), "nazw");
    EXPECT_EQ(IndeksSortowania(7), "nazw");
}

TEST(CounterpartiesLogic, ColumnsWithAndWithoutParameters)
{
    const auto bez = KolumnyKontrahentow(false);
    ASSERT_EQ(bez.size(), 6u);
    EXPECT_EQ(bez[0].field, "NA");
    EXPECT_EQ(bez[0].title, QStringLiteral("Nazwa kontrahenta"));
    EXPECT_EQ(bez[3].title, QStringLiteral("Kod pocztowy i miejscowość"));
    EXPECT_EQ(bez[5].field, "KO");
    // The parameter columns come after the six base columns, so indexes 0 to 5 are the same in
    // both lists and only 6 and 7 are added.
    const auto z = KolumnyKontrahentow(true);
    ASSERT_EQ(z.size(), 8u);
    EXPECT_EQ(z[6].field, "PA");
    EXPECT_EQ(z[7].field, "ND");
    EXPECT_EQ(z[7].title, QStringLiteral("Numer PS"));
}

TEST(CounterpartiesLogic, HistoryNewestFirstWithoutDuplicates)
{
    std::vector<std::string> h;
    DodajDoHistorii(h, "kowal");
    DodajDoHistorii(h, "nowak");
    // After "kowal" and then "nowak" the list is {nowak, kowal}; adding "kowal" again leaves it as
    // it is instead of moving it forward, so a repeat is dropped, not refreshed.
    DodajDoHistorii(h, "kowal");
    EXPECT_EQ(h, (std::vector<std::string>{"nowak", "kowal"}));
}

TEST(CounterpartiesLogic, PsVxyConverter)
{
    EXPECT_EQ(PSnaVXY("36").value_or("-"), "V1X2Y1");
    // A number out of range still yields a value, the message text, while malformed input yields
    // an empty optional.
    EXPECT_EQ(PSnaVXY("42876").value_or("-"), "przekroczony zakres");
    // Only digits pass: letters, a leading "$", a trailing space and the empty string all give
    // nullopt.
    EXPECT_FALSE(PSnaVXY("abc"));
    EXPECT_FALSE(PSnaVXY("$24"));
    EXPECT_FALSE(PSnaVXY("12 "));
    EXPECT_FALSE(PSnaVXY(""));
    EXPECT_EQ(VXYnaPS("V1X2Y1"), "36");
    EXPECT_EQ(VXYnaPS("V1X0Y1"), "-1");
    // Characters 5, 3 and 1 go whatever they are.
    EXPECT_EQ(VXYnaPS("a1b2c1"), "36");
    // A three-character string is read as the three digits directly and gives the same "36" as
    // "V1X2Y1", while five characters fit neither form.
    EXPECT_EQ(VXYnaPS("121"), "36");
    EXPECT_EQ(VXYnaPS("V1X2Y"), "");
    EXPECT_EQ(VXYnaPS(""), "");
}

class CounterpartySearch : public testing::Test
{
protected:
    // Each test gets a fresh temporary directory and a new kontrah table, so rows added in one
    // test never reach another.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_t = std::make_unique<Tabele>(m_dir.path());
        UtworzTabeleKontrah(*m_t);
    }
    // Appends one row and posts it, so rows are numbered 1, 2, 3 in the order they were added.
    void add(const char* na, const char* ul = "", const char* id = "")
    {
        auto& k = m_t->kontrah;
        k.append();
        k.field("NA").setAsString(na);
        k.field("UL").setAsString(ul);
        k.field("ID").setAsString(id);
        k.post();
    }
    db::Table& k() { return m_t->kontrah; }

    // m_dir is declared before m_t, so m_t is destroyed first and the tables close before the
    // temporary directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Tabele> m_t;
};

TEST_F(CounterpartySearch, FindsFromNextRowInAnyFieldIgnoringCase)
{
    add("Adamski");
    add("KOWALSKI JAN");
    add("Nowak", "ul. Kowalska 3");
    add("Zieli\xF1ski");
    k().first();
    // Standing on row 1, the search starts at row 2 and matches "KOWALSKI JAN" in NA regardless of
    // case; pole is an index into fields().
    auto t = Szukaj(k(), "kowal");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recNo, 2);
    EXPECT_EQ(k().fields()[static_cast<size_t>(t->pole)].name, "NA");
    EXPECT_EQ(k().recNo(), 1) << "the search does not move the cursor";

    k().moveToRecNo(2);
    // From row 2 the NA match on row 2 is skipped, and the next hit is the street on row 3, in UL.
    t = Szukaj(k(), "kowal");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recNo, 3);
    EXPECT_EQ(k().fields()[static_cast<size_t>(t->pole)].name, "UL");
}

TEST_F(CounterpartySearch, PolishLettersFoldedAndNoWrap)
{
    add("Adamski");
    add("Bednarek");
    add("Cyran", "ul. \xBF\xF3\xB3wia 1");
    k().first();
    // Searching from row 1 reaches row 3, whose street holds the same high-byte letters in a
    // different case.
    auto t = Szukaj(k(), "\xAF\xD3\xA3W");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recNo, 3);
    k().moveToRecNo(2);
    EXPECT_FALSE(Szukaj(k(), "adam")) << "the search does not wrap to the first row";
}

TEST_F(CounterpartySearch, OnlyInCurrentRowIsNotFound)
{
    add("Adamski");
    add("Bednarek");
    add("Cyran");
    k().moveToRecNo(2);
    // "Bednarek" is the current row and the search begins past it; an empty term matches nothing
    // at all.
    EXPECT_FALSE(Szukaj(k(), "bedn"));
    EXPECT_FALSE(Szukaj(k(), ""));
}

// Unlike a middle row, the last row is tested when the cursor stands on it, so the hit is row 2
// itself.
TEST_F(CounterpartySearch, LastRowIsTestedWhenStandingOnIt)
{
    add("Adamski");
    add("Bednarek");
    k().last();
    auto t = Szukaj(k(), "bedn");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recNo, 2);
}

} // namespace
