#include "windows/register/progress_window.h"

#include "windows/forms.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm6::TForm6(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Portalo off-line"));
    StaticText1 = new QLabel(QStringLiteral("Proszę czekać..."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    Anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    Anuluj->setObjectName(QStringLiteral("Anuluj"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(StaticText1);
    l->addWidget(Anuluj, 0, Qt::AlignCenter);
    connect(Anuluj, &QPushButton::clicked, this, &QWidget::close);
    forms().Form6 = this;
}

TForm6::~TForm6() = default;
