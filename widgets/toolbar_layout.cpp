/*
 * Computes where a toolbar's shown children go and how large the bar's client area must be.
 * Visible items are first cut into groups that each end with a separator. ArrangeControls then
 * lays the groups along one row, and on a floating bar with a wrapping width it starts a new row
 * when a group, or a single control inside one, would run past that width. Each row is rowSize
 * thick, and controls are centred across it.
 */
#include "toolbar_layout.h"

#include <algorithm>

namespace {

// Gaps in pixels before the first row, after the last row, before a row's first control and after
// its last.
struct Margins
{
    int FirstRow;
    int LastRow;
    int FirstControl;
    int LastControl;
};

constexpr Margins FloatingMargins{2, 1, 4, 4};
constexpr Margins DockedMargins{0, 0, 0, 0};

// Room left between wrapped rows for the etched row line.
constexpr int RowLineGap = 6;

// Width and Height are summed over controls only, so the fit test for a whole group ignores its
// trailing separator.
struct Group
{
    int Width = 0;
    int Height = 0;
    std::vector<size_t> Items;
};

// A group runs up to and including a separator; only controls count towards
// its size.
std::vector<Group> buildGroups(const std::vector<ToolbarItem>& items)
{
    std::vector<Group> groups;
    bool startNew = true;
    for (size_t i = 0; i < items.size(); ++i) {
        const ToolbarItem& item = items[i];
        // A hidden separator ends no group, so the controls on either side of it share one.
        if (!item.Visible)
            continue;
        if (startNew)
            groups.emplace_back();
        startNew = false;
        Group& group = groups.back();
        group.Items.push_back(i);
        if (item.Separator)
            startNew = true;
        else {
            group.Width += item.Width;
            group.Height += item.Height;
        }
    }
    return groups;
}

} // namespace

int GetBaseSize(const std::vector<ToolbarItem>& items, BarOrientation orientation)
{
    int size = 8;
    for (const ToolbarItem& item : items)
        if (item.Visible && !item.Separator)
            size = std::max(size, orientation == BarOrientation::Vertical ? item.Width : item.Height);
    return size;
}

ToolbarArrangement ArrangeControls(const std::vector<ToolbarItem>& items, BarOrientation orientation, int FloatRightX,
                                   int RowSize)
{
    const bool floating = orientation == BarOrientation::Floating;
    const bool vertical = orientation == BarOrientation::Vertical;
    const Margins& m = floating ? FloatingMargins : DockedMargins;

    // Docked bars, and floating ones with FloatRightX 0, never wrap. Otherwise the limit is at
    // least the widest control plus both end margins, so any single control fits a row:
    // FloatRightX 50 with a 60-pixel control gives 68.
    int limit = INT_MAX;
    if (floating && FloatRightX != 0) {
        int widest = 0;
        for (const ToolbarItem& item : items)
            if (item.Visible && !item.Separator)
                widest = std::max(widest, item.Width);
        limit = std::max(FloatRightX, widest + 8);
    }
    const int rowSize = RowSize > 0 ? RowSize : GetBaseSize(items, orientation);

    ToolbarArrangement result;
    result.Bounds.assign(items.size(), QRect());
    const std::vector<Group> groups = buildGroups(items);

    // With no groups and RowSize 0, the extra 8 gives an empty floating bar a 16 by 11 client area
    // and a docked one 8 by 8.
    int across = m.FirstRow;
    int along = m.FirstControl;
    int maxAlong = m.FirstControl;
    if (groups.empty())
        maxAlong += 8;

    bool forceNewRow = false;
    // The last placed item, and maxAlong as it was before it.
    long lastPlaced = -1;
    int maxAlongBeforeLast = maxAlong;

    for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        const int groupSize = vertical ? group.Height : group.Width;
        // The first group already sits at the row start, so it never moves down; later groups that
        // would overrun, or that follow a wrap inside the previous group, move down by a row plus
        // RowLineGap.
        if (floating && (forceNewRow || along + groupSize + m.LastControl > limit)) {
            forceNewRow = false;
            along = m.FirstControl;
            if (g != 0) {
                across += rowSize + RowLineGap;
                // A separator that ended the previous row takes no room: its width becomes 0,
                // maxAlong drops back so it does not widen the bar, and a row line is recorded at
                // the new row's top.
                if (lastPlaced >= 0 && items[lastPlaced].Separator) {
                    maxAlong = maxAlongBeforeLast;
                    result.Bounds[lastPlaced].setWidth(0);
                    result.RowLines.push_back({across, items[lastPlaced].Blank});
                }
            }
        }
        for (size_t i : group.Items) {
            const ToolbarItem& item = items[i];
            int size;
            if (item.Separator)
                size = vertical ? item.SizeVert : item.SizeHorz;
            else
                size = vertical ? item.Height : item.Width;
            // Counted with the end margin, as for whole groups, so that a
            // wrapped row never ends past the chosen width.
            if (floating && !item.Separator && along > m.FirstControl && along + size + m.LastControl > limit) {
                // A control wrapping inside its group moves down without the gap, since no row
                // line goes there; forceNewRow then sends the next group to a fresh row.
                along = m.FirstControl;
                across += rowSize;
                forceNewRow = true;
            }
            QRect& r = result.Bounds[i];
            // For example, a 16-pixel-high control in a 22-pixel row sits 3 pixels below the row's
            // top, while separators span the whole row.
            if (!vertical) {
                if (item.Separator)
                    r = QRect(along, across, item.SizeHorz, rowSize);
                else
                    r = QRect(along, across + (rowSize - item.Height) / 2, item.Width, item.Height);
            } else {
                if (item.Separator)
                    r = QRect(across, along, rowSize, item.SizeVert);
                else
                    r = QRect(across + (rowSize - item.Width) / 2, along, item.Width, item.Height);
            }
            // Kept so that a trailing separator's length can be taken back if the next group
            // wraps.
            maxAlongBeforeLast = maxAlong;
            lastPlaced = static_cast<long>(i);
            along += size;
            maxAlong = std::max(maxAlong, along);
        }
    }

    // On a vertical bar the along and across sizes swap axes.
    const int alongSize = maxAlong + m.LastControl;
    const int acrossSize = across + rowSize + m.LastRow;
    result.ClientSize = vertical ? QSize(acrossSize, alongSize) : QSize(alongSize, acrossSize);
    return result;
}
