// Unpacking an update of the program's size into its file beside the
// program, as the update does it (its header checked on the first bytes, its
// size held to the limit, every byte written), beside `bzip2 -dc` writing the
// same file. The update file is made once in the temporary folder: 72 MiB,
// this machine's program header, then text and random bytes mixed.
#include "update/self_update.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr qint64 kPlain = qint64(72) << 20;

QString updateFile()
{
    const QString path = QDir::temp().filePath(QStringLiteral("wirgo_update_bench_72.bz2"));
    if (QFile(path).size() > 0)
        return path;
    std::mt19937_64 gen(2026);
    QByteArray plain(kPlain, '\0');
    for (qint64 i = 0; i < kPlain; i += 8) {
        const uint64_t v = gen();
        if ((i >> 12) % 4 == 0)
            for (int k = 0; k < 8; ++k)
                plain[i + k] = char("przelew krajowy "[(v >> (k * 4)) & 15]);
        else
            std::memcpy(plain.data() + i, &v, 8);
    }
    QFile self(QStringLiteral("/proc/self/exe"));
    if (self.open(QIODevice::ReadOnly))
        plain.replace(0, 64, self.read(64));
    QProcess p;
    p.setStandardOutputFile(path);
    p.start(QStringLiteral("bzip2"), {QStringLiteral("-9"), QStringLiteral("-c")});
    p.waitForStarted();
    p.write(plain);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return path;
}

QString target()
{
    return QDir::temp().filePath(QStringLiteral("wirgo_update_bench_out"));
}

void BM_UnpackUpdate(benchmark::State& state)
{
    const QString path = updateFile();
    for (auto _ : state) {
        try {
            upd::DecompressFile(path, target());
        } catch (const upd::EAktualizacja&) {
            state.SkipWithError("update refused");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(target()).size());
    QFile::remove(target());
}
BENCHMARK(BM_UnpackUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

void BM_Bzip2ToFile(benchmark::State& state)
{
    const std::string cmd = "bzip2 -dc '" + QFile::encodeName(updateFile()).toStdString() + "' > '"
        + QFile::encodeName(target()).toStdString() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("bzip2 -dc failed");
    state.SetBytesProcessed(state.iterations() * QFile(target()).size());
    QFile::remove(target());
}
BENCHMARK(BM_Bzip2ToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
