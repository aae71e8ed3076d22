/*
 * Runs the update window, which has two routes. One reads the compressed update from removable
 * media and unpacks it; the other, variant KVD, is chosen in FormShow by swapping BitBtn1 for
 * BitBtn3 and downloads and unpacks through a replaceable client. Both routes end in Uruchom,
 * which writes and starts the restart script and then ends the program with the restart code, or
 * cleans up and throws so the click handler shows the error. While either runs, Zajety disables
 * the buttons, and m_pobieranie marks a download that Anuluj, Escape or closing can stop.
 */
#include "windows/update/update_window.h"

#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "update/http_download.h"
#include "update/self_update.h"
#include "widgets/toolbar_button.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <initializer_list>
#include <limits>
#include <vector>

// Set at the start of each attempt; BitBtn1Click leaves it empty when no medium holds the file.
QString PlikAktualizacji;

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; while empty, BitBtn3Click builds the HTTP client.
TForm15::FabrykaPobierania& fabryka()
{
    static TForm15::FabrykaPobierania f;
    return f;
}

// Empty unless a test sets it, in which case Uruchom falls back to QCoreApplication::exit.
std::function<void(int)>& zakonczenie()
{
    static std::function<void(int)> f;
    return f;
}

} // namespace

TForm15::TForm15(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Aktualizuj"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(345, 178);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    Panel1->setPalette(p);
    QFont arial(QStringLiteral("Arial"));
    arial.setStyleHint(QFont::SansSerif);
    arial.setPixelSize(12);
    Panel1->setFont(arial);

    StaticText1
        = new QLabel(QStringLiteral("Włóż dyskietkę z aktualizacją do napędu dyskietek i kliknij Aktualizuj"), Panel1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    QFont gruba = arial;
    gruba.setBold(true);
    StaticText1->setFont(gruba);

    RichEdit1 = new QTextEdit(Panel1);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setPlainText(QStringLiteral("Na dyskietce powinien znajdować się plik o nazwie WG2akt.bin"));

    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(14);
    ProgressBar1->setValue(0);

    // Aktualizuj is the OK button: Enter presses it. The server's Aktualizuj
    // takes its place in variant KVD, so it answers Enter as well.
    BitBtn1 = PrzyciskDialogu(Panel1, "BitBtn1", QStringLiteral("Aktualizuj"));
    ObrazekPoPrawej(BitBtn1, obrazki::ok());
    BitBtn1->setModalResult(1);
    BitBtn1->setDefault(true);
    BitBtn3 = PrzyciskDialogu(Panel1, "BitBtn3", QStringLiteral("Aktualizuj"));
    ObrazekPoPrawej(BitBtn3, obrazki::pobierz());
    BitBtn3->setDefault(true);
    BitBtn3->hide();
    // The cancel button: Escape presses it, and its result closes the window.
    BitBtn2 = PrzyciskDialogu(Panel1, "BitBtn2", QStringLiteral("Anuluj"));
    ObrazekPoPrawej(BitBtn2, obrazki::anuluj());
    BitBtn2->setModalResult(2);
    BitBtn2->setCancel(true);
    connect(BitBtn1, &TToolbarButton::clicked, this, &TForm15::BitBtn1Click);
    connect(BitBtn3, &TToolbarButton::clicked, this, &TForm15::BitBtn3Click);
    connect(BitBtn2, &TToolbarButton::clicked, this, &TForm15::BitBtn2Click);

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(BitBtn1);
    przyciski->addWidget(BitBtn3);
    przyciski->addWidget(BitBtn2);
    auto* uklad = new QVBoxLayout(Panel1);
    uklad->setContentsMargins(8, 10, 8, 8);
    uklad->setSpacing(5);
    uklad->addWidget(StaticText1);
    uklad->addWidget(RichEdit1, 1);
    uklad->addWidget(ProgressBar1);
    uklad->addLayout(przyciski);
    auto* cale = new QVBoxLayout(this);
    cale->setContentsMargins(0, 0, 0, 0);
    cale->addWidget(Panel1);

    // Registers the window so that instancja returns this one instead of making another.
    forms().Form15 = this;
}

TForm15::~TForm15() = default;

TForm15* TForm15::instancja()
{
    // The pointer is not kept here because the constructor stores it in forms().
    if (!forms().Form15)
        new TForm15;
    return forms().Form15;
}

void TForm15::setPobieranie(FabrykaPobierania f)
{
    fabryka() = std::move(f);
}

void TForm15::setZakonczenieForTests(std::function<void(int)> f)
{
    zakonczenie() = std::move(f);
}

void TForm15::reject()
{
    // Escape and the title-bar close both come here. During a download the window stays open, and
    // BitBtn3Click closes it with done(2) once the cancel exception arrives. While Anuluj is
    // disabled, by Zajety or during unpacking, closing does nothing.
    if (m_pobieranie)
        m_pobieranie->Przerwij(); // the window closes once the download has stopped
    else if (BitBtn2->isEnabled())
        done(2);
}

void TForm15::BitBtn2Click()
{
    // With no download running the handler returns early and the button's result 2 closes the
    // window.
    if (!m_pobieranie)
        return;
    // Not closed under the running download: it ends first, then the window.
    setProperty("ModalResult", 0);
    m_pobieranie->Przerwij();
}

void TForm15::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only shows made by the program rerun FormShow; a spontaneous show from the window system,
    // such as restoring after minimising, keeps the current layout.
    if (!e->spontaneous())
        FormShow();
}

void TForm15::FormShow()
{
    // Without KVD the window keeps the floppy text and BitBtn1 set up by the constructor.
    if (!app().OpcjaKVD)
        return;
    BitBtn3->show();
    BitBtn1->hide();
    StaticText1->setText(QStringLiteral("Aby zainstalować nową wersję programu kliknij przycisk Aktualizuj"));
    QFile notatki(paths::inProgramFolder(QString::fromLatin1(upd::kNotatki)));
    if (notatki.open(QIODevice::ReadOnly)) {
        const QByteArray b = notatki.readAll();
        // A read error falls through like a missing file and shows the missing-file note instead
        // of partial text.
        if (notatki.error() == QFileDevice::NoError) {
            RichEdit1->setPlainText(cp::q(std::string_view(b.constData(), static_cast<size_t>(b.size()))));
            return;
        }
    }
    RichEdit1->clear();
    RichEdit1->append(QStringLiteral("Brak pliku WERSJA.INF"));
}

void TForm15::DecompressProgress(qint64 pozycja, qint64 rozmiar)
{
    // When the window is hidden the progress report is dropped.
    if (!isVisible())
        return;
    // The bar's range is an int; scale large files down.
    int skala = 1;
    // Example: a rozmiar of 5,000,000,000 exceeds 2,147,483,647; skala 2 gives 2,500,000,000,
    // still too large, and skala 4 gives 1,250,000,000, which becomes max, with pozycja divided by
    // 4 as well. A rozmiar of zero skips the loop and gives max 0.
    while (rozmiar / skala > std::numeric_limits<int>::max())
        skala *= 2;
    const int max = static_cast<int>(rozmiar / skala), wartosc = static_cast<int>(pozycja / skala);
    if (ProgressBar1->maximum() != max)
        ProgressBar1->setMaximum(max);
    if (ProgressBar1->value() != wartosc) {
        ProgressBar1->setValue(wartosc);
        // Paints at once instead of queueing a paint event, so the bar moves while the caller's
        // work continues.
        repaint();
    }
}

namespace {
// Keeps the buttons from starting a second update, or closing the window,
// while one runs (the download keeps the event loop turning).
class Zajety
{
public:
    // The destructor re-enables the same widgets on every exit from the handler, whether by return
    // or exception, regardless of their earlier state.
    explicit Zajety(std::initializer_list<QWidget*> w)
        : m_w(w)
    {
        for (QWidget* x : m_w)
            x->setEnabled(false);
    }
    ~Zajety()
    {
        for (QWidget* x : m_w)
            x->setEnabled(true);
    }

private:
    std::vector<QWidget*> m_w;
};
} // namespace

void TForm15::BitBtn1Click()
{
    // A failed update leaves the window open; only the restart closes it.
    setProperty("ModalResult", 0);
    const QString folder = paths::programFolder();
    // BitBtn2 is disabled too, because unpacking from media offers nothing to stop.
    Zajety z{BitBtn1, BitBtn2, BitBtn3};
    ProgressBar1->setValue(0);
    try {
        // Searches the roots listed by KorzenieNosnikow; an empty path means none held the file.
        PlikAktualizacji = upd::ZnajdzNaNosnikach(upd::KorzenieNosnikow());
        if (PlikAktualizacji.isEmpty()) {
            msg::error(this,
                       cp::w(QStringLiteral("Nie znaleziono pliku WG2Akt.bin na dyskietce ani na innym nośniku "
                                            "wymiennym. Włóż nośnik z aktualizacją i spróbuj ponownie.")));
            return;
        }
        // Uruchom runs only if unpacking returned without throwing, and its own exception lands in
        // the same catch.
        upd::RozpakujNowaWersje(PlikAktualizacji, folder, [this](qint64 p, qint64 r) { DecompressProgress(p, r); });
        Uruchom(false);
    } catch (const std::exception& e) {
        // Empty again before the message: a full bar reads as success.
        ProgressBar1->setValue(0);
        msg::error(this, e);
    }
}

void TForm15::BitBtn3Click()
{
    const QString folder = paths::programFolder();
    // Recorded only; AktualizujZSieci is given just the folder.
    PlikAktualizacji = paths::inProgramFolder(QString::fromLatin1(upd::kPlikAktualizacji));
    // Anuluj stays: it stops the download.
    Zajety z{BitBtn1, BitBtn3};
    ProgressBar1->setValue(0);
    bool anulowane = false;
    try {
        // A new client is made for each click and lives only in this handler, so m_pobieranie, a
        // raw pointer to it, is cleared on every path out of the inner try.
        std::unique_ptr<upd::Pobieranie> klient = fabryka() ? fabryka()() : std::make_unique<upd::PobieranieHttp>();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_pobieranie = klient.get();
        try {
            upd::AktualizujZSieci(*klient, folder, [this](qint64 p, qint64 r) {
                // Unpacking: the download can no longer be stopped.
                m_pobieranie = nullptr;
                BitBtn2->setEnabled(false);
                DecompressProgress(p, r);
            });
        } catch (...) {
            m_pobieranie = nullptr;
            BitBtn2->setEnabled(true);
            QApplication::restoreOverrideCursor();
            throw;
        }
        m_pobieranie = nullptr;
        BitBtn2->setEnabled(true);
        QApplication::restoreOverrideCursor();
        // The cursor is already restored, so a message from Uruchom shows with the normal cursor.
        Uruchom(true);
        return;
    } catch (const upd::EAnulowano&) {
        // A cancelled download shows no message and closes the window with result 2, as Anuluj
        // would.
        anulowane = true;
    } catch (const std::exception& e) {
        ProgressBar1->setValue(0);
        msg::error(this, e);
    }
    // Reached only after a cancel or an error; on success the handler has already returned.
    ProgressBar1->setValue(0);
    if (anulowane)
        done(2);
}

void TForm15::Uruchom(bool kvd)
{
    const QString folder = paths::programFolder();
    // An exception from writing the script passes to the caller's catch; only a failed start is
    // cleaned up here.
    upd::ZapiszSkrypt(folder);
    if (!upd::UruchomSkrypt(folder, kvd)) {
        // Nothing of the attempt stays: the next update starts afresh.
        const QDir d(folder);
        QFile::remove(d.filePath(QString::fromLatin1(upd::kSkrypt)));
        QFile::remove(d.filePath(QString::fromLatin1(upd::kFolderTymczasowy) + QLatin1Char('/')
                                 + QString::fromLatin1(upd::kProgram)));
        d.rmdir(QString::fromLatin1(upd::kFolderTymczasowy));
        throw upd::EAktualizacja(
            cp::w(QStringLiteral("Nie można uruchomić skryptu aktualizacji (/bin/sh). Program nie został zmieniony.")));
    }
    // The test hook takes the place of leaving the event loops.
    if (zakonczenie())
        zakonczenie()(upd::kKodRestartu);
    else
        QCoreApplication::exit(upd::kKodRestartu);
    // Ends the dialog's own exec with the accepted result after the program's exit has been
    // requested.
    accept();
}
