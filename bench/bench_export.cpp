// The export of 5,000 orders: the whole file built in memory with its
// signature, then written through the temporary file and rename.
#include "bankfiles/export_build.h"
#include "tests/bankfiles/export_fixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// The number of orders, shared by the input builder and the items counter.
constexpr int kOrders = 5000;

// Ordinary, salary and social-insurance orders spread over two accounts.
std::vector<TPrzelew> orders()
{
    std::vector<TPrzelew> v;
    v.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        // Order kinds rotate by i % 3; for example, i = 4 gives a salary order and i = 5 a
        // social-insurance order.
        TPrzelew z = i % 3 == 0 ? efx::przelew() : i % 3 == 1 ? efx::wynagrodzenie() : efx::zus();
        z.Nr = i + 1;
        // Orders alternate between account numbers 1 and 2, which are the Nr_r values of the two
        // accounts.
        z.Nr_r = 1 + i % 2;
        // Amounts run from 100 to 5099 grosze, so no two orders have the same amount.
        z.KO = Amount::fromGrosze(100 + i);
        v.push_back(std::move(z));
    }
    return v;
}

std::vector<TRachunekWlasny> accounts()
{
    TRachunekWlasny second = efx::rachunek();
    second.Nr_r = 2;
    second.Nr_rach = "61187000060000000000000123";
    return {efx::rachunek(), second};
}

void buildAndWrite(benchmark::State& state, ParametryEksportu p)
{
    // This flag is cleared for all three variants, whatever the given parameters hold.
    p.BlokadaLimituLinii = false;
    const auto acc = accounts();
    const auto ord = orders();
    QTemporaryDir dir;
    // One path serves every iteration, so each write replaces the file from the previous one.
    const QString path = SciezkaPlikuEksportu(dir.path(), QStringLiteral("A0312INT.140327"));
    for (auto _ : state) {
        const WynikEksportu w = BudujEksport(acc, ord, p, false, efx::chwila());
        // A build that does not end in Gotowy, or a failed write, marks the run as failed.
        if (w.stan != StanEksportu::Gotowy || !ZapiszPlikEksportu(path, w.linie))
            state.SkipWithError("build or write failed");
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}

void BM_Export5000Collective(benchmark::State& state)
{
    buildAndWrite(state, efx::parametry());
}
BENCHMARK(BM_Export5000Collective)->Unit(benchmark::kMillisecond);

void BM_Export5000Pairs(benchmark::State& state)
{
    ParametryEksportu p = efx::parametry();
    p.ParamiWNMA = true;
    buildAndWrite(state, p);
}
BENCHMARK(BM_Export5000Pairs)->Unit(benchmark::kMillisecond);

void BM_Export5000Elixir(benchmark::State& state)
{
    ParametryEksportu p = efx::parametry();
    p.TypPliku = 1;
    buildAndWrite(state, p);
}
BENCHMARK(BM_Export5000Elixir)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // An application object exists for the whole run; BENCHMARK_MAIN would not create one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
