// A 100 MB download from nginx on loopback: the HTTP client writing it to a
// file, beside curl fetching the same file to a file in the same run.
#include "tests/update/net/http_peer.h"
#include "update/net/net_http_client.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// 100 MiB, or 104,857,600 bytes; each download must leave a file of exactly this size, and the
// bytes-processed figure is built from it.
constexpr qint64 kTotal = 100ll * 1024 * 1024;

httppeer::Nginx* server()
{
    // The lambda runs once, on the first call. If nginx fails to start or the file fails to be
    // placed, the server is deleted and null is kept, so later calls return null without trying
    // again.
    static httppeer::Nginx* nginx = [] {
        auto* n = new httppeer::Nginx;
        if (!n->start() || !n->put("www/big.bin", httppeer::randomBytes(kTotal, 7))) {
            delete n;
            return static_cast<httppeer::Nginx*>(nullptr);
        }
        return n;
    }();
    return nginx;
}

void BM_HttpClientDownload(benchmark::State& state)
{
    httppeer::Nginx* nginx = server();
    if (!nginx) {
        state.SkipWithError("nginx did not start");
        // Once the state is skipped, this loop runs no iterations.
        for (auto _ : state) { }
        return;
    }
    const QString target = nginx->path("client.bin");
    for (auto _ : state) {
        QFile out(target);
        // Truncating means the size check below sees only this download, not what an earlier
        // iteration left in the same file.
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Timing starts before the client is built, so its setup and connection count too; opening
        // the file does not.
        QElapsedTimer t;
        t.start();
        THttpClient http;
        http.RcvdStream = &out;
        http.URL = nginx->url("/big.bin");
        try {
            http.Get();
        } catch (const EHttpException& e) {
            state.SkipWithError(e.what());
            break;
        }
        out.close();
        // The benchmark uses manual time, so only this figure is reported, and it includes closing
        // the file.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!http.DocumentComplete() || out.size() != kTotal)
            state.SkipWithError("incomplete download");
    }
    // For example, 5 iterations report 5 × 104,857,600 bytes.
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_CurlDownload(benchmark::State& state)
{
    httppeer::Nginx* nginx = server();
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!nginx || curl.isEmpty()) {
        state.SkipWithError("nginx or curl missing");
        for (auto _ : state) { }
        return;
    }
    const QString target = nginx->path("curl.bin");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        // -s silences progress, -0 makes curl use HTTP/1.0, and -o writes to the target file;
        // starting the process counts in the time.
        p.start(curl,
                {QStringLiteral("-s"), QStringLiteral("-0"), QStringLiteral("-o"), target,
                 QString::fromStdString(nginx->url("/big.bin"))});
        p.waitForFinished(-1);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (QFile(target).size() != kTotal)
            state.SkipWithError("curl download incomplete");
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

} // namespace

BENCHMARK(BM_HttpClientDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurlDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleting null is harmless if the server never started.
    delete server();
    return 0;
}
