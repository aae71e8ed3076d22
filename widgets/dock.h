#pragma once
// A strip along one edge of a form that holds tool windows in rows: rows
// run along a top or bottom dock and stack downwards; on a left or right
// dock they are columns side by side. The dock sizes itself to its rows.
#include "widgets/dock_layout.h"
#include "widgets/invalid_operation.h"
#include "widgets/print_window.h"

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TCustomToolWindow;

enum TDockPosition { dpTop, dpBottom, dpLeft, dpRight };

enum TDockBoundLine { blTop = 1, blBottom = 2, blLeft = 4, blRight = 8 };

class TDock : public QWidget, public FramePrintable
{
    Q_OBJECT

public:
    explicit TDock(QWidget* parent, TDockPosition position = dpTop);
    ~TDock() override;

    bool AllowDrag() const { return m_allowDrag; }
    void setAllowDrag(bool value);
    const QPixmap& Background() const { return m_background; }
    void setBackground(const QPixmap& picture);
    bool BackgroundOnToolbars() const { return m_backgroundOnToolbars; }
    void setBackgroundOnToolbars(bool value);
    bool BackgroundTransparent() const { return m_backgroundTransparent; }
    void setBackgroundTransparent(bool value);
    int BoundLines() const { return m_boundLines; }
    void setBoundLines(int lines);
    // An invalid colour stands for the system's button face.
    QColor Color() const;
    void setColor(const QColor& color);
    bool FixAlign() const { return m_fixAlign; }
    void setFixAlign(bool value);
    // Shown by a right click on the dock, or on a bar or control in it
    // that has none of its own.
    QMenu* PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    bool LimitToOneRow() const { return m_limitToOneRow; }
    void setLimitToOneRow(bool value) { m_limitToOneRow = value; }
    TDockPosition Position() const { return m_position; }
    void setPosition(TDockPosition position);
    QString Version() const { return QStringLiteral("Toolbar version 1.0"); }
    void setVersion(const QString&) { }

    bool Vertical() const { return m_position == dpLeft || m_position == dpRight; }
    BarOrientation Orientation() const { return Vertical() ? BarOrientation::Vertical : BarOrientation::Horizontal; }

    // May refuse a bar dragged over the dock.
    std::function<void(TDock* sender, TCustomToolWindow* bar, bool& accept)> OnRequestDock;

    void BeginUpdate();
    void EndUpdate();
    void ArrangeToolbars(bool CommitPositions = false);

    void ChangeDockList(bool Insert, TCustomToolWindow* Bar);
    void ToolbarVisibilityChanged(TCustomToolWindow* Bar, bool ForceRemove);

    int GetHighestRow() const;
    int GetRowSize(int Row, TCustomToolWindow* Bar) const;
    DesiredRow GetDesiredRow(int Position) const;
    int CountBarsOnRow(int Row, TCustomToolWindow* ExceptBar) const;
    void InsertRowBefore(int Row);
    void RemoveBlankRows();

    bool UsingBackground() const { return !m_background.isNull() && m_background.width() > 0; }
    // Tiles the background over Rect of a painter whose origin lies at
    // Widget's top-left, lined up with the dock's parent.
    void DrawBackground(QPainter& painter, const QRect& Rect, const QWidget* Widget);
    // Frees the transparent copy and repaints the dock and its bars.
    void BackgroundChanged();

    // Sizes of the dock's client area and its bound lines.
    QMargins NonClient() const;
    const std::vector<TCustomToolWindow*>& DockList() const { return m_dockList; }
    const std::vector<TCustomToolWindow*>& VisibleBars() const { return m_visibleBars; }

    // The bound lines and the margin around the client area.
    void paintFrame(QPainter& p) override;

signals:
    void InsertRemoveBar(bool Inserting, TCustomToolWindow* Bar);
    void Resized();
    // Only over the client area (the bound lines are frame), in its
    // coordinates. The dock does not hold the mouse after a press.
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint Pos);
    void MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, QPoint Pos);
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint Pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TCustomToolWindow;
    void setThickness(int thickness);
    void forgetBar(TCustomToolWindow* bar);
    const QPixmap& tile();

    bool m_allowDrag = true;
    QPixmap m_background;
    QPixmap m_backgroundCache;
    bool m_backgroundOnToolbars = true;
    bool m_backgroundTransparent = false;
    int m_boundLines = 0;
    QColor m_color;
    bool m_fixAlign = false;
    bool m_limitToOneRow = false;
    QPointer<QMenu> m_popupMenu;
    TDockPosition m_position = dpTop;

    int m_updateCount = 0;
    bool m_arrangePending = false;
    bool m_commitPending = false;
    bool m_arranging = false;
    std::vector<TCustomToolWindow*> m_dockList;
    std::vector<TCustomToolWindow*> m_visibleBars;
    std::vector<int> m_rowSizes;
};
