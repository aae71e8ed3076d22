/*
 * Records drawing calls in whatever vector the canvas currently points at, instead of painting
 * them. Shapes keep only their kind, box and pen width. Text keeps its string, flags, pixel size
 * and boldness. measure answers from fixed per-character metrics, so layouts can be computed
 * without any font.
 */
#include "reports/recording_canvas.h"

#include <QStringList>
#include <algorithm>

void RecordingCanvas::dodaj(OperacjaRysowania::Rodzaj k, const Prost& r, int pioro)
{
    // Colours, brushes and corner sizes are dropped; only the kind, box and pen width are stored.
    OperacjaRysowania o;
    o.rodzaj = k;
    o.r = r;
    o.pioro = pioro;
    m_cel->push_back(std::move(o));
}

void RecordingCanvas::fillRect(const Prost& r, const QColor&)
{
    dodaj(OperacjaRysowania::Wypelnienie, r);
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2, const Pioro& p)
{
    // The line's two ends go into the box fields as given, without being ordered.
    dodaj(OperacjaRysowania::Linia, Prost{x1, y1, x2, y2}, p.szerokosc);
}

void RecordingCanvas::rect(const Prost& r, const Pioro& p, const Pedzel&)
{
    dodaj(OperacjaRysowania::Prostokat, r, p.szerokosc);
}

void RecordingCanvas::roundRect(const Prost& r, int, int, const Pioro& p, const Pedzel&)
{
    dodaj(OperacjaRysowania::Zaokraglony, r, p.szerokosc);
}

void RecordingCanvas::ellipse(const Prost& r, const Pioro& p, const Pedzel&)
{
    dodaj(OperacjaRysowania::Elipsa, r, p.szerokosc);
}

void RecordingCanvas::text(const Prost& r, int flags, const QFont& f, const QString& s)
{
    OperacjaRysowania o;
    o.rodzaj = OperacjaRysowania::Tekst;
    o.r = r;
    o.tekst = s;
    o.flagi = flags;
    o.rozmiar = f.pixelSize();
    o.pogrubiona = f.bold();
    m_cel->push_back(std::move(o));
}

void RecordingCanvas::image(const Prost& r, const QImage&)
{
    dodaj(OperacjaRysowania::Obraz, r);
}

QSize RecordingCanvas::measure(const QString& s, const QFont& f, int szer, int, int flags)
{
    const int zn = szerokoscZnaku(f);
    const bool zawijaj = (flags & Qt::TextWordWrap) != 0;
    int linie = 0;
    int najszersza = 0;
    // Each line feed starts a new line. Without wrap, a line is as wide as its characters: 10
    // characters at pixel size 12 give 60.
    for (const QString& akapit : s.split(QLatin1Char('\n'))) {
        if (!zawijaj) {
            ++linie;
            najszersza = std::max(najszersza, int(akapit.size()) * zn);
            continue;
        }
        // Greedy word wrap at blanks; a word wider than the box stands alone.
        int biezaca = 0;
        ++linie;
        for (const QString& slowo : akapit.split(QLatin1Char(' '))) {
            const int w = int(slowo.size()) * zn;
            const int z = biezaca == 0 ? w : biezaca + zn + w;
            if (biezaca > 0 && z > szer) {
                ++linie;
                biezaca = w;
            } else {
                biezaca = z;
            }
            najszersza = std::max(najszersza, biezaca);
        }
    }
    return QSize(najszersza, linie * wysokoscLinii(f));
}
