#include "reports/painter_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
QRect qrect(const Prost& r)
{
    return QRect(r.l, r.t, r.szerokosc(), r.wysokosc());
}
} // namespace

void PainterCanvas::ustaw(const Pioro& p, const Pedzel& b)
{
    QPen pen(p.kolor, std::max(1, p.szerokosc), p.styl);
    pen.setJoinStyle(Qt::MiterJoin);
    m_p.setPen(pen);
    m_p.setBrush(b.pelny ? QBrush(b.kolor) : QBrush(Qt::NoBrush));
}

void PainterCanvas::fillRect(const Prost& r, const QColor& c)
{
    m_p.fillRect(qrect(r), c);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2, const Pioro& p)
{
    ustaw(p, Pedzel{false, {}});
    // The end point is not drawn, as the engine counts it.
    if (x1 == x2 && y2 != y1)
        y2 += y2 > y1 ? -1 : 1;
    else if (y1 == y2 && x2 != x1)
        x2 += x2 > x1 ? -1 : 1;
    m_p.drawLine(x1, y1, x2, y2);
}

void PainterCanvas::rect(const Prost& r, const Pioro& p, const Pedzel& b)
{
    ustaw(p, b);
    m_p.drawRect(QRect(r.l, r.t, r.szerokosc() - 1, r.wysokosc() - 1));
}

void PainterCanvas::roundRect(const Prost& r, int ew, int eh, const Pioro& p, const Pedzel& b)
{
    ustaw(p, b);
    m_p.drawRoundedRect(QRect(r.l, r.t, r.szerokosc() - 1, r.wysokosc() - 1), ew / 2.0, eh / 2.0);
}

void PainterCanvas::ellipse(const Prost& r, const Pioro& p, const Pedzel& b)
{
    ustaw(p, b);
    m_p.drawEllipse(QRect(r.l, r.t, r.szerokosc() - 1, r.wysokosc() - 1));
}

void PainterCanvas::text(const Prost& r, int flags, const QFont& f, const QString& s)
{
    m_p.save();
    // The clip is set in device pixels, widened to every pixel the box
    // touches: a shrunk box that cut through a pixel row would take the
    // accents off capitals and the tails off letters.
    const QTransform t = m_p.transform();
    m_p.resetTransform();
    m_p.setClipRect(t.mapRect(QRectF(qrect(r))).toAlignedRect());
    m_p.setTransform(t);
    m_p.setFont(f);
    m_p.setPen(Qt::black);
    m_p.setBrush(Qt::NoBrush);
    m_p.drawText(qrect(r), flags, s);
    m_p.restore();
}

void PainterCanvas::image(const Prost& r, const QImage& img)
{
    m_p.drawImage(qrect(r), img);
}

QSize PainterCanvas::measure(const QString& s, const QFont& f, int szer, int wys, int flags)
{
    return zmierz(s, f, szer, wys, flags, m_p.device());
}

QSize PainterCanvas::zmierz(const QString& s, const QFont& f, int szer, int wys, int flags, QPaintDevice* urzadzenie)
{
    const QFontMetrics fm(f, urzadzenie);
    return fm.boundingRect(QRect(0, 0, szer, wys), flags, s).size();
}
