#pragma once
// The canvas over a QPainter that is already active on its device.
#include "reports/canvas.h"

class QPaintDevice;
class QPainter;

class PainterCanvas : public ReportCanvas
{
public:
    explicit PainterCanvas(QPainter& p)
        : m_p(p)
    {
    }
    void fillRect(const Prost& r, const QColor& c) override;
    void line(int x1, int y1, int x2, int y2, const Pioro& p) override;
    void rect(const Prost& r, const Pioro& p, const Pedzel& b) override;
    void roundRect(const Prost& r, int ew, int eh, const Pioro& p, const Pedzel& b) override;
    void ellipse(const Prost& r, const Pioro& p, const Pedzel& b) override;
    void text(const Prost& r, int flags, const QFont& f, const QString& s) override;
    void image(const Prost& r, const QImage& img) override;
    QSize measure(const QString& s, const QFont& f, int szer, int wys, int flags) override;
    // What `measure` answers for text drawn on `urzadzenie`.
    static QSize zmierz(const QString& s, const QFont& f, int szer, int wys, int flags, QPaintDevice* urzadzenie);

private:
    void ustaw(const Pioro& p, const Pedzel& b);
    QPainter& m_p;
};
