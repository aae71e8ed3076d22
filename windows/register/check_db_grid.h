#pragma once
// A grid over a db::Table whose check columns show a field as a check box
// ("T"/"N" for the export mark). A click or Space in a check column toggles
// the field and stores the row at once, unless the owner takes the toggling
// over (setToggleOnInput(false)), then it is only asked for. Selected rows
// are kept as bookmarks, so they survive the view being rebuilt.
#include "platform/db/table_model.h"
#include "windows/register/cell_painter.h"

#include <QTableView>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TCheckColumn
{
public:
    TCheckColumn() = default;
    TCheckColumn(std::string field, QString title, int width)
        : FieldName(std::move(field))
        , Title(std::move(title))
        , Width(width)
    {
    }
    // A check column storing `checked` and `unchecked`.
    TCheckColumn(std::string field, QString title, int width, std::string checked, std::string unchecked)
        : FieldName(std::move(field))
        , Title(std::move(title))
        , Width(width)
        , Check(true)
        , ValueChecked(std::move(checked))
        , ValueUnchecked(std::move(unchecked))
    {
    }

    std::string FieldName;
    QString Title;
    int Width = 64;
    bool ReadOnly = false;
    // Check column: the field shows as a check box.
    bool Check = false;
    // One value, or several joined by ";", meaning ticked.
    std::string ValueChecked = "T";
    // Its first value is written when a ticked field is unticked.
    std::string ValueUnchecked = "F";
};

class TCheckDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TCheckDBGrid(QWidget* parent = nullptr);
    ~TCheckDBGrid() override;

    // Shows `table` (which must outlive the grid, or be detached with
    // nullptr first) with the columns set so far.
    void setTable(db::Table* table);
    db::Table* table() const { return m_table; }
    db::TableModel* tableModel() const { return m_model.get(); }

    void setColumns(std::vector<TCheckColumn> columns);
    const std::vector<TCheckColumn>& columns() const { return m_columns; }
    int columnOfField(const std::string& field) const; // -1 when none

    // The grid never appends a row by itself; kept for the owners' settings.
    bool AllowAppend = false;
    void setToggleOnInput(bool on) { m_toggleOnInput = on; }
    bool toggleOnInput() const { return m_toggleOnInput; }

    // True when `text` equals one of the ";"-separated `values`, ignoring case.
    static bool IsValueChecked(const std::string& values, const std::string& text);
    // A check box shows ticked when the text starts with T, t, Y or y.
    static bool ShowsTicked(const std::string& text);
    // Whether the check box of a check column's cell shows ticked; the row
    // being edited or inserted shows its buffer.
    bool isTicked(const QModelIndex& index) const;
    // Toggles the field of the current check column of the current row and
    // posts it; nothing in another or a read-only column. Errors propagate.
    void ToggleCheck();

    // The selected rows as bookmarks, in view order; their count.
    std::vector<db::Bookmark> SelectedRows() const;
    int SelectedCount() const { return static_cast<int>(m_selected.size()); }
    bool isBookmarkSelected(db::Bookmark b) const { return m_selected.count(b) != 0; }
    // Selects (or deselects) every row of the view.
    void selectAllRows(bool select);
    void clearSelectedRows();

    // The current column (the grid's selected field).
    int selectedColumn() const;
    void setSelectedColumn(int column);
    // Scrolls back to the mark column.
    void showFirstColumn();

signals:
    // A click or Space in a check column while toggleOnInput() is off.
    void checkToggleRequested();
    // A toggle, or the save of the row left, failed: the Polish sentence to show.
    void toggleFailed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool isCheckColumn(int column) const;
    void toggleFromInput();
    void trackSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void restoreSelection();
    void followCursor(int row);
    // Back to the table's row after a move the table refused.
    void backToCursor();
    void applyColumns();

    db::Table* m_table = nullptr;
    std::unique_ptr<db::TableModel> m_model;
    std::vector<TCheckColumn> m_columns;
    std::unordered_set<db::Bookmark> m_selected;
    bool m_toggleOnInput = true;
    bool m_restoring = false;
    bool m_following = false;
};

// Paints the cells of a TCheckDBGrid: RysujKomorke, then the check boxes.
class TCheckDBGridDelegate : public TRysujKomorkeDelegate
{
    Q_OBJECT
public:
    explicit TCheckDBGridDelegate(TCheckDBGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The grid toggles by itself; the default check-box click handling is off.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TCheckDBGrid* m_checkGrid;
};
