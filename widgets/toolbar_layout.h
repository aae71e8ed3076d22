#pragma once
// Placement of a toolbar's children in rows: one row (a column on a side
// dock) when docked, wrapped rows when floating. Pure, so the widget and the
// floating-size search share it and tests need no windows.
#include <QRect>
#include <QSize>

#include <climits>
#include <vector>

enum class BarOrientation { Floating, Horizontal, Vertical };

// One child in arrangement order, as the toolbar sees it.
struct ToolbarItem
{
    bool Separator = false;
    bool Visible = true;
    int Width = 0;
    int Height = 0;
    // Separators only.
    bool Blank = false;
    int SizeHorz = 6;
    int SizeVert = 6;
};

// A pair of etched lines drawn above a wrapped row in place of the separator
// that ended the row before it.
struct RowLine
{
    int Position = 0;
    bool Blank = false;

    bool operator==(const RowLine&) const = default;
};

struct ToolbarArrangement
{
    // One per item; hidden items get a null rectangle and are left alone.
    std::vector<QRect> Bounds;
    std::vector<RowLine> RowLines;
    QSize ClientSize;
};

// The bar's thickness: 8, or the tallest shown non-separator (widest on a
// side dock).
int GetBaseSize(const std::vector<ToolbarItem>& items, BarOrientation orientation);

// FloatRightX is the wrapping width of a floating bar (0 = one row); docked
// bars ignore it. RowSize 0 means the bar's own base size; a dock passes the
// size of the bar's row there.
ToolbarArrangement ArrangeControls(const std::vector<ToolbarItem>& items, BarOrientation orientation,
                                   int FloatRightX = 0, int RowSize = 0);
