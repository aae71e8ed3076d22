/*
 * A stay-on-top progress window, and a guard that drives it while a long start-up task runs.
 * funkcja() gives the task a callback; each call writes the "done z total" counts under the text
 * and pumps events. The callback's result tells the task whether to go on, and it is false once
 * the user has closed the window. The window appears only on the first call that still has work
 * left, made application-modal and centred on the given widget; the destructor hides it, makes it
 * non-modal and restores the label text it had before.
 */
#include "windows/register/progress_window.h"

#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

TForm6::TForm6(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Portalo off-line"));
    StaticText1 = new QLabel(QStringLiteral("Proszę czekać..."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    // The window's close button: Escape presses it too.
    Anuluj = PrzyciskDialogu(this, "Anuluj", QStringLiteral("Anuluj"), KolorPrzycisku::Czerwony);
    Anuluj->setModalResult(2);
    Anuluj->setCancel(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(10);
    l->addWidget(StaticText1);
    l->addWidget(Anuluj, 0, Qt::AlignCenter);
    // A note, not a tight box around its text.
    setMinimumWidth(240);
    // Once it is closed, pokaz sees the window hidden and returns false to the task.
    connect(Anuluj, &TToolbarButton::clicked, this, &QWidget::close);
    // The guard's callers reach the window as forms().Form6.
    forms().Form6 = this;
}

TForm6::~TForm6() = default;

PostepWOknie::PostepWOknie(TForm6* okno, QWidget* nad, QString tekst)
    : m_okno(okno)
    , m_nad(nad)
    , m_tekst(std::move(tekst))
{
}

PostepWOknie::~PostepWOknie()
{
    if (m_okno && m_pokazane) {
        m_okno->hide();
        m_okno->setWindowModality(Qt::NonModal);
        m_okno->StaticText1->setText(m_tekstOkna);
    }
}

// The callback captures this, so the task must not call it after the PostepWOknie is gone.
PostepPrzenoszenia PostepWOknie::funkcja()
{
    return [this](int zrobione, int wszystkie) { return pokaz(zrobione, wszystkie); };
}

// With no window, the task runs on unasked. For example, a first call of (0, 500) shows "0 z 500",
// while a first call of (3, 3) shows nothing and returns true.
bool PostepWOknie::pokaz(int zrobione, int wszystkie)
{
    if (!m_okno)
        return true;
    if (!m_pokazane) {
        // A short task ends before a window would be seen.
        if (zrobione >= wszystkie)
            return true;
        m_pokazane = true;
        // The destructor puts this text back.
        m_tekstOkna = m_okno->StaticText1->text();
        // Nothing else takes clicks while the task runs.
        m_okno->setWindowModality(Qt::ApplicationModal);
        m_okno->StaticText1->setText(m_tekst + QStringLiteral("\n%1 z %2").arg(zrobione).arg(wszystkie));
        m_okno->adjustSize();
        if (m_nad) {
            const QRect g = m_nad->geometry();
            m_okno->move(g.center() - QPoint(m_okno->width() / 2, m_okno->height() / 2));
        }
        m_okno->show();
        m_okno->raise();
    }
    m_okno->StaticText1->setText(m_tekst + QStringLiteral("\n%1 z %2").arg(zrobione).arg(wszystkie));
    // Pumping events paints the new count and lets a click on Anuluj land while the task holds the
    // thread.
    QCoreApplication::processEvents();
    // "Anuluj", Escape and the close button all close the window.
    return m_okno && m_okno->isVisible();
}
