/*
 * Snaps the edge-drag resizing of a floating bar to a list of whole window sizes. Begin turns the
 * client sizes into window sizes sorted largest first along the dragged axis and sets the snap
 * distance. Each Step hands the cursor's extent to ChooseFloatingSize, keeps the chosen extent and
 * direction for the next step, and rewrites the rectangle. End clears the list, which Active and
 * Step check.
 */
#include "widgets/floating_sizing.h"

#include "widgets/sort_list.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool alongWidth(int edge)
{
    return edge == 0 || edge == 1;
}

} // namespace

int SnapDistance(const std::vector<int>& extents)
{
    // Extents {300, 200, 190} give 9, and an empty or one-item list keeps 12.
    int snap = 12;
    for (size_t i = 1; i < extents.size(); ++i)
        snap = std::min(snap, std::abs(extents[i - 1] - extents[i]) - 1);
    return std::max(snap, 0);
}

SizingChoice ChooseFloatingSize(const std::vector<int>& extents, int snap, int current, int direction, int cursorExtent)
{
    SizingChoice choice;
    choice.Current = current;
    choice.Direction = direction;
    if (extents.empty())
        return choice;
    const int moving = cursorExtent > current ? 1 : cursorExtent < current ? -1 : 0;
    if (moving != 0) {
        // Close to where it is, a first step or a turn does not jump yet.
        if ((direction == 0 || moving != direction) && std::abs(cursorExtent - current) <= snap)
            cursorExtent = current;
        choice.Direction = moving;
    }
    const int n = static_cast<int>(extents.size());
    if (cursorExtent > current) {
        // The smallest candidate beyond the cursor, else the largest.
        choice.Index = 0;
        for (int i = 0; i < n; ++i)
            if (extents[i] > cursorExtent)
                choice.Index = i;
    } else {
        // The largest candidate not beyond the cursor, else the smallest.
        choice.Index = n - 1;
        for (int i = n - 1; i >= 0; --i)
            if (extents[i] <= cursorExtent)
                choice.Index = i;
    }
    choice.Current = extents[choice.Index];
    return choice;
}

void FloatingSizer::Begin(int Edge, const std::vector<QSize>& ClientSizes, const QMargins& Frame, QSize Current)
{
    m_edge = Edge;
    m_frame = Frame;
    m_candidates.clear();
    for (size_t i = 0; i < ClientSizes.size(); ++i)
        m_candidates.push_back({ClientSizes[i].grownBy(Frame), i == 0});
    const bool byWidth = alongWidth(Edge);
    // Sorts largest first along the dragged axis, as ChooseFloatingSize expects; the one-row flag
    // moves with its size.
    SortList(m_candidates, [byWidth](const Candidate& a, const Candidate& pivot) {
        return byWidth ? pivot.Size.width() - a.Size.width() : pivot.Size.height() - a.Size.height();
    });
    std::vector<int> extents;
    for (const Candidate& c : m_candidates)
        extents.push_back(byWidth ? c.Size.width() : c.Size.height());
    m_snap = SnapDistance(extents);
    m_current = byWidth ? Current.width() : Current.height();
    m_direction = 0;
}

void FloatingSizer::Step(QRect& NewRect, const QRect& StartRect)
{
    if (m_candidates.empty())
        return;
    const bool byWidth = alongWidth(m_edge);
    std::vector<int> extents;
    for (const Candidate& c : m_candidates)
        extents.push_back(byWidth ? c.Size.width() : c.Size.height());
    const SizingChoice choice
        = ChooseFloatingSize(extents, m_snap, m_current, m_direction, byWidth ? NewRect.width() : NewRect.height());
    m_current = choice.Current;
    m_direction = choice.Direction;
    const Candidate& c = m_candidates[static_cast<size_t>(choice.Index)];
    // This is the window width less twice the left frame, so 200 with a left frame of 4 gives 192.
    m_floatRightX = c.OneRow ? 0 : c.Size.width() - 2 * m_frame.left();
    QRect r(StartRect.topLeft(), c.Size);
    // Left and top drags keep the right or bottom edge in place; right and bottom drags keep the
    // top-left.
    if (m_edge == 0)
        r.moveRight(StartRect.right());
    if (m_edge == 2)
        r.moveBottom(StartRect.bottom());
    NewRect = r;
}
