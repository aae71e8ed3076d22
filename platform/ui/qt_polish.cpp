#include "platform/ui/qt_polish.h"

#include "platform/ui/application.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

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
        // The sizes and dates are whole once the folder is read.
        auto* widok = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
        if (widok && model)
            connect(model, &QFileSystemModel::directoryLoaded, widok, [widok] {
                widok->resizeColumnToContents(kKolumnaRozmiaru);
                widok->resizeColumnToContents(kKolumnaDaty);
            });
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
