/*
 * Builds the report window: a fixed top dock with a toolbar (close button, four page buttons, zoom
 * label and editable zoom combo) above a panel holding either the graphical preview or a read-only
 * text report. The page buttons call the preview's page methods directly. The zoom combo, mouse
 * presses on the preview and wheel turns come back through Edit1Change, AlPreview1MouseDown and
 * AlPreview1MouseWheel. Each show the program requests resets the zoom to 75 per cent and picks
 * the mode from ProstyWydruk. The window closes itself when another window of the application
 * becomes active, and instancja keeps a single instance through forms().
 */
#include "windows/reports/report_window.h"

#include "widgets/dock.h"
#include "widgets/toolbar.h"
#include "widgets/toolbar_button.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/reports/preview_control.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Page buttons: a glyph with its own disabled image on the strip's grey.
TToolbarButton* przycisk(TToolbar* pasek, const char* nazwa, obrazki::Strona strona, const QString& podpowiedz)
{
    auto* b = new TToolbarButton(pasek);
    b->setObjectName(QString::fromLatin1(nazwa));
    b->resize(32, 25);
    // 0xE6E6E6 is the same 230, 230, 230 grey as the dock, so the page buttons blend into the
    // strip.
    b->setColor(0xE6E6E6);
    b->setGlyph(obrazki::strona(strona));
    b->setNumGlyphs(2);
    b->setToolTip(podpowiedz);
    return b;
}

TToolbarSep* separator(TToolbar* pasek, const char* nazwa)
{
    auto* s = new TToolbarSep(pasek);
    s->setObjectName(QString::fromLatin1(nazwa));
    return s;
}

void tlo(QWidget* w, const QColor& c)
{
    // The palette's Window colour is only painted behind the widget because autoFillBackground is
    // turned on below.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

TForm10::TForm10(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form10"));
    tlo(this, Qt::white);
    resize(693, 456);

    DokPaska = new TDock(this, dpTop);
    DokPaska->setObjectName(QStringLiteral("DokPaska"));
    DokPaska->setAllowDrag(false);
    DokPaska->setColor(QColor(230, 230, 230));
    ToolBar1 = new TToolbar(DokPaska);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setCloseButton(false);
    ToolbarButton3 = new TToolbarButton(QStringLiteral("Zamknij"), ToolBar1);
    ToolbarButton3->setObjectName(QStringLiteral("ToolbarButton3"));
    ToolbarButton3->resize(75, 25);
    NaCzerwono(ToolbarButton3);
    Separator1 = separator(ToolBar1, "Separator1");
    ToolbarButton4 = przycisk(ToolBar1, "ToolbarButton4", obrazki::Strona::Pierwsza, QStringLiteral("Pierwsza strona"));
    ToolbarButton5
        = przycisk(ToolBar1, "ToolbarButton5", obrazki::Strona::Poprzednia, QStringLiteral("Poprzednia strona"));
    ToolbarButton6 = przycisk(ToolBar1, "ToolbarButton6", obrazki::Strona::Nastepna, QStringLiteral("Następna strona"));
    ToolbarButton1 = przycisk(ToolBar1, "ToolbarButton1", obrazki::Strona::Ostatnia, QStringLiteral("Ostatnia strona"));
    Separator2 = separator(ToolBar1, "Separator2");
    Label1 = new QLabel(QStringLiteral(" Powiększenie  "), ToolBar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label and the combo get their sizes before the placing loop, which puts each child at
    // the sum of the widths before it; for example, the 75-wide close button puts Separator1 at x
    // 75.
    Label1->resize(Label1->sizeHint());
    Edit1 = new QComboBox(ToolBar1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    // Typed values never join the list, which stays at the five presets.
    Edit1->setInsertPolicy(QComboBox::NoInsert);
    Edit1->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"), QStringLiteral("75%"),
                     QStringLiteral("50%")});
    Edit1->lineEdit()->setMaxLength(50);
    Edit1->setToolTip(QStringLiteral("Powiększenie"));
    Edit1->setMinimumContentsLength(6);
    Edit1->resize(Edit1->sizeHint());
    // Children in the form's left-to-right order.
    int left = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolbarButton3, Separator1, ToolbarButton4, ToolbarButton5,
                                                      ToolbarButton6, ToolbarButton1, Separator2, Label1, Edit1}) {
        w->move(left, 0);
        left += w->width();
    }
    ToolBar1->FinishLoading();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    tlo(Panel1, QColor(240, 240, 240));
    AlPreview1 = new tAlPreview(Panel1);
    QFont arial(QStringLiteral("Arial"));
    AlPreview1->setFont(arial);
    AlPreview1->Title = QStringLiteral("Portalo off-line");
    Raport = new QPlainTextEdit(Panel1);
    Raport->setObjectName(QStringLiteral("Raport"));
    Raport->setReadOnly(true);
    Raport->setLineWrapMode(QPlainTextEdit::NoWrap);
    Raport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Raport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"), 8);
    courier.setStyleHint(QFont::Monospace);
    Raport->setFont(courier);
    // Stays hidden until FormShow picks the text mode.
    Raport->hide();
    auto* lpanel = new QVBoxLayout(Panel1);
    lpanel->setContentsMargins(0, 0, 0, 0);
    lpanel->addWidget(AlPreview1);
    lpanel->addWidget(Raport);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(DokPaska);
    // Stretch factor 1 gives the panel all the spare height; the dock keeps its own height.
    l->addWidget(Panel1, 1);

    connect(ToolbarButton3, &TToolbarButton::clicked, this, &TForm10::ToolbarButton3Click);
    connect(ToolbarButton4, &TToolbarButton::clicked, this, &TForm10::ToolbarButton4Click);
    connect(ToolbarButton5, &TToolbarButton::clicked, this, &TForm10::ToolbarButton5Click);
    connect(ToolbarButton6, &TToolbarButton::clicked, this, &TForm10::ToolbarButton6Click);
    connect(ToolbarButton1, &TToolbarButton::clicked, this, &TForm10::ToolbarButton1Click);
    // A picked zoom, or a typed one confirmed with Enter: changing the zoom
    // and taking the focus away on every typed character would let nobody
    // type "120%".
    connect(Edit1, &QComboBox::textActivated, this, [this](const QString&) { Edit1Change(); });
    connect(Edit1->lineEdit(), &QLineEdit::returnPressed, this, &TForm10::Edit1Change);
    connect(AlPreview1, &tAlPreview::mouseDown, this, &TForm10::AlPreview1MouseDown);
    connect(AlPreview1, &tAlPreview::mouseWheel, this, &TForm10::AlPreview1MouseWheel);

    // instancja finds the window through this entry.
    forms().Form10 = this;
}

TForm10::~TForm10() = default;

TForm10* TForm10::instancja()
{
    // Created without a parent; the constructor stores itself in forms(), and that pointer is what
    // is returned.
    if (!forms().Form10)
        new TForm10;
    return forms().Form10;
}

void TForm10::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only shows the program requests reset the window; spontaneous ones from the window system
    // keep the current page and zoom.
    if (!e->spontaneous())
        FormShow();
}

void TForm10::FormShow()
{
    setWindowTitle(QStringLiteral("Portalo off-line - raport "));
    // The combo text is set directly, so it matches without going through Edit1Change; SetZoom
    // does nothing if the zoom is already 75.
    AlPreview1->SetZoom(75);
    Edit1->setEditText(QStringLiteral("75%"));
    const bool tekst = ProstyWydruk;
    Raport->setVisible(tekst);
    AlPreview1->setVisible(!tekst);
    // In text mode every page and zoom control is hidden, and only the close button is left.
    for (QWidget* w : std::initializer_list<QWidget*>{ToolbarButton4, ToolbarButton5, ToolbarButton6, ToolbarButton1,
                                                      Separator1, Separator2, Label1, Edit1})
        w->setVisible(!tekst);
    if (tekst)
        Raport->setFocus();
    else
        AlPreview1->setFocus();
}

void TForm10::ToolbarButton3Click()
{
    // The strip cannot leave its dock; this only confirms it is there.
    ToolBar1->setDockedTo(DokPaska);
    close();
}

void TForm10::ToolbarButton4Click()
{
    AlPreview1->FirstPage();
}

void TForm10::ToolbarButton5Click()
{
    AlPreview1->PriorPage();
}

void TForm10::ToolbarButton6Click()
{
    AlPreview1->NextPage();
}

void TForm10::ToolbarButton1Click()
{
    AlPreview1->LastPage();
}

void TForm10::Edit1Change()
{
    // m_zmianaZoomu blocks a nested call while one is running.
    if (m_zmianaZoomu)
        return;
    m_zmianaZoomu = true;
    QString t = Edit1->currentText();
    // If a % appears anywhere, the last character is dropped: "120%" gives "120", while "1%2"
    // gives "1%" and fails the digit check.
    if (t.contains(QLatin1Char('%')))
        t.chop(1);
    // Decimal digits only, an optional sign first.
    bool ok = !t.isEmpty();
    for (qsizetype i = 0; i < t.size() && ok; ++i)
        ok = t[i].isDigit() || (i == 0 && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')) && t.size() > 1);
    // Invalid text such as "abc" or a lone "-" puts back the current zoom, for example "75%"; a
    // number goes to SetZoom, which ignores values outside 25..200.
    const int z = ok ? t.toInt(&ok) : 0;
    if (!ok)
        Edit1->setEditText(QStringLiteral("%1%").arg(AlPreview1->Zoom()));
    else
        AlPreview1->SetZoom(z);
    AlPreview1->setFocus();
    m_zmianaZoomu = false;
}

void TForm10::AlPreview1MouseDown(Qt::MouseButton przycisk)
{
    // Rounds to the nearest multiple of 50, with halves going up: 75 gives 100 and 120 gives 100.
    // The preview has already made its own step before emitting, so a left click at 75 goes to 100
    // there, stays at 100 here, then +50 gives 150.
    AlPreview1->SetZoom((AlPreview1->Zoom() + 25) / 50 * 50);
    if (przycisk == Qt::LeftButton)
        AlPreview1->SetZoom(AlPreview1->Zoom() + 50);
    else if (przycisk == Qt::RightButton)
        AlPreview1->SetZoom(AlPreview1->Zoom() - 50);
    else
        return;
    // Reached only for left or right presses; other buttons return before the combo text is
    // updated.
    Edit1->setEditText(QStringLiteral("%1%").arg(AlPreview1->Zoom()));
}

void TForm10::AlPreview1MouseWheel(int delta)
{
    // A delta beyond one 120 notch moves 20 units, otherwise 10; a positive delta, the wheel
    // turned away, scrolls up.
    const int krok = (delta > 120 || delta < -120) ? 20 : 10;
    QScrollBar* s = AlPreview1->verticalScrollBar();
    if (delta > 0)
        s->setValue(s->value() - krok);
    else if (delta < 0)
        s->setValue(s->value() + krok);
}

void TForm10::FormDeactivate()
{
    close();
}

void TForm10::changeEvent(QEvent* e)
{
    // The check below ignores the combo's drop-down list, which is an active popup, and switching
    // to another program, where activeWindow is null.
    QWidget::changeEvent(e);
    // Another window of ours became active: the report window goes.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !QApplication::activePopupWidget()
        && QApplication::activeWindow())
        FormDeactivate();
}
