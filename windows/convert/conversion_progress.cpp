/*
 * Shows the progress window that a single-threaded conversion drives through its callback. The
 * constructor shows the window at once and sets a busy cursor, which the destructor restores, so
 * the owner keeps it on the stack for as long as the conversion runs. Each postep() call redraws
 * the bar, then handles pending events so a click on "Anuluj" can arrive. Cancelling only sets a
 * flag that the next postep() returns; only destroying the window closes it.
 */
#include "windows/convert/conversion_progress.h"

#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/dialog_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Megabytes with one decimal and a comma: 1572864 bytes is 1.5, shown as "1,5".
QString megabajty(qint64 bajty)
{
    return QString::number(static_cast<double>(bajty) / (1024.0 * 1024.0), 'f', 1)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

TPostepKonwersji::TPostepKonwersji(QWidget* rodzic, const QString& plik)
    : QDialog(rodzic)
{
    setObjectName(QStringLiteral("FormPostep"));
    setWindowTitle(QStringLiteral("Konwersja pliku"));
    // Application modal: no other window takes input while the conversion runs.
    setWindowModality(Qt::ApplicationModal);

    Label1 = new QLabel(QStringLiteral("Konwersja pliku: ") + QFileInfo(plik).fileName(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so a file name containing '<' or '&' shows as typed.
    Label1->setTextFormat(Qt::PlainText);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Per mille of the bytes: a file's size does not fit an int.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(360);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    BitBtn1 = PrzyciskDialogu(this, "BitBtn1", QStringLiteral("Anuluj  "), KolorPrzycisku::Czerwony);
    DopasujSzerokosc(BitBtn1);
    // The window's keys leave Escape to a cancel button only.
    BitBtn1->setCancel(true);
    // The button only marks the cancel; the window stays until its owner destroys it.
    connect(BitBtn1, &TToolbarButton::clicked, this, &TPostepKonwersji::reject);

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(BitBtn1);
    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(Label1);
    uklad->addWidget(ProgressBar1);
    uklad->addWidget(Label2);
    uklad->addLayout(przyciski);

    // Paired with restoreOverrideCursor in the destructor; each object pushes exactly one cursor
    // and pops it.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    wycentrujNaEkranie(this);
    show();
    // A size of 0 skips the bar and the label, so this call only lets the new window paint before
    // any reading starts.
    postep(0, 0);
}

TPostepKonwersji::~TPostepKonwersji()
{
    QApplication::restoreOverrideCursor();
}

bool TPostepKonwersji::postep(qint64 przeczytane, qint64 rozmiar)
{
    if (rozmiar > 0) {
        // Per mille of the bytes, computed in 64 bits: 3 MB read of 12 MB gives 250. min() keeps
        // the bar at 1000 if more than the size has been read.
        ProgressBar1->setValue(static_cast<int>(std::min<qint64>(1000, przeczytane * 1000 / rozmiar)));
        Label2->setText(QStringLiteral("Odczytano %1 MB z %2 MB").arg(megabajty(przeczytane), megabajty(rozmiar)));
    }
    // The windows paint (the chooser that closed, this one) and "Anuluj" is taken.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Returns false on every call after a cancel, so the converter can stop at its next piece.
    return !m_anulowano;
}

PostepKonwersji TPostepKonwersji::funkcja()
{
    // Captures this: the callback must not be called after the window is destroyed.
    return [this](qint64 przeczytane, qint64 rozmiar) { return postep(przeczytane, rozmiar); };
}

void TPostepKonwersji::reject()
{
    m_anulowano = true;
    // Disabled so that a second click, or Escape again, has no further effect while the converter
    // winds down.
    BitBtn1->setEnabled(false);
    Label2->setText(QStringLiteral("Przerywanie konwersji..."));
}

void TPostepKonwersji::closeEvent(QCloseEvent* event)
{
    // Closed only by its owner, when the conversion has stopped.
    event->ignore();
    // The close is refused, but it still counts as a cancel.
    reject();
}
