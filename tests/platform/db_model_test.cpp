// The grid model over a table.
#include "db_fixture.h"

#include "platform/codepage.h"
#include "platform/db/table_model.h"

#include <QSignalSpy>
#include <QSize>

using namespace dbtest;

namespace {

// Three rows added as C, A, B, each worth 1250 grosze, with B marked N; under index nazw the grid
// shows A, B, C as rows 0 to 2.
class DbModel : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        t = makeTable();
        for (const char* n : {"C", "A", "B"})
            add(*t, n, n == std::string("B") ? "N" : "T", 1250);
        t->setIndexName("nazw");
        // The cursor is put on the first row before the model is built over the table.
        t->first();
        model = std::make_unique<db::TableModel>(*t);
        // Each column is a field name, a header title and a width in pixels.
        model->setColumns({{"Zapis", QStringLiteral("Z"), 13},
                           {"NA", QStringLiteral("Nazwa"), 150},
                           {"KO", QStringLiteral("Kwota"), 70}});
        // Column 0 (Zapis) is drawn as a check box: A's T shows checked and B's N unchecked.
        model->setCheckColumn(0);
    }

    // The display text of one cell.
    QString text(int row, int col) const { return model->data(model->index(row, col)).toString(); }

    std::unique_ptr<db::Table> t;
    std::unique_ptr<db::TableModel> model;
};

TEST_F(DbModel, ShowsTheViewWithTitlesWidthsAndMarks)
{
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    EXPECT_EQ(model->columns()[2].width, 70);
    // No size hint: a hint of any height collapses the header (the grid sets widths itself).
    EXPECT_FALSE(model->headerData(2, Qt::Horizontal, Qt::SizeHintRole).isValid());
    EXPECT_EQ(text(0, 1), QStringLiteral("A"));
    EXPECT_EQ(text(2, 1), QStringLiteral("C"));
    // 1250 grosze is shown with a decimal comma as "12,50"; only the start of the text is
    // compared.
    EXPECT_TRUE(text(0, 2).startsWith(QStringLiteral("12,50"))) << text(0, 2).toStdString();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    // Until setEditable(true), cells other than the check column cannot be edited.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
}

// The grid is bound before an older file gets its new columns (start-up
// holds the orders, binds the grid, then upgrades the file under the
// splash): a column the file gains shows its values from then on, and the
// columns it had keep theirs.
TEST_F(DbModel, AColumnTheFileGainsLaterShowsItsValues)
{
    // The fixture's table must be closed first, or hold() would be refused as Busy.
    t->close();
    db::Table held(folder(), "bazagl");
    held.hold();
    db::TableModel m(held);
    m.setColumns({{"NA", QStringLiteral("Nazwa"), 150}, {"RF", QStringLiteral("Referencje"), 100}});
    // A table that is only held shows no rows, even through a model that is already bound.
    EXPECT_EQ(m.rowCount(), 0);
    held.open();
    // The column is added after open; a model that already asks for RF shows the stored value from
    // then on.
    held.addColumns({{"RF", db::FieldType::String, 35}});
    ASSERT_EQ(m.rowCount(), 3);
    held.first();
    held.edit();
    held.field("RF").setAsString("FV/1");
    held.post();
    // The grid's current row follows the cursor that first() put on the top row.
    const int r = m.currentRow();
    EXPECT_EQ(m.data(m.index(r, 0)).toString(), QString::fromStdString(held.field("NA").asString()));
    EXPECT_EQ(m.data(m.index(r, 1)).toString(), QStringLiteral("FV/1"));
}

TEST_F(DbModel, TogglingTheCheckStoresTheMarkThroughAPost)
{
    int posts = 0;
    // Counting BeforePost shows that a single toggle stores the mark through exactly one post.
    t->setHandler(db::Event::BeforePost, [&](db::Table&) { ++posts; });
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Row 1 is B with mark N; checking it moves the cursor to B and stores "T".
    ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(t->field("NA").asString(), "B");
    EXPECT_EQ(t->field("Zapis").asString(), "T");
    EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model->currentRow(), 1);
}

TEST_F(DbModel, ViewChangesResetAndRowPostsUpdateInPlace)
{
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Setting the filter and then switching filtering on must give exactly one model reset.
    t->setFilter("Zapis='T'");
    t->setFiltered(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(text(1, 1), QStringLiteral("C"));

    resets.clear();
    t->last();
    t->edit();
    t->field("TO").setAsString("tytul"); // not a sorted or filtered field
    t->post();
    // A post that changes neither the order nor the filter result updates the row in place through
    // dataChanged, with no reset.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_GE(changed.count(), 1);
    // The changed row is 1, C being the last of the two rows that pass the filter.
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 1);

    t->edit();
    // NA is the sort key, so this post moves the row to the top; the model resets and the current
    // row follows it to 0.
    t->field("NA").setAsString("0 first now");
    t->post();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(text(0, 1), QStringLiteral("0 first now"));
    EXPECT_EQ(model->currentRow(), 0);
}

TEST_F(DbModel, SuspendedViewsHoldSignalsBackUntilResumed)
{
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy moved(model.get(), &db::TableModel::currentRowChanged);
    // While controls are disabled, posts and cursor moves send no signals; enableControls then
    // sends one reset for the whole batch of changes.
    t->disableControls();
    for (t->first(); !t->eof(); t->next()) {
        t->edit();
        t->field("NA").setAsString("x" + t->field("NA").asString());
        t->post();
    }
    add(*t, "D");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    t->enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->rowCount(), 4);
    // D sorts before every name that now starts with "x".
    EXPECT_EQ(text(0, 1), QStringLiteral("D"));
}

TEST_F(DbModel, CursorAndGridRowFollowEachOther)
{
    QSignalSpy moved(model.get(), &db::TableModel::currentRowChanged);
    // Moving the cursor one row sends currentRowChanged with the new row number, 1.
    t->next();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 1);
    ASSERT_TRUE(model->setCurrentRow(2));
    EXPECT_EQ(t->field("NA").asString(), "C");
    EXPECT_EQ(model->bookmarkAt(2), t->bookmark());
    EXPECT_EQ(model->rowOfBookmark(t->bookmark()), 2);
    // With three rows, 3 is out of range and the call returns false.
    EXPECT_FALSE(model->setCurrentRow(3));
}

TEST_F(DbModel, InGridEditingPostsWhenTheRowChanges)
{
    model->setEditable(true);
    ASSERT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    // The text "7,5" is parsed into the edit buffer of the amount field, which leaves the table in
    // Edit state.
    ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("7,5"), Qt::EditRole));
    EXPECT_EQ(t->state(), db::State::Edit);
    EXPECT_TRUE(text(0, 2).startsWith(QStringLiteral("7,50"))); // the buffer shows
    // Moving to another row posts the pending edit.
    ASSERT_TRUE(model->setCurrentRow(1));
    EXPECT_EQ(t->state(), db::State::Browse);
    t->first();
    // 7,5 is stored as 750 grosze.
    EXPECT_EQ(t->field("KO").asAmount(), Amount::fromGrosze(750));
}

TEST_F(DbModel, ManyRowsReadCorrectlyThroughTheCache)
{
    // Controls stay disabled and the rows go in one Batch, so 1500 appends commit together and the
    // grid resets only once.
    t->disableControls();
    {
        db::Batch batch(*t);
        for (int i = 0; i < 1500; ++i) {
            char n[16];
            std::snprintf(n, sizeof n, "row%04d", i);
            add(*t, n);
        }
        batch.commit();
    }
    t->enableControls();
    // 1500 new rows plus the fixture's three.
    ASSERT_EQ(model->rowCount(), 1503);
    for (int r : {1499, 0, 700, 1, 1498, 3}) {
        char n[16];
        std::snprintf(n, sizeof n, "row%04d", r);
        // "rowNNNN" sorts after A, B and C, so row NNNN sits at grid row NNNN+3; the reads jump
        // between the end, the start and the middle of the view.
        EXPECT_EQ(text(r + 3, 1).toStdString(), n);
    }
}

} // namespace

namespace {

TEST_F(DbModel, AnInsertedRowShowsAtItsPlaceUntilPostedOrDropped)
{
    model->setEditable(true);
    t->first();
    t->next(); // B
    // insert() puts a blank row before B, so the grid shows four rows and the new row takes row 1
    // while B moves to row 2.
    t->insert();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->currentRow(), 1);
    EXPECT_EQ(text(1, 1), QString());
    EXPECT_EQ(text(2, 1), QStringLiteral("B"));
    ASSERT_TRUE(model->setData(model->index(1, 1), QStringLiteral("AA"), Qt::EditRole));
    EXPECT_EQ(text(1, 1), QStringLiteral("AA"));
    ASSERT_TRUE(model->setCurrentRow(3)); // C: leaving the new row posts it
    EXPECT_EQ(t->state(), db::State::Browse);
    EXPECT_EQ(t->field("NA").asString(), "C");
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(text(1, 1), QStringLiteral("AA"));

    // append() adds its blank row after the last one; cancel() removes it again and puts the grid
    // back on C.
    t->append();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->currentRow(), 4);
    t->cancel();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->currentRow(), 3);
}

} // namespace
