#pragma once
// A bar that places its children itself: in one row when docked (a column
// on a side dock), in wrapped rows when floating with a chosen width.
// Separators split it into groups and draw an etched line.
#include "widgets/toolbar_layout.h"
#include "widgets/win_look.h"

#include <QWidget>

#include <vector>

class ToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);

    // How the bar is placed: in a top or bottom dock (or a plain window)
    // horizontally, in a side dock vertically, or floating.
    BarOrientation orientation() const { return m_orientation; }
    void setOrientation(BarOrientation o);
    // Wrapping width of a floating bar's client area; 0 = one row.
    int floatRightX() const { return m_floatRightX; }
    void setFloatRightX(int x);
    // The thickness of the bar's row in its dock; 0 = its own base size.
    int rowSize() const { return m_rowSize; }
    void setRowSize(int size);
    WinColor color() const { return m_color; }
    void setColor(WinColor c);

    // The bar's thickness: 8, or its tallest shown control (widest on a
    // side dock).
    int baseSize() const;
    // Children are kept in the order they were added; once the form has put
    // them at their places, this orders them by those places.
    void finishLoading();
    // Places the children and sizes the bar around them.
    void arrange();
    // The client size an arrangement would give, nothing moved.
    QSize measure(BarOrientation o, int floatRightX) const;
    // The client sizes a floating bar may take, the one-row size first.
    std::vector<QSize> floatingSizes() const;

    const std::vector<QWidget*>& orderList() const { return m_orderList; }
    const std::vector<RowLine>& rowLines() const { return m_rowLines; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<ToolbarItem> items() const;
    void scheduleArrange();

    BarOrientation m_orientation = BarOrientation::Horizontal;
    int m_floatRightX = 0;
    int m_rowSize = 0;
    WinColor m_color = clBtnFace;
    std::vector<QWidget*> m_orderList;
    std::vector<RowLine> m_rowLines;
    bool m_arranging = false;
    bool m_arrangePending = false;
};

// Splits a toolbar into groups; only ever placed on a toolbar.
class ToolBarSeparator : public QWidget
{
    Q_OBJECT
public:
    // Throws InvalidOperation for a parent that is not a toolbar.
    explicit ToolBarSeparator(QWidget* parent);

    bool blank() const { return m_blank; }
    void setBlank(bool on);
    int sizeHorz() const { return m_sizeHorz; }
    void setSizeHorz(int size);
    int sizeVert() const { return m_sizeVert; }
    void setSizeVert(int size);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void rearrangeBar();

    bool m_blank = false;
    int m_sizeHorz = 6;
    int m_sizeVert = 6;
};
