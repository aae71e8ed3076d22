#pragma once
// tAlPreview: a scroll box showing one recorded page of a report run,
// stretched to the zoom (25 to 200 per cent), on a white paint box at 15, 15
// with the magnifier cursor. It owns the pages; a run borrows them.
#include "reports/device.h"

#include <QImage>
#include <QScrollArea>
#include <utility>

class tAlPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit tAlPreview(QWidget* parent = nullptr);
    ~tAlPreview() override;

    tPages& Pages() { return m_strony; }
    int Page() const { return m_strona; }
    int Zoom() const { return m_zoom; }
    void SetPage(int n);
    void FirstPage();
    void LastPage();
    void NextPage();
    void PriorPage();
    void SetZoom(int z);
    bool Shadow() const { return m_cien; }
    void SetShadow(bool v);
    // Draws the page again at the current page and zoom.
    void Rysuj();

    QWidget* PaintBox() const;
    // The page as the paint box shows it.
    QImage obraz();

    QString Title;

signals:
    // The control's own mouse-down event, after its zoom step.
    void mouseDown(Qt::MouseButton przycisk);
    void mouseWheel(int delta);

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    class Pole;
    friend class Pole;
    void PaintBoxMouseDown(Qt::MouseButton przycisk);
    void maluj(QPainter& p);
    static void rysujStrone(QPainter& p, const TDrawMetaFile& s, QSize rozmiar);

    tPages m_strony;
    int m_strona = 1;
    int m_zoom = 100;
    bool m_cien = false;
    QSize m_rozmiarStrony;
    QWidget* m_tlo = nullptr;
    Pole* m_pole = nullptr;
    // The page as last drawn below full size.
    QImage m_bufor;
    std::pair<int, unsigned> m_buforStrony; // page number, page list version
};

// The magnifier cursor of the preview.
QCursor KursorLupy();
