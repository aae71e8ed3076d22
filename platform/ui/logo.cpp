/*
 * Builds the program icon from each size in kRozmiaryIkony and makes it every window's icon.
 * LogoProgramu paints the header picture: the icon as a square as tall as the picture, then the
 * name in navy and the suffix in red, in the application's font made bold.
 */
#include "platform/ui/logo.h"

#include "platform/icon_files.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QIcon IkonaProgramu()
{
    QIcon i;
    for (int r : kRozmiaryIkony)
        i.addFile(ZasobIkony(r), QSize(r, r));
    return i;
}

void UstawIkoneProgramu()
{
    QApplication::setWindowIcon(IkonaProgramu());
}

QPixmap LogoProgramu(int wysokosc)
{
    const QString nazwa = QStringLiteral("Portalo");
    const QString dopisek = QStringLiteral(" off-line");
    QFont f = QApplication::font();
    f.setBold(true);
    // The text is about 9/20 of the height; 56 gives 504 / 20, truncated to 25 pixels.
    f.setPixelSize(wysokosc * 9 / 20);
    const QFontMetrics fm(f);
    // The gap between mark and text is a quarter of the height: 14 pixels at 56.
    const int odstep = wysokosc / 4;
    // The icon square, the gap, the whole text's advance, and 2 spare pixels.
    const int szerokosc = wysokosc + odstep + fm.horizontalAdvance(nazwa + dopisek) + 2;

    QPixmap p(szerokosc, wysokosc);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawPixmap(QRect(0, 0, wysokosc, wysokosc), IkonaProgramu().pixmap(256, 256));
    g.setFont(f);
    // The baseline is set so that the text between ascent and descent is centred vertically on the
    // picture.
    const int linia = (wysokosc + fm.ascent() - fm.descent()) / 2;
    int x = wysokosc + odstep;
    g.setPen(QColor(0, 51, 128)); // the toolbar's navy
    g.drawText(x, linia, nazwa);
    x += fm.horizontalAdvance(nazwa);
    g.setPen(QColor(227, 25, 47)); // the mark's red
    g.drawText(x, linia, dopisek);
    return p;
}
