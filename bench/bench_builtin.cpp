// The built-in readers on large inputs: XML payment files of 10,000 and
// 100,000 payments converted whole (the larger must not take more than 12
// times as long), python's own XML parser reading the same file beside them;
// and a DBF table of 100 MB read record by record, beside cat reading it.
#include "convert/builtin_convert.h"
#include "convert/dbf.h"
#include "tests/convert/dbf_fixture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

namespace {

// One temporary folder for the whole process, made at the first call. Inputs written into it stay
// there for every later benchmark, so each file is generated only once per run.
QTemporaryDir& folder()
{
    static QTemporaryDir d;
    return d;
}

std::string xmlFile(int n)
{
    const std::string path = folder().filePath(QStringLiteral("p%1.xml").arg(n)).toStdString();
    // A file that is already there and not empty is reused. Each payment count gets its own file
    // name, so the 10,000 and 100,000 inputs never overwrite each other.
    if (!readBytes(path).empty())
        return path;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy>\n";
    for (int i = 0; i < n; ++i)
        s += "<przelew><rach_obc>57187000060000000000000001</rach_obc><rachunek>67105014451000000000000003</rachunek>"
             "<kwota>"
            + std::to_string(1 + i % 5000) + ".25</kwota><nazwa>\xC5\x9Al\xC4\x85sk Sp. z o.o.</nazwa><tresc>Faktura "
            + std::to_string(i) + "</tresc><bank>10501445</bank></przelew>\n";
    s += "</przelewy>\n";
    writeBytes(path, s);
    return path;
}

void BM_KonwersjaXML(benchmark::State& state)
{
    const QString in = QString::fromStdString(xmlFile(int(state.range(0))));
    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = fXML;
    u.NA_WN = "Firma";
    u.UL_WN = "Polna 1";
    u.PT_WN = "00-950 Warszawa";
    for (auto _ : state) {
        // Every iteration writes the same output path, replacing the result of the previous
        // iteration.
        const auto w = KonwertujPlikWbudowany(in, folder().filePath(QStringLiteral("wynik.txt")), u);
        if (w.plikWyjsciowy.isEmpty())
            state.SkipWithError("nothing written");
    }
    // Items are counted per payment, so the two sizes can be compared by their rate per payment.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KonwersjaXML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonXML(benchmark::State& state)
{
    // Python gets the file as argv[1] and reads each payment's kwota. It reads the same file that
    // BM_KonwersjaXML converts for the same argument.
    const std::string cmd = "/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E; "
                            "[p.findtext('kwota') for p in E.parse(sys.argv[1]).getroot().iter('przelew')]\" '"
        + xmlFile(int(state.range(0))) + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("python failed");
}
BENCHMARK(BM_PythonXML)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500,000 rows of 17 fields, about 100 MB.
std::string dbfFile()
{
    const std::string path = folder().filePath(QStringLiteral("duza.dbf")).toStdString();
    if (!readBytes(path).empty())
        return path;
    // The widths add up to 205. With the one-byte flag that opens each record, a record is 206
    // bytes; that figure is used for the byte counts below.
    const int widths[17] = {3, 3, 8, 4, 12, 4, 4, 8, 4, 12, 4, 4, 70, 12, 3, 40, 10};
    DbfLayout s;
    for (int i = 0; i < 17; ++i)
        s.fields.push_back({"POLE" + std::to_string(i), 'C', widths[i]});
    std::string rec(" ");
    for (int i = 0; i < 17; ++i)
        rec += std::string(size_t(widths[i] - 2), char('A' + i)) + "  ";
    s.records.assign(500000, rec);
    writeBytes(path, dbfBytes(s));
    return path;
}

void BM_CzytanieDBF(benchmark::State& state)
{
    const std::string path = dbfFile();
    std::vector<std::string> names;
    for (int k = 0; k < 17; ++k)
        names.push_back("POLE" + std::to_string(k));
    int64_t bytes = 0;
    for (auto _ : state) {
        TqzDBF t;
        t.ReadOnly = true;
        t.SetFileName(path);
        if (!t.Open()) {
            state.SkipWithError("cannot open");
            break;
        }
        size_t total = 0;
        // All 17 fields are read by name before the cursor moves to the next record.
        for (int64_t i = 0; i < t.GetRecordCount(); ++i) {
            for (const auto& n : names)
                total += t.GetFieldByName(n).size();
            t.Next();
        }
        benchmark::DoNotOptimize(total);
        t.Close();
        // Bytes are counted from the fixed record size and count, not from the file's real size,
        // so the header is left out.
        bytes += int64_t(500000) * 206;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CzytanieDBF)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatDBF(benchmark::State& state)
{
    const std::string cmd = "cat '" + dbfFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cat failed");
    // The same fixed figure is used here, so the per-byte rates of cat and the DBF reader can be
    // compared.
    state.SetBytesProcessed(state.iterations() * int64_t(500000) * 206);
}
BENCHMARK(BM_CatDBF)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
