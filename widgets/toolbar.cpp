/*
 * Lays out a toolbar's child widgets itself. The bar keeps its children in an order list as they
 * are added and removed, turns them into ToolbarItem records and hands those to the free
 * ArrangeControls function, whose bounds it then applies to the children. Showing, hiding, moving
 * or resizing a child, or any change in the set of children, queues one deferred re-arrangement,
 * and the bar's own placing of children is kept from queuing another. A floating bar also draws an
 * etched line at each non-blank row break, snaps resizing to the sizes its controls can take, and
 * saves its wrapping width with the position data.
 */
#include "toolbar.h"

#include "widgets/sort_list.h"
#include "widgets/win_look.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

TCustomToolbar::TCustomToolbar(QWidget* parent)
    : TCustomToolWindow(parent)
{
}

void TCustomToolbar::setFloatRightX(int x)
{
    // Stored first so the immediate re-arrangement below already wraps at the new width.
    m_floatRightX = x;
    Arrange(DockedTo());
}

void TCustomToolbar::ReadPositionData(const TPositionReadIntProc& ReadIntProc, void* ExtraData)
{
    TCustomToolWindow::ReadPositionData(ReadIntProc, ExtraData);
    if (ReadIntProc)
        setFloatRightX(ReadIntProc(objectName(), QStringLiteral("FloatRightX"), 0, ExtraData));
}

void TCustomToolbar::WritePositionData(const TPositionWriteIntProc& WriteIntProc, void* ExtraData)
{
    TCustomToolWindow::WritePositionData(WriteIntProc, ExtraData);
    if (WriteIntProc)
        WriteIntProc(objectName(), QStringLiteral("FloatRightX"), m_floatRightX, ExtraData);
}

BarOrientation TCustomToolbar::CurrentOrientation() const
{
    return DockedTo() ? DockedTo()->Orientation() : BarOrientation::Floating;
}

std::vector<ToolbarItem> TCustomToolbar::items() const
{
    std::vector<ToolbarItem> result;
    result.reserve(m_orderList.size());
    for (QWidget* w : m_orderList) {
        ToolbarItem item;
        // Hidden by the form, not merely because the bar is not shown yet.
        item.Visible = !w->isHidden();
        item.Width = w->width();
        item.Height = w->height();
        // Only separators carry Blank and per-orientation sizes; every other child is laid out by
        // its current width and height alone.
        if (auto* sep = qobject_cast<TToolbarSep*>(w)) {
            item.Separator = true;
            item.Blank = sep->Blank();
            item.SizeHorz = sep->SizeHorz();
            item.SizeVert = sep->SizeVert();
        }
        result.push_back(item);
    }
    return result;
}

int TCustomToolbar::GetBaseSize(BarOrientation Orientation)
{
    return ::GetBaseSize(items(), Orientation);
}

void TCustomToolbar::GetMinimumSize(int& Width, int& Height)
{
    // No minimum is set: the bar's size comes only from the arrangement.
    Width = 0;
    Height = 0;
}

bool TCustomToolbar::IsControlTransparent(QWidget* Control)
{
    // Separators count as transparent to the base tool window; no other child does.
    return qobject_cast<TToolbarSep*>(Control) != nullptr;
}

void TCustomToolbar::BeginSizing(int Edge)
{
    m_sizer.Begin(Edge, GetFloatingSizes(), NonClientSize(), size());
}

void TCustomToolbar::SizingStep(QRect& NewRect, const QRect& StartRect)
{
    m_sizer.Step(NewRect, StartRect);
}

void TCustomToolbar::EndSizing(bool Accept)
{
    // The sizer's wrapping width is kept only for an accepted, active sizing; End runs either way,
    // so a cancelled drag leaves no sizer state behind.
    if (Accept && m_sizer.Active())
        m_floatRightX = m_sizer.FloatRightX();
    m_sizer.End();
}

void TCustomToolbar::GetParams(bool& UseStandardAlign, bool& SizeFromCorners, bool& ClipCursorWhileSizing)
{
    TCustomToolWindow::GetParams(UseStandardAlign, SizeFromCorners, ClipCursorWhileSizing);
    // Whatever the base class sets, all three are forced off for a toolbar.
    UseStandardAlign = SizeFromCorners = ClipCursorWhileSizing = false;
}

void TCustomToolbar::InitializeOrdering()
{
    // The form put the children at their places: those places give the order
    // (equal places keep the sort's own order).
    const bool vertical = LastOrientation() == BarOrientation::Vertical;
    // The comparator returns a signed difference, negative when the item lies left of or above the
    // pivot, so a vertical bar sorts by y and any other bar by x.
    SortList(m_orderList, [vertical](QWidget* item, QWidget* pivot) {
        return vertical ? item->y() - pivot->y() : item->x() - pivot->x();
    });
}

QSize TCustomToolbar::Measure(BarOrientation orientation, int floatRightX) const
{
    return ::ArrangeControls(items(), orientation, floatRightX).ClientSize;
}

std::vector<QSize> TCustomToolbar::GetFloatingSizes() const
{
    const std::vector<ToolbarItem> all = items();
    // The one-row size, from a wrapping width of 0, is always first; the later entries are
    // narrower wrapped sizes.
    std::vector<QSize> sizes{::ArrangeControls(all, BarOrientation::Floating, 0).ClientSize};
    int w = sizes.front().width() - 1;
    // Example: one row is 100 wide, so w starts at 99. If 99 wraps to 60x44, w jumps to 60, which
    // gives 60x44 again and is stored. Then 59 is tried, and so on down to 8.
    while (w >= 8) {
        const QSize r = ::ArrangeControls(all, BarOrientation::Floating, w).ClientSize;
        // A result wider than asked means the controls cannot wrap any narrower, so the search
        // stops.
        if (r.width() > w)
            break;
        if (r.width() == w) {
            // A narrower size with the same height as the last stored one replaces it, so only the
            // narrowest width per height stays; the one-row entry at the front is never dropped.
            if (sizes.size() > 1 && sizes.back().height() == r.height())
                sizes.pop_back();
            if (std::find(sizes.begin(), sizes.end(), r) == sizes.end())
                sizes.push_back(r);
            --w;
        } else {
            // The result came out narrower than asked, so w jumps straight to that width and the
            // widths in between are not tried.
            w = r.width();
        }
    }
    return sizes;
}

QSize TCustomToolbar::ArrangeControls(bool CanMoveControls, BarOrientation SortOrientation, TDock* DockingTo)
{
    // In its own dock the bar takes the height of its row there.
    const int rowSize = DockingTo && DockingTo == DockedTo() ? DockingTo->GetRowSize(DockRow(), this) : 0;
    // Bounds has one rectangle per order-list entry, because items() builds one record per child
    // in the same order.
    const ToolbarArrangement a = ::ArrangeControls(items(), SortOrientation, m_floatRightX, rowSize);
    if (!CanMoveControls)
        return a.ClientSize;
    // Set while children move, so the event filter does not take these moves and resizes for
    // outside changes and queue another arrangement.
    m_placing = true;
    const QPoint origin = contentsRect().topLeft();
    for (size_t i = 0; i < m_orderList.size(); ++i) {
        QWidget* w = m_orderList[i];
        if (w->isHidden())
            continue;
        const QRect& r = a.Bounds[i];
        // Separators take the whole rectangle, because their length follows the row; other
        // controls keep their own size and are only moved.
        if (qobject_cast<TToolbarSep*>(w))
            w->setGeometry(r.translated(origin));
        else
            w->move(r.topLeft() + origin);
    }
    m_rowLines = a.RowLines;
    m_placing = false;
    update();
    return a.ClientSize;
}

void TCustomToolbar::scheduleArrange()
{
    // Many child events in one pass of the event loop fold into a single arrangement, which the
    // zero-delay timer runs once control returns to the loop.
    if (m_arrangeQueued)
        return;
    m_arrangeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_arrangeQueued = false;
        Arrange(DockedTo());
    });
}

bool TCustomToolbar::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
        // A child being added is still inside its constructor: keep only the
        // pointer and decide what it is when arranging.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType()) {
            auto* w = static_cast<QWidget*>(child);
            // Removing first keeps each widget in the list at most once; a child added again goes
            // to the end.
            m_orderList.erase(std::remove(m_orderList.begin(), m_orderList.end(), w), m_orderList.end());
            if (e->type() == QEvent::ChildAdded) {
                m_orderList.push_back(w);
                w->installEventFilter(this);
            }
            scheduleArrange();
        }
    }
    return TCustomToolWindow::event(e);
}

bool TCustomToolbar::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
        // Only the bar's current children count, and none while the bar itself is placing them.
        if (!m_placing && watched->parent() == this)
            scheduleArrange();
        break;
    default:
        break;
    }
    return TCustomToolWindow::eventFilter(watched, e);
}

void TCustomToolbar::paintEvent(QPaintEvent* e)
{
    TCustomToolWindow::paintEvent(e);
    // Only a floating bar draws row breaks.
    if (!Floating())
        return;
    QPainter p(this);
    const QRect client = contentsRect();
    const QColor shadow = sysQColor(SysColor::BtnShadow);
    const QColor highlight = sysQColor(SysColor::BtnHighlight);
    for (const RowLine& line : m_rowLines) {
        if (line.Blank)
            continue;
        const int y = client.top() + line.Position;
        // Each break is a one-pixel shadow line over a one-pixel highlight line, 4 and 3 pixels
        // above the row position and inset one pixel from each side.
        p.fillRect(QRect(client.left() + 1, y - 4, client.width() - 2, 1), shadow);
        p.fillRect(QRect(client.left() + 1, y - 3, client.width() - 2, 1), highlight);
    }
}

TToolbarSep::TToolbarSep(QWidget* parent)
    : QWidget(nullptr)
{
    // The widget is built without a parent and checked before setParent, so a separator rejected
    // here never becomes a child of any widget or enters a bar's order list.
    if (parent && !qobject_cast<TCustomToolbar*>(parent))
        throw EInvalidOperation("TToolbarSep can only be placed on a TToolbar");
    // A press on the separator is a press on the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_sizeHorz, 8);
    setParent(parent);
}

void TToolbarSep::rearrangeBar()
{
    // Re-arranges at once rather than through the bar's queued arrangement; does nothing when the
    // parent is not a toolbar.
    if (auto* bar = qobject_cast<TCustomToolbar*>(parentWidget()))
        bar->Arrange(bar->DockedTo());
}

void TToolbarSep::setBlank(bool on)
{
    m_blank = on;
    update();
}

void TToolbarSep::setSizeHorz(int size)
{
    m_sizeHorz = size;
    rearrangeBar();
}

void TToolbarSep::setSizeVert(int size)
{
    m_sizeVert = size;
    rearrangeBar();
}

void TToolbarSep::paintEvent(QPaintEvent*)
{
    auto* bar = qobject_cast<TCustomToolbar*>(parentWidget());
    if (!bar || m_blank)
        return;
    QPainter p(this);
    const QColor shadow = sysQColor(SysColor::BtnShadow);
    const QColor highlight = sysQColor(SysColor::BtnHighlight);
    // On a vertical bar the line runs across the separator at half its height; horizontal and
    // floating bars get an upright line at half its width, shadow first, then highlight one pixel
    // further on.
    if (bar->CurrentOrientation() == BarOrientation::Vertical) {
        const int y = height() / 2;
        p.fillRect(QRect(0, y - 1, width(), 1), shadow);
        p.fillRect(QRect(0, y, width(), 1), highlight);
    } else {
        const int x = width() / 2;
        p.fillRect(QRect(x - 1, 0, 1, height()), shadow);
        p.fillRect(QRect(x, 0, 1, height()), highlight);
    }
}
