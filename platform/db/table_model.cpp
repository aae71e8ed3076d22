/*
 * Presents a Table's view as a Qt table model for the grids. The constructor subscribes to four
 * table notifications. View resets, closing, and the inserted row appearing, moving or going reset
 * the whole model; row and field notices drop a cached row and repaint it. Grid rows map to the
 * table's 1-based recNo through recNoOfRow, with a row being inserted shown at insertRecNo() - 1.
 * Values come through rowAt from an LRU list indexed by a hash map. m_rowCount and m_insertRow
 * change only at a reset, so the grid never sees rows come and go between resets.
 */
#include "platform/db/table_model.h"

#include "platform/codepage.h"
#include "platform/pl_locale.h"

#include <QSize>

namespace db {

TableModel::TableModel(Table& table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    // The subscriptions are members, so their removals run when the model is destroyed and these
    // lambdas capturing `this` are no longer called.
    m_viewSub = m_table.onViewReset([this] { resetView(); });
    m_rowSub = m_table.onRowChanged([this](int recNo) { rowChanged(recNo - 1); });
    // A field of the current row changed, or the row as a whole: given up
    // (its stored values come back), stored, or another row reached. The
    // cursor's row is shown anew either way.
    m_dataSub = m_table.onDataChanged([this](int field) {
        // A negative field stands for the whole row, as after a post, cancel or new row;
        // cursorMoved signals only when the current grid row differs from the last one signalled.
        if (field < 0)
            cursorMoved();
        if (const int r = currentRow(); r >= 0)
            rowChanged(r);
    });
    // A new row appears in the grid and goes away again with the state.
    m_stateSub = m_table.onStateChanged([this](State s) {
        if (m_table.controlsDisabled() && s != State::Inactive)
            return; // the resume resets the grid once
        // Only closing, or the inserted row appearing, moving or going, resets the model. Browse
        // to Edit leaves both sides -1 and resets nothing; Insert at recNo 3 gives 2 against -1
        // and resets.
        const int insertRow = s == State::Insert ? m_table.insertRecNo() - 1 : -1;
        if (s == State::Inactive || insertRow != m_insertRow)
            resetView();
    });
    resetView();
}

TableModel::~TableModel() = default;

void TableModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_fieldOfColumn.clear();
    for (const auto& c : m_columns)
        m_fieldOfColumn.push_back(findFieldIndex(m_table.fields(), c.field));
    if (m_checkColumn >= static_cast<int>(m_columns.size()))
        m_checkColumn = -1;
    endResetModel();
}

void TableModel::setCheckColumn(int column, std::string checked, std::string unchecked)
{
    m_checkColumn = column;
    m_checked = std::move(checked);
    m_unchecked = std::move(unchecked);
    // Only the cells of the check column are repainted.
    if (rowCount() > 0 && column >= 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

int TableModel::recNoOfRow(int row) const
{
    // With m_insertRow 2, rows 0 and 1 give recNo 1 and 2, row 2 gives 0 for the inserted row, and
    // rows 3 and 4 give 3 and 4.
    if (m_insertRow >= 0 && row >= m_insertRow)
        return row == m_insertRow ? 0 : row;
    return row + 1;
}

const Row& TableModel::rowAt(int row) const
{
    static const Row kEmpty;
    const int recNo = recNoOfRow(row);
    // Both the inserted row (recNo 0) and positions past the table's count get the shared empty
    // Row.
    if (recNo < 1 || recNo > m_table.recordCount())
        return kEmpty;
    if (auto it = m_cache.find(recNo); it != m_cache.end()) {
        // splice moves the hit to the front without copying, and the iterators held in m_cache
        // stay valid.
        m_lru.splice(m_lru.begin(), m_lru, it->second);
        return *it->second;
    }
    m_lru.push_front(m_table.row(recNo));
    m_cache[recNo] = m_lru.begin();
    // The least recently used row at the back is evicted, so at most kCacheSize rows are held; its
    // map key is read back from the row's own recNo().
    if (m_lru.size() > kCacheSize) {
        m_cache.erase(m_lru.back().recNo());
        m_lru.pop_back();
    }
    return m_lru.front();
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int fi = m_fieldOfColumn[static_cast<size_t>(index.column())];
    if (fi < 0)
        return {};
    // The row being edited or inserted shows the buffer, not the stored values.
    const State st = m_table.state();
    // The row under edit shows the buffer, as writes there are not stored until post.
    const bool current = (st == State::Edit || st == State::Insert) && index.row() == currentRow();
    auto value = [&]() -> Value {
        if (current)
            return m_table.bufferValue(fi);
        // A failed read shows an empty cell instead of passing the exception to Qt.
        try {
            const Row& r = rowAt(index.row());
            return fi < r.fieldCount() ? r.value(fi) : Value();
        } catch (const Error&) {
            return {};
        }
    };
    // A check cell answers only CheckStateRole: text equal to m_checked is ticked, any other
    // value, null included, is unticked.
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return valueAsString(value()) == m_checked ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole) {
        const Value v = value();
        // Amounts show as money, like the grids always did: "12,50 zł".
        if (const auto* a = std::get_if<Amount>(&v))
            return cp::q(pl::formatCurrency(*a));
        return cp::q(valueAsString(v));
    }
    if (role == Qt::EditRole)
        return cp::q(valueAsString(value()));
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::DisplayRole)
            return m_columns[static_cast<size_t>(section)].title;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The check column is checkable but never editable, even when editing is on.
    if (index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    else if (m_editable && m_fieldOfColumn[static_cast<size_t>(index.column())] >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const int fi = m_fieldOfColumn[static_cast<size_t>(index.column())];
    if (fi < 0)
        return false;
    if (index.column() == m_checkColumn && role == Qt::CheckStateRole) {
        // A toggle is stored at once: move to the row, edit, set the mark, post.
        if (!setCurrentRow(index.row()))
            return false;
        m_table.edit();
        const bool on = value.toInt() == Qt::Checked;
        m_table.field(fi).setAsString(on ? m_checked : m_unchecked);
        m_table.post();
        return true;
    }
    if (m_editable && role == Qt::EditRole && index.column() != m_checkColumn) {
        // An edit leaves the row unposted; only the one cell is repainted.
        if (index.row() != currentRow() && !setCurrentRow(index.row()))
            return false;
        m_table.edit();
        m_table.field(fi).setAsString(cp::w(value.toString()));
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

int TableModel::currentRow() const
{
    if (!m_table.isOpen())
        return -1;
    if (m_table.state() == State::Insert)
        return m_insertRow;
    if (m_table.isEmpty())
        return -1;
    const int r = m_table.recNo() - 1;
    // Rows at or after the inserted one shift down by one: with m_insertRow 2, recNo 3 gives r 2
    // and grid row 3.
    return (m_insertRow >= 0 && r >= m_insertRow) ? r + 1 : r;
}

bool TableModel::setCurrentRow(int row)
{
    if (row == currentRow())
        return true;
    if (row < 0 || row >= m_rowCount)
        return false;
    const int recNo = recNoOfRow(row);
    // Leaving the inserted row posts or drops it first; the rows then shift back.
    if (m_table.state() == State::Insert)
        return recNo > 0 && m_table.gotoBookmark(m_table.row(recNo).key());
    return m_table.moveToRecNo(recNo);
}

Bookmark TableModel::bookmarkAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return rowAt(row).key();
}

int TableModel::rowOfBookmark(Bookmark b) const
{
    const int recNo = m_table.recNoOf(b);
    if (recNo == 0)
        return -1;
    // The inverse of recNoOfRow: with m_insertRow 2, recNo 3 is grid row 3 and recNo 2 is grid row
    // 1.
    return (m_insertRow >= 0 && recNo - 1 >= m_insertRow) ? recNo : recNo - 1;
}

void TableModel::resetView()
{
    beginResetModel();
    // After a reset a recNo may name another row, so every cached row is dropped.
    m_lru.clear();
    m_cache.clear();
    // The file's fields may have changed with the view (opened, upgraded).
    m_fieldOfColumn.clear();
    for (const auto& c : m_columns)
        m_fieldOfColumn.push_back(findFieldIndex(m_table.fields(), c.field));
    const bool open = m_table.isOpen();
    m_insertRow = open && m_table.state() == State::Insert ? m_table.insertRecNo() - 1 : -1;
    m_rowCount = open ? m_table.recordCount() + (m_insertRow >= 0 ? 1 : 0) : 0;
    endResetModel();
    // The signal comes after endResetModel, so receivers see the new row count.
    cursorMoved();
}

void TableModel::rowChanged(int row)
{
    const int recNo = recNoOfRow(row);
    if (auto it = m_cache.find(recNo); it != m_cache.end()) {
        // The next rowAt for this position reads the row again from the table.
        m_lru.erase(it->second);
        m_cache.erase(it);
    }
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::cursorMoved()
{
    const int r = currentRow();
    if (r != m_lastCurrent) {
        m_lastCurrent = r;
        emit currentRowChanged(r);
    }
}

} // namespace db
