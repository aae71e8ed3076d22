/*
 * Geometry of docks and tool-window frames, worked out on numbers and rectangles alone.
 * ArrangeDock turns each bar's stored row and position into closed-up rows and client-area
 * rectangles, and its RowSizes feed DockThickness and, during a drag, GetDesiredRow. The frame
 * helpers build on each other: FrameMargins and DockedCloseButton use DragHandleSize,
 * FloatingCloseButton sits in FloatingCaption, and FrameHitTest combines them. ChooseDock and
 * FloatingOutline scale the grab point with ProportionalGrab before testing docks or placing the
 * outline.
 */
#include "widgets/dock_layout.h"

#include "widgets/sort_list.h"

#include <algorithm>

void SortIndexes(std::vector<int>& list, const std::function<int(int, int)>& Compare)
{
    SortList(list, Compare);
}

std::vector<int> RemoveBlankRows(const std::vector<int>& rows)
{
    // Each row becomes its rank among the distinct row numbers, so {3, 0, 3, 7} gives {1, 0, 1,
    // 2}, and negative rows close up the same way.
    std::vector<int> used(rows);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<int> result;
    result.reserve(rows.size());
    for (int row : rows)
        result.push_back(static_cast<int>(std::lower_bound(used.begin(), used.end(), row) - used.begin()));
    return result;
}

DockArrangement ArrangeDock(const std::vector<DockedBar>& input, int InnerLength, bool LimitToOneRow, bool Commit)
{
    DockArrangement a;
    const int n = static_cast<int>(input.size());
    std::vector<DockedBar> bars(input);
    a.Placement.assign(n, QRect());
    for (const DockedBar& bar : bars)
        a.AnyShown = a.AnyShown || bar.Shown;
    // With nothing shown, rows and positions come back untouched, RowSizes stays empty and
    // RowsThickness stays 0.
    if (!a.AnyShown) {
        for (const DockedBar& bar : bars) {
            a.DockRow.push_back(bar.DockRow);
            a.DockPos.push_back(bar.DockPos);
        }
        for (int i = 0; i < n; ++i)
            a.Order.push_back(i);
        return a;
    }
    InnerLength = std::max(InnerLength, 0);

    if (LimitToOneRow)
        for (DockedBar& bar : bars)
            bar.DockRow = 0;
    {
        std::vector<int> rows;
        for (const DockedBar& bar : bars)
            rows.push_back(bar.DockRow);
        rows = RemoveBlankRows(rows);
        for (int i = 0; i < n; ++i)
            bars[i].DockRow = rows[i];
    }
    for (int i = 0; i < n; ++i)
        a.Order.push_back(i);
    // Bars are ordered by row, then by position along. Bars tied on both keep whatever order
    // SortIndexes leaves, and that order decides which one the overlap pass pushes along.
    SortIndexes(a.Order, [&](int x, int y) {
        if (bars[x].DockRow != bars[y].DockRow)
            return bars[x].DockRow < bars[y].DockRow ? -1 : 1;
        if (bars[x].DockPos != bars[y].DockPos)
            return bars[x].DockPos < bars[y].DockPos ? -1 : 1;
        return 0;
    });

    // A full-size bar has its row to itself: the rest of the row and every
    // later row move one row down.
    int highest = -1;
    for (const DockedBar& bar : bars)
        highest = std::max(highest, bar.DockRow);
    // highest is read again on every pass, so rows made by a shift are visited too. A full-size
    // bar that was pushed down is handled on its new row. Hidden bars count as sharing the row,
    // and only the first full-size bar of a row is looked at.
    for (int row = 0; row <= highest; ++row) {
        for (int i : a.Order) {
            if (bars[i].DockRow != row || !bars[i].FullSize)
                continue;
            bool shared = false;
            for (int j : a.Order)
                shared = shared || (j != i && bars[j].DockRow == row);
            if (shared) {
                for (int j : a.Order)
                    if (j != i && bars[j].DockRow >= row)
                        ++bars[j].DockRow;
                ++highest;
            }
            break;
        }
    }

    a.RowSizes.assign(highest + 1, 0);
    // Each row takes the size of its thickest shown bar, at least 8: BaseSize 22 and 5 on one row
    // give 22, and a lone 5 gives 8. Rows holding only hidden bars stay 0.
    for (const DockedBar& bar : bars)
        if (bar.Shown)
            a.RowSizes[bar.DockRow] = std::max({a.RowSizes[bar.DockRow], bar.BaseSize, 8});

    int across = 0;
    for (int row = 0; row <= highest; ++row) {
        std::vector<int> inRow;
        for (int i : a.Order)
            if (bars[i].DockRow == row && bars[i].Shown)
                inRow.push_back(i);
        // Bars never overlap: a bar that starts inside the previous one is
        // moved to its end, and that is kept.
        int end = 0;
        for (int i : inRow) {
            if (bars[i].FullSize)
                bars[i].DockPos = 0;
            else if (bars[i].DockPos < end)
                bars[i].DockPos = end;
            end = bars[i].DockPos + bars[i].Length;
        }
        // Fit the row into the dock on a copy, from the end, then make sure
        // nothing starts before 0 or inside its neighbour.
        std::vector<int> pos;
        for (int i : inRow)
            pos.push_back(bars[i].DockPos);
        int limit = InnerLength;
        // With InnerLength 100 and bars of length 40 at 0, 50 and 80, the backward pass gives 60,
        // 20 and -20. The forward pass then gives 0, 40 and 80, so a row longer than the dock runs
        // past its end rather than below 0.
        for (int k = static_cast<int>(inRow.size()) - 1; k >= 0; --k) {
            const int len = bars[inRow[k]].Length;
            if (pos[k] + len > limit)
                pos[k] = limit - len;
            limit = pos[k];
        }
        int prevEnd = 0;
        for (size_t k = 0; k < inRow.size(); ++k) {
            pos[k] = std::max(pos[k], prevEnd);
            prevEnd = pos[k] + bars[inRow[k]].Length;
        }
        const int thickness = inRow.empty() ? 0 : a.RowSizes[row] + 4;
        for (size_t k = 0; k < inRow.size(); ++k) {
            const int i = inRow[k];
            // Without Commit the stored DockPos keeps the overlap pass's value, so a bar pulled in
            // by a narrow dock goes back out once the dock is wide enough.
            if (Commit)
                bars[i].DockPos = pos[k];
            const int length = bars[i].FullSize ? InnerLength : bars[i].Length;
            a.Placement[i] = QRect(pos[k], across, length, thickness);
        }
        across += thickness;
    }
    a.RowsThickness = across;
    for (const DockedBar& bar : bars) {
        a.DockRow.push_back(bar.DockRow);
        a.DockPos.push_back(bar.DockPos);
    }
    return a;
}

int DockThickness(const DockArrangement& arrangement, int NonClientAcross, bool FixAlign)
{
    if (!arrangement.AnyShown)
        return FixAlign ? 1 : 0;
    return NonClientAcross + arrangement.RowsThickness;
}

DesiredRow GetDesiredRow(const std::vector<int>& RowSizes, int Position)
{
    // Zero-size rows take no space. A row covers start to start + size + 4. Its first 5 pixels ask
    // for a new row before it, and its last 5 fall through to ask for one after it. With RowSizes
    // {22}, 3 gives {0, new}, 10 gives {0, existing} and 21 gives {1, new}.
    int start = 0;
    int last = -1;
    for (int row = 0; row < static_cast<int>(RowSizes.size()); ++row) {
        if (RowSizes[row] <= 0)
            continue;
        last = row;
        const int end = start + RowSizes[row] + 4;
        if (Position < start + 5)
            return {row, true};
        if (Position < end - 5)
            return {row, false};
        start = end;
    }
    return {last + 1, true};
}

int DragHandleSize(const FrameParams& p)
{
    if (p.Place == BarOrientation::Floating || !p.AllowDrag)
        return 0;
    if (p.CloseButtonWhenDocked)
        return 14;
    switch (p.DragHandleStyle) {
    case dhDouble:
        return 9;
    case dhSingle:
        return 6;
    case dhNone:
        break;
    }
    return 0;
}

int DragHandleOffset(const FrameParams& p)
{
    if (p.DragHandleStyle == dhDouble)
        return p.CloseButtonWhenDocked ? 5 : 4;
    if (p.DragHandleStyle == dhSingle)
        return p.CloseButtonWhenDocked ? 7 : 3;
    return 0;
}

QMargins FrameMargins(const FrameParams& p)
{
    // A floating bar gets the border on every side plus the caption on top, which is (4, 19, 4, 4)
    // with the default metrics. A docked bar gets 2 all round plus the handle strip, at the top of
    // a vertical bar or the left of a horizontal one.
    if (p.Place == BarOrientation::Floating) {
        const int b = p.Metrics.Border;
        return QMargins(b, b + (p.ShowCaption ? p.Metrics.Caption : 0), b, b);
    }
    const int handle = DragHandleSize(p);
    if (p.Place == BarOrientation::Vertical)
        return QMargins(2, 2 + handle, 2, 2);
    return QMargins(2 + handle, 2, 2, 2);
}

QRect DockedCloseButton(const FrameParams& p, QSize windowSize)
{
    if (p.Place == BarOrientation::Floating || !p.AllowDrag || !p.CloseButtonWhenDocked)
        return QRect();
    // The button sits at the right of a vertical bar's top strip; a 30-wide window puts it at x 17
    // to 27.
    if (p.Place == BarOrientation::Vertical) {
        const int clientWidth = windowSize.width() - 4;
        return QRect(clientWidth - 9, 3, 11, 11);
    }
    return QRect(3, 2, 11, 11);
}

QRect FloatingCaption(const FrameParams& p, QSize windowSize)
{
    if (!p.ShowCaption)
        return QRect();
    const int b = p.Metrics.Border;
    return QRect(b, b, windowSize.width() - 2 * b, p.Metrics.Caption);
}

QRect FloatingCloseButton(const FrameParams& p, QSize windowSize)
{
    const QRect caption = FloatingCaption(p, windowSize);
    if (caption.isNull())
        return QRect();
    // With width 100 and the default metrics, the caption runs from x 4 to 95 and the button is a
    // 14 square from 82 to 95.
    const int size = p.Metrics.Caption - 1;
    return QRect(caption.right() + 1 - size, caption.top(), size, size);
}

HitCode FrameHitTest(const HitParams& p, QSize windowSize, QPoint point)
{
    if (p.Frame.Place != BarOrientation::Floating) {
        const QRect close = DockedCloseButton(p.Frame, windowSize);
        return close.contains(point) ? HTCLOSE : HTCLIENT;
    }
    if (p.CloseButton && FloatingCloseButton(p.Frame, windowSize).contains(point))
        return HTCLOSE;
    if (!p.Resizable)
        return HTCLIENT;
    const int b = p.Frame.Metrics.Border;
    const int w = windowSize.width();
    const int h = windowSize.height();
    HitCode code = HTCLIENT;
    // Top wins over bottom, and both win over the sides. The top and left zones are b deep, the
    // bottom and right ones b + 1.
    if (point.y() < b)
        code = HTTOP;
    else if (point.y() >= h - b - 1)
        code = HTBOTTOM;
    else if (point.x() < b)
        code = HTLEFT;
    else if (point.x() >= w - b - 1)
        code = HTRIGHT;
    if (code == HTCLIENT || !p.SizeFromCorners)
        return code;
    // Corners reach Caption - 1 + b along each edge, 18 with the default metrics. A corner needs
    // the edge already hit to be one of that corner's two.
    const int corner = p.Frame.Metrics.Caption - 1 + b;
    const bool nearLeft = point.x() < corner;
    const bool nearRight = point.x() >= w - corner;
    const bool nearTop = point.y() < corner;
    const bool nearBottom = point.y() >= h - corner;
    if ((code == HTTOP || code == HTLEFT) && nearLeft && nearTop)
        return HTTOPLEFT;
    if ((code == HTTOP || code == HTRIGHT) && nearRight && nearTop)
        return HTTOPRIGHT;
    if ((code == HTBOTTOM || code == HTLEFT) && nearLeft && nearBottom)
        return HTBOTTOMLEFT;
    if ((code == HTBOTTOM || code == HTRIGHT) && nearRight && nearBottom)
        return HTBOTTOMRIGHT;
    return code;
}

int ProportionalShare(int total, int grab, int length)
{
    // A one-pixel bar has no room to be proportional in.
    if (length <= 1)
        return 0;
    // The division truncates: total 32 with grab 50 on length 101 gives 16, and a grab at length -
    // 1 gives all of total.
    return total * grab / (length - 1);
}

QPoint ProportionalGrab(QPoint grab, QSize from, QSize to)
{
    // (50, 10) in a 101x21 bar becomes (100, 20) in a 201x41 one, so the far edge stays the far
    // edge.
    return QPoint(ProportionalShare(to.width() - 1, grab.x(), from.width()),
                  ProportionalShare(to.height() - 1, grab.y(), from.height()));
}

int ChooseDock(const std::vector<DockTarget>& docks, QPoint cursor, QPoint grab, QSize barSize)
{
    // The zone grows 32 along x and 20 along y in all, split by the grab. The middle of a 101x21
    // bar gives 16 on each side and 10 above and below; its left edge gives all 32 to the left.
    const int right = ProportionalShare(32, grab.x(), barSize.width());
    const int below = ProportionalShare(20, grab.y(), barSize.height());
    for (size_t i = 0; i < docks.size(); ++i) {
        const DockTarget& d = docks[i];
        QRect dock = d.ScreenRect;
        // An empty dock still has to be reachable.
        if (d.Vertical && dock.width() < 1)
            dock.setWidth(1);
        if (!d.Vertical && dock.height() < 1)
            dock.setHeight(1);
        const QRect zone = dock.adjusted(-(32 - right), -(20 - below), right, below);
        if (!zone.contains(cursor))
            continue;
        if (d.Vertical && (cursor.y() < dock.top() || cursor.y() > dock.bottom()))
            continue;
        // The bar, placed as it would sit docked, must touch the dock; the first dock in the list
        // that passes wins.
        const QRect bar(cursor - ProportionalGrab(grab, barSize, d.BarSize), d.BarSize);
        if (bar.intersects(dock))
            return static_cast<int>(i);
    }
    return -1;
}

QRect FloatingOutline(QPoint cursor, QPoint grab, QSize barSize, QSize floatSize, const QRect& workArea,
                      const FloatMetrics& metrics, bool ShowCaption)
{
    cursor.setX(std::clamp(cursor.x(), workArea.left(), std::max(workArea.left(), workArea.right())));
    cursor.setY(std::clamp(cursor.y(), workArea.top(), std::max(workArea.top(), workArea.bottom())));
    QRect r(cursor - ProportionalGrab(grab, barSize, floatSize), floatSize);
    // At least reach + 1 pixels stay inside each edge of the work area. The top rule runs last and
    // wins over the bottom one, letting at most topFrame - 4 pixels of frame hide above the area
    // (15 with the default metrics and a caption).
    const int reach = metrics.Border + 4;
    if (r.right() < workArea.left() + reach)
        r.moveRight(workArea.left() + reach);
    if (r.left() > workArea.right() - reach)
        r.moveLeft(workArea.right() - reach);
    if (r.bottom() < workArea.top() + reach)
        r.moveBottom(workArea.top() + reach);
    if (r.top() > workArea.bottom() - reach)
        r.moveTop(workArea.bottom() - reach);
    const int topFrame = metrics.Border + (ShowCaption ? metrics.Caption : 0);
    if (r.top() < workArea.top() - (topFrame - 4))
        r.moveTop(workArea.top() - (topFrame - 4));
    return r;
}

QRect MoveOnScreen(const QRect& rect, const QRect& workArea, bool OnlyWhollyOff)
{
    if (OnlyWhollyOff && rect.intersects(workArea))
        return rect;
    QRect r = rect;
    if (r.right() > workArea.right())
        r.moveRight(workArea.right());
    if (r.bottom() > workArea.bottom())
        r.moveBottom(workArea.bottom());
    if (r.left() < workArea.left())
        r.moveLeft(workArea.left());
    if (r.top() < workArea.top())
        r.moveTop(workArea.top());
    return r;
}

QString ShortenCaption(const QString& text, int maxWidth, const std::function<int(const QString&)>& measure)
{
    if (measure(text) <= maxWidth)
        return text;
    // The character before the dots goes each round until the text fits or one character is left.
    // That is returned even if it is still too wide, and empty text that does not fit gives the
    // dots alone.
    QString s = text + QStringLiteral("...");
    // The dots count towards the length, as they stand in the drawn text.
    while (s.size() >= 5 && measure(s) > maxWidth)
        s.remove(s.size() - 4, 1);
    return s;
}
