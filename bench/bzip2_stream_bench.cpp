// Unpacking a ~66 MB bzip2 stream: our decompression stream reading the file
// beside `bzip2 -dc` on the same file, in one run. The stream hands its
// output to a 64 KiB buffer as the update does; bzip2 writes to /dev/null.
// WIRGO_BENCH_FILE names another .bz2 file; without it one is made once in
// the temporary folder (mixed text and random bytes, so the decoder works
// at a realistic ratio).
#include "update/bz_stream.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

constexpr qint64 kPlain = qint64(72) << 20;

QString benchFile()
{
    if (const char* env = std::getenv("WIRGO_BENCH_FILE"))
        return QString::fromLocal8Bit(env);
    const QString path = QDir::temp().filePath(QStringLiteral("wirgo_bzip2_bench_66.bz2"));
    if (QFile(path).size() > 0)
        return path;
    std::mt19937_64 gen(2026);
    QByteArray plain(kPlain, '\0');
    for (qint64 i = 0; i < kPlain; i += 8) {
        const uint64_t v = gen();
        // One block in four is words, the rest random: about 66 MB compressed.
        if ((i >> 12) % 4 == 0)
            for (int k = 0; k < 8; ++k)
                plain[i + k] = char("przelew krajowy "[(v >> (k * 4)) & 15]);
        else
            std::memcpy(plain.data() + i, &v, 8);
    }
    QProcess p;
    p.setStandardOutputFile(path);
    p.start(QStringLiteral("bzip2"), {QStringLiteral("-9"), QStringLiteral("-c")});
    p.waitForStarted();
    p.write(plain);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return path;
}

void BM_Bzip2Stream(benchmark::State& state)
{
    const QString path = benchFile();
    std::unique_ptr<char[]> buf(new char[65536]);
    qint64 out = 0;
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            state.SkipWithError("cannot read the file");
            break;
        }
        TBZDecompressionStream s(&f);
        out = 0;
        for (qint64 n; (n = s.Read(buf.get(), 65536)) > 0;)
            out += n;
        if (!s.StreamEnded())
            state.SkipWithError("stream not whole");
        benchmark::DoNotOptimize(buf.get());
    }
    state.counters["compressed_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["plain_MB"] = double(out) / 1e6;
    state.SetBytesProcessed(state.iterations() * out);
}
BENCHMARK(BM_Bzip2Stream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10.0);

void BM_Bzip2Command(benchmark::State& state)
{
    const QString path = benchFile();
    const std::string cmd = "bzip2 -dc '" + QFile::encodeName(path).toStdString() + "' > /dev/null";
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("bzip2 -dc failed");
    getrusage(RUSAGE_CHILDREN, &after);
    // The child's own processor time: on a busy machine the fairer figure.
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    const double cpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
    state.counters["child_cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
}
BENCHMARK(BM_Bzip2Command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(10.0);

} // namespace

BENCHMARK_MAIN();
