/*
 * Tests the steps a program start goes through. These are the NRB date rule, the main window's
 * width and caption, installing the tables into an empty, working or newer folder, migrating the
 * ZUS codes in the orders table, and locking the program folder. Most cases build the tables in a
 * temporary folder set as the program folder through paths. The cases that migrate codes reset the
 * global app() state first, because the migration sets and then restores the serial-work flags
 * there. SmallDisk supplies a full or read-only file system, and those cases skip when mounting is
 * not allowed.
 */
#include "core/app_state.h"
#include "core/startup.h"

#include "platform/paths.h"
#include "small_disk.h"
#include "table_layouts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// A date plus the two option flags, and whether an NRB is required for them.
struct NrbCase
{
    const char* name;
    QDate date;
    bool pa, kvd, expected;
};

class NrbRule : public ::testing::TestWithParam<NrbCase>
{
};

// An NRB is required from 1 July 2004 on. The PA or KVD option turns the requirement off even for
// later dates.
TEST_P(NrbRule, FromJulyTwoThousandFourUnlessVariant)
{
    const auto& c = GetParam();
    EXPECT_EQ(WymaganyNRBDla(c.date, c.pa, c.kvd), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Dates, NrbRule,
                         ::testing::Values(NrbCase{"june30", QDate(2004, 6, 30), false, false, false},
                                           NrbCase{"july1", QDate(2004, 7, 1), false, false, true},
                                           NrbCase{"dec2003", QDate(2003, 12, 31), false, false, false},
                                           NrbCase{"jan2005", QDate(2005, 1, 1), false, false, true},
                                           NrbCase{"pa", QDate(2026, 1, 1), true, false, false},
                                           NrbCase{"kvd", QDate(2026, 1, 1), false, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Startup, WindowWidthAndCaption)
{
    // A screen 1024 wide gives 890, and one pixel less gives 790.
    EXPECT_EQ(SzerokoscOknaGlownego(1024), 890);
    EXPECT_EQ(SzerokoscOknaGlownego(1023), 790);
    EXPECT_EQ(TytulProgramu(false), "Portalo off-line");
    EXPECT_EQ(TytulProgramu(true), "Portalo off-line KVD");
}

TEST(Startup, InstallInEmptyFolderMakesTablesAndEmptySettings)
{
    QTemporaryDir dir;
    paths::setProgramFolder(dir.path());
    Tabele t(dir.path());
    std::string err;
    // Besides the three tables, installing creates a zero-byte wirgo.ini. The empty file then
    // loads as defaults and opens the settings window.
    ASSERT_TRUE(InstalacjaTabel(t, &err)) << err;
    for (const char* f : {"bazagl.sqlite", "rach.sqlite", "kontrah.sqlite"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(f)))) << f;
    QFile ini(dir.filePath(QStringLiteral("wirgo.ini")));
    ASSERT_TRUE(ini.exists());
    EXPECT_EQ(ini.size(), 0);
}

// The orders of a working folder: one order, "KEEP".
void zleceniaZJednaPozycja(const QString& folder)
{
    // Creates the orders table and saves one row whose NA field is "KEEP".
    Tabele t(folder);
    UtworzTabeleBazagl(t);
    t.Bazad.append();
    t.Bazad.field("NA").setAsString("KEEP");
    t.Bazad.post();
}

TEST(Startup, InstallOverAWorkingFolderLosesNothing)
{
    QTemporaryDir dir;
    paths::setProgramFolder(dir.path());
    zleceniaZJednaPozycja(dir.path());
    QFile ini(dir.filePath(QStringLiteral("wirgo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("settings");
    ini.close();
    Tabele t(dir.path());
    // A null error pointer is accepted.
    ASSERT_TRUE(InstalacjaTabel(t, nullptr));
    EXPECT_EQ(t.Bazad.recordCount(), 1);
    // The existing eight-byte settings file is neither replaced nor emptied.
    EXPECT_EQ(ini.size(), 8);
}

// The installer run over a folder whose orders a newer version made: it
// says so, and neither replaces nor changes the file.
TEST(Startup, InstallOverANewerTableRefusesItAndLeavesItAsItWas)
{
    QTemporaryDir dir;
    paths::setProgramFolder(dir.path());
    zleceniaZJednaPozycja(dir.path());
    const QString path = dir.filePath(QStringLiteral("bazagl.sqlite"));
    // Stamps the table with layout 7 so the installer meets a table from a newer version.
    ASSERT_TRUE(layouttest::NadajUklad(path, 7));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Tabele t(dir.path());
    std::string err;
    EXPECT_FALSE(InstalacjaTabel(t, &err));
    EXPECT_EQ(err, "Tabela bazagl.sqlite: tabela pochodzi z nowszej wersji programu.");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A refused table stops the install before the empty settings file is written.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("wirgo.ini"))));
    paths::setProgramFolder(QString());
}

TEST(Startup, SocialInsuranceCodesMigrateOnceEachAsSerialWork)
{
    // Migration reads and sets app() flags, so it starts from the reset state.
    resetAppStateForTests();
    QTemporaryDir dir;
    Tabele t(dir.path());
    UtworzTabeleBazagl(t);
    auto add = [&](const char* zs, int so) {
        t.Bazad.append();
        t.Bazad.field("ZS").setAsString(zs);
        t.Bazad.field("SO").setAsInt(so);
        t.Bazad.post();
    };
    // Only rows with ZS "T" and an SO other than 340 are due. Here that is (T,43) and (T,60);
    // (T,340) is already done and (N,43) has another ZS.
    add("T", 43);
    add("T", 340);
    add("N", 43);
    add("T", 60);
    int posts = 0;
    bool serialSeen = true;
    // Runs before every post. It records whether serial work was on and form editing off each
    // time.
    t.Bazad.setHandler(db::Event::BeforePost, [&](db::Table&) {
        ++posts;
        serialSeen = serialSeen && app().PracaSeryjna && !app().EdycjaZFormularza;
    });
    EXPECT_EQ(MigracjaKodowZUS(t.Bazad), 2);
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(serialSeen);
    // After the run the flags are back to serial work off and form editing on.
    EXPECT_FALSE(app().PracaSeryjna);
    EXPECT_TRUE(app().EdycjaZFormularza);
    int zus = 0;
    t.Bazad.scan(1, [&](const db::Row& r) {
        zus += r.asString("ZS") == "T" && r.asInt("SO") == 340;
        return true;
    });
    // The two migrated rows plus the one already at 340 give three rows.
    EXPECT_EQ(zus, 3);
}

// The orders to migrate found ahead (while the splash shows) are used only
// while the table is unchanged since: a row changed or deleted in between
// makes the migration look again, so it changes exactly the rows then due.
TEST(Startup, CodesFoundAheadAreUsedOnlyWhileTheTableIsUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void(db::Table&)> between;
        int migrated;
    };
    // The expected counts assume that last() reaches the N row and first() a due T row.
    const Case cases[] = {
        {"unchanged", [](db::Table&) {}, 2},
        {"unchanged, one found ahead", [](db::Table&) {}, 1},
        {"a row became due",
         [](db::Table& b) {
             b.last();
             b.edit();
             b.field("ZS").setAsString("T");
             b.post();
         },
         3},
        {"a due row went", [](db::Table& b) { b.first(), b.remove(); }, 1},
        {"reopened", [](db::Table& b) { b.close(), b.open(); }, 2},
    };
    for (const Case& c : cases) {
        resetAppStateForTests();
        QTemporaryDir dir;
        Tabele t(dir.path());
        UtworzTabeleBazagl(t);
        // An empty index name.
        t.Bazad.setIndexName("");
        for (const char* zs : {"T", "T", "N"}) {
            t.Bazad.append();
            t.Bazad.field("ZS").setAsString(zs);
            t.Bazad.field("SO").setAsInt(43);
            t.Bazad.post();
        }
        KluczeZUS ahead = KluczeMigracjiZUS(t.Bazad);
        ASSERT_EQ(ahead.klucze.size(), 2u) << c.name;
        if (std::string(c.name).find("ahead") != std::string::npos)
            ahead.klucze.pop_back(); // what was found ahead is what is done
        // Trimmed keys on an unchanged table are used as they are, so one due row stays
        // unmigrated.
        const bool oneLeft = ahead.klucze.size() == 1;
        c.between(t.Bazad);
        // A table changed or reopened since the search is searched again. Hence 3 once the N row
        // becomes due, and 1 once a due row is removed.
        EXPECT_EQ(MigracjaKodowZUS(t.Bazad, &ahead), c.migrated) << c.name;
        int left = 0;
        t.Bazad.scan(1, [&](const db::Row& r) {
            left += r.asString("ZS") == "T" && r.asInt("SO") != 340;
            return true;
        });
        EXPECT_EQ(left, oneLeft ? 1 : 0) << c.name;
    }
}

TEST(Startup, SecondCopyInTheSameFolderIsRefused)
{
    QTemporaryDir dir;
    // The returned plik holds the lock for as long as it lives.
    auto first = ZablokujFolderProgramu(dir.path());
    ASSERT_TRUE(first.plik);
    // A lock held by another live process (here: another lock object).
    QLockFile second(dir.filePath(QStringLiteral("wirgo.lck")));
    // A zero timeout makes tryLock fail at once instead of waiting for the held lock.
    EXPECT_FALSE(second.tryLock(0));
    // Destroying plik releases the lock, so a new lock in the same folder succeeds.
    first.plik.reset();
    EXPECT_TRUE(ZablokujFolderProgramu(dir.path()).plik);
}

// The code migration on a full disk: a Polish reason, every row as it was.
TEST(Startup, CodeMigrationOnAFullDiskSaysWhyAndChangesNothing)
{
    // A 1 MiB disk.
    SmallDisk disk(1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small file system";
    resetAppStateForTests();
    Tabele t(disk.path());
    UtworzTabeleBazagl(t);
    {
        // The 300 rows are written in one batch and committed together, before the disk is filled.
        db::Batch batch(t.Bazad);
        for (int i = 0; i < 300; ++i) {
            t.Bazad.append();
            t.Bazad.field("ZS").setAsString("T");
            t.Bazad.field("SO").setAsInt(43);
            t.Bazad.field("TO").setAsString(std::string(140, 'x'));
            t.Bazad.post();
        }
        batch.commit();
    }
    // Every free byte is taken, so the migration's first write has no room.
    disk.fill();
    try {
        MigracjaKodowZUS(t.Bazad);
        ADD_FAILURE() << "the migration wrote to a full disk";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Nie zmieniono kod\u00f3w operacji sk\u0142adek ZUS: brak miejsca na dysku.");
    }
    int zmienione = 0;
    t.Bazad.scan(1, [&](const db::Row& r) {
        zmienione += r.asInt("SO") != 43;
        return true;
    });
    EXPECT_EQ(zmienione, 0);
    EXPECT_EQ(t.Bazad.recordCount(), 300);
    // After the failure, the table's controls are enabled again and serial work is off.
    EXPECT_FALSE(t.Bazad.controlsDisabled());
    EXPECT_FALSE(app().PracaSeryjna);
}

// A program folder the lock file cannot be made in is named for what it is,
// never taken for a second running copy.
TEST(Startup, ReadOnlyOrFullProgramFolderIsNamedAsSuch)
{
    {
        // A read-only mount stands in for a read-only folder; permission bits do not stop root.
        SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << "no right to mount a small file system";
        ASSERT_TRUE(disk.makeReadOnly());
        const auto b = ZablokujFolderProgramu(disk.path());
        EXPECT_FALSE(b.plik);
        EXPECT_NE(b.komunikat.find("jest tylko do odczytu"), std::string::npos) << b.komunikat;
    }
    {
        SmallDisk disk(64 * 1024);
        // The first block already mounted, so mounting is allowed here; a failure now is an error,
        // not a skip.
        ASSERT_TRUE(disk.mounted());
        // A 64 KiB disk filled to the last byte leaves no room for the lock file.
        disk.fill();
        const auto b = ZablokujFolderProgramu(disk.path());
        EXPECT_FALSE(b.plik);
        EXPECT_NE(b.komunikat.find("Brak miejsca na dysku"), std::string::npos) << b.komunikat;
    }
}

} // namespace
