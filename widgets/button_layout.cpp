/*
 * Places a flat button's glyph, caption and drop-down arrow inside its client rectangle. The
 * caption is measured first, in the width that the arrow, the glyph and the margins leave it. A
 * margin or spacing given as -1 is then derived from the room left over. The layout sets positions
 * along the main axis while the other axis is centred. Last, every point is shifted by the client
 * origin and the pressed offset.
 */
#include "button_layout.h"

// Every division rounds toward zero, as C++ integer division does; content
// larger than the button gives negative numerators.
ButtonLayoutResult ComputeLayout(const ButtonLayoutInput& in)
{
    const QSize client = in.Client.size();
    const QSize glyph = in.GlyphSize;
    const bool hasGlyph = glyph.width() != 0 && glyph.height() != 0;
    const QSize arrow = in.ShowArrow ? QSize(in.ArrowWidth, 3) : QSize(0, 0);

    TButtonLayout layout = in.Layout;
    // With no glyph, top and bottom layouts become left, so a lone caption is placed horizontally.
    if (!hasGlyph && (layout == blGlyphTop || layout == blGlyphBottom))
        layout = blGlyphLeft;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;

    int margin = in.Margin;
    int spacing = in.Spacing;

    QSize text(0, 0);
    if (in.MeasureText) {
        int width = client.width();
        if (horizontal)
            width -= arrow.width();
        if (in.WordWrap) {
            const bool horizontalWithGlyph = horizontal && hasGlyph;
            if (horizontalWithGlyph)
                width -= glyph.width() + (spacing == -1 ? 4 : spacing);
            // Worked example of the wrap width: client 100, no arrow, glyph 16, spacing 4, margin
            // -1 gives 100 - 20 - 2 * 4 = 72.
            int m = 4;
            if (horizontalWithGlyph)
                m = margin != -1 ? margin : spacing != -1 ? spacing : 4;
            width -= 2 * m;
        }
        text = in.MeasureText(width);
    }

    QPoint glyphPos, textPos, arrowPos;
    if (horizontal) {
        // Centres on the cross axis: height 23 and glyph 16 give (23 - 16 + 1) / 2 = 4.
        glyphPos.setY((client.height() - glyph.height() + 1) / 2);
        textPos.setY((client.height() - text.height() + 1) / 2);
    } else {
        glyphPos.setX((client.width() - glyph.width() - arrow.width() + 1) / 2);
        textPos.setX((client.width() - text.width() + 1) / 2);
        arrowPos.setX(hasGlyph ? glyphPos.x() + glyph.width() : textPos.x() + text.width());
    }

    // A gap only exists between a glyph and a caption. With either missing, spacing becomes 0, so
    // -1 (spread evenly) survives only when both are shown.
    if (text.width() == 0 || text.height() == 0 || !hasGlyph)
        spacing = 0;

    if (margin == -1) {
        if (spacing != -1) {
            const QSize total(glyph.width() + spacing + text.width() + arrow.width(),
                              glyph.height() + spacing + text.height());
            // Centres the whole block: client 100, glyph 16, spacing 4, caption 40 and no arrow
            // give a total of 60 and a margin of (100 - 60 + 1) / 2 = 20.
            margin = horizontal ? (client.width() - total.width() + 1) / 2 : (client.height() - total.height() + 1) / 2;
        } else {
            const QSize total(glyph.width() + text.width() + arrow.width(), glyph.height() + text.height());
            // Spreads the room evenly: the same sizes give (100 - 56) / 3 = 14 for both the margin
            // and the spacing.
            margin = horizontal ? (client.width() - total.width()) / 3 : (client.height() - total.height()) / 3;
            spacing = margin;
        }
    } else if (spacing == -1) {
        spacing = horizontal ? ((client.width() - margin - glyph.width() - arrow.width()) - text.width()) / 2
                             : ((client.height() - margin - glyph.height()) - text.height()) / 2;
    }

    switch (layout) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyph.width() + spacing);
        arrowPos.setX(textPos.x() + text.width());
        break;
    case blGlyphRight:
        arrowPos.setX(client.width() - margin - arrow.width());
        glyphPos.setX(arrowPos.x() - glyph.width());
        textPos.setX(glyphPos.x() - spacing - text.width());
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyph.height() + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(client.height() - margin - glyph.height());
        textPos.setY(glyphPos.y() - spacing - text.height());
        break;
    }

    arrowPos.rx() += 1;
    // The arrow is 3 pixels high and sits one pixel right of its computed x. It is centred on the
    // glyph or, when there is no glyph, on the caption.
    arrowPos.setY(hasGlyph ? glyphPos.y() + (glyph.height() - 3) / 2 : textPos.y() + (text.height() - 3) / 2);

    const QPoint shift = in.Client.topLeft() + in.Offset;
    ButtonLayoutResult r;
    r.GlyphPos = glyphPos + shift;
    r.ArrowPos = arrowPos + shift;
    if (in.MeasureText)
        r.TextBounds = QRect(textPos + shift, text);
    return r;
}
