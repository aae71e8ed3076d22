// Deleting marked orders - 10,000 and 100,000 of twice as many - through
// the dataset as the main window's delete does (one row after another, in
// view order, one transaction), beside the sqlite3 shell deleting the same
// rows with one statement on a copy of the same file. The shell's time
// includes starting the process (a few milliseconds). The ratio of the two
// should stay the same at both sizes: a delete costs the same however many
// rows went before it. Also the opening of such a table.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/bulk.h"
#include "tests/core/bulk_fixture.h"

#include <benchmark/benchmark.h>

namespace {

// A folder with 2n orders, every second one marked.
struct Dane
{
    bulktest::Folder f{0};
    QString plik;
    explicit Dane(int n)
    {
        db::Table& b = f.t->Bazad;
        b.disableControls();
        {
            db::Batch batch(b);
            for (int i = 1; i <= 2 * n; ++i) {
                TPrzelew p = bulktest::Folder::zlecenie(i);
                p.Zapis = i % 2 ? "T" : "N";
                f.dodaj(p);
            }
            batch.commit();
        }
        b.enableControls();
        plik = b.filePath();
        b.close();
    }
};

Dane& dane(int n)
{
    static std::map<int, std::unique_ptr<Dane>> d;
    auto& p = d[n];
    if (!p)
        p = std::make_unique<Dane>(n);
    return *p;
}

void kopiuj(const QString& z, const QString& do_)
{
    QFile::remove(do_);
    QFile::copy(z, do_);
}

void BM_DeleteMarked(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString zrodlo = dane(n).plik;
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        kopiuj(zrodlo, dir.filePath(QStringLiteral("bazagl.sqlite")));
        auto b = std::make_unique<db::Table>(dir.path(), "bazagl");
        b->open();
        b->setIndexName("nazw");
        std::vector<db::Bookmark> zaznaczone;
        b->scan(1, [&](const db::Row& r) {
            if (r.asString("Zapis") == "T")
                zaznaczone.push_back(r.key());
            return true;
        });
        state.ResumeTiming();
        const int usuniete = UsunWiersze(*b, zaznaczone);
        state.PauseTiming();
        if (usuniete != n || b->recordCount() != n)
            state.SkipWithError("not every marked order went");
        b.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = n;
}
BENCHMARK(BM_DeleteMarked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Shell_DeleteMarked(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString zrodlo = dane(n).plik;
    QTemporaryDir dir;
    const QString kopia = dir.filePath(QStringLiteral("shell.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        kopiuj(zrodlo, kopia);
        state.ResumeTiming();
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-batch"), kopia, QStringLiteral("DELETE FROM bazagl WHERE Zapis = 'T';")});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
    }
    state.counters["rows"] = n;
}
BENCHMARK(BM_Shell_DeleteMarked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening the table of 2n orders: the exclusive open, the check that every
// row's sort keys are current (rows another tool changed get new ones) and
// the ordered view; beside the shell counting the rows.
void BM_OpenTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString zrodlo = dane(n).plik;
    QTemporaryDir dir;
    kopiuj(zrodlo, dir.filePath(QStringLiteral("bazagl.sqlite")));
    for (auto _ : state) {
        db::Table b(dir.path(), "bazagl");
        b.open();
        b.setIndexName("nazw");
        if (b.recordCount() != 2 * n)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_OpenTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Shell_OpenTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString zrodlo = dane(n).plik;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-batch"), zrodlo, QStringLiteral("SELECT count(*) FROM bazagl;")});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}
BENCHMARK(BM_Shell_OpenTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
