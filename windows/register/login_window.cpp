/*
 * Builds the modal password dialog TForm8 and the helpers around it. Each programmatic show clears
 * the cancel flag and copies the logo from the window named "Form1". It shows the help button only
 * when the documentation file opens, then centres the dialog and focuses the field. Confirming
 * stores the typed text in app().HasloLogowania and ends with 1. Cancelling shows the message,
 * sets the flag and ends with 2, and every ending clears the field in done. ZalogujUzytkownika
 * reuses forms().Form8 or makes its own dialog, and hands the showing and the error boxes to
 * PetlaLogowania.
 */
#include "windows/register/login_window.h"

#include "core/app_state.h"
#include "core/password_store.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/logo.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QValidator>
#include <memory>

namespace {

// Dialog result codes. ZalogujUzytkownika turns kPotwierdzono into Potwierdzono, and any other
// result without the cancel flag into Zamknieto.
constexpr int kPotwierdzono = 1;
constexpr int kAnulowano = 2;

// The documentation the help button offers; it is shown only when this very
// file can be opened.
const QString& plikPomocy()
{
    static const QString p = QStringLiteral("Dokumentacja.htm");
    return p;
}

// Function-local static shared by every dialog; it stays empty until UstawOtwieraczDlaTestow
// assigns it.
TForm8::Otwieracz& otwieracz()
{
    static TForm8::Otwieracz o;
    return o;
}

// An assigned opener takes precedence. Otherwise the file is handed as a local URL to the
// desktop's default handler.
bool otworzPlik(const QString& plik)
{
    if (otwieracz())
        return otwieracz()(plik);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(plik));
}

// A proxy style that changes only the password echo character to '*' and passes every other hint
// to the base style.
class GwiazdkiStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Text the code page can hold, and nothing else.
class Cp1250Validator : public QValidator
{
public:
    using QValidator::QValidator;
    // Round trip: the text is converted to the code page and back. Any character lost on the way
    // makes the two differ, and the edit is then rejected outright rather than marked
    // Intermediate.
    State validate(QString& input, int&) const override { return cp::q(cp::w(input)) == input ? Acceptable : Invalid; }
};

// With no primary screen the window stays where it is. Example: a 300x200 window on an available
// area of 1920x1040 at the origin has a QRect centre of (959,519), so it moves to (809,419).
void centrujNaEkranie(QWidget* w)
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

void UstawPoleHasla(QLineEdit* pole)
{
    // One style for every password field; it lives as long as the application.
    static QPointer<GwiazdkiStyle> styl;
    // The style is created once and parented to the application. The QPointer becomes null if that
    // object is ever destroyed, and a new one is then made.
    if (!styl) {
        styl = new GwiazdkiStyle;
        styl->setParent(qApp);
    }
    pole->setStyle(styl);
    pole->setEchoMode(QLineEdit::Password);
    pole->setMaxLength(MaksDlugoscHasla);
    // The validator is parented to the field, so it is deleted together with the field.
    pole->setValidator(new Cp1250Validator(pole));
}

void KopiujLogo(QLabel* cel)
{
    // Without a main window (a task of the start window) the picture is drawn afresh.
    cel->setPixmap(LogoProgramu(52));
    // Found by name, so the small windows need not know the main window's class.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only the first top-level widget named "Form1" is examined. If it has no "Logo" label,
        // the freshly drawn picture stays.
        if (w->objectName() != QLatin1String("Form1"))
            continue;
        const QLabel* logo = w->findChild<QLabel*>(QStringLiteral("Logo"));
        if (!logo)
            return;
        const QPixmap obraz = logo->pixmap();
        // A logo without a picture is copied as text and font; setText replaces the picture set
        // above.
        if (!obraz.isNull()) {
            cel->setPixmap(obraz);
        } else {
            cel->setText(logo->text());
            cel->setFont(logo->font());
        }
        return;
    }
}

TForm8::TForm8(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Portalo off-line - autoryzacja"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Label1 = new QLabel(QStringLiteral("Wprowadź hasło"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    UstawPoleHasla(Edit1);
    Label1->setBuddy(Edit1);

    Potwierdz = PrzyciskDialogu(this, "Potwierdz", QStringLiteral("&Potwierdź"), KolorPrzycisku::Szary);
    // Enter in the field reaches "&Potwierdź" as the default button; one path only.
    Potwierdz->setDefault(true);
    Potwierdz->setModalResult(kPotwierdzono);
    Anuluj = PrzyciskDialogu(this, "Anuluj", QStringLiteral("Anuluj "), KolorPrzycisku::Czerwony);
    Anuluj->setCancel(true);
    Anuluj->setModalResult(kAnulowano);
    Pomoc = PrzyciskDialogu(this, "Pomoc", QStringLiteral("?"), KolorPrzycisku::Szary);
    Pomoc->setFixedSize(25, 25);
    Pomoc->setToolTip(QStringLiteral("Pomoc"));
    connect(Potwierdz, &TToolbarButton::clicked, this, &TForm8::PotwierdzClick);
    connect(Anuluj, &TToolbarButton::clicked, this, &TForm8::AnulujClick);
    connect(Pomoc, &TToolbarButton::clicked, this, &TForm8::PomocClick);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(Pomoc);
    przyciski->addStretch();
    przyciski->addWidget(Potwierdz);
    przyciski->addWidget(Anuluj);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Image1);
    l->addWidget(Label1);
    l->addWidget(Edit1);
    l->addLayout(przyciski);

    // Registers itself as forms().Form8, which ZalogujUzytkownika uses before making a dialog of
    // its own.
    forms().Form8 = this;
}

TForm8::~TForm8() = default;

void TForm8::UstawOtwieraczDlaTestow(Otwieracz o)
{
    otwieracz() = std::move(o);
}

void TForm8::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring from minimised, keeps the current state. Only a
    // programmatic show resets the flag, logo, help button, position and focus.
    if (event->spontaneous())
        return;
    setWindowTitle(QStringLiteral("Portalo off-line - autoryzacja"));
    m_anulowano = false;
    KopiujLogo(Image1);
    QFile doc(paths::inProgramFolder(plikPomocy()));
    // Help is offered only when the file opens for reading; the QFile closes when it goes out of
    // scope.
    Pomoc->setVisible(doc.open(QIODevice::ReadOnly));
    centrujNaEkranie(this);
    Edit1->setFocus();
}

void TForm8::PotwierdzClick()
{
    // The text is stored in the code page; the field's validator has already rejected anything
    // that would not survive that conversion.
    app().HasloLogowania = cp::w(Edit1->text());
    done(kPotwierdzono);
}

void TForm8::AnulujClick()
{
    // The message appears while the dialog is still open and uses the dialog as its parent.
    msg::error(this, std::string(KomunikatRezygnacji));
    m_anulowano = true;
    done(kAnulowano);
}

void TForm8::PomocClick()
{
    const QString plik = paths::inProgramFolder(plikPomocy());
    if (!otworzPlik(plik))
        msg::error(this,
                   "Nie mo\xBF"
                   "na otworzy\xE6 pliku \""
                       + cp::w(plik) + "\".");
}

void TForm8::done(int r)
{
    // Every ending passes through here, including Escape and the close box through reject, so the
    // typed password never stays in the field.
    Edit1->clear();
    QDialog::done(r);
}

bool ZalogujUzytkownika(QWidget* parent)
{
    // wlasne owns a dialog made here only when none is registered, and destroys it when the
    // function returns.
    std::unique_ptr<TForm8> wlasne;
    TForm8* okno = forms().Form8;
    if (!okno) {
        wlasne = std::make_unique<TForm8>(parent);
        okno = wlasne.get();
    }
    auto pokaz = [okno] {
        const int r = okno->exec();
        // The flag is checked before the result, so a cancel counts as Anulowano whatever code
        // exec returned.
        if (okno->Anulowano())
            return WynikOknaLogowania::Anulowano;
        return r == kPotwierdzono ? WynikOknaLogowania::Potwierdzono : WynikOknaLogowania::Zamknieto;
    };
    auto blad = [parent](const std::string& tekst) { msg::error(parent, tekst); };
    return PetlaLogowania(pokaz, blad);
}

bool UstawHasloDomyslne(QWidget* parent)
{
    // Declining returns false without touching the stored password.
    if (!msg::ask(parent, "Ustawi\xE6 has\xB3o domy\x9Clne?"))
        return false;
    std::string blad;
    // ZmienHaslo fills blad when storing fails, and that text is shown as it is.
    if (!ZmienHaslo(kHasloDomyslne, &blad)) {
        msg::error(parent, blad);
        return false;
    }
    return true;
}
