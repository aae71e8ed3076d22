/*
 * Implements the report preview: a scroll area holding a background widget with a paint box (Pole)
 * placed 15 pixels inside it. Pole sends painting and mouse presses back to tAlPreview through a
 * reference, so all drawing goes through maluj and all clicks through PaintBoxMouseDown. The page
 * and zoom setters validate their argument and then call Rysuj. Rysuj resizes the paint box to the
 * page size scaled by the zoom and drops the cached image. Below 100 per cent, maluj draws the
 * page at double size into a buffer keyed by page number and page list version, and reuses it
 * until either one changes.
 */
#include "windows/reports/preview_control.h"

#include "reports/units.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

class tAlPreview::Pole : public QWidget
{
public:
    explicit Pole(tAlPreview& p, QWidget* rodzic)
        : QWidget(rodzic)
        , m_p(p)
    {
        setObjectName(QStringLiteral("PaintBox1"));
        // This attribute holds because maluj always fills the whole rectangle white before
        // anything else.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(KursorLupy());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_p.maluj(p);
    }
    void mousePressEvent(QMouseEvent* e) override { m_p.PaintBoxMouseDown(e->button()); }

private:
    tAlPreview& m_p;
};

// A wide white pen is drawn under narrower black strokes, so the magnifier stays visible on light
// and dark content; the hot spot 11, 11 is the centre of the lens circle (3 + 16 / 2).
QCursor KursorLupy()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::white, 5));
    p.drawEllipse(QRectF(3, 3, 16, 16));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2.5));
    p.drawEllipse(QRectF(3, 3, 16, 16));
    p.setPen(QPen(Qt::black, 4));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.end();
    return QCursor(pm, 11, 11);
}

// The page size starts at 823 by 1164 until a recorded page is shown; the background is 30 larger
// in each direction, which leaves a 15-pixel border around the paint box.
tAlPreview::tAlPreview(QWidget* parent)
    : QScrollArea(parent)
    , m_rozmiarStrony(823, 1164)
{
    setObjectName(QStringLiteral("AlPreview1"));
    setWidgetResizable(false);
    m_tlo = new QWidget;
    m_pole = new Pole(*this, m_tlo);
    m_pole->setGeometry(15, 15, 823, 1164);
    m_tlo->resize(823 + 30, 1164 + 30);
    setWidget(m_tlo);
}

tAlPreview::~tAlPreview() = default;

void tAlPreview::SetPage(int n)
{
    // Out-of-range numbers are ignored, and so is every n when there are no pages; m_strona then
    // keeps its last value.
    if (n < 1 || n > m_strony.Count())
        return;
    m_strona = n;
    Rysuj();
}

void tAlPreview::FirstPage()
{
    SetPage(1);
}

void tAlPreview::LastPage()
{
    if (m_strony.Count() > 0)
        SetPage(m_strony.Count());
}

void tAlPreview::NextPage()
{
    if (m_strona < m_strony.Count())
        SetPage(m_strona + 1);
}

void tAlPreview::PriorPage()
{
    if (m_strona > 1)
        SetPage(m_strona - 1);
}

void tAlPreview::SetZoom(int z)
{
    // An unchanged zoom returns without a redraw; a value outside 25..200 is ignored, so for
    // example 250 leaves the zoom at 200.
    if (z == m_zoom || z < 25 || z > 200)
        return;
    m_zoom = z;
    Rysuj();
}

void tAlPreview::SetShadow(bool v)
{
    m_cien = v;
    m_pole->update();
}

void tAlPreview::Rysuj()
{
    // The page keeps the size it was recorded at.
    if (m_strona >= 1 && m_strona <= m_strony.Count())
        m_rozmiarStrony = m_strony[m_strona - 1].rozmiar();
    // The paint box and its 15-pixel border follow the zoomed page size, so the scroll bars match
    // the page.
    const int w = units::powiekszenie(m_rozmiarStrony.width(), m_zoom);
    const int h = units::powiekszenie(m_rozmiarStrony.height(), m_zoom);
    m_pole->setGeometry(15, 15, w, h);
    m_tlo->resize(w + 30, h + 30);
    // Emptying the buffer makes the next maluj rebuild it even when the size and the key still
    // match.
    m_bufor = QImage();
    m_pole->update();
}

void tAlPreview::maluj(QPainter& p)
{
    const QRect r = m_pole->rect();
    p.fillRect(r, Qt::white);
    if (m_strona < 1 || m_strona > m_strony.Count())
        return;
    const TDrawMetaFile& s = m_strony[m_strona - 1];
    if (s.rozmiar().isEmpty() || r.isEmpty())
        return;
    if (m_zoom >= 100) {
        rysujStrone(p, s, r.size());
        return;
    }
    // Below full size the page is drawn at twice the zoom and halved by
    // averaging: glyphs a few pixels high keep their accents, tails and
    // strokes as grey pixels instead of losing them to the pixel grid.
    const std::pair<int, unsigned> klucz{m_strona, m_strony.Wersja()};
    // The buffer is rebuilt when the paint box size changes, or when another page or another
    // version of the page list is shown; the large image is twice the box in each direction, for
    // example 600 by 800 for a 300 by 400 box.
    if (m_bufor.size() != r.size() || m_buforStrony != klucz) {
        QImage duzy(r.size() * 2, QImage::Format_RGB32);
        duzy.fill(Qt::white);
        QPainter q(&duzy);
        rysujStrone(q, s, duzy.size());
        q.end();
        m_bufor = duzy.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_buforStrony = klucz;
    }
    p.drawImage(0, 0, m_bufor);
}

void tAlPreview::rysujStrone(QPainter& p, const TDrawMetaFile& s, QSize rozmiar)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales the recorded page coordinates to the target on each axis separately; maluj has
    // already rejected an empty page size, so this never divides by zero.
    p.scale(double(rozmiar.width()) / s.rozmiar().width(), double(rozmiar.height()) / s.rozmiar().height());
    s.Odtworz(p);
    p.restore();
}

QImage tAlPreview::obraz()
{
    // Paints through the same maluj, so below 100 per cent it reuses or refreshes the cached
    // buffer.
    QImage i(m_pole->size(), QImage::Format_RGB32);
    QPainter p(&i);
    maluj(p);
    return i;
}

void tAlPreview::PaintBoxMouseDown(Qt::MouseButton przycisk)
{
    // A left click moves one step up this list and a right click one step down; a zoom not in the
    // list, such as 120, or a step past either end, leaves the zoom unchanged here.
    static const int kroki[] = {50, 75, 100, 150, 200};
    if (przycisk == Qt::LeftButton) {
        for (int i = 0; i < 4; ++i)
            if (m_zoom == kroki[i]) {
                SetZoom(kroki[i + 1]);
                break;
            }
    } else if (przycisk == Qt::RightButton) {
        for (int i = 1; i < 5; ++i)
            if (m_zoom == kroki[i]) {
                SetZoom(kroki[i - 1]);
                break;
            }
    }
    // Emitted after the step on every press, so listeners already see the new zoom.
    emit mouseDown(przycisk);
}

void tAlPreview::wheelEvent(QWheelEvent* e)
{
    // Only reports the vertical delta, and the base handler is not called, so the scroll area does
    // not scroll by itself; the listener decides.
    emit mouseWheel(e->angleDelta().y());
    e->accept();
}

QWidget* tAlPreview::PaintBox() const
{
    return m_pole;
}
