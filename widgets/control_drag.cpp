/*
 * Runs one drag of a control onto another inside the program. BeginDrag creates the single
 * DragTracker, which filters the source widget's events while that widget grabs the mouse and
 * keyboard. Each move finds the widget under the cursor and asks its OnDragOver through enter,
 * leave and move states; the answer picks the override cursor. A left release drops the source,
 * while another button or Escape cancels. finish releases the grabs, tells the target and then the
 * source, and deletes the tracker later; the static current pointer keeps drags to one at a time.
 */
#include "widgets/control_drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

// Follows the mouse for the one drag under way: the source holds mouse and
// keyboard and this filter takes their events.
class DragTracker : public QObject
{
public:
    DragTracker(TDragControl* control, QWidget* source)
        : m_control(control)
        , m_source(source)
    {
    }

    void start(QPoint globalPos)
    {
        // The filter goes in before the grabs, so every mouse and key event the source then
        // receives passes through eventFilter.
        m_source->installEventFilter(this);
        m_source->grabMouse();
        m_source->grabKeyboard();
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
        // OnStartDrag may destroy the source or end the drag; the first move is made only when
        // neither happened.
        QPointer<QWidget> source(m_source);
        if (m_control->OnStartDrag)
            m_control->OnStartDrag(m_source);
        if (source && !m_done)
            moveTo(globalPos);
    }

    // Ends the drag; the tracker is gone afterwards. Quiet (the source is
    // being destroyed): nobody is told.
    void finish(bool drop, QPoint globalPos, bool quiet = false);

    static DragTracker* current;
    TDragControl* m_control;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_target;
    bool m_accepted = false;
    // Set by finish, so moveTo stops asking once a handler has ended the drag.
    bool m_done = false;
    QPoint m_lastPos;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_source)
            return false;
        switch (e->type()) {
        case QEvent::MouseMove:
            moveTo(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            // Releases of other buttons are swallowed without ending the drag.
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                finish(true, static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Any other button cancels; a further left press is swallowed.
            if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
                finish(false, static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            return true;
        case QEvent::KeyPress:
            // Escape cancels at the last position a move reported.
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                finish(false, m_lastPos);
            return true;
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
        }
    }

private:
    // The control under the point that takes part in dragging, if enabled.
    static TDragTarget* dragControlAt(QWidget* w)
    {
        // Only the widget itself is tested; its parents are not searched.
        return w && w->isEnabled() ? dynamic_cast<TDragTarget*>(w) : nullptr;
    }

    bool ask(QWidget* target, QPoint globalPos, TDragState state)
    {
        TDragTarget* c = dragControlAt(target);
        if (!c || !c->OnDragOver)
            return false;
        // X and Y are given in the target's coordinates, less its client origin.
        const QPoint p = target->mapFromGlobal(globalPos) - c->DragClientOrigin();
        bool accept = true;
        c->OnDragOver(target, m_source, p.x(), p.y(), state, accept);
        return accept;
    }

    void moveTo(QPoint globalPos)
    {
        // Any handler may end the drag or destroy the source.
        QPointer<DragTracker> self(this);
        auto ended = [&self] { return !self || self->m_done; };
        m_lastPos = globalPos;
        QWidget* under = QApplication::widgetAt(globalPos);
        // When the widget under the cursor changes, the old one hears a leave and the new one an
        // enter. On every move, the first one included, the widget is then asked again with a
        // move, and that answer sets the cursor and decides a later drop.
        if (under != m_target) {
            if (QWidget* old = m_target)
                ask(old, globalPos, dsDragLeave);
            if (ended())
                return;
            m_target = under;
            m_accepted = under && ask(under, globalPos, dsDragEnter);
            if (ended())
                return;
        }
        if (m_target) {
            m_accepted = ask(m_target, globalPos, dsDragMove);
            if (ended())
                return;
        }
        QApplication::changeOverrideCursor(m_accepted ? m_control->m_dragCursor : Qt::ForbiddenCursor);
    }
};

DragTracker* DragTracker::current = nullptr;

void DragTracker::finish(bool drop, QPoint globalPos, bool quiet)
{
    // Cleared first, so the destructor of TDragControl cannot finish the drag twice and a handler
    // may start a new drag.
    current = nullptr;
    m_done = true;
    QApplication::restoreOverrideCursor();
    if (m_source) {
        m_source->removeEventFilter(this);
        m_source->releaseMouse();
        m_source->releaseKeyboard();
    }
    QPointer<QWidget> target = m_target;
    // Drops only when the last answer from the target was an accept.
    const bool dropped = drop && target && m_accepted;
    QPoint at;
    // deleteLater keeps the tracker alive until control returns to the event loop, so the rest of
    // this body may still use its members.
    deleteLater();
    if (quiet)
        return;
    // A target that did not take the source hears a leave instead of a drop.
    if (target && !dropped)
        ask(target, globalPos, dsDragLeave);
    if (target && dropped) {
        if (TDragTarget* c = dragControlAt(target)) {
            at = target->mapFromGlobal(globalPos) - c->DragClientOrigin();
            if (c->OnDragDrop)
                c->OnDragDrop(target, m_source, at.x(), at.y());
        }
    }
    TDragControl* control = m_control;
    QPointer<QWidget> source = m_source;
    if (source && control->OnEndDrag)
        control->OnEndDrag(source, dropped ? target.data() : nullptr, dropped ? at.x() : 0, dropped ? at.y() : 0);
}

TDragControl::~TDragControl()
{
    // A control destroyed in the middle of its drag ends it quietly, so no handler is called on a
    // source that is going away.
    if (DragTracker::current && DragTracker::current->m_control == this)
        DragTracker::current->finish(false, QPoint(), true);
}

void TDragControl::BeginDrag(QPoint globalPos)
{
    if (DragTracker::current)
        return; // one drag at a time
    QWidget* source = dragWidget();
    DragTracker::current = new DragTracker(this, source);
    DragTracker::current->start(globalPos);
}

QWidget* TDragControl::DragSource()
{
    return DragTracker::current ? DragTracker::current->m_source.data() : nullptr;
}
