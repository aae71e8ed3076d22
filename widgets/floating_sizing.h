#pragma once
// Resizing a floating bar by an edge snaps it to the sizes its contents can
// take: growing takes the smallest size beyond the cursor, shrinking the
// largest within it, and a small first move or turn does not jump yet.
#include <QMargins>
#include <QRect>
#include <QSize>

#include <vector>

struct SizingChoice
{
    int Index = 0;
    int Current = 0;
    int Direction = 0;
};

// Extents are the candidates along the dragged axis, largest first.
SizingChoice ChooseFloatingSize(const std::vector<int>& extents, int snap, int current, int direction,
                                int cursorExtent);
// 12, lowered to the distance between neighbouring candidates less 1, never
// below 0.
int SnapDistance(const std::vector<int>& extents);

class FloatingSizer
{
public:
    // Edge as the tool window gives it (0 left, 1 right, 2 top, 5 bottom);
    // ClientSizes are the bar's floating client sizes, the one-row size
    // first; Frame is the floating frame around them.
    void Begin(int Edge, const std::vector<QSize>& ClientSizes, const QMargins& Frame, QSize Current);
    // NewRect as the dragged edge left it becomes the chosen size, the edge
    // across from the dragged one kept where StartRect had it.
    void Step(QRect& NewRect, const QRect& StartRect);
    // The wrapping width of the chosen size: 0 for the one-row size.
    int FloatRightX() const { return m_floatRightX; }
    bool Active() const { return !m_candidates.empty(); }
    void End() { m_candidates.clear(); }

private:
    struct Candidate
    {
        QSize Size; // window size
        bool OneRow = false;
    };
    int m_edge = 0;
    std::vector<Candidate> m_candidates;
    QMargins m_frame;
    int m_snap = 0;
    int m_current = 0;
    int m_direction = 0;
    int m_floatRightX = 0;
};
