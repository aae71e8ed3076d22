#pragma once
// What a widget shows on the screen now against what it would show if it
// were painted afresh. A control whose data changed without it being told
// keeps its old pixels on the screen (the offscreen platform keeps each
// window's painted pixels, as a real screen would), while a fresh painting
// shows the new data: the two then differ.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace wintest {

// The pixels of `w` as the screen shows them, once pending paints are done.
inline QImage naEkranie(QWidget* w)
{
    QCoreApplication::processEvents();
    QWidget* okno = w->window();
    QWindow* uchwyt = okno->windowHandle();
    if (!uchwyt || !uchwyt->screen())
        return {};
    const QRect r(w->mapTo(okno, QPoint(0, 0)), w->size());
    return uchwyt->screen()
        ->grabWindow(uchwyt->winId(), r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// True when the screen shows `w` as a fresh painting of it would.
inline bool ekranJakSwiezy(QWidget* w)
{
    const QImage ekran = naEkranie(w);
    const QImage swiezy = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !ekran.isNull() && ekran == swiezy;
}

} // namespace wintest
