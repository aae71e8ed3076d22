#include "platform/ui/qt_polish.h"

#include "platform/ui/application.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace {

// The file system model's columns: name, size, type, date modified.
constexpr int kKolumnaRozmiaru = 1;
constexpr int kKolumnaDaty = 3;

class PolskiModelPlikow : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole && (i.column() == kKolumnaRozmiaru || i.column() == kKolumnaDaty))
            if (const auto* m = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex z = mapToSource(i);
                if (i.column() == kKolumnaDaty)
                    return QLocale().toString(m->lastModified(z), QLocale::ShortFormat);
                if (!m->isDir(z))
                    return QLocale().formattedDataSize(m->size(z));
            }
        return QIdentityProxyModel::data(i, role);
    }
};

// Every column whole, the file type and the date too: the columns take
// their contents' width, and the dialog grows about its centre (never past
// the screen) until they stand side by side. It never shrinks while open.
void pokazKolumny(QFileDialog* d, QTreeView* widok)
{
    // The list view shows names only.
    if (!d->isVisible() || !widok->isVisible())
        return;
    QHeaderView* naglowek = widok->header();
    int potrzebne = 0;
    for (int c = 0; c < naglowek->count(); ++c) {
        if (naglowek->isSectionHidden(c))
            continue;
        const int w = std::max(static_cast<const QAbstractItemView*>(widok)->sizeHintForColumn(c),
                               naglowek->sectionSizeHint(c));
        widok->setColumnWidth(c, w);
        potrzebne += w;
    }
    const int brak = potrzebne - widok->viewport()->width();
    if (brak <= 0)
        return;
    const QScreen* s = d->screen() ? d->screen() : QGuiApplication::primaryScreen();
    const QRect ekran = s ? s->availableGeometry() : QRect();
    QRect g = d->geometry();
    const int ramka = d->frameGeometry().width() - g.width();
    const int szerokosc = ekran.isValid() ? std::min(g.width() + brak, ekran.width() - ramka) : g.width() + brak;
    if (szerokosc <= g.width())
        return;
    g.setLeft(g.left() - (szerokosc - g.width()) / 2);
    g.setWidth(szerokosc);
    if (ekran.isValid()) {
        if (g.right() > ekran.right() - ramka / 2)
            g.moveRight(ekran.right() - ramka / 2);
        if (g.left() < ekran.left() + ramka / 2)
            g.moveLeft(ekran.left() + ramka / 2);
    }
    d->setGeometry(g);
}

class ObserwatorOkienPlikow : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Before the dialog first shows; a dialog with a proxy of its own keeps it.
        if (e->type() != QEvent::Show)
            return false;
        auto* d = qobject_cast<QFileDialog*>(o);
        if (!d || d->proxyModel())
            return false;
        auto* proxy = new PolskiModelPlikow(d);
        d->setProxyModel(proxy);
        // Every column is whole whenever the list changes: a folder read, a
        // filter chosen, the types and dates of the files filled in.
        auto* widok = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
        if (widok && model) {
            auto* odswiez = new QTimer(widok);
            odswiez->setSingleShot(true);
            odswiez->setInterval(0);
            connect(odswiez, &QTimer::timeout, widok, [d, widok] { pokazKolumny(d, widok); });
            const auto zmiana = [odswiez] { odswiez->start(); };
            connect(model, &QFileSystemModel::directoryLoaded, odswiez, zmiana);
            connect(proxy, &QAbstractItemModel::rowsInserted, odswiez, zmiana);
            connect(proxy, &QAbstractItemModel::modelReset, odswiez, zmiana);
            connect(proxy, &QAbstractItemModel::layoutChanged, odswiez, zmiana);
            connect(proxy, &QAbstractItemModel::dataChanged, odswiez, zmiana);
        }
        return false;
    }
};

} // namespace

QObject* PolskieOknaPlikow(QApplication& app)
{
    auto* o = new ObserwatorOkienPlikow(&app);
    app.installEventFilter(o);
    return o;
}

void UstawPolskiJezykQt(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    WczytajTlumaczenieQt(app);
    PolskieOknaPlikow(app);
}
