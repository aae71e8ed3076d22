#pragma once
// The tool window that holds buttons and other controls and places them
// itself: in one row when docked (a column on a side dock), in wrapped rows
// when floating with a chosen width. Separators split it into groups and
// draw an etched line.
#include "widgets/floating_sizing.h"
#include "widgets/tool_window.h"
#include "widgets/toolbar_layout.h"

#include <vector>

class TCustomToolbar : public TCustomToolWindow
{
    Q_OBJECT
public:
    // Parent: a TDock, or a form (the bar then floats over it).
    explicit TCustomToolbar(QWidget* parent);

    // Wrapping width of a floating bar's client area; 0 = one row.
    int FloatRightX() const { return m_floatRightX; }
    void setFloatRightX(int x);

    // The wrapping width, under the value name "FloatRightX" (default 0).
    void ReadPositionData(const TPositionReadIntProc& ReadIntProc, void* ExtraData) override;
    void WritePositionData(const TPositionWriteIntProc& WriteIntProc, void* ExtraData) override;

    // The client size an arrangement for that orientation would give,
    // nothing moved.
    QSize Measure(BarOrientation orientation, int floatRightX) const;
    // The client sizes a floating bar may take, the one-row size first.
    std::vector<QSize> GetFloatingSizes() const;

    // The children in arrangement order.
    const std::vector<QWidget*>& OrderList() const { return m_orderList; }
    const std::vector<RowLine>& RowLines() const { return m_rowLines; }
    BarOrientation CurrentOrientation() const;

protected:
    int GetBaseSize(BarOrientation Orientation) override;
    void GetMinimumSize(int& Width, int& Height) override;
    QSize ArrangeControls(bool CanMoveControls, BarOrientation SortOrientation, TDock* DockingTo) override;
    bool IsControlTransparent(QWidget* Control) override;
    void InitializeOrdering() override;
    void GetParams(bool& UseStandardAlign, bool& SizeFromCorners, bool& ClipCursorWhileSizing) override;
    // A floating resize snaps to the sizes the controls can take.
    void BeginSizing(int Edge) override;
    void SizingStep(QRect& NewRect, const QRect& StartRect) override;
    void EndSizing(bool Accept) override;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    FloatingSizer m_sizer;
    std::vector<ToolbarItem> items() const;
    void scheduleArrange();

    int m_floatRightX = 0;
    std::vector<QWidget*> m_orderList;
    std::vector<RowLine> m_rowLines;
    bool m_placing = false;
    bool m_arrangeQueued = false;
};

class TToolbar : public TCustomToolbar
{
    Q_OBJECT
public:
    using TCustomToolbar::TCustomToolbar;
};

// Splits a toolbar into groups; only ever placed on a toolbar.
class TToolbarSep : public QWidget
{
    Q_OBJECT
public:
    // Throws EInvalidOperation for a parent that is not a toolbar.
    explicit TToolbarSep(QWidget* parent);

    bool Blank() const { return m_blank; }
    void setBlank(bool on);
    int SizeHorz() const { return m_sizeHorz; }
    void setSizeHorz(int size);
    int SizeVert() const { return m_sizeVert; }
    void setSizeVert(int size);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void rearrangeBar();

    bool m_blank = false;
    int m_sizeHorz = 6;
    int m_sizeVert = 6;
};
