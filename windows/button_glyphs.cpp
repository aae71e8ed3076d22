/*
 * Draws the button images in code. Each public function passes rysuj a cell count and a lambda;
 * rysuj moves the painter to each 16-pixel cell in turn on a background of the key colour tlo.
 * strona draws two cells side by side, the enabled image and the disabled one. tloPaska alone is
 * built without rysuj: a 2×2 tile of two alternating blues.
 */
#include "windows/button_glyphs.h"

#include <QPainter>
#include <QPolygon>

#include <functional>

namespace obrazki {

namespace {

const QColor tlo(255, 0, 255); // see-through
const QColor jasny(242, 242, 242); // not pure white: the disabled look keeps it
const QColor zloty(255, 204, 64);
const QColor zielony(120, 220, 120);
const QColor czerwony(255, 110, 110);

// Cell edge; an image of n cells is 16n×16, so strona's two cells make 32×16.
constexpr int kRozmiar = 16;

// Drawn without smoothing: see-through is one exact colour, and blended
// edges would leave a fringe of it.
QImage rysuj(int komorki, const std::function<void(QPainter&, int komorka)>& rysunek)
{
    // RGB32 has no alpha channel, so see-through rests entirely on the key colour.
    QImage img(kRozmiar * komorki, kRozmiar, QImage::Format_RGB32);
    img.fill(tlo);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < komorki; ++k) {
        // Saved and restored per cell, so a pen, brush or translation set in one cell does not
        // carry into the next.
        p.save();
        p.translate(k * kRozmiar, 0);
        rysunek(p, k);
        p.restore();
    }
    return img;
}

void linia(QPainter& p, const QColor& c, int grubosc, QPoint a, QPoint b)
{
    // Square caps reach half the line width past both end points.
    p.setPen(QPen(c, grubosc, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(a, b);
}

} // namespace

QImage dodaj()
{
    return rysuj(1, [](QPainter& p, int) {
        // Two overlapping 4-pixel bars form the plus, crossing at x and y 6 to 9.
        p.fillRect(QRect(6, 2, 4, 12), zielony);
        p.fillRect(QRect(2, 6, 12, 4), zielony);
    });
}

QImage modyfikuj()
{
    return rysuj(1, [](QPainter& p, int) {
        // A pencil over a line of writing.
        linia(p, jasny, 3, QPoint(4, 11), QPoint(12, 3));
        // Gold square at the lower end of the stroke; the bottom row (y 15) is the line of
        // writing.
        p.fillRect(QRect(2, 12, 2, 2), zloty);
        p.fillRect(QRect(1, 15, 14, 1), jasny);
    });
}

QImage usun()
{
    return rysuj(1, [](QPainter& p, int) {
        // Two crossed 3-pixel diagonals.
        linia(p, czerwony, 3, QPoint(3, 3), QPoint(12, 12));
        linia(p, czerwony, 3, QPoint(12, 3), QPoint(3, 12));
    });
}

QImage eksport()
{
    return rysuj(1, [](QPainter& p, int) {
        // A sheet with an arrow leaving it.
        p.setPen(jasny);
        p.setBrush(Qt::NoBrush);
        // With a 1-pixel pen the outline covers one pixel more than the size given: 9×13 spans
        // (1,1) to (10,14).
        p.drawRect(QRect(1, 1, 9, 13));
        p.fillRect(QRect(3, 4, 5, 1), jasny);
        p.fillRect(QRect(3, 7, 5, 1), jasny);
        p.fillRect(QRect(3, 10, 5, 1), jasny);
        // Arrow shaft at y 7 and 8; the polygon below is its head, flat at x 12 and pointing to x
        // 15.
        p.fillRect(QRect(7, 7, 6, 2), zloty);
        p.setPen(Qt::NoPen);
        p.setBrush(zloty);
        p.drawPolygon(QPolygon({QPoint(12, 4), QPoint(15, 7), QPoint(15, 8), QPoint(12, 11)}));
    });
}

QImage narzedzia()
{
    return rysuj(1, [](QPainter& p, int) {
        // A spanner.
        linia(p, jasny, 3, QPoint(3, 13), QPoint(9, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(jasny);
        // Filled circle for the head; the tlo-coloured 2×3 rectangle then cuts the jaw gap as
        // see-through.
        p.drawEllipse(QRect(8, 1, 7, 7));
        p.setBrush(tlo);
        p.drawRect(QRect(11, 1, 2, 3));
    });
}

QImage oProgramie()
{
    return rysuj(1, [](QPainter& p, int) {
        p.setPen(Qt::NoPen);
        p.setBrush(jasny);
        p.drawEllipse(QRect(1, 1, 14, 14));
        // Dot and bar of an "i" in the same blue as tloPaska.
        p.fillRect(QRect(7, 3, 2, 2), QColor(0, 58, 130));
        p.fillRect(QRect(7, 6, 2, 7), QColor(0, 58, 130));
    });
}

QImage wyjscie()
{
    return rysuj(1, [](QPainter& p, int) {
        // A door and an arrow out of it.
        p.setPen(jasny);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(1, 1, 7, 13));
        // Knob on the door's inner edge; the red shaft starts at the frame and takes the same head
        // as in eksport.
        p.fillRect(QRect(6, 7, 1, 2), jasny);
        p.fillRect(QRect(8, 7, 5, 2), czerwony);
        p.setPen(Qt::NoPen);
        p.setBrush(czerwony);
        p.drawPolygon(QPolygon({QPoint(12, 4), QPoint(15, 7), QPoint(15, 8), QPoint(12, 11)}));
    });
}

QImage tloPaska()
{
    // One diagonal gets one blue and the other diagonal a darker blue, so repeating the tile
    // alternates them pixel by pixel.
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(0, 58, 130));
    img.setPixel(1, 1, qRgb(0, 58, 130));
    img.setPixel(1, 0, qRgb(0, 52, 120));
    img.setPixel(0, 1, qRgb(0, 52, 120));
    return img;
}

QImage strona(Strona ktora)
{
    return rysuj(2, [ktora](QPainter& p, int komorka) {
        // The up image in black; the disabled one etched: white one pixel
        // down and right, $808080 in place.
        const bool wstecz = ktora == Strona::Pierwsza || ktora == Strona::Poprzednia;
        const bool kreska = ktora == Strona::Pierwsza || ktora == Strona::Ostatnia;
        auto ksztalt = [&](QPoint przes, const QColor& c) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            QPolygon t = wstecz ? QPolygon({QPoint(11, 3), QPoint(11, 12), QPoint(6, 7)})
                                : QPolygon({QPoint(5, 3), QPoint(5, 12), QPoint(10, 7)});
            p.drawPolygon(t.translated(przes));
            if (kreska)
                p.fillRect(QRect(wstecz ? 4 : 11, 3, 2, 10).translated(przes), c);
        };
        // The white copy at (1,1) is drawn first, so the grey shape over it leaves only a white
        // edge at the lower right.
        if (komorka == 0) {
            ksztalt(QPoint(0, 0), Qt::black);
        } else {
            ksztalt(QPoint(1, 1), Qt::white);
            ksztalt(QPoint(0, 0), QColor(0x80, 0x80, 0x80));
        }
    });
}

// Dialog buttons.

QImage dalej()
{
    return rysuj(1, [](QPainter& p, int) {
        // A 7×3 shaft, then a triangular head from x 8 to 14.
        p.fillRect(QRect(2, 7, 7, 3), jasny);
        p.setPen(Qt::NoPen);
        p.setBrush(jasny);
        p.drawPolygon(QPolygon({QPoint(8, 3), QPoint(14, 8), QPoint(8, 13)}));
    });
}

QImage ok()
{
    return rysuj(1, [](QPainter& p, int) {
        const QColor ciemnyZielony(0, 128, 0);
        // Two strokes meeting at (6,12) form the check mark.
        linia(p, ciemnyZielony, 2, QPoint(2, 8), QPoint(6, 12));
        linia(p, ciemnyZielony, 2, QPoint(6, 12), QPoint(13, 3));
    });
}

QImage anuluj()
{
    return rysuj(1, [](QPainter& p, int) {
        const QColor ciemnyCzerwony(192, 0, 0);
        linia(p, ciemnyCzerwony, 2, QPoint(3, 3), QPoint(12, 12));
        linia(p, ciemnyCzerwony, 2, QPoint(12, 3), QPoint(3, 12));
    });
}

QImage pobierz()
{
    return rysuj(1, [](QPainter& p, int) {
        const QColor niebieski(0, 70, 160);
        p.setPen(niebieski);
        p.setBrush(Qt::NoBrush);
        // A circle crossed by a horizontal and a vertical line; the green shaft and triangle at
        // its lower right point down to y 15.
        p.drawEllipse(QRect(1, 1, 11, 11));
        p.drawLine(QPoint(1, 6), QPoint(12, 6));
        p.drawLine(QPoint(6, 1), QPoint(6, 12));
        const QColor zielonyCiemny(0, 128, 0);
        p.fillRect(QRect(12, 7, 2, 5), zielonyCiemny);
        p.setPen(Qt::NoPen);
        p.setBrush(zielonyCiemny);
        p.drawPolygon(QPolygon({QPoint(10, 12), QPoint(15, 12), QPoint(13, 15), QPoint(12, 15)}));
    });
}

// Counterparties window.

QImage szukaj()
{
    return rysuj(1, [](QPainter& p, int) {
        const QColor ciemny(40, 40, 40);
        // A 2-pixel ring and a 3-pixel handle from its lower right.
        p.setPen(QPen(ciemny, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(2, 2, 8, 8));
        linia(p, ciemny, 3, QPoint(10, 10), QPoint(13, 13));
    });
}

QImage anulujJasny()
{
    return rysuj(1, [](QPainter& p, int) {
        // The same cross as anuluj, drawn in jasny.
        linia(p, jasny, 2, QPoint(3, 3), QPoint(12, 12));
        linia(p, jasny, 2, QPoint(12, 3), QPoint(3, 12));
    });
}

// The main window's extended panel.

QImage znacznik(bool zaznaczony)
{
    return rysuj(1, [zaznaczony](QPainter& p, int) {
        p.setPen(QColor(64, 64, 64));
        p.setBrush(Qt::white);
        p.drawRect(QRect(2, 2, 11, 11));
        // Only a checked mark gets the tick inside the box.
        if (zaznaczony) {
            linia(p, Qt::black, 2, QPoint(4, 7), QPoint(6, 10));
            linia(p, Qt::black, 2, QPoint(6, 10), QPoint(11, 4));
        }
    });
}

// File chooser and conversion result window.

QImage lupa()
{
    return rysuj(1, [](QPainter& p, int) {
        // A sheet with lines of text, the glass over its corner.
        const QColor ciemny(64, 64, 64);
        // The fill is 10×13, matching the 9×12 outline, which covers one pixel more than its size.
        p.fillRect(QRect(1, 1, 10, 13), Qt::white);
        p.setPen(ciemny);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(1, 1, 9, 12));
        for (int y : {4, 6, 8})
            p.fillRect(QRect(3, y, 5, 1), ciemny);
        const QColor niebieski(0, 70, 160);
        p.setPen(QPen(niebieski, 2));
        p.drawEllipse(QRect(7, 6, 5, 5));
        linia(p, niebieski, 2, QPoint(12, 12), QPoint(14, 14));
    });
}

} // namespace obrazki
