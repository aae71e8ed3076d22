#pragma once
// The output device the report engine draws through: the printer (over
// QPrinter at its full resolution) or a list of recorded preview pages, each
// keeping its drawing and its own page size. The page list belongs to the
// preview; the device only borrows it for one run.
#include "reports/canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

enum class Orientacja { poPortrait, poLandscape };

// Page metrics in device units.
struct MetrykiStrony
{
    int OffsetX = 0, OffsetY = 0;
    int UnprintableRight = 0, UnprintableBottom = 0;
    int PageWidth = 0, PageHeight = 0;
    int ResolutionY = 96, ResolutionX = 96;
    bool operator==(const MetrykiStrony&) const = default;
};

// What a report run needs of its device.
class UrzadzenieWyjscia
{
public:
    virtual ~UrzadzenieWyjscia() = default;
    virtual const MetrykiStrony& Metryki() const = 0;
    virtual bool PreviewMode() const = 0;
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    // A run broken by an error: the job is aborted, never left open.
    virtual void AbortDoc() = 0;
    virtual void NewPage() = 0;
    virtual ReportCanvas& Canvas() = 0;
    virtual int PageNumber() const = 0;
};

// One recorded preview page: the drawing operations in screen pixels at 96
// per inch, laid out with the fonts' real metrics at that resolution. It is
// played back at the zoom's own resolution, glyphs drawn at the size they
// are shown at.
class TDrawMetaFile
{
public:
    TDrawMetaFile(int szerokosc, int wysokosc);
    ~TDrawMetaFile();
    TDrawMetaFile(const TDrawMetaFile&) = delete;
    TDrawMetaFile& operator=(const TDrawMetaFile&) = delete;

    void SetCanvasOpen(bool otwarte);
    ReportCanvas* Canvas() { return m_canvas.get(); }
    QSize rozmiar() const { return m_rozmiar; }
    // Draws the page on `p`, whose transform maps page pixels to the device.
    void Odtworz(QPainter& p) const;

    using Operacja = std::function<void(ReportCanvas&)>;

private:
    std::vector<Operacja> m_operacje;
    QSize m_rozmiar;
    std::unique_ptr<ReportCanvas> m_canvas;
};

class tPages
{
public:
    void Clear()
    {
        m_strony.clear();
        ++m_wersja;
    }
    int Count() const { return int(m_strony.size()); }
    TDrawMetaFile& operator[](int i) { return *m_strony[size_t(i)]; }
    const TDrawMetaFile& operator[](int i) const { return *m_strony[size_t(i)]; }
    TDrawMetaFile& Add(int szerokosc, int wysokosc);
    // Changes whenever a page comes or goes.
    unsigned Wersja() const { return m_wersja; }

private:
    std::vector<std::unique_ptr<TDrawMetaFile>> m_strony;
    unsigned m_wersja = 0;
};

// Metrics of a page: paper `fizyczny`, printable area `druk` (both in dots of
// `dpi`). In preview the printable area and its top-left offset, in screen
// pixels, make the page.
MetrykiStrony MetrykiDrukarki(QSize fizyczny, QRect druk, int dpi);
MetrykiStrony MetrykiPodgladu(QSize fizyczny, QRect druk, int dpi);

class TAlPrinter : public UrzadzenieWyjscia
{
public:
    // Without a printer the metrics are those of an A4 sheet at 600 dots per
    // inch with no margins, so the preview still works; printing is refused.
    TAlPrinter();
    explicit TAlPrinter(std::unique_ptr<QPrinter> drukarka);
    ~TAlPrinter() override;

    QPrinter* drukarka() { return m_drukarka.get(); }
    void SetPreviewMode(bool podglad) { m_podglad = podglad; }
    void SetOrientation(Orientacja o);
    void SetTitle(const std::string& tytul);
    const std::string& Title() const { return m_tytul; }
    void UpdatePageMetrics();
    // Preview: the pages the run records into; nullptr ends the loan.
    void PozyczStrony(tPages* strony) { m_strony = strony; }
    int PageCount() const;
    // Prints plain text as one job titled `tytul` (the text report).
    void DrukujTekst(const QString& tekst, const QFont& czcionka, const std::string& tytul);
    // Print jobs begun since the device was made.
    int Zadania() const { return m_zadania; }

    const MetrykiStrony& Metryki() const override { return m_m; }
    bool PreviewMode() const override { return m_podglad; }
    void BeginDoc() override;
    void EndDoc() override;
    void AbortDoc() override;
    void NewPage() override;
    ReportCanvas& Canvas() override;
    int PageNumber() const override;

private:
    void zamknijStrone();
    void zakonczZadanie(bool przerwij);

    bool m_podglad = true;
    tPages* m_strony = nullptr;
    TDrawMetaFile* m_biezaca = nullptr;
    Orientacja m_orientacja = Orientacja::poPortrait;
    MetrykiStrony m_m;
    std::string m_tytul;
    std::unique_ptr<QPrinter> m_drukarka;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<ReportCanvas> m_canvas;
    int m_numerStrony = 0;
    int m_zadania = 0;
};

// The shared device of the program, made on first use with the system's
// default printer when there is one; it is freed when the application ends.
TAlPrinter& AlPrinter();
// Puts another device in its place (tests: a PDF printer).
void ZastapAlPrinter(std::unique_ptr<TAlPrinter> urzadzenie);
