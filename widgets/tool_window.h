#pragma once
// The base of every bar: lives in a TDock or floats in a small frameless
// tool window of its own, paints its own frame (drag handle, close button,
// floating caption), and can be dragged between docks, out of them and
// resized while floating. Subclasses measure and place their children.
//
// Children sit in the client area: their coordinates start at
// ClientOrigin(), the frame taking the margins around it.
#include "widgets/control_drag.h"
#include "widgets/dock.h"
#include "widgets/print_window.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TDock;
class DragOutline;

enum TBorderStyle { bsNone, bsSingle };
enum TToolWindowDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };
enum TToolWindowFloatingMode { fmOnTopOfParentForm, fmOnTopOfAllForms };
// Readers and writers of saved bar positions: (bar name, value name, default
// or value, extra data). Whatever stores the positions supplies them.
using TPositionReadIntProc
    = std::function<int(const QString& ToolbarName, const QString& Value, int Default, void* ExtraData)>;
using TPositionWriteIntProc
    = std::function<void(const QString& ToolbarName, const QString& Value, int Data, void* ExtraData)>;

enum TDockableToItem { dtTop = 1, dtBottom = 2, dtLeft = 4, dtRight = 8 };
constexpr int dtAll = dtTop | dtBottom | dtLeft | dtRight;

// Per floating bar: remembers the form it belongs to and gives the focus
// back to it on Escape.
class TFloatingWindowParent : public QObject
{
    Q_OBJECT

public:
    TFloatingWindowParent(QWidget* OwnerForm, QWidget* bar);
    QWidget* OwnerForm() const { return m_ownerForm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_ownerForm;
};

// Controls dragged inside the program may be dropped on it (OnDragOver,
// OnDragDrop).
class TCustomToolWindow : public QWidget, public FramePrintable, public TDragTarget
{
    Q_OBJECT

public:
    // Parent: a TDock, or a form (the bar then floats over it).
    explicit TCustomToolWindow(QWidget* parent);
    ~TCustomToolWindow() override;

    // Ends construction: the subclass has its children, the bar is sorted
    // and arranged, and its dock places it.
    void FinishLoading();

    bool ActivateParent() const { return m_activateParent; }
    void setActivateParent(bool value) { m_activateParent = value; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle value);
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& text);
    QColor Color() const;
    void setColor(const QColor& color);
    bool CloseButton() const { return m_closeButton; }
    void setCloseButton(bool value);
    bool CloseButtonWhenDocked() const { return m_closeButtonWhenDocked; }
    void setCloseButtonWhenDocked(bool value);
    TDock* DefaultDock() const { return m_defaultDock; }
    void setDefaultDock(TDock* dock) { m_defaultDock = dock; }
    int DockableTo() const { return m_dockableTo; }
    void setDockableTo(int value) { m_dockableTo = value; }
    TDock* DockedTo() const { return m_dockedTo; }
    // A dock docks the bar there; nullptr floats it over its form.
    void setDockedTo(TDock* dock);
    TToolWindowDockMode DockMode() const { return m_dockMode; }
    void setDockMode(TToolWindowDockMode value) { m_dockMode = value; }
    int DockPos() const { return m_dockPos; }
    void setDockPos(int value);
    int DockRow() const { return m_dockRow; }
    void setDockRow(int value);
    TDragHandleStyle DragHandleStyle() const { return m_dragHandleStyle; }
    void setDragHandleStyle(TDragHandleStyle value);
    TToolWindowFloatingMode FloatingMode() const { return m_floatingMode; }
    void setFloatingMode(TToolWindowFloatingMode value);
    bool FullSize() const { return m_fullSize; }
    void setFullSize(bool value);
    bool HideWhenInactive() const { return m_hideWhenInactive; }
    void setHideWhenInactive(bool value);
    TDock* LastDock() const { return m_lastDock; }
    void setLastDock(TDock* dock);
    // Shown by a right click on the bar, or on a control in it that has
    // none of its own; without one the dock's shows.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    bool ShowCaption() const { return m_showCaption; }
    void setShowCaption(bool value);
    bool UseLastDock() const { return m_useLastDock; }
    void setUseLastDock(bool value);
    QString Version() const { return QStringLiteral("Toolbar version 1.0"); }
    void setVersion(const QString&) { }

    bool Docked() const { return m_dockedTo != nullptr; }
    bool Floating() const { return m_floatParent != nullptr; }
    // The form the bar belongs to, docked or floating.
    QWidget* Form() const;
    // Screen position of a floating bar.
    QPoint FloatingPosition() const { return m_floatingPosition; }
    void setFloatingPosition(QPoint position);
    bool CloseButtonDown() const { return m_closeButtonDown; }
    bool InactiveCaption() const { return m_inactiveCaption; }
    FloatMetrics Metrics() const { return m_metrics; }

    // Where the client area starts inside the bar.
    QPoint ClientOrigin() const;
    QPoint DragClientOrigin() const override { return ClientOrigin(); }
    QMargins NonClientSize() const { return m_nonClient; }
    FrameParams FrameFor(const TDock* dock) const;

    // Measures and, with Resize, sizes the bar for DockingTo.
    void Arrange(TDock* DockingTo, bool Resize = true);
    // Moves a floating bar back into its monitor's work area.
    void MoveOnScreen(bool OnlyIfFullyOffscreen);

    // Notifications with a veto or a var parameter.
    std::function<void(TCustomToolWindow* sender, bool& CanClose)> OnCloseQuery;

    // State of a drag in progress, for tests and the outline.
    bool Dragging() const { return m_drag != nullptr; }
    bool Resizing() const { return m_sizing != nullptr; }
    QRect DragOutlineRect() const;
    TDock* DragTarget() const;

    // A bar's own saved values, read or written under its name; the base
    // bar has none.
    virtual void ReadPositionData(const TPositionReadIntProc& ReadIntProc, void* ExtraData);
    virtual void WritePositionData(const TPositionWriteIntProc& WriteIntProc, void* ExtraData);

    // Re-evaluates whether a floating bar is on screen.
    void UpdateVisibility();

    // The frame alone: handle and close button, or border and caption.
    void paintFrame(QPainter& p) override;

signals:
    void Close();
    void DockChanged();
    void DockChanging();
    void DockChangingEx(TDock* DockingTo);
    void DockChangingHidden(TDock* DockingTo);
    void Moved();
    void Recreated();
    void Recreating();
    void Resized();
    void VisibleChanged();
    // Presses where the frame acts as client area (handle, floating caption)
    // count; sizing edges and the close button do not, nor anything while a
    // drag, resize or close press is under way. Points in client coordinates.
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint Pos);
    void MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, QPoint Pos);
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint Pos);

protected:
    // Thickness of the bar's content across a dock of that orientation.
    virtual int GetBaseSize(BarOrientation Orientation) = 0;
    virtual void GetMinimumSize(int& Width, int& Height);
    // Measures the children for DockingTo (nullptr = floating) and places
    // them when CanMoveControls; answers the client size. SortOrientation
    // only orders them: the placement follows DockingTo.
    virtual QSize ArrangeControls(bool CanMoveControls, BarOrientation SortOrientation, TDock* DockingTo) = 0;
    // Called before the bar's size changes.
    virtual void SizeChanging(int NewWidth, int NewHeight);
    virtual bool IsControlTransparent(QWidget* Control);
    virtual void InitializeOrdering();
    // Floating resize by an edge: 0 left, 1 right, 2 top, 5 bottom (corners
    // 3, 4, 6, 7). SizingStep may change the rectangle the edges give.
    virtual void BeginSizing(int Edge);
    virtual void EndSizing(bool Accept);
    virtual void SizingStep(QRect& NewRect, const QRect& StartRect);
    // UseStandardAlign, SizeFromCorners, ClipCursorWhileSizing.
    virtual void GetParams(bool& UseStandardAlign, bool& SizeFromCorners, bool& ClipCursorWhileSizing);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void setVisible(bool visible) override;
    // The property, not whether the window is on screen now.
    bool ShownProperty() const { return m_visibleProp; }
    BarOrientation LastOrientation() const { return m_lastOrientation; }
    // The form or dock was destroyed: forget it.
    void DockGone(TDock* dock);

private:
    friend class TDock;
    struct DragState;
    struct SizingState;

    HitCode hitAt(QPoint pos);
    void changeParent(QWidget* target);
    void recomputeFrame();
    void paintDockedFrame(QPainter& p);
    void paintFloatingFrame(QPainter& p);
    void paintClient(QPainter& p);
    void beginMoving(QPoint globalPos, QPoint localPos, bool ctrl);
    void dragMove(QPoint globalPos);
    void endMoving(bool drop);
    void beginResizing(int edge, QPoint globalPos);
    void sizingMove(QPoint globalPos);
    void endResizing(bool accept);
    void trackCloseButton(QPoint localPos);
    void hitCloseTracking(QPoint localPos);
    void endCloseTracking(bool accept);
    void doubleClick();
    void watchForm(QWidget* form);
    std::vector<TDock*> candidateDocks() const;
    QRect workAreaAt(QPoint point) const;
    QSize sizeFor(TDock* dock);

    bool m_activateParent = true;
    TBorderStyle m_borderStyle = bsSingle;
    QColor m_color;
    bool m_closeButton = true;
    bool m_closeButtonWhenDocked = false;
    QPointer<TDock> m_defaultDock;
    int m_dockableTo = dtAll;
    TDock* m_dockedTo = nullptr;
    TToolWindowDockMode m_dockMode = dmCanFloat;
    int m_dockPos = -1;
    int m_dockRow = 0;
    TDragHandleStyle m_dragHandleStyle = dhDouble;
    TToolWindowFloatingMode m_floatingMode = fmOnTopOfParentForm;
    bool m_fullSize = false;
    bool m_hideWhenInactive = true;
    TDock* m_lastDock = nullptr;
    bool m_showCaption = true;
    QPointer<QMenu> m_popupMenu;
    bool m_useLastDock = true;

    bool m_loading = true;
    bool m_destroying = false;
    bool m_visibleProp = true;
    bool m_parentedOnce = false;
    BarOrientation m_lastOrientation = BarOrientation::Floating;
    int m_positionLock = 0;
    int m_arrangeLock = 0;
    bool m_arrangePending = false;
    int m_reparenting = 0;
    bool m_inactiveCaption = false;
    QPoint m_floatingPosition;
    QMargins m_nonClient;
    FloatMetrics m_metrics;
    QPointer<TFloatingWindowParent> m_floatParent;
    QPointer<QWidget> m_watchedForm;
    QPointer<QWidget> m_pendingParent;
    bool m_closeButtonDown = false;
    bool m_trackingClose = false;
    // A press on the client area holds the mouse until its release.
    bool m_clientPress = false;
    std::unique_ptr<DragState> m_drag;
    std::unique_ptr<SizingState> m_sizing;
};
