#include "windows/bankfiles/conversion_result_window.h"

#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/bankfiles/preview_window.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QtMath>

#include <QVBoxLayout>
#include <algorithm>

namespace {

QPlainTextEdit* pole(const QString& nazwa, QWidget* rodzic)
{
    auto* e = new QPlainTextEdit(rodzic);
    e->setObjectName(nazwa);
    e->setReadOnly(true);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report's frame lines up only in a fixed-pitch font.
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    e->setFont(font);
    return e;
}

// The number of lines and the length of the longest, in characters.
QSize wymiaryTekstu(const QString& tekst)
{
    int najdluzszy = 0, wiersze = 0;
    for (qsizetype od = 0; od <= tekst.size(); ++wiersze) {
        qsizetype koniec = tekst.indexOf(QLatin1Char('\n'), od);
        if (koniec < 0)
            koniec = tekst.size();
        najdluzszy = std::max(najdluzszy, static_cast<int>(koniec - od));
        od = koniec + 1;
    }
    return {najdluzszy, wiersze};
}

} // namespace

TForm18::TForm18(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Informacja"));

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Memo2 = pole(QStringLiteral("Memo2"), Splitter1);
    Memo1 = pole(QStringLiteral("Memo1"), Splitter1);
    Splitter1->addWidget(Memo2);
    Splitter1->addWidget(Memo1);
    Splitter1->setStretchFactor(1, 1);

    ToolbarButton1 = PrzyciskDialogu(this, "ToolbarButton1", QStringLiteral("&Zamknij "), KolorPrzycisku::Czerwony);
    ObrazekPoPrawej(ToolbarButton1, obrazki::anulujJasny());
    DopasujSzerokosc(ToolbarButton1);
    ToolbarButton1->setModalResult(msg::Ok);
    ToolbarButton1->setCancel(true);
    ToolbarButton2 = PrzyciskDialogu(this, "ToolbarButton2", QStringLiteral("Obejrzyj plik"));
    ObrazekPoPrawej(ToolbarButton2, obrazki::lupa());
    DopasujSzerokosc(ToolbarButton2);
    ToolbarButton2->setModalResult(msg::Cancel);
    ToolbarButton3 = PrzyciskDialogu(this, "ToolbarButton3", QStringLiteral("Obejrzyj plik US"));
    ObrazekPoPrawej(ToolbarButton3, obrazki::lupa());
    DopasujSzerokosc(ToolbarButton3);
    ToolbarButton3->setModalResult(msg::Cancel);
    connect(ToolbarButton2, &TToolbarButton::clicked, this, &TForm18::ToolbarButton2Click);
    connect(ToolbarButton3, &TToolbarButton::clicked, this, &TForm18::ToolbarButton3Click);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(ToolbarButton2);
    przyciski->addWidget(ToolbarButton3);
    przyciski->addStretch();
    przyciski->addWidget(ToolbarButton1);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Splitter1, 1);
    uklad->addLayout(przyciski);

    forms().Form18 = this;
}

TForm18::~TForm18() = default;

TForm18* TForm18::instancja()
{
    if (!forms().Form18)
        new TForm18;
    return forms().Form18;
}

int TForm18::Pokaz(const QString& plikWynikowy, const QString& plikUS, const std::vector<std::string>& podsumowanie,
                   const QString& plikRaportu)
{
    PlikWynikowy = plikWynikowy;
    PlikUS = plikUS;
    std::string gora;
    for (size_t i = 0; i < podsumowanie.size(); ++i) {
        if (i)
            gora += '\n';
        gora += podsumowanie[i];
    }
    const QString gornyTekst = cp::q(gora);
    Memo2->setPlainText(gornyTekst);
    // The report as the converter wrote it to its file; a large one (a big
    // input full of bad lines) only in part, so the pane stays light.
    QFile raport(plikRaportu);
    QByteArray bajty;
    qint64 rozmiar = 0;
    if (!plikRaportu.isEmpty() && raport.open(QIODevice::ReadOnly)) {
        rozmiar = raport.size();
        bajty = raport.read(m_limitRaportu);
    }
    const bool czesc = rozmiar > bajty.size();
    if (czesc) {
        // Whole lines only.
        const qsizetype koniec = bajty.lastIndexOf('\n');
        if (koniec >= 0)
            bajty.truncate(koniec + 1);
    }
    bajty.replace("\r\n", "\n");
    if (czesc) {
        const auto mb = [](qint64 b) {
            return QString::number(static_cast<double>(b) / (1024.0 * 1024.0), 'f', 1)
                .replace(QLatin1Char('.'), QLatin1Char(','));
        };
        if (!bajty.endsWith('\n'))
            bajty += '\n';
        bajty += QByteArray::fromStdString(
            cp::w(QStringLiteral("\n--- Pokazano początek raportu (%1 MB z %2 MB). Cały raport jest w pliku:\n")
                      .arg(mb(bajty.size()), mb(rozmiar))
                  + plikRaportu));
    }
    const QString raportTekst = cp::q(std::string_view(bajty.constData(), static_cast<size_t>(bajty.size())));
    Memo1->setPlainText(raportTekst);

    // Wide enough for the longest line (paths in the summary, the report's
    // frame), the summary pane high enough for all its lines, and up to 30
    // lines of the report; the screen caps it.
    const QFontMetrics fm(Memo1->font());
    const int znak = fm.horizontalAdvance(QLatin1Char('M'));
    const int ramka = 2 * Memo1->frameWidth() + 2 * qCeil(Memo1->document()->documentMargin())
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize gorny = wymiaryTekstu(gornyTekst);
    const QSize dolny = wymiaryTekstu(raportTekst);
    const QMargins m = layout()->contentsMargins();
    const int wysokoscGory = gorny.height() * fm.lineSpacing() + ramka;
    m_rozmiar = QSize(
        std::max(640, std::min(1000, std::max(gorny.width(), dolny.width())) * znak + ramka + m.left() + m.right()),
        std::max(480,
                 wysokoscGory + Splitter1->handleWidth() + std::min(dolny.height(), 30) * fm.lineSpacing() + ramka
                     + layout()->spacing() + ToolbarButton1->height() + m.top() + m.bottom()));

    Memo1->setFocus();
    wycentrujNaEkranie(this);
    layout()->activate();
    Splitter1->setSizes({wysokoscGory, std::max(0, Splitter1->height() - Splitter1->handleWidth() - wysokoscGory)});
    return exec();
}

QSize TForm18::sizeHint() const
{
    return m_rozmiar.expandedTo(QDialog::sizeHint());
}

void TForm18::reject()
{
    // The title bar's close is "&Zamknij " too.
    done(msg::Ok);
}

void TForm18::showEvent(QShowEvent* event)
{
    ToolbarButton2->setVisible(!PlikWynikowy.isEmpty());
    ToolbarButton3->setVisible(!PlikUS.isEmpty());
    QDialog::showEvent(event);
}

void TForm18::hideEvent(QHideEvent* event)
{
    PlikWynikowy.clear();
    PlikUS.clear();
    // The report's text is not kept while the window waits for the next one.
    Memo1->clear();
    Memo2->clear();
    QDialog::hideEvent(event);
}

void TForm18::ToolbarButton2Click()
{
    obejrzyj(PlikWynikowy);
}

void TForm18::ToolbarButton3Click()
{
    obejrzyj(PlikUS);
}

void TForm18::obejrzyj(const QString& plik)
{
    // Closed first, so the preview is the window left active and does not
    // close at once on losing it; the path is taken before closing empties it.
    const QString p = plik;
    done(msg::Cancel);
    PokazPodgladPliku(p);
}
