#pragma once
// The shared cell painter of the order, own-account and counterparty grids:
// alternating grey and white rows by record number, selected rows in red.
#include "platform/db/table.h"

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace db {
class TableModel;
}

// A colour of the old $00BBGGRR form.
QColor KolorTColor(unsigned tcolor);

inline constexpr unsigned kKolorZaznaczenia = 0x2C1AE3; // red
inline constexpr unsigned kKolorNieparzysty = 0xF0F0F0;
inline constexpr unsigned kKolorParzysty = 0xFFFFFF;

// What the painter knows about one cell.
struct StanKomorki
{
    bool wieleWierszy = false; // the grid selects several rows
    bool wierszZaznaczony = false; // the row is among the selected rows
    bool komorkaWybrana = false; // the selected or current cell
    bool siatkaMaFokus = false;
    bool znaleziona = false; // the current cell is where a search found its text
};

struct KoloryKomorki
{
    QColor tlo;
    bool czarnyTekst = true; // false: the grid's own selected-text colour
};

// The colours of a cell at 1-based record number `recNo`.
KoloryKomorki KolorKomorki(const StanKomorki& stan, int recNo);

// The state of the cell at `index` of `grid` as the grid shows it now.
StanKomorki StanKomorkiSiatki(QAbstractItemView* grid, const QStyleOptionViewItem& opt, const QModelIndex& index);

// Paints one cell of `grid` through `delegate`'s default painting with the
// colours above; `opt` is already initialised for `index`.
void RysujKomorke(QAbstractItemView* grid, QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index,
                  int recNo, const QStyledItemDelegate* delegate);

// Marks the current cell of `grid` as found by a search (painted as the
// current cell of a focused grid, so the search box may keep the focus);
// the mark goes when the current cell moves.
void OznaczZnaleziona(QAbstractItemView* grid);

// A column width that shows `title` in the header and `sample` (the widest
// value the column usually holds) in a cell: `width`, or more when needed.
int SzerokoscKolumny(const QAbstractItemView* grid, int width, const QString& title, const QString& sample = {});

// A delegate that paints every cell with RysujKomorke (record number = row + 1).
// Over a db::TableModel its cell editor follows the table: opened on a row
// being browsed it starts changing the row, as "Modyfikuj" does; whatever
// stores the row (a button that takes no focus, a move to another row)
// stores the text still in the editor with it; a cancelled row drops it,
// and Escape, which takes the cell back, drops a row it leaves unchanged.
class TRysujKomorkeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TRysujKomorkeDelegate(QAbstractItemView* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // No editor when the row cannot be changed (the user is told why).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A typed value its field cannot take is refused with a Polish message.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The open cell editor's text into the row (`keepText`) or dropped; the
    // editor closes. False when the text was refused (the user was told and
    // the field keeps its value); true too when no editor is open.
    bool closeOpenEditor(bool keepText);

protected:
    QAbstractItemView* grid() const { return m_grid; }
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Puts the table into edit state on `row` when it is browsing; false,
    // the user told, when that fails.
    bool zacznijZmiane(db::TableModel& model, int row) const;

    QAbstractItemView* m_grid;
    // The editor made last, while the view shows it, and the table it writes to.
    mutable QPointer<QWidget> m_editor;
    mutable db::Subscription m_updateSub;
    mutable db::Subscription m_stateSub;
    // The last text handed to the row was refused.
    mutable bool m_odrzucony = false;
};
