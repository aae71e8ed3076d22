// Converting a large foreign file with a user template, beside iconv reading
// the same file. The input is streamed: the peak resident size is reported
// so a growth with the file's size shows. Size in MiB from
// WIRGO_BENCH_MIB (100 by default).
#include "convert/generic_converter.h"
#include "tests/convert/semicolon_template.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <sys/resource.h>

namespace {

struct Dane
{
    QTemporaryDir dir;
    QString plik;
    Szablon s;
    int64_t bajty = 0;

    Dane()
    {
        const char* env = std::getenv("WIRGO_BENCH_MIB");
        const int64_t mib = env ? std::atoll(env) : 100;
        plik = dir.filePath(QStringLiteral("wejscie.csv"));
        QFile f(plik);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        std::string blok;
        for (int i = 0; i < 1000; ++i) {
            blok += "48109010140000000123456789;" + std::to_string(i % 997 + 1) + ",25;\"Kowalski\xB3\xF3; Jan\";"
                + "Faktura " + std::to_string(i) + "/2026 za us\xB3ugi\r\n";
            if (i % 50 == 0)
                blok += "12345;1,00;Z\xB3y rachunek;x\r\n";
        }
        while (bajty < mib * 1024 * 1024) {
            f.write(blok.data(), static_cast<qint64>(blok.size()));
            bajty += static_cast<int64_t>(blok.size());
        }
        s = convfix::sredniki();
        s.SNazwa = "Bench";
        s.ZamianaZnakow = {{"", "", "4", "us\xB3ugi", "uslugi"}};
    }
};

Dane& dane()
{
    static Dane d;
    return d;
}

long szczytPamieciKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_KonwersjaSzablonem(benchmark::State& state)
{
    Dane& d = dane();
    for (auto _ : state) {
        const WynikKonwersji w = KonwertujSzablonem(d.s, d.plik, {});
        if (!w.ok)
            state.SkipWithError(w.blad.c_str());
        benchmark::DoNotOptimize(w.md5);
    }
    state.SetBytesProcessed(state.iterations() * d.bajty);
    state.counters["peak_rss_MiB"] = static_cast<double>(szczytPamieciKiB()) / 1024.0;
    state.counters["input_MiB"] = static_cast<double>(d.bajty) / (1024.0 * 1024.0);
}
BENCHMARK(BM_KonwersjaSzablonem)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: iconv reading and converting the same file.
void BM_Iconv(benchmark::State& state)
{
    Dane& d = dane();
    const std::string cmd
        = "iconv -f CP1250 -t UTF-8 '" + QDir::toNativeSeparators(d.plik).toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("iconv failed");
    state.SetBytesProcessed(state.iterations() * d.bajty);
}
BENCHMARK(BM_Iconv)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
