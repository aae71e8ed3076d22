#pragma once
// What the report engine draws with: a few operations in device units. One
// canvas draws through QPainter (printer, PDF, recorded preview page); tests
// use a canvas that records the operations with fixed font metrics.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// A device rectangle as the engine counts it: right and bottom exclusive.
struct Prost
{
    int l = 0, t = 0, r = 0, b = 0;
    int szerokosc() const { return r - l; }
    int wysokosc() const { return b - t; }
    bool operator==(const Prost&) const = default;
};

struct Pioro
{
    int szerokosc = 1; // device pixels; narrower than 1 draws 1
    QColor kolor = Qt::black;
    Qt::PenStyle styl = Qt::SolidLine;
};

struct Pedzel
{
    bool pelny = true; // false: clear brush, the inside is not painted
    QColor kolor = Qt::white;
};

// Text flags the engine passes: Qt::AlignLeft/Right/HCenter, Qt::AlignTop,
// Qt::TextExpandTabs, Qt::TextWordWrap.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;
    virtual void fillRect(const Prost& r, const QColor& c) = 0;
    // A line covering `a` up to, not including, `b` (one of the two equal).
    virtual void line(int x1, int y1, int x2, int y2, const Pioro& p) = 0;
    // The outline covers l..r-1 and t..b-1.
    virtual void rect(const Prost& r, const Pioro& p, const Pedzel& b) = 0;
    // Corners are ellipses `ew` by `eh`.
    virtual void roundRect(const Prost& r, int ew, int eh, const Pioro& p, const Pedzel& b) = 0;
    virtual void ellipse(const Prost& r, const Pioro& p, const Pedzel& b) = 0;
    // Text in the rectangle, clipped to it; the font's pixel size is in device units.
    virtual void text(const Prost& r, int flags, const QFont& f, const QString& s) = 0;
    virtual void image(const Prost& r, const QImage& img) = 0;
    // Width and height the text takes in a rectangle `szer` by `wys` wide.
    virtual QSize measure(const QString& s, const QFont& f, int szer, int wys, int flags) = 0;
};
