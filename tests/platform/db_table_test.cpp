// Rows, fields, walks, events and transactions of the dataset layer.
#include "db_fixture.h"

#include <QDir>
#include <QFile>

using namespace dbtest;

namespace {

using DbTable = DbTest;

// Each typed setter fills the buffer of an appended row, and the row is posted. The table is then
// closed and opened again, so every read comes from the file and not from the buffer. The bookmark
// taken right after post() is the only way back to the new row.
TEST_F(DbTable, StoresAndReadsTypedFields)
{
    auto t = makeTable();
    t->append();
    t->field("Nr_r").setAsInt(5);
    t->field("NA").setAsString("Kowalski");
    // Currency text uses a comma as the decimal separator. It reads back equal to
    // Amount::fromGrosze(1250), and asString gives "12,5" again, without a trailing zero.
    t->field("KO").setAsString("12,5");
    t->field("Data").setAsDate(QDate(2024, 2, 29));
    t->field("Czas").setAsTime(QTime(9, 5, 7));
    t->field("Usuniety").setAsInt(-3);
    t->post();
    const auto key = t->bookmark();
    t->close();
    t->open();
    ASSERT_TRUE(t->gotoBookmark(key));
    // The lookup is written in a different case from the declared "Nr_r" on purpose.
    EXPECT_EQ(t->field("nr_R").asInt(), 5); // lookup ignores case
    EXPECT_EQ(t->field("NA").asString(), "Kowalski");
    EXPECT_EQ(t->field("KO").asAmount(), Amount::fromGrosze(1250));
    EXPECT_EQ(t->field("KO").asString(), "12,5");
    // A date field's text form is year-month-day with dashes, the same form the conversion cases
    // accept as input.
    EXPECT_EQ(t->field("Data").asString(), "2024-02-29");
    EXPECT_EQ(t->field("Czas").asTime(), QTime(9, 5, 7));
    EXPECT_EQ(t->field("Usuniety").asInt(), -3);
    EXPECT_TRUE(t->field("TO").isNull());
    EXPECT_TRUE(t->field("SO").isNull()); // empty, not 0
    // size() is the declared width of the field, 7 here, and not the length of what it holds,
    // since SY was never set.
    EXPECT_EQ(t->field("SY").size(), 7);
    // Nr is the row key; FieldsCannotBeWrittenWhileBrowsingOrOnTheKey shows that writing it in
    // Edit throws StateError.
    EXPECT_TRUE(t->field("Nr").readOnly());
    EXPECT_FALSE(t->findField("D3").has_value());
    // findField() reports an unknown name as an empty optional, while field() throws FieldMissing
    // for the same name.
    EXPECT_THROW(t->field("D3"), db::FieldMissing);
}

// The amount is given directly in units, with no text in between, so only the storage path is
// tested. Fifteen digits must survive the close and the open with no rounding.
TEST_F(DbTable, AmountsKeepFourDecimalsExactly)
{
    auto t = makeTable();
    t->append();
    t->field("KO").setAsAmount(Amount::fromUnits(123456789012345)); // 12 345 678 901,2345
    t->post();
    t->close();
    t->open();
    EXPECT_EQ(t->field("KO").asAmount().units(), 123456789012345);
}

// The program passes text one byte per character, while the file must hold UTF-8. The shell run
// after close() checks the stored form from outside the program.
TEST_F(DbTable, PolishTextIsTruncatedByCharactersAndStoredAsUtf8)
{
    auto t = makeTable();
    t->append();
    // "ŻÓŁĆĘŚĄŃ": eight characters into a field of seven.
    t->field("SY").setAsString("\xAF\xD3\xA3\xC6\xCA\x8C\xA5\xD1");
    // The cut to the declared width of 7 happens at assignment, before post(). Eight characters go
    // in and the first seven are kept, counted as characters.
    EXPECT_EQ(t->field("SY").asString(), "\xAF\xD3\xA3\xC6\xCA\x8C\xA5");
    t->field("NA").setAsString("Za\xBF\xF3\xB3\xE6 g\xEA\x9C l\xB9 ja\x9F\xF1");
    t->post();
    t->close();
    // The shell's length() counts characters of text, so a result of 7 confirms that the file
    // holds seven characters.
    const auto r = shell(t->filePath(), QStringLiteral("SELECT SY, length(SY), NA FROM bazagl"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("ŻÓŁĆĘŚĄ|7|Zażółć gęś lą jaźń"));
}

// After the post, an empty string is stored as null, while a single blank is kept as real content.
TEST_F(DbTable, BlankTextIsNullButASingleBlankIsKept)
{
    auto t = makeTable();
    t->append();
    t->field("NA").setAsString("");
    t->field("TO").setAsString(" ");
    t->post();
    EXPECT_TRUE(t->field("NA").isNull());
    EXPECT_EQ(t->field("TO").asString(), " ");
}

// One row of the conversion table; name also serves as the generated test name.
struct ConversionCase
{
    const char* name;
    const char* field;
    const char* text;
    // When ok is false, stored is unused, and the assignment must throw.
    bool ok;
    const char* stored; // asString after the assignment
};

class DbConversion : public DbTest, public ::testing::WithParamInterface<ConversionCase>
{
};

// A successful assignment is checked through its text form. A failed one must throw
// ConversionError carrying the rejected text and the field's name, and the fresh row's field stays
// null.
TEST_P(DbConversion, TextToNumbersParsesOrRaises)
{
    const auto& c = GetParam();
    auto t = makeTable();
    t->append();
    if (c.ok) {
        t->field(c.field).setAsString(c.text);
        EXPECT_EQ(t->field(c.field).asString(), c.stored);
    } else {
        try {
            t->field(c.field).setAsString(c.text);
            // This is reached only when setAsString returned without throwing.
            FAIL() << "no ConversionError for " << c.text;
        } catch (const db::ConversionError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.fieldName(), c.field);
        }
        EXPECT_TRUE(t->field(c.field).isNull()); // the buffer keeps its old value
    }
}

// Blanks around an integer are trimmed, and empty text clears the field. 2147483648 is one past
// the largest 32-bit int. 40000 is past the SmallInt range. A dot in currency text is rejected,
// since the comma is the separator. February 30 and hour 25 fail as impossible values, not as bad
// layout.
INSTANTIATE_TEST_SUITE_P(Table, DbConversion,
                         ::testing::Values(ConversionCase{"Int", "SO", "342", true, "342"},
                                           ConversionCase{"IntBlanks", "SO", " 43 ", true, "43"},
                                           ConversionCase{"IntNegative", "SO", "-7", true, "-7"},
                                           ConversionCase{"IntEmptyClears", "SO", "", true, ""},
                                           ConversionCase{"IntLetters", "SO", "12x", false, ""},
                                           ConversionCase{"IntFraction", "SO", "1,5", false, ""},
                                           ConversionCase{"IntOverflow", "SO", "2147483648", false, ""},
                                           ConversionCase{"SmallIntOverflow", "Usuniety", "40000", false, ""},
                                           ConversionCase{"Currency", "KO", "1234,5678", true, "1234,5678"},
                                           ConversionCase{"CurrencyNegative", "KO", "-0,5", true, "-0,5"},
                                           ConversionCase{"CurrencyDot", "KO", "12.50", false, ""},
                                           ConversionCase{"CurrencyLetters", "KO", "abc", false, ""},
                                           ConversionCase{"Date", "Data", "2015-03-16", true, "2015-03-16"},
                                           ConversionCase{"DateBad", "Data", "2015-02-30", false, ""},
                                           ConversionCase{"Time", "Czas", "09:05:07", true, "09:05:07"},
                                           ConversionCase{"TimeBad", "Czas", "25:00:00", false, ""}),
                         [](const ::testing::TestParamInfo<ConversionCase>& p) { return std::string(p.param.name); });

// add() leaves the table browsing, and writes are refused then. In Edit the key field Nr still
// refuses a write with StateError.
TEST_F(DbTable, FieldsCannotBeWrittenWhileBrowsingOrOnTheKey)
{
    auto t = makeTable();
    add(*t, "A");
    EXPECT_THROW(t->field("NA").setAsString("B"), db::StateError);
    t->edit();
    EXPECT_THROW(t->field("Nr").setAsInt(99), db::StateError);
}

// C has the highest key, and deleting it before the reopen tests that the key counter lives in the
// file and not in the highest key present. With keys 1, 2 and 3, for example, deleting 3 and
// reopening must still hand out 4.
TEST_F(DbTable, AutoIncrementKeysAreNeverReused)
{
    auto t = makeTable();
    add(*t, "A");
    add(*t, "B");
    const auto third = add(*t, "C");
    ASSERT_TRUE(t->gotoBookmark(third));
    t->remove();
    t->close();
    t->open();
    const auto fourth = add(*t, "D");
    EXPECT_EQ(fourth, third + 1);
    // The bookmark is the value of the Nr key.
    EXPECT_EQ(t->field("Nr").asInt(), fourth);
}

// BeforePost may write fields of the row being posted: it turns a negative KO positive and sets
// Zapis. The reopen shows both changes reached the file and were not just left in the buffer.
TEST_F(DbTable, BeforePostMayChangeTheRowAndTheChangesAreStored)
{
    auto t = makeTable();
    std::vector<std::string> order;
    t->setHandler(db::Event::BeforePost, [&](db::Table& tab) {
        order.push_back("before");
        auto ko = tab.field("KO");
        if (ko.asAmount() < Amount())
            ko.setAsAmount(-ko.asAmount());
        tab.field("Zapis").setAsString("N");
    });
    t->setHandler(db::Event::AfterPost, [&](db::Table& tab) {
        order.push_back("after:" + tab.field("Zapis").asString());
        // AfterPost runs only once the state is back to Browse.
        EXPECT_EQ(tab.state(), db::State::Browse);
    });
    const auto key = add(*t, "A", "T", -1250);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after:N"}));
    t->close();
    t->open();
    ASSERT_TRUE(t->gotoBookmark(key));
    EXPECT_EQ(t->field("Zapis").asString(), "N");
    EXPECT_EQ(t->field("KO").asAmount(), Amount::fromGrosze(1250));
}

// An exception from BeforePost leaves post() unchanged and keeps the table in Insert with the
// typed value. The user can still correct the row or cancel; after cancel() no row exists.
TEST_F(DbTable, AFailingBeforePostStoresNothingAndKeepsTheEdit)
{
    auto t = makeTable();
    t->setHandler(db::Event::BeforePost, [](db::Table&) { throw std::runtime_error("refused"); });
    t->append();
    t->field("NA").setAsString("A");
    EXPECT_THROW(t->post(), std::runtime_error);
    EXPECT_EQ(t->state(), db::State::Insert);
    EXPECT_EQ(t->field("NA").asString(), "A");
    t->cancel();
    EXPECT_EQ(t->recordCount(), 0);
}

// Inside BeforePost, moving, posting or appending on the same table throws StateError.
// EXPECT_THROW catches those errors, so the handler returns normally and the outer post of B
// completes, giving 2 rows.
TEST_F(DbTable, ChangingTheTableFromInsideAPostIsRefused)
{
    auto t = makeTable();
    add(*t, "A");
    t->setHandler(db::Event::BeforePost, [](db::Table& tab) {
        EXPECT_THROW(tab.next(), db::StateError);
        EXPECT_THROW(tab.post(), db::StateError);
        EXPECT_THROW(tab.append(), db::StateError);
    });
    add(*t, "B");
    EXPECT_EQ(t->recordCount(), 2);
}

// While the guard lives, the BeforePost handler is detached; once the guard is gone, the handler
// is back, so only B counts.
TEST_F(DbTable, HandlerGuardDetachesForItsScope)
{
    auto t = makeTable();
    int calls = 0;
    t->setHandler(db::Event::BeforePost, [&](db::Table&) { ++calls; });
    {
        db::HandlerGuard g(*t, db::Event::BeforePost);
        add(*t, "A");
    }
    EXPECT_EQ(calls, 0);
    add(*t, "B");
    EXPECT_EQ(calls, 1);
}

// The numbers in the state entries are the int values of the states that append() and post()
// enter. Two listeners can be subscribed at once. remove() adds only afterDelete here and no state
// entry.
TEST_F(DbTable, EventsComeInTheClassLibraryOrder)
{
    auto t = makeTable();
    std::vector<std::string> log;
    auto s1 = t->onStateChanged([&](db::State s) { log.push_back("state" + std::to_string(static_cast<int>(s))); });
    int second = 0;
    auto s2 = t->onStateChanged([&](db::State) { ++second; });
    t->setHandler(db::Event::NewRecord, [&](db::Table& tab) {
        log.push_back("new");
        tab.field("Zapis").setAsString("T");
    });
    t->setHandler(db::Event::AfterInsert, [&](db::Table&) { log.push_back("afterInsert"); });
    t->setHandler(db::Event::BeforePost, [&](db::Table&) { log.push_back("before"); });
    t->setHandler(db::Event::AfterPost, [&](db::Table&) { log.push_back("afterPost"); });
    t->setHandler(db::Event::AfterDelete, [&](db::Table&) { log.push_back("afterDelete"); });
    t->append();
    // The NewRecord handler sets Zapis, yet modified() stays false, so defaults put in during
    // NewRecord do not count as a change.
    EXPECT_FALSE(t->modified()); // defaults of a new row are not a change
    EXPECT_EQ(t->field("Zapis").asString(), "T");
    t->post();
    t->remove();
    const std::vector<std::string> want{"state3", "new", "afterInsert", "before", "state1", "afterPost", "afterDelete"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(second, 2);
    // Resetting the subscription object unsubscribes that listener only; the second one keeps
    // counting.
    s1.reset();
    // On an empty table edit() turns into an insert. It fires the same NewRecord and AfterInsert
    // handlers as append(), and one more state change reaches only the remaining listener.
    t->edit(); // empty table: becomes an insert
    EXPECT_EQ(t->state(), db::State::Insert);
    EXPECT_EQ(log.size(), want.size() + 2); // new + afterInsert only, the state listener is gone
    EXPECT_EQ(second, 3);
}

// When a state listener posts the row inside append(), append() must not go on with NewRecord and
// AfterInsert for a row that is already stored. Without that check, late defaults would land on a
// row in Browse.
TEST_F(DbTable, ANewRowFinishedByAStateListenerGetsNoLateDefaults)
{
    // The main window opens the entry window modally when the state turns to
    // Insert; the row is posted before append() returns.
    auto t = makeTable();
    auto sub = t->onStateChanged([&](db::State s) {
        if (s != db::State::Insert)
            return;
        t->field("NA").setAsString("from the entry window");
        t->post();
    });
    int late = 0;
    t->setHandler(db::Event::NewRecord, [&](db::Table&) { ++late; });
    t->setHandler(db::Event::AfterInsert, [&](db::Table&) { ++late; });
    EXPECT_NO_THROW(t->append());
    EXPECT_EQ(late, 0);
    EXPECT_EQ(t->state(), db::State::Browse);
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->field("NA").asString(), "from the entry window");
}

// Moving away from an edited row posts it when a field changed, and the value is still there after
// prior(). When nothing changed, the edit is dropped without a post, so BeforePost never fires.
TEST_F(DbTable, MovingWhileEditingPostsAModifiedRowAndDropsAnUnmodifiedOne)
{
    auto t = makeTable();
    add(*t, "A");
    add(*t, "B");
    t->setIndexName("nazw");
    t->first();
    t->edit();
    t->field("TO").setAsString("tytul");
    t->next();
    EXPECT_EQ(t->state(), db::State::Browse);
    EXPECT_EQ(t->field("NA").asString(), "B");
    t->prior();
    EXPECT_EQ(t->field("TO").asString(), "tytul");

    int posts = 0;
    t->setHandler(db::Event::BeforePost, [&](db::Table&) { ++posts; });
    t->edit();
    t->next();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(t->state(), db::State::Browse);
}

// On an empty table first() sets both eof and bof, with recNo 0. C, A and B are added in that
// order, so name order and key order differ.
TEST_F(DbTable, WalksAndBookmarks)
{
    auto t = makeTable();
    t->first();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->recNo(), 0);
    for (const char* n : {"C", "A", "B"})
        add(*t, n);
    t->setIndexName("nazw");
    std::vector<std::string> seen;
    for (t->first(); !t->eof(); t->next())
        seen.push_back(t->field("NA").asString());
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
    // The walk ends with eof set while the cursor still stands on the last row.
    EXPECT_EQ(t->recNo(), 3); // next() on the last row stays there
    // last() also sets eof, so the prior() that follows reaches B, one row before C.
    t->last();
    EXPECT_TRUE(t->eof());
    t->prior();
    EXPECT_EQ(t->field("NA").asString(), "B");
    const auto b = t->bookmark();
    t->first();
    t->prior();
    EXPECT_TRUE(t->bof());
    ASSERT_TRUE(t->gotoBookmark(b));
    EXPECT_EQ(t->recNo(), 2);
    // A bookmark that matches no row fails and leaves the cursor where it was.
    EXPECT_FALSE(t->gotoBookmark(9999));
    EXPECT_EQ(t->recNo(), 2);
    // Changing the index keeps the current row but renumbers it. B was the third row added, so it
    // is row 2 in name order and row 3 in key order.
    t->setIndexName(""); // key order, still on the same row
    EXPECT_EQ(t->bookmark(), b);
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_EQ(t->indexName(), "");
}

// After remove() the cursor stands on the row that followed the deleted one. When the last row
// goes, the cursor falls back to the new last row and eof is set, which ends a walk that deletes
// as it goes.
TEST_F(DbTable, DeleteLeavesTheCursorOnTheFollowingRowOrTheLast)
{
    auto t = makeTable();
    for (const char* n : {"A", "B", "C", "D"})
        add(*t, n);
    t->setIndexName("nazw");
    t->first();
    t->next(); // B
    t->remove();
    EXPECT_EQ(t->field("NA").asString(), "C");
    EXPECT_FALSE(t->eof());
    t->last(); // D
    t->remove();
    EXPECT_EQ(t->field("NA").asString(), "C");
    EXPECT_TRUE(t->eof()); // a walk deleting its last row ends there
    EXPECT_EQ(names(*t), (std::vector<std::string>{"A", "C"}));
    t->remove();
    t->remove();
    EXPECT_TRUE(t->isEmpty());
    // Deleting from an empty table throws StateError.
    EXPECT_THROW(t->remove(), db::StateError);
}

// remove() already moves on to the next row, so the loop calls next() only for rows it keeps;
// calling both would skip a row. The view is frozen for the walk, and selecting A, C and E leaves
// B and D.
TEST_F(DbTable, DeleteWalkOverSelectedRows)
{
    auto t = makeTable();
    std::vector<db::Bookmark> selected;
    for (const char* n : {"A", "B", "C", "D", "E"}) {
        const auto k = add(*t, n);
        if (std::string(n) != "B" && std::string(n) != "D")
            selected.push_back(k);
    }
    t->setIndexName("nazw");
    t->disableControls();
    t->first();
    while (!t->eof()) {
        if (std::find(selected.begin(), selected.end(), t->bookmark()) != selected.end())
            t->remove();
        else
            t->next();
    }
    t->enableControls();
    EXPECT_EQ(names(*t), (std::vector<std::string>{"B", "D"}));
}

// Many deletes in a scattered order, with appends between them, frozen and
// live: after every step positions, bookmarks, counts and rows agree with a
// plain list of the keys (the view squeezes its holes out now and then).
class DbDeleteMany : public DbTest, public ::testing::WithParamInterface<bool>
{
};

// The 600 names from R1000 to R1599 sort in the order they were added, so name order, key order
// and the expected list all agree. The view is frozen or live according to the parameter.
TEST_P(DbDeleteMany, ViewStaysConsistentWithAPlainList)
{
    const bool frozen = GetParam();
    auto t = makeTable();
    std::vector<db::Bookmark> expected;
    {
        db::Batch b(*t);
        for (int i = 0; i < 600; ++i)
            expected.push_back(add(*t, "R" + std::to_string(1000 + i)));
        b.commit();
    }
    t->setIndexName("nazw");
    if (frozen)
        t->disableControls();
    // Checks positions and rows at every seventh place and at the last one, and compares a full
    // scan against the plain list.
    const auto check = [&](const char* when) {
        ASSERT_EQ(t->recordCount(), static_cast<int>(expected.size())) << when;
        for (size_t i = 0; i < expected.size(); i += 7) {
            EXPECT_EQ(t->recNoOf(expected[i]), static_cast<int>(i) + 1) << when;
            EXPECT_EQ(t->row(static_cast<int>(i) + 1).key(), expected[i]) << when;
        }
        if (!expected.empty()) {
            EXPECT_EQ(t->recNoOf(expected.back()), static_cast<int>(expected.size())) << when;
            EXPECT_EQ(t->row(static_cast<int>(expected.size())).key(), expected.back()) << when;
        }
        std::vector<db::Bookmark> scanned;
        t->scan(1, [&](const db::Row& r) {
            scanned.push_back(r.key());
            return true;
        });
        EXPECT_EQ(scanned, expected) << when;
    };
    // One transaction holds all 450 deletes and 9 appends, and the rows left number 600 - 450 + 9
    // = 159.
    db::Batch batch(*t); // one transaction: no sync per delete
    uint32_t rnd = 12345;
    for (int step = 0; step < 450; ++step) {
        // A linear congruential generator with fixed constants makes the order of deletes the same
        // in every run. The shift drops its low bits, which repeat with short periods.
        rnd = rnd * 1103515245u + 12345u;
        const size_t at = (rnd >> 8) % expected.size();
        const db::Bookmark gone = expected[at];
        ASSERT_TRUE(t->gotoBookmark(gone));
        EXPECT_EQ(t->recNo(), static_cast<int>(at) + 1);
        t->remove();
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_FALSE(t->bookmarkValid(gone));
        EXPECT_EQ(t->recNoOf(gone), 0);
        // The cursor stands on the following row, or the last.
        const size_t now = std::min(at, expected.size() - 1);
        EXPECT_EQ(t->bookmark(), expected[now]);
        EXPECT_EQ(t->recNo(), static_cast<int>(now) + 1);
        // The appended names start at R2049, above every R1xxx name, so a frozen view and a live
        // one both put the new row at the end. That is why push_back matches both.
        if (step % 50 == 49) {
            // A frozen view takes the new row at its end, a live one in name order.
            const db::Bookmark k = add(*t, "R" + std::to_string(2000 + step));
            expected.push_back(k);
            check("after an append");
        }
    }
    check("at the end");
    // The commit comes before the view is unfrozen, and the last check confirms that resuming
    // changes neither order nor positions.
    batch.commit();
    if (frozen)
        t->enableControls();
    check("resumed");
}

INSTANTIATE_TEST_SUITE_P(Table, DbDeleteMany, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "frozen" : "live"; });

// Deleting many rows at once ends as deleting them one by one: the same
// rows left in the file, the same view, the cursor on its row or the next
// one that stays; and the file's indexes whole and in order afterwards,
// also when most rows went and the indexes were made again.
constexpr int kManyRows = 700;

// One way of choosing rows for the removeRows tests, named for the generated test.
struct RemoveMany
{
    const char* name;
    // Index i is the key minus one, since the keys of a fresh table start at 1 and follow the
    // order of appends.
    std::function<bool(int i)> gone; // row i of kManyRows, in key order
    // The filter ID <> '0' hides rows with i % 13 == 0, so it shows 12 rows of 13.
    bool filtered = false; // the view shows 12 rows of 13
};

class DbRemoveRows : public DbTest, public ::testing::WithParamInterface<RemoveMany>
{
protected:
    // Names out of key order, so the view's order is not the keys'.
    std::unique_ptr<db::Table> filled(const char* sub)
    {
        // Each table gets its own subfolder, so two tables named bazagl can live side by side.
        const QString dir = folder() + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(dir);
        auto t = std::make_unique<db::Table>(dir, "bazagl");
        t->setDefinitions(orderFields(), orderIndexes());
        t->create();
        db::Batch b(*t);
        for (int i = 0; i < kManyRows; ++i) {
            t->append();
            // 389 shares no factor with 700, so the names are a shuffle of R1000 to R1699 with no
            // duplicates. Row 1 gets R1389 and row 2 gets R1078, for example.
            t->field("NA").setAsString("R" + std::to_string((i * 389) % kManyRows + 1000));
            t->field("ID").setAsString(std::to_string(i % 13));
            t->field("Nr_r").setAsInt(i % 3);
            t->post();
        }
        b.commit();
        t->setIndexName("nazw");
        if (GetParam().filtered) {
            t->setFilter("ID <> '0'");
            t->setFiltered(true);
        }
        return t;
    }
    std::vector<db::Bookmark> chosen(db::Table& t)
    {
        // Only keys in the view can be chosen, so rows hidden by the filter are never removed. The
        // keys are sorted so that binary_search can be used later.
        std::vector<db::Bookmark> keys = t.viewKeys();
        std::sort(keys.begin(), keys.end());
        std::vector<db::Bookmark> out;
        for (db::Bookmark k : keys)
            if (GetParam().gone(static_cast<int>(k - 1)))
                out.push_back(k);
        return out;
    }
    static std::string indexes(const QString& file)
    {
        // The names and SQL of the indexes as the shell reads them from the file, used to compare
        // the two files' indexes.
        return shell(file, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name"))
            .out.toStdString();
    }
};

// plain deletes the chosen rows one at a time in a frozen batch, many deletes them in one
// removeRows call, and every result of the two must agree.
TEST_P(DbRemoveRows, EndsAsDeletingThemOneByOne)
{
    auto plain = filled("plain");
    auto many = filled("many");
    const std::vector<db::Bookmark> keys = chosen(*many);
    ASSERT_FALSE(keys.empty());
    // The cursor on a row that goes, in the middle of the view: it ends on
    // the next row of the view that stays, or the last row.
    const db::Bookmark at = keys[keys.size() / 2];
    ASSERT_TRUE(many->gotoBookmark(at));
    const std::vector<db::Bookmark> before = many->viewKeys();
    db::Bookmark next = 0;
    // recNo is 1-based, so before[recNo] is the row just after the cursor. The loop takes the
    // first of the later rows that stays, or leaves 0 when none does.
    for (size_t p = static_cast<size_t>(many->recNo()); p < before.size() && !next; ++p)
        if (!std::binary_search(keys.begin(), keys.end(), before[p]))
            next = before[p];

    plain->disableControls();
    {
        db::Batch b(*plain);
        for (db::Bookmark k : keys) {
            ASSERT_TRUE(plain->gotoBookmark(k));
            plain->remove();
        }
        b.commit();
    }
    plain->enableControls();
    const auto view = plain->viewKeys();

    size_t told = 0;
    // The progress callback must report strictly growing counts and end at the number of keys.
    many->removeRows(keys, [&](size_t n) {
        EXPECT_GT(n, told);
        told = n;
    });
    EXPECT_EQ(told, keys.size());
    EXPECT_EQ(many->viewKeys(), view);
    // When no later row stays, the cursor is expected on the last row of the view, or on key 0
    // when the view is empty.
    EXPECT_EQ(many->bookmark(), next ? next : (view.empty() ? 0 : view.back()));
    EXPECT_EQ(many->isEmpty(), view.empty());
    EXPECT_EQ(names(*many), names(*plain));
    // The order of another index, read from the file again.
    many->setFiltered(false);
    plain->setFiltered(false);
    many->setIndexName("Nr_r");
    plain->setIndexName("Nr_r");
    many->refresh();
    EXPECT_EQ(many->viewKeys(), plain->viewKeys());

    plain->close();
    many->close();
    const QString file = many->filePath();
    EXPECT_EQ(shell(file, QStringLiteral("SELECT rowid FROM bazagl ORDER BY rowid")).out,
              shell(plain->filePath(), QStringLiteral("SELECT rowid FROM bazagl ORDER BY rowid")).out);
    EXPECT_EQ(indexes(file), indexes(plain->filePath()));
    // ix_nazw must still exist when most rows went and the indexes were made again.
    EXPECT_NE(indexes(file).find("ix_nazw"), std::string::npos);
    EXPECT_EQ(shell(file, QStringLiteral("PRAGMA integrity_check")).out.trimmed(), QStringLiteral("ok"));
}

// A row a trigger of the file keeps fails the whole delete: the rows and
// the indexes, dropped and made again or not, stay as they were.
TEST_P(DbRemoveRows, ARowKeptByATriggerLeavesTheFileAsItWas)
{
    // RAISE(IGNORE) makes SQLite skip that one row's delete without any error, yet removeRows must
    // still throw DbError. The rows, the indexes and the view must then match what they were
    // before the call.
    auto t = filled("t");
    const std::vector<db::Bookmark> keys = chosen(*t);
    const QString file = t->filePath();
    t->close();
    ASSERT_EQ(shell(file,
                    QStringLiteral("CREATE TRIGGER obcy BEFORE DELETE ON bazagl WHEN old.rowid = %1 BEGIN SELECT "
                                   "RAISE(IGNORE); END;")
                        .arg(keys.back()))
                  .exitCode,
              0);
    const QString rows
        = shell(file, QStringLiteral("SELECT * FROM bazagl ORDER BY rowid"), {QStringLiteral("-quote")}).out;
    const std::string before = indexes(file);
    t->open();
    t->setIndexName("nazw");
    const auto view = t->viewKeys();
    EXPECT_THROW(t->removeRows(keys), db::DbError);
    EXPECT_EQ(t->viewKeys(), view);
    t->close();
    EXPECT_EQ(shell(file, QStringLiteral("SELECT * FROM bazagl ORDER BY rowid"), {QStringLiteral("-quote")}).out, rows);
    EXPECT_EQ(indexes(file), before);
}

// everySeventh takes 100 rows, aBlock 200 and mostWithGaps 560. In the filtered cases, 646 rows
// are visible. aThirdOfAFilteredView takes those with i % 3 == 0 but not i % 13 == 0, which is 234
// - 18 = 216.
INSTANTIATE_TEST_SUITE_P(Table, DbRemoveRows,
                         ::testing::Values(RemoveMany{"everySeventh", [](int i) { return i % 7 == 3; }},
                                           RemoveMany{"aBlock", [](int i) { return i >= 100 && i < 300; }},
                                           // Most of the file: the indexes are made again.
                                           RemoveMany{"mostWithGaps", [](int i) { return i % 5 != 0; }},
                                           RemoveMany{"every", [](int) { return true; }},
                                           RemoveMany{"everyButTheLast", [](int i) { return i < kManyRows - 1; }},
                                           // Through a filter: most of the file, or a third of the view.
                                           RemoveMany{"theWholeFilteredView", [](int) { return true; }, true},
                                           RemoveMany{"aThirdOfAFilteredView", [](int i) { return i % 3 == 0; }, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A frozen view keeps every row it held and its order, even as posts move rows out of the filter
// and to the end of the name order. That way each row is visited exactly once.
TEST_F(DbTable, SuspendedViewVisitsEachRowOnceWhilePostsChangeFilterAndOrder)
{
    auto t = makeTable();
    for (const char* n : {"E", "D", "C", "B", "A"})
        add(*t, n, "T");
    add(*t, "X", "N");
    t->setIndexName("nazw");
    t->setFilter("Zapis = 'T'");
    t->setFiltered(true);
    ASSERT_EQ(t->recordCount(), 5);

    std::vector<std::string> visited;
    int resets = 0;
    auto sub = t->onViewReset([&] { ++resets; });
    t->disableControls();
    // The freezes are counted, so only the second enableControls() rebuilds the view and sends one
    // reset.
    t->disableControls(); // counted
    for (t->first(); !t->eof(); t->next()) {
        visited.push_back(t->field("NA").asString());
        t->edit();
        // Leaves the filter and moves to the end of the name order.
        t->field("Zapis").setAsString("N");
        t->field("NA").setAsString("Z" + t->field("NA").asString());
        t->post();
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(t->recordCount(), 5); // frozen
    t->enableControls();
    EXPECT_EQ(resets, 0);
    t->enableControls();
    EXPECT_EQ(resets, 1);
    // Once rebuilt, the view applies the filter again, and every row now has Zapis N.
    EXPECT_EQ(t->recordCount(), 0);
    t->setFiltered(false);
    EXPECT_EQ(names(*t), (std::vector<std::string>{"X", "ZA", "ZB", "ZC", "ZD", "ZE"}));
}

// In a live view a post that takes the row out of the filter drops it at once. The cursor then
// stands on the row that took its place, C.
TEST_F(DbTable, LiveViewFollowsAPostThatLeavesTheFilter)
{
    auto t = makeTable();
    for (const char* n : {"A", "B", "C"})
        add(*t, n, "T");
    t->setIndexName("nazw");
    t->setFilter("Zapis='T'");
    t->setFiltered(true);
    t->first();
    t->next(); // B
    t->edit();
    t->field("Zapis").setAsString("N");
    t->post();
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->field("NA").asString(), "C"); // the row now at its place
}

// While frozen, a new row goes to the end of the view. Unfreezing sorts it into name order, and
// the cursor follows the row to its new place.
TEST_F(DbTable, AppendWhileSuspendedGoesToTheEndOfTheView)
{
    auto t = makeTable();
    add(*t, "M");
    t->setIndexName("nazw");
    t->disableControls();
    add(*t, "A");
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_EQ(names(*t), (std::vector<std::string>{"M", "A"}));
    t->enableControls();
    EXPECT_EQ(names(*t), (std::vector<std::string>{"A", "M"}));
    EXPECT_EQ(t->field("NA").asString(), "A");
    EXPECT_EQ(t->recNo(), 1);
}

// A Batch destroyed without commit() during stack unwinding rolls back every row added inside it.
// The cursor returns to a row that remains, and the reopen confirms the file.
TEST_F(DbTable, BatchRollsBackEveryRowWhenNotCommitted)
{
    auto t = makeTable();
    add(*t, "kept");
    try {
        db::Batch batch(*t);
        add(*t, "A");
        add(*t, "B");
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(names(*t), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(t->field("NA").asString(), "kept");
    t->close();
    t->open();
    EXPECT_EQ(t->recordCount(), 1);
}

// An inner Batch acts as a savepoint: destroying it without commit() undoes only B, while the
// outer commit keeps A and C.
TEST_F(DbTable, BatchCommitsAndNestsAsSavepoints)
{
    auto t = makeTable();
    {
        db::Batch outer(*t);
        add(*t, "A");
        {
            db::Batch inner(*t);
            add(*t, "B");
        } // inner rolled back
        add(*t, "C");
        outer.commit();
    }
    t->close();
    t->open();
    EXPECT_EQ(names(*t), (std::vector<std::string>{"A", "C"}));
}

// The search starts from the last row, yet it finds the first match in view order. The row with
// Zapis N is outside the filter and is never found.
TEST_F(DbTable, LocateFindsTheFirstMatchInViewOrderWithinTheFilter)
{
    auto t = makeTable();
    add(*t, "KOWALSKA ANNA", "N");
    const auto jan = add(*t, "Kowalski Jan", "T");
    add(*t, "KOWALSKI ADAM", "T");
    add(*t, "Nowak", "T");
    t->setIndexName("nazw");
    t->setFilter("Zapis = 'T'");
    t->setFiltered(true);
    t->last();
    // The first flag is case-insensitive matching and the second is a partial, prefix match, as
    // the failing calls below show.
    EXPECT_TRUE(t->locate("NA", {std::string("kowal")}, {true, true}));
    EXPECT_EQ(t->field("NA").asString(), "KOWALSKI ADAM");
    EXPECT_FALSE(t->locate("NA", {std::string("kowal")}, {false, true})); // case matters
    // A failed locate leaves the cursor where it was.
    EXPECT_EQ(t->field("NA").asString(), "KOWALSKI ADAM");
    EXPECT_TRUE(t->locate("NA", {std::string("kowalski jan")}, {true, false}));
    EXPECT_EQ(t->bookmark(), jan);
    EXPECT_FALSE(t->locate("NA", {std::string("kowalski")}, {true, false})); // whole value only
    // Several fields are named in one string separated by ';', with one value each in the same
    // order.
    EXPECT_TRUE(t->locate("Zapis;NA", {std::string("T"), std::string("Nowak")}));
    EXPECT_EQ(t->field("NA").asString(), "Nowak");
    // Locating on the key field takes the bookmark value itself.
    EXPECT_TRUE(t->locate("Nr", {jan}));
    EXPECT_EQ(t->field("NA").asString(), "Kowalski Jan");
}

// Case folding also covers letters outside ASCII: the lowercase search text matches the start of
// only the second row, written in capitals.
TEST_F(DbTable, LocateFoldsPolishLetters)
{
    auto t = makeTable();
    add(*t, "\xA3\xD3\x44\xAF");
    add(*t, "\xAF\xD3\xA3W");
    EXPECT_TRUE(t->locate("NA", {std::string("\xBF\xF3\xB3")}, {true, true})); // "żół"
    EXPECT_EQ(t->field("NA").asString(), "\xAF\xD3\xA3W");
}

// scan() starts at the given view position, and its callback receives each row with its position.
// Returning false ends the scan, so only two rows are read, starting from row 2.
TEST_F(DbTable, ScanReadsInViewOrderAndStops)
{
    auto t = makeTable();
    for (const char* n : {"D", "B", "A", "C"})
        add(*t, n);
    t->setIndexName("nazw");
    std::vector<std::string> got;
    t->scan(2, [&](const db::Row& r) {
        got.push_back(r.asString("NA") + std::to_string(r.recNo()));
        return got.size() < 2;
    });
    EXPECT_EQ(got, (std::vector<std::string>{"B2", "C3"}));
}

// Columns are added to a closed table, and the row already there is kept. A list containing a
// duplicate fails with SQLite's own message, and the new column before it in the same list is not
// added either.
TEST_F(DbTable, AddColumnsExtendsTheTableOrRaisesWithSqliteMessage)
{
    auto t = makeTable();
    add(*t, "A");
    t->close();
    t->addColumns({{"D3", db::FieldType::String, 15}, {"RF", db::FieldType::String, 35}});
    t->open();
    EXPECT_EQ(t->field("D3").size(), 15);
    EXPECT_EQ(t->field("RF").size(), 35);
    EXPECT_EQ(t->field("NA").asString(), "A");

    const int before = t->fieldCount();
    try {
        t->addColumns({{"X1", db::FieldType::String, 5}, {"RF", db::FieldType::String, 35}});
        FAIL() << "duplicate column accepted";
    } catch (const db::DbError& e) {
        EXPECT_NE(e.message().find("duplicate column name"), std::string::npos) << e.message();
    }
    EXPECT_EQ(t->fieldCount(), before); // X1 went with the failed statement
    EXPECT_FALSE(t->findField("X1").has_value());
    t->edit();
    t->field("RF").setAsString("ref");
    t->post();
    EXPECT_EQ(t->field("RF").asString(), "ref");
}

// Indexes dropped by another tool make setIndexName throw IndexMissing, and the current index
// stays in force. addIndexes then makes the missing ones again without doubling the one that
// survived.
TEST_F(DbTable, MissingIndexFailsDistinctlyAndIsRepairedKeepingRows)
{
    auto t = makeTable();
    add(*t, "B");
    add(*t, "A");
    t->close();
    const auto r = shell(t->filePath(), QStringLiteral("DROP INDEX ix_nazw; DROP INDEX ix_rach;"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    t->open();
    t->setIndexName("Nr_r");
    EXPECT_THROW(t->setIndexName("nazw"), db::IndexMissing);
    EXPECT_EQ(t->indexName(), "Nr_r"); // unchanged
    t->close();
    t->addIndexes(orderIndexes()); // the surviving index is kept
    t->open();
    t->setIndexName("nazw");
    EXPECT_EQ(names(*t), (std::vector<std::string>{"A", "B"}));
    const auto ix = t->indexNames();
    EXPECT_EQ(std::count(ix.begin(), ix.end(), "Nr_r"), 1);
    EXPECT_EQ(std::count(ix.begin(), ix.end(), "rach"), 1);
}

// create() on an existing table empties it and leaves it open. No work file with a .new suffix is
// left beside it.
TEST_F(DbTable, CreateReplacesAnExistingTable)
{
    auto t = makeTable();
    add(*t, "old");
    t->create();
    EXPECT_TRUE(t->isOpen());
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_FALSE(QFile::exists(t->filePath() + QStringLiteral(".new")));
}

// Another tool's trigger that drops the write of one row (RAISE(IGNORE)),
// maybe after changing another row: the post or delete fails as a trigger's
// refusal does, the file keeps every row as it was, and the view neither
// gains a key nor loses one.
struct DroppedWrite
{
    const char* name;
    const char* trigger; // the statement and the row it ignores
    std::function<void(db::Table&)> write; // on row "B"
    const char* first = ""; // what the trigger does before it drops the write
};

class DbDroppedWrite : public DbTest, public ::testing::WithParamInterface<DroppedWrite>
{
};

// The trigger is added from the shell while the table is closed, so the program meets it only at
// the next open. After the write fails, even a change the trigger body made to another row must be
// gone from the file, and the view must keep A, B and C.
TEST_P(DbDroppedWrite, FailsAndStoresNothing)
{
    auto t = makeTable();
    for (const char* n : {"A", "B", "C"})
        add(*t, n, "N");
    t->close();
    ASSERT_EQ(shell(t->filePath(),
                    QStringLiteral("CREATE TRIGGER obcy BEFORE %1 BEGIN %2 SELECT RAISE(IGNORE); END;")
                        .arg(QLatin1String(GetParam().trigger), QLatin1String(GetParam().first)))
                  .exitCode,
              0);
    const auto dump = [&] {
        return shell(t->filePath(), QStringLiteral("SELECT * FROM bazagl ORDER BY rowid"), {QStringLiteral("-quote")})
            .out.toStdString();
    };
    const std::string before = dump();
    ASSERT_NE(before.find("'B'"), std::string::npos);
    t->open();
    t->setIndexName("nazw");
    ASSERT_TRUE(t->locate("NA", {std::string("B")}));
    try {
        GetParam().write(*t);
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        // DbError itself carries no readable reason, so polishReason turns a write dropped by a
        // trigger into one fixed message for the user.
        EXPECT_EQ(db::polishReason(e), "plik tabeli odrzuci\u0142 zapis pozycji (wyzwalacz dodany przez inny program)");
    }
    // The failed post leaves the edit or insert open, and cancel() is needed before the view can
    // be read.
    t->cancel();
    EXPECT_EQ(names(*t), (std::vector<std::string>{"A", "B", "C"}));
    t->close();
    EXPECT_EQ(dump(), before);
}

// Each write stands on row B; the locate before it put the cursor there. The cases with a first
// statement make the trigger change another row before it drops the write.
INSTANTIATE_TEST_SUITE_P(
    DbTable, DbDroppedWrite,
    ::testing::Values(DroppedWrite{"insert", "INSERT ON bazagl WHEN new.NA = 'D'",
                                   [](db::Table& tab) {
                                       tab.append();
                                       tab.field("NA").setAsString("D");
                                       tab.post();
                                   }},
                      DroppedWrite{"update", "UPDATE ON bazagl WHEN old.NA = 'B'",
                                   [](db::Table& tab) {
                                       tab.edit();
                                       tab.field("Zapis").setAsString("T");
                                       tab.post();
                                   }},
                      // A new name moves the row in the view's order.
                      DroppedWrite{"updateOfTheOrder", "UPDATE ON bazagl WHEN old.NA = 'B'",
                                   [](db::Table& tab) {
                                       tab.edit();
                                       tab.field("NA").setAsString("\xAF"
                                                                   "ak");
                                       tab.post();
                                   }},
                      DroppedWrite{"delete", "DELETE ON bazagl WHEN old.NA = 'B'",
                                   [](db::Table& tab) { tab.remove(); }},
                      DroppedWrite{"insertAfterChangingAnotherRow", "INSERT ON bazagl WHEN new.NA = 'D'",
                                   [](db::Table& tab) {
                                       tab.append();
                                       tab.field("NA").setAsString("D");
                                       tab.post();
                                   },
                                   "UPDATE bazagl SET Zapis = 'X' WHERE NA = 'A';"},
                      DroppedWrite{"updateAfterChangingAnotherRow", "UPDATE ON bazagl WHEN old.NA = 'B'",
                                   [](db::Table& tab) {
                                       tab.edit();
                                       tab.field("Zapis").setAsString("T");
                                       tab.post();
                                   },
                                   "UPDATE bazagl SET Zapis = 'X' WHERE NA = 'A';"},
                      DroppedWrite{"deleteAfterChangingAnotherRow", "DELETE ON bazagl WHEN old.NA = 'B'",
                                   [](db::Table& tab) { tab.remove(); }, "DELETE FROM bazagl WHERE NA = 'C';"}),
    [](const auto& p) { return std::string(p.param.name); });

// A password added for the session is kept as the last entry of the session's list.
TEST_F(DbTable, SessionPasswordsAreKept)
{
    db::session::addPassword("BRAVK");
    EXPECT_EQ(db::session::passwords().back(), "BRAVK");
}

} // namespace
