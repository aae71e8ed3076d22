// A walk killed with SIGKILL - marks, amounts, own accounts or deletes -
// loses nothing and leaves no half change: a child process runs the walk
// on the program folder and is killed in the middle of it, at its last row
// (before the commit) or once it has ended; the table the parent opens
// afterwards holds exactly the rows before the walk, or exactly those after.
#include "bulk_fixture.h"
#include "core/bulk.h"
#include "core/validation.h"
#include "kill_at_point.h"

#include <gtest/gtest.h>

using namespace bulktest;

namespace {

enum class Walk { Marks, Amounts, OwnAccount, Delete };

struct KillCase
{
    const char* name;
    Walk walk;
    int killAtRow; // the child stops at this row and waits to be killed; 0: not before its end
};

// Every stored order as text, in key order: what the kill must not tear.
std::vector<std::string> contents(Folder& f)
{
    std::vector<std::string> out;
    for (const TPrzelew& p : f.wszystkie())
        out.push_back(std::to_string(p.Nr) + "|" + p.Zapis + "|" + (p.KO ? std::to_string(p.KO->units()) : "-") + "|"
                      + (p.Nr_r ? std::to_string(*p.Nr_r) : "-"));
    return out;
}

void validateOnPost(db::Table& b)
{
    b.setHandler(db::Event::BeforePost, [](db::Table& t) {
        TPrzelew p = CzytajPrzelew(t);
        BazadBeforePost(p, nullptr);
        ZapiszPrzelew(t, p);
    });
}

// The walk as the main window runs it; `row` is told each row done.
void runWalk(Walk walk, db::Table& b, const std::function<void(int)>& row)
{
    const auto keys = KluczeWidoku(b);
    switch (walk) {
    case Walk::Marks:
        UstawZapis(b, keys, true, row);
        break;
    case Walk::Amounts:
        UstawKwote(b, keys, Amount::fromGrosze(750), row);
        break;
    case Walk::OwnAccount:
        UstawRachunekWlasny(b, keys, 2, row);
        break;
    case Walk::Delete: {
        std::vector<db::Bookmark> every2nd;
        for (size_t i = 0; i < keys.size(); i += 2)
            every2nd.push_back(keys[i]);
        UsunWiersze(b, every2nd, row);
        break;
    }
    }
}

class BulkKill : public ::testing::TestWithParam<KillCase>
{
};

TEST_P(BulkKill, LeavesTheRowsBeforeOrAfterNeverAMix)
{
    const KillCase& c = GetParam();
    Folder f(120);
    f.t->Bazad.setIndexName("nazw");
    const auto before = contents(f);

    // What the whole walk gives, on a copy beside.
    std::vector<std::string> after;
    {
        Folder g(120);
        g.t->Bazad.setIndexName("nazw");
        validateOnPost(g.t->Bazad);
        runWalk(c.walk, g.t->Bazad, {});
        g.t->Bazad.setHandler(db::Event::BeforePost, {});
        after = contents(g);
        paths::setProgramFolder(f.path());
    }
    ASSERT_NE(before, after);

    // The child needs the tables to itself.
    const QString folder = f.path();
    f.t.reset();
    const killtest::Koniec koniec = killtest::ZabijWPunkcie([&](const std::function<void()>& tutaj) {
        Tabele t(folder);
        t.Bazad.open();
        t.Bazad.setIndexName("nazw");
        validateOnPost(t.Bazad);
        runWalk(c.walk, t.Bazad, [&](int done) {
            if (done == c.killAtRow)
                tutaj(); // killed here, the transaction open
        });
        t.Bazad.close();
    });
    ASSERT_NE(koniec, killtest::Koniec::Zmarl) << "the child died before the point";
    ASSERT_NE(koniec, killtest::Koniec::Blad) << "the walk failed in the child";
    EXPECT_EQ(koniec, c.killAtRow > 0 ? killtest::Koniec::WPunkcie : killtest::Koniec::PoPracy);

    // The parent opens the folder as the next start does: a leftover journal is played back.
    f.t = std::make_unique<Tabele>(folder);
    f.t->Bazad.open();
    const auto now = contents(f);
    if (c.killAtRow > 0)
        EXPECT_EQ(now, before) << "killed inside the walk: nothing of it may stay";
    else
        EXPECT_EQ(now, after) << "killed after the walk: all of it stays";
    EXPECT_EQ(f.t->Bazad.recordCount(), static_cast<int>(now.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Walks, BulkKill,
    ::testing::Values(KillCase{"MarksAtTheFirstRow", Walk::Marks, 1}, KillCase{"MarksHalfWay", Walk::Marks, 60},
                      KillCase{"MarksAtTheLastRowBeforeTheCommit", Walk::Marks, 120},
                      KillCase{"MarksAfterTheEnd", Walk::Marks, 0}, KillCase{"AmountsHalfWay", Walk::Amounts, 61},
                      KillCase{"OwnAccountHalfWay", Walk::OwnAccount, 33}, KillCase{"DeleteHalfWay", Walk::Delete, 30},
                      KillCase{"DeleteAtTheLastRowBeforeTheCommit", Walk::Delete, 60},
                      KillCase{"DeleteAfterTheEnd", Walk::Delete, 0}),
    [](const ::testing::TestParamInfo<KillCase>& p) { return std::string(p.param.name); });

} // namespace
