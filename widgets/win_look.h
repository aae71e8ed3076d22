#pragma once
// The look the bars and buttons share: colours written as $00BBGGRR or as
// system colours, and the one- and two-pixel edges around buttons.
#include <QColor>
#include <QRect>

#include <cstdint>

class QPainter;

// An explicit colour is $00BBGGRR; a system colour is $FF0000nn.
using WinColor = std::uint32_t;

enum class SysColor : std::uint32_t {
    BtnFace = 15,
    BtnShadow = 16,
    BtnText = 18,
    BtnHighlight = 20,
    DkShadow3D = 21,
    Light3D = 22,
};

constexpr WinColor sysColor(SysColor c)
{
    return 0xFF000000u | static_cast<std::uint32_t>(c);
}
constexpr WinColor clBtnFace = sysColor(SysColor::BtnFace);

// System colours follow the application palette, so a palette change is the
// system colour change.
QColor toQColor(WinColor c);
QColor sysQColor(SysColor c);

enum class Edge {
    RaisedInner, // flat button, hot
    SunkenOuter, // flat button, pressed
    Raised, // raised button, with its face filled
    Sunken,
};

// Draws the edge on the rectangle's own pixels. As with the platform edges,
// the top-right and bottom-left corners take the bottom/right colour.
void drawEdge(QPainter& p, const QRect& r, Edge edge);
