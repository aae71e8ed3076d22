#include "platform/amount.h"
#include "platform/pl_locale.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char* text;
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

INSTANTIATE_TEST_SUITE_P(
    Table, AmountParse,
    ::testing::Values(ParseCase{"12,34", 123400}, ParseCase{"12.34", 123400}, ParseCase{"-5", -50000},
                      ParseCase{" 1 234,5 ", 12345000},
                      ParseCase{"1\xA0"
                                "234,56",
                                12345600},
                      ParseCase{"0,00005", 1}, // rounded up in the fourth decimal
                      ParseCase{"-0,00005", 0}, // toward plus infinity
                      ParseCase{"0,00010", 1}, ParseCase{",5", 5000}, ParseCase{"", std::nullopt},
                      ParseCase{"-", std::nullopt}, ParseCase{"12,3x", std::nullopt}, ParseCase{"1,2,3", std::nullopt},
                      ParseCase{"99999999999999999999", std::nullopt},
                      // the largest amount the type holds, and just beyond it
                      ParseCase{"922337203685477,5807", INT64_MAX}, ParseCase{"-922337203685477,5807", -INT64_MAX},
                      ParseCase{"922337203685477,5808", std::nullopt}, ParseCase{"922337203685477,9999", std::nullopt},
                      ParseCase{"922337203685477,58071", std::nullopt}));

TEST(Amount, GroszeRoundHalfAwayFromZero)
{
    EXPECT_EQ(Amount::fromUnits(12350).toGrosze(), 124);
    EXPECT_EQ(Amount::fromUnits(12349).toGrosze(), 123);
    EXPECT_EQ(Amount::fromUnits(-12350).toGrosze(), -124);
    EXPECT_EQ(Amount::fromUnits(5).toGrosze(), 0);
    EXPECT_EQ(Amount::fromDoubleUp(0.1).units(), 1000);
    EXPECT_EQ(Amount::fromDoubleUp(1234.56).toGrosze(), 123456);
}

TEST(Amount, RoundUpHelper)
{
    EXPECT_EQ(roundUp(2.1), 3);
    EXPECT_EQ(roundUp(-2.5), -2);
    EXPECT_EQ(roundUp(0.5), 1);
    EXPECT_EQ(roundUp(-0.5), 0);
    EXPECT_EQ(roundUp(2.0), 2);
}

TEST(Amount, Texts)
{
    EXPECT_EQ(Amount::fromUnits(125000).toGeneralString(), "12,5");
    EXPECT_EQ(Amount::fromUnits(70000).toGeneralString(), "7");
    EXPECT_EQ(Amount::fromUnits(-1).toGeneralString(), "-0,0001");
    EXPECT_EQ(pl::formatCurrency(Amount::fromUnits(-12345600)),
              "-1\xA0"
              "234,56 z\xB3");
    EXPECT_EQ(pl::formatNumber(Amount::fromUnits(10000000000)),
              "1\xA0"
              "000\xA0"
              "000,00");
    EXPECT_EQ(pl::formatNumber(Amount::fromUnits(999000)), "99,90");
    EXPECT_EQ(pl::formatDate(QDate(2015, 3, 16)), "2015-03-16");
}

} // namespace
