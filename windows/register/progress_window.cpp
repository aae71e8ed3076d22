#include "windows/register/progress_window.h"

#include "widgets/toolbar_button.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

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
    connect(Anuluj, &TToolbarButton::clicked, this, &QWidget::close);
    forms().Form6 = this;
}

TForm6::~TForm6() = default;
