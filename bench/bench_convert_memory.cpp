// Memory and time of converting a 100 MB foreign file, beside iconv reading
// the same file: a user template, the built-in ASCII converter (with many bad
// records, so the report is large) and an XML payment file. Each reports the
// peak resident size above the size before the conversion (goal: at most
// 64 MiB) and its time as a multiple of iconv's over the same bytes. Size in
// MiB from WIRGO_BENCH_MIB (100 by default).
#include "convert/builtin_convert.h"
#include "convert/generic_converter.h"
#include "tests/convert/semicolon_template.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int64_t rozmiarMiB()
{
    const char* env = std::getenv("WIRGO_BENCH_MIB");
    return env ? std::atoll(env) : 100;
}

QTemporaryDir& folder()
{
    static QTemporaryDir d;
    return d;
}

// Writes `blok` again and again until the file holds the size asked for.
QString plik(const char* nazwa, const std::string& glowa, const std::string& blok, const std::string& stopka)
{
    const QString p = folder().filePath(QLatin1String(nazwa));
    if (QFile::exists(p))
        return p;
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(glowa.data(), static_cast<qint64>(glowa.size()));
    for (int64_t n = 0; n < rozmiarMiB() * 1024 * 1024; n += static_cast<int64_t>(blok.size()))
        f.write(blok.data(), static_cast<qint64>(blok.size()));
    f.write(stopka.data(), static_cast<qint64>(stopka.size()));
    return p;
}

const std::string WN = "57187000060000000000000001";
const std::string MA = "67105014451000000000000003";

QString plikSzablonu()
{
    std::string blok;
    for (int i = 0; i < 1000; ++i) {
        blok += "48109010140000000123456789;" + std::to_string(i % 997 + 1) + ",25;\"Kowalski\xB3\xF3; Jan\";"
            + "Faktura " + std::to_string(i) + "/2026 za us\xB3ugi\r\n";
        if (i % 3 == 0)
            blok += "12345;1,00;Z\xB3y rachunek;x\r\n";
    }
    return plik("szablon.csv", {}, blok, {});
}

QString plikASCII()
{
    std::string blok;
    for (int i = 0; i < 1000; ++i) {
        blok += "1;" + WN + ";" + MA + ";Jan Nowak;Warszawa;Le\x9Cna 5;00-001;" + std::to_string(i % 997 + 1)
            + ",50;;Czynsz " + std::to_string(i) + "\r\n";
        // A bad record every third line: the report grows with the input.
        if (i % 3 == 0)
            blok += "X;" + WN + ";" + MA + ";Jan;Warszawa;;;1,00;;x\r\n";
    }
    return plik("ascii.txt", {}, blok, {});
}

QString plikXML()
{
    std::string blok;
    for (int i = 0; i < 1000; ++i)
        blok += "<przelew><rach_obc>" + WN + "</rach_obc><rachunek>" + MA + "</rachunek><kwota>"
            + std::to_string(1 + i % 5000) + ".25</kwota><nazwa>\xC5\x9Al\xC4\x85sk Sp. z o.o.</nazwa><tresc>Faktura "
            + std::to_string(i) + "</tresc><bank>10501445</bank></przelew>\n";
    return plik("przelewy.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy>\n", blok, "</przelewy>\n");
}

// Resident and peak resident size from the kernel, in KiB.
long pole(const char* nazwa)
{
    std::ifstream f("/proc/self/status");
    std::string l;
    const std::string klucz = std::string(nazwa) + ":";
    while (std::getline(f, l))
        if (l.rfind(klucz, 0) == 0)
            return std::atol(l.c_str() + klucz.size());
    return 0;
}

// Starts the peak afresh at the present size; false where the kernel does not allow it.
bool zerujSzczyt()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    return static_cast<bool>(f);
}

double sekundyIconv(const QString& p)
{
    const std::string cmd = "iconv -f CP1250 -t UTF-8 '" + QDir::toNativeSeparators(p).toStdString() + "' > /dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename F> void mierz(benchmark::State& state, const QString& p, F konwersja)
{
    const double iconv = sekundyIconv(p);
    double sekundy = 0;
    long ponad = 0;
    for (auto _ : state) {
        const bool zerowany = zerujSzczyt();
        const long przed = pole("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        if (!konwersja())
            state.SkipWithError("nothing written");
        sekundy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (zerowany)
            ponad = std::max(ponad, pole("VmHWM") - przed);
    }
    const qint64 bajty = QFileInfo(p).size();
    state.SetBytesProcessed(state.iterations() * bajty);
    state.counters["input_MiB"] = static_cast<double>(bajty) / (1024.0 * 1024.0);
    state.counters["peak_above_idle_MiB"] = static_cast<double>(ponad) / 1024.0;
    if (iconv > 0)
        state.counters["x_iconv"] = sekundy / static_cast<double>(state.iterations()) / iconv;
}

void BM_Szablon(benchmark::State& state)
{
    const QString p = plikSzablonu();
    Szablon s = convfix::sredniki();
    s.SNazwa = "Bench";
    s.ZamianaZnakow = {{"", "", "4", "us\xB3ugi", "uslugi"}};
    mierz(state, p, [&] { return KonwertujSzablonem(s, p, {}).ok; });
}
BENCHMARK(BM_Szablon)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

UstawieniaKonwersjiWbudowanej wbudowany(int format)
{
    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = format;
    u.NA_WN = "Firma";
    u.UL_WN = "Polna 1";
    u.PT_WN = "00-950 Warszawa";
    u.WybierzKodowanie = [](const QString&) { return 2; };
    return u;
}

void BM_WbudowanyASCII(benchmark::State& state)
{
    const QString p = plikASCII();
    const auto u = wbudowany(fASCII);
    mierz(state, p, [&] {
        return !KonwertujPlikWbudowany(p, folder().filePath(QStringLiteral("ascii.wy")), u).plikWyjsciowy.isEmpty();
    });
}
BENCHMARK(BM_WbudowanyASCII)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_WbudowanyXML(benchmark::State& state)
{
    const QString p = plikXML();
    const auto u = wbudowany(fXML);
    mierz(state, p, [&] {
        return !KonwertujPlikWbudowany(p, folder().filePath(QStringLiteral("xml.wy")), u).plikWyjsciowy.isEmpty();
    });
}
BENCHMARK(BM_WbudowanyXML)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The peer alone over each file, for the same scale.
void BM_Iconv(benchmark::State& state)
{
    const QString p = state.range(0) == 0 ? plikSzablonu() : state.range(0) == 1 ? plikASCII() : plikXML();
    for (auto _ : state)
        if (sekundyIconv(p) <= 0)
            state.SkipWithError("iconv failed");
    state.SetBytesProcessed(state.iterations() * QFileInfo(p).size());
}
BENCHMARK(BM_Iconv)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
