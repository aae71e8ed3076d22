#pragma once
// A canvas that keeps what was drawn, with fixed font metrics (every
// character half the pixel size wide, rounded up; a line 6/5 of it high), so
// layouts can be checked without fonts or a display.
#include "reports/canvas.h"

#include <vector>

struct OperacjaRysowania
{
    enum Rodzaj { Wypelnienie, Linia, Prostokat, Zaokraglony, Elipsa, Tekst, Obraz };
    Rodzaj rodzaj = Tekst;
    Prost r; // for a line: (x1, y1, x2, y2)
    QString tekst;
    int flagi = 0;
    int rozmiar = 0; // font pixel size
    bool pogrubiona = false;
    int pioro = 0;
};

class RecordingCanvas : public ReportCanvas
{
public:
    explicit RecordingCanvas(std::vector<OperacjaRysowania>& cel)
        : m_cel(&cel)
    {
    }
    void przekieruj(std::vector<OperacjaRysowania>& cel) { m_cel = &cel; }

    void fillRect(const Prost& r, const QColor& c) override;
    void line(int x1, int y1, int x2, int y2, const Pioro& p) override;
    void rect(const Prost& r, const Pioro& p, const Pedzel& b) override;
    void roundRect(const Prost& r, int ew, int eh, const Pioro& p, const Pedzel& b) override;
    void ellipse(const Prost& r, const Pioro& p, const Pedzel& b) override;
    void text(const Prost& r, int flags, const QFont& f, const QString& s) override;
    void image(const Prost& r, const QImage& img) override;
    QSize measure(const QString& s, const QFont& f, int szer, int wys, int flags) override;

    static int szerokoscZnaku(const QFont& f) { return (f.pixelSize() + 1) / 2; }
    static int wysokoscLinii(const QFont& f) { return (f.pixelSize() * 6 + 4) / 5; }

private:
    void dodaj(OperacjaRysowania::Rodzaj k, const Prost& r, int pioro = 0);
    std::vector<OperacjaRysowania>* m_cel;
};
