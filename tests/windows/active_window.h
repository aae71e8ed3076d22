#pragma once
// Modal windows met by polling are acted on only once they are active, as a
// user meets them: keys, accelerators and focus reach a window only then, and
// a busy machine may deliver the activation well after the window shows.
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QWidget>

namespace wintest {

class CzekanieNaAktywne
{
public:
    // True once `w` is the active window, or once it has had a generous
    // while to become it (so a window that never does still gets its step).
    bool gotowe(QWidget* w)
    {
        if (QApplication::activeWindow() == w) {
            m_okno = nullptr; // shown again later, it is waited for again
            return true;
        }
        if (m_okno != w) {
            m_okno = w;
            m_limit.setRemainingTime(20000);
            w->activateWindow();
        }
        return m_limit.hasExpired();
    }

private:
    QPointer<QWidget> m_okno;
    QDeadlineTimer m_limit;
};

} // namespace wintest
