/*
 * Shows the modal start dialog with three large task buttons and a checkbox. Each task closes the
 * dialog with result 1. Przygotuj only closes it. Podpisz and Konwertuj also set an application
 * flag and trigger a named action of the main window. Every showing refreshes the title, logo,
 * tooltips and centring. A user's click on the checkbox writes StartMenu through ZmienUstawienia.
 * Presses on the logo panel drag the window.
 */
#include "windows/register/start_window.h"

#include "core/app_state.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/about_window.h"
#include "windows/register/login_window.h"
#include "windows/register/main_window.h"
#include "windows/register/settings_window.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// These are the minimum task button sizes; zadanieBtn widens a button when its caption needs more
// space, and the height stays at 44.
constexpr int kSzerokoscZadania = 372;
constexpr int kWysokoscZadania = 44;

// A task button: a grey flat button as wide as the window's column, its
// caption in large bold letters.
TToolbarButton* zadanieBtn(const char* nazwa, const QString& tekst, QWidget* rodzic)
{
    auto* b = PrzyciskDialogu(rodzic, nazwa, tekst, KolorPrzycisku::Szary);
    QFont f = b->font();
    f.setPixelSize(13);
    b->setFont(f);
    QString podpis = tekst;
    podpis.remove(QLatin1Char('&'));
    // The '&' mnemonic marker is removed before measuring, and 32 px is added for padding. For
    // example, a caption measuring 400 px gives a 432-px button, while one measuring 300 px keeps
    // 372.
    const int potrzebna = QFontMetrics(f).horizontalAdvance(podpis) + 32;
    b->setFixedSize(std::max(kSzerokoscZadania, potrzebna), kWysokoscZadania);
    return b;
}

} // namespace

TForm16::TForm16(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form16"));
    setModal(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(p);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    (new QVBoxLayout(Panel1))->addWidget(Image1);
    Panel1->installEventFilter(this);
    Image1->installEventFilter(this);

    Przygotuj = zadanieBtn("Przygotuj", QStringLiteral("&PRZYGOTUJ PRZELEWY"), this);
    Przygotuj->setModalResult(1);
    Podpisz = zadanieBtn("Podpisz", QStringLiteral("PO&DPISZ PLIK (MD5)"), this);
    Konwertuj = zadanieBtn("Konwertuj", QStringLiteral("&KONWERTUJ PLIK UŻYWAJĄC SZABLONÓW"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Zawsze pokazuj to okno po uruchomieniu"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 8);
    uklad->addWidget(Panel1);
    auto* zadania = new QVBoxLayout;
    zadania->setContentsMargins(24, 12, 24, 4);
    zadania->setSpacing(10);
    zadania->addWidget(Przygotuj);
    zadania->addWidget(Podpisz);
    zadania->addWidget(Konwertuj);
    zadania->addSpacing(8);
    zadania->addWidget(CheckBox1);
    uklad->addLayout(zadania);
    // The 372-px buttons plus the 24-px margins on each side give this 420.
    setMinimumWidth(420);

    connect(Przygotuj, &TToolbarButton::clicked, this, &TForm16::PrzygotujClick);
    connect(Podpisz, &TToolbarButton::clicked, this, &TForm16::PodpiszClick);
    connect(Konwertuj, &TToolbarButton::clicked, this, &TForm16::KonwertujClick);
    // Only the user's click writes the file, not the tick of the first showing.
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm16::CheckBox1Click);

    forms().Form16 = this;
}

TForm16::~TForm16() = default;

void TForm16::showEvent(QShowEvent* event)
{
    // Calls FormShow after the base handling on every showing, so the texts and centring are
    // redone each time.
    QDialog::showEvent(event);
    FormShow();
}

void TForm16::FormShow()
{
    setWindowTitle(QStringLiteral("Portalo off-line "));
    KopiujLogo(Image1);
    Przygotuj->setToolTip(QStringLiteral("Wybierz, aby otworzyć\ngłówny ekran programu"));
    Podpisz->setToolTip(QStringLiteral("Wybierz, aby podpisać przelewy\nutworzone w innym programie"));
    Konwertuj->setToolTip(QStringLiteral(
        "Wybierz, aby pokazać okno konwersji\npliku z innego programu do formatu\nprogramu Portalo off-line"));
    wycentrujNaEkranie(this);
}

void TForm16::PrzygotujClick()
{
    done(1);
}

void TForm16::zadanie(const char* pozycjaMenu)
{
    // The flag is set before the dialog closes and before the action runs. If there is no main
    // window, or no action with that object name, the dialog still closes with 1 and nothing is
    // triggered.
    app().ZadanieZMenuStartowego = true;
    hide();
    done(1);
    if (TForm1* glowne = forms().Form1)
        if (auto* a = glowne->findChild<QAction*>(QString::fromLatin1(pozycjaMenu)))
            a->trigger();
}

void TForm16::PodpiszClick()
{
    zadanie("MD5Item");
}

void TForm16::KonwertujClick()
{
    // Form5 is centred, when it exists, before the template action runs.
    if (TForm5* f = forms().Form5)
        f->NaSrodkuEkranu();
    zadanie("SzablonyItem");
}

void TForm16::CheckBox1Click()
{
    // Read after the click, so this is the new state. A failed write is reported to the user by
    // ZmienUstawienia, and its false result is ignored here.
    const bool pokaz = CheckBox1->isChecked();
    ZmienUstawienia(this, [pokaz](TUstawienia& u) { u.StartMenu = pokaz; });
}

bool TForm16::eventFilter(QObject* watched, QEvent* event)
{
    // Same drag handling as the startup window: every press is swallowed, and only the left button
    // starts a move.
    if (event->type() == QEvent::MouseButtonPress && (watched == Panel1 || watched == Image1)) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
