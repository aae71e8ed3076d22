#pragma once
// A Qt item model over a Table for the grids: one row per row of the view,
// columns from a list {field, title, width}, rows read lazily through a small
// LRU cache. The table must outlive the model. Qt Core only.
#include "platform/db/table.h"

#include <QAbstractTableModel>
#include <QString>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

struct Column
{
    std::string field;
    QString title;
    int width = 64; // pixels
};

class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TableModel(Table& table, QObject* parent = nullptr);
    ~TableModel() override;

    Table& table() const { return m_table; }

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return m_columns; }
    // Column `column` shows a check box: ticked when the field holds
    // `checked`; toggling stores `checked` or `unchecked`. -1 for none.
    void setCheckColumn(int column, std::string checked = "T", std::string unchecked = "N");
    int checkColumn() const { return m_checkColumn; }
    // Lets setData() edit fields (in-grid editing); off by default.
    void setEditable(bool on) { m_editable = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Check column: moves the cursor to the row, edits, stores the mark, posts.
    // Editable columns: moves the cursor, edits, sets the text (no post; moving
    // to another row posts, as in the grids).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Cursor <-> grid row (0-based); -1 when the table has no current row.
    // While a row is inserted the grid shows it at its place, and it is current.
    int currentRow() const;
    bool setCurrentRow(int row);
    Bookmark bookmarkAt(int row) const;
    int rowOfBookmark(Bookmark b) const; // -1 when not in view
    // The row's values, through the cache.
    const Row& rowAt(int row) const;

signals:
    // The table's cursor moved (or the view was rebuilt); the grid follows.
    void currentRowChanged(int row);

private:
    void resetView();
    void rowChanged(int row);
    void cursorMoved();
    int recNoOfRow(int row) const; // 0 for the inserted row

    Table& m_table;
    std::vector<Column> m_columns;
    std::vector<int> m_fieldOfColumn;
    int m_checkColumn = -1;
    std::string m_checked = "T";
    std::string m_unchecked = "N";
    bool m_editable = false;
    int m_lastCurrent = -1;
    // Counts as of the last reset: a suspended table changes under the grid
    // without telling it, and the grid must not see rows come and go unannounced.
    int m_rowCount = 0;
    int m_insertRow = -1;

    // LRU of rows by view position (1-based recNo).
    static constexpr size_t kCacheSize = 512;
    mutable std::list<Row> m_lru;
    mutable std::unordered_map<int, std::list<Row>::iterator> m_cache;

    Subscription m_viewSub;
    Subscription m_rowSub;
    Subscription m_dataSub;
    Subscription m_stateSub;
};

} // namespace db
