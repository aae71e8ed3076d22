#include "db_fixture.h"

using namespace dbtest;

namespace {

using DbTable = DbTest;

TEST_F(DbTable, StoresAndReadsTypedFields)
{
    auto t = makeTable();
    t->append();
    t->field("Nr_r").setAsInt(5);
    t->field("NA").setAsString("Kowalski");
    t->field("KO").setAsString("12,5");
    t->field("Data").setAsDate(QDate(2024, 2, 29));
    t->field("Czas").setAsTime(QTime(9, 5, 7));
    t->post();
    const auto key = t->bookmark();
    t->close();
    t->open();
    ASSERT_TRUE(t->gotoBookmark(key));
    EXPECT_EQ(t->field("nr_R").asInt(), 5);
    EXPECT_EQ(t->field("NA").asString(), "Kowalski");
    EXPECT_EQ(t->field("KO").asAmount(), Amount::fromGrosze(1250));
    EXPECT_EQ(t->field("KO").asString(), "12,5");
    EXPECT_EQ(t->field("Data").asString(), "2024-02-29");
    EXPECT_EQ(t->field("Czas").asTime(), QTime(9, 5, 7));
    EXPECT_TRUE(t->field("TO").isNull());
    EXPECT_EQ(t->field("SY").size(), 7);
}

} // namespace
