/*
 * Builds the modal change-password dialog from three masked fields and two buttons. Every edit of
 * any field re-runs the shared validity rule, and "&Potwierdź" is enabled only while that rule
 * holds. A click re-checks the rule, stores the new password and ends with 1; a failed store is
 * reported and ends with 2. Escape, Anuluj and reject all end with 2. Each show that the program
 * itself causes clears the fields, copies the logo and disables the confirm button, so the dialog
 * never reopens with text typed earlier.
 */
#include "windows/register/change_password_window.h"

#include "core/app_state.h"
#include "core/password_store.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/login_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Result codes passed to done(): 1 means the new password was stored, 2 means anything else.
constexpr int kZmieniono = 1;
constexpr int kNieZmieniono = 2;
} // namespace

TForm7::TForm7(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Zmiana hasła"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Every field gets the shared password masking, and each text change re-evaluates the rule, so
    // the button follows every keystroke.
    auto pole = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        UstawPoleHasla(e);
        connect(e, &QLineEdit::textChanged, this, &TForm7::EditChange);
        return e;
    };
    Edit1 = pole("Edit1");
    Edit2 = pole("Edit2");
    Edit3 = pole("Edit3");

    Potwierdz = PrzyciskDialogu(this, "Potwierdz", QStringLiteral("&Potwierdź"), KolorPrzycisku::Szary);
    Potwierdz->setDefault(true);
    Potwierdz->setModalResult(kZmieniono);
    Potwierdz->setEnabled(false);
    Anuluj = PrzyciskDialogu(this, "Anuluj", QStringLiteral("Anuluj "), KolorPrzycisku::Czerwony);
    Anuluj->setCancel(true);
    Anuluj->setModalResult(kNieZmieniono);
    connect(Potwierdz, &TToolbarButton::clicked, this, &TForm7::PotwierdzClick);

    auto* pola = new QFormLayout;
    pola->addRow(QStringLiteral("Podaj stare hasło"), Edit1);
    pola->addRow(QStringLiteral("Podaj nowe hasło"), Edit2);
    pola->addRow(QStringLiteral("Podaj ponownie nowe hasło"), Edit3);
    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(Potwierdz);
    przyciski->addWidget(Anuluj);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Image1);
    l->addLayout(pola);
    l->addLayout(przyciski);

    forms().Form7 = this;
}

TForm7::~TForm7() = default;

bool TForm7::PolaPoprawne() const
{
    // The three texts go through cp::w before being compared with the password now in force. The
    // member shares its name with the free rule function, hence the :: qualifier.
    return ::PolaPoprawne(cp::w(Edit1->text()), cp::w(Edit2->text()), cp::w(Edit3->text()), app().AktualneHaslo);
}

void TForm7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows caused by the window system, such as restoring a minimised window, keep what was
    // typed; only a show the program asked for resets the fields.
    if (event->spontaneous())
        return;
    KopiujLogo(Image1);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
    Potwierdz->setEnabled(false);
}

void TForm7::EditChange()
{
    Potwierdz->setEnabled(PolaPoprawne());
}

void TForm7::PotwierdzClick()
{
    // Never store a password the rule does not allow, however the click came.
    if (!PolaPoprawne()) {
        setProperty("ModalResult", 0); // the window stays open
        return;
    }
    std::string blad;
    // ZmienHaslo fills blad on failure. The dialog still closes, with 2, after showing that text.
    if (!ZmienHaslo(cp::w(Edit2->text()), &blad)) {
        msg::error(this, blad);
        done(kNieZmieniono);
        return;
    }
    done(kZmieniono);
}

void TForm7::reject()
{
    // Routed through done so the close box and Escape end with 2 like Anuluj, not with QDialog's
    // 0.
    done(kNieZmieniono);
}
