// MD5 throughput: a 256 MiB file through the streaming helper, and the same
// bytes in memory through MD5StringHex. WIRGO_BENCH_FILE names the file to
// hash; without it a file of random bytes is made in the temporary folder.
#include "bankfiles/md5.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr qint64 kSize = qint64(256) << 20;

std::string randomBytes(qint64 n)
{
    std::mt19937_64 gen(1321);
    std::string s(static_cast<size_t>(n), '\0');
    for (size_t i = 0; i + 8 <= s.size(); i += 8) {
        const uint64_t v = gen();
        std::memcpy(&s[i], &v, 8);
    }
    return s;
}

QString benchFile()
{
    if (const char* env = std::getenv("WIRGO_BENCH_FILE"))
        return QString::fromLocal8Bit(env);
    const QString path = QDir::temp().filePath(QStringLiteral("wirgo_md5_bench.bin"));
    if (QFile(path).size() != kSize) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            const std::string bytes = randomBytes(kSize);
            f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        }
    }
    return path;
}

void BM_Md5File256MiB(benchmark::State& state)
{
    const QString path = benchFile();
    const qint64 size = QFile(path).size();
    for (auto _ : state) {
        auto hex = MD5FileHex(path);
        if (!hex)
            state.SkipWithError("cannot read the file");
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Md5File256MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Md5String256MiB(benchmark::State& state)
{
    const std::string bytes = randomBytes(kSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(MD5StringHex(bytes));
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_Md5String256MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
