/*
 * Tests a check-box grid in three layers. First come the static rules: IsValueChecked matches a
 * cell text against a semicolon list of values, ignoring case, and ShowsTicked looks only at the
 * first character. Next, a fixture binds a three-column grid to an accounts table and drives it
 * with mouse clicks and keys, reading results back through the grid's model and the table's
 * cursor. Last, the cell painter: KolorKomorki and KolorTColor are checked directly, then against
 * pixels grabbed from the shown grid.
 */
#include "windows/register/check_db_grid.h"

#include <QTest>

#include "core/bulk_fixture.h"

#include <gtest/gtest.h>

using bulktest::Folder;

namespace {

// One case: the list of checked values, the cell text, and the expected answer; name becomes the
// generated test name.
struct Sprawdz
{
    const char* name;
    const char* lista;
    const char* tekst;
    bool zaznaczone;
};

class IsValueCheckedTest : public ::testing::TestWithParam<Sprawdz>
{
};

TEST_P(IsValueCheckedTest, AnyListedValueIgnoringCase)
{
    // Whole list entries are matched, not prefixes: with "T;Y" the text "TY" is not checked, and
    // an empty text never matches.
    EXPECT_EQ(TCheckDBGrid::IsValueChecked(GetParam().lista, GetParam().tekst), GetParam().zaznaczone);
}

// The name lambda turns each case's name into the test name, so every name here must stay a valid
// identifier and unique.
INSTANTIATE_TEST_SUITE_P(CheckDBGrid, IsValueCheckedTest,
                         ::testing::Values(Sprawdz{"exact", "T", "T", true}, Sprawdz{"lowerCase", "T", "t", true},
                                           Sprawdz{"other", "T", "N", false}, Sprawdz{"empty", "T", "", false},
                                           Sprawdz{"secondOfTwo", "T;Y", "y", true},
                                           Sprawdz{"firstOfTwo", "T;Y", "T", true},
                                           Sprawdz{"notAPrefix", "T;Y", "TY", false},
                                           Sprawdz{"polishLetter", "\xA3;X", "\xB3", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Any text starting with T or Y in either case is drawn ticked; a leading blank, a digit or an
// empty string is not.
TEST(CheckDBGrid, DrawnTickedByFirstCharacter)
{
    for (const char* t : {"T", "t", "Y", "y", "Tak", "yes"})
        EXPECT_TRUE(TCheckDBGrid::ShowsTicked(t)) << t;
    for (const char* t : {"N", "", "F", " T", "1"})
        EXPECT_FALSE(TCheckDBGrid::ShowsTicked(t)) << t;
}

// The own-accounts table in a check grid, as the settings window shows it.
class CheckGrid : public ::testing::Test
{
protected:
    // The tests below click rows up to index 3, so the folder's accounts plus the one added here
    // must give at least four records.
    CheckGrid()
        : f(0)
    {
        f.dodajRachunek("Czwarty");
        // Puts the table cursor on the first record before the grid is bound to it.
        r().first();
        // Column "Zapis", titled "Z" and 20 pixels wide, is a check column that stores T when
        // ticked and N when not.
        TCheckColumn z("Zapis", QStringLiteral("Z"), 20);
        z.Check = true;
        z.ValueChecked = "T";
        z.ValueUnchecked = "N";
        TCheckColumn opis("Opis", QStringLiteral("Opis"), 200);
        // A check column marked read-only with no values set; the tests expect clicks on it to
        // change nothing.
        TCheckColumn ro("PA", QStringLiteral("PA"), 40);
        ro.Check = true;
        ro.ReadOnly = true;
        // Columns are set before the table is bound.
        grid.setColumns({z, opis, ro});
        grid.setTable(&r());
        grid.resize(400, 200);
        grid.show();
        // Waits until the grid is exposed, so that visualRect and the simulated clicks land on
        // painted cells.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Unbinds the table in the destructor body, while the folder that owns it is still alive.
    ~CheckGrid() override { grid.setTable(nullptr); }

    db::Table& r() { return f.t->Rachunki; }
    // visualRect gives viewport coordinates, so the click goes to the viewport at the cell's
    // centre.
    void kliknij(int row, int column)
    {
        const QModelIndex i = grid.model()->index(row, column);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(i).center());
    }
    // Reads through the grid's model rather than the table cursor, so it shows what the grid
    // itself holds for that row.
    std::string zapis(int row) { return grid.tableModel()->rowAt(row).asString("Zapis"); }
    // Grid rows count from 0 and record numbers from 1, so row 1 is record 2. The edit is posted,
    // leaving the table in Browse.
    void ustaw(int row, const char* pole, const std::string& v)
    {
        ASSERT_TRUE(r().moveToRecNo(row + 1));
        r().edit();
        r().field(pole).setAsString(v);
        r().post();
    }

    Folder f;
    TCheckDBGrid grid;
};

// N becomes T, and the check state shows at once; a second click gives N again, and the table ends
// in Browse, so every toggle is posted.
TEST_F(CheckGrid, AClickStoresTheOtherValueAndShowsItAtOnce)
{
    ustaw(1, "Zapis", "N");
    kliknij(1, 0);
    EXPECT_EQ(zapis(1), "T");
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    kliknij(1, 0);
    EXPECT_EQ(zapis(1), "N");
    EXPECT_EQ(r().state(), db::State::Browse);
}

// The click both toggles T to N and makes the cell current, so Space then toggles that same cell
// back to T.
TEST_F(CheckGrid, SpaceInACheckColumnToggles)
{
    ustaw(2, "Zapis", "T");
    kliknij(2, 0);
    EXPECT_EQ(zapis(2), "N");
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(zapis(2), "T");
}

// "y" matches the second checked entry ignoring case, so the click stores the first unchecked
// entry, N.
TEST_F(CheckGrid, ASecondListedValueTogglesToTheFirstUncheckedValue)
{
    auto cols = grid.columns();
    cols[0].ValueChecked = "T;Y";
    cols[0].ValueUnchecked = "N;F";
    grid.setColumns(cols);
    ustaw(0, "Zapis", "y");
    kliknij(0, 0);
    EXPECT_EQ(zapis(0), "N");
}

// Q is in neither list, so it counts as unchecked and the click stores the first checked entry, T.
TEST_F(CheckGrid, AnUnlistedValueTogglesToTheFirstCheckedValue)
{
    auto cols = grid.columns();
    cols[0].ValueChecked = "T;Y";
    grid.setColumns(cols);
    ustaw(0, "Zapis", "Q");
    kliknij(0, 0);
    EXPECT_EQ(zapis(0), "T");
}

// The last click leaves the current cell in the plain text column, so Space there must not toggle
// Zapis in the same row.
TEST_F(CheckGrid, AReadOnlyColumnIgnoresClicksAndOtherColumnsDoNotToggle)
{
    ustaw(0, "PA", "N");
    ustaw(0, "Zapis", "N");
    kliknij(0, 2);
    kliknij(0, 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.tableModel()->rowAt(0).asString("PA"), "N");
    EXPECT_EQ(zapis(0), "N");
}

// With toggling handed over, the click and the Space each emit checkToggleRequested once, making
// 2, and the stored value stays N.
TEST_F(CheckGrid, TheOwnerCanTakeTheTogglingOver)
{
    grid.setToggleOnInput(false);
    int zadania = 0;
    QObject::connect(&grid, &TCheckDBGrid::checkToggleRequested, [&] { ++zadania; });
    ustaw(0, "Zapis", "N");
    kliknij(0, 0);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(zadania, 2);
    EXPECT_EQ(zapis(0), "N");
}

// Down pressed twice on the last row must neither append a record nor leave the table in Insert.
TEST_F(CheckGrid, DownOnTheLastRowAddsNoRow)
{
    const int przed = r().recordCount();
    kliknij(przed - 1, 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(r().recordCount(), przed);
    EXPECT_EQ(grid.model()->rowCount(), przed);
    EXPECT_EQ(r().state(), db::State::Browse);
}

// Row 2 is record 3. Moving the cursor back to the first record moves the grid's current row to 0
// and keeps column 1.
TEST_F(CheckGrid, TheCursorFollowsTheGridAndTheGridTheCursor)
{
    kliknij(2, 1);
    EXPECT_EQ(r().recNo(), 3);
    r().first();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.currentIndex().column(), 1);
}

// Rows 1 and 3 are selected by click and Ctrl+click; after the table refreshes, the same rows must
// still be selected.
TEST_F(CheckGrid, SelectedRowsSurviveARebuiltView)
{
    kliknij(1, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid.visualRect(grid.model()->index(3, 1)).center());
    const auto wybrane = grid.SelectedRows();
    ASSERT_EQ(wybrane.size(), 2u);
    r().refresh();
    EXPECT_EQ(grid.SelectedRows(), wybrane);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(3, {}));
}

// ---- the cell painter ----

struct Kolor
{
    const char* name;
    // The four flags of StanKomorki, in the order its aggregate initialiser takes them.
    StanKomorki stan;
    int recNo;
    // Expected background in blue-green-red order, converted with KolorTColor before the compare.
    unsigned tlo;
    bool czarny;
};

class KolorKomorkiTest : public ::testing::TestWithParam<Kolor>
{
};

TEST_P(KolorKomorkiTest, BackgroundByRecordNumberAndState)
{
    const KoloryKomorki k = KolorKomorki(GetParam().stan, GetParam().recNo);
    EXPECT_EQ(k.tlo, KolorTColor(GetParam().tlo));
    EXPECT_EQ(k.czarnyTekst, GetParam().czarny);
}

// Record 1 is grey and record 2 white. With the first and second flags set the cell is red with
// white text; with only the second it stays the plain odd grey. The third and fourth flags give
// red with black text, and the third alone leaves record 4 white.
INSTANTIATE_TEST_SUITE_P(
    CellPainter, KolorKomorkiTest,
    ::testing::Values(Kolor{"oddGrey", {true, false, false, true}, 1, 0xF0F0F0, true},
                      Kolor{"evenWhite", {true, false, false, true}, 2, 0xFFFFFF, true},
                      Kolor{"selectedRowRed", {true, true, false, false}, 2, 0x2C1AE3, false},
                      Kolor{"selectedRowOfSingleSelectGridNotRed", {false, true, false, false}, 3, 0xF0F0F0, true},
                      Kolor{"focusedCellRed", {true, false, true, true}, 3, 0x2C1AE3, true},
                      Kolor{"focusedCellWithoutFocus", {true, false, true, false}, 4, 0xFFFFFF, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The lowest byte is red: 0x2C1AE3 gives red E3, green 1A, blue 2C.
TEST(CellPainter, ColoursComeFromTheOldBlueGreenRedOrder)
{
    EXPECT_EQ(KolorTColor(0x2C1AE3), QColor(0xE3, 0x1A, 0x2C));
    EXPECT_EQ(KolorTColor(0xECCCB3), QColor(0xB3, 0xCC, 0xEC));
}

TEST_F(CheckGrid, PaintedRowsAlternateAndSelectedRowsAreRed)
{
    kliknij(1, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid.visualRect(grid.model()->index(3, 1)).center());
    // Without focus the current cell is not painted red, so only the selection and the record
    // number decide the colours.
    grid.clearFocus();
    const QImage img = grid.viewport()->grab().toImage();
    // Samples 3 pixels in from the right edge and 2 below the top, away from the text drawn from
    // the left.
    auto tlo = [&](int row) {
        const QRect rect = grid.visualRect(grid.model()->index(row, 1));
        return QColor(img.pixel(rect.right() - 3, rect.top() + 2));
    };
    // Rows 0 and 2 are records 1 and 3, both odd, so both are grey; the selected rows 1 and 3 are
    // red.
    EXPECT_EQ(tlo(0), KolorTColor(0xF0F0F0));
    EXPECT_EQ(tlo(2), KolorTColor(0xF0F0F0));
    EXPECT_EQ(tlo(1), KolorTColor(0x2C1AE3));
    EXPECT_EQ(tlo(3), KolorTColor(0x2C1AE3));
}

// The window must be active and the grid focused, because the current cell turns red only in a
// focused grid.
TEST_F(CheckGrid, OnlyTheCurrentCellOfAFocusedGridIsRedWhenItsRowIsNotSelected)
{
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    kliknij(1, 1);
    // Ctrl+click takes the row out of the selection; the cell stays current.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid.visualRect(grid.model()->index(1, 1)).center());
    ASSERT_TRUE(grid.hasFocus());
    ASSERT_FALSE(grid.selectionModel()->isRowSelected(1, {}));
    ASSERT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    const QImage img = grid.viewport()->grab().toImage();
    auto tlo = [&](int row, int column) {
        const QRect rect = grid.visualRect(grid.model()->index(row, column));
        return QColor(img.pixel(rect.right() - 8, rect.center().y())); // inside the focus frame
    };
    // Red under the style's focus frame, which may tint it.
    const QColor wybrana = tlo(1, 1);
    // A threshold instead of an exact colour, because the style's focus frame may tint the cell.
    EXPECT_GT(wybrana.red(), 180);
    EXPECT_LT(wybrana.green(), 80);
    // Row 1 column 2 is in the same unselected record but is not the current cell, so it keeps
    // record 2's white.
    EXPECT_EQ(tlo(1, 2), KolorTColor(0xFFFFFF)); // record 2: white
    EXPECT_EQ(tlo(0, 1), KolorTColor(0xF0F0F0));
}

} // namespace
