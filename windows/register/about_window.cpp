/*
 * Builds and runs the modal "O programie..." dialog: a white logo strip that drags the window, a
 * block of product texts centred by hand, a hidden system-information panel and a row of buttons.
 * Pokaz chooses the centre point and runs exec. showEvent fills the texts through FormShow. Resize
 * and move events keep the window's centre on m_srodek until hideEvent clears it. Clicks on labels
 * and panels arrive through eventFilter. Shell opening and the two machine measurements can be
 * replaced for tests.
 */
#include "windows/register/about_window.h"

#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "platform/ui/logo.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"
#include "windows/register/login_window.h"
#include "windows/register/main_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Each member, while empty, falls back to the real call: QDesktopServices for opening, machine::
// for the measurements.
struct Haki
{
    std::function<void(const QUrl&)> otworz;
    std::function<double()> mhz;
    std::function<uint64_t()> pamiec;
};
// A single function-local static, shared by every TForm5 and by OtworzWPowloce.
Haki& haki()
{
    static Haki h;
    return h;
}

const char* const kStronaProduktu = "https://www.velorn.pl/portalo";

// Used to decide whether a documentation button is shown; the file is closed again when f goes out
// of scope.
bool daSieOtworzyc(const QString& plik)
{
    QFile f(plik);
    return f.open(QIODevice::ReadOnly);
}

QLabel* etykieta(const QString& nazwa, const QString& tekst, QWidget* rodzic)
{
    auto* l = new QLabel(tekst, rodzic);
    l->setObjectName(nazwa);
    return l;
}

} // namespace

void OtworzWPowloce(const QUrl& adres)
{
    if (haki().otworz)
        haki().otworz(adres);
    else
        QDesktopServices::openUrl(adres);
}

TForm5::TForm5(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("O programie..."));
    setModal(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(p);
    Logo = etykieta(QStringLiteral("Logo"), QString(), Panel1);
    (new QHBoxLayout(Panel1))->addWidget(Logo);
    // The panels and labels have no click signals, so their mouse events are routed to
    // eventFilter.
    Panel1->installEventFilter(this);
    Logo->installEventFilter(this);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Image1 = etykieta(QStringLiteral("Image1"), QString(), Panel2);
    Image1->setFixedSize(48, 48);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    Nazwa = etykieta(QStringLiteral("Nazwa"), QString(), Panel2);
    QFont f = Nazwa->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    Nazwa->setFont(f);
    Nazwa2 = etykieta(QStringLiteral("Nazwa2"), QString(), Panel2);
    auto* wersjaOpis = etykieta(QStringLiteral("Label3"), QStringLiteral("Wersja:"), Panel2);
    Wersja = etykieta(QStringLiteral("Wersja"), QString(), Panel2);
    Autor = etykieta(QStringLiteral("Autor"), QString(), Panel2);
    Dystrybutor = etykieta(QStringLiteral("Dystrybutor"), QString(), Panel2);
    Label7
        = etykieta(QStringLiteral("Label7"), QStringLiteral("Sprawdź, czy jest dostępna nowa wersja programu"), Panel2);
    QFont lf = Label7->font();
    lf.setUnderline(true);
    Label7->setFont(lf);
    Label7->setStyleSheet(QStringLiteral("color: blue;"));
    Label7->setCursor(Qt::PointingHandCursor);
    Label7->installEventFilter(this);
    auto* t = new QGridLayout(Panel2);
    t->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    t->addWidget(Nazwa, 0, 1, 1, 2);
    t->addWidget(Nazwa2, 1, 1, 1, 2);
    t->addWidget(wersjaOpis, 2, 1);
    t->addWidget(Wersja, 2, 2);
    t->addWidget(Autor, 3, 1, 1, 2);
    t->addWidget(Dystrybutor, 4, 1, 1, 2);
    t->addWidget(Label7, 5, 1, 1, 2);
    // The version right after its label, however long the other lines.
    t->setColumnStretch(2, 1);
    Panel2->adjustSize();

    PanelInfo = new QWidget(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setAutoFillBackground(true);
    QPalette ip = PanelInfo->palette();
    ip.setColor(QPalette::Window, QColor(240, 240, 240));
    PanelInfo->setPalette(ip);
    ImageInfo = etykieta(QStringLiteral("ImageInfo"), QString(), PanelInfo);
    ImageInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    auto* naglowekInfo = etykieta(QStringLiteral("Label8"), QStringLiteral("Informacje o systemie"), PanelInfo);
    QFont nf = naglowekInfo->font();
    nf.setBold(true);
    naglowekInfo->setFont(nf);
    auto* poprzednia = etykieta(QStringLiteral("Label9"), QStringLiteral("Poprzednia nazwa (2002-2010):"), PanelInfo);
    auto* wirgo = etykieta(QStringLiteral("Label10"), QStringLiteral("Wirgo"), PanelInfo);
    Memo1 = new QPlainTextEdit(PanelInfo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont mf(QStringLiteral("Courier New"), 8);
    mf.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(mf);
    Memo1->setFixedHeight(60);
    auto* li = new QGridLayout(PanelInfo);
    // The heading right after its small picture.
    auto* naglowek = new QHBoxLayout;
    naglowek->addWidget(ImageInfo);
    naglowek->addWidget(naglowekInfo);
    naglowek->addStretch();
    li->addLayout(naglowek, 0, 0, 1, 3);
    li->addWidget(poprzednia, 1, 0, 1, 2);
    li->addWidget(wirgo, 1, 2);
    li->addWidget(Memo1, 2, 0, 1, 3);
    li->setColumnStretch(2, 1);
    PanelInfo->installEventFilter(this);
    ImageInfo->installEventFilter(this);
    // Hidden until a mouse release on the product icon fills and shows it.
    PanelInfo->hide();

    HTML = PrzyciskDialogu(this, "HTML", QStringLiteral("Instrukcja obsługi (HTML)"), KolorPrzycisku::Szary);
    PDF = PrzyciskDialogu(this, "PDF", QStringLiteral("Instrukcja obsługi (PDF)"), KolorPrzycisku::Szary);
    Wyjdz = PrzyciskDialogu(this, "Wyjdz", QStringLiteral("&Wyjdź "), KolorPrzycisku::Czerwony);
    Wyjdz->setCancel(true);
    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(HTML);
    przyciski->addWidget(PDF);
    przyciski->addStretch();
    przyciski->addWidget(Wyjdz);

    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 8);
    uklad->addWidget(Panel1);
    auto* srodek = new QWidget(this);
    srodek->setObjectName(QStringLiteral("Srodek"));
    // Panel2 sits in srodek without a layout, so FormShow positions it with move; the minimum size
    // reserves room for it.
    srodek->setMinimumSize(440, Panel2->sizeHint().height() + 8);
    Panel2->setParent(srodek);
    uklad->addWidget(srodek);
    uklad->addWidget(PanelInfo);
    auto* dol = new QWidget(this);
    dol->setLayout(przyciski);
    uklad->addWidget(dol);
    // The dialog takes its layout's size hint, so showing PanelInfo or changing texts resizes the
    // window, and resizeEvent then re-centres it.
    uklad->setSizeConstraint(QLayout::SetFixedSize);

    m_mruganie = new QTimer(this);
    m_mruganie->setSingleShot(true);
    m_mruganie->setInterval(100);
    // The timer is single-shot, and mrugnij restarts it for each blink step.
    connect(m_mruganie, &QTimer::timeout, this, &TForm5::mrugnij);
    connect(HTML, &TToolbarButton::clicked, this, &TForm5::HTMLClick);
    connect(PDF, &TToolbarButton::clicked, this, &TForm5::PDFClick);
    connect(Wyjdz, &TToolbarButton::clicked, this, &TForm5::WyjdzClick);

    // This lets other windows reach this one through forms().Form5.
    forms().Form5 = this;
}

TForm5::~TForm5() = default;

int TForm5::Pokaz()
{
    QWidget* glowne = forms().Form1.data();
    adjustSize();
    // The screen centre is used when NaSrodkuEkranu was called or the main window is missing or
    // hidden; otherwise the main window's centre is used.
    if (m_naSrodkuEkranu || !glowne || !glowne->isVisible()) {
        wycentrujNaEkranie(this);
        m_srodek = frameGeometry().center();
    } else {
        m_srodek = glowne->frameGeometry().center();
        wycentruj();
    }
    return exec();
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // When the dialog is shown without Pokaz, its current centre becomes its place.
    if (!m_srodek)
        m_srodek = frameGeometry().center();
    FormShow();
    // This runs after FormShow because the new texts change the size.
    wycentruj();
}

void TForm5::FormShow()
{
    KopiujLogo(Logo);
    Image1->setPixmap(IkonaProgramu().pixmap(48, 48));
    // Halves with the fraction dropped, each on its own.
    QWidget* rodzic = Panel2->parentWidget();
    Panel2->adjustSize();
    // Both halves are rounded down separately. Parent 440 and Panel2 301 give 220 - 150 = 70, not
    // (440 - 301) / 2 = 69.
    Panel2->move(rodzic->width() / 2 - Panel2->width() / 2, Panel2->y());
    // Each documentation button is shown only if its file can be opened for reading at the moment
    // the window is shown.
    HTML->setVisible(daSieOtworzyc(paths::inProgramFolder(QStringLiteral("Dokumentacja.htm"))));
    PDF->setVisible(daSieOtworzyc(paths::inProgramFolder(QStringLiteral("Dokumentacja.pdf"))));
    const QString nazwa = QString::fromUtf8(kNazwaProduktu) + (app().OpcjaKVD ? QStringLiteral(" KVD") : QString());
    Nazwa->setText(nazwa);
    Nazwa2->setText(nazwa);
    Wersja->setText(QString::fromUtf8(kWersjaProduktu));
    Autor->setText(QStringLiteral("Autor: zespół programu Portalo off-line"));
    Dystrybutor->setText(QStringLiteral("Dystrybutor: Bank Velorn"));
    // Old measurements are cleared on each showing; the panel itself was already hidden by
    // hideEvent.
    Memo1->clear();
}

void TForm5::Image1MouseUp()
{
    // A release during the blinking neither refreshes the data nor restarts the count.
    if (mruga())
        return; // still blinking from the last time
    const double mhz = haki().mhz ? haki().mhz() : machine::processorMHz();
    const uint64_t pamiec = haki().pamiec ? haki().pamiec() : machine::totalMemoryBytes();
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("Prędkość procesora   : ") + QString::fromStdString(machine::formatMHz(mhz)));
    Memo1->appendPlainText(QStringLiteral("Wielkość pamięci RAM : ")
                           + QString::fromStdString(machine::formatMemory(pamiec)));
    Memo1->appendPlainText(QStringLiteral("Adres IP komputera   : ") + cp::q(app().AdresIP));
    PanelInfo->show();
    // The count is reset so that a new run of ten steps begins.
    m_krokMrugania = 0;
    m_mruganie->start();
}

bool TForm5::mruga() const
{
    return m_mruganie->isActive();
}

void TForm5::mrugnij()
{
    // Ten toggles end where they began: visible.
    Image1->setVisible(!Image1->isVisible());
    Nazwa->setVisible(!Nazwa->isVisible());
    // Steps 1 to 9 restart the timer; the tenth ends the run about one second after it began. The
    // explicit show calls below guarantee both labels finish visible.
    if (++m_krokMrugania < 10) {
        m_mruganie->start();
    } else {
        Image1->show();
        Nazwa->show();
    }
}

void TForm5::HTMLClick()
{
    OtworzWPowloce(QUrl::fromLocalFile(paths::inProgramFolder(QStringLiteral("Dokumentacja.htm"))));
}

void TForm5::PDFClick()
{
    OtworzWPowloce(QUrl::fromLocalFile(paths::inProgramFolder(QStringLiteral("Dokumentacja.pdf"))));
}

void TForm5::Label7Click()
{
    OtworzWPowloce(QUrl(QString::fromLatin1(kStronaProduktu)));
}

void TForm5::PanelInfoClick()
{
    PanelInfo->hide();
}

void TForm5::WyjdzClick()
{
    close();
}

void TForm5::hideEvent(QHideEvent* event)
{
    // However it closes (Esc, "&Wyjdź ", the frame), the panel goes with it.
    PanelInfo->hide();
    // Clearing the stored centre makes the next showing choose its place afresh, in Pokaz or in
    // showEvent.
    m_srodek.reset();
    QDialog::hideEvent(event);
}

void TForm5::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The texts and the system panel change the height after the window is
    // placed: it grows and shrinks about its centre, so it stays where it was
    // put, on the main window's centre.
    if (isVisible())
        wycentruj();
}

void TForm5::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Dragged by the user: that is its place now.
    if (isVisible() && !m_przesuwam)
        m_srodek = frameGeometry().center();
}

void TForm5::wycentruj()
{
    // Nothing is stored before the window is placed, so early resize events leave it where it is.
    if (!m_srodek)
        return;
    QRect r = frameGeometry();
    r.moveCenter(*m_srodek);
    // Skipping a move to the same position avoids a needless moveEvent.
    if (r.topLeft() == pos())
        return;
    // The flag makes moveEvent ignore this programmatic move, so that only a user's drag changes
    // m_srodek.
    m_przesuwam = true;
    move(r.topLeft());
    m_przesuwam = false;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button press starts the system move, and only when a native window exists; a
    // press with any other button on the strip is swallowed.
    if (event->type() == QEvent::MouseButtonPress && (watched == Panel1 || watched == Logo)) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
        return true;
    }
    // A release with any button on Image1, Label7 or the info panel counts as a click, even if the
    // pointer has left the widget by then.
    if (event->type() == QEvent::MouseButtonRelease && watched == Image1) {
        Image1MouseUp();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == Label7) {
        Label7Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && (watched == PanelInfo || watched == ImageInfo)) {
        PanelInfoClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm5::otwieranieDlaTestow(std::function<void(const QUrl&)> otworz)
{
    // Passing an empty function brings back QDesktopServices.
    haki().otworz = std::move(otworz);
}

void TForm5::pomiaryDlaTestow(std::function<double()> mhz, std::function<uint64_t()> pamiec)
{
    // Either measurement can be replaced alone; an empty function brings back the machine:: call.
    haki().mhz = std::move(mhz);
    haki().pamiec = std::move(pamiec);
}
