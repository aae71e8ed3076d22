// Built-in conversions of exports written by independent tools: ASCII files
// turned into each code page by iconv (UTF-8 also with a byte-order mark)
// and DBF tables written by python3-dbf in Windows-1250 and CP852. The bank
// files are read back by tests/peer/bank_file_fields.py: every order's
// account, amount, name, street, town and title equal the input, letters
// included, as do the debit lines, and no byte is a C1 control.
#include "convert/builtin_convert.h"

#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char* const kPython = "/usr/bin/python3";

// Three payments; the second is written with the letters the six-letter
// swap between Windows-1250 and ISO-8859-2 concerns, the third with letters
// of ISO-8859-2 that Windows-1250 or CP852 keep at 0x80-0x9F.
const char* const kAscii = "1;57187000060000000000000001;67105014451000000000000003;Grażyna Łęcka;Kraków;Leśna 5;"
                           "00-001;12,50;;Zapłata źródło\r\n"
                           "1;57187000060000000000000001;67105014451000000000000003;Ścibor Ąźny;Łódź;;;3,05;;"
                           "Faktura ŚĄŹ śąź\r\n"
                           "1;57187000060000000000000001;67105014451000000000000003;Ümit Öztürk;Łódź;Tőzsde 5;"
                           "00-001;7,00;;Opłata ťŤ čéäô ś\r\n";
// What the checker prints for them: each order's debit line, then its own
// (a town with its postcode in front).
const std::vector<std::string> kZamowienia = {
    "WN|57187000060000000000000001|1250|Firma|||Zapłata źródło|",
    "67105014451000000000000003|1250|Grażyna Łęcka|Leśna 5|00-001 Kraków|Zapłata źródło",
    "WN|57187000060000000000000001|305|Firma|||Faktura ŚĄŹ śąź|",
    "67105014451000000000000003|305|Ścibor Ąźny||Łódź|Faktura ŚĄŹ śąź",
    "WN|57187000060000000000000001|700|Firma|||Opłata ťŤ čéäô ś|",
    "67105014451000000000000003|700|Ümit Öztürk|Tőzsde 5|00-001 Łódź|Opłata ťŤ čéäô ś",
};
// A payment with signs that Windows-1250 has and ISO-8859-2 lacks: each
// becomes a plain sign (a quote a blank, as a bank text holds none) or a
// blank, and a Czech letter of 0x80-0x9F its ISO-8859-2 own.
const char* const kTypograficzne = "1;57187000060000000000000001;67105014451000000000000003;„Zgoda” – Šťastný;"
                                   "Žilina;Žitná 5…;00-001;3,00;;Faktura ‚A’ – 5 €\r\n";
const std::vector<std::string> kTypograficzneZamowienia = {
    "WN|57187000060000000000000001|300|Firma|||Faktura 'A' - 5|",
    "67105014451000000000000003|300|Zgoda  - Šťastný|Žitná 5|00-001 Žilina|Faktura 'A' - 5",
};
// A DBF record has no street or town; ELIXIR carries the payer once per
// line, with the sort code instead of the amount and no title.
std::vector<std::string> oczekiwaneLinie(int format, bool elixir, bool typograficzne)
{
    std::vector<std::string> l = kZamowienia;
    if (typograficzne)
        l.insert(l.end(), kTypograficzneZamowienia.begin(), kTypograficzneZamowienia.end());
    for (auto& z : l) {
        if (format == fDBF && z.rfind("WN|", 0) != 0) {
            const size_t t = z.rfind('|');
            size_t n = z.rfind('|', t - 1);
            n = z.rfind('|', n - 1);
            z = z.substr(0, n) + "|||" + z.substr(t + 1);
        }
        if (elixir && z.rfind("WN|", 0) == 0)
            z = "WN|57187000060000000000000001|18700006|Firma|||";
    }
    return l;
}

struct PeerCase
{
    const char* name;
    int format;
    const char* page; // iconv's or Python's name of the page the export is in
    int kodowanie; // the page chosen in the dialog
    bool bom;
    bool elixir;
    bool typograficzne; // the page holds kTypograficzne too
};

std::string run(const QString& program, const QStringList& args, const std::string& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return "<nie uruchomiono " + program.toStdString() + ">";
    p.write(input.data(), qint64(input.size()));
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        return "<" + program.toStdString() + ": " + p.readAllStandardError().toStdString() + ">";
    const QByteArray b = p.readAllStandardOutput();
    return std::string(b.constData(), size_t(b.size()));
}

class WbudowanyPeer : public ::testing::TestWithParam<PeerCase>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 30))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
};

TEST_P(WbudowanyPeer, EveryOrderReadsBackAsTheExportHoldsIt)
{
    const PeerCase& c = GetParam();
    // python3-dbf names its table with ".dbf" when the name has no extension.
    const QString in = dir.filePath(c.format == fDBF ? QStringLiteral("eksport.dbf") : QStringLiteral("eksport.txt"));
    if (c.format == fDBF) {
        const std::string wynik = run(
            QLatin1String(kPython),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, dbf\n"
                 "t = dbf.Table(sys.argv[1], 'KOD C(3); POZ C(3); NR_ODDZ_W C(8); NR_RACH_W C(4); NR_KONTA_W C(12);"
                 " NR_SUBK_W C(4); NR_SUBK_PW C(4); NR_ODDZ_M C(8); NR_RACH_M C(4); NR_KONTA_M C(12); NR_SUBK_M C(4);"
                 " NR_SUBK_PM C(4); TYTUL C(60); KWOTA N(12,2); KOD_WALUTY C(3); KLIENT_M C(40); SUM_K C(10)',"
                 " codepage=sys.argv[2])\n"
                 "t.open(mode=dbf.READ_WRITE)\n"
                 "w = ('1', '1', '18700006', 'PL57', '000000000000', '0001', '', '10501445', 'PL67',"
                 " '100000000000', '0003', '')\n"
                 "t.append(w + ('Zapłata źródło', 12.5, 'PLN', 'Grażyna Łęcka', '1'))\n"
                 "t.append(w + ('Faktura ŚĄŹ śąź', 3.05, 'PLN', 'Ścibor Ąźny', '1'))\n"
                 "t.append(w + ('Opłata ťŤ čéäô ś', 7.0, 'PLN', 'Ümit Öztürk', '1'))\n"
                 "if sys.argv[3] == '1':\n"
                 "    t.append(w + ('Faktura ‚A’ – 5 €', 3.0, 'PLN', '„Zgoda” – Šťastný', '1'))\n"
                 "t.close()\n"),
             in, QLatin1String(c.page), QLatin1String(c.typograficzne ? "1" : "0")});
        ASSERT_EQ(wynik, "");
    } else {
        std::string bajty
            = run(QStringLiteral("iconv"),
                  {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QLatin1String(c.page)},
                  std::string(kAscii) + (c.typograficzne ? kTypograficzne : ""));
        if (c.bom)
            bajty = "\xEF\xBB\xBF" + bajty;
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bajty.data(), qint64(bajty.size()));
    }

    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = c.format;
    u.NA_WN = "Firma";
    u.plikElixir = c.elixir;
    const int strona = c.kodowanie;
    u.WybierzKodowanie = [strona](const QString&) { return strona; };
    const QString out = dir.filePath(QStringLiteral("wynik"));
    const WynikKonwersjiWbudowanej w = KonwertujPlikWbudowany(in, out, u);
    ASSERT_TRUE(w.blad.empty()) << w.blad;
    ASSERT_EQ(w.plikWyjsciowy, out);

    std::string oczekiwane;
    for (const auto& z : oczekiwaneLinie(c.format, c.elixir, c.typograficzne))
        oczekiwane += z + "\n";
    EXPECT_EQ(run(QLatin1String(kPython),
                  {QStringLiteral(WIRGO_SOURCE_DIR "/tests/peer/bank_file_fields.py"),
                   QLatin1String(c.elixir ? "elixir" : "qvtx"), out}),
              oczekiwane);
}

const PeerCase kPeerCases[] = {
    {"AsciiWindows1250", fASCII, "CP1250", kWin1250, false, false, true},
    {"AsciiIso88592", fASCII, "ISO-8859-2", kISO88592, false, false, false},
    {"AsciiCp852", fASCII, "CP852", kCP852, false, true, false},
    {"AsciiUtf8", fASCII, "UTF-8", kUTF8, false, true, true},
    {"AsciiUtf8WithMark", fASCII, "UTF-8", kUTF8, true, false, true},
    {"DbfWindows1250", fDBF, "cp1250", kWin1250, false, false, true},
    {"DbfCp852", fDBF, "cp852", kCP852, false, true, false},
};
INSTANTIATE_TEST_SUITE_P(Eksporty, WbudowanyPeer, ::testing::ValuesIn(kPeerCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
