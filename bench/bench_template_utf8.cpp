// A UTF-8 export with a byte-order mark converted with a user template:
// every line decoded to characters and written in ISO-8859-2, beside iconv
// turning the same file into ISO-8859-2. Size in MiB from WIRGO_BENCH_MIB
// (100 by default).
#include "convert/generic_converter.h"
#include "core/brumo_tools.h"
#include "platform/codepage.h"
#include "tests/convert/semicolon_template.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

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
            blok += "48109010140000000123456789;" + std::to_string(i % 997 + 1)
                + ",25;\"Gra\xBFyna \x8Cl\xB9ska-\xA3\xEA"
                  "cka\";Faktura "
                + std::to_string(i) + "/2026 za \x9F\x72\xF3\x64\xB3o \xE6wiczenia\r\n";
            if (i % 50 == 0)
                blok += "PL12345;1,00;Z\xB3y rachunek;x\r\n";
        }
        blok = cp::cp1250ToUtf8(blok);
        f.write("\xEF\xBB\xBF", 3);
        while (bajty < mib * 1024 * 1024) {
            f.write(blok.data(), static_cast<qint64>(blok.size()));
            bajty += static_cast<int64_t>(blok.size());
        }
        s = convfix::sredniki();
        s.SNazwa = "Bench";
    }
};

Dane& dane()
{
    static Dane d;
    return d;
}

void BM_KonwersjaUtf8(benchmark::State& state)
{
    Dane& d = dane();
    UstawieniaKonwersji u;
    u.kodowanie = kUTF8;
    for (auto _ : state) {
        const WynikKonwersji w = KonwertujSzablonem(d.s, d.plik, u);
        if (!w.ok)
            state.SkipWithError(w.blad.c_str());
        benchmark::DoNotOptimize(w.md5);
    }
    state.SetBytesProcessed(state.iterations() * d.bajty);
}
BENCHMARK(BM_KonwersjaUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: iconv turning the same file into ISO-8859-2 (the mark, which
// the page lacks, transliterated).
void BM_IconvUtf8(benchmark::State& state)
{
    Dane& d = dane();
    const std::string cmd
        = "iconv -f UTF-8 -t ISO-8859-2//TRANSLIT '" + QDir::toNativeSeparators(d.plik).toStdString() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("iconv failed");
    state.SetBytesProcessed(state.iterations() * d.bajty);
}
BENCHMARK(BM_IconvUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
