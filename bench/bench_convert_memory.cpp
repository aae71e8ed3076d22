// Memory and time of converting a 100 MB foreign file, beside iconv turning
// the same file into another page:
// - a user template over a Windows-1250 export, a third of its lines bad
//   (so the report is large), with Windows-1250 chosen in the dialog and
//   with no page chosen;
// - a user template over a UTF-8 export with its byte-order mark;
// - the built-in ASCII converter over a Windows-1250 export, a third of its
//   records bad;
// - an XML payment file.
// Every round runs iconv, then the conversion; the counters are the medians
// of both in seconds, the median of the rounds' ratios `x_iconv` (goal: at
// most 4) and the peak resident size above the size before the conversion
// (goal: at most 64 MiB). Size in MiB from WIRGO_BENCH_MIB (100 by default),
// rounds from WIRGO_BENCH_ROUNDS (5).
#include "bench/convert_inputs.h"
#include "bench/resident_memory.h"
#include "core/brumo_tools.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir d;
    return d;
}

// iconv turning the file into `strona`, its output thrown away.
double sekundyIconv(const QString& p, const char* z, const char* na)
{
    const std::string cmd = std::string("iconv -f ") + z + " -t " + na + " '"
        + QDir::toNativeSeparators(p).toStdString() + "' > /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The files a conversion of `p` writes, removed (and the disk synced)
// before each round, so each round converts a new export as a user would:
// replacing an older output costs the file system the freeing of its blocks
// (about a tenth of a second for 150 MB here), which
// bench/convert_vs_iconv.sh times apart.
void usunWyniki(const QString& p)
{
    for (const QString& w :
         {p + QStringLiteral(".wgs"), p + QStringLiteral(".rap"), folder().filePath(QStringLiteral("ascii.wy")),
          folder().filePath(QStringLiteral("ascii.wy.us")), folder().filePath(QStringLiteral("xml.wy"))})
        QFile::remove(w);
    ::sync();
}

// Every round runs iconv, then the conversion; the ratio of each round is
// taken, so a machine whose speed drifts compares like with like.
template <typename F> void mierz(benchmark::State& state, const QString& p, const char* z, const char* na, F konwersja)
{
    std::vector<double> ich, nasze, stosunki;
    long ponad = 0;
    for (auto _ : state) {
        usunWyniki(p);
        ich.push_back(sekundyIconv(p, z, na));
        const bool zerowany = rss::zerujSzczyt();
        const long przed = rss::pole("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        if (!konwersja())
            state.SkipWithError("nothing written");
        nasze.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (ich.back() > 0)
            stosunki.push_back(nasze.back() / ich.back());
        if (zerowany)
            ponad = std::max(ponad, rss::pole("VmHWM") - przed);
    }
    const qint64 bajty = QFileInfo(p).size();
    state.SetBytesProcessed(state.iterations() * bajty);
    state.counters["input_MiB"] = static_cast<double>(bajty) / (1024.0 * 1024.0);
    state.counters["peak_above_idle_MiB"] = static_cast<double>(ponad) / 1024.0;
    state.counters["median_s"] = mediana(nasze);
    state.counters["iconv_median_s"] = mediana(ich);
    state.counters["x_iconv"] = mediana(stosunki);
}

int rundy()
{
    const char* env = std::getenv("WIRGO_BENCH_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 5;
}

// The page the dialog answers: Windows-1250, or none (its letters alone
// leave the choice open, and the user may go on without one).
void BM_Szablon(benchmark::State& state)
{
    const QString p = benchconv::plikSzablonu(folder().path());
    const Szablon s = benchconv::szablon();
    UstawieniaKonwersji u;
    u.kodowanie = static_cast<int>(state.range(0));
    mierz(state, p, "CP1250", "UTF-8", [&] { return KonwertujSzablonem(s, p, u).ok; });
}
BENCHMARK(BM_Szablon)->Arg(kWin1250)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rundy());

void BM_SzablonUtf8(benchmark::State& state)
{
    const QString p = benchconv::plikUtf8(folder().path());
    const Szablon s = benchconv::szablonUtf8();
    UstawieniaKonwersji u;
    u.kodowanie = kUTF8;
    // The peer turns the same file into the bank's page (the mark, which
    // the page lacks, transliterated).
    mierz(state, p, "UTF-8", "ISO-8859-2//TRANSLIT", [&] { return KonwertujSzablonem(s, p, u).ok; });
}
BENCHMARK(BM_SzablonUtf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rundy());

void BM_WbudowanyASCII(benchmark::State& state)
{
    const QString p = benchconv::plikASCII(folder().path());
    const auto u = benchconv::wbudowany(fASCII);
    mierz(state, p, "CP1250", "UTF-8", [&] {
        return !KonwertujPlikWbudowany(p, folder().filePath(QStringLiteral("ascii.wy")), u).plikWyjsciowy.isEmpty();
    });
}
BENCHMARK(BM_WbudowanyASCII)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rundy());

void BM_WbudowanyXML(benchmark::State& state)
{
    const QString p = benchconv::plikXML(folder().path());
    const auto u = benchconv::wbudowany(fXML);
    mierz(state, p, "UTF-8", "CP1250", [&] {
        return !KonwertujPlikWbudowany(p, folder().filePath(QStringLiteral("xml.wy")), u).plikWyjsciowy.isEmpty();
    });
}
BENCHMARK(BM_WbudowanyXML)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rundy());

} // namespace

BENCHMARK_MAIN();
