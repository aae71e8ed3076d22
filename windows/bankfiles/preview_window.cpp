#include "windows/bankfiles/preview_window.h"

#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

std::function<QString(const QString&)>& dialogZapisu()
{
    static std::function<QString(const QString&)> f;
    return f;
}

QString& plikPdf()
{
    static QString s;
    return s;
}

// Qt's print dialog proposes, for printing to a file, the document's name
// with what follows its last dot replaced by ".pdf"; a bank file's name
// (A1213INT.123629) has no file type there to drop, so the whole name is
// proposed, in the folder Qt chose, and the dialog is wide enough to show
// it. Set once the dialog has filled in its own proposal on showing.
class NazwaWydrukuDoPliku : public QObject
{
public:
    NazwaWydrukuDoPliku(QPrintDialog* dialog, QString nazwa)
        : QObject(dialog)
        , m_nazwa(std::move(nazwa))
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show)
            return false;
        auto* dialog = static_cast<QWidget*>(o);
        auto* plik = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!plik)
            return false;
        const QString folder = plik->text().isEmpty() ? QDir::homePath() : QFileInfo(plik->text()).path();
        plik->setText(QDir(folder).filePath(m_nazwa + QStringLiteral(".pdf")));
        plik->setCursorPosition(0);
        // Wide enough for the whole path, about its centre, within the screen.
        const int brak = plik->fontMetrics().horizontalAdvance(plik->text()) + 16 - plik->width();
        const QScreen* s = dialog->screen();
        if (brak > 0 && s) {
            const QRect ekran = s->availableGeometry();
            QRect g = dialog->geometry();
            const int szerokosc = std::min(g.width() + brak, ekran.width());
            g.moveLeft(std::clamp(g.left() - (szerokosc - g.width()) / 2, ekran.left(), ekran.right() - szerokosc + 1));
            g.setWidth(szerokosc);
            dialog->setGeometry(g);
        }
        return false;
    }

private:
    QString m_nazwa;
};

// One conversion for the whole text: a big file has many lines.
template <typename Linie> QString tekstOkna(const Linie& linie, cp::Page strona = cp::Page::Cp1250)
{
    std::string t;
    bool pierwsza = true;
    for (const auto& l : linie) {
        if (!pierwsza)
            t += '\n';
        pierwsza = false;
        t += l;
    }
    return cp::toUnicode(t, strona);
}

// QVTX, tax-office and ELIXIR files are written in ISO-8859-2; anything
// else is shown as the program's own text (DROV files come converted).
cp::Page stronaZawartosci(const RaportPliku& r)
{
    const std::vector<std::string>& linie = r.zawartosc;
    if (r.rodzaj == RodzajPliku::Elixir
        || (!linie.empty() && (linie.front().starts_with(":QVTX:") || linie.front().starts_with(":US:"))))
        return cp::Page::Iso88592;
    return cp::Page::Cp1250;
}

QPlainTextEdit* poleTekstu(const QString& nazwa, QWidget* rodzic)
{
    auto* e = new QPlainTextEdit(rodzic);
    e->setObjectName(nazwa);
    e->setReadOnly(true);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    e->setFont(font);
    return e;
}

// Counts our own dialogs, so that their taking the focus does not close us.
class WlasneOkno
{
public:
    explicit WlasneOkno(int& licznik)
        : m_licznik(licznik)
    {
        ++m_licznik;
    }
    ~WlasneOkno() { --m_licznik; }
    WlasneOkno(const WlasneOkno&) = delete;
    WlasneOkno& operator=(const WlasneOkno&) = delete;

private:
    int& m_licznik;
};

} // namespace

TForm20::TForm20(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form20"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(720, 420);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    p.setColor(QPalette::Window, QColor(240, 240, 240));
    Panel1->setPalette(p);

    BitBtn2 = PrzyciskDialogu(Panel1, "BitBtn2", QStringLiteral("&Zamknij "), KolorPrzycisku::Czerwony);
    BitBtn2->setCancel(true);
    BitBtn4 = PrzyciskDialogu(Panel1, "BitBtn4", QStringLiteral("Zapisz raport do archiwum..."));
    BitBtn3 = PrzyciskDialogu(Panel1, "BitBtn3", QStringLiteral("Drukuj"));

    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(314);
    Panel3->setAutoFillBackground(true);
    p.setColor(QPalette::Window, QColor(230, 230, 230));
    Panel3->setPalette(p);
    ComboBox1 = new QComboBox(Panel3);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    BitBtn1 = PrzyciskDialogu(Panel3, "BitBtn1", QStringLiteral("Znajdź"));
    BitBtn1->setDefault(true);
    WholeWordsOnly = new QCheckBox(QStringLiteral("Znajdź tylko całe wyrazy"), Panel3);
    WholeWordsOnly->setObjectName(QStringLiteral("WholeWordsOnly"));
    MatchCase = new QCheckBox(QStringLiteral("Uwzględniaj wielkość liter"), Panel3);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    auto* szukanie = new QGridLayout(Panel3);
    // "Znajdź" in line with the buttons left of it.
    szukanie->setContentsMargins(4, 0, 4, 4);
    szukanie->addWidget(ComboBox1, 0, 0);
    szukanie->addWidget(BitBtn1, 0, 1);
    szukanie->addWidget(WholeWordsOnly, 1, 0, 1, 2);
    szukanie->addWidget(MatchCase, 2, 0, 1, 2);
    szukanie->setColumnStretch(0, 1);

    auto* narzedzia = new QHBoxLayout(Panel1);
    narzedzia->setContentsMargins(4, 4, 4, 4);
    narzedzia->addWidget(BitBtn2, 0, Qt::AlignTop);
    narzedzia->addWidget(BitBtn4, 0, Qt::AlignTop);
    narzedzia->addWidget(BitBtn3, 0, Qt::AlignTop);
    narzedzia->addStretch();
    narzedzia->addWidget(Panel3);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Raport = new QWidget;
    Raport->setObjectName(QStringLiteral("Raport"));
    RichEdit1 = poleTekstu(QStringLiteral("RichEdit1"), Raport);
    (new QVBoxLayout(Raport))->addWidget(RichEdit1);
    Zawartosc = new QWidget;
    Zawartosc->setObjectName(QStringLiteral("Zawartosc"));
    RichEdit2 = poleTekstu(QStringLiteral("RichEdit2"), Zawartosc);
    (new QVBoxLayout(Zawartosc))->addWidget(RichEdit2);
    PageControl1->addTab(Raport, QStringLiteral("Raport"));
    PageControl1->addTab(Zawartosc, QStringLiteral("Zawartość pliku"));

    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->setSpacing(0);
    uklad->addWidget(Panel1);
    uklad->addWidget(PageControl1, 1);
    resize(723, 420);

    connect(BitBtn1, &TToolbarButton::clicked, this, &TForm20::BitBtn1Click);
    connect(BitBtn2, &TToolbarButton::clicked, this, &TForm20::BitBtn2Click);
    connect(BitBtn3, &TToolbarButton::clicked, this, &TForm20::BitBtn3Click);
    connect(BitBtn4, &TToolbarButton::clicked, this, &TForm20::BitBtn4Click);
    // Enter in the search box presses "Znajdź", the default button. Taken
    // here: the combo box would pass the key on a second time.
    ComboBox1->lineEdit()->installEventFilter(this);

    forms().Form20 = this;
}

TForm20::~TForm20() = default;

TForm20* TForm20::instancja()
{
    if (!forms().Form20)
        new TForm20;
    return forms().Form20;
}

bool TForm20::PodgladPliku(const QString& plik)
{
    PodgladPlikuWynik w = ::PodgladPliku(plik);
    if (!w.otwarty) {
        msg::error(QApplication::activeWindow(), std::string(kBladOtwarciaPliku) + "\n" + cp::w(plik));
        return false;
    }

    m_plik = QFileInfo(plik).absoluteFilePath();
    m_nazwa = w.nazwa;
    m_raport = std::move(w.raport);
    setWindowTitle(w.tytul);
    PageControl1->setCurrentWidget(Raport);
    // Both tabs are replaced, so nothing of a previous file stays.
    RichEdit1->setPlainText(tekstOkna(m_raport.raport));
    RichEdit2->setPlainText(tekstOkna(m_raport.zawartosc, stronaZawartosci(m_raport)));
    if (!isVisible())
        wycentrujNaEkranie(this);
    // Shown from a modal window (the export wizard), the preview stands over
    // it as its transient, or the modal window would block it. Not a child:
    // the preview outlives the windows it is opened from.
    QWidget* modalne = QApplication::activeModalWidget();
    if (!isVisible() || modalne) {
        winId();
        windowHandle()->setTransientParent(modalne && modalne != this ? modalne->windowHandle() : nullptr);
    }
    show();
    raise();
    activateWindow();
    return true;
}

void TForm20::BitBtn1Click()
{
    PageControl1->setCurrentWidget(Raport);
    const QString szukany = ComboBox1->currentText();
    if (szukany.isEmpty())
        return;
    ComboBox1->addItem(szukany);
    ComboBox1->setEditText(szukany);

    QTextDocument::FindFlags flagi;
    if (WholeWordsOnly->isChecked())
        flagi |= QTextDocument::FindWholeWords;
    if (MatchCase->isChecked())
        flagi |= QTextDocument::FindCaseSensitively;
    // From one past the start of a found text, so the next search moves on;
    // from the caret when nothing is selected, so the top is searched too.
    const QTextCursor kursor = RichEdit1->textCursor();
    const int od = kursor.hasSelection() ? kursor.selectionStart() + 1 : kursor.position();
    const QTextCursor znaleziony = RichEdit1->document()->find(szukany, od, flagi);
    if (!znaleziony.isNull()) {
        RichEdit1->setFocus();
        RichEdit1->setTextCursor(znaleziony);
        return;
    }
    {
        WlasneOkno okno(m_wlasneOkna);
        msg::show(this, QStringLiteral("Nie znaleziono: \"") + szukany + QStringLiteral("\""), msg::Kind::Information,
                  msg::Buttons::Ok);
    }
    RichEdit1->setTextCursor(QTextCursor(RichEdit1->document()));
}

void TForm20::BitBtn2Click()
{
    close();
}

void TForm20::BitBtn3Click()
{
    QPrinter drukarka(QPrinter::HighResolution);
    drukarka.setDocName(windowTitle());
    if (plikPdf().isEmpty()) {
        WlasneOkno okno(m_wlasneOkna);
        QPrintDialog dialog(&drukarka, this);
        new NazwaWydrukuDoPliku(&dialog, windowTitle());
        if (dialog.exec() != QDialog::Accepted)
            return;
    } else {
        drukarka.setOutputFormat(QPrinter::PdfFormat);
        drukarka.setOutputFileName(plikPdf());
    }
    QPlainTextEdit* pole = PageControl1->currentWidget() == Zawartosc ? RichEdit2 : RichEdit1;
    pole->print(&drukarka);
}

void TForm20::BitBtn4Click()
{
    const QString proponowana = QFileInfo(m_plik).dir().filePath(NazwaRaportu(m_nazwa));
    QString cel;
    {
        WlasneOkno okno(m_wlasneOkna);
        if (dialogZapisu())
            cel = dialogZapisu()(proponowana);
        else
            cel = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz raport do archiwum"), proponowana,
                                               QStringLiteral("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"));
    }
    if (cel.isEmpty())
        return;
    QString blad;
    if (!ZapiszRaport(cel, m_raport.raport, &blad)) {
        WlasneOkno okno(m_wlasneOkna);
        msg::error(this,
                   "B\xB3\xB9"
                   "d zapisu do \""
                       + cp::w(cel) + "\"!\n" + cp::w(blad));
    }
}

void TForm20::dialogZapisuDlaTestow(std::function<QString(const QString&)> odpowiedz)
{
    dialogZapisu() = std::move(odpowiedz);
}

void TForm20::drukujDoPlikuDlaTestow(const QString& plik)
{
    plikPdf() = plik;
}

bool TForm20::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int klawisz = static_cast<QKeyEvent*>(event)->key();
        if (klawisz == Qt::Key_Return || klawisz == Qt::Key_Enter) {
            BitBtn1->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm20::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm20::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        FormDeactivate();
}

void TForm20::FormResize()
{
    // The search panel stands at the right of the tool panel; it goes when it
    // would cover "Drukuj".
    const int lewa = width() - Panel3->width() - Panel1->layout()->contentsMargins().right();
    const int prawaDrukuj = BitBtn3->mapTo(this, QPoint(BitBtn3->width(), 0)).x();
    if (lewa < prawaDrukuj)
        Panel3->hide();
    else if (Panel3->isHidden() && width() >= 504)
        Panel3->show();
}

void TForm20::FormDeactivate()
{
    if (isActiveWindow() || !isVisible() || m_wlasneOkna > 0)
        return;
    // Only another window of the program closes us, not another program.
    const QWidget* aktywne = QApplication::activeWindow();
    if (!aktywne || isAncestorOf(aktywne))
        return;
    close();
}

bool PokazPodgladPliku(const QString& plik)
{
    return TForm20::instancja()->PodgladPliku(plik);
}
