/*
 * Checks the fixed-point Amount type, counted in ten-thousandths (12,34 parses to 123400 units,
 * and a grosz is 100 units), through parsing, range limits, arithmetic, rounding and display.
 * Table-driven suites feed ParseCase, LimitCase, DoubleCase and ShownCase rows to one
 * parameterized test each. Plain tests cover overflow, integer fields, grosz rounding, roundUp and
 * text forms. Amounts beyond the largest, 9 999 999 999 999,99, become one invalid amount that
 * every operation keeps invalid. Fractions below a unit round toward plus infinity when parsed or
 * read from a double, while grosze and shown texts round halves away from zero.
 */
#include "platform/amount.h"
#include "platform/db/errors.h"
#include "platform/db/types.h"
#include "platform/pl_locale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct ParseCase
{
    const char* text;
    // nullopt when the text must be refused.
    std::optional<int64_t> units;
};

class AmountParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(AmountParse, ExactWithRoundUpBeyondFourDecimals)
{
    const auto& c = GetParam();
    const auto a = Amount::parse(c.text);
    ASSERT_EQ(a.has_value(), c.units.has_value()) << c.text;
    if (a) {
        EXPECT_EQ(a->units(), *c.units) << c.text;
    }
}

// Comma or dot as the decimal mark, blanks or byte 0xA0 between digit groups, surrounding blanks
// and a missing integer part all parse. A fifth decimal rounds toward plus infinity, so 0,00005
// gives 1 unit and -0,00005 gives 0.
INSTANTIATE_TEST_SUITE_P(Table, AmountParse,
                         ::testing::Values(ParseCase{"12,34", 123400}, ParseCase{"12.34", 123400},
                                           ParseCase{"-5", -50000}, ParseCase{" 1 234,5 ", 12345000},
                                           ParseCase{"1\xA0"
                                                     "234,56",
                                                     12345600},
                                           ParseCase{"0,00005", 1}, // rounded up in the fourth decimal
                                           ParseCase{"-0,00005", 0}, // toward plus infinity
                                           ParseCase{"0,00010", 1}, ParseCase{",5", 5000}, ParseCase{"", std::nullopt},
                                           ParseCase{"-", std::nullopt}, ParseCase{"12,3x", std::nullopt},
                                           ParseCase{"1,2,3", std::nullopt},
                                           ParseCase{"99999999999999999999", std::nullopt}));

// Texts at and beyond the largest amount: the ones within parse, the others
// are refused as too big (not as malformed), and nothing wraps around.
struct LimitCase
{
    const char* name;
    const char* text;
    std::optional<int64_t> units;
    // Refused rows expect OutOfRange unless they name Malformed.
    Amount::ParseError error = Amount::ParseError::OutOfRange;
};

class AmountLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(AmountLimit, RefusedBeyondTheLargestAmount)
{
    const auto& c = GetParam();
    // Starts as Malformed, so OutOfRange rows pass only if parse writes that reason.
    Amount::ParseError e = Amount::ParseError::Malformed;
    const auto a = Amount::parse(c.text, &e);
    ASSERT_EQ(a.has_value(), c.units.has_value()) << c.text;
    if (a) {
        EXPECT_EQ(a->units(), *c.units);
        EXPECT_TRUE(a->isValid());
        // Every way the program shows or rounds it works on the largest one too.
        EXPECT_EQ(Amount::parse(a->toGeneralString())->units(), *c.units);
        EXPECT_EQ(-(-*a), *a);
        // The largest amount is 999999999999999 grosze, the highest toGrosze may give.
        EXPECT_LE(a->toGrosze(), 999999999999999);
    } else {
        EXPECT_EQ(e, c.error);
    }
}

// RoundedUpBeyond fails because ...99000001 rounds up to one unit past the largest, while its
// negative twin rounds up toward zero and stays inside. TooBigAndMalformed shows a malformed text
// is reported as malformed even when its digits are too big.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountLimit,
    ::testing::Values(LimitCase{"Largest", "9 999 999 999 999,99", 99999999999999900},
                      LimitCase{"LargestNegative", "-9999999999999,99", -99999999999999900},
                      LimitCase{"LargestWithZeroDecimals", "9999999999999,990000", 99999999999999900},
                      LimitCase{"OneUnitBeyond", "9999999999999,9901", std::nullopt},
                      LimitCase{"RoundedUpBeyond", "9999999999999,99000001", std::nullopt},
                      LimitCase{"RoundedUpNegativeStays", "-9999999999999,99000001", -99999999999999900},
                      LimitCase{"TenTrillion", "10000000000000", std::nullopt},
                      LimitCase{"TenTrillionNegative", "-10 000 000 000 000", std::nullopt},
                      LimitCase{"TypeLimit", "922337203685477,5807", std::nullopt},
                      LimitCase{"TypeLimitNegative", "-922337203685477,5808", std::nullopt},
                      LimitCase{"TwentyDigits", "99999999999999999999,5", std::nullopt},
                      LimitCase{"HundredDigits", "9999999999999999999999999999999999999999999999999", std::nullopt},
                      LimitCase{"TooBigAndMalformed", "922337203685477,58x", std::nullopt,
                                Amount::ParseError::Malformed},
                      LimitCase{"Letters", "abc", std::nullopt, Amount::ParseError::Malformed}),
    [](const auto& row) { return std::string(row.param.name); });

// Values read from a table or computed: beyond the range they become the one
// invalid amount, which stays invalid through every operation.
TEST(Amount, NothingOverflows)
{
    // The largest valid amount, 99999999999999900 units.
    const Amount big = Amount::max();
    EXPECT_FALSE((big + Amount::fromUnits(1)).isValid());
    EXPECT_FALSE((-big - Amount::fromUnits(1)).isValid());
    // Equals a default-constructed Amount, the value the sum below starts from.
    EXPECT_EQ((big - big), Amount());
    Amount sum;
    // 200 additions leave the range long before the end; once invalid, the sum stays invalid after
    // subtracting big again and after negation.
    for (int i = 0; i < 200; ++i)
        sum += big;
    EXPECT_FALSE(sum.isValid());
    EXPECT_FALSE((sum - big).isValid());
    EXPECT_FALSE((-sum).isValid());
    // 10^17 units is the first power of ten past the largest amount; both ends of int64_t are
    // refused as well.
    for (const int64_t u : {INT64_MIN, INT64_MIN + 1, INT64_MAX, int64_t(100000000000000000)})
        EXPECT_FALSE(Amount::fromUnits(u).isValid()) << u;
    EXPECT_FALSE(Amount::fromGrosze(INT64_MAX).isValid());
    // 10^15 grosze is one grosz past the largest amount.
    EXPECT_FALSE(Amount::fromGrosze(1000000000000000).isValid());
    EXPECT_EQ(Amount::fromGrosze(999999999999999).units(), 99999999999999900);
    EXPECT_FALSE(Amount::fromZloty(INT64_MIN).isValid());
    // An invalid amount yields 0 grosze and NaN as a double. toString and formatCurrency give it
    // the same fixed text, and parse refuses its general text.
    EXPECT_EQ(Amount::invalid().toGrosze(), 0);
    EXPECT_TRUE(std::isnan(Amount::invalid().toDouble()));
    EXPECT_EQ(Amount::invalid().toString(),
              "b\xB3\xEA"
              "dna kwota");
    EXPECT_EQ(pl::formatCurrency(Amount::invalid()),
              "b\xB3\xEA"
              "dna kwota");
    EXPECT_FALSE(Amount::parse(Amount::invalid().toGeneralString()));
}

// An amount no field can hold is no whole number either.
TEST(Amount, InvalidIntoAnIntegerFieldIsRefused)
{
    // An Integer field rejects the invalid amount with ConversionError.
    const db::FieldDef so{"SO", db::FieldType::Integer, 0};
    EXPECT_THROW(db::coerce(db::Value(Amount::invalid()), so), db::ConversionError);
    // An AutoInc field takes the largest amount as a whole number: 9 999 999 999 999,99 rounded to
    // 10000000000000.
    EXPECT_EQ(db::valueAsInt(db::Value(Amount::max()), db::FieldDef{"N", db::FieldType::AutoInc, 0}), 10000000000000);
}

struct DoubleCase
{
    const char* name;
    double value;
    std::optional<int64_t> units;
};

class AmountFromDouble : public ::testing::TestWithParam<DoubleCase>
{
};

// fromDoubleUp rounds up to the unit. It gives the invalid amount for NaN, for the infinities and
// for anything at or beyond 1e13.
TEST_P(AmountFromDouble, BeyondTheRangeIsInvalid)
{
    const auto& c = GetParam();
    const Amount a = Amount::fromDoubleUp(c.value);
    EXPECT_EQ(a.isValid(), c.units.has_value());
    if (c.units) {
        EXPECT_EQ(a.units(), *c.units);
    }
}

// -0.00005 is half a unit and rounds up to 0; 9999999999999.5 is just inside the range at
// 99999999999995000 units.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountFromDouble,
    ::testing::Values(DoubleCase{"Tenth", 0.1, 1000}, DoubleCase{"NegativeUp", -0.00005, 0},
                      DoubleCase{"NearLargest", 9999999999999.5, 99999999999995000},
                      DoubleCase{"TenTrillion", 1e13, std::nullopt}, DoubleCase{"Huge", 1e300, std::nullopt},
                      DoubleCase{"HugeNegative", -1e300, std::nullopt},
                      DoubleCase{"NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                      DoubleCase{"Inf", std::numeric_limits<double>::infinity(), std::nullopt},
                      DoubleCase{"MinusInf", -std::numeric_limits<double>::infinity(), std::nullopt},
                      DoubleCase{"TwoToThe63", 9223372036854775808.0, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// 12350 units are 123.5 grosze and give 124, and -12350 give -124. 5 units, a twentieth of a
// grosz, give 0.
TEST(Amount, GroszeRoundHalfAwayFromZero)
{
    EXPECT_EQ(Amount::fromUnits(12350).toGrosze(), 124);
    EXPECT_EQ(Amount::fromUnits(12349).toGrosze(), 123);
    EXPECT_EQ(Amount::fromUnits(-12350).toGrosze(), -124);
    EXPECT_EQ(Amount::fromUnits(5).toGrosze(), 0);
    // 0.1 as a double must give exactly 1000 units, and 1234.56 exactly 123456 grosze.
    EXPECT_EQ(Amount::fromDoubleUp(0.1).units(), 1000);
    EXPECT_EQ(Amount::fromDoubleUp(1234.56).toGrosze(), 123456);
}

// roundUp is a ceiling (2.1 gives 3, -2.5 gives -2). It saturates at the int64_t ends for huge
// values and infinity, and gives 0 for NaN.
TEST(Amount, RoundUpHelper)
{
    EXPECT_EQ(roundUp(2.1), 3);
    EXPECT_EQ(roundUp(-2.5), -2);
    EXPECT_EQ(roundUp(0.5), 1);
    EXPECT_EQ(roundUp(-0.5), 0);
    EXPECT_EQ(roundUp(2.0), 2);
    EXPECT_EQ(roundUp(1e300), INT64_MAX);
    EXPECT_EQ(roundUp(-1e300), INT64_MIN);
    EXPECT_EQ(roundUp(std::numeric_limits<double>::infinity()), INT64_MAX);
    EXPECT_EQ(roundUp(std::numeric_limits<double>::quiet_NaN()), 0);
}

struct ShownCase
{
    const char* name;
    int64_t units;
    const char* shown;
};

class AmountShown : public ::testing::TestWithParam<ShownCase>
{
};

// Shown to the grosz: halves away from zero, never cut off.
TEST_P(AmountShown, RoundedToGrosze)
{
    // Each row's units are formatted with formatNumber and compared with its shown text.
    EXPECT_EQ(pl::formatNumber(Amount::fromUnits(GetParam().units)), GetParam().shown);
}

// 999950 units are 99,995 and show as 100,00; -49 units round to zero and show without a minus
// sign.
INSTANTIATE_TEST_SUITE_P(Table, AmountShown,
                         ::testing::Values(ShownCase{"HalfGroszUpToWholeZloty", 999950, "100,00"},
                                           ShownCase{"BelowHalfGrosz", 999949, "99,99"},
                                           ShownCase{"NegativeHalfGrosz", -999950, "-100,00"},
                                           ShownCase{"NegativeBelowHalfGrosz", -999949, "-99,99"},
                                           ShownCase{"HalfOfTheFirstGrosz", 50, "0,01"},
                                           ShownCase{"TinyNegativeIsZero", -49, "0,00"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Amount, Texts)
{
    // toGeneralString drops trailing zeros of the fraction, down to no comma at all for 7, and
    // keeps all four decimals when they are needed, as in -0,0001.
    EXPECT_EQ(Amount::fromUnits(125000).toGeneralString(), "12,5");
    EXPECT_EQ(Amount::fromUnits(70000).toGeneralString(), "7");
    EXPECT_EQ(Amount::fromUnits(-1).toGeneralString(), "-0,0001");
    // formatCurrency and formatNumber put byte 0xA0 between groups of three digits and always show
    // two decimals.
    EXPECT_EQ(pl::formatCurrency(Amount::fromUnits(-12345600)),
              "-1\xA0"
              "234,56 z\xB3");
    EXPECT_EQ(pl::formatNumber(Amount::fromUnits(10000000000)),
              "1\xA0"
              "000\xA0"
              "000,00");
    EXPECT_EQ(pl::formatNumber(Amount::fromUnits(999000)), "99,90");
    // Dates are shown as year-month-day with zero-padded fields.
    EXPECT_EQ(pl::formatDate(QDate(2015, 3, 16)), "2015-03-16");
}

} // namespace
