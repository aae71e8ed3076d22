/*
 * Builds the shared yes/no question window and maps every way of ending it onto two results: 6 for
 * the Tak button, and 7 for the Nie button, the frame's close button, Escape and any other exec()
 * value. Zapytaj is the entry point: it stores and shows the question through UstawPytanie,
 * resizes the window, centres it over a given widget, the main window or the primary screen, then
 * runs it modally. The constructor registers the window in forms(); FormCreate is a separate
 * start-up step.
 */
#include "windows/register/yes_no_window.h"

#include "core/password_store.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/settings_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kTak = 6;
constexpr int kNie = 7;

// The main window, found by name so this window does not depend on its class.
QWidget* oknoGlowne()
{
    // Takes the first top-level widget named Form1; when there is none it returns null, and
    // Zapytaj then centres on the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form1"))
            return w;
    return nullptr;
}
} // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Potwierdzenie"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(280);
    // Sets the text and the width bounds together, so the label has a question before the window
    // is first sized.
    UstawPytanie(kPytanieDomyslne);

    Tak = PrzyciskDialogu(this, "Tak", QStringLiteral("&Tak"), KolorPrzycisku::Szary);
    Tak->setDefault(true);
    Tak->setModalResult(kTak);
    Nie = PrzyciskDialogu(this, "Nie", QStringLiteral("&Nie"), KolorPrzycisku::Czerwony);
    Nie->setCancel(true);
    Nie->setModalResult(kNie);

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(Tak);
    przyciski->addWidget(Nie);
    przyciski->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addLayout(przyciski);

    // Other windows reach this window through the shared forms() table; a later instance replaces
    // the pointer.
    forms().Form3 = this;
}

TForm3::~TForm3() = default;

void TForm3::FormCreate()
{
    WczytajUstawienia();
    CzytajHaslo();
}

void TForm3::UstawPytanie(const std::string& pytanie)
{
    m_pytanie = pytanie;
    // Only the label gets the converted text; m_pytanie keeps the original bytes, so Pytanie
    // returns them unchanged.
    Label1->setText(msg::bezDzielenia(cp::q(pytanie)));
    // A short question stays on one line; a long one wraps between words.
    Label1->setMinimumWidth(std::clamp(Label1->fontMetrics().horizontalAdvance(Label1->text()) + 12, 280, 520));
}

std::string TForm3::Pytanie() const
{
    return m_pytanie;
}

int TForm3::Zapytaj(const std::string& pytanie, QWidget* srodek)
{
    UstawPytanie(pytanie);
    // Must come before the move: the centring uses width() and height(), which have to fit the new
    // question first.
    adjustSize();
    if (!srodek)
        srodek = oknoGlowne();
    QRect obszar;
    if (srodek)
        obszar = srodek->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        obszar = s->availableGeometry();
    if (obszar.isValid())
        move(obszar.center() - QPoint(width() / 2, height() / 2));
    const int r = exec();
    // Callers only ever see 6 or 7; for example 0, from an ending that bypassed reject, becomes 7.
    return r == kTak ? kTak : kNie;
}

void TForm3::reject()
{
    // Escape and the frame's close button end up here; done(7) makes them answer No instead of
    // QDialog's default 0.
    done(kNie);
}
