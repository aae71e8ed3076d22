/*
 * Holds tool windows in rows along one edge of its parent. It keeps two lists: every docked bar in
 * m_dockList, which takes part in row numbering, and the shown ones in m_visibleBars, which are
 * the only bars placed. ArrangeToolbars passes both lists to ArrangeDock, then writes each bar's
 * row, position and geometry back and sets the dock's thickness across its edge. BeginUpdate and
 * EndUpdate batch the work, and a request made while batched or already arranging is only marked
 * pending. Painting fills the dock colour and may tile a picture whose origin is the parent's, so
 * neighbouring docks and their bars share one pattern.
 */
#include "widgets/dock.h"

#include "widgets/tool_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

int mod(int a, int b)
{
    // Always gives a result in 0..b-1, e.g. mod(-5, 16) = 11, for widgets left of or above the
    // tile origin; a zero-width tile gives 0.
    return b <= 0 ? 0 : ((a % b) + b) % b;
}

} // namespace

TDock::TDock(QWidget* parent, TDockPosition position)
    : QWidget(nullptr)
{
    // The parent is checked before setParent, so a refused dock is never attached to it.
    if (qobject_cast<TCustomToolWindow*>(parent) || qobject_cast<TDock*>(parent))
        throw EInvalidOperation("A TDock control cannot be placed inside a tool window or another TDock");
    setParent(parent);
    m_position = position;
    setMouseTracking(true); // moves without a button held are reported too
    // Starts empty: 0 across its edge, and free along it.
    setThickness(0);
}

TDock::~TDock()
{
    // Bars are destroyed after this body runs (with the widget's children)
    // and must not reach back into a half-destroyed dock.
    const std::vector<TCustomToolWindow*> bars = m_dockList;
    m_dockList.clear();
    m_visibleBars.clear();
    for (TCustomToolWindow* bar : bars)
        bar->DockGone(this);
    for (QObject* child : children())
        if (auto* bar = qobject_cast<TCustomToolWindow*>(child))
            bar->DockGone(this);
}

void TDock::setAllowDrag(bool value)
{
    if (m_allowDrag == value)
        return;
    m_allowDrag = value;
    // Any arrangement the bars ask for while their frames are recomputed runs once, at EndUpdate.
    BeginUpdate();
    for (QObject* child : children())
        if (auto* bar = qobject_cast<TCustomToolWindow*>(child))
            bar->recomputeFrame();
    EndUpdate();
}

void TDock::setBackground(const QPixmap& picture)
{
    m_background = picture;
    BackgroundChanged();
}

void TDock::setBackgroundOnToolbars(bool value)
{
    if (m_backgroundOnToolbars == value)
        return;
    m_backgroundOnToolbars = value;
    BackgroundChanged();
}

void TDock::setBackgroundTransparent(bool value)
{
    if (m_backgroundTransparent == value)
        return;
    m_backgroundTransparent = value;
    if (UsingBackground())
        BackgroundChanged();
}

void TDock::setBoundLines(int lines)
{
    if (m_boundLines == lines)
        return;
    m_boundLines = lines;
    // Each bound line is a 1-pixel contents margin, which changes the inner length, so the bars
    // are arranged again.
    const QMargins m = NonClient();
    setContentsMargins(m);
    ArrangeToolbars();
    update();
}

QColor TDock::Color() const
{
    // An invalid colour, the default, follows the palette's Button colour.
    return m_color.isValid() ? m_color : QApplication::palette().color(QPalette::Button);
}

void TDock::setColor(const QColor& color)
{
    m_color = color;
    BackgroundChanged();
}

void TDock::setFixAlign(bool value)
{
    if (m_fixAlign == value)
        return;
    m_fixAlign = value;
    ArrangeToolbars();
}

void TDock::setPosition(TDockPosition position)
{
    if (position == m_position)
        return;
    for (QObject* child : children())
        if (child->isWidgetType())
            throw EInvalidOperation("Cannot change Position of a TDock if it already contains controls");
    m_position = position;
    // The thickness is reset for the new axis; setThickness also frees the axis that was fixed
    // before.
    setThickness(0);
    ArrangeToolbars();
}

QMargins TDock::NonClient() const
{
    return QMargins((m_boundLines & blLeft) ? 1 : 0, (m_boundLines & blTop) ? 1 : 0, (m_boundLines & blRight) ? 1 : 0,
                    (m_boundLines & blBottom) ? 1 : 0);
}

void TDock::BeginUpdate()
{
    ++m_updateCount;
}

void TDock::EndUpdate()
{
    // Extra EndUpdate calls never drive the count below zero; a pending arrangement runs with its
    // commit request kept.
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount == 0 && m_arrangePending)
        ArrangeToolbars(m_commitPending);
}

void TDock::ChangeDockList(bool Insert, TCustomToolWindow* Bar)
{
    auto it = std::find(m_dockList.begin(), m_dockList.end(), Bar);
    if (Insert) {
        if (it == m_dockList.end())
            m_dockList.push_back(Bar);
    } else if (it != m_dockList.end()) {
        m_dockList.erase(it);
    }
    // The shown list is brought in line too, so a removed bar stops being placed.
    ToolbarVisibilityChanged(Bar, false);
}

void TDock::ToolbarVisibilityChanged(TCustomToolWindow* Bar, bool ForceRemove)
{
    // A bar counts as shown only while it is a child of this dock and its shown property is set;
    // ForceRemove drops it regardless.
    const bool shown = !ForceRemove && Bar->parentWidget() == this && Bar->ShownProperty();
    auto it = std::find(m_visibleBars.begin(), m_visibleBars.end(), Bar);
    const bool was = it != m_visibleBars.end();
    // No change means no arrangement and no signal; otherwise the signal is emitted after the new
    // arrangement.
    if (shown == was)
        return;
    if (shown)
        m_visibleBars.push_back(Bar);
    else
        m_visibleBars.erase(it);
    ArrangeToolbars();
    emit InsertRemoveBar(shown, Bar);
}

void TDock::forgetBar(TCustomToolWindow* bar)
{
    // Removes every occurrence, and rearranges only if the bar was being placed.
    m_dockList.erase(std::remove(m_dockList.begin(), m_dockList.end(), bar), m_dockList.end());
    const auto it = std::find(m_visibleBars.begin(), m_visibleBars.end(), bar);
    if (it != m_visibleBars.end()) {
        m_visibleBars.erase(it);
        ArrangeToolbars();
    }
}

int TDock::GetHighestRow() const
{
    // -1 when no bar is docked.
    int highest = -1;
    for (TCustomToolWindow* bar : m_dockList)
        highest = std::max(highest, bar->DockRow());
    return highest;
}

int TDock::GetRowSize(int Row, TCustomToolWindow* Bar) const
{
    // A known positive row size wins; otherwise the bar's base size is used, and 0 when there is
    // no bar.
    if (Row >= 0 && Row < static_cast<int>(m_rowSizes.size()) && m_rowSizes[Row] > 0)
        return m_rowSizes[Row];
    return Bar ? Bar->GetBaseSize(Orientation()) : 0;
}

DesiredRow TDock::GetDesiredRow(int Position) const
{
    return ::GetDesiredRow(m_rowSizes, Position);
}

int TDock::CountBarsOnRow(int Row, TCustomToolWindow* ExceptBar) const
{
    int count = 0;
    for (TCustomToolWindow* bar : m_dockList)
        if (bar != ExceptBar && bar->DockRow() == Row)
            ++count;
    return count;
}

void TDock::InsertRowBefore(int Row)
{
    for (TCustomToolWindow* bar : m_dockList)
        if (bar->DockRow() >= Row)
            bar->m_dockRow = bar->DockRow() + 1;
}

void TDock::RemoveBlankRows()
{
    std::vector<int> rows;
    for (TCustomToolWindow* bar : m_dockList)
        rows.push_back(bar->DockRow());
    rows = ::RemoveBlankRows(rows);
    // The renumbered rows are written back in dock-list order.
    for (size_t i = 0; i < m_dockList.size(); ++i)
        m_dockList[i]->m_dockRow = rows[i];
}

void TDock::ArrangeToolbars(bool CommitPositions)
{
    // A commit request is remembered even when the arrangement itself is deferred.
    if (CommitPositions)
        m_commitPending = true;
    if (m_updateCount > 0 || m_arranging) {
        m_arrangePending = true;
        return;
    }
    m_arranging = true;
    // The raised count defers any arrangement that the geometry changes below would set off.
    ++m_updateCount;
    raise();

    const bool vertical = Vertical();
    const QMargins nc = NonClient();
    // The length along the dock, inside the bound lines, is never negative.
    const int inner = std::max(0, vertical ? height() - nc.top() - nc.bottom() : width() - nc.left() - nc.right());

    // The whole dock list takes part in row numbering; only shown bars are
    // placed.
    std::vector<DockedBar> input;
    for (TCustomToolWindow* bar : m_dockList) {
        DockedBar d;
        d.DockRow = bar->m_dockRow;
        d.DockPos = bar->m_dockPos;
        const bool shown = std::find(m_visibleBars.begin(), m_visibleBars.end(), bar) != m_visibleBars.end();
        d.Shown = shown;
        if (shown) {
            d.Length = vertical ? bar->height() : bar->width();
            d.BaseSize = bar->GetBaseSize(Orientation());
        }
        d.FullSize = bar->FullSize();
        input.push_back(d);
    }
    const DockArrangement a = ArrangeDock(input, inner, m_limitToOneRow, m_commitPending);
    m_rowSizes = a.RowSizes;
    for (size_t i = 0; i < m_dockList.size(); ++i) {
        TCustomToolWindow* bar = m_dockList[i];
        bar->m_dockRow = a.DockRow[i];
        bar->m_dockPos = a.DockPos[i];
        const QRect p = a.Placement[i];
        // Bars with no placement, or no longer children of this dock, keep their geometry.
        if (p.isNull() || bar->parentWidget() != this)
            continue;
        // The arrangement is computed as if horizontal; vertical docks swap x with y and width
        // with height.
        QRect g = vertical ? QRect(p.y(), p.x(), p.height(), p.width()) : p;
        g.translate(nc.left(), nc.top());
        ++bar->m_positionLock;
        if (bar->geometry() != g) {
            // SizeChanging is called before the resize, and only when the size really changes.
            if (bar->size() != g.size())
                bar->SizeChanging(g.width(), g.height());
            bar->setGeometry(g);
        }
        --bar->m_positionLock;
    }
    const int across = vertical ? nc.left() + nc.right() : nc.top() + nc.bottom();
    // The thickness from the arrangement, plus the bound lines across the edge.
    setThickness(DockThickness(a, across, m_fixAlign));

    // Requests deferred during this run are covered by it, so their flags are cleared.
    m_arrangePending = false;
    m_commitPending = false;
    --m_updateCount;
    m_arranging = false;
}

void TDock::setThickness(int thickness)
{
    // The form's layout keeps a bottom dock's bottom edge and a right dock's
    // right edge where they are.
    if (Vertical()) {
        // The free axis is released, so a dock whose Position changed does not keep its old fixed
        // size.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(thickness);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(thickness);
    }
    updateGeometry();
}

const QPixmap& TDock::tile()
{
    if (!m_backgroundTransparent)
        return m_background;
    if (m_backgroundCache.isNull()) {
        QImage image = m_background.toImage().convertToFormat(QImage::Format_ARGB32);
        // The bottom-left pixel is the key colour; every pixel of that colour becomes the dock
        // colour. The result is cached until BackgroundChanged clears it.
        const QRgb key = image.pixel(0, image.height() - 1);
        const QRgb with = Color().rgba();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == key)
                    image.setPixel(x, y, with);
        m_backgroundCache = QPixmap::fromImage(image);
    }
    return m_backgroundCache;
}

void TDock::DrawBackground(QPainter& painter, const QRect& Rect, const QWidget* Widget)
{
    if (!UsingBackground())
        return;
    const QPixmap& t = tile();
    // Tiles start at the client origin of the dock's parent, so neighbouring
    // docks and the bars in them continue one pattern.
    const QWidget* base = parentWidget() ? parentWidget() : this;
    // A widget at x = 37 in the parent with a 16-pixel tile starts the tile at offset 5.
    const QPoint at = Widget == base ? Rect.topLeft() : Widget->mapTo(base, Rect.topLeft());
    painter.drawTiledPixmap(Rect, t, QPoint(mod(at.x(), t.width()), mod(at.y(), t.height())));
}

void TDock::BackgroundChanged()
{
    // The cached transparent tile is dropped, because the picture or the colour it was built from
    // may have changed.
    m_backgroundCache = QPixmap();
    update();
    for (TCustomToolWindow* bar : m_visibleBars)
        bar->update();
}

void TDock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintFrame(p);
    const QRect client = contentsRect();
    p.fillRect(client, Color());
    if (UsingBackground())
        DrawBackground(p, client, this);
}

void TDock::paintFrame(QPainter& p)
{
    // The frame area outside the contents is filled with the dock colour; the lines are drawn only
    // while at least one bar is shown.
    for (const QRect& part : QRegion(rect()).subtracted(contentsRect()))
        p.fillRect(part, Color());
    if (m_visibleBars.empty())
        return;
    const QPalette pal = QApplication::palette();
    QRect r = rect();
    // Each line shrinks r after it is drawn, so the left and right lines run between the top and
    // bottom ones: dark on top and left, light on bottom and right.
    auto line = [&](int flag, QColor color) {
        if (!(m_boundLines & flag))
            return;
        p.setPen(color);
        switch (flag) {
        case blTop:
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            r.setTop(r.top() + 1);
            break;
        case blBottom:
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            r.setBottom(r.bottom() - 1);
            break;
        case blLeft:
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            r.setLeft(r.left() + 1);
            break;
        case blRight:
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            r.setRight(r.right() - 1);
            break;
        }
    };
    line(blTop, pal.color(QPalette::Dark));
    line(blBottom, pal.color(QPalette::Light));
    line(blLeft, pal.color(QPalette::Dark));
    line(blRight, pal.color(QPalette::Light));
}

void TDock::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Mouse signals come only from the client area, with points relative to its top-left corner.
    if (contentsRect().contains(pos))
        emit MouseDown(event->button(), event->modifiers(), pos - contentsRect().topLeft());
    QWidget::mousePressEvent(event);
}

void TDock::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (contentsRect().contains(pos))
        emit MouseMove(event->buttons(), event->modifiers(), pos - contentsRect().topLeft());
    QWidget::mouseMoveEvent(event);
}

void TDock::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_popupMenu) {
        // Ignored, so the event goes on to the parent.
        event->ignore();
        return;
    }
    m_popupMenu->popup(event->globalPos());
}

void TDock::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (contentsRect().contains(pos))
        emit MouseUp(event->button(), event->modifiers(), pos - contentsRect().topLeft());
    QWidget::mouseReleaseEvent(event);
}

void TDock::resizeEvent(QResizeEvent*)
{
    ArrangeToolbars();
    emit Resized();
}

void TDock::moveEvent(QMoveEvent*)
{
    // The tile origin follows the form, so every tile moves.
    if (UsingBackground())
        BackgroundChanged();
}

void TDock::changeEvent(QEvent* event)
{
    // A palette change can change Color(), so a background in use is rebuilt.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        if (UsingBackground())
            BackgroundChanged();
    }
    QWidget::changeEvent(event);
}
