/*
 * Sets Qt's Polish locale, translation and file dialogs, plus the program icon, when the
 * application is created. Every event passes through notify, which first gives a tooltip a default
 * display time and then catches anything a handler throws. A caught exception goes to
 * PokazNieobsluzonyBlad, which rethrows it to sort it by type and shows a message box, so the
 * event loop keeps running.
 */
#include "platform/ui/application.h"

#include "platform/db/errors.h"
#include "platform/ui/logo.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt_polish.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <exception>

QTranslator* WczytajTlumaczenieQt(QCoreApplication& app)
{
    auto* t = new QTranslator(&app);
    // Loading can fail, and so can installing. Either failure deletes the translator and returns
    // null, so nothing half-installed stays attached to the application.
    if (!t->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    UstawPolskiJezykQt(*this);
    UstawIkoneProgramu();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The default pause is -1, which turns this off. Only a widget whose own tooltip duration is
    // negative (not set) takes the application's pause.
    if (event->type() == QEvent::ToolTip && m_hintHidePause >= 0)
        if (auto* w = qobject_cast<QWidget*>(receiver); w && w->toolTipDuration() < 0)
            w->setToolTipDuration(m_hintHidePause);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        PokazNieobsluzonyBlad();
    }
    // Reached only after an exception was shown; the event then counts as not handled.
    return false;
}

void PokazNieobsluzonyBlad()
{
    try {
        // Rethrowing the exception being handled picks the matching catch clause. With no
        // exception active, the throw calls std::terminate.
        throw;
    } catch (const db::Error& e) {
        msg::show(nullptr, QString::fromUtf8(db::polishFailure("Nie wykonano polecenia", e)), msg::Kind::Error,
                  msg::Buttons::Ok);
    } catch (const std::exception& e) {
        msg::error(nullptr, e);
    } catch (...) {
        msg::show(nullptr, QStringLiteral("Nieznany błąd programu."), msg::Kind::Error, msg::Buttons::Ok);
    }
}
