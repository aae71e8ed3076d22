// The export report's preview: recording every page of a 5,000-order report
// (the ELIXIR file's limit), and drawing page 1 at the default 75 % and at
// 100 %, beside poppler's pdftoppm rasterising the same page of the printed
// PDF at the same size (its time includes starting the process).
#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "reports/export_layout.h"
#include "tests/reports/export_fixture.h"
#include "windows/reports/preview_control.h"

#include <benchmark/benchmark.h>

namespace {

struct Dane
{
    std::unique_ptr<TForm12> raport = UtworzTForm12();
    TAlPrinter urzadzenie;
    tAlPreview podglad;
    QTemporaryDir katalog;
    QString pdf;
    explicit Dane(int zlecen)
    {
        WypelnijRaportEksportu(*raport->AlReport1, testy::wynik({zlecen}), testy::dane(), QDate(2015, 3, 9));
        raport->AlReport1->Preview(urzadzenie, podglad.Pages());
        podglad.FirstPage();
        pdf = katalog.filePath(QStringLiteral("raport.pdf"));
        auto d = std::make_unique<QPrinter>(QPrinter::HighResolution);
        d->setOutputFormat(QPrinter::PdfFormat);
        d->setOutputFileName(pdf);
        d->setResolution(600);
        d->setPageSize(QPageSize(QPageSize::A4));
        d->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        TAlPrinter drukarka(std::move(d));
        raport->AlReport1->Print(drukarka);
    }
};

std::unique_ptr<Dane>& wspolne()
{
    static std::unique_ptr<Dane> d;
    return d;
}

Dane& dane()
{
    if (!wspolne())
        wspolne() = std::make_unique<Dane>(5000);
    return *wspolne();
}

void BM_PreviewAllPages(benchmark::State& state)
{
    Dane& d = dane();
    for (auto _ : state) {
        d.raport->AlReport1->Preview(d.urzadzenie, d.podglad.Pages());
        benchmark::DoNotOptimize(d.podglad.Pages().Count());
    }
    d.podglad.FirstPage();
    state.counters["pages"] = d.podglad.Pages().Count();
}
BENCHMARK(BM_PreviewAllPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewPage(benchmark::State& state)
{
    Dane& d = dane();
    d.podglad.SetZoom(int(state.range(0)));
    for (auto _ : state) {
        d.podglad.Rysuj(); // drops the page drawn last
        benchmark::DoNotOptimize(d.podglad.obraz().sizeInBytes());
    }
}
BENCHMARK(BM_PreviewPage)->Arg(75)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Pdftoppm_Page(benchmark::State& state)
{
    // 96 pixels per inch at 100 %.
    const QString dpi = QString::number(96 * state.range(0) / 100);
    QTemporaryDir wyjscie;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), dpi, QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-png"), dane().pdf, wyjscie.filePath(QStringLiteral("s"))});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
}
BENCHMARK(BM_Pdftoppm_Page)->Arg(75)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    dane();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The preview widget goes before the application does.
    wspolne().reset();
    return 0;
}
