/*
 * A bar that lives either inside a TDock or floating as a frameless tool window owned by a form.
 * It paints its own frame, caption and close button, and handles mouse dragging between docks,
 * edge resizing while floating, and close-button tracking, each with the mouse and keyboard
 * grabbed. changeParent is the single path between placements. It brackets each move with
 * BeginUpdate/EndUpdate on both docks and with three counters: m_reparenting suppresses visibility
 * changes, m_arrangeLock defers Arrange, and m_positionLock suppresses Moved and dock
 * re-arranging. Floating bars join a shared list that the hook hub callback walks on application
 * activation and on their form's position changes. The constructor only records the wanted parent;
 * FinishLoading applies it later.
 */
#include "widgets/tool_window.h"

#include "widgets/hook_hub.h"
#include "widgets/toolbar_button.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

// The outline that follows the cursor while a bar is dragged or resized: a
// ring painted with a dithered brush in a window that takes no input.
class DragOutline : public QWidget
{
public:
    // A top-level tooltip-type window that ignores input and stays above other windows, so the
    // outline never steals the mouse or focus from the bar that is grabbing it.
    DragOutline()
        : QWidget(nullptr,
                  Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint
                      | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    // Screen rectangle in, ring of the given thickness out. For a 100×40 rectangle of thickness 1
    // the mask keeps a one-pixel border around a 98×38 hole. An empty rectangle hides the window
    // and forgets the rectangle.
    void place(const QRect& r, int thickness)
    {
        if (r.isEmpty()) {
            hide();
            m_rect = QRect();
            return;
        }
        m_rect = r;
        const QRect local(QPoint(0, 0), r.size());
        const QRegion ring = QRegion(local) - QRegion(local.adjusted(thickness, thickness, -thickness, -thickness));
        setGeometry(r);
        setMask(ring);
        if (!isVisible())
            show();
        // Over every window, the bar being dragged included, whether or not
        // a window manager keeps it on top.
        raise();
        update();
    }
    QRect rect() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // White under a black Dense4Pattern gives the dithered look.
        p.fillRect(QWidget::rect(), Qt::white);
        p.fillRect(QWidget::rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }

private:
    QRect m_rect;
};

struct TCustomToolWindow::DragState
{
    // Cursor offset inside the bar at the press, in bar coordinates.
    QPoint grab;
    // While set, no dock is considered; the bar can only float.
    bool ctrl = false;
    // `docks` and `sizes` run in parallel, index for index. QPointer lets a dock deleted during
    // the drag be skipped.
    std::vector<QPointer<TDock>> docks;
    std::vector<QSize> sizes;
    QSize floatSize;
    TDock* target = nullptr;
    // Screen rectangle shown to the user; a null rectangle means no drop is possible.
    QRect outline;
    // Whether the forbidden cursor is pushed, so it is popped exactly once.
    bool forbidden = false;
    // Reused when Ctrl is pressed or released without the mouse moving.
    QPoint lastCursor;
    DragOutline outlineWindow;
};

struct TCustomToolWindow::SizingState
{
    // Edge number 0..7, decoded into sides by sizingMove.
    int edge = 0;
    QRect start;
    QRect rect;
    QPoint cursor;
    // Minimum size in window pixels, client minimum plus frame.
    int minWidth = 1;
    int minHeight = 1;
    DragOutline outlineWindow;
};

namespace {

struct SysColors
{
    QColor face, highlight, shadow, dkShadow, light;
};

SysColors sysColors()
{
    const QPalette pal = QApplication::palette();
    // Face, highlight, shadow, dark shadow and light taken from the palette's Button, Light, Dark,
    // Shadow and Midlight roles.
    return {pal.color(QPalette::Button), pal.color(QPalette::Light), pal.color(QPalette::Dark),
            pal.color(QPalette::Shadow), pal.color(QPalette::Midlight)};
}

const QColor ActiveCaptionColor(10, 36, 106);
const QColor InactiveCaptionColor(128, 128, 128);
const QColor CaptionText(255, 255, 255);

// A one-pixel ring: top and left in one colour, bottom and right (with the
// top-right and bottom-left corners) in the other.
void ring(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // For a 10×5 rectangle the top row covers 9 pixels and the left column 4, so the top-right
    // pixel (9,0) and the bottom-left pixel (0,4) take the bottom-right colour.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

void drawCaptionClose(QPainter& p, const QRect& r, bool pushed)
{
    const SysColors c = sysColors();
    // A pushed button swaps the ring colours for a sunken look.
    if (pushed) {
        ring(p, r, c.dkShadow, c.highlight);
        ring(p, r.adjusted(1, 1, -1, -1), c.shadow, c.light);
    } else {
        ring(p, r, c.light, c.dkShadow);
        ring(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
    }
    p.fillRect(r.adjusted(2, 2, -2, -2), c.face);
    // The cross, two pixels wide, moved by one while pushed.
    const int shift = pushed ? 1 : 0;
    const QRect g = r.adjusted(3 + shift, 3 + shift, -3 + shift, -3 + shift);
    // Each of the n rows draws a two-pixel dash on both diagonals. For a 14×12 button, g is 8×6
    // and n is 5.
    const int n = std::min(g.width(), g.height()) - 1;
    for (int i = 0; i < n; ++i) {
        p.fillRect(QRect(g.left() + i, g.top() + i, 2, 1), Qt::black);
        p.fillRect(QRect(g.left() + n - 1 - i, g.top() + i, 2, 1), Qt::black);
    }
}

std::vector<TCustomToolWindow*>& floatingToolWindows()
{
    // Function-local static, so it exists before any bar registers and regardless of
    // initialisation order.
    static std::vector<TCustomToolWindow*> list;
    return list;
}

// Floating bars follow the program's activation and their forms' showing,
// hiding and minimising.
void toolWindowHook(HookKind kind, QObject* window, qintptr, qintptr)
{
    // Walks a copy, so bars added to or removed from the list while a bar updates cannot disturb
    // the loop.
    const std::vector<TCustomToolWindow*> bars = floatingToolWindows();
    for (TCustomToolWindow* bar : bars) {
        if (kind == HookKind::ActivateApp || (kind == HookKind::WindowPosChanged && bar->Form() == window))
            bar->UpdateVisibility();
    }
}

constexpr HookKinds toolWindowHookKinds
    = hookKind(HookKind::ActivateApp) | hookKind(HookKind::WindowPosChanged) | hookKind(HookKind::DestroyingWindow);

// Buttons ask where the bar around them is docked, to open their menus on
// the side away from the dock's edge.
int dockPositionOf(QWidget* control)
{
    // Climbs parents until the first bar, or until a top-level widget that is not a bar. Reaching
    // neither, or a floating bar, yields 4.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* bar = qobject_cast<TCustomToolWindow*>(w))
            return bar->DockedTo() ? static_cast<int>(bar->DockedTo()->Position()) : 4;
        if (w->isWindow() && !qobject_cast<TCustomToolWindow*>(w))
            break;
    }
    return 4;
}

// Docks of a form in search order: at each level the docks first (top,
// bottom, left, right), then the docks inside the other shown controls.
void collectDocks(QWidget* w, std::vector<TDock*>& out)
{
    std::vector<TDock*> docks;
    std::vector<QWidget*> others;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisible())
            continue;
        if (auto* d = qobject_cast<TDock*>(c))
            docks.push_back(d);
        else
            others.push_back(c);
    }
    // The stable sort keeps creation order among docks of the same position.
    std::stable_sort(docks.begin(), docks.end(),
                     [](const TDock* a, const TDock* b) { return a->Position() < b->Position(); });
    out.insert(out.end(), docks.begin(), docks.end());
    // Recurses depth-first into non-dock controls only; docks are not searched inside.
    for (QWidget* c : others)
        collectDocks(c, out);
}

} // namespace

TFloatingWindowParent::TFloatingWindowParent(QWidget* OwnerForm, QWidget* bar)
    : QObject(OwnerForm)
    , m_ownerForm(OwnerForm)
{
    // The object's address in 16 zero-padded hex digits makes the name unique per instance.
    setObjectName(
        QStringLiteral("FloatingWindowParent_%1").arg(reinterpret_cast<quintptr>(this), 16, 16, QLatin1Char('0')));
    // Filters the bar's own events; deleting this object removes the filter.
    bar->installEventFilter(this);
}

bool TFloatingWindowParent::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Hands focus back to the owner form but returns false, so the bar still receives the
        // Escape key.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_ownerForm) {
            m_ownerForm->activateWindow();
            m_ownerForm->setFocus();
            return false;
        }
    }
    return false;
}

TCustomToolWindow::TCustomToolWindow(QWidget* parent)
    : QWidget(nullptr)
{
    // Rejected before anything is set up; the QWidget base has no parent yet.
    if (parent && !qobject_cast<TDock*>(parent) && !parent->isWindow())
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(1, 1);
    setMaximumSize(32767, 32767);
    // One registration per bar; the destructor's RemoveHookProc lowers exactly what this raised.
    AddHookProc(toolWindowHook, toolWindowHookKinds);
    DockPositionQuery = dockPositionOf;
    // The raised counter makes the setVisible override pass straight to QWidget while the parent
    // changes.
    ++m_reparenting;
    if (auto* dock = qobject_cast<TDock*>(parent)) {
        QWidget::setParent(dock);
        m_lastOrientation = dock->Orientation();
    }
    --m_reparenting;
    recomputeFrame();
    // Forms call FinishLoading once their children are in; otherwise it
    // runs when control returns to the event loop.
    m_pendingParent = parent;
    // `this` as context object, so the deferred call is dropped if the bar is destroyed first;
    // FinishLoading ignores a second run.
    QTimer::singleShot(0, this, [this] { FinishLoading(); });
}

TCustomToolWindow::~TCustomToolWindow()
{
    // Stops Arrange and keeps changeParent from emitting its announce signals during teardown.
    m_destroying = true;
    // A drag in progress may hold the forbidden override cursor, which is application-wide.
    if (m_drag && m_drag->forbidden)
        QApplication::restoreOverrideCursor();
    m_drag.reset();
    m_sizing.reset();
    if (m_dockedTo)
        m_dockedTo->forgetBar(this);
    // With use-last-dock on, the last dock keeps the bar in its list while the bar is elsewhere.
    if (m_lastDock && m_lastDock != m_dockedTo)
        m_lastDock->forgetBar(this);
    auto& floating = floatingToolWindows();
    floating.erase(std::remove(floating.begin(), floating.end(), this), floating.end());
    delete m_floatParent;
    RemoveHookProc(toolWindowHook);
}

void TCustomToolWindow::FinishLoading()
{
    if (!m_loading)
        return;
    // Cleared before changeParent, which only records the target while m_loading is set.
    m_loading = false;
    InitializeOrdering();
    QWidget* target = m_pendingParent;
    m_pendingParent = nullptr;
    if (target)
        changeParent(target);
    Arrange(m_dockedTo);
    if (m_dockedTo)
        m_dockedTo->ArrangeToolbars();
}

// The owner is taken, in order, from the floating parent, then the dock's window, then the parent
// still pending, then the widget parent.
QWidget* TCustomToolWindow::Form() const
{
    if (m_floatParent)
        return m_floatParent->OwnerForm();
    if (m_dockedTo)
        return m_dockedTo->window();
    if (QWidget* p = m_pendingParent)
        return p->window();
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void TCustomToolWindow::setDockedTo(TDock* dock)
{
    if (dock) {
        changeParent(dock);
        return;
    }
    // Floating always means floating over the form the bar already belongs to.
    QWidget* form = Form();
    if (!form)
        throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(objectName()).toStdString());
    changeParent(form);
}

void TCustomToolWindow::changeParent(QWidget* target)
{
    auto* newDock = qobject_cast<TDock*>(target);
    if (target && !newDock && !target->isWindow())
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");
    if (m_loading) {
        m_pendingParent = target;
        return;
    }
    QWidget* newForm = newDock ? nullptr : target;
    // Already in this dock, or already floating over this form: nothing changes and no signals are
    // emitted.
    if (newDock && newDock == m_dockedTo && parentWidget() == newDock)
        return;
    if (newForm && m_floatParent && m_floatParent->OwnerForm() == newForm)
        return;

    // Leaving to no parent, or leaving during destruction, is silent.
    const bool announce = target && !m_destroying;
    if (announce) {
        emit DockChanging();
        emit DockChangingEx(newDock);
        emit Recreating();
    }
    ++m_reparenting;
    // With m_reparenting raised, a floating bar hides here, so it is not seen mid-move.
    UpdateVisibility();
    TDock* oldDock = m_dockedTo;
    // Both docks defer arranging until the matching EndUpdate calls, which run in reverse order at
    // the end.
    if (oldDock)
        oldDock->BeginUpdate();
    if (newDock)
        newDock->BeginUpdate();
    if (target) {
        emit DockChangingHidden(newDock);
        // Children are measured for the new place with the bar's size kept.
        if (m_parentedOnce)
            ArrangeControls(true, m_lastOrientation, newDock);
    }
    // Blocks the Arrange calls made by recomputeFrame until the new parent is in place; a pending
    // arrange runs after the unlock.
    ++m_arrangeLock;

    if (oldDock) {
        // With use-last-dock on, the old dock stays in charge of the bar's list entry.
        if (!m_useLastDock)
            oldDock->ChangeDockList(false, this);
        oldDock->ToolbarVisibilityChanged(this, true);
    }

    // The old floating parent is detached now but deleted only after the new parent is set.
    TFloatingWindowParent* oldFloat = m_floatParent.data();
    m_floatParent = nullptr;
    m_dockedTo = newDock;
    if (newDock) {
        QWidget::setParent(newDock);
        QWidget::setVisible(m_visibleProp);
    } else if (newForm) {
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
        // A floating bar is a frameless Tool window; on top of all forms it also asks to stay on
        // top.
        if (m_floatingMode == fmOnTopOfAllForms)
            flags |= Qt::WindowStaysOnTopHint;
        QWidget::setParent(newForm, flags);
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_floatParent = new TFloatingWindowParent(newForm, this);
    } else {
        QWidget::setParent(nullptr);
    }
    recomputeFrame();
    delete oldFloat;

    if (newDock) {
        // setLastDock adds the dock to its list itself, so ChangeDockList runs only in the other
        // branch.
        if (m_useLastDock)
            setLastDock(newDock);
        else
            newDock->ChangeDockList(true, this);
        newDock->ToolbarVisibilityChanged(this, false);
    }

    auto& floating = floatingToolWindows();
    floating.erase(std::remove(floating.begin(), floating.end(), this), floating.end());
    if (m_floatParent) {
        floating.push_back(this);
        ++m_positionLock;
        // Restores the remembered floating position without emitting Moved.
        move(m_floatingPosition);
        --m_positionLock;
        watchForm(newForm);
    }
    --m_arrangeLock;
    if (m_arrangePending)
        Arrange(m_dockedTo);
    --m_reparenting;
    // Now that m_reparenting is lowered, a floating bar may show again.
    UpdateVisibility();
    if (target) {
        m_lastOrientation = newDock ? newDock->Orientation() : BarOrientation::Floating;
        m_parentedOnce = true;
        // A single Moved is emitted for the whole change, after loading and outside any position
        // lock.
        if (!m_loading && m_positionLock == 0)
            emit Moved();
    }
    if (newDock)
        newDock->EndUpdate();
    if (oldDock)
        oldDock->EndUpdate();
    if (announce) {
        emit Recreated();
        emit DockChanged();
    }
}

void TCustomToolWindow::watchForm(QWidget* form)
{
    if (m_watchedForm == form)
        return;
    if (m_watchedForm)
        m_watchedForm->removeEventFilter(this);
    m_watchedForm = form;
    if (form)
        form->installEventFilter(this);
}

bool TCustomToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedForm) {
        // A floating bar stays above its form, as an owned window does.
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
            // Deferred, so the raise comes after the form's own activation or show has brought it
            // up.
            QTimer::singleShot(0, this, [this] {
                if (m_floatParent && isVisible())
                    raise();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCustomToolWindow::UpdateVisibility()
{
    if (!m_floatParent)
        return;
    // Only floating bars are managed; a docked bar follows its dock.
    const bool active = ::IsApplicationActive();
    bool show = m_visibleProp && m_reparenting == 0;
    if (m_floatingMode == fmOnTopOfParentForm) {
        QWidget* form = Form();
        // On top of its parent form, the bar disappears while the form is hidden or minimised.
        show = show && form && form->isVisible() && !form->isMinimized();
    }
    if (m_hideWhenInactive)
        show = show && active;
    // The caption greys only for bars that stay visible while the program is inactive.
    const bool inactive = !m_hideWhenInactive && !active;
    if (inactive != m_inactiveCaption) {
        m_inactiveCaption = inactive;
        update();
    }
    if (show != isVisible()) {
        QWidget::setVisible(show);
        // Raised on every appearance to sit above its form.
        if (show)
            raise();
    }
}

void TCustomToolWindow::setVisible(bool visible)
{
    // Visibility changes from internal moves leave the user's visible property alone.
    if (m_reparenting > 0) {
        QWidget::setVisible(visible);
        return;
    }
    // The dock is told in every case, but VisibleChanged is emitted only when the property
    // changes.
    const bool changed = visible != m_visibleProp;
    m_visibleProp = visible;
    if (m_floatParent)
        UpdateVisibility();
    else
        QWidget::setVisible(visible);
    if (m_dockedTo)
        m_dockedTo->ToolbarVisibilityChanged(this, false);
    if (changed)
        emit VisibleChanged();
}

// Called by a dock that is going away; clears every reference to it the bar holds.
void TCustomToolWindow::DockGone(TDock* dock)
{
    if (m_dockedTo == dock)
        m_dockedTo = nullptr;
    if (m_lastDock == dock)
        m_lastDock = nullptr;
    if (m_defaultDock == dock)
        m_defaultDock = nullptr;
}

FrameParams TCustomToolWindow::FrameFor(const TDock* dock) const
{
    FrameParams p;
    p.Place = dock ? dock->Orientation() : BarOrientation::Floating;
    // A floating bar can always be dragged.
    p.AllowDrag = dock ? dock->AllowDrag() : true;
    p.DragHandleStyle = m_dragHandleStyle;
    p.CloseButtonWhenDocked = m_closeButtonWhenDocked;
    p.ShowCaption = m_showCaption;
    p.Metrics = m_metrics;
    return p;
}

QPoint TCustomToolWindow::ClientOrigin() const
{
    return QPoint(m_nonClient.left(), m_nonClient.top());
}

void TCustomToolWindow::recomputeFrame()
{
    m_nonClient = FrameMargins(FrameFor(m_dockedTo));
    // The frame becomes the contents margins, so contentsRect() is the client area everywhere
    // else.
    setContentsMargins(m_nonClient);
    Arrange(m_dockedTo);
    update();
}

void TCustomToolWindow::Arrange(TDock* DockingTo, bool Resize)
{
    // Arranging is deferred while locked, loading, being destroyed or unparented; m_arrangePending
    // makes changeParent run it after the unlock.
    if (m_arrangeLock > 0 || m_loading || m_destroying || (!parentWidget() && !m_floatParent)) {
        m_arrangePending = true;
        return;
    }
    m_arrangePending = false;
    const BarOrientation orientation = DockingTo ? DockingTo->Orientation() : BarOrientation::Floating;
    QSize client = ArrangeControls(true, orientation, DockingTo);
    if (!Resize)
        return;
    const QMargins nc = FrameMargins(FrameFor(DockingTo));
    if (DockingTo && DockingTo == m_dockedTo) {
        // The bar is at least as thick as its row, so bars on one row line up.
        const int row = DockingTo->GetRowSize(m_dockRow, this);
        const bool vertical = DockingTo->Vertical();
        if (vertical)
            client.setWidth(std::max(client.width(), row));
        else
            client.setHeight(std::max(client.height(), row));
        if (m_fullSize) {
            const QMargins dnc = DockingTo->NonClient();
            // A full-size bar spans the dock's inside length minus its own frame. A dock 500 wide
            // with margins 2 and 2, and a bar frame of 10 and 2, gives a client width of 484.
            if (vertical)
                client.setHeight(DockingTo->height() - dnc.top() - dnc.bottom() - nc.top() - nc.bottom());
            else
                client.setWidth(DockingTo->width() - dnc.left() - dnc.right() - nc.left() - nc.right());
        }
    }
    // Never smaller than 1×1.
    const QSize size(std::max(1, client.width() + nc.left() + nc.right()),
                     std::max(1, client.height() + nc.top() + nc.bottom()));
    if (size != this->size()) {
        // The lock keeps resizeEvent from arranging the dock; the dock is arranged once, just
        // below.
        ++m_positionLock;
        SizeChanging(size.width(), size.height());
        resize(size);
        --m_positionLock;
        if (m_dockedTo)
            m_dockedTo->ArrangeToolbars();
    }
}

void TCustomToolWindow::GetMinimumSize(int& Width, int& Height)
{
    // The default minimum is the frame alone.
    Width = 0;
    Height = 0;
}

void TCustomToolWindow::SizeChanging(int, int) { }

bool TCustomToolWindow::IsControlTransparent(QWidget*)
{
    return false;
}

void TCustomToolWindow::InitializeOrdering() { }

void TCustomToolWindow::ReadPositionData(const TPositionReadIntProc&, void*) { }

void TCustomToolWindow::WritePositionData(const TPositionWriteIntProc&, void*) { }

void TCustomToolWindow::BeginSizing(int) { }

void TCustomToolWindow::EndSizing(bool) { }

void TCustomToolWindow::SizingStep(QRect&, const QRect&) { }

void TCustomToolWindow::GetParams(bool& UseStandardAlign, bool& SizeFromCorners, bool& ClipCursorWhileSizing)
{
    // Only SizeFromCorners is used by hitAt; corners resize when it is true.
    UseStandardAlign = true;
    SizeFromCorners = true;
    ClipCursorWhileSizing = true;
}

// ---- properties ----

void TCustomToolWindow::setBorderStyle(TBorderStyle value)
{
    // The border style only shapes the docked frame.
    if (m_borderStyle == value)
        return;
    m_borderStyle = value;
    if (m_dockedTo)
        recomputeFrame();
}

void TCustomToolWindow::setCaption(const QString& text)
{
    setWindowTitle(text);
    if (m_floatParent)
        update();
}

QColor TCustomToolWindow::Color() const
{
    // An invalid colour means the palette's button colour.
    return m_color.isValid() ? m_color : QApplication::palette().color(QPalette::Button);
}

void TCustomToolWindow::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TCustomToolWindow::setCloseButton(bool value)
{
    if (m_closeButton == value)
        return;
    m_closeButton = value;
    if (m_floatParent)
        update();
}

void TCustomToolWindow::setCloseButtonWhenDocked(bool value)
{
    if (m_closeButtonWhenDocked == value)
        return;
    m_closeButtonWhenDocked = value;
    if (m_dockedTo)
        recomputeFrame();
}

void TCustomToolWindow::setDockPos(int value)
{
    m_dockPos = value;
    if (m_dockedTo)
        m_dockedTo->ArrangeToolbars();
}

void TCustomToolWindow::setDockRow(int value)
{
    m_dockRow = value;
    if (m_dockedTo)
        m_dockedTo->ArrangeToolbars();
}

void TCustomToolWindow::setDragHandleStyle(TDragHandleStyle value)
{
    if (m_dragHandleStyle == value)
        return;
    m_dragHandleStyle = value;
    if (m_dockedTo)
        recomputeFrame();
}

void TCustomToolWindow::setFloatingMode(TToolWindowFloatingMode value)
{
    if (m_floatingMode == value)
        return;
    m_floatingMode = value;
    if (m_floatParent) {
        const bool visible = isVisible();
        // Changing a window flag hides a shown window, so it is shown again when it was visible.
        setWindowFlag(Qt::WindowStaysOnTopHint, value == fmOnTopOfAllForms);
        if (visible)
            QWidget::setVisible(true);
    }
    UpdateVisibility();
}

void TCustomToolWindow::setFullSize(bool value)
{
    if (m_fullSize == value)
        return;
    m_fullSize = value;
    Arrange(m_dockedTo);
    if (m_dockedTo)
        m_dockedTo->ArrangeToolbars();
}

void TCustomToolWindow::setHideWhenInactive(bool value)
{
    if (m_hideWhenInactive == value)
        return;
    m_hideWhenInactive = value;
    UpdateVisibility();
}

void TCustomToolWindow::setLastDock(TDock* dock)
{
    // While use-last-dock is on and the bar is docked, the last dock is always the current one.
    if (m_useLastDock && m_dockedTo)
        dock = m_dockedTo;
    if (dock == m_lastDock)
        return;
    // The bar's current parent dock keeps the entry it holds for the bar.
    if (m_lastDock && m_lastDock != parentWidget())
        m_lastDock->ChangeDockList(false, this);
    m_lastDock = dock;
    if (dock) {
        // Naming a last dock turns use-last-dock on.
        m_useLastDock = true;
        dock->ChangeDockList(true, this);
    }
}

void TCustomToolWindow::setShowCaption(bool value)
{
    if (m_showCaption == value)
        return;
    m_showCaption = value;
    if (m_floatParent)
        recomputeFrame();
}

void TCustomToolWindow::setUseLastDock(bool value)
{
    m_useLastDock = value;
    if (value)
        setLastDock(m_dockedTo);
    else {
        if (m_lastDock && m_lastDock != parentWidget())
            m_lastDock->ChangeDockList(false, this);
        m_lastDock = nullptr;
    }
}

void TCustomToolWindow::setFloatingPosition(QPoint position)
{
    m_floatingPosition = position;
    if (m_floatParent) {
        ++m_positionLock;
        move(position);
        --m_positionLock;
    }
}

// ---- painting ----

void TCustomToolWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintFrame(p);
    paintClient(p);
}

void TCustomToolWindow::paintFrame(QPainter& p)
{
    if (m_floatParent)
        paintFloatingFrame(p);
    else
        paintDockedFrame(p);
}

void TCustomToolWindow::paintDockedFrame(QPainter& p)
{
    const SysColors c = sysColors();
    const QRect r = rect();
    const bool background = m_dockedTo && m_dockedTo->UsingBackground() && m_dockedTo->BackgroundOnToolbars();
    // The single style draws a raised outer ring; otherwise the ring takes the bar's colour.
    if (m_borderStyle == bsSingle)
        ring(p, r, c.highlight, c.shadow);
    else
        ring(p, r, Color(), Color());
    // The inner ring, and the handle strip behind its lines.
    const QRegion inner = QRegion(r.adjusted(1, 1, -1, -1)) - QRegion(contentsRect());
    if (background) {
        p.save();
        p.setClipRegion(inner);
        m_dockedTo->DrawBackground(p, r.adjusted(1, 1, -1, -1), this);
        p.restore();
    } else {
        for (const QRect& part : inner)
            p.fillRect(part, Color());
    }
    if (!m_dockedTo || !m_dockedTo->AllowDrag())
        return;
    const FrameParams fp = FrameFor(m_dockedTo);
    const bool vertical = fp.Place == BarOrientation::Vertical;
    // Two, one or no grip lines, each 3 pixels thick and placed 3 pixels apart from
    // DragHandleOffset on.
    const int lines = m_dragHandleStyle == dhDouble ? 2 : m_dragHandleStyle == dhSingle ? 1 : 0;
    const int offset = DragHandleOffset(fp);
    const QRect close = DockedCloseButton(fp, size());
    for (int i = 0; i < lines; ++i) {
        const int at = offset + 3 * i;
        QRect strip;
        if (vertical) {
            const int right = close.isNull() ? width() - 3 : close.left() - 2;
            strip = QRect(QPoint(2, at), QPoint(right, at + 2));
        } else {
            // A horizontal dock's grip starts lower when a close button sits above it; a vertical
            // dock's grip stops short of the close button.
            const int top = close.isNull() ? 2 : 14;
            strip = QRect(QPoint(at, top), QPoint(at + 2, height() - 3));
        }
        ring(p, strip, c.highlight, c.shadow);
        p.fillRect(strip.adjusted(1, 1, -1, -1), c.face);
        // One highlight pixel at the strip's far end closes the raised look.
        if (vertical)
            p.fillRect(QRect(strip.right(), strip.top(), 1, 1), c.highlight);
        else
            p.fillRect(QRect(strip.left(), strip.bottom(), 1, 1), c.highlight);
    }
    if (!close.isNull())
        drawCaptionClose(p, close, m_closeButtonDown);
}

void TCustomToolWindow::paintFloatingFrame(QPainter& p)
{
    const SysColors c = sysColors();
    const QRect r = rect();
    // The whole frame is filled with the face colour before the two raised rings.
    for (const QRect& part : QRegion(r).subtracted(QRegion(contentsRect())))
        p.fillRect(part, c.face);
    ring(p, r, c.light, c.dkShadow);
    ring(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
    const FrameParams fp = FrameFor(nullptr);
    const QRect caption = FloatingCaption(fp, size());
    // Without a caption the frame is complete.
    if (caption.isNull())
        return;
    const QColor captionColor = m_inactiveCaption ? InactiveCaptionColor : ActiveCaptionColor;
    const QRect bar(caption.left(), caption.top(), caption.width(), caption.height() - 1);
    p.fillRect(bar, captionColor);
    // The caption's last row is left in the face colour as a separator.
    p.fillRect(QRect(caption.left(), caption.bottom(), caption.width(), 1), c.face);
    QRect closeRect;
    if (m_closeButton)
        closeRect = FloatingCloseButton(fp, size());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(CaptionText);
    QRect textRect = bar.adjusted(1, 0, -1, 0);
    // The title stops 2 pixels left of the close button and is shortened to fit.
    if (!closeRect.isNull())
        textRect.setRight(closeRect.left() - 2);
    const QFontMetrics fm(font);
    const QString text
        = ShortenCaption(windowTitle(), textRect.width(), [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (!closeRect.isNull()) {
        // The close button sits inside a one-pixel ring of the caption colour.
        ring(p, closeRect, captionColor, captionColor);
        drawCaptionClose(p, closeRect.adjusted(1, 1, -1, -1), m_closeButtonDown);
    }
}

void TCustomToolWindow::paintClient(QPainter& p)
{
    const QRect client = contentsRect();
    if (m_dockedTo && m_dockedTo->UsingBackground() && m_dockedTo->BackgroundOnToolbars())
        m_dockedTo->DrawBackground(p, client, this);
    else
        p.fillRect(client, Color());
}

// ---- mouse ----

void TCustomToolWindow::mousePressEvent(QMouseEvent* event)
{
    // Any press while dragging, sizing or tracking cancels that action without applying it.
    if (m_drag) {
        endMoving(false);
        return;
    }
    if (m_sizing) {
        endResizing(false);
        return;
    }
    if (m_trackingClose) {
        endCloseTracking(false);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const HitCode hit = hitAt(pos);
    if (hit == HTCLIENT) {
        QPointer<TCustomToolWindow> self(this);
        // Once the press is seen, later moves and the release go to the client signals even
        // outside the client.
        m_clientPress = true;
        emit MouseDown(event->button(), event->modifiers(), pos - ClientOrigin());
        // A MouseDown handler may delete the bar.
        if (!self)
            return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // On a dock that forbids dragging, the frame does nothing, close button included.
    if (m_dockedTo && !m_dockedTo->AllowDrag())
        return;
    if (hit == HTCLOSE) {
        trackCloseButton(pos);
        return;
    }
    if (m_floatParent) {
        // Pressing the frame of a parent-bound bar brings its form forward first, when activating
        // the parent is enabled.
        if (m_activateParent && m_floatingMode == fmOnTopOfParentForm && Form()) {
            Form()->raise();
            Form()->activateWindow();
        }
        // Above its form, which has just come to the top.
        raise();
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
            // The hit code is turned into the edge number that sizingMove decodes.
            beginResizing(hit - 10, event->globalPosition().toPoint());
            return;
        }
    }
    QWidget* child = childAt(pos);
    // A press on a visible child that is not transparent starts no drag.
    if (child && child->isVisible() && !IsControlTransparent(child))
        return;
    // Pressing with Ctrl held starts the drag with docking turned off.
    beginMoving(event->globalPosition().toPoint(), pos, event->modifiers().testFlag(Qt::ControlModifier));
}

void TCustomToolWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (m_drag) {
        dragMove(global);
        return;
    }
    if (m_sizing) {
        sizingMove(global);
        return;
    }
    if (m_trackingClose) {
        hitCloseTracking(event->position().toPoint());
        return;
    }
    const QPoint pos = event->position().toPoint();
    const HitCode hit = hitAt(pos);
    // MouseMove keeps going to the client while a client press is held, even outside the client.
    if (hit == HTCLIENT || m_clientPress) {
        QPointer<TCustomToolWindow> self(this);
        emit MouseMove(event->buttons(), event->modifiers(), pos - ClientOrigin());
        if (!self)
            return;
    }
    // Docked bars use the default cursor.
    if (!m_floatParent) {
        unsetCursor();
        return;
    }
    // The platform gives no cursor for our own frame: pick it from the zone.
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        setCursor(Qt::SizeHorCursor);
        break;
    case HTTOP:
    case HTBOTTOM:
        setCursor(Qt::SizeVerCursor);
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void TCustomToolWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // Not while the mouse is busy moving, sizing or closing the bar.
    if (m_drag || m_sizing || m_trackingClose) {
        event->accept();
        return;
    }
    if (!m_popupMenu) {
        // Ignoring the event lets it reach the parent widget.
        event->ignore(); // the dock's menu, if any
        return;
    }
    m_popupMenu->popup(event->globalPos());
}

void TCustomToolWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag || m_sizing || m_trackingClose) {
        // Other buttons are swallowed until the left one ends it.
        if (event->button() != Qt::LeftButton)
            return;
        if (m_drag) {
            // The release position is applied before ending, so the drop uses the final cursor.
            dragMove(event->globalPosition().toPoint());
            endMoving(true);
        } else if (m_sizing) {
            sizingMove(event->globalPosition().toPoint());
            endResizing(true);
        } else {
            // Accepted only if the cursor is still over the button.
            endCloseTracking(m_closeButtonDown);
        }
        return;
    }
    const QPoint pos = event->position().toPoint();
    const bool captured = m_clientPress;
    // The capture ends only when every button is up.
    if (event->buttons() == Qt::NoButton)
        m_clientPress = false;
    if (captured || hitAt(pos) == HTCLIENT)
        emit MouseUp(event->button(), event->modifiers(), pos - ClientOrigin());
}

HitCode TCustomToolWindow::hitAt(QPoint pos)
{
    bool useStandardAlign, sizeFromCorners, clip;
    GetParams(useStandardAlign, sizeFromCorners, clip);
    HitParams hp;
    hp.Frame = FrameFor(m_dockedTo);
    hp.CloseButton = m_closeButton;
    hp.SizeFromCorners = sizeFromCorners;
    return FrameHitTest(hp, size(), pos);
}

void TCustomToolWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press has already started a drag: a double click cancels
    // it before acting on its own.
    if (m_drag)
        endMoving(false);
    if (m_sizing)
        endResizing(false);
    if (m_trackingClose) {
        endCloseTracking(false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    QWidget* child = childAt(event->position().toPoint());
    if (child && child->isVisible() && !IsControlTransparent(child))
        return;
    doubleClick();
}

void TCustomToolWindow::doubleClick()
{
    if (m_dockedTo) {
        // Floating is allowed only from a dock that permits dragging and in dmCanFloat mode.
        if (!m_dockedTo->AllowDrag() || m_dockMode != dmCanFloat)
            return;
        setDockedTo(nullptr);
        // Passing false brings the whole bar onto the screen.
        MoveOnScreen(false);
        return;
    }
    if (!m_floatParent)
        return;
    // Back to the last dock; otherwise to the default dock, on its first row.
    if (m_lastDock) {
        setDockedTo(m_lastDock);
    } else if (m_defaultDock) {
        m_dockRow = 0;
        m_dockPos = -8;
        setDockedTo(m_defaultDock);
    }
}

void TCustomToolWindow::keyPressEvent(QKeyEvent* event)
{
    if (m_drag || m_sizing) {
        if (event->key() == Qt::Key_Escape) {
            if (m_drag)
                endMoving(false);
            else
                endResizing(false);
        } else if (m_drag && event->key() == Qt::Key_Control) {
            m_drag->ctrl = true;
            dragMove(m_drag->lastCursor);
        }
        // Every other key is swallowed during a drag or resize.
        return;
    }
    if (m_trackingClose)
        return;
    QWidget::keyPressEvent(event);
}

void TCustomToolWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (m_drag && event->key() == Qt::Key_Control) {
        m_drag->ctrl = false;
        dragMove(m_drag->lastCursor);
        return;
    }
    if (m_drag || m_sizing || m_trackingClose)
        return;
    QWidget::keyReleaseEvent(event);
}

// ---- dragging ----

std::vector<TDock*> TCustomToolWindow::candidateDocks() const
{
    std::vector<TDock*> docks;
    // This mode allows moving only within the current dock.
    if (m_dockMode == dmCannotFloatOrChangeDocks) {
        if (m_dockedTo)
            docks.push_back(m_dockedTo);
        return docks;
    }
    QWidget* form = Form();
    if (!form)
        return docks;
    std::vector<TDock*> all;
    collectDocks(form, all);
    // A dock qualifies if it allows dragging and its position's bit is set in m_dockableTo.
    // Position 2 needs bit 0x4.
    for (TDock* d : all)
        if (d->AllowDrag() && (m_dockableTo & (1 << d->Position())))
            docks.push_back(d);
    return docks;
}

QSize TCustomToolWindow::sizeFor(TDock* dock)
{
    // The current dock keeps the current size; any other place is measured without being applied.
    if (dock && dock == m_dockedTo)
        return size();
    const BarOrientation orientation = dock ? dock->Orientation() : BarOrientation::Floating;
    const QSize client = ArrangeControls(false, orientation, dock);
    const QMargins nc = FrameMargins(FrameFor(dock));
    return QSize(client.width() + nc.left() + nc.right(), client.height() + nc.top() + nc.bottom());
}

QRect TCustomToolWindow::workAreaAt(QPoint point) const
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) {
        // The nearest monitor, as for a point off every screen.
        qint64 best = -1;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            // Distance from the point to each screen rectangle, zero on an axis where the point is
            // inside. A point at x −50, beside a screen starting at x 0, has dx 50.
            const int dx = std::max({g.left() - point.x(), 0, point.x() - g.right()});
            const int dy = std::max({g.top() - point.y(), 0, point.y() - g.bottom()});
            const qint64 d = qint64(dx) * dx + qint64(dy) * dy;
            if (best < 0 || d < best) {
                best = d;
                screen = s;
            }
        }
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A fixed 640×480 area is used when there are no screens at all.
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

void TCustomToolWindow::beginMoving(QPoint globalPos, QPoint localPos, bool ctrl)
{
    // Client events stop here; the drag takes over the mouse.
    m_clientPress = false; // the drag holds the mouse from here
    m_drag = std::make_unique<DragState>();
    m_drag->grab = localPos;
    m_drag->ctrl = ctrl;
    // Sizes are measured once per drag, so dragMove does not lay out children on each move.
    for (TDock* d : candidateDocks()) {
        m_drag->docks.emplace_back(d);
        m_drag->sizes.push_back(sizeFor(d));
    }
    m_drag->floatSize = sizeFor(nullptr);
    grabMouse();
    // The keyboard grab lets Escape and Ctrl reach the bar whatever holds the focus.
    grabKeyboard();
    dragMove(globalPos);
}

void TCustomToolWindow::dragMove(QPoint globalPos)
{
    DragState& d = *m_drag;
    d.lastCursor = globalPos;
    d.target = nullptr;
    QSize targetSize;
    if (!d.ctrl) {
        for (size_t i = 0; i < d.docks.size(); ++i) {
            TDock* dock = d.docks[i];
            if (!dock)
                continue;
            DockTarget t;
            t.ScreenRect = QRect(dock->mapToGlobal(QPoint(0, 0)), dock->size());
            t.Vertical = dock->Vertical();
            t.BarSize = d.sizes[i];
            // Each dock is tested alone as a one-entry list, so 0 means this dock is hit. The
            // first dock in search order that hits and is not vetoed wins.
            if (ChooseDock({t}, globalPos, d.grab, size()) != 0)
                continue;
            bool accept = true;
            if (dock->OnRequestDock)
                dock->OnRequestDock(dock, this, accept);
            if (!accept)
                continue;
            d.target = dock;
            targetSize = d.sizes[i];
            break;
        }
    }
    int thickness = 1;
    if (d.target) {
        // Over a dock, the outline takes the bar's size for that dock and keeps the grab point
        // proportional, so the cursor stays at the same relative spot.
        d.outline = QRect(globalPos - ProportionalGrab(d.grab, size(), targetSize), targetSize);
    } else if (m_dockMode == dmCanFloat) {
        d.outline
            = FloatingOutline(globalPos, d.grab, size(), d.floatSize, workAreaAt(globalPos), m_metrics, m_showCaption);
        thickness = m_metrics.Border;
    } else {
        // Not over a dock and unable to float: no outline and the forbidden cursor.
        d.outline = QRect();
    }
    const bool forbidden = d.outline.isNull();
    // The override cursor is pushed or popped only when the state flips, so pushes and pops stay
    // balanced.
    if (forbidden != d.forbidden) {
        d.forbidden = forbidden;
        if (forbidden)
            QApplication::setOverrideCursor(Qt::ForbiddenCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    d.outlineWindow.place(d.outline, thickness);
}

QRect TCustomToolWindow::DragOutlineRect() const
{
    if (m_drag)
        return m_drag->outline;
    if (m_sizing)
        return m_sizing->rect;
    return QRect();
}

TDock* TCustomToolWindow::DragTarget() const
{
    return m_drag ? m_drag->target : nullptr;
}

void TCustomToolWindow::endMoving(bool drop)
{
    // m_drag is emptied first, so it is null while changeParent and the handlers it triggers run.
    std::unique_ptr<DragState> d = std::move(m_drag);
    releaseMouse();
    releaseKeyboard();
    if (d->forbidden)
        QApplication::restoreOverrideCursor();
    d->outlineWindow.hide();
    if (!drop || d->outline.isNull())
        return;
    if (TDock* dock = d->target) {
        const QRect r = d->outline.translated(-dock->mapToGlobal(dock->contentsRect().topLeft()));
        const bool vertical = dock->Vertical();
        // The outline's centre across the dock picks the row. A horizontal outline with top 30 and
        // height 24 gives 42.
        const int across = vertical ? r.left() + r.width() / 2 : r.top() + r.height() / 2;
        // Rows as they stand without this bar, which leaves its old place.
        const DesiredRow dr = dock->GetDesiredRow(across);
        int row = dr.Row;
        if (dr.NewRow)
            dock->InsertRowBefore(row);
        else if (m_fullSize && dock->CountBarsOnRow(row, this) > 0) {
            ++row;
            dock->InsertRowBefore(row);
        }
        m_dockRow = row;
        // The position along the dock is the outline's leading edge in the dock's client
        // coordinates.
        m_dockPos = vertical ? r.top() : r.left();
        dock->BeginUpdate();
        changeParent(dock);
        dock->ArrangeToolbars(true);
        dock->EndUpdate();
        return;
    }
    // Floating: the outline's corner becomes the floating position, whether the bar undocks or is
    // only moved.
    m_floatingPosition = d->outline.topLeft();
    if (m_dockedTo)
        setDockedTo(nullptr);
    else {
        ++m_positionLock;
        move(m_floatingPosition);
        --m_positionLock;
    }
    // Passing true moves the bar only when it is wholly off screen.
    MoveOnScreen(true);
}

// ---- floating resize ----

void TCustomToolWindow::beginResizing(int edge, QPoint globalPos)
{
    m_clientPress = false;
    m_sizing = std::make_unique<SizingState>();
    m_sizing->edge = edge;
    m_sizing->start = geometry();
    m_sizing->rect = geometry();
    m_sizing->cursor = globalPos;
    int w = 0, h = 0;
    GetMinimumSize(w, h);
    // Minimums include the frame, so the client can never shrink below GetMinimumSize.
    m_sizing->minWidth = w + m_nonClient.left() + m_nonClient.right();
    m_sizing->minHeight = h + m_nonClient.top() + m_nonClient.bottom();
    BeginSizing(edge);
    grabMouse();
    grabKeyboard();
    m_sizing->outlineWindow.place(m_sizing->rect, m_metrics.Border);
}

void TCustomToolWindow::sizingMove(QPoint globalPos)
{
    SizingState& s = *m_sizing;
    const QPoint delta = globalPos - s.cursor;
    QRect r = s.start;
    const int e = s.edge;
    // Edges 0, 3 and 6 move the left side, 1, 4 and 7 the right, 2, 3 and 4 the top, and 5, 6 and
    // 7 the bottom.
    const bool left = e == 0 || e == 3 || e == 6;
    const bool right = e == 1 || e == 4 || e == 7;
    const bool top = e == 2 || e == 3 || e == 4;
    const bool bottom = e == 5 || e == 6 || e == 7;
    if (left)
        r.setLeft(s.start.left() + delta.x());
    if (right)
        r.setRight(s.start.right() + delta.x());
    if (top)
        r.setTop(s.start.top() + delta.y());
    if (bottom)
        r.setBottom(s.start.bottom() + delta.y());
    // The minimum is kept from the side that does not move.
    if (r.width() < s.minWidth) {
        if (left)
            r.setLeft(r.right() - s.minWidth + 1);
        else
            r.setWidth(s.minWidth);
    }
    if (r.height() < s.minHeight) {
        if (top)
            r.setTop(r.bottom() - s.minHeight + 1);
        else
            r.setHeight(s.minHeight);
    }
    // A subclass may adjust the rectangle after the minimums are applied.
    SizingStep(r, s.start);
    s.rect = r;
    s.outlineWindow.place(r, m_metrics.Border);
}

void TCustomToolWindow::endResizing(bool accept)
{
    std::unique_ptr<SizingState> s = std::move(m_sizing);
    releaseMouse();
    releaseKeyboard();
    s->outlineWindow.hide();
    EndSizing(accept);
    if (!accept)
        return;
    ++m_positionLock;
    // The geometry is set under the position lock; the floating position and layout follow
    // explicitly.
    setGeometry(s->rect);
    --m_positionLock;
    m_floatingPosition = s->rect.topLeft();
    Arrange(nullptr);
    MoveOnScreen(true);
}

// ---- close button ----

void TCustomToolWindow::trackCloseButton(QPoint localPos)
{
    m_clientPress = false;
    m_trackingClose = true;
    m_closeButtonDown = true;
    update();
    hitCloseTracking(localPos);
}

void TCustomToolWindow::hitCloseTracking(QPoint localPos)
{
    const FrameParams fp = FrameFor(m_dockedTo);
    const QRect r = m_floatParent ? FloatingCloseButton(fp, size()) : DockedCloseButton(fp, size());
    // The pressed look follows the cursor in and out of the button while tracking.
    const bool down = r.contains(localPos);
    if (down != m_closeButtonDown) {
        m_closeButtonDown = down;
        update();
    }
}

void TCustomToolWindow::endCloseTracking(bool accept)
{
    m_trackingClose = false;
    m_closeButtonDown = false;
    update();
    if (!accept)
        return;
    bool canClose = true;
    // OnCloseQuery may veto closing by clearing `canClose`.
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (!canClose)
        return;
    // The bar is hidden through the property, so VisibleChanged is emitted before Close.
    setVisible(false);
    emit Close();
}

// ---- position ----

void TCustomToolWindow::MoveOnScreen(bool OnlyIfFullyOffscreen)
{
    if (!m_floatParent)
        return;
    const QRect r = geometry();
    // The work area is that of the screen under the bar's centre, or the nearest screen.
    const QRect moved = ::MoveOnScreen(r, workAreaAt(r.center()), OnlyIfFullyOffscreen);
    if (moved != r) {
        m_floatingPosition = moved.topLeft();
        ++m_positionLock;
        move(moved.topLeft());
        --m_positionLock;
    }
}

void TCustomToolWindow::moveEvent(QMoveEvent*)
{
    // Every move of a floating bar, by the user or by the program, updates the remembered
    // position.
    if (m_floatParent)
        m_floatingPosition = pos();
    // A docked background depends on the bar's position within the dock, so the bar repaints.
    if (m_dockedTo && m_dockedTo->UsingBackground())
        update();
    if (!m_loading && m_positionLock == 0)
        emit Moved();
}

void TCustomToolWindow::resizeEvent(QResizeEvent*)
{
    // Resizes that Arrange makes hold the lock and arrange the dock themselves; any other resize
    // arranges it here.
    if (m_dockedTo && m_positionLock == 0)
        m_dockedTo->ArrangeToolbars();
    if (!m_loading)
        emit Resized();
}

void TCustomToolWindow::changeEvent(QEvent* event)
{
    // A floating bar never keeps activation; it goes back to the form.
    if (event->type() == QEvent::ActivationChange && m_floatParent && isActiveWindow()) {
        // A floating bar never keeps the focus: hand it back to its form.
        if (QWidget* form = Form())
            form->activateWindow();
    }
    QWidget::changeEvent(event);
}
