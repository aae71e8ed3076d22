// The first start in a folder of the first program generation: 30,000
// orders of bazad.db (written with pxlib's own writer) converted into a new
// orders table, beside pxlib alone reading the same table. Also the rebuild
// of 30,000 orders through "bg1". Both must grow linearly: 10,000 and
// 30,000 rows cost the same per row. And the conversion's memory: the peak
// resident size above the size before it, at 10,000, 30,000 and 100,000
// orders (goal: at most 64 MiB at 100,000), with its time beside pxlib's.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>

#include "bench/resident_memory.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "core/upgrades.h"
#include "platform/paths.h"
#include "tests/platform/paradox_fixture.h"

#include <benchmark/benchmark.h>

namespace {

// Layout of the old orders table as pxlib writes it: field name, type and length in bytes. The
// values in `tabela` below are given in this same order.
const std::vector<pxfix::Pole> kBazad = {
    {"Nr_r", pxfShort, 2},   {"Nr_rach_prac", pxfAlpha, 40}, {"Nazwisko", pxfAlpha, 30},      {"Imie", pxfAlpha, 20},
    {"Ulica", pxfAlpha, 35}, {"Poczta", pxfAlpha, 35},       {"Opis_operacji", pxfAlpha, 80}, {"Kwota", pxfCurrency, 8},
    {"Data", pxfDate, 4},    {"Czas", pxfTime, 4},           {"Usuniety", pxfShort, 2},       {"Zapis", pxfAlpha, 1},
};

// bazad.db of n orders, written once per size.
const QString& tabela(int n)
{
    // Static, so each size is written only once per process and stays on disk for every later
    // benchmark that asks for it.
    static QTemporaryDir dir;
    static std::map<int, QString> pliki;
    // A size not seen yet gets an empty path here, and empty means its file is still to be
    // written.
    QString& p = pliki[n];
    if (p.isEmpty()) {
        p = dir.filePath(QStringLiteral("bazad%1.db").arg(n));
        std::vector<std::vector<pxfix::Wartosc>> w;
        w.reserve(static_cast<size_t>(n));
        // Rows differ only where it costs nothing to check: Nr_r cycles 1, 2, 3 and Kwota is (i %
        // 1000) + 0.5, so row 1234 holds 234.5. Each surname is unique.
        for (int i = 0; i < n; ++i)
            w.push_back({long(1 + i % 3), std::string("60102010260000042270201111"), "Kowalski" + std::to_string(i),
                         std::string("Jan"), std::string("ul. Polna 1"), std::string("00-001 Warszawa"),
                         std::string("Wynagrodzenie Wynagrodzenie za maj"), (i % 1000) + 0.5, pxfix::dzien(2003, 5, 31),
                         50580000L, 0L, std::string("T")});
        pxfix::zapisz(p.toStdString(), kBazad, w);
    }
    // Returns a reference into the map, which stays valid when other sizes are added later.
    return p;
}

// A program folder as the first start after the old program finds it: the
// old orders table beside new, empty tables.
std::unique_ptr<Tabele> folderDoKonwersji(const QTemporaryDir& dir, const QString& zrodlo)
{
    // Each run converts a fresh copy, so the cached source table is never changed.
    QFile::copy(zrodlo, dir.filePath(QStringLiteral("bazad.db")));
    // The program folder points at this temporary folder until the caller clears it after the run.
    paths::setProgramFolder(dir.path());
    auto t = std::make_unique<Tabele>(dir.path());
    UtworzTabeleRach(*t);
    UtworzTabeleBazagl(*t);
    return t;
}

// Only `KonwertujV1do2` is timed. Making the folder, opening the tables, the record check and the
// teardown all run with timing paused.
void BM_KonwersjaWersji1(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString zrodlo = tabela(n);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto t = folderDoKonwersji(dir, zrodlo);
        int zgloszen = 0;
        state.ResumeTiming();
        // The message callback is ignored. The progress callback counts its calls and answers
        // true, so the conversion is never cancelled.
        KonwertujV1do2(
            *t, [](const std::string&) {}, [&](int, int) { return ++zgloszen > 0; });
        state.PauseTiming();
        // A short conversion would look fast, so a wrong count marks the benchmark as failed
        // instead of reporting its time.
        if (t->Bazad.recordCount() != n)
            state.SkipWithError("not every order converted");
        // The tables are closed and the folder cleared while timing is still paused, before `dir`
        // removes the folder at the end of the loop body.
        t.reset();
        paths::setProgramFolder(QString());
        state.ResumeTiming();
    }
    // Rows per second at 10,000 and at 30,000 show whether the cost per row stays flat.
    state.SetItemsProcessed(state.iterations() * n);
}

// The peer: pxlib reading every record and value of the same table.
long pxlibCzyta(const QString& sciezka)
{
    const QByteArray plik = QFile::encodeName(sciezka);
    long suma = 0;
    {
        // Each record is copied into a buffer of the table's record size. A cursor then walks its
        // fields by their lengths.
        pxdoc_t* px = PX_new();
        PX_open_file(px, plik.constData());
        const int pol = PX_get_num_fields(px);
        pxfield_t* pola = PX_get_fields(px);
        std::vector<char> rekord(static_cast<size_t>(PX_get_recordsize(px)));
        for (int r = 0; r < PX_get_num_records(px); ++r) {
            PX_get_record(px, r, rekord.data());
            char* p = rekord.data();
            for (int i = 0; i < pol; ++i) {
                if (pola[i].px_ftype == pxfAlpha) {
                    char* s = nullptr;
                    // Only an alpha field returns an allocated string, and it is freed through
                    // pxlib's own allocator.
                    if (PX_get_data_alpha(px, p, pola[i].px_flen, &s) > 0 && s) {
                        suma += s[0];
                        px->free(px, s);
                    }
                } else if (pola[i].px_ftype == pxfCurrency) {
                    double d = 0;
                    PX_get_data_double(px, p, pola[i].px_flen, &d);
                    suma += static_cast<long>(d);
                } else if (pola[i].px_ftype == pxfShort) {
                    short s = 0;
                    PX_get_data_short(px, p, pola[i].px_flen, &s);
                    suma += s;
                } else {
                    long l = 0;
                    PX_get_data_long(px, p, pola[i].px_flen, &l);
                    suma += l;
                }
                p += pola[i].px_flen;
            }
        }
        PX_close(px);
        PX_delete(px);
    }
    // The sum of every value read keeps the compiler from dropping the reads.
    return suma;
}

void BM_PxlibCzyta(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString p = tabela(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(pxlibCzyta(p));
    state.SetItemsProcessed(state.iterations() * n);
}

// The conversion's memory: the program idle with its new, empty tables
// open, then bazad.db converted. Its time is given as well, and beside it
// pxlib's reading of the same table.
void BM_KonwersjaWersji1Pamiec(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString zrodlo = tabela(n);
    // pxlib is timed once, outside the loop, as a single run beside the averaged conversion.
    const auto t0 = std::chrono::steady_clock::now();
    pxlibCzyta(zrodlo);
    const double pxlib = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long ponad = 0;
    double sekundy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto t = folderDoKonwersji(dir, zrodlo);
        // The peak is reset after the empty tables are open, so the baseline includes the idle
        // program. Where the reset is refused, `ponad` stays 0.
        const bool zerowany = rss::zerujSzczyt();
        const long przed = rss::pole("VmRSS");
        state.ResumeTiming();
        // A separate clock, because the benchmark's own time also covers the paused stretches'
        // bookkeeping. Its sum is averaged into "s".
        const auto start = std::chrono::steady_clock::now();
        KonwertujV1do2(
            *t, [](const std::string&) {}, [](int, int) { return true; });
        sekundy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The peak and the size before are both in KiB, and the largest excess over all runs is
        // kept. For example, 40960 KiB becomes 40 MiB at the counter below.
        if (zerowany)
            ponad = std::max(ponad, rss::pole("VmHWM") - przed);
        if (t->Bazad.recordCount() != n)
            state.SkipWithError("not every order converted");
        t.reset();
        paths::setProgramFolder(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["peak_above_idle_MiB"] = static_cast<double>(ponad) / 1024.0;
    state.counters["s"] = sekundy / static_cast<double>(state.iterations());
    state.counters["pxlib_s"] = pxlib;
}

// An orders table of the layout with SY of 6 characters, n orders.
void tabelaSY6(const QString& folder, int n)
{
    // The current bazagl layout with SY widened to 6 characters, so the rebuild has a table to
    // bring back to the current layout.
    std::vector<db::FieldDef> pola = PolaBazagl();
    for (auto& f : pola)
        if (f.name == "SY")
            f.size = 6;
    db::Table t(folder, "bazagl");
    t.setDefinitions(pola, IndeksyBazagl());
    t.create();
    t.disableControls();
    {
        // Rows are appended inside one batch and committed together.
        db::Batch b(t);
        for (int i = 1; i <= n; ++i) {
            t.append();
            t.field("Nr_r").setAsInt(1);
            t.field("ID").setAsString("60102010260000042270201111");
            t.field("NA").setAsString("Odbiorca " + std::to_string(i));
            t.field("TO").setAsString("Faktura");
            // Amounts run from 1 to 1000 złoty, never zero.
            t.field("KO").setAsAmount(Amount::fromZloty(i % 1000 + 1));
            t.field("SO").setAsInt(43);
            t.field("Zapis").setAsString("T");
            t.post();
        }
        b.commit();
    }
    t.enableControls();
    // Closed so that the file is complete before it is copied into each run's folder.
    t.close();
}

void BM_PrzebudowaBazagl(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    static QTemporaryDir wzor;
    static std::map<int, QString> pliki;
    QString& p = pliki[n];
    // The template table for each size is built once, in its own subfolder named after n, and
    // every iteration copies it.
    if (p.isEmpty()) {
        const QString folder = wzor.filePath(QString::number(n));
        QDir().mkpath(folder);
        tabelaSY6(folder, n);
        p = folder + QStringLiteral("/bazagl.sqlite");
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile::copy(p, dir.filePath(QStringLiteral("bazagl.sqlite")));
        paths::setProgramFolder(dir.path());
        auto t = std::make_unique<Tabele>(dir.path());
        // The orders table is opened before timing resumes, so only the rebuild itself is
        // measured.
        t->Bazad.open();
        state.ResumeTiming();
        const bool ok = PrzebudujTabeleBazagl(
            *t, [](const std::string&) {}, [](int, int) { return true; });
        state.PauseTiming();
        // A rebuild that reports failure or loses rows fails the benchmark.
        if (!ok || t->Bazad.recordCount() != n)
            state.SkipWithError("rebuild failed");
        t.reset();
        paths::setProgramFolder(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

// Heavy runs have fixed iteration counts. The memory benchmark runs twice per size, up to the
// 100,000 orders the goal names.
BENCHMARK(BM_KonwersjaWersji1)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PxlibCzyta)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KonwersjaWersji1Pamiec)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PrzebudowaBazagl)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
