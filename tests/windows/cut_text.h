#pragma once
// Finds texts a window shows cut: labels without word wrap narrower than
// their text, buttons and check boxes narrower than they ask for, grid
// headers narrower than their titles.
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QWidget>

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
