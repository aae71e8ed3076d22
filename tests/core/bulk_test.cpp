/*
 * Tests the bulk operations over a Folder of standard orders: the Polish delete question, the
 * cost-account rewrite, the mark toggle, and the walks that set marks, amounts, text and own
 * accounts or delete rows. The Walk fixture gives each test a fresh 300-order folder, and its
 * BeforePost handlers either count posts per key or run validation. Two failure cases, a full disk
 * and a trigger from another tool that drops one row's write, must each end with a Polish message
 * and the file unchanged. Stored rows are read back through Folder::wiersz and wszystkie, which
 * ignore the filter and index, or through the sqlite3 shell reading the closed file.
 */
#include "core/bulk.h"
#include "core/bulk_fixture.h"
#include "core/validation.h"
#include "small_disk.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <map>
#include <set>

using namespace bulktest;

namespace {

// ---- the delete question ----

struct Pytanie
{
    const char* name;
    int n;
    // Expected question as UTF-8; W turns it into Windows-1250 bytes before the compare.
    const char* utf8;
};

class PytanieOUsuniecieTest : public ::testing::TestWithParam<Pytanie>
{
};

TEST_P(PytanieOUsuniecieTest, PolishPluralForms)
{
    EXPECT_EQ(PytanieOUsuniecie(GetParam().n), W(GetParam().utf8));
}

// Worked forms: 0 and 1 give the singular with no number; 2 to 4, 22 and 122 take "zaznaczone
// pozycje"; 5, 11 to 14, 21 and 112 take "zaznaczonych pozycji", so the teens and a last digit of
// 1 fall outside the 2-4 form.
INSTANTIATE_TEST_SUITE_P(Bulk, PytanieOUsuniecieTest,
                         ::testing::Values(Pytanie{"none", 0, "Czy chcesz usunąć zaznaczoną pozycję?"},
                                           Pytanie{"one", 1, "Czy chcesz usunąć zaznaczoną pozycję?"},
                                           Pytanie{"two", 2, "Czy chcesz usunąć 2 zaznaczone pozycje?"},
                                           Pytanie{"three", 3, "Czy chcesz usunąć 3 zaznaczone pozycje?"},
                                           Pytanie{"four", 4, "Czy chcesz usunąć 4 zaznaczone pozycje?"},
                                           Pytanie{"five", 5, "Czy chcesz usunąć 5 zaznaczonych pozycji?"},
                                           Pytanie{"eleven", 11, "Czy chcesz usunąć 11 zaznaczonych pozycji?"},
                                           Pytanie{"twelve", 12, "Czy chcesz usunąć 12 zaznaczonych pozycji?"},
                                           Pytanie{"thirteen", 13, "Czy chcesz usunąć 13 zaznaczonych pozycji?"},
                                           Pytanie{"fourteen", 14, "Czy chcesz usunąć 14 zaznaczonych pozycji?"},
                                           Pytanie{"twentyone", 21, "Czy chcesz usunąć 21 zaznaczonych pozycji?"},
                                           Pytanie{"twentytwo", 22, "Czy chcesz usunąć 22 zaznaczone pozycje?"},
                                           Pytanie{"hundredtwelve", 112, "Czy chcesz usunąć 112 zaznaczonych pozycji?"},
                                           Pytanie{"hundredtwentytwo", 122,
                                                   "Czy chcesz usunąć 122 zaznaczone pozycje?"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the cost account ----

struct Konto
{
    const char* name;
    // id is the payee account to inspect, and konto the cost part to put in its place.
    const char* id;
    const char* konto;
    const char* wynik; // nullptr: left as it was
};

class KontoZKosztamiTest : public ::testing::TestWithParam<Konto>
{
};

TEST_P(KontoZKosztamiTest, ReplacesTheCostPartOfOldFormAccountsOnly)
{
    const auto w = KontoZKosztami(GetParam().id, GetParam().konto);
    if (GetParam().wynik)
        EXPECT_EQ(w, std::optional<std::string>(GetParam().wynik));
    else
        EXPECT_EQ(w, std::nullopt);
}

// Worked case: "12345678-111-222" with "1234-5678" keeps the eight-digit code and replaces
// everything after its dash, giving "12345678-1234-5678". Blanks around the id are dropped first.
// NRB accounts, grouped or not, an empty id, a seven-digit code and a code with a letter all give
// nullopt.
INSTANTIATE_TEST_SUITE_P(
    Bulk, KontoZKosztamiTest,
    ::testing::Values(Konto{"oldForm", "12345678-111-222", "1234-5678", "12345678-1234-5678"},
                      Konto{"blanksAround", "  12345678-111-222 ", "1234-5678", "12345678-1234-5678"},
                      Konto{"longerTail", "18700006-12-345-67-890", "99-1", "18700006-99-1"},
                      Konto{"nrbGrouped", "60 1020 1026 0000 0422 7020 1111", "1234-5678", nullptr},
                      Konto{"nrbDigits", "60102010260000042270201111", "1234-5678", nullptr},
                      Konto{"empty", "", "1234-5678", nullptr},
                      Konto{"sevenDigitCode", "1234567-111-222", "1234-5678", nullptr},
                      Konto{"letterInCode", "1234a678-111-222", "1234-5678", nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// Only "N" turns into "T"; "T", the empty mark and any other text all give "N".
TEST(Bulk, ToggleTurnsNIntoTAndEverythingElseIntoN)
{
    EXPECT_EQ(PrzeciwnyZapis("N"), "T");
    EXPECT_EQ(PrzeciwnyZapis("T"), "N");
    EXPECT_EQ(PrzeciwnyZapis(""), "N");
    EXPECT_EQ(PrzeciwnyZapis("x"), "N");
}

// ---- walks ----

class Walk : public ::testing::Test
{
protected:
    // gtest builds the fixture anew for each test, so every test starts on its own 300 orders and
    // on app state reset by the Folder constructor.
    Folder f{300};
    db::Table& b() { return f.t->Bazad; }

    // Counts the posts of each key and what the serial flags were then.
    std::map<db::Bookmark, int> posty;
    // Starts true and is ANDed at each post, so a single post made outside serial work
    // (PracaSeryjna off or EdycjaZFormularza on) leaves it false.
    bool flagiSeryjne = true;
    void liczPosty()
    {
        // Replaces any earlier BeforePost handler; the map's size is the number of distinct rows
        // posted, and each value is how often that row was posted.
        b().setHandler(db::Event::BeforePost, [this](db::Table& t) {
            ++posty[t.bookmark()];
            flagiSeryjne = flagiSeryjne && app().PracaSeryjna && !app().EdycjaZFormularza;
        });
    }
    void walidacja()
    {
        // Each walk post is read back, passed through BazadBeforePost and written again, so the
        // stored values are the validated ones.
        b().setHandler(db::Event::BeforePost, [](db::Table& t) {
            TPrzelew p = CzytajPrzelew(t);
            BazadBeforePost(p, nullptr);
            ZapiszPrzelew(t, p);
        });
    }
};

TEST_F(Walk, MarkingAllInAViewFilteredByTheMarkVisitsEveryRowOnce)
{
    // Not-T rows are the even orders plus the odd multiples of 7: 150 + 21 = 171. Each row leaves
    // the view as soon as it is marked, so a walk that moved by position would skip rows.
    b().setFilter("Zapis<>'T'");
    b().setFiltered(true);
    const auto widok = KluczeWidoku(b());
    ASSERT_GT(widok.size(), 100u);
    liczPosty();
    // An empty selection makes WierszeDoZmiany return every key in the view.
    const WynikSerii w = UstawZapis(b(), WierszeDoZmiany(b(), {}), true);
    EXPECT_EQ(w.zmienione, static_cast<int>(widok.size()));
    EXPECT_TRUE(flagiSeryjne);
    EXPECT_EQ(posty.size(), widok.size());
    for (db::Bookmark k : widok)
        EXPECT_EQ(posty[k], 1) << "row " << k;
    // Every order now marked; the view rebuilt once shows none of them.
    for (const auto& p : f.wszystkie())
        EXPECT_EQ(p.Zapis, "T") << p.Nr;
    // All rows now carry "T", so the filter hides all of them.
    EXPECT_EQ(b().recordCount(), 0);
    EXPECT_FALSE(app().PracaSeryjna);
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_FALSE(b().controlsDisabled());
}

TEST_F(Walk, OwnAccountChangeSortedByOwnAccountVisitsEveryRowOnce)
{
    // Sorted by own account, each changed row moves within the index while the walk runs.
    b().setIndexName("Nr_r");
    liczPosty();
    const auto widok = KluczeWidoku(b());
    const WynikSerii w = UstawRachunekWlasny(b(), WierszeDoZmiany(b(), {}), 2);
    EXPECT_EQ(w.zmienione, 300);
    EXPECT_EQ(posty.size(), 300u);
    for (db::Bookmark k : widok)
        EXPECT_EQ(posty[k], 1);
    for (const auto& p : f.wszystkie())
        EXPECT_EQ(p.Nr_r, std::optional<int>(2));
}

TEST_F(Walk, OwnAccountChangeInAViewFilteredByOwnAccount)
{
    // Nr_r is 1 + i % 3, so account 1 holds the orders with i % 3 == 0: exactly 100 of the 300.
    b().setFilter("(Nr_r = 1)");
    b().setFiltered(true);
    const int naPierwszym = b().recordCount();
    ASSERT_EQ(naPierwszym, 100);
    UstawRachunekWlasny(b(), WierszeDoZmiany(b(), {}), 3);
    int naTrzecim = 0;
    for (const auto& p : f.wszystkie())
        naTrzecim += p.Nr_r == 3;
    // Account 3 already held the 100 orders with i % 3 == 2; with the 100 moved there it holds
    // 200.
    EXPECT_EQ(naTrzecim, 200);
    EXPECT_EQ(b().recordCount(), 0);
}

TEST_F(Walk, CostAccountSortedByAccountChangesOldFormOnlyAndCountsTheRest)
{
    b().setIndexName("rach");
    liczPosty();
    // Only the orders with i % 10 == 0 carry an old-form id: 30 are changed, and the 270 NRB rows
    // are skipped without being posted.
    const WynikSerii w = UstawKontoKosztow(b(), WierszeDoZmiany(b(), {}), "1234-5678");
    EXPECT_EQ(w.zmienione, 30);
    EXPECT_EQ(w.pominiete, 270);
    EXPECT_EQ(posty.size(), 30u);
    for (int i = 1; i <= 300; ++i) {
        const TPrzelew p = f.wiersz(f.klucz(i));
        EXPECT_EQ(p.ID, i % 10 == 0 ? std::string("12345678-1234-5678") : std::string(kNrb)) << i;
    }
}

TEST_F(Walk, AtMostOneSelectedRowMeansEveryRowTwoMeanOnlyThose)
{
    // A single selected row counts as no selection: every row in the view.
    EXPECT_EQ(WierszeDoZmiany(b(), {f.klucz(5)}).size(), 300u);
    const std::vector<db::Bookmark> dwa{f.klucz(5), f.klucz(9)};
    EXPECT_EQ(WierszeDoZmiany(b(), dwa), dwa);

    // Only the two selected keys get the text; the other 298 keep an empty RF.
    UstawTekst(b(), dwa, "RF", "REF-1");
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(f.wiersz(f.klucz(i)).RF, (i == 5 || i == 9) ? "REF-1" : "") << i;
}

TEST_F(Walk, SelectedRowsOutsideTheViewAreLeftAlone)
{
    b().setFilter("(Nr_r = 1)");
    b().setFiltered(true);
    // Orders 3 and 6 are on account 1; order 4 is not in view.
    const auto k = WierszeDoZmiany(b(), {f.klucz(3), f.klucz(4), f.klucz(6)});
    // Order 4 is on account 2 and is dropped; the selected keys left in view come back in the
    // order given.
    EXPECT_EQ(k, (std::vector<db::Bookmark>{f.klucz(3), f.klucz(6)}));
}

TEST_F(Walk, AmountAndTitleReachEveryRowTextTruncatedToTheField)
{
    // The amount is parsed with a decimal comma, and "7,5" must equal "7,50".
    UstawKwote(b(), KluczeWidoku(b()), *Amount::parse("7,5"));
    const std::string dlugi(200, 'x');
    UstawTekst(b(), KluczeWidoku(b()), "TO", dlugi);
    for (const auto& p : f.wszystkie()) {
        EXPECT_EQ(p.KO, Amount::parse("7,50"));
        // The 200-character title is cut to 140 characters, the length that the stored TO keeps.
        EXPECT_EQ(p.TO, std::string(140, 'x'));
    }
}

TEST_F(Walk, AFailureMidWalkChangesNothingAndRestoresTheFlags)
{
    int n = 0;
    // Throws at the 150th post, half way through the 300 rows, after 149 posts have already gone
    // through.
    b().setHandler(db::Event::BeforePost, [&n](db::Table&) {
        if (++n == 150)
            throw db::StateError("disk full");
    });
    const auto przed = f.wszystkie();
    // StateError is caught as db::Error; the walk must undo the 149 posts and still put the flags,
    // the controls and the table state back.
    EXPECT_THROW(UstawZapis(b(), KluczeWidoku(b()), true), db::Error);
    const auto po = f.wszystkie();
    ASSERT_EQ(po.size(), przed.size());
    for (size_t i = 0; i < po.size(); ++i)
        EXPECT_EQ(po[i].Zapis, przed[i].Zapis) << i;
    EXPECT_FALSE(app().PracaSeryjna);
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_FALSE(b().controlsDisabled());
    EXPECT_EQ(b().state(), db::State::Browse);
}

TEST_F(Walk, TheCursorReturnsToItsRowOrToTheFirstWhenTheRowLeftTheView)
{
    // UstawTekst does not change the view, so the cursor must come back to order 40.
    ASSERT_TRUE(b().gotoBookmark(f.klucz(40)));
    UstawTekst(b(), KluczeWidoku(b()), "TO", "Czynsz");
    EXPECT_EQ(b().bookmark(), f.klucz(40));

    // Orders 40 and 43 are on account 2; moving them leaves the view.
    b().setFilter("(Nr_r = 2)");
    b().setFiltered(true);
    ASSERT_TRUE(b().gotoBookmark(f.klucz(40)));
    UstawRachunekWlasny(b(), {f.klucz(40), f.klucz(43)}, 3);
    // Moving two orders to account 3 leaves 98 in view; order 40 is gone, so the cursor goes to
    // the first row.
    EXPECT_EQ(b().recordCount(), 98);
    EXPECT_EQ(b().recNo(), 1);
}

TEST_F(Walk, AllMarksOnLeaveIncompleteOrdersUnmarked)
{
    walidacja();
    UstawZapis(b(), KluczeWidoku(b()), true);
    for (int i = 1; i <= 300; ++i) {
        const TPrzelew p = f.wiersz(f.klucz(i));
        // Without an amount, or with an old-form account of an unknown bank, an order stays out.
        const bool kompletne = i % 13 != 0 && i % 10 != 0;
        // With validation on, order 26 (no amount), order 20 (old-form id) and order 130 (both)
        // all stay "N", although the walk asked for "T".
        EXPECT_EQ(p.Zapis, kompletne ? "T" : "N") << i;
    }
}

TEST_F(Walk, StoredMarksAgreeWithTheSqliteShell)
{
    // All marks are cleared first, so exactly the three orders marked next can be stored as 'T'.
    UstawZapis(b(), KluczeWidoku(b()), false);
    UstawZapis(b(), {f.klucz(1), f.klucz(2), f.klucz(3)}, true);
    const QString plik = b().filePath();
    // The table is closed before the shell reads the file.
    f.t->Bazad.close();
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-batch"), plik, QStringLiteral("SELECT count(*) FROM bazagl WHERE Zapis = 'T';")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The shell's count proves that the marks are stored as the text 'T' in column Zapis of table
    // bazagl.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("3"));
}

// ---- delete ----

TEST_F(Walk, DeletingAlternateAndAdjacentRowsLeavesExactlyTheOthers)
{
    std::vector<db::Bookmark> wybrane;
    std::set<db::Bookmark> usuwane;
    // Covers an alternating run (1, 3, 5), an adjacent run (5 to 8), a middle row and the last two
    // rows.
    for (int i : {1, 3, 5, 6, 7, 8, 150, 299, 300}) {
        wybrane.push_back(f.klucz(i));
        usuwane.insert(f.klucz(i));
    }
    // Key order: the nine selected keys are then in view order, from first to last.
    b().setIndexName(""); // key order, so the selection is in view order
    EXPECT_EQ(UsunWiersze(b(), wybrane), 9);
    EXPECT_EQ(b().recordCount(), 291);
    std::set<db::Bookmark> zostaly;
    for (const auto& p : f.wszystkie())
        zostaly.insert(p.Nr);
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(zostaly.count(f.klucz(i)), usuwane.count(f.klucz(i)) ? 0u : 1u) << i;
}

// Deleting selected rows ends where deleting them one by one in the order
// given ends: the same rows left, the cursor on the same row.
struct Usuwanie
{
    const char* name;
    // A negative position selects key 999999, which none of the 300 rows has.
    std::vector<int> miejsca; // view positions, in the order selected
};

class UsuwanieTest : public ::testing::TestWithParam<Usuwanie>
{
};

TEST_P(UsuwanieTest, LeavesTheRowsAndTheCursorOfDeletingInTheGivenOrder)
{
    // Two identical folders: a runs UsunWiersze, and b is the model, deleting one key at a time.
    Folder a{300}, b{300};
    for (Folder* f : {&a, &b})
        f->t->Bazad.setIndexName("nazw");
    // Both folders must show the same keys in the same order, or the two results could not be
    // compared.
    ASSERT_EQ(a.t->Bazad.viewKeys(), b.t->Bazad.viewKeys());
    const std::vector<db::Bookmark> widok = a.t->Bazad.viewKeys();
    std::vector<db::Bookmark> wybrane;
    for (int m : GetParam().miejsca)
        wybrane.push_back(m < 0 ? db::Bookmark(999999) : widok[static_cast<size_t>(m)]);

    int postepy = 0;
    // Holds only the last progress value, which must equal the size of the selection, duplicates
    // and missing keys included.
    const int usuniete = UsunWiersze(a.t->Bazad, wybrane, [&](int i) { postepy = i; });
    int wzor = 0;
    db::Table& t = b.t->Bazad;
    t.disableControls();
    // A key given twice, or one no longer there, fails gotoBookmark and is not counted, so wzor
    // counts real deletes only.
    for (db::Bookmark k : wybrane)
        if (t.gotoBookmark(k)) {
            t.remove();
            ++wzor;
        }
    t.enableControls();

    EXPECT_EQ(usuniete, wzor);
    EXPECT_EQ(postepy, static_cast<int>(wybrane.size()));
    EXPECT_EQ(a.t->Bazad.viewKeys(), t.viewKeys());
    // Both the rows left and the cursor's row must match the one-by-one deletes.
    EXPECT_EQ(a.t->Bazad.bookmark(), t.bookmark());
}

// The cases cover reversed and shuffled selections, the last rows deleted last, duplicates, a
// missing key, a single first row, and every row backwards.
INSTANTIATE_TEST_SUITE_P(
    Bulk, UsuwanieTest,
    ::testing::Values(Usuwanie{"inViewOrder", {3, 10, 11, 12, 150, 200}},
                      Usuwanie{"backwards", {200, 150, 12, 11, 10, 3}}, Usuwanie{"shuffled", {150, 3, 299, 12, 0, 77}},
                      Usuwanie{"lastRowLast", {5, 40, 299}}, Usuwanie{"lastRowsLast", {297, 5, 298, 299}},
                      Usuwanie{"givenTwice", {40, 7, 40, 100}}, Usuwanie{"lastGivenAgainAtTheEnd", {7, 40, 100, 7}},
                      Usuwanie{"withAKeyNoLongerThere", {20, -1, 30}}, Usuwanie{"firstRowOnly", {0}},
                      Usuwanie{"everyRowBackwards",
                               [] {
                                   std::vector<int> v;
                                   for (int i = 299; i >= 0; --i)
                                       v.push_back(i);
                                   return v;
                               }()}),
    [](const auto& p) { return std::string(p.param.name); });

// The orders on a disk that fills up: a bulk change or delete says so in
// Polish (no SQLite text, no statement) and leaves every row as it was.
TEST(BulkOnAFullDisk, SaysSoInPolishAndChangesNothing)
{
    // A 1 MiB file system; without the right to mount one, the test is skipped rather than failed.
    SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    // No Folder here, so app state is reset directly and only the order table is created, on the
    // small disk.
    resetAppStateForTests();
    Tabele t(disk.path());
    UtworzTabeleBazagl(t);
    db::Table& b = t.Bazad;
    {
        // The 200 orders go in as one batch before the disk is filled.
        db::Batch batch(b);
        for (int i = 1; i <= 200; ++i) {
            b.append();
            ZapiszPrzelew(b, Folder::zlecenie(i));
            b.post();
        }
        batch.commit();
    }
    const auto tytuly = [&] {
        std::vector<std::string> out;
        b.scan(1, [&](const db::Row& r) {
            out.push_back(r.asString("TO"));
            return true;
        });
        return out;
    };
    const auto przed = tytuly();
    // From here on the disk has no free space, so no write can be stored.
    disk.fill();
    const auto komunikat = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const db::Error& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    const std::string zmiana = komunikat([&] { UstawTekst(b, KluczeWidoku(b), "TO", std::string(140, 'x')); });
    // The message is checked whole, so SQLite's own text or the statement may not appear in it.
    EXPECT_EQ(zmiana, "Nie zmieniono \u017cadnej pozycji: brak miejsca na dysku.");
    const std::string usuniecie = komunikat([&] { UsunWiersze(b, KluczeWidoku(b)); });
    EXPECT_EQ(usuniecie, "Nie usuni\u0119to \u017cadnej pozycji: brak miejsca na dysku.");
    // Both failed walks must leave all 200 rows, the titles, the Browse state and the controls as
    // they were.
    EXPECT_EQ(b.recordCount(), 200);
    EXPECT_EQ(tytuly(), przed);
    EXPECT_EQ(b.state(), db::State::Browse);
    EXPECT_FALSE(b.controlsDisabled());
}

// ---- another tool's trigger that drops the change of one row ----

// The orders left before the walk (gaps in the keys choose how a run of
// rows is written) and which of them, by place in key order, the trigger
// keeps as it was.
struct ZignorowanyWiersz
{
    const char* name;
    // Chooses which of the 300 orders remain; the rest are deleted before the trigger is added.
    std::function<bool(int i)> zostaje; // order i of 300
    int ktory; // -1: the last one left
    // With the Polish title the test runs UstawTekst instead of UstawZapis.
    bool polskiTytul = false; // a title the walk writes row by row at once
};

class ZignorowanyWierszTest : public ::testing::TestWithParam<ZignorowanyWiersz>
{
protected:
    // Runs sqlite3 in batch mode and gives back its output; a timeout after 30 s or a non-zero
    // exit returns a text naming the failure, so the failed assert shows stderr.
    static QString shell(const QString& plik, const QString& sql, const QStringList& opcje = {})
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), QStringList{QStringLiteral("-batch")} + opcje + QStringList{plik, sql});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("(sqlite3 failed: %1)").arg(QString::fromUtf8(p.readAllStandardError()));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static std::string wiersze(const QString& plik)
    {
        // Quote mode prints each row as SQL literals on its own line, so the text compares byte
        // for byte and its line count is the row count.
        return shell(plik, QStringLiteral("SELECT * FROM bazagl ORDER BY rowid"), {QStringLiteral("-quote")})
            .toStdString();
    }
    static std::string komunikat(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const db::Error& e) {
            return e.what();
        }
        return "(no error)";
    }

    // The folder's orders as the case leaves them, every mark off; another
    // tool then adds its trigger `kiedy` ("UPDATE", "DELETE") on the chosen row.
    void przygotuj(const char* kiedy)
    {
        const ZignorowanyWiersz& c = GetParam();
        db::Table& b = f.t->Bazad;
        b.setIndexName("");
        std::vector<db::Bookmark> usun;
        for (int i = 1; i <= 300; ++i)
            if (!c.zostaje(i))
                usun.push_back(f.klucz(i));
        // The unwanted orders are deleted, and every mark is cleared, so marking all must write
        // every row left.
        UsunWiersze(b, usun);
        UstawZapis(b, KluczeWidoku(b), false);
        klucze = KluczeWidoku(b);
        ASSERT_FALSE(klucze.empty());
        // ktory -1 picks the last key left; any other value is a place in key order.
        const db::Bookmark k = klucze.at(c.ktory < 0 ? klucze.size() - 1 : static_cast<size_t>(c.ktory));
        plik = b.filePath();
        // The table is closed so the shell can add the trigger to the file.
        b.close();
        // RAISE(IGNORE) drops the UPDATE or DELETE of that one row without an error, so the walk
        // must notice the missing write for itself. Adding the trigger prints nothing.
        ASSERT_EQ(shell(plik,
                        QStringLiteral("CREATE TRIGGER obcy BEFORE %1 ON bazagl WHEN old.rowid = %2 "
                                       "BEGIN SELECT RAISE(IGNORE); END;")
                            .arg(QLatin1String(kiedy))
                            .arg(k)),
                  QString());
        przed = wiersze(plik);
        ASSERT_EQ(std::count(przed.begin(), przed.end(), '\n'), static_cast<std::ptrdiff_t>(klucze.size()))
            << przed.substr(0, 200);
        b.open();
        // The walk then runs in name order, not in key order.
        b.setIndexName("nazw");
    }

    // Nothing of the walk is in the file, and the table is ready for more.
    void sprawdzBezZmian()
    {
        db::Table& b = f.t->Bazad;
        EXPECT_EQ(b.state(), db::State::Browse);
        EXPECT_FALSE(b.controlsDisabled());
        EXPECT_EQ(b.recordCount(), static_cast<int>(klucze.size()));
        b.close();
        // With the table closed, the file must show the rows exactly as before the walk.
        EXPECT_EQ(wiersze(plik), przed);
    }

    Folder f{300};
    std::vector<db::Bookmark> klucze;
    QString plik;
    std::string przed;
};

TEST_P(ZignorowanyWierszTest, MarkingAllFailsInPolishAndChangesNothing)
{
    przygotuj("UPDATE");
    db::Table& b = f.t->Bazad;
    const std::string tekst = komunikat([&] {
        if (GetParam().polskiTytul)
            UstawTekst(b, KluczeWidoku(b), "TO", W("Zaliczka za źródło"));
        else
            UstawZapis(b, KluczeWidoku(b), true);
    });
    EXPECT_EQ(tekst,
              "Nie zmieniono \u017cadnej pozycji: plik tabeli odrzuci\u0142 zapis pozycji (wyzwalacz "
              "dodany przez inny program).");
    sprawdzBezZmian();
}

TEST_P(ZignorowanyWierszTest, DeletingAllFailsInPolishAndChangesNothing)
{
    przygotuj("DELETE");
    db::Table& b = f.t->Bazad;
    const std::string tekst = komunikat([&] { UsunWiersze(b, KluczeWidoku(b)); });
    EXPECT_EQ(tekst,
              "Nie usuni\u0119to \u017cadnej pozycji: plik tabeli odrzuci\u0142 zapis pozycji (wyzwalacz "
              "dodany przez inny program).");
    sprawdzBezZmian();
}

// wszystkie keeps all 300 orders; bezCo4 keeps 225, with a gap at every fourth key; co10 keeps 30,
// one key in ten.
const auto wszystkie = [](int) { return true; };
const auto bezCo4 = [](int i) { return i % 4 != 0; }; // runs with gaps, written by their range
const auto co10 = [](int i) { return i % 10 == 0; }; // runs too sparse for a range

// A run is 256 keys; 300 orders make a run of 256 and one of 44.
INSTANTIATE_TEST_SUITE_P(
    Bulk, ZignorowanyWierszTest,
    ::testing::Values(ZignorowanyWiersz{"denseFirstOfARun", wszystkie, 0},
                      ZignorowanyWiersz{"denseMiddleOfARun", wszystkie, 100},
                      ZignorowanyWiersz{"denseLastOfARun", wszystkie, 255},
                      ZignorowanyWiersz{"denseFirstOfTheLastRun", wszystkie, 256},
                      ZignorowanyWiersz{"denseLastRow", wszystkie, -1}, ZignorowanyWiersz{"gapsFirstOfARun", bezCo4, 0},
                      ZignorowanyWiersz{"gapsMiddleOfARun", bezCo4, 111}, ZignorowanyWiersz{"gapsLastRow", bezCo4, -1},
                      ZignorowanyWiersz{"sparseFirstOfARun", co10, 0},
                      ZignorowanyWiersz{"sparseMiddleOfARun", co10, 14}, ZignorowanyWiersz{"sparseLastRow", co10, -1},
                      ZignorowanyWiersz{"writtenAtOnceMiddle", wszystkie, 150, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Walk, ProgressCountsEveryRow)
{
    std::vector<int> postep;
    // The callback is given the running count of rows done.
    UstawZapis(b(), KluczeWidoku(b()), true, [&](int n) { postep.push_back(n); });
    // One call per row, counting from 1 up to 300.
    ASSERT_EQ(postep.size(), 300u);
    EXPECT_EQ(postep.front(), 1);
    EXPECT_EQ(postep.back(), 300);
}

} // namespace
