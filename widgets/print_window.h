#pragma once
// Drawing a window with its children (and its floating bars) into any
// painter, for printing a whole form or capturing it.
class QPainter;
class QWidget;

enum PrintFlag : unsigned {
    PrintCheckVisible = 0x01,
    PrintNonClient = 0x02,
    PrintClient = 0x04,
    PrintEraseBkgnd = 0x08,
    PrintChildren = 0x10,
    PrintOwned = 0x20,
};

// Widgets that draw a frame of their own around their client area (docks,
// bars) implement this so the frame and the client can be asked for apart.
class FramePrintable
{
public:
    virtual ~FramePrintable() = default;
    virtual void paintFrame(QPainter& p) = 0;
};

// Always reports success; a hidden window with PrintCheckVisible draws nothing.
bool PrintWindowWithChildren(QWidget* window, QPainter& p, unsigned flags);
// The window's own painting into the painter, saved and restored around it.
void PrintClientArea(QWidget* window, QPainter& p);
