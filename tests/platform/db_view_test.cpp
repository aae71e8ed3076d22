// The live view places a saved row without reading every key again: after
// each append, insert, edit and delete its keys and cursor must be what a
// full reload from the file gives, under every index and filter. And the
// key store under it against a plain list.
#include "db_fixture.h"
#include "platform/db/key_view.h"

#include <algorithm>

using namespace dbtest;

namespace {

// Deterministic pseudo-random numbers: the same steps on every run.
struct Steps
{
    uint32_t state;
    uint32_t next(uint32_t below)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    }
};

// ---- the key store ----

struct KeyCase
{
    const char* name;
    db::Bookmark first; // first key handed out
    db::Bookmark stride; // gap between keys: 1 dense, huge sparse
    int rows; // rows loaded at the start
    int steps;
};

class DbKeyView : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(DbKeyView, AgreesWithAPlainList)
{
    const KeyCase& c = GetParam();
    std::vector<db::Bookmark> list;
    db::Bookmark nextKey = c.first;
    for (int i = 0; i < c.rows; ++i, nextKey += c.stride)
        list.push_back(nextKey);
    db::KeyView v;
    v.assign(list);
    Steps rnd{7};
    const auto check = [&](int step) {
        ASSERT_EQ(v.size(), list.size()) << "step " << step;
        for (size_t i = 0; i < list.size(); ++i) {
            ASSERT_EQ(v[i], list[i]) << "step " << step << " at " << i;
            ASSERT_EQ(v.indexOf(list[i]), static_cast<int>(i)) << "step " << step;
        }
        if (!list.empty()) {
            const int from = static_cast<int>(rnd.next(static_cast<uint32_t>(list.size())));
            const int to = std::min<int>(static_cast<int>(list.size()), from + 700);
            EXPECT_EQ(v.slice(from, to), std::vector<db::Bookmark>(list.begin() + from, list.begin() + to));
        }
    };
    std::vector<db::Bookmark> gone;
    for (int step = 0; step < c.steps; ++step) {
        // Grow, shrink and grow again, so blocks split, empty and come back.
        const bool growing = (step / 1500) % 2 == 0;
        const uint32_t roll = rnd.next(10);
        if (list.empty() || (growing ? roll < 7 : roll < 3)) {
            const auto at = static_cast<int>(rnd.next(static_cast<uint32_t>(list.size()) + 2)); // past the end too
            v.insert(at, nextKey);
            list.insert(list.begin() + std::min<size_t>(static_cast<size_t>(at), list.size()), nextKey);
            nextKey += c.stride;
        } else {
            const auto at = static_cast<int>(rnd.next(static_cast<uint32_t>(list.size())));
            gone.push_back(list[static_cast<size_t>(at)]);
            v.erase(at);
            list.erase(list.begin() + at);
        }
        if (step % 500 == 0)
            check(step);
    }
    check(c.steps);
    for (db::Bookmark k : gone)
        if (std::find(list.begin(), list.end(), k) == list.end()) {
            EXPECT_EQ(v.indexOf(k), -1);
            EXPECT_FALSE(v.contains(k));
        }
    // Emptied to the last key and filled again.
    while (!list.empty()) {
        v.erase(0);
        list.erase(list.begin());
    }
    EXPECT_TRUE(v.empty());
    v.insert(5, 42);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.indexOf(42), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, DbKeyView,
                         ::testing::Values(KeyCase{"DenseFromOne", 1, 1, 3000, 6000},
                                           KeyCase{"SparseFarApart", 5, 1'000'000'007LL, 800, 4000},
                                           KeyCase{"NegativeKeys", -500, 3, 200, 3000},
                                           KeyCase{"FarAboveOne", 50'000'000, 1, 3000, 6000},
                                           KeyCase{"WiderThanThreeBytes", 1, 20'011, 1500, 3000},
                                           KeyCase{"NewKeysBelowTheFirst", 10'000'000, -7, 2000, 4000},
                                           KeyCase{"StartsEmpty", 1, 1, 0, 4000}),
                         [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// ---- the live view against a full reload ----

struct ViewCase
{
    const char* name;
    const char* index; // "" the key order
    const char* filter; // "" none
};

class DbLiveView : public DbTest, public ::testing::WithParamInterface<ViewCase>
{
protected:
    static std::vector<db::Bookmark> keysOf(const db::Table& t)
    {
        std::vector<db::Bookmark> out;
        for (int r = 1; r <= t.recordCount(); ++r)
            out.push_back(t.row(r).key());
        return out;
    }
};

TEST_P(DbLiveView, SavedRowsTakeThePlaceAFullReloadGives)
{
    const ViewCase& c = GetParam();
    auto t = makeTable();
    // Names with Polish letters, case twins, blanks and ties; NULL own accounts.
    const char* const names[] = {"ADAM",
                                 "adam",
                                 "\xA5"
                                 "BEL",
                                 "\xA3UKASZ",
                                 "ZENON",
                                 "zenon",
                                 "",
                                 "\x8C"
                                 "LIWA"};
    const char* const marks[] = {"T", "N", ""};
    Steps rnd{2024};
    const auto fill = [&](db::Table& tab) {
        tab.field("NA").setAsString(names[rnd.next(8)]);
        tab.field("ID").setAsString(rnd.next(3) ? std::to_string(rnd.next(4)) : "");
        if (rnd.next(4))
            tab.field("Nr_r").setAsInt(1 + rnd.next(3));
        else
            tab.field("Nr_r").clear();
        tab.field("Zapis").setAsString(marks[rnd.next(3)]);
        // Values whose stored form differs from what was set: the buffer
        // after a save must show what the file holds.
        tab.field("Czas").setAsTime(QTime(12, 34, 56, static_cast<int>(rnd.next(1000))));
        tab.field("KO").setAsString(rnd.next(2) ? "12,3456" : "0");
        tab.field("TO").setAsString(rnd.next(2) ? "a\x81\x98z" : std::string(200, 'x'));
    };
    for (int i = 0; i < 40; ++i) {
        t->append();
        fill(*t);
        t->post();
    }
    t->setIndexName(c.index);
    if (*c.filter) {
        t->setFilter(c.filter);
        t->setFiltered(true);
    }
    for (int step = 0; step < 160; ++step) {
        const uint32_t what = t->isEmpty() ? 0 : rnd.next(5);
        std::string did;
        db::Bookmark saved = 0;
        if (what == 0 || what == 1) {
            did = what ? "insert" : "append";
            what ? t->insert() : t->append();
            fill(*t);
            t->post();
            saved = t->bookmark();
        } else if (what == 2 || what == 3) {
            did = "edit";
            t->moveToRecNo(1 + static_cast<int>(rnd.next(static_cast<uint32_t>(t->recordCount()))));
            const db::Bookmark k = t->bookmark();
            t->edit();
            // One field or all: the name alone moves the row, the mark alone may hide it.
            if (rnd.next(2))
                t->field(rnd.next(2) ? "NA" : "Zapis")
                    .setAsString(rnd.next(2) ? names[rnd.next(8)] : marks[rnd.next(3)]);
            else
                fill(*t);
            t->post();
            saved = t->bookmarkValid(k) ? k : 0;
            if (saved) {
                EXPECT_EQ(t->bookmark(), k) << "step " << step << ": the cursor stays on the saved row";
            }
        } else {
            did = "delete";
            t->moveToRecNo(1 + static_cast<int>(rnd.next(static_cast<uint32_t>(t->recordCount()))));
            t->remove();
        }
        if (t->recNo() > 0) {
            const db::Row stored = t->row(t->recNo());
            for (int f = 0; f < t->fieldCount(); ++f)
                EXPECT_TRUE(t->field(f).value() == stored.value(f))
                    << "step " << step << " after " << did << ": field " << t->field(f).name() << " is '"
                    << t->field(f).asString() << "' in the buffer";
        }
        const std::vector<db::Bookmark> live = keysOf(*t);
        const db::Bookmark cursor = t->bookmark();
        t->refresh();
        ASSERT_EQ(live, keysOf(*t)) << "step " << step << " after " << did;
        EXPECT_EQ(t->bookmark(), cursor) << "step " << step << " after " << did;
        if (saved && (did == "append" || did == "insert")) {
            EXPECT_EQ(t->recNoOf(saved), t->recNo()) << "step " << step << ": the new row is current";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DbLiveView,
    ::testing::Values(ViewCase{"KeyOrder", "", ""}, ViewCase{"ByName", "nazw", ""},
                      ViewCase{"ByAccountThenName", "rach", ""}, ViewCase{"ByOwnAccountWithBlanks", "Nr_r", ""},
                      ViewCase{"KeyOrderMarkedOnly", "", "Zapis = 'T'"},
                      ViewCase{"ByNameOneOwnAccountMarked", "nazw", "(Nr_r = 2) and (Zapis = 'T')"},
                      ViewCase{"ByOwnAccountNamesAfterM", "Nr_r", "NA > 'M'"},
                      ViewCase{"ByNameBlankOwnAccount", "nazw", "Nr_r = 0"}),
    [](const ::testing::TestParamInfo<ViewCase>& p) { return std::string(p.param.name); });

} // namespace

namespace {

// The keys of the view passing a further filter come in the view's order,
// within its own filter, also while the view is frozen and no longer in
// the file's order.
TEST_F(DbTest, KeysWhereFollowTheViewAndItsFilter)
{
    auto t = makeTable();
    const db::Bookmark d = add(*t, "D", "T"), b = add(*t, "B", "N"), c = add(*t, "C", "T"), a = add(*t, "A", "T");
    add(*t, "E", "");
    t->setIndexName("nazw");
    EXPECT_EQ(t->viewKeysWhere("Zapis = 'T'"), (std::vector<db::Bookmark>{a, c, d}));
    t->setFilter("NA <> 'A'");
    t->setFiltered(true);
    EXPECT_EQ(t->viewKeysWhere("Zapis = 'T'"), (std::vector<db::Bookmark>{c, d}));
    EXPECT_EQ(t->viewKeysWhere("Zapis <> 'T'"), (std::vector<db::Bookmark>{b, t->viewKeys().back()}));
    t->disableControls();
    ASSERT_TRUE(t->gotoBookmark(d));
    t->edit();
    t->field("NA").setAsString("0");
    t->post();
    EXPECT_EQ(t->viewKeysWhere("Zapis = 'T'"), (std::vector<db::Bookmark>{c, d})) << "frozen: D stays after C";
    t->enableControls();
    EXPECT_EQ(t->viewKeysWhere("Zapis = 'T'"), (std::vector<db::Bookmark>{d, c}));
    EXPECT_THROW(t->viewKeysWhere("Zapis = "), db::FilterError);
}

} // namespace
