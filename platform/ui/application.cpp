#include "platform/ui/application.h"

#include "platform/ui/msgbox.h"

#include <QEvent>
#include <QWidget>

#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_hintHidePause >= 0)
        if (auto* w = qobject_cast<QWidget*>(receiver); w && w->toolTipDuration() < 0)
            w->setToolTipDuration(m_hintHidePause);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        msg::error(nullptr, e);
    } catch (...) {
        msg::show(nullptr, QStringLiteral("Nieznany błąd programu."), msg::Kind::Error, msg::Buttons::Ok);
    }
    return false;
}
