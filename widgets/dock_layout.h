#pragma once
// Geometry of docks and their bars, kept free of widgets so that rows,
// frames, hit zones, drop targets and on-screen clamping can be worked out
// and tested without a display.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "widgets/toolbar_layout.h"

#include <functional>
#include <vector>

// One bar of a dock as the arrangement sees it. Along/across follow the
// dock: along is x on a top or bottom dock, y on a left or right one.
struct DockedBar
{
    int DockRow = 0;
    int DockPos = -1;
    int Length = 0; // size along the dock, frame included
    int BaseSize = 8; // thickness of its content for this dock
    bool FullSize = false;
    bool Shown = true;
};

struct DockArrangement
{
    // Indexes into the caller's list in arrangement order.
    std::vector<int> Order;
    // Stored row and position of every bar (caller's order) afterwards.
    std::vector<int> DockRow;
    std::vector<int> DockPos;
    // Placement of shown bars in the dock's client area (along, across,
    // length, thickness); null for bars not shown.
    std::vector<QRect> Placement;
    // Largest content thickness per row (0 for a row without shown bars).
    std::vector<int> RowSizes;
    bool AnyShown = false;
    // Thickness of the rows alone; the widget adds its bound lines.
    int RowsThickness = 0;
};

// InnerLength is the dock's client length along. Commit stores clipped
// positions (a drop); otherwise bars are only shown where they fit.
DockArrangement ArrangeDock(const std::vector<DockedBar>& bars, int InnerLength, bool LimitToOneRow, bool Commit);

// The dock's thickness across: 1 or 0 without shown bars, else the bound
// lines across plus the rows.
int DockThickness(const DockArrangement& arrangement, int NonClientAcross, bool FixAlign);

// Row under a point across the dock while dragging: rows are spaced by
// their size plus 4 and a point within 5 pixels of a row boundary opens a
// new row there.
struct DesiredRow
{
    int Row = 0;
    bool NewRow = false;

    bool operator==(const DesiredRow&) const = default;
};
DesiredRow GetDesiredRow(const std::vector<int>& RowSizes, int Position);

// Row numbers closed up so that no row is empty; order kept.
std::vector<int> RemoveBlankRows(const std::vector<int>& rows);

// The sort used for bars: quicksort on the middle item, which puts equal
// keys in its own order (not that of a stable sort).
void SortIndexes(std::vector<int>& list, const std::function<int(int, int)>& Compare);

// ---- Tool window frames ----

enum TDragHandleStyle { dhDouble, dhNone, dhSingle };

// System metrics of the floating frame.
struct FloatMetrics
{
    int Border = 4;
    int Caption = 15;
};

struct FrameParams
{
    BarOrientation Place = BarOrientation::Horizontal;
    bool AllowDrag = true;
    TDragHandleStyle DragHandleStyle = dhDouble;
    bool CloseButtonWhenDocked = false;
    bool ShowCaption = true;
    FloatMetrics Metrics;
};

// Width of the drag handle strip of a docked bar (0 without dragging).
int DragHandleSize(const FrameParams& p);
// Offset of the first handle line inside the strip.
int DragHandleOffset(const FrameParams& p);
// Non-client margins around the client area.
QMargins FrameMargins(const FrameParams& p);
// The docked close button in window coordinates (null when not shown).
QRect DockedCloseButton(const FrameParams& p, QSize windowSize);
// The floating caption and its close button in window coordinates.
QRect FloatingCaption(const FrameParams& p, QSize windowSize);
QRect FloatingCloseButton(const FrameParams& p, QSize windowSize);

enum HitCode {
    HTCLIENT = 1,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
    HTCLOSE = 20,
};

struct HitParams
{
    FrameParams Frame;
    bool CloseButton = true; // floating close button
    bool Resizable = true;
    bool SizeFromCorners = false;
};
// Answer for a point in window coordinates.
HitCode FrameHitTest(const HitParams& p, QSize windowSize, QPoint point);

// ---- Dragging ----

// Share of a widening that goes to the right (or bottom) of the cursor, in
// proportion to where the bar was grabbed. A bar one pixel long gives 0.
int ProportionalShare(int total, int grab, int length);
// The grab point moved into a bar of another size, kept proportional.
QPoint ProportionalGrab(QPoint grab, QSize from, QSize to);

struct DockTarget
{
    QRect ScreenRect; // the dock's window rectangle on screen
    bool Vertical = false;
    QSize BarSize; // the bar's size in that dock, frame included
};

// The first dock that takes the bar at the cursor, or -1.
int ChooseDock(const std::vector<DockTarget>& docks, QPoint cursor, QPoint grab, QSize barSize);

// The floating outline at the cursor, kept reachable inside the work area.
QRect FloatingOutline(QPoint cursor, QPoint grab, QSize barSize, QSize floatSize, const QRect& workArea,
                      const FloatMetrics& metrics, bool ShowCaption);

// A floating window moved into the work area, right and bottom first so the
// top-left stays visible. With OnlyWhollyOff a partly visible one stays.
QRect MoveOnScreen(const QRect& rect, const QRect& workArea, bool OnlyWhollyOff);

// Caption text shortened to a width with "..." appended.
QString ShortenCaption(const QString& text, int maxWidth, const std::function<int(const QString&)>& measure);
