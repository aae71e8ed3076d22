/*
 * Acts as an output device that keeps each page's drawing operations in memory. Pages live in
 * strony, Canvas points the single recording canvas at the last page, and PageNumber is the page
 * count. Outside preview, BeginDoc opens the first page itself; in preview, the first NewPage or
 * Canvas call does.
 */
#pragma once
// An output device with fixed metrics that records each page's operations
// (tests, and anything that needs a layout without a printer).
#include "reports/device.h"
#include "reports/recording_canvas.h"

#include <vector>

class UrzadzenieNagrywajace : public UrzadzenieWyjscia
{
public:
    // m_brak is declared before m_canvas, so it already exists when the canvas takes it as its
    // first target.
    explicit UrzadzenieNagrywajace(const MetrykiStrony& m, bool podglad = true)
        : m_m(m)
        , m_podglad(podglad)
        , m_canvas(m_brak)
    {
    }
    const MetrykiStrony& Metryki() const override { return m_m; }
    bool PreviewMode() const override { return m_podglad; }
    void BeginDoc() override
    {
        strony.clear();
        otwarte = true;
        przerwane = false;
        if (!m_podglad)
            strony.emplace_back();
    }
    void EndDoc() override { otwarte = false; }
    void AbortDoc() override
    {
        otwarte = false;
        przerwane = true;
    }
    void NewPage() override { strony.emplace_back(); }
    ReportCanvas& Canvas() override
    {
        // Drawing before any NewPage, as happens in preview mode, starts page 1 here.
        if (strony.empty())
            strony.emplace_back();
        m_canvas.przekieruj(strony.back());
        return m_canvas;
    }
    int PageNumber() const override { return int(strony.size()); }

    std::vector<std::vector<OperacjaRysowania>> strony;
    bool otwarte = false;
    bool przerwane = false;

private:
    MetrykiStrony m_m;
    bool m_podglad;
    std::vector<OperacjaRysowania> m_brak;
    RecordingCanvas m_canvas;
};
