#include "windows/bankfiles/sign_info_window.h"

#include "platform/ui/msgbox.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    StaticText1->setFont(font);
    StaticText1->setAutoFillBackground(true);
    StaticText1->setStyleSheet(QStringLiteral("background-color: rgb(230, 230, 230); padding: 4px;"));

    ToolbarButton1 = new QPushButton(QStringLiteral("&Podpisz następny plik"), this);
    ToolbarButton1->setObjectName(QStringLiteral("ToolbarButton1"));
    ToolbarButton1->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-weight: bold; background-color: rgb(227, 25, 47);"
                       " border: none; padding: 4px 12px; }"));
    ToolbarButton2 = new QPushButton(QStringLiteral("&Zamknij "), this);
    ToolbarButton2->setObjectName(QStringLiteral("ToolbarButton2"));
    connect(ToolbarButton1, &QPushButton::clicked, this, &TForm17::ToolbarButton1Click);
    connect(ToolbarButton2, &QPushButton::clicked, this, &TForm17::ToolbarButton2Click);

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(ToolbarButton1);
    przyciski->addWidget(ToolbarButton2);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(StaticText1);
    uklad->addLayout(przyciski);
    uklad->setSizeConstraint(QLayout::SetFixedSize);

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
    ToolbarButton1->setFocus();
    wycentrujNaEkranie(this);
    return exec();
}

QString TForm17::tekst() const
{
    return StaticText1->text();
}

void TForm17::reject()
{
    done(msg::Cancel);
}

void TForm17::ToolbarButton1Click()
{
    done(msg::Ok);
}

void TForm17::ToolbarButton2Click()
{
    done(msg::Cancel);
}
