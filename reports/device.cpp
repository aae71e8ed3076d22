/*
 * Puts the report engine's output device into practice. In preview mode, each page is a
 * TDrawMetaFile whose recording canvas stores every drawing call for later playback. In print
 * mode, a QPainter is opened on the QPrinter for each job. A run calls BeginDoc, then NewPage and
 * Canvas as pages fill, then EndDoc or AbortDoc. The program-wide device is created lazily and
 * freed by a Qt post routine.
 */
#include "reports/device.h"

#include "platform/codepage.h"
#include "reports/painter_canvas.h"
#include "reports/units.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextOption>
#include <stdexcept>

namespace {

// Keeps the operations for playing back later; measures text as a screen
// at 96 pixels per inch would.
class ZapisStrony : public ReportCanvas
{
public:
    explicit ZapisStrony(std::vector<TDrawMetaFile::Operacja>& cel)
        : m_cel(cel)
    {
    }
    void fillRect(const Prost& r, const QColor& c) override
    {
        // Each operation captures its arguments by value, so the recording does not depend on the
        // caller's objects after the call returns.
        m_cel.push_back([=](ReportCanvas& k) { k.fillRect(r, c); });
    }
    void line(int x1, int y1, int x2, int y2, const Pioro& p) override
    {
        m_cel.push_back([=](ReportCanvas& k) { k.line(x1, y1, x2, y2, p); });
    }
    void rect(const Prost& r, const Pioro& p, const Pedzel& b) override
    {
        m_cel.push_back([=](ReportCanvas& k) { k.rect(r, p, b); });
    }
    void roundRect(const Prost& r, int ew, int eh, const Pioro& p, const Pedzel& b) override
    {
        m_cel.push_back([=](ReportCanvas& k) { k.roundRect(r, ew, eh, p, b); });
    }
    void ellipse(const Prost& r, const Pioro& p, const Pedzel& b) override
    {
        m_cel.push_back([=](ReportCanvas& k) { k.ellipse(r, p, b); });
    }
    void text(const Prost& r, int flags, const QFont& f, const QString& s) override
    {
        m_cel.push_back([=](ReportCanvas& k) { k.text(r, flags, f, s); });
    }
    void image(const Prost& r, const QImage& img) override
    {
        m_cel.push_back([=](ReportCanvas& k) { k.image(r, img); });
    }
    QSize measure(const QString& s, const QFont& f, int szer, int wys, int flags) override
    {
        // Measuring against a fixed 96-dpi image makes recorded layouts independent of the printer
        // and of the zoom they are later played back at.
        return PainterCanvas::zmierz(s, f, szer, wys, flags, ekran());
    }

private:
    static QPaintDevice* ekran()
    {
        static QImage e = [] {
            QImage i(1, 1, QImage::Format_RGB32);
            // 96 per inch.
            i.setDotsPerMeterX(3780);
            i.setDotsPerMeterY(3780);
            return i;
        }();
        return &e;
    }
    std::vector<TDrawMetaFile::Operacja>& m_cel;
};

} // namespace

TDrawMetaFile::TDrawMetaFile(int szerokosc, int wysokosc)
    : m_rozmiar(szerokosc, wysokosc)
{
    // A page records from the moment it is made.
    SetCanvasOpen(true);
}

TDrawMetaFile::~TDrawMetaFile() = default;

// Calling with the state the page already has does nothing. Closing drops only the canvas: the
// kept operations stay playable, but Canvas() then returns nullptr.
void TDrawMetaFile::SetCanvasOpen(bool otwarte)
{
    if (otwarte == bool(m_canvas))
        return;
    if (otwarte)
        m_canvas = std::make_unique<ZapisStrony>(m_operacje);
    else
        m_canvas.reset();
}

void TDrawMetaFile::Odtworz(QPainter& p) const
{
    PainterCanvas c(p);
    // Operations replay in recording order, so later fills paint over earlier text.
    for (const Operacja& o : m_operacje)
        o(c);
}

TDrawMetaFile& tPages::Add(int szerokosc, int wysokosc)
{
    m_strony.push_back(std::make_unique<TDrawMetaFile>(szerokosc, wysokosc));
    // The version bump lets a preview notice the change. The returned reference stays valid while
    // the vector grows, because each page lives behind its own unique_ptr.
    ++m_wersja;
    return *m_strony.back();
}

MetrykiStrony MetrykiDrukarki(QSize fizyczny, QRect druk, int dpi)
{
    MetrykiStrony m;
    m.OffsetX = druk.left();
    m.OffsetY = druk.top();
    m.PageWidth = druk.width();
    m.PageHeight = druk.height();
    // Example: paper 4961 wide, printable area starting at 100 and 4761 wide, gives
    // UnprintableRight = 4961 - 100 - 4761 = 100.
    m.UnprintableRight = fizyczny.width() - m.OffsetX - m.PageWidth;
    m.UnprintableBottom = fizyczny.height() - m.OffsetY - m.PageHeight;
    m.ResolutionX = m.ResolutionY = dpi;
    return m;
}

MetrykiStrony MetrykiPodgladu(QSize fizyczny, QRect druk, int dpi)
{
    const MetrykiStrony d = MetrykiDrukarki(fizyczny, druk, dpi);
    MetrykiStrony m;
    // Offsets and the unprintable margins stay 0. The preview page spans from the paper's top-left
    // corner to the end of the printable area, so the right and bottom margins are dropped.
    m.ResolutionX = m.ResolutionY = units::kEkranDpi;
    m.PageWidth = units::naEkran(d.PageWidth + d.OffsetX, dpi);
    m.PageHeight = units::naEkran(d.PageHeight + d.OffsetY, dpi);
    return m;
}

TAlPrinter::TAlPrinter()
    : TAlPrinter(nullptr)
{
}

TAlPrinter::TAlPrinter(std::unique_ptr<QPrinter> drukarka)
    : m_drukarka(std::move(drukarka))
{
    UpdatePageMetrics();
}

TAlPrinter::~TAlPrinter()
{
    // A job still open when the device dies is aborted rather than finished.
    if (m_painter)
        zakonczZadanie(true);
    zamknijStrone();
}

void TAlPrinter::SetOrientation(Orientacja o)
{
    m_orientacja = o;
    if (m_drukarka)
        m_drukarka->setPageOrientation(o == Orientacja::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    UpdatePageMetrics();
}

void TAlPrinter::SetTitle(const std::string& tytul)
{
    m_tytul = tytul;
}

void TAlPrinter::UpdatePageMetrics()
{
    QSize fizyczny;
    QRect druk;
    int dpi = 600;
    if (m_drukarka) {
        const QPageLayout pl = m_drukarka->pageLayout();
        dpi = m_drukarka->resolution();
        fizyczny = pl.fullRectPixels(dpi).size();
        druk = pl.paintRectPixels(dpi);
    } else {
        // A4 at 600 dots per inch: 210 by 297 mm.
        const bool poziomo = m_orientacja == Orientacja::poLandscape;
        // 210 mm is 210 * 600 / 25.4, about 4960.6 dots. Subtracting half the divisor, 127, before
        // the rounded-up division rounds to the nearest dot, giving 4961; the height works out to
        // 7016.
        const int w = int(units::ceilDiv(210 * 6000 - 127, 254)), h = int(units::ceilDiv(297 * 6000 - 127, 254));
        fizyczny = poziomo ? QSize(h, w) : QSize(w, h);
        druk = QRect(QPoint(0, 0), fizyczny);
    }
    // SetPreviewMode does not recompute, so this must run again after switching modes for the
    // metrics to match.
    m_m = m_podglad ? MetrykiPodgladu(fizyczny, druk, dpi) : MetrykiDrukarki(fizyczny, druk, dpi);
}

int TAlPrinter::PageCount() const
{
    return m_podglad && m_strony ? m_strony->Count() : 0;
}

void TAlPrinter::BeginDoc()
{
    if (m_podglad) {
        // In preview, a new run discards the borrowed pages' previous contents.
        m_biezaca = nullptr;
        if (m_strony)
            m_strony->Clear();
        return;
    }
    // A job left running is aborted before a new one starts.
    if (m_painter)
        zakonczZadanie(true);
    if (!m_drukarka)
        throw std::runtime_error("There is no default printer currently selected");
    m_drukarka->setDocName(cp::q(m_tytul));
    m_drukarka->setCopyCount(1);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_drukarka.get())) {
        // Dropping the painter keeps the device out of a half-open state, so later calls see no
        // job.
        m_painter.reset();
        throw std::runtime_error("Printing in progress could not be started");
    }
    m_canvas = std::make_unique<PainterCanvas>(*m_painter);
    m_numerStrony = 1;
    ++m_zadania;
}

// This job bypasses the painter and canvas entirely. QTextDocument paginates onto the printer
// itself, and lines are never wrapped.
void TAlPrinter::DrukujTekst(const QString& tekst, const QFont& czcionka, const std::string& tytul)
{
    if (!m_drukarka)
        throw std::runtime_error("There is no default printer currently selected");
    if (m_painter)
        zakonczZadanie(true);
    m_drukarka->setDocName(cp::q(tytul));
    m_drukarka->setCopyCount(1);
    QTextDocument dokument;
    dokument.setDefaultFont(czcionka);
    QTextOption opcje = dokument.defaultTextOption();
    opcje.setWrapMode(QTextOption::NoWrap);
    dokument.setDefaultTextOption(opcje);
    dokument.setPlainText(tekst);
    ++m_zadania;
    dokument.print(m_drukarka.get());
}

void TAlPrinter::zakonczZadanie(bool przerwij)
{
    // The canvas refers to the painter, so it goes first. The caller must ensure a painter exists,
    // and with it a printer.
    m_canvas.reset();
    if (przerwij)
        m_drukarka->abort();
    if (m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_numerStrony = 0;
}

void TAlPrinter::zamknijStrone()
{
    // Closing the page's canvas stops any further drawing from reaching a finished page.
    if (m_biezaca)
        m_biezaca->SetCanvasOpen(false);
    m_biezaca = nullptr;
}

void TAlPrinter::EndDoc()
{
    if (m_podglad) {
        zamknijStrone();
        return;
    }
    if (m_painter)
        zakonczZadanie(false);
}

void TAlPrinter::AbortDoc()
{
    if (m_podglad) {
        zamknijStrone();
        return;
    }
    if (m_painter)
        zakonczZadanie(true);
}

void TAlPrinter::NewPage()
{
    if (!m_podglad) {
        // Outside a job, a page break is silently ignored.
        if (m_drukarka && m_painter) {
            if (!m_drukarka->newPage())
                throw std::runtime_error("Printer page could not be started");
            ++m_numerStrony;
        }
        return;
    }
    zamknijStrone();
    // Without borrowed pages, no page is added, and Canvas then throws.
    if (m_strony)
        m_biezaca = &m_strony->Add(m_m.PageWidth, m_m.PageHeight);
}

ReportCanvas& TAlPrinter::Canvas()
{
    if (!m_podglad) {
        if (!m_canvas)
            throw std::runtime_error("Printer is not currently printing");
        return *m_canvas;
    }
    // The first drawing of a preview run opens its first page, so the engine need not call NewPage
    // first.
    if (!m_biezaca)
        NewPage();
    if (!m_biezaca || !m_biezaca->Canvas())
        throw std::runtime_error("AlPrinter could not assign the Canvas");
    return *m_biezaca->Canvas();
}

int TAlPrinter::PageNumber() const
{
    if (!m_podglad)
        return m_numerStrony;
    // In preview, the page number is the count of pages recorded so far.
    return m_strony ? m_strony->Count() : 0;
}

namespace {
std::unique_ptr<TAlPrinter>& wspolne()
{
    static std::unique_ptr<TAlPrinter> u;
    return u;
}
void zwolnij()
{
    wspolne().reset();
}
} // namespace

TAlPrinter& AlPrinter()
{
    auto& u = wspolne();
    if (!u) {
        std::unique_ptr<QPrinter> d;
        // When no printer is installed, the device is made without one. Preview still works, while
        // BeginDoc and DrukujTekst throw.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            d = std::make_unique<QPrinter>(QPrinter::HighResolution);
        u = std::make_unique<TAlPrinter>(std::move(d));
        // Gone before the application's painting system is.
        qAddPostRoutine(zwolnij);
    }
    return *u;
}

void ZastapAlPrinter(std::unique_ptr<TAlPrinter> urzadzenie)
{
    const bool pierwszy = !wspolne();
    wspolne() = std::move(urzadzenie);
    // The post routine is registered only by whichever of the two functions first fills the slot,
    // so it runs once.
    if (pierwszy)
        qAddPostRoutine(zwolnij);
}
