// The main window's work over 100,000 orders - opening the grid, reading
// rows as scrolling does, sorting, filtering, marking every order (with the
// checks on every row) - each beside the sqlite3 shell running the same
// statement on a copy of the same file. The shell's time includes starting
// the process (a few milliseconds); it has no Polish collation, so its
// orderings use NOCASE.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <memory>

#include "core/bulk.h"
#include "core/validation.h"
#include "tests/core/bulk_fixture.h"
#include "windows/register/check_db_grid.h"
#include "windows/register/main_window.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kZlecen = 100000;

struct Dane
{
    bulktest::Folder f{kZlecen};
    QString kopia; // the shell's copy of bazagl
    Dane()
    {
        db::Table& b = f.t->Bazad;
        const QString plik = b.filePath();
        b.close();
        kopia = f.path() + QStringLiteral("/shell.sqlite");
        QFile::copy(plik, kopia);
        b.open();
        b.setIndexName("nazw");
        b.setHandler(db::Event::BeforePost, [](db::Table& t) {
            TPrzelew p = CzytajPrzelew(t);
            BazadBeforePost(p, nullptr);
            ZapiszPrzelew(t, p);
        });
    }
};

Dane& dane()
{
    static Dane d;
    return d;
}

void shell(benchmark::State& state, const char* sql)
{
    const QString kopia = dane().kopia;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), kopia, QString::fromLatin1(sql)});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}

// ---- open: the table, its ordered view and the first screen of the grid ----

void BM_Open(benchmark::State& state)
{
    db::Table& b = dane().f.t->Bazad;
    for (auto _ : state) {
        b.close();
        b.open();
        b.setIndexName("nazw");
        db::TableModel m(b);
        m.setColumns(KolumnySiatki());
        for (int r = 0; r < 30; ++r)
            for (int c = 1; c < m.columnCount(); ++c)
                benchmark::DoNotOptimize(m.data(m.index(r, c)));
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_Shell_Open(benchmark::State& state)
{
    shell(state, "SELECT * FROM bazagl ORDER BY NA COLLATE NOCASE, ID COLLATE NOCASE, rowid LIMIT 30;");
}
BENCHMARK(BM_Shell_Open)->Unit(benchmark::kMillisecond);

// ---- the main window itself, built and shown on the open table ----

void BM_WindowShown(benchmark::State& state)
{
    ustawTabele(dane().f.t.get());
    app().PierwszePokazanie = false;
    for (auto _ : state) {
        TForm1 okno;
        okno.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(okno.siatka()->model()->rowCount());
    }
    ustawTabele(nullptr);
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

// ---- scroll: one screen of 30 rows at 200 places down the table ----

void BM_Scroll(benchmark::State& state)
{
    db::Table& b = dane().f.t->Bazad;
    db::TableModel m(b);
    m.setColumns(KolumnySiatki());
    for (auto _ : state) {
        for (int ekran = 0; ekran < 200; ++ekran) {
            const int od = ekran * (kZlecen - 30) / 200;
            for (int r = od; r < od + 30; ++r)
                for (int c = 1; c < m.columnCount(); ++c)
                    benchmark::DoNotOptimize(m.data(m.index(r, c)));
        }
    }
}
BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond);

void BM_Shell_Scroll(benchmark::State& state)
{
    static const std::string sql = [] {
        std::string s;
        for (int ekran = 0; ekran < 200; ++ekran)
            s += "SELECT * FROM bazagl ORDER BY rowid LIMIT 30 OFFSET " + std::to_string(ekran * (kZlecen - 30) / 200)
                + ";";
        return s;
    }();
    shell(state, sql.c_str());
}
BENCHMARK(BM_Shell_Scroll)->Unit(benchmark::kMillisecond);

// ---- sort: by address, the index with three text fields ----

void BM_Sort(benchmark::State& state)
{
    db::Table& b = dane().f.t->Bazad;
    for (auto _ : state) {
        b.setIndexName("adr");
        benchmark::DoNotOptimize(b.recordCount());
        state.PauseTiming();
        b.setIndexName("nazw");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);

void BM_Shell_Sort(benchmark::State& state)
{
    shell(state, "SELECT rowid FROM bazagl ORDER BY PT COLLATE NOCASE, UL COLLATE NOCASE, NA COLLATE NOCASE, rowid;");
}
BENCHMARK(BM_Shell_Sort)->Unit(benchmark::kMillisecond);

// ---- filter: one own account and marked ----

void BM_Filter(benchmark::State& state)
{
    db::Table& b = dane().f.t->Bazad;
    for (auto _ : state) {
        b.setFilter("(Nr_r = 2) and (Zapis = 'T')");
        b.setFiltered(true);
        benchmark::DoNotOptimize(b.recordCount());
        state.PauseTiming();
        b.setFiltered(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_Shell_Filter(benchmark::State& state)
{
    shell(state,
          "SELECT rowid FROM bazagl WHERE IFNULL(Nr_r,0) = 2 AND IFNULL(Zapis,'') = 'T' "
          "ORDER BY NA COLLATE NOCASE, ID COLLATE NOCASE, rowid;");
}
BENCHMARK(BM_Shell_Filter)->Unit(benchmark::kMillisecond);

// ---- every mark on (then off), each row checked and stored ----

void BM_AllMarksOn(benchmark::State& state)
{
    db::Table& b = dane().f.t->Bazad;
    bool on = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UstawZapis(b, KluczeWidoku(b), on).zmienione);
        on = !on;
    }
}
BENCHMARK(BM_AllMarksOn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Shell_AllMarksOn(benchmark::State& state)
{
    shell(state, "UPDATE bazagl SET Zapis = CASE Zapis WHEN 'T' THEN 'N' ELSE 'T' END;");
}
BENCHMARK(BM_Shell_AllMarksOn)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    return 0;
}
