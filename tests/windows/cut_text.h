#pragma once
// Finds texts a window shows cut: labels without word wrap narrower than
// their text, buttons and check boxes narrower than they ask for, flat
// buttons narrower than their caption and picture, grid headers narrower
// than their titles.
#include "widgets/toolbar_button.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace wintest {

inline QStringList ucieteTeksty(const QWidget* okno)
{
    QStringList out;
    for (const QLabel* l : okno->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap())
            continue;
        if (l->width() < l->sizeHint().width())
            out << QStringLiteral("label %1 \"%2\": %3 < %4")
                       .arg(l->objectName(), l->text())
                       .arg(l->width())
                       .arg(l->sizeHint().width());
    }
    for (const QAbstractButton* b : okno->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        if (b->width() < b->sizeHint().width())
            out << QStringLiteral("button %1 \"%2\": %3 < %4")
                       .arg(b->objectName(), b->text())
                       .arg(b->width())
                       .arg(b->sizeHint().width());
    }
    for (const TToolbarButton* b : okno->findChildren<TToolbarButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || b->displayMode() == dmGlyphOnly)
            continue;
        // "&&" shows one ampersand; a single one underlines the next letter.
        QString tekst = b->text();
        tekst.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
        tekst.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        const bool zObrazkiem = !b->glyph().isNull() && b->displayMode() != dmTextOnly;
        const int szerObrazka = zObrazkiem ? b->glyph().width() / b->numGlyphs() : 0;
        const bool strzalka = (b->dropdownMenu() || b->dropdownAlways()) && b->dropdownArrow() && !b->dropdownCombo();
        const int szerStrzalki = strzalka ? b->dropdownArrowWidth() : 0;
        const QFontMetrics fm(b->font());
        // A picture above or below the caption stands on its own line, the arrow beside it.
        const bool pionowo = zObrazkiem && (b->layout() == blGlyphTop || b->layout() == blGlyphBottom);
        const int tresc = pionowo
            ? std::max(fm.horizontalAdvance(tekst), szerObrazka + szerStrzalki)
            : fm.horizontalAdvance(tekst) + (zObrazkiem ? szerObrazka + b->spacing() : 0) + szerStrzalki;
        // Caption and picture inside the frame and the margins at both edges.
        const int potrzeba = tresc + 2 * std::max(b->margin(), 1);
        if (b->width() < potrzeba)
            out << QStringLiteral("flat button %1 \"%2\": %3 < %4")
                       .arg(b->objectName(), b->text())
                       .arg(b->width())
                       .arg(potrzeba);
        const int wysokosc = fm.height() + (pionowo ? b->glyph().height() + b->spacing() : 0) + 2;
        if (b->height() < wysokosc)
            out << QStringLiteral("flat button %1 \"%2\": height %3 < %4")
                       .arg(b->objectName(), b->text())
                       .arg(b->height())
                       .arg(wysokosc);
    }
    for (const QTableView* v : okno->findChildren<QTableView*>()) {
        if (!v->isVisible() || !v->model())
            continue;
        const QHeaderView* h = v->horizontalHeader();
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            const QString t = v->model()->headerData(c, Qt::Horizontal).toString();
            if (h->isSectionHidden(c) || t.isEmpty())
                continue;
            if (h->sectionSize(c) < h->fontMetrics().horizontalAdvance(t) + 8)
                out << QStringLiteral("header %1 \"%2\": %3").arg(v->objectName(), t).arg(h->sectionSize(c));
        }
    }
    return out;
}

} // namespace wintest
