/*
 * Builds the frameless startup window: a white logo panel above a column of texts and a ten-step
 * gauge, on a fixed 500×321 background. The constructor lays out the widgets, starts a
 * three-second timer, then calls FormCreate to fill and centre the window. Timer1Timer closes the
 * window and releases its native window once. paintEvent and CzekajNaNarysowanie let the caller
 * wait until the first drawing has happened. The event filter lets a press on the logo panel drag
 * the whole window.
 */
#include "windows/register/splash_window.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "platform/codepage.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/forms.h"
#include "windows/register/about_window.h"
#include "windows/register/login_window.h"
#include "windows/register/main_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
const QColor kKolorSchematu(0xB3, 0xCC, 0xEC); // $ECCCB3

// The object name is read as Latin-1, so `nazwa` must be plain single-byte text.
QLabel* etykieta(const char* nazwa, QWidget* rodzic)
{
    auto* l = new QLabel(rodzic);
    l->setObjectName(QString::fromLatin1(nazwa));
    return l;
}
} // namespace

TForm11::TForm11(const QStringList& parametry, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form11"));
    // FormCreate centres the window using rect(), so the size must be fixed before it runs.
    setFixedSize(500, 321);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kKolorSchematu);
    setPalette(p);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette wp = Panel1->palette();
    wp.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(wp);
    Panel1->setFixedHeight(90);
    Image1 = etykieta("Image1", Panel1);
    (new QVBoxLayout(Panel1))->addWidget(Image1, 0, Qt::AlignCenter);
    // The label covers part of the panel and receives its own presses, so both widgets are
    // filtered and eventFilter checks both.
    Panel1->installEventFilter(this);
    Image1->installEventFilter(this);

    Aplikacja = etykieta("Aplikacja", this);
    QFont f = Aplikacja->font();
    f.setPointSize(16);
    f.setBold(true);
    Aplikacja->setFont(f);
    Wersja = etykieta("Wersja", this);
    Autor = etykieta("Autor", this);
    Komentarz = etykieta("Komentarz", this);
    Kontakt = etykieta("Kontakt", this);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // Krok adds one per call, so ten calls fill the gauge.
    Gauge1->setRange(0, 10);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);
    Gauge1->setFixedHeight(14);

    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->addWidget(Panel1);
    auto* teksty = new QVBoxLayout;
    teksty->setContentsMargins(24, 16, 24, 16);
    teksty->addWidget(Aplikacja);
    teksty->addWidget(Wersja);
    teksty->addSpacing(12);
    teksty->addWidget(Autor);
    teksty->addWidget(Komentarz);
    teksty->addWidget(Kontakt);
    teksty->addStretch();
    teksty->addWidget(Gauge1);
    uklad->addLayout(teksty);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TForm11::Timer1Timer);
    Timer1->start();

    // Runs only after every label exists, because it fills their texts and centres the finished
    // window.
    FormCreate(parametry);
    forms().Form11 = this;
}

TForm11::~TForm11() = default;

void TForm11::FormCreate(const QStringList& parametry)
{
    AppState& s = app();
    // Each parameter is upper-cased after conversion, so "kolor" also matches. Nothing here clears
    // the flag, so a value set earlier stays set.
    for (const QString& par : parametry)
        if (DuzeLitery(cp::w(par)) == "KOLOR")
            s.OpcjaKOLOR = true;
    const QScreen* ekran = QGuiApplication::primaryScreen();
    // With no primary screen, only the flag decides the colours.
    if (s.OpcjaKOLOR || (ekran && ekran->depth() <= 8))
        TForm1::UstawKolory(this, QApplication::palette().color(QPalette::Button));
    KopiujLogo(Image1);
    Aplikacja->setText(QString::fromUtf8(kNazwaProduktu));
    Wersja->setText(QString::fromUtf8(kWersjaProduktu));
    Autor->setText(QStringLiteral("Autor: zespół programu Portalo off-line"));
    Komentarz->setText(QStringLiteral("Dystrybutor: Bank Velorn"));
    Kontakt->setText(QStringLiteral("Kontakt: portalo@velorn.pl"));
    if (ekran) {
        // For example, on a 1920×1080 screen at the origin, the centre is (959,539). The 500×321
        // rect's half-extents are 249 and 160, so the window's top-left goes to (710,379).
        QRect r = rect();
        r.moveCenter(ekran->geometry().center());
        move(r.topLeft());
    }
}

void TForm11::Timer1Timer()
{
    // Stopped first so that the single timeout runs only once. close() is skipped if the window
    // was already hidden.
    Timer1->stop();
    if (isVisible())
        close();
    // Shown once: its picture in the window system goes with it. A later
    // show() makes it again.
    destroy();
}

void TForm11::Krok()
{
    // Further calls past the maximum leave the gauge full instead of overflowing it.
    Gauge1->setValue(std::min(Gauge1->value() + 1, Gauge1->maximum()));
}

void TForm11::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The flag is set on the first paint only. The signal is queued to run after this paint event
    // returns, so it fires once.
    if (!m_narysowana) {
        m_narysowana = true;
        // After this drawing has been flushed to the window.
        QTimer::singleShot(0, this, &TForm11::Narysowana);
    }
}

void TForm11::CzekajNaNarysowanie(int ms)
{
    // A hidden window never paints, so waiting would last the full `ms`. An already-drawn window
    // has nothing to wait for.
    if (m_narysowana || !isVisible())
        return;
    // The loop ends on whichever comes first, the signal or the timeout. Both connections target
    // the stack object and die with it.
    QEventLoop petla;
    connect(this, &TForm11::Narysowana, &petla, &QEventLoop::quit);
    QTimer::singleShot(ms, &petla, &QEventLoop::quit);
    petla.exec();
}

bool TForm11::eventFilter(QObject* watched, QEvent* event)
{
    // Any button press on the panel or logo is swallowed. Only the left button, with a native
    // window present, starts a move.
    if (event->type() == QEvent::MouseButtonPress && (watched == Panel1 || watched == Image1)) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
