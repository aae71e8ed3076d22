#pragma once
// A peer program run in the foreground for the network tests: started, it
// counts once it accepts on its loopback port; stopped, it is asked first and
// killed by its process id when it will not go.
#include "loopback_port.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace loopback {

// False when the program ends first or does not serve within `ms`.
inline bool WaitServing(QProcess& process, int port, int ms, const char* host = "127.0.0.1")
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (Accepting(port, host))
            return process.state() == QProcess::Running;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        QThread::msleep(25);
    }
}

inline bool StartServing(QProcess& process, const QString& program, const QStringList& args, int port, int ms,
                         const char* host = "127.0.0.1")
{
    process.start(program, args);
    return process.waitForStarted(ms) && WaitServing(process, port, ms, host);
}

inline void Stop(QProcess& process, int ms)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(ms))
        process.kill();
    process.waitForFinished(ms);
}

} // namespace loopback
