/*
 * Creates a dialog button in one call. The button is a fixed 89 x 25 TToolbarButton named `nazwa`,
 * with bold 11-pixel Arial and a grey face with black text or a red face with white text. Its
 * glyph layout puts any picture on the right, 4 pixels from the edge.
 */
#include "windows/dialog_buttons.h"

#include "widgets/toolbar_button.h"

#include <QFont>
#include <QPalette>

TToolbarButton* PrzyciskDialogu(QWidget* rodzic, const char* nazwa, const QString& podpis, KolorPrzycisku kolor,
                                const QImage& obrazek)
{
    auto* b = new TToolbarButton(podpis, rodzic);
    b->setObjectName(QString::fromLatin1(nazwa));
    // Fixed, so layouts keep the size the button paints for.
    b->setFixedSize(89, 25);
    const bool czerwony = kolor == KolorPrzycisku::Czerwony;
    b->setColor(czerwony ? 0x2F19E3 : 0xC1C1C1);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, czerwony ? Qt::white : Qt::black);
    b->setPalette(p);
    b->setLayout(blGlyphRight);
    b->setMargin(4);
    // A null picture leaves the button without a glyph, but the right-glyph layout and margin are
    // set regardless.
    if (!obrazek.isNull())
        b->setGlyph(obrazek);
    return b;
}
