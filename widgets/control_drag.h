#pragma once
// Dragging one control onto another inside the program. The source starts
// the drag (by itself on a left press when its DragMode is dmAutomatic);
// the control under the cursor is asked whether it takes the source; a
// drop hands the source to it; the source then hears where it ended.
// Escape or a right press ends the drag without a drop.
#include <QPoint>
#include <QWidget>

#include <functional>

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// A control something may be dropped on.
class TDragTarget
{
public:
    virtual ~TDragTarget() = default;

    // Points are in the receiving control's coordinates. Accept comes in
    // True; a control without OnDragOver takes nothing.
    std::function<void(QWidget* Sender, QWidget* Source, int X, int Y, TDragState State, bool& Accept)> OnDragOver;
    std::function<void(QWidget* Sender, QWidget* Source, int X, int Y)> OnDragDrop;

    // Where the points start inside the control (controls with a frame of
    // their own count from their client area).
    virtual QPoint DragClientOrigin() const { return QPoint(); }
};

// A control that can also be dragged.
class TDragControl : public TDragTarget
{
public:
    ~TDragControl() override;

    TDragMode DragMode() const { return m_dragMode; }
    void setDragMode(TDragMode mode) { m_dragMode = mode; }
    // Shown while a target takes the source; the "no" cursor otherwise.
    Qt::CursorShape DragCursor() const { return m_dragCursor; }
    void setDragCursor(Qt::CursorShape cursor) { m_dragCursor = cursor; }

    std::function<void(QWidget* Sender)> OnStartDrag;
    // Target is nullptr (and the point 0, 0) when nothing took the source.
    std::function<void(QWidget* Sender, QWidget* Target, int X, int Y)> OnEndDrag;

    // Starts dragging this control from the cursor's place (global).
    void BeginDrag(QPoint globalPos);
    // The control being dragged now, or nullptr.
    static QWidget* DragSource();

protected:
    virtual QWidget* dragWidget() = 0;

private:
    friend class DragTracker;
    TDragMode m_dragMode = dmManual;
    Qt::CursorShape m_dragCursor = Qt::DragMoveCursor;
};
