// The orders table at 100,000 and 1,000,000 orders, each operation beside
// the sqlite3 shell doing the same work on a copy of the same file: opening
// the ordered view, saving one order (new or changed), deleting one, moving
// through the grid, all marks on with the checks on every row, a selective
// filter (one own account, marked only), deleting the marked half, and
// deleting every order (at 40,000 and 1,000,000). The shell orders by the
// stored sort keys, as the table's indexes do, so both sides sort the same
// bytes; its time includes starting the process.
//
// The files are built once into $TMPDIR/wirgo-bench-db-<n> (a million
// orders take a while) and reused while their row count is right.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>

#include "core/bulk.h"
#include "core/tables.h"
#include "core/validation.h"
#include "platform/paths.h"
#include "tests/core/bulk_fixture.h"

#include <benchmark/benchmark.h>

namespace {

QString folderFor(int n)
{
    return QDir::temp().filePath(QStringLiteral("wirgo-bench-db-%1").arg(n));
}

int shellCount(const QString& file, const char* sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, QString::fromLatin1(sql)});
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed().toInt() : -1;
}

// The orders file of n orders (the standard set of the tests), built once.
QString source(int n)
{
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString folder = folderFor(n);
    const QString file = folder + QStringLiteral("/bazagl.sqlite");
    if (!QFileInfo::exists(file) || shellCount(file, "SELECT count(*) FROM bazagl;") != n) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        resetAppStateForTests();
        paths::setProgramFolder(folder);
        Tabele t(folder);
        UtworzTabeleRach(t);
        UtworzTabeleBazagl(t);
        db::Table& b = t.Bazad;
        b.setIndexName("");
        b.disableControls();
        {
            db::Batch batch(b);
            for (int i = 1; i <= n; ++i) {
                b.append();
                ZapiszPrzelew(b, bulktest::Folder::zlecenie(i));
                b.post();
            }
            batch.commit();
        }
        b.enableControls();
    }
    made[n] = file;
    return file;
}

void copyTo(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

// A fresh copy of the file, opened as the main window has it: index "nazw",
// the order checks as the before-post handler.
struct Open
{
    QTemporaryDir dir;
    std::unique_ptr<db::Table> b;
    explicit Open(int n, bool checks = true)
    {
        copyTo(source(n), dir.filePath(QStringLiteral("bazagl.sqlite")));
        b = std::make_unique<db::Table>(dir.path(), "bazagl");
        b->open();
        b->setIndexName("nazw");
        if (checks)
            b->setHandler(db::Event::BeforePost, [](db::Table& t) {
                TPrzelew p = CzytajPrzelew(t);
                BazadBeforePost(p, nullptr);
                ZapiszPrzelew(t, p);
            });
    }
};

// The shell on a fresh copy; only the statement is timed.
// `seconds`, when given, gets the time the statements took, started processes included.
void shell(benchmark::State& state, const std::string& sql, bool copy = true, double* seconds = nullptr)
{
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString kopia = dir.filePath(QStringLiteral("shell.sqlite"));
    copyTo(source(n), kopia);
    for (auto _ : state) {
        if (copy) {
            state.PauseTiming();
            copyTo(source(n), kopia);
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), kopia, QString::fromStdString(sql)});
        p.waitForFinished(-1);
        if (seconds)
            *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}

#define SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)

// ---- open: the exclusive open, the sort-key check and the ordered view ----

void BM_Open(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    copyTo(source(n), dir.filePath(QStringLiteral("bazagl.sqlite")));
    for (auto _ : state) {
        db::Table b(dir.path(), "bazagl");
        b.open();
        b.setIndexName("nazw");
        if (b.recordCount() != n)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_Open) SIZES->Iterations(5);

void BM_Shell_Open(benchmark::State& state)
{
    shell(state, "SELECT count(*) FROM (SELECT rowid FROM bazagl ORDER BY sk_NA, sk_ID, rowid);", false);
}
BENCHMARK(BM_Shell_Open) SIZES->Iterations(5);

// ---- one order saved: a changed name moves the row to its new place ----

void BM_SaveOne(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Open o(n);
    db::Table& b = *o.b;
    int i = 0;
    for (auto _ : state) {
        b.moveToRecNo(1 + (i * 7919) % n);
        b.edit();
        b.field("NA").setAsString(bulktest::zLiczba("NOWAK ", i++));
        b.post();
    }
}
BENCHMARK(BM_SaveOne) SIZES->Iterations(200);

void BM_Shell_SaveOne(benchmark::State& state)
{
    shell(state, "UPDATE bazagl SET NA = 'NOWAK 1' WHERE rowid = 777;", false);
}
BENCHMARK(BM_Shell_SaveOne) SIZES->Iterations(20);

void BM_AppendOne(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Open o(n);
    db::Table& b = *o.b;
    int i = 0;
    for (auto _ : state) {
        b.append();
        ZapiszPrzelew(b, bulktest::Folder::zlecenie(n + ++i));
        b.post();
    }
}
BENCHMARK(BM_AppendOne) SIZES->Iterations(200);

void BM_Shell_AppendOne(benchmark::State& state)
{
    shell(state, "INSERT INTO bazagl (NA, ID, Zapis) VALUES ('NOWAK 1', '1', 'T');", false);
}
BENCHMARK(BM_Shell_AppendOne) SIZES->Iterations(20);

void BM_DeleteOne(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Open o(n);
    db::Table& b = *o.b;
    int i = 0;
    for (auto _ : state) {
        b.moveToRecNo(1 + (i++ * 7919) % b.recordCount());
        b.remove();
    }
}
BENCHMARK(BM_DeleteOne) SIZES->Iterations(200);

void BM_Shell_DeleteOne(benchmark::State& state)
{
    shell(state, "DELETE FROM bazagl WHERE rowid = 777;", true);
}
BENCHMARK(BM_Shell_DeleteOne) SIZES->Iterations(20);

// ---- moving through the grid: 1,000 jumps to rows all over the view ----

void BM_Move(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Open o(n, false);
    db::Table& b = *o.b;
    for (auto _ : state)
        for (int j = 0; j < 1000; ++j)
            b.moveToRecNo(1 + (j * 7919) % n);
}
BENCHMARK(BM_Move) SIZES->Iterations(5);

void BM_Shell_Move(benchmark::State& state)
{
    std::string sql;
    for (int j = 0; j < 1000; ++j)
        sql += "SELECT * FROM bazagl WHERE rowid = " + std::to_string(1 + (j * 7919) % state.range(0)) + ";";
    shell(state, sql, false);
}
BENCHMARK(BM_Shell_Move) SIZES->Iterations(5);

// ---- every mark on, each row checked and stored, one transaction ----

void BM_AllMarksOn(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Open o(n);
        state.ResumeTiming();
        const auto w = UstawZapis(*o.b, KluczeWidoku(*o.b), true);
        if (w.zmienione != n)
            state.SkipWithError("not every row stored");
        state.PauseTiming();
        o.b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AllMarksOn) SIZES->Iterations(3);

void BM_Shell_AllMarksOn(benchmark::State& state)
{
    shell(state, "UPDATE bazagl SET Zapis = 'T';", true);
}
BENCHMARK(BM_Shell_AllMarksOn) SIZES->Iterations(3);

// ---- a selective filter: one own account, marked only ----

void BM_FilterSelective(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Open o(n, false);
    db::Table& b = *o.b;
    for (auto _ : state) {
        b.setFilter("(Nr_r = 2) and (Zapis = 'T')");
        b.setFiltered(true);
        benchmark::DoNotOptimize(b.recordCount());
        state.PauseTiming();
        b.setFiltered(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterSelective) SIZES->Iterations(5);

void BM_Shell_FilterSelective(benchmark::State& state)
{
    shell(state,
          "SELECT count(*) FROM (SELECT rowid FROM bazagl WHERE Nr_r = 2 AND Zapis = 'T' "
          "ORDER BY sk_NA, sk_ID, rowid);",
          false);
}
BENCHMARK(BM_Shell_FilterSelective) SIZES->Iterations(5);

// ---- deleting the marked orders, one after another in view order ----

void BM_DeleteMarked(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Open o(n, false);
        std::vector<db::Bookmark> zaznaczone;
        o.b->scan(1, [&](const db::Row& r) {
            if (r.asString("Zapis") == "T")
                zaznaczone.push_back(r.key());
            return true;
        });
        state.ResumeTiming();
        if (UsunWiersze(*o.b, zaznaczone) != static_cast<int>(zaznaczone.size()))
            state.SkipWithError("not every marked order went");
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(zaznaczone.size());
        o.b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteMarked) SIZES->Iterations(3);

void BM_Shell_DeleteMarked(benchmark::State& state)
{
    shell(state, "DELETE FROM bazagl WHERE Zapis = 'T';", true);
}
BENCHMARK(BM_Shell_DeleteMarked) SIZES->Iterations(3);

// ---- deleting every order: its cost per row at 40,000 and at 1,000,000 ----
// Each side's time per row is given (us_per_row); the table's at a million
// is to stay within 1.2 times its own at 40,000.

void BM_DeleteEvery(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Open o(n, false);
        const std::vector<db::Bookmark> wszystkie = o.b->viewKeys();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (UsunWiersze(*o.b, wszystkie) != n || !o.b->isEmpty())
            state.SkipWithError("not every order went");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        o.b.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_row"] = seconds * 1e6 / n / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeleteEvery)->Arg(40000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Shell_DeleteEvery(benchmark::State& state)
{
    // A WHERE, so the shell deletes row by row as the table does instead
    // of dropping the table's pages at once.
    double seconds = 0;
    shell(state, "DELETE FROM bazagl WHERE rowid > 0;", true, &seconds);
    state.counters["us_per_row"]
        = seconds * 1e6 / static_cast<double>(state.range(0)) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Shell_DeleteEvery)->Arg(40000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
