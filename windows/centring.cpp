#include "windows/centring.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace {
// A window that sizes itself as it shows (a picture, a layout settling on a
// later turn of the loop) is centred again while it does so; later resizes
// are the user's.
constexpr qint64 kUstalanieMs = 500;
} // namespace

CentrowanieOkien::CentrowanieOkien(QWidget* glowne)
    : QObject(glowne)
    , m_glowne(glowne)
{
    qApp->installEventFilter(this);
}

CentrowanieOkien::~CentrowanieOkien()
{
    qApp->removeEventFilter(this);
}

void CentrowanieOkien::wycentruj(QWidget* okno, const QWidget* wzgledem)
{
    const QRect w = wzgledem->frameGeometry();
    QRect r = okno->frameGeometry();
    r.moveCenter(w.center());
    okno->move(r.topLeft());
}

bool CentrowanieOkien::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if ((t == QEvent::Show || t == QEvent::Resize) && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        // Only windows that block the main window: menus, hints and the
        // preview window (not modal) keep their own places.
        if (w != m_glowne && w->isWindow() && w->isModal() && qobject_cast<QDialog*>(w) && m_glowne->isVisible()
            && !m_glowne->isMinimized()) {
            if (t == QEvent::Show) {
                m_pokazywane = w;
                m_odPokazania.start();
                wycentruj(w, m_glowne);
            } else if (w == m_pokazywane && m_odPokazania.isValid() && m_odPokazania.elapsed() < kUstalanieMs) {
                wycentruj(w, m_glowne);
            }
        }
    }
    return QObject::eventFilter(o, e);
}
