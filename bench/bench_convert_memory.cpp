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
// of both in seconds, their ratio `x_iconv` (goal: at most 4) and the peak
// resident size above the size before the conversion (goal: at most
// 64 MiB). Size in MiB from WIRGO_BENCH_MIB (100 by default).
#include "convert/builtin_convert.h"
#include "convert/generic_converter.h"
#include "core/brumo_tools.h"
#include "platform/codepage.h"
#include "tests/convert/semicolon_template.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// Every Polish letter, one line in fifty bad.
QString plikUtf8()
{
    std::string blok;
    for (int i = 0; i < 1000; ++i) {
        blok += "48109010140000000123456789;" + std::to_string(i % 997 + 1)
            + ",25;\"Gra\xBFyna \x8Cl\xB9ska-\xA3\xEA"
              "cka\";Faktura "
            + std::to_string(i) + "/2026 za \x9F\x72\xF3\x64\xB3o \xE6wiczenia\r\n";
        if (i % 50 == 0)
            blok += "PL12345;1,00;Z\xB3y rachunek;x\r\n";
    }
    return plik("utf8.csv", "\xEF\xBB\xBF", cp::cp1250ToUtf8(blok), {});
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

template <typename F> void mierz(benchmark::State& state, const QString& p, const char* z, const char* na, F konwersja)
{
    std::vector<double> ich, nasze;
    long ponad = 0;
    for (auto _ : state) {
        ich.push_back(sekundyIconv(p, z, na));
        const bool zerowany = zerujSzczyt();
        const long przed = pole("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        if (!konwersja())
            state.SkipWithError("nothing written");
        nasze.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (zerowany)
            ponad = std::max(ponad, pole("VmHWM") - przed);
    }
    const qint64 bajty = QFileInfo(p).size();
    state.SetBytesProcessed(state.iterations() * bajty);
    state.counters["input_MiB"] = static_cast<double>(bajty) / (1024.0 * 1024.0);
    state.counters["peak_above_idle_MiB"] = static_cast<double>(ponad) / 1024.0;
    state.counters["median_s"] = mediana(nasze);
    state.counters["iconv_median_s"] = mediana(ich);
    if (mediana(ich) > 0)
        state.counters["x_iconv"] = mediana(nasze) / mediana(ich);
}

constexpr int kRundy = 3;

// The page the dialog answers: Windows-1250, or none (its letters alone
// leave the choice open, and the user may go on without one).
void BM_Szablon(benchmark::State& state)
{
    const QString p = plikSzablonu();
    Szablon s = convfix::sredniki();
    s.SNazwa = "Bench";
    s.ZamianaZnakow = {{"", "", "4", "us\xB3ugi", "uslugi"}};
    UstawieniaKonwersji u;
    u.kodowanie = static_cast<int>(state.range(0));
    mierz(state, p, "CP1250", "UTF-8", [&] { return KonwertujSzablonem(s, p, u).ok; });
}
BENCHMARK(BM_Szablon)->Arg(kWin1250)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRundy);

void BM_SzablonUtf8(benchmark::State& state)
{
    const QString p = plikUtf8();
    Szablon s = convfix::sredniki();
    s.SNazwa = "Bench";
    UstawieniaKonwersji u;
    u.kodowanie = kUTF8;
    // The peer turns the same file into the bank's page (the mark, which
    // the page lacks, transliterated).
    mierz(state, p, "UTF-8", "ISO-8859-2//TRANSLIT", [&] { return KonwertujSzablonem(s, p, u).ok; });
}
BENCHMARK(BM_SzablonUtf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRundy);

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
    mierz(state, p, "CP1250", "UTF-8", [&] {
        return !KonwertujPlikWbudowany(p, folder().filePath(QStringLiteral("ascii.wy")), u).plikWyjsciowy.isEmpty();
    });
}
BENCHMARK(BM_WbudowanyASCII)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRundy);

void BM_WbudowanyXML(benchmark::State& state)
{
    const QString p = plikXML();
    const auto u = wbudowany(fXML);
    mierz(state, p, "UTF-8", "CP1250", [&] {
        return !KonwertujPlikWbudowany(p, folder().filePath(QStringLiteral("xml.wy")), u).plikWyjsciowy.isEmpty();
    });
}
BENCHMARK(BM_WbudowanyXML)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kRundy);

} // namespace

BENCHMARK_MAIN();
