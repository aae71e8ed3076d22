/*
 * Turns the program's colour values into Qt colours and draws bevelled one- and two-pixel edges.
 * System colours come from the active group of the application palette, and every colour drawEdge
 * uses passes through sysQColor.
 */
#include "win_look.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {

// A 1-pixel ring: top and left one pixel short, so the far corners belong to
// the bottom and right lines.
void ring(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // Empty or inverted rectangles draw nothing.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    p.fillRect(QRect(l, t, r.width() - 1, 1), topLeft);
    p.fillRect(QRect(l, t, 1, r.height() - 1), topLeft);
    p.fillRect(QRect(rr, t, 1, r.height()), bottomRight);
    p.fillRect(QRect(l, b, r.width(), 1), bottomRight);
}

QColor distinctFrom(const QColor& wanted, const QColor& face, const QColor& fallback)
{
    // The generated disabled glyph uses the face colour as transparency:
    // an edge colour equal to it would make the glyph vanish.
    return wanted == face ? fallback : wanted;
}

} // namespace

// The palette is read on each call, so colours follow palette changes. Values outside the listed
// cases give the face colour.
QColor sysQColor(SysColor c)
{
    const QPalette pal = QApplication::palette();
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    switch (c) {
    case SysColor::BtnFace:
        return face;
    case SysColor::BtnShadow:
        return distinctFrom(pal.color(QPalette::Active, QPalette::Dark), face, QColor(128, 128, 128));
    case SysColor::BtnText:
        return pal.color(QPalette::Active, QPalette::ButtonText);
    case SysColor::BtnHighlight:
        return distinctFrom(pal.color(QPalette::Active, QPalette::Light), face, QColor(255, 255, 255));
    case SysColor::DkShadow3D:
        return distinctFrom(pal.color(QPalette::Active, QPalette::Shadow), face, QColor(64, 64, 64));
    case SysColor::Light3D:
        return pal.color(QPalette::Active, QPalette::Midlight);
    }
    return face;
}

QColor toQColor(WinColor c)
{
    // A value whose top byte is all ones names a system colour by its low byte; any other value
    // holds red in the low byte, then green, then blue.
    if ((c & 0xFF000000u) == 0xFF000000u)
        return sysQColor(static_cast<SysColor>(c & 0xFFu));
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void drawEdge(QPainter& p, const QRect& r, Edge edge)
{
    const QColor hi = sysQColor(SysColor::BtnHighlight);
    const QColor sh = sysQColor(SysColor::BtnShadow);
    switch (edge) {
    case Edge::RaisedInner:
        ring(p, r, hi, sh);
        break;
    case Edge::SunkenOuter:
        ring(p, r, sh, hi);
        break;
    case Edge::Raised:
        // The interior inside both rings is filled with the face colour first; then the outer ring
        // and the ring inset by one pixel are drawn over it.
        p.fillRect(r.adjusted(2, 2, -2, -2), sysQColor(SysColor::BtnFace));
        ring(p, r, hi, sysQColor(SysColor::DkShadow3D));
        ring(p, r.adjusted(1, 1, -1, -1), sysQColor(SysColor::Light3D), sh);
        break;
    case Edge::Sunken:
        p.fillRect(r.adjusted(2, 2, -2, -2), sysQColor(SysColor::BtnFace));
        ring(p, r, sh, hi);
        ring(p, r.adjusted(1, 1, -1, -1), sysQColor(SysColor::DkShadow3D), sysQColor(SysColor::Light3D));
        break;
    }
}
