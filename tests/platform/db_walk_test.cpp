// Walks store exactly what posting row by row stores: the same bytes in the
// file, the same view, the same rollback, whatever each row's post changes.
#include "db_fixture.h"

#include <QDir>
#include <functional>
#include <optional>

using namespace dbtest;

namespace {

// A row's change as a walk makes it: returns false to leave the row.
using Change = std::function<bool(db::Table&, int visit)>;

struct WalkCase
{
    const char* name;
    // Which rows, by their place in key order (n rows).
    std::function<bool(int i, int n)> chosen;
    Change change;
    bool reversed = false; // keys handed over in reverse order
    bool gaps = true; // some keys deleted, as after deletes
};

class DbWalkTest : public DbTest
{
protected:
    // Every column of every row as the sqlite3 shell reads it, in quote
    // mode: text, numbers, blobs (the sort keys) and NULL told apart.
    static ShellResult rows(const QString& file)
    {
        return shell(file, QStringLiteral("SELECT * FROM bazagl ORDER BY rowid"), {QStringLiteral("-quote")});
    }

    // Marks every row of the view in one walk; throws at visit `failAt`.
    static void markAll(db::Table& t, int failAt = -1)
    {
        const std::vector<db::Bookmark> ks = t.viewKeys();
        t.disableControls();
        db::Batch batch(t);
        db::Walk walk(t, ks);
        for (size_t i = 0; i < ks.size(); ++i) {
            t.gotoBookmark(ks[i]);
            t.edit();
            t.field("Zapis").setAsString("T");
            if (static_cast<int>(i) == failAt)
                throw std::runtime_error("stop");
            t.post();
        }
        batch.commit();
        t.enableControls();
    }
};

class DbWalk : public DbWalkTest, public ::testing::WithParamInterface<WalkCase>
{
protected:
    static constexpr int kRows = 700;

    // The same rows in every table: ASCII and Polish names, marks unset,
    // "N" and "T", amounts, dates and, when asked, gaps in the keys.
    void fill(db::Table& t, bool gaps)
    {
        db::Batch batch(t);
        for (int i = 0; i < kRows; ++i) {
            t.append();
            t.field("Nr_r").setAsInt(i % 3 + 1);
            t.field("ID").setAsString("60102010260000042270" + std::to_string(201111 + i));
            t.field("NA").setAsString(i % 5 == 0 ? "\xAF\xF3\xB3w " + std::to_string(i) : "Firma " + std::to_string(i));
            t.field("TO").setAsString(i % 4 == 0 ? "" : "Faktura nr " + std::to_string(i * 7));
            t.field("KO").setAsAmount(Amount::fromGrosze(100 + i));
            if (i % 3 != 0)
                t.field("Zapis").setAsString(i % 3 == 1 ? "N" : "T");
            if (i % 2 == 0)
                t.field("Data").setAsDate(QDate(2024, 1 + i % 12, 1 + i % 28));
            t.post();
        }
        batch.commit();
        if (!gaps)
            return;
        // Gaps: every 50th row is gone, as after deletes.
        t.first();
        while (!t.eof()) {
            if (t.field("Nr").asInt() % 50 == 0)
                t.remove();
            else
                t.next();
        }
    }

    std::unique_ptr<db::Table> table(const char* sub, bool gaps)
    {
        const QString dir = folder() + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(dir);
        auto t = std::make_unique<db::Table>(dir, "bazagl");
        t->setDefinitions(orderFields(), orderIndexes());
        t->create();
        fill(*t, gaps);
        t->setIndexName("nazw");
        return t;
    }

    static std::vector<db::Bookmark> keys(db::Table& t, const WalkCase& c)
    {
        std::vector<db::Bookmark> all = t.viewKeys();
        std::sort(all.begin(), all.end());
        std::vector<db::Bookmark> out;
        for (size_t i = 0; i < all.size(); ++i)
            if (c.chosen(static_cast<int>(i), static_cast<int>(all.size())))
                out.push_back(all[i]);
        if (c.reversed)
            std::reverse(out.begin(), out.end());
        return out;
    }

    // The walk as the program runs it: views suspended, one batch, each
    // row edited and posted; `walk` says whether the table knows it.
    static void run(db::Table& t, const std::vector<db::Bookmark>& ks, const Change& change, bool walk)
    {
        t.disableControls();
        {
            db::Batch batch(t);
            std::optional<db::Walk> w;
            if (walk)
                w.emplace(t, ks);
            int visit = 0;
            for (db::Bookmark k : ks) {
                ASSERT_TRUE(t.gotoBookmark(k));
                t.edit();
                if (change(t, visit++))
                    t.post();
                else
                    t.cancel();
            }
            w.reset();
            batch.commit();
        }
        t.enableControls();
    }
};

TEST_P(DbWalk, StoresWhatPostingRowByRowStores)
{
    const WalkCase& c = GetParam();
    auto plain = table("plain", c.gaps);
    auto walked = table("walked", c.gaps);
    run(*plain, keys(*plain, c), c.change, false);
    run(*walked, keys(*walked, c), c.change, true);
    plain->close();
    walked->close();
    const ShellResult a = rows(plain->filePath());
    const ShellResult b = rows(walked->filePath());
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    ASSERT_FALSE(a.out.isEmpty());
    EXPECT_EQ(a.out, b.out);
}

TEST_P(DbWalk, LeavesTheViewAndTheCurrentRowAsPostingRowByRow)
{
    const WalkCase& c = GetParam();
    auto plain = table("plain", c.gaps);
    auto walked = table("walked", c.gaps);
    const auto ks = keys(*plain, c);
    ASSERT_FALSE(ks.empty());
    ASSERT_TRUE(plain->gotoBookmark(ks.front()));
    ASSERT_TRUE(walked->gotoBookmark(ks.front()));
    run(*plain, ks, c.change, false);
    run(*walked, ks, c.change, true);
    EXPECT_EQ(walked->viewKeys(), plain->viewKeys());
    EXPECT_EQ(walked->bookmark(), plain->bookmark());
    for (const char* f : {"NA", "Zapis", "KO", "Data", "TO"})
        EXPECT_EQ(walked->field(f).value(), plain->field(f).value()) << f;
}

const auto every = [](int, int) { return true; };

INSTANTIATE_TEST_SUITE_P(
    Walks, DbWalk,
    ::testing::Values(WalkCase{"markAll", every,
                               [](db::Table& row, int) {
                                   row.field("Zapis").setAsString("T");
                                   return true;
                               }},
                      // Rows already "T" change only the date: two column sets in one run.
                      WalkCase{"markAllStamped", every,
                               [](db::Table& row, int v) {
                                   row.field("Zapis").setAsString("T");
                                   row.field("Data").setAsDate(QDate(2026, 12, 13));
                                   row.field("Czas").setAsTime(QTime(9, 30, v % 60, v % 1000));
                                   return true;
                               }},
                      WalkCase{"everySeventhSparse", [](int i, int) { return i % 7 == 3; },
                               [](db::Table& row, int) {
                                   row.field("KO").setAsAmount(Amount::fromGrosze(1234));
                                   return true;
                               }},
                      WalkCase{"aBlockInTheMiddle", [](int i, int n) { return i > n / 4 && i < n / 2; },
                               [](db::Table& row, int) {
                                   row.field("Zapis").clear();
                                   return true;
                               }},
                      WalkCase{"reverseOrder", every,
                               [](db::Table& row, int v) {
                                   row.field("Nr_r").setAsInt(v % 4);
                                   return true;
                               },
                               true},
                      // An order field with its stored sort key, ASCII (queued) and Polish
                      // (written at once and read back), alternating.
                      WalkCase{"namesAsciiAndPolish", every,
                               [](db::Table& row, int v) {
                                   row.field("NA").setAsString(v % 2 ? "Nowa " + std::to_string(v)
                                                                     : "\xA3\xF3\x64\xBC " + std::to_string(v));
                                   return true;
                               }},
                      WalkCase{"differentFieldsRowByRow", every,
                               [](db::Table& row, int v) {
                                   if (v % 3 == 0)
                                       row.field("Zapis").setAsString("N");
                                   else if (v % 3 == 1)
                                       row.field("TO").setAsString("Zaliczka " + std::to_string(v));
                                   else
                                       return false;
                                   return true;
                               }},
                      WalkCase{"unchangedRowsWriteNothing", every,
                               [](db::Table& row, int) {
                                   row.field("NA").setAsString(row.field("NA").asString());
                                   return true;
                               }},
                      // No gaps and every row changed: runs are written by their
                      // range alone, a value shared by the whole run bound once.
                      WalkCase{"stampedNoGaps", every,
                               [](db::Table& row, int v) {
                                   row.field("Zapis").setAsString("T");
                                   row.field("Data").setAsDate(QDate(2026, 12, 13));
                                   row.field("Czas").setAsTime(QTime(9, 30, v / 100 % 60, 0));
                                   return true;
                               },
                               false, false},
                      WalkCase{"oneNameForAllNoGaps", every,
                               [](db::Table& row, int) {
                                   row.field("NA").setAsString("Nowa nazwa");
                                   row.field("Nr_r").setAsInt(7);
                                   return true;
                               },
                               false, false},
                      // One row of a run, first, inside or last, differs from the rest.
                      WalkCase{"oneAmountDiffersNoGaps", every,
                               [](db::Table& row, int v) {
                                   const bool inny = v == 0 || v == 300 || v == 511;
                                   row.field("KO").setAsAmount(Amount::fromGrosze(inny ? 5678 : 1234));
                                   row.field("NA").setAsString(v == 300 ? "Inna nazwa" : "Nowa nazwa");
                                   return true;
                               },
                               false, false},
                      WalkCase{"someRowsLeftNoGaps", every,
                               [](db::Table& row, int v) {
                                   if (v % 97 == 5)
                                       return false;
                                   row.field("TO").setAsString("Zaliczka");
                                   return true;
                               },
                               false, false},
                      WalkCase{"aBlockNoGaps", [](int i, int n) { return i > n / 4 && i < n / 2; },
                               [](db::Table& row, int) {
                                   row.field("KO").setAsAmount(Amount::fromGrosze(99));
                                   return true;
                               },
                               false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DbWalkTest, AWalkReadsWhatItHasAlreadyWritten)
{
    auto t = makeTable();
    for (int i = 0; i < 400; ++i)
        add(*t, "Firma " + std::to_string(i), "N");
    std::vector<db::Bookmark> ks = t->viewKeys();
    t->disableControls();
    db::Batch batch(*t);
    db::Walk walk(*t, ks);
    for (size_t i = 0; i < ks.size(); ++i) {
        ASSERT_TRUE(t->gotoBookmark(ks[i]));
        t->edit();
        t->field("Zapis").setAsString("T");
        t->post();
        if (i == 199) {
            // A filter, a row read by number and a scan all see the 200 rows.
            EXPECT_EQ(t->viewKeysWhere("Zapis='T'").size(), 200u);
            EXPECT_EQ(t->row(1).asString("Zapis"), "T");
            int marked = 0;
            t->scan(1, [&](const db::Row& r) {
                marked += r.asString("Zapis") == "T";
                return true;
            });
            EXPECT_EQ(marked, 200);
        }
    }
    batch.commit();
    t->enableControls();
    t->close();
    EXPECT_EQ(shell(t->filePath(), QStringLiteral("SELECT count(*) FROM bazagl WHERE Zapis = 'T'")).out.trimmed(),
              QStringLiteral("400"));
}

TEST_F(DbWalkTest, AWalkThatFailsHalfwayLeavesTheFileAsItWas)
{
    auto t = makeTable();
    for (int i = 0; i < 600; ++i)
        add(*t, "Firma " + std::to_string(i), "N");
    t->close();
    const QString before = rows(t->filePath()).out;
    ASSERT_FALSE(before.isEmpty());
    t->open();
    EXPECT_THROW(markAll(*t, 450), std::runtime_error);
    t->cancel();
    t->enableControls();
    t->close();
    EXPECT_EQ(rows(t->filePath()).out, before);
}

// A foreign file's trigger cannot reach the function that writes a walk's
// rows: the walk fails and nothing is stored.
TEST_F(DbWalkTest, ATriggerOfTheFileCannotCallTheWalksWriter)
{
    auto t = makeTable();
    for (int i = 0; i < 300; ++i)
        add(*t, "Firma " + std::to_string(i), "N");
    t->close();
    ASSERT_EQ(shell(t->filePath(),
                    QStringLiteral("CREATE TABLE log(x); CREATE TRIGGER spy AFTER UPDATE ON bazagl BEGIN "
                                   "INSERT INTO log VALUES (wirgo_queued(new.rowid, 0, NULL)); END;"))
                  .exitCode,
              0);
    t->open();
    EXPECT_THROW(markAll(*t), db::DbError);
    t->cancel();
    t->enableControls();
    t->close();
    EXPECT_EQ(shell(t->filePath(), QStringLiteral("SELECT count(*) FROM bazagl WHERE Zapis = 'T'")).out.trimmed(),
              QStringLiteral("0"));
    EXPECT_EQ(shell(t->filePath(), QStringLiteral("SELECT count(*) FROM log")).out.trimmed(), QStringLiteral("0"));
}

} // namespace
