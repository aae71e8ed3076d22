/*
 * Implements TCheckDBGrid, a QTableView over a db::TableModel that it builds on a caller's
 * db::Table, and the delegate that paints its check boxes. TCheckColumn descriptions become model
 * columns, and the first column flagged Check is handed to the model with its first ticked and
 * unticked values. A click or Space in a check column either toggles and posts the field or emits
 * checkToggleRequested. The grid cursor and the table cursor follow each other: currentChanged
 * moves the table, followCursor and backToCursor move the grid, and m_following stops the echo.
 * The selection is mirrored into a set of bookmarks by trackSelection and reapplied as row ranges
 * after each reset by restoreSelection, with m_restoring muting the tracker meanwhile.
 */
#include "windows/register/check_db_grid.h"

#include "core/brumo_tools.h"
#include "windows/table_errors.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {
// Gives the text before the first ';', or the whole text when there is none. For example, "T;Y"
// gives "T".
std::string firstValue(const std::string& values)
{
    return values.substr(0, values.find(';'));
}

// Ranges of consecutive rows, for selecting many rows at once.
QItemSelection rangesOf(const QAbstractItemModel* model, std::vector<int> rows)
{
    // Example: rows {5,2,3,7} sort to 2,3,5,7 and give the ranges 2–3, 5 and 7, each spanning
    // every column. The <= test also merges duplicates, so {4,4,5} gives the single range 4–5. No
    // rows give an empty selection.
    QItemSelection sel;
    std::sort(rows.begin(), rows.end());
    const int last = model->columnCount() - 1;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
        sel.select(model->index(rows[i], 0), model->index(rows[j], last));
        i = j + 1;
    }
    return sel;
}
} // namespace

TCheckDBGrid::TCheckDBGrid(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt's own editing is off, so check cells change only through toggleFromInput.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TCheckDBGridDelegate(this));
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setWordWrap(false);
}

TCheckDBGrid::~TCheckDBGrid()
{
    // The model is detached before the unique_ptr destroys it, so the view never points at a
    // deleted model while it tears down.
    setModel(nullptr);
}

void TCheckDBGrid::setTable(db::Table* table)
{
    // The old model leaves the view before it is destroyed. The bookmark set is emptied because
    // its keys belong to the old table.
    if (m_model) {
        setModel(nullptr);
        m_model.reset();
    }
    m_selected.clear();
    m_table = table;
    if (!table)
        return;
    // The grid owns the model; the table stays the caller's.
    m_model = std::make_unique<db::TableModel>(*table);
    setModel(m_model.get());
    applyColumns();
    // Each setModel brings a new selection model, so this connection is made again for every
    // table.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TCheckDBGrid::trackSelection);
    // A new view (filter, sort) starts at the mark column.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] {
        // The selection is restored first. followCursor then moves the current cell with NoUpdate
        // and leaves that selection as it is.
        restoreSelection();
        followCursor(m_model->currentRow());
        showFirstColumn();
    });
    connect(m_model.get(), &db::TableModel::currentRowChanged, this, &TCheckDBGrid::followCursor);
    followCursor(m_model->currentRow());
    showFirstColumn();
}

void TCheckDBGrid::setColumns(std::vector<TCheckColumn> columns)
{
    m_columns = std::move(columns);
    applyColumns();
}

void TCheckDBGrid::applyColumns()
{
    if (!m_model)
        return;
    std::vector<db::Column> cols;
    // Only the first column flagged Check goes to the model. isCheckColumn, painting and toggling
    // still treat every flagged column as a check column.
    int check = -1;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const auto& c = m_columns[i];
        cols.push_back({c.FieldName, c.Title, c.Width});
        if (c.Check && check < 0)
            check = static_cast<int>(i);
    }
    m_model->setColumns(std::move(cols));
    if (check >= 0) {
        const auto& c = m_columns[static_cast<size_t>(check)];
        // The model gets only the first value of each list. For example, ValueChecked "T;Y" passes
        // "T".
        m_model->setCheckColumn(check, firstValue(c.ValueChecked), firstValue(c.ValueUnchecked));
    } else {
        m_model->setCheckColumn(-1);
    }
    // Header sections are sized only after the model has its columns, because a section exists
    // only once its column does.
    for (size_t i = 0; i < m_columns.size(); ++i)
        horizontalHeader()->resizeSection(static_cast<int>(i), m_columns[i].Width);
    restoreSelection();
    followCursor(m_model->currentRow());
}

int TCheckDBGrid::columnOfField(const std::string& field) const
{
    // Both sides go through DuzeLitery, so the match ignores case. The first match wins.
    const std::string wanted = DuzeLitery(field);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (DuzeLitery(m_columns[i].FieldName) == wanted)
            return static_cast<int>(i);
    return -1;
}

bool TCheckDBGrid::IsValueChecked(const std::string& values, const std::string& text)
{
    // Trace: values "T;Y" and text "y" give segment "T", no match, then start=2, and segment "Y"
    // matches, so the result is true. Empty segments, from ";;" or empty values, match only an
    // empty text.
    const std::string wanted = DuzeLitery(text);
    size_t start = 0;
    for (;;) {
        const size_t end = values.find(';', start);
        if (DuzeLitery(values.substr(start, end == std::string::npos ? std::string::npos : end - start)) == wanted)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool TCheckDBGrid::ShowsTicked(const std::string& text)
{
    // Only the first character counts, and no ValueChecked list is consulted. So "Tak" and "yes"
    // show ticked, while "N", "F" and an empty text do not.
    return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

bool TCheckDBGrid::isCheckColumn(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columns.size()) && m_columns[static_cast<size_t>(column)].Check;
}

void TCheckDBGrid::ToggleCheck()
{
    const QModelIndex cur = currentIndex();
    if (!m_table || !m_model || !cur.isValid() || !isCheckColumn(cur.column()))
        return;
    const TCheckColumn& c = m_columns[static_cast<size_t>(cur.column())];
    // The table is moved to the grid's current row first. A false return stops the toggle before
    // any edit begins.
    if (c.ReadOnly || !m_model->setCurrentRow(cur.row()))
        return;
    // edit() comes before the field is read, so the compare and the write both use the current
    // row's edit buffer.
    m_table->edit();
    try {
        db::Field f = m_table->field(c.FieldName);
        // Example: ValueChecked "T;Y", ValueUnchecked "F". A field holding "y" becomes "F", and
        // "F" becomes "T". Any value outside the ticked list, an empty one included, becomes the
        // first ticked value.
        f.setAsString(IsValueChecked(c.ValueChecked, f.asString()) ? firstValue(c.ValueUnchecked)
                                                                   : firstValue(c.ValueChecked));
        m_table->post();
    } catch (...) {
        // The edit begun here is cancelled unless the table is already back in Browse, and the
        // exception goes on to the caller.
        if (m_table->state() != db::State::Browse)
            m_table->cancel();
        throw;
    }
}

void TCheckDBGrid::toggleFromInput()
{
    // When the owner takes the toggling over, only the signal goes out and nothing is written.
    if (!m_toggleOnInput) {
        emit checkToggleRequested();
        return;
    }
    try {
        ToggleCheck();
    } catch (const std::exception& e) {
        // Errors derived from std::exception become a toggleFailed message with a Polish prefix
        // instead of leaving the event handler.
        emit toggleFailed(TekstBleduTabeli("Nie zmieniono pozycji", e));
    }
}

void TCheckDBGrid::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key first, so Space acts on the current cell as it stands after
    // any move.
    QTableView::keyPressEvent(event);
    // An owner that takes the toggling over gets one request per keystroke.
    if (event->key() == Qt::Key_Space && isCheckColumn(currentIndex().column())
        && !(event->isAutoRepeat() && !m_toggleOnInput))
        toggleFromInput();
}

void TCheckDBGrid::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    // The test runs after the base class has handled the press. A press with another button, or
    // outside a check column, only moves the cursor.
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && idx.isValid() && isCheckColumn(idx.column())
        && currentIndex().row() == idx.row())
        toggleFromInput();
}

void TCheckDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click on a check box is one more click.
    const QModelIndex idx = indexAt(event->position().toPoint());
    // In a check column the double click goes back through mousePressEvent and toggles again.
    // Elsewhere the default double-click handling runs.
    if (idx.isValid() && isCheckColumn(idx.column())) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TCheckDBGrid::keyboardSearch(const QString&)
{
    // Typing in the grid does not jump between rows.
}

void TCheckDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moves the grid makes itself while following the table, and moves onto the row the table
    // already holds, do not move the table.
    if (m_following || !m_model || !current.isValid() || current.row() == m_model->currentRow())
        return;
    try {
        // Moving the table can store the row being left, which is why this call can throw.
        m_model->setCurrentRow(current.row());
    } catch (const std::exception& e) {
        emit toggleFailed(TekstBleduTabeli(CoSieNieStalo(m_model->table(), "Nie odczytano pozycji"), e));
        // The table stayed on its row (one the file would not store): the
        // grid goes back to it once the click or key that moved it is done.
        QTimer::singleShot(0, this, &TCheckDBGrid::backToCursor);
    }
}

void TCheckDBGrid::backToCursor()
{
    if (!m_model)
        return;
    const int row = m_model->currentRow();
    // If the table has no valid row, for example on an empty view, the grid stays where it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex cur = currentIndex();
    // m_following stops currentChanged from sending this move back to the table.
    m_following = true;
    // A single selection is the current row: it comes back with it.
    const auto how = selectionMode() == QAbstractItemView::SingleSelection
        ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
        : QItemSelectionModel::NoUpdate;
    // The column the user was in is kept, or column 0 when there is no current cell.
    selectionModel()->setCurrentIndex(m_model->index(row, cur.isValid() ? cur.column() : 0), how);
    m_following = false;
}

void TCheckDBGrid::followCursor(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex cur = currentIndex();
    // When the grid is already on that row, nothing changes, so the column and the scroll position
    // are kept.
    if (cur.isValid() && cur.row() == row)
        return;
    // With no column chosen yet, the first one that takes typing: what is
    // typed at once into a new row goes into its first field, not the next.
    int column = cur.isValid() ? cur.column() : 0;
    // Example: with columns [check, check, name] and no current cell, column 2 is chosen. If every
    // column is a check column, the loop stops at the last one.
    if (!cur.isValid())
        while (column + 1 < m_model->columnCount() && isCheckColumn(column))
            ++column;
    m_following = true;
    // NoUpdate moves the current cell without touching the selection, which is the user's and is
    // mirrored in m_selected.
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    // Only up and down: scrolling to the current column before the grid has
    // its width would hide the mark column.
    const int poziomo = horizontalScrollBar()->value();
    scrollTo(currentIndex());
    horizontalScrollBar()->setValue(poziomo);
    m_following = false;
}

void TCheckDBGrid::showFirstColumn()
{
    horizontalScrollBar()->setValue(0);
}

int TCheckDBGrid::selectedColumn() const
{
    // Returns -1 when the grid has no current cell.
    return currentIndex().column();
}

void TCheckDBGrid::setSelectedColumn(int column)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    const int row = m_model->currentRow();
    // Without a current table row, for example in an empty view, nothing moves.
    if (row < 0)
        return;
    m_following = true;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    // The mark column stays in sight unless the column cannot show beside it.
    showFirstColumn();
    // After scrolling fully left, the grid scrolls to the column only when its right edge lies
    // past the viewport. Otherwise it brings just the row into view through column 0.
    if (columnViewportPosition(column) + columnWidth(column) > viewport()->width())
        scrollTo(currentIndex());
    else
        scrollTo(m_model->index(row, 0));
    m_following = false;
}

void TCheckDBGrid::trackSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    // m_restoring mutes the echo of restoreSelection's own select call. Without a model or a table
    // there is nothing to record.
    if (m_restoring || !m_model || !m_table)
        return;
    // An empty selection empties the whole set at once instead of walking the deselected ranges.
    if (!selectionModel()->hasSelection()) {
        m_selected.clear();
        return;
    }
    // Keys of rows top..bottom; long ranges are read in one sequential pass.
    auto each = [this](const QItemSelectionRange& r, auto fn) {
        // Ranges under 64 rows take their bookmarks from the model one row at a time. Longer ones
        // use one table scan from record number top+1, since records count from 1 and rows from 0.
        // Example: rows 100–299 scan from record 101 and stop at record 301.
        if (r.bottom() - r.top() < 64) {
            for (int row = r.top(); row <= r.bottom(); ++row)
                fn(m_model->bookmarkAt(row));
            return;
        }
        m_table->scan(r.top() + 1, [&](const db::Row& row) {
            if (row.recNo() > r.bottom() + 1)
                return false;
            fn(row.key());
            return true;
        });
    };
    // Deselected ranges are handled before selected ones, so a row in both ends up selected.
    for (const auto& r : deselected)
        each(r, [this](db::Bookmark b) { m_selected.erase(b); });
    for (const auto& r : selected)
        each(r, [this](db::Bookmark b) {
            // Rows without a bookmark are not recorded.
            if (b)
                m_selected.insert(b);
        });
}

void TCheckDBGrid::restoreSelection()
{
    if (!m_model || !m_table)
        return;
    std::vector<int> rows;
    for (auto it = m_selected.begin(); it != m_selected.end();) {
        // A positive record number means the key is in the current view, and its row is that
        // number minus 1.
        const int recNo = m_table->recNoOf(*it);
        if (recNo > 0) {
            rows.push_back(recNo - 1);
            ++it;
        } else {
            it = m_selected.erase(it); // no longer in view
        }
    }
    m_restoring = true;
    // ClearAndSelect replaces whatever the view selected. Because m_restoring is set, the tracker
    // does not rewrite the set from it.
    selectionModel()->select(rangesOf(m_model.get(), std::move(rows)), QItemSelectionModel::ClearAndSelect);
    m_restoring = false;
}

std::vector<db::Bookmark> TCheckDBGrid::SelectedRows() const
{
    // Pairs are sorted by record number to give view order. Bookmarks that are out of the view are
    // left out of the list but stay in the set.
    std::vector<std::pair<int, db::Bookmark>> rows;
    if (m_table)
        for (db::Bookmark b : m_selected)
            if (const int recNo = m_table->recNoOf(b); recNo > 0)
                rows.emplace_back(recNo, b);
    std::sort(rows.begin(), rows.end());
    std::vector<db::Bookmark> keys;
    keys.reserve(rows.size());
    for (const auto& r : rows)
        keys.push_back(r.second);
    return keys;
}

void TCheckDBGrid::selectAllRows(bool select)
{
    // selectAll goes through selectionChanged, so trackSelection fills the set, using the scan
    // path for a long view.
    if (select)
        selectAll();
    else
        clearSelectedRows();
}

void TCheckDBGrid::clearSelectedRows()
{
    clearSelection();
    // The set is emptied here as well, so it is empty even when the tracker is muted or has no
    // table.
    m_selected.clear();
}

bool TCheckDBGrid::isTicked(const QModelIndex& index) const
{
    if (!m_model || !m_table || !index.isValid() || !isCheckColumn(index.column()))
        return false;
    const TCheckColumn& c = m_columns[static_cast<size_t>(index.column())];
    std::string text;
    try {
        const db::State s = m_table->state();
        // The row being edited or inserted shows its unsaved buffer. Every other row shows its
        // stored value.
        if ((s == db::State::Edit || s == db::State::Insert) && index.row() == m_model->currentRow())
            text = m_table->field(c.FieldName).asString();
        else
            text = m_model->rowAt(index.row()).asString(c.FieldName);
    } catch (const std::exception&) {
        // A read failure paints an unticked box instead of letting the exception leave paint.
        return false;
    }
    return ShowsTicked(text);
}

// ---- painting ----

TCheckDBGridDelegate::TCheckDBGridDelegate(TCheckDBGrid* grid)
    : TRysujKomorkeDelegate(grid)
    , m_checkGrid(grid)
{
}

void TCheckDBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto& cols = m_checkGrid->columns();
    const db::TableModel* model = m_checkGrid->tableModel();
    // Cells outside a check column, or painted without a model, get the shared cell painter.
    if (!model || index.column() >= static_cast<int>(cols.size()) || !cols[static_cast<size_t>(index.column())].Check) {
        TRysujKomorkeDelegate::paint(painter, option, index);
        return;
    }
    const bool ticked = m_checkGrid->isTicked(index);
    // The background uses the same colour rule as the other cells, with record number row + 1.
    const KoloryKomorki k = KolorKomorki(StanKomorkiSiatki(m_checkGrid, option, index), index.row() + 1);
    painter->fillRect(option.rect, k.tlo);
    QStyleOptionButton box;
    // The box side is at most 13 px and at least 2 px smaller than the cell. Example: a 40×18 cell
    // gets 13, and a 40×10 cell gets 8. The box is centred.
    const int side = std::min({13, option.rect.width() - 2, option.rect.height() - 2});
    box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    m_checkGrid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_checkGrid);
}

bool TCheckDBGridDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&)
{
    // Returning false leaves every event to the view, which does its own toggling.
    return false;
}
