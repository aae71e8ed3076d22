/*
 * A fixed-size modal box: a read-only label with the signing message above two buttons. One
 * instance is registered in forms() and reused; Pokaz sets the text, centres the box and runs
 * exec. The first button ends it with msg::Ok through its modal result; the second button, Escape
 * and the close box all end it with msg::Cancel.
 */
#include "windows/bankfiles/sign_info_window.h"

#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TForm17::TForm17(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral(" Informacja"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setFixedSize(457, 161);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setWordWrap(true);
    // Plain text, so characters that look like markup in a message are shown literally.
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    StaticText1->setFont(font);
    StaticText1->setAutoFillBackground(true);
    StaticText1->setStyleSheet(QStringLiteral("background-color: rgb(230, 230, 230); padding: 4px;"));

    ToolbarButton1
        = PrzyciskDialogu(this, "ToolbarButton1", QStringLiteral("&Podpisz następny plik"), KolorPrzycisku::Czerwony);
    ToolbarButton1->setModalResult(msg::Ok);
    // Enter goes on to the next file, as it did when this button had the focus.
    ToolbarButton1->setDefault(true);
    ToolbarButton2 = PrzyciskDialogu(this, "ToolbarButton2", QStringLiteral("&Zamknij "));
    ToolbarButton2->setCancel(true);
    connect(ToolbarButton2, &TToolbarButton::clicked, this, &TForm17::ToolbarButton2Click);

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(ToolbarButton1);
    przyciski->addWidget(ToolbarButton2);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(StaticText1);
    uklad->addLayout(przyciski);
    // The box takes its layout's size and cannot be resized; with the label fixed at 457×161,
    // longer text wraps inside it instead of enlarging the box.
    uklad->setSizeConstraint(QLayout::SetFixedSize);

    // instancja() returns this object from now on; when none exists, it creates one with no
    // parent.
    forms().Form17 = this;
}

TForm17::~TForm17() = default;

TForm17* TForm17::instancja()
{
    if (!forms().Form17)
        new TForm17;
    return forms().Form17;
}

int TForm17::Pokaz(const QString& tekst)
{
    StaticText1->setText(tekst);
    wycentrujNaEkranie(this);
    // Returns the code passed to done().
    return exec();
}

QString TForm17::tekst() const
{
    return StaticText1->text();
}

void TForm17::reject()
{
    // msg::Cancel instead of QDialog::Rejected, so Escape and the close box give the same answer
    // as "&Zamknij ".
    done(msg::Cancel);
}

void TForm17::ToolbarButton2Click()
{
    done(msg::Cancel);
}
