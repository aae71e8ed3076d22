// Exports in today's encodings converted with a user template, then read
// back by an independent checker (tests/peer/bank_file_fields.py under
// /usr/bin/python3: Python's own ISO-8859-2 codec, MD5 and CSV reader):
// every field of every order equals what the input holds, Polish letters
// included, and the signature and the trailer agree with the lines.
#include "convert/generic_converter.h"

#include "core/brumo_tools.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct PeerCase
{
    const char* name; // folder under tests/data/convert
    const char* input;
    const char* szablon;
    int kodowanie;
    const char* kind; // "qvtx" or "elixir"
    // Account|grosze|name|title of each order, UTF-8, as the input holds them.
    std::vector<std::string> orders;
};

class KonwersjaPeer : public ::testing::TestWithParam<PeerCase>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
};

TEST_P(KonwersjaPeer, CheckerReadsTheInputsValues)
{
    const auto& c = GetParam();
    const QString dane = QStringLiteral(WIRGO_TEST_DATA "/convert/") + QLatin1String(c.name) + QLatin1Char('/');
    const QString wejscie = dir.filePath(QLatin1String(c.input));
    ASSERT_TRUE(QFile::copy(dane + QLatin1String(c.input), wejscie));
    Szablon s;
    ASSERT_TRUE(WczytajSzablon(WczytajPlikSzablonow(dane + QStringLiteral("WGS.cfg")), c.szablon, s).ok);
    UstawieniaKonwersji u;
    u.kodowanie = c.kodowanie;
    const WynikKonwersji r = KonwertujSzablonem(s, wejscie, u);
    ASSERT_TRUE(r.ok) << r.blad;

    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(WIRGO_SOURCE_DIR "/tests/peer/bank_file_fields.py"), QLatin1String(c.kind), r.plikWynikowy});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::string oczekiwane;
    for (const auto& o : c.orders)
        oczekiwane += o + "\n";
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), oczekiwane);
}

const PeerCase kPeerCases[] = {
    {"utf8_bom_qvtx",
     "przelewy.csv",
     "Utf8",
     0,
     "qvtx",
     {"48109010140000000123456789|1250|Grażyna Pszczółka|Źródło ąę ŚĆŹ",
      // Typographic quotes become quotes, which a bank text may not hold.
      "57114020040000300201234567|305|Renée Oster|Zapłata  Łódź  - część"}},
    {"utf8_columns_elixir",
     "kolumny.txt",
     "Kolumny UTF-8",
     kUTF8,
     "elixir",
     {"48109010140000000123456789|1250|Źdźbło Żółć-Ślęzak|Opłata ąćęłńóśźż", "57114020040000300201234567|7|Ą|ŹŻ"}},
    {"separator_utf8_collective",
     "przelewy.csv",
     "Sredniki",
     kUTF8,
     "qvtx",
     {"48109010140000000123456789|1250|Jan Kowalski; syn|Faktura  ś/1", "57114020040000300201234567|100|Anna|Nowak"}},
};
INSTANTIATE_TEST_SUITE_P(Eksporty, KonwersjaPeer, ::testing::ValuesIn(kPeerCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
