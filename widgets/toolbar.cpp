#include "toolbar.h"

#include "widgets/button_glyph.h"
#include "widgets/sort_list.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

ToolBar::ToolBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolBar::setOrientation(BarOrientation o)
{
    if (o == m_orientation)
        return;
    m_orientation = o;
    arrange();
}

void ToolBar::setFloatRightX(int x)
{
    m_floatRightX = x;
    arrange();
}

void ToolBar::setRowSize(int size)
{
    m_rowSize = size;
    arrange();
}

void ToolBar::setColor(WinColor c)
{
    m_color = c;
    update();
}

std::vector<ToolbarItem> ToolBar::items() const
{
    std::vector<ToolbarItem> result;
    result.reserve(m_orderList.size());
    for (QWidget* w : m_orderList) {
        ToolbarItem item;
        // Hidden by the form, not merely because the bar is not shown yet.
        item.Visible = !w->isHidden();
        item.Width = w->width();
        item.Height = w->height();
        if (auto* sep = qobject_cast<ToolBarSeparator*>(w)) {
            item.Separator = true;
            item.Blank = sep->blank();
            item.SizeHorz = sep->sizeHorz();
            item.SizeVert = sep->sizeVert();
        }
        result.push_back(item);
    }
    return result;
}

int ToolBar::baseSize() const
{
    return GetBaseSize(items(), m_orientation);
}

void ToolBar::finishLoading()
{
    const bool vertical = m_orientation == BarOrientation::Vertical;
    SortList(m_orderList, [vertical](QWidget* item, QWidget* pivot) {
        return vertical ? item->y() - pivot->y() : item->x() - pivot->x();
    });
    arrange();
}

QSize ToolBar::measure(BarOrientation o, int floatRightX) const
{
    return ArrangeControls(items(), o, floatRightX, m_rowSize).ClientSize;
}

std::vector<QSize> ToolBar::floatingSizes() const
{
    const std::vector<ToolbarItem> all = items();
    std::vector<QSize> sizes{ArrangeControls(all, BarOrientation::Floating, 0).ClientSize};
    int w = sizes.front().width() - 1;
    while (w >= 8) {
        const QSize r = ArrangeControls(all, BarOrientation::Floating, w).ClientSize;
        if (r.width() > w)
            break;
        if (r.width() == w) {
            if (sizes.size() > 1 && sizes.back().height() == r.height())
                sizes.pop_back();
            if (std::find(sizes.begin(), sizes.end(), r) == sizes.end())
                sizes.push_back(r);
            --w;
        } else {
            w = r.width();
        }
    }
    return sizes;
}

void ToolBar::arrange()
{
    if (m_arranging)
        return;
    m_arranging = true;
    m_arrangePending = false;
    const ToolbarArrangement a = ArrangeControls(items(), m_orientation, m_floatRightX, m_rowSize);
    const QPoint origin = contentsRect().topLeft();
    for (size_t i = 0; i < m_orderList.size(); ++i) {
        QWidget* w = m_orderList[i];
        const QRect& r = a.Bounds[i];
        if (w->isHidden())
            continue;
        if (qobject_cast<ToolBarSeparator*>(w))
            w->setGeometry(r.translated(origin));
        else
            w->move(r.topLeft() + origin);
    }
    m_rowLines = a.RowLines;
    const QMargins m = contentsMargins();
    setFixedSize(a.ClientSize.width() + m.left() + m.right(), a.ClientSize.height() + m.top() + m.bottom());
    update();
    m_arranging = false;
}

QSize ToolBar::sizeHint() const
{
    return size();
}

void ToolBar::scheduleArrange()
{
    if (m_arrangePending)
        return;
    m_arrangePending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_arrangePending)
            arrange();
    });
}

bool ToolBar::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
        // A child being added is still inside its constructor: keep only the
        // pointer and decide what it is when arranging.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType()) {
            auto* w = static_cast<QWidget*>(child);
            m_orderList.erase(std::remove(m_orderList.begin(), m_orderList.end(), w), m_orderList.end());
            if (e->type() == QEvent::ChildAdded) {
                m_orderList.push_back(w);
                w->installEventFilter(this);
            }
            scheduleArrange();
        }
    }
    return QWidget::event(e);
}

bool ToolBar::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
        if (!m_arranging && watched->parent() == this)
            scheduleArrange();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void ToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(m_color));
    if (m_orientation != BarOrientation::Floating)
        return;
    const QRect client = contentsRect();
    const QColor shadow = sysQColor(SysColor::BtnShadow);
    const QColor highlight = sysQColor(SysColor::BtnHighlight);
    for (const RowLine& line : m_rowLines) {
        if (line.Blank)
            continue;
        const int y = client.top() + line.Position;
        p.fillRect(QRect(client.left() + 1, y - 4, client.width() - 2, 1), shadow);
        p.fillRect(QRect(client.left() + 1, y - 3, client.width() - 2, 1), highlight);
    }
}

ToolBarSeparator::ToolBarSeparator(QWidget* parent)
    : QWidget(nullptr)
{
    if (parent && !qobject_cast<ToolBar*>(parent))
        throw InvalidOperation("TToolbarSep can only be placed on a TToolbar");
    // A press on the separator is a press on the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_sizeHorz, 8);
    setParent(parent);
}

void ToolBarSeparator::rearrangeBar()
{
    if (auto* bar = qobject_cast<ToolBar*>(parentWidget()))
        bar->arrange();
}

void ToolBarSeparator::setBlank(bool on)
{
    m_blank = on;
    update();
}

void ToolBarSeparator::setSizeHorz(int size)
{
    m_sizeHorz = size;
    rearrangeBar();
}

void ToolBarSeparator::setSizeVert(int size)
{
    m_sizeVert = size;
    rearrangeBar();
}

void ToolBarSeparator::paintEvent(QPaintEvent*)
{
    auto* bar = qobject_cast<ToolBar*>(parentWidget());
    if (!bar || m_blank)
        return;
    QPainter p(this);
    const QColor shadow = sysQColor(SysColor::BtnShadow);
    const QColor highlight = sysQColor(SysColor::BtnHighlight);
    if (bar->orientation() == BarOrientation::Vertical) {
        const int y = height() / 2;
        p.fillRect(QRect(0, y - 1, width(), 1), shadow);
        p.fillRect(QRect(0, y, width(), 1), highlight);
    } else {
        const int x = width() / 2;
        p.fillRect(QRect(x - 1, 0, 1, height()), shadow);
        p.fillRect(QRect(x, 0, 1, height()), highlight);
    }
}
