/*
 * Drives the built-in converter KonwertujPlikWbudowany end to end. An input in one transfer format
 * is written to a temporary directory and converted. The bank file, the tax-office file with the
 * ".us" suffix and the CR LF report are then compared byte for byte with expectations. A
 * parameterised suite runs one FormatCase per format, with the signature line computed by an
 * outside md5sum and each QVTX file rechecked by RaportQVTX. Smaller tests call the amount,
 * splitting, account and checksum helpers directly, and the WbudowanyPrzebieg fixture covers edge
 * cases. Both fixtures pin clk per test, because the QVTX header carries the conversion's date and
 * time.
 */
#include "bankfiles/qvtx.h"
#include "bankfiles/verifier.h"
#include "convert/builtin_convert.h"
#include "core/app_state.h"
#include "core/brumo_tools.h"
#include "dbf_fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// Test texts are written as UTF-8 source, but the converter's report is in Windows-1250. Every
// expected report line with a Polish letter therefore passes through this before comparison.
std::string W(const char* utf8)
{
    return cp::utf8ToCp1250(utf8);
}

// Account numbers shared by the cases. WN is the debited account the cases use, MA and MA2 are
// beneficiaries, and MA2 takes the tax-office records. ZUS is one that CzyRachunekZUS accepts, so
// orders to it become social-insurance orders.
const std::string WN = "57187000060000000000000001";
const std::string MA = "67105014451000000000000003";
const std::string MA2 = "86105014452000000000000004";
const std::string ZUS = "83101010230000261395100000";
const std::string OBCY = "87102000030000000000000005";

// The payer of the template window, as it stands in an ISO-8859-2 file.
const std::string NA_ISO = "Firma \xA6l\xB1sk";
// A QVTX payer line is "ID" + account + ":SO..:KO" + amount, then these name, street and
// postcode-town fields from ustawienia, then "TO" + title. Expected payer lines splice this in
// right after the amount.
const std::string WN_ISO = ":NA" + NA_ISO + ":ULPolna 1:PT00-950 Warszawa:";

// Pipes the bytes through the external md5sum tool and keeps the first 32 characters of its answer
// in upper case, so the expected signature is computed apart from the converter. If md5sum cannot
// run, the output is empty and every signature comparison fails.
std::string md5Peer(const std::string& bytes)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {});
    p.write(bytes.data(), qint64(bytes.size()));
    p.closeWriteChannel();
    // Waits at most 30 seconds; whatever md5sum printed by then is what gets read.
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).left(32).toUpper().toStdString();
}

// One format's full conversion: the input bytes, the report lines expected after the report's
// three opening lines, and the order lines expected in the main and tax-office files. Counts are
// orders, not lines, and sums are in hundredths, as the KO fields carry them. An empty main or us
// means that file must not exist at all.
struct FormatCase
{
    const char* name;
    int format;
    std::string input;
    std::vector<std::string> records; // expected report lines of the records
    std::vector<std::string> main, us; // expected lines, without header, trailer and signature
    // Each order writes two lines, both with its amount, so the QVTX trailer the test builds holds
    // twice these values. UNI's main file, 2 orders worth 11250, ends ":4:22500:".
    int64_t mainCount = 0, mainSum = 0, usCount = 0, usSum = 0;
    // The number the report gives as transfers read; it includes refused lines and, for UNI, the
    // first line that is no valid record.
    int read = 0;
    // Set for ELIXIR output: plain order lines with no QVTX header, trailer or signature.
    bool elixir = false;
    // Passed to the settings' Separator; only the ASCII case sets it.
    std::string separator = {};
};

// Each line gets its own CR LF, the last one included; an empty list gives an empty string.
std::string crlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// The report the conversion wrote beside its input, line by line.
std::vector<std::string> linieRaportu(const WynikKonwersjiWbudowanej& w)
{
    // The failure message carries bladRaportu, the converter's own reason for not writing the
    // report.
    EXPECT_TRUE(w.raportZapisany) << w.bladRaportu.toStdString();
    std::vector<std::string> out;
    const std::string t = readBytes(w.plikRaportu.toStdString());
    size_t s = 0;
    // Splits at each CR LF; s ends just after the last one, so bytes left without a CR LF fail the
    // next check and are not returned.
    for (size_t e; (e = t.find("\r\n", s)) != std::string::npos; s = e + 2)
        out.push_back(t.substr(s, e - s));
    EXPECT_EQ(s, t.size()) << "every report line ends with CR LF";
    return out;
}

// The lines of a bank file, each without its CR LF; of a QVTX file only the
// orders' lines, between the header and the trailer with the signature.
std::vector<std::string> liniePliku(const std::string& bajty, bool qvtx)
{
    // Splits as linieRaportu does; bytes after the final CR LF are not returned.
    std::vector<std::string> l;
    size_t s = 0;
    for (size_t e; (e = bajty.find("\r\n", s)) != std::string::npos; s = e + 2)
        l.push_back(bajty.substr(s, e - s));
    if (!qvtx)
        return l;
    if (l.size() < 3) {
        ADD_FAILURE() << "no QVTX file";
        return {};
    }
    // Drops the header line at the front and, at the back, the trailer with count and sum plus the
    // signature line after it.
    return std::vector<std::string>(l.begin() + 1, l.end() - 2);
}

// Builds one NB0 record of 55 comma-separated fields, each in double quotes, with field i taken
// from the map and empty when absent. The map is taken by value because operator[] inserts the
// missing keys. For example nb0({{3, WN}}) gives two empty quoted fields, then WN in quotes, then
// 52 more empty ones.
std::string nb0(std::map<int, std::string> f)
{
    std::string s;
    for (int i = 1; i <= 55; ++i)
        s += (i > 1 ? "," : "") + std::string("\"") + f[i] + "\"";
    return s;
}

// Builds one FormatCase per input format, in the order UNI, UNZ, NB0, ASCII, ELIXIR, DBF, XML. The
// parameterised suite and the mark and blank-line tests all reuse this list; the latter two skip
// DBF and XML.
std::vector<FormatCase> formatCases()
{
    std::vector<FormatCase> c;
    {
        // Built with an independent checksum; record 4's checksum spoilt by hand.
        FormatCase u{"UNI", fUNI, {}, {}, {}, {}};
        u.input
            = "NAGLOWEK PLIKU\r\n"
              "1,20260305,18700006,57187000060000000000000001,10501445,67105014451000000000000003,,|Faktura 12/2026, "
              "\xB3\xF3\x64\xBC|,12.50,PLN,|Jan \x8Cliwa|,,,1,,,,350601\r\n"
              "1,20260305,18700006,57187000060000000000000001,10101023,83101010230000261395100000,,|"
              "1234563218\xFEP850101"
              "12345\xFES20150101\xFE|,100.00,PLN,|ZUS|,,,5,,,,312062\r\n"
              "1,20260305,18700006,57187000060000000000000001,10501445,67105014451000000000000003,,|zla "
              "kwota|,0.5,PLN,|"
              "Jan|,,,1,,,,211340\r\n"
              "1,20260305,18700006,57187000060000000000000001,10501445,67105014451000000000000003,,|euro|,1.00,EUR,|"
              "Jan|,"
              ",,1,,,,181725\r\n"
              "1,20260305,10200003,87102000030000000000000005,10501445,67105014451000000000000003,,|obcy|,1.00,PLN,|"
              "Jan|,"
              ",,1,,,,180341\r\n"
              "1,20260305,18700006,57187000060000000000000001,10501445,86105014452000000000000004,,|/TI/N1234563218/"
              "OKR/"
              "26M03/SFP/VAT-7/TXT/VAT marzec|,7.05,PLN,|Urz\xB9\x64 Skarbowy|,,,6,,,,516794\r\n";
        u.records = {
            W("1: - błędna struktura linii"),
            W("1: - błędna suma kontrolna"),
            W("1: - błędny kod w polu atrybuty"),
            W("1: - brak sumy kontrolnej"),
            W("1: - nie można robić przelewów z innych banków niż Velorn!"),
            W("1: \" - błędny rachunek lub rachunek niezgodny ze standardem NRB"),
            W("1: - błędna kwota: "),
            W("1:\"\" - błędny rachunek lub rachunek niezgodny ze standardem NRB"),
            W("1: - brak nazwy odbiorcy"),
            W("1: - brak tytułu operacji"),
            W("1: - błąd - rachunek obciążany taki sam jak uznawany"),
            W("4: - błędna suma kontrolna"),
            W("4: - błędna kwota: 0.5"),
            W("5: - niedopuszczalna waluta <>PLN"),
            W("6: - nie można robić przelewów z innych banków niż Velorn!"),
        };
        // Accepted records 2 and 3 each give a payer line (SO593, or SO840 for social insurance)
        // and a beneficiary line (SO43 or SO340). Both lines carry KO as the amount times 100, so
        // 12.50 becomes 1250. The social-insurance order's title becomes "Przelew ZUS", and its
        // details come from the title's parts split at byte 0xFE.
        u.main = {
            // The title's last byte, 0xBC, is Ľ in Windows-1250: 0xA5 in ISO-8859-2.
            "ID" + WN + ":SO593:KO1250" + WN_ISO + "TOFaktura 12/2026, \xB3\xF3\x64\xA5:",
            "ID" + MA + ":SO43:KO1250:NAJan \xA6liwa:TOFaktura 12/2026, \xB3\xF3\x64\xA5:",
            "ID" + WN + ":SO840:KO10000" + WN_ISO + "TOPrzelew ZUS:",
            "ID" + ZUS
                + ":SO340:KO10000:NAZUS:PT00-950 Warszawa:TOPrzelew ZUS:ZST:NAZUS:PT00-950 Warszawa:TDP:"
                  "ND85010112345:NP1234563218:TWS:D1201501:D201:",
        };
        // Record 7 goes to the tax-office file with SO842 and SO342. Its tags /TI/N..., /OKR/,
        // /SFP/ and /TXT/ come out as TDN:ND..., OK, SY and the title TO.
        u.us = {
            "ID" + WN + ":SO842:KO705" + WN_ISO + "TOVAT marzec:",
            "ID" + MA2
                + ":SO342:KO705:NAUrz\xB1\x64 Skarbowy:PT00-950 Warszawa:TOVAT marzec:NAUrz\xB1\x64 Skarbowy:"
                  "PT00-950 Warszawa:TDN:ND1234563218:OK26M03:SYVAT-7:",
        };
        // mainSum 11250 is 1250 + 10000 for the two main orders; the tax order counts only in the
        // us totals.
        u.mainCount = 2, u.mainSum = 11250, u.usCount = 1, u.usSum = 705, u.read = 7;
        c.push_back(u);
    }
    {
        // Checksums worked out independently; the tax record's reference is 17 characters.
        FormatCase z;
        z.name = "UNZ";
        z.format = fUNZ;
        z.input = "1,20260305,18700006," + WN + ",10501445," + MA
            + ",,|Czynsz|,12.50,PLN,|Jan|,,,1,,,,,REF12345678901234,,,,541580\r\n" + "1,20260305,18700006," + WN
            + ",10501445," + MA2
            + ",,|/TI/N1234563218/OKR/26M03/SFP/VAT-7/TXT/VAT|,7.05,PLN,|US|,,,6,,,,,REF12345678901234,,,,656166\r\n";
        z.records = {W("2: - za długie pole referencja")};
        z.main = {"ID" + WN + ":SO593:KO1250" + WN_ISO + "TOCzynsz:", "ID" + MA + ":SO43:KO1250:NAJan:TOCzynsz:"};
        z.mainCount = 1, z.mainSum = 1250, z.read = 2;
        c.push_back(z);
    }
    {
        // Three records ended by LF, by CR and by nothing, so each kind of line end parts records.
        // Fields 12 and 13 form the title: each is trimmed, and they are joined with no blank
        // between them. Fields 53 to 55 give name, street and postcode-town.
        FormatCase n{"NB0", fNB0, {}, {}, {}, {}};
        n.input = nb0({{3, WN},
                       {4, MA},
                       {5, "12,50"},
                       {12, "Zap\xB3\x61ta "},
                       {13, " za faktur\xEA"},
                       {53, "Jan Nowak"},
                       {54, "Le\x9Cna 5"},
                       {55, "00-001 Warszawa"}})
            + "\n" + nb0({{3, WN}, {4, MA}, {5, "12"}, {12, "abc"}, {13, "/OKR/26M03"}, {53, "Jan"}}) + "\r"
            + nb0({{3, WN},
                   {4, ZUS},
                   {5, "300.00"},
                   {12, "/TI/P85010112345/NIP/1234563218/TWP/S/DKL/032015/NRD/01"},
                   {53, "ZUS"}});
        // The amount "12" without decimals is refused, while "12,50" and "300.00" are taken with
        // either comma or point.
        n.records = {W("2: - błędna kwota: 12")};
        n.main = {
            "ID" + WN + ":SO593:KO1250" + WN_ISO + "TOZap\xB3\x61taza faktur\xEA:",
            "ID" + MA + ":SO43:KO1250:NAJan Nowak:ULLe\xB6na 5:PT00-001 Warszawa:TOZap\xB3\x61taza faktur\xEA:",
            "ID" + WN + ":SO840:KO30000" + WN_ISO + "TOPrzelew ZUS:",
            "ID" + ZUS
                + ":SO340:KO30000:NAZUS:PT00-950 Warszawa:TOPrzelew ZUS:ZST:NAZUS:PT00-950 Warszawa:TDP:"
                  "ND85010112345:NP1234563218:TWS:D1201503:D201:",
        };
        // 31250 is 1250 + 30000; read 3 counts all three lines.
        n.mainCount = 2, n.mainSum = 31250, n.read = 3;
        c.push_back(n);
    }
    {
        // Records start with a type code: 1 an ordinary transfer, 2 social insurance, 3 tax
        // office, while X is refused as an unknown code.
        FormatCase a{"ASCII", fASCII, {}, {}, {}, {}};
        // The separator is set to one blank, yet the expectations show these ';'-separated lines
        // parsed as usual.
        a.separator = " ";
        a.input = "1;" + WN + ";" + MA + ";Jan Nowak;Warszawa;Le\x9Cna 5;00-001;12,50;;Czynsz\r\n" + //
            "X;" + WN + ";" + MA + ";Jan;Warszawa;;;1,00;;x\r\n" + //
            "1;" + WN + ";" + MA + ";Jan;Radom;;0O-001;1,00;;y\r\n" + //
            "3;" + WN + ";" + MA2 + ";Urz\xB9\x64;Warszawa;;;7,05;;x;N;1234563218;26;M;03;VAT-7;VAT marzec\r\n" + "2;"
            + WN + ";" + ZUS + ";300,00;;ZUS;1234563218;P;85010112345;S;201503;01;\r\n";
        // Record 3's postcode "0O-001" is reported but not refused: its order still stands in the
        // main file with that postcode.
        a.records = {W("2: - nieprawidłowy lub nieobsługiwany kod typu operacji"),
                     W("3: - błędna struktura kodu pocztowego: \"0O-001\"")};
        a.main = {
            "ID" + WN + ":SO593:KO1250" + WN_ISO + "TOCzynsz:",
            "ID" + MA + ":SO43:KO1250:NAJan Nowak:ULLe\xB6na 5:PT00-001 Warszawa:TOCzynsz:",
            "ID" + WN + ":SO593:KO100" + WN_ISO + "TOy:",
            "ID" + MA + ":SO43:KO100:NAJan:PT0O-001 Radom:TOy:",
            "ID" + WN + ":SO840:KO30000" + WN_ISO + "TOPrzelew ZUS:",
            "ID" + ZUS
                + ":SO340:KO30000:NAZUS:PT00-950 Warszawa:TOPrzelew ZUS:ZST:NAZUS:PT00-950 Warszawa:TDP:"
                  "ND85010112345:NP1234563218:TWS:D1201503:D201:",
        };
        a.us = {
            "ID" + WN + ":SO842:KO705" + WN_ISO + "TOVAT marzec:",
            "ID" + MA2
                + ":SO342:KO705:NAUrz\xB1\x64:PTWarszawa:TOVAT marzec:NAUrz\xB1\x64:PTWarszawa:TDN:ND1234563218:"
                  "OK26M03:SYVAT-7:",
        };
        // 31350 is 1250 + 100 + 30000 for the three main orders.
        a.mainCount = 3, a.mainSum = 31350, a.usCount = 1, a.usSum = 705, a.read = 5;
        c.push_back(a);
    }
    {
        // The ELIXIR output keeps the input's lines nearly as they are. The date field becomes the
        // clock's day, and a blank payer field is filled from the template. A filled payer field
        // keeps its text with its first two parts joined: "Firma A|SA|..." becomes "Firma
        // ASA||...". The tax title is split at /TXT/ into subfields, and the tax order stays in
        // the main file.
        FormatCase e{"ELIXIR", fELIXIR, {}, {}, {}, {}};
        e.elixir = true;
        e.input = "110,20260301,00001250,18700006,0,\"" + WN + "\",\"" + MA
            + "\",\"Firma A|SA|D\xB3uga 1|Krak\xF3w\",\"Jan Nowak||Le\x9Cna 5|00-001 Warszawa\",0,10501445,"
              "\"Faktura 1|||\",\"\",\"\",\"51\",\"REF-1\"\r\n"
            + "120,20260301,100,18700006,0,\"" + WN + "\",\"" + MA
            + "\",\"|||\",\"Jan|||\",0,10501445,\"1234563218|P85010112345|S20150301|\",\"\",\"\",\"51\"\r\n"
            + "110,20260301,705,18700006,0,\"" + WN + "\",\"" + MA2
            + "\",\"|||\",\"US Warszawa|||\",0,10501445,\"/TI/N1234563218/OKR/26M03/SFP/VAT-7/TXT/VAT\",\"\",\"\","
              "\"71\"\r\n"
            + "110,20260301,\"12,50\",18700006,0,\"" + WN + "\",\"" + MA + "\",\"|||\",\"Jan|||\",0,10501445,\"x\"\r\n";
        // Record 2, code 120, is refused because MA is no social-insurance account; record 4's
        // quoted amount with a comma is refused.
        e.records = {W("2: - błędny numer rachunku dla operacji do ZUS: ") + MA, W("4: - błędna kwota: 12,50")};
        e.main = {
            "110,20260305,00001250,18700006,0,\"" + WN + "\",\"" + MA
                + "\",\"Firma ASA||D\xB3uga 1|Krak\xF3w\",\"Jan Nowak||Le\xB6na 5|00-001 "
                  "Warszawa\",0,10501445,\"Faktura "
                  "1|||\",\"\",\"\",\"51\",\"REF-1\"",
            "110,20260305,705,18700006,0,\"" + WN + "\",\"" + MA2 + "\",\"" + NA_ISO
                + "||Polna 1|00-950 Warszawa\",\"US "
                  "Warszawa|||\",0,10501445,\"/TI/N1234563218/OKR/26M03/SFP/VAT-7|/TXT/"
                  "VAT||\",\"\",\"\",\"71\"",
        };
        // 1955 is 1250 + 705; each amount field is written as the input had it, zero-padded or
        // not.
        e.mainCount = 2, e.mainSum = 1955, e.read = 4;
        c.push_back(e);
    }
    {
        // Rows for the dbfPrzelewy fixture. Each row has two leading values, the payer's and the
        // beneficiary's bank fields, then title, amount, currency, name and checksum.
        FormatCase d{"DBF", fDBF, {}, {}, {}, {}};
        // Bank fields of WN, MA and ZUS in the table's layout: five columns per group, the last
        // left empty.
        const std::vector<std::string> w = {"18700006", "PL57", "000000000000", "0001", ""};
        const std::vector<std::string> m = {"10501445", "PL67", "100000000000", "0003", ""};
        const std::vector<std::string> z = {"10101023", "PL83", "000026139510", "0000", ""};
        auto row = [&](const std::vector<std::string>& ma, std::string t, std::string k, std::string wal,
                       std::string kl, std::string sum) {
            std::vector<std::string> v = {"1", "1"};
            v.insert(v.end(), w.begin(), w.end());
            v.insert(v.end(), ma.begin(), ma.end());
            v.insert(v.end(), {t, k, wal, kl, sum});
            return v;
        };
        // The second row is flagged '*' as deleted. It is neither counted nor numbered, so the
        // report's rows 2 and 3 are the table's third and fourth rows.
        d.input = dbfBytes(dbfPrzelewy({
            {' ', row(m, "Czynsz marzec", "1500.00", "PLN", "Jan Nowak", "685684")},
            {'*', row(m, "usuni\xEAty", "1.00", "PLN", "Jan", "1")},
            {' ', row(z, "/TWP/S/DKL/032015/NRD/01/TI/P85010112345", "12", "", "ZUS", "1")},
            {' ', row(m, "korekta", "-5.00", "PLN", "Jan Nowak", "568402")},
        }));
        // The social-insurance row's checksum "1" is reported as bad, yet its order still appears
        // in the main file. Its amount "12" without decimals and its blank currency pass here,
        // unlike "12" in the NB0 and XML cases.
        d.records = {W("2: - błędna suma kontrolna"), W("3: - błędna kwota: -5.00")};
        d.main = {
            "ID" + WN + ":SO593:KO150000" + WN_ISO + "TOCzynsz marzec:",
            "ID" + MA + ":SO43:KO150000:NAJan Nowak:TOCzynsz marzec:",
            "ID" + WN + ":SO840:KO1200" + WN_ISO + "TOPrzelew ZUS:",
            "ID" + ZUS
                + ":SO340:KO1200:NAZUS:PT00-950 Warszawa:TOPrzelew ZUS:ZST:NAZUS:PT00-950 Warszawa:TDP:"
                  "ND85010112345:TWS:D1201503:D201:",
        };
        // 151200 is 150000 + 1200; read 3 leaves out the deleted row.
        d.mainCount = 2, d.mainSum = 151200, d.read = 3;
        c.push_back(d);
    }
    {
        FormatCase x{"XML", fXML, {}, {}, {}, {}};
        // One przelew element: the name is UTF-8, and the beneficiary account has blanks around it
        // that the converter must trim.
        auto p = [](std::string kw, std::string bank) {
            return "<przelew><rach_obc>" + WN + "</rach_obc><rachunek> " + MA + " </rachunek><kwota>" + kw
                + "</kwota><nazwa>\xC5\x9Al\xC4\x85sk Sp. z o.o.</nazwa><tresc>Za towar</tresc><bank>" + bank
                + "</bank></przelew>\n";
        };
        x.input = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy>\n" + p("12.50", "10501445")
            + p("12", "10501445") + p("1,00", "10501446") + "</przelewy>\n";
        // Record 2's amount "12" is refused, and record 3's bank 10501446 differs from the
        // 10501445 held within MA.
        x.records = {W("2: - błędna kwota"), W("3: - błędny numer banku dla strony MA")};
        x.main = {
            "ID" + WN + ":SO593:KO1250" + WN_ISO + "TOZa towar:",
            "ID" + MA + ":SO43:KO1250:NA\xA6l\xB1sk Sp. z o.o.:TOZa towar:",
        };
        // Only record 1 passes; its UTF-8 name reaches the bank file in ISO-8859-2.
        x.mainCount = 1, x.mainSum = 1250, x.read = 3;
        c.push_back(x);
    }
    return c;
}

// Each case runs with the clock pinned, since the QVTX header holds the conversion's date and
// time. TearDown releases the clock so later tests see the real time.
class Wbudowany : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 30))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
};

// Settings common to every run: the template payer's name, street and postcode-town that fill each
// payer line. The code-page chooser answers 2 without asking, for any file name.
UstawieniaKonwersjiWbudowanej ustawienia(int format)
{
    UstawieniaKonwersjiWbudowanej u;
    u.FormatWbudowany = format;
    u.NA_WN = W("Firma Śląsk");
    u.UL_WN = "Polna 1";
    u.PT_WN = "00-950 Warszawa";
    u.WybierzKodowanie = [](const QString&) { return 2; };
    return u;
}

// Full conversion of each format. The main and tax-office files must hold exactly the expected
// lines, framed and signed. The report must list the opening lines, the refused records and one
// block per file written.
TEST_P(Wbudowany, WritesTheAcceptedRecordsAndReportsEveryBadOne)
{
    const FormatCase& c = GetParam();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("wejscie.dat"));
    writeBytes(in.toStdString(), c.input);
    UstawieniaKonwersjiWbudowanej u = ustawienia(c.format);
    u.plikElixir = c.elixir;
    u.Separator = c.separator;
    const QString out = dir.filePath(QStringLiteral("wynik.txt"));
    const WynikKonwersjiWbudowanej w = KonwertujPlikWbudowany(in, out, u);
    // An error text means the run failed as a whole, so nothing after it is checked.
    ASSERT_TRUE(w.blad.empty()) << w.blad;

    // The report gives the directory with a trailing slash, on its own line after the file name.
    const std::string folder = dir.path().toStdString() + "/";
    std::vector<std::string> report = {W("Plik wejściowy : wejscie.dat"), "       katalog : " + folder,
                                       W("ilość przelewów: ") + std::to_string(c.read)};
    report.insert(report.end(), c.records.begin(), c.records.end());

    // Builds the expected bytes of one output file and appends its report block; with no lines the
    // file must not exist and no block is added. A QVTX header carries the file type, WN's sort
    // code, the clock's date and time and fixed program fields. The trailer holds two lines per
    // order, hence 2 * count and 2 * sum.
    auto check = [&](const std::vector<std::string>& lines, bool us, int64_t count, int64_t sum, const QString& name) {
        if (lines.empty()) {
            EXPECT_FALSE(QFile::exists(name));
            return;
        }
        std::string want;
        // ELIXIR files carry no signature; the report and OstatnieMD5 show this text in its place.
        std::string md5 = "brak (typ pliku ELIXIR)";
        if (c.elixir) {
            want = crlf(lines);
        } else {
            want = std::string(us ? ":US:1.0:" : ":QVTX:1.0:") + "18700006:20260305:1030:wirgos.exe:2.37:\r\n"
                + crlf(lines) + ":" + std::to_string(2 * count) + ":" + std::to_string(2 * sum) + ":\r\n";
            // The signature covers header, lines and trailer, not its own line.
            md5 = md5Peer(want);
            want += md5 + "\r\n";
            // The bank-file verifier must accept the expected file as well: right format, plain
            // signature, and a count and sum matching the lines.
            const RaportPliku r = RaportQVTX(want, name);
            EXPECT_TRUE(r.formatPoprawny);
            EXPECT_EQ(r.podpis, WariantPodpisu::Zwykly);
            EXPECT_TRUE(r.zgodnaIlosc && r.zgodnaSuma);
        }
        EXPECT_EQ(readBytes(name.toStdString()), want) << name.toStdString();
        // Blocks follow the opening lines and refused records, main file first, because check runs
        // for the main file first.
        report.push_back((us ? "Utworzono plik dla US: " : "Utworzono plik  : ")
                         + QFileInfo(name).fileName().toStdString());
        report.push_back("        katalog : " + folder);
        report.push_back("            md5 : " + md5);
        report.push_back(W("ilość przelewów : ") + std::to_string(count) + ", kwota: " + ZlotyKrotko(sum));
        // The result's last signature must match the one in the report, ELIXIR's placeholder text
        // included.
        EXPECT_EQ(us ? w.OstatnieMD5US.value_or("") : w.OstatnieMD5.value_or(""), md5);
    };
    check(c.main, false, c.mainCount, c.mainSum, out);
    check(c.us, true, c.usCount, c.usSum, out + QStringLiteral(".us"));
    // A file name is returned only for a file actually written.
    EXPECT_EQ(w.plikWyjsciowy, c.main.empty() ? QString() : out);
    EXPECT_EQ(w.plikUS, c.us.empty() ? QString() : out + QStringLiteral(".us"));
    // Compared last, once both blocks are appended, so the whole report is checked in one piece.
    EXPECT_EQ(linieRaportu(w), report);
}

// The bytes read are told from nothing to the whole file, and an answer of
// "stop" at any point leaves no output, no report and no temporary file.
TEST_P(Wbudowany, ProgressToTheWholeSizeAndStoppingWritesNothing)
{
    // A first run records every progress call; later runs then stop at each of those calls in
    // turn.
    const FormatCase& c = GetParam();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("wejscie.dat"));
    writeBytes(in.toStdString(), c.input);
    UstawieniaKonwersjiWbudowanej u = ustawienia(c.format);
    u.plikElixir = c.elixir;
    u.Separator = c.separator;
    const QString out = dir.filePath(QStringLiteral("wynik.txt"));
    const auto rozmiar = static_cast<qint64>(c.input.size());
    std::vector<qint64> postep;
    // Each call must give the input's size as the whole and a count greater than the one before.
    const auto w = KonwertujPlikWbudowany(in, out, u, [&](qint64 przeczytane, qint64 calosc) {
        EXPECT_EQ(calosc, rozmiar);
        EXPECT_TRUE(postep.empty() || przeczytane > postep.back());
        postep.push_back(przeczytane);
        return true;
    });
    ASSERT_TRUE(w.blad.empty()) << w.blad;
    // At least the start and the end must be told: 0 first and the full size last.
    ASSERT_GE(postep.size(), 2u);
    EXPECT_EQ(postep.front(), 0);
    EXPECT_EQ(postep.back(), rozmiar);

    // For each stop index, earlier outputs are removed so each run starts with the input alone.
    for (size_t stop = 0; stop < postep.size(); ++stop) {
        // Hidden files are listed too, so a leftover file of any earlier run is found and removed.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (f != QStringLiteral("wejscie.dat")) {
                ASSERT_TRUE(QFile::remove(dir.filePath(f)));
            }
        }
        size_t n = 0;
        // The callback agrees stop times and refuses after that: stop 0 refuses the first call,
        // and stop 2 allows two calls and refuses the third.
        const auto a = KonwertujPlikWbudowany(in, out, u, [&](qint64, qint64) { return n++ < stop; });
        // Refusing any call, the last one included, must cancel the run.
        EXPECT_TRUE(a.anulowano);
        EXPECT_TRUE(a.plikWyjsciowy.isEmpty() && a.plikUS.isEmpty());
        // Only the input may remain: no bank file, tax-office file, report or temporary file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wejscie.dat")})
            << "stopped at " << stop;
    }
}

// Names each instance after its case, so results read as Formaty/Wbudowany.<test>/UNI and so on.
INSTANTIATE_TEST_SUITE_P(Formaty, Wbudowany, ::testing::ValuesIn(formatCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// Two views of one amount text: BlednaKwota says whether it breaks the amount rules, and
// KwotaRazy100 gives its value times 100 as text, or nothing.
TEST(WbudowanyKwota, AmountTextsOfTheFormats)
{
    // The two answers are independent. "0,5" is malformed yet worth 50, "12,500" is well formed
    // because its third decimal is zero, and "12,501" is malformed and worth "1250,1". Blanks and
    // leading zeros go, so " 007,10 " gives 710. A minus sign makes the text malformed; a stray
    // character also leaves no value. Values from 1E15 up come out in exponent form.
    const struct
    {
        const char* text;
        bool malformed;
        const char* value; // KwotaRazy100's text, "" for no number
    } cases[] = {
        {"12,50", false, "1250"},
        {"0,5", true, "50"},
        {"12", true, "1200"},
        {"12,500", false, "1250"},
        {"12,501", true, "1250,1"},
        {"1,234,56", true, ""},
        {"0,00", false, "0"},
        {" 007,10 ", false, "710"},
        {",25", false, "25"},
        {",500", false, "50"},
        {",501", true, "50,1"},
        {"-5,00", true, "-500"},
        {"1,2x", true, ""},
        // ':' follows '9' in ASCII and is no digit.
        {"1:,50", true, ""},
        {"12,5:", true, ""},
        {"12,345", true, "1234,5"},
        {"9999999999999,99", false, "999999999999999"},
        {"99999999999999,99", false, "1E16"},
        {"10000000000000,00", false, "1E15"},
    };
    // Each text is checked by both functions, and its text is printed on any mismatch.
    for (const auto& c : cases) {
        EXPECT_EQ(BlednaKwota(c.text), c.malformed) << c.text;
        const auto k = KwotaRazy100(c.text);
        EXPECT_EQ(k ? k->tekst : "", c.value) << c.text;
    }
    // Blanks and leading zeros are both cut, so text of zeros and blanks only leaves nothing.
    EXPECT_EQ(ObetnijZeraZLewej("  000 "), "");
    // Turns hundredths into złoty with a comma, dropping trailing zero decimals and then the
    // comma: 1250 gives 12,5, and 300 gives 3.
    EXPECT_EQ(ZlotyKrotko(1250), "12,5");
    EXPECT_EQ(ZlotyKrotko(300), "3");
    EXPECT_EQ(ZlotyKrotko(705), "7,05");
}

// How PolaFormatu splits a line in each format, plus the helpers that read subfields, tags and
// social-insurance accounts.
TEST(WbudowanyPodzial, FieldsSplitAsEachFormatSays)
{
    // In UNI a '|' opens a field that may hold commas, and a trailing comma adds no empty field.
    EXPECT_EQ(PolaFormatu("a,|b,c|,d,", fUNI), (std::vector<std::string>{"a", "b,c", "d"}));
    // A closing '|' ends the field by itself, so the text after it starts the next field.
    EXPECT_EQ(PolaFormatu("|ab|cd,ef", fUNI), (std::vector<std::string>{"ab", "cd", "ef"}));
    // Two quoted parts meeting at "||" become two fields.
    EXPECT_EQ(PolaFormatu("|a||b|,c", fUNI), (std::vector<std::string>{"a", "b", "c"}));
    // An unclosed quote gives one field, "open", and nothing after it.
    EXPECT_EQ(PolaFormatu("|open,x", fUNI), (std::vector<std::string>{"open"}));
    // Leading empty fields are kept.
    EXPECT_EQ(PolaFormatu(",,x", fUNI), (std::vector<std::string>{"", "", "x"}));
    // In NB0 blanks around fields are trimmed. A quoted field after a blank keeps its quotes,
    // while one at the field's start loses them and may hold a comma.
    EXPECT_EQ(PolaFormatu(" \"a b\" , c ", fNB0), (std::vector<std::string>{"\"a b\"", "c"}));
    EXPECT_EQ(PolaFormatu("\"a,b\", c ", fNB0), (std::vector<std::string>{"a,b", "c"}));
    // In ASCII a ';' still parts fields when the separator is two blanks, and the blank before it
    // is trimmed. A two-character separator such as "#|" parts fields as a unit.
    EXPECT_EQ(PolaFormatu("a ;b", fASCII, "  "), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(PolaFormatu("a#|b#|c", fASCII, "#|"), (std::vector<std::string>{"a", "b", "c"}));
    // Subfields are counted from 1, and one past the end gives an empty string.
    EXPECT_EQ(PobierzPodpole(3, "a|b|c|d"), "c");
    EXPECT_EQ(PobierzPodpole(5, "a|b"), "");
    // Gives the text after the tag, here up to the line's end; a missing tag gives an empty
    // string.
    EXPECT_EQ(WartoscZnacznika("/TWP/S/DKL/032015", "/DKL/"), "032015");
    EXPECT_EQ(WartoscZnacznika("x", "/DKL/"), "");
    // Blanks between digit groups are ignored.
    EXPECT_TRUE(CzyRachunekZUS("83 1010 1023 0000 2613 9510 0000"));
    EXPECT_FALSE(CzyRachunekZUS(MA));
    // Every listed account is accepted bare and with "PL" in front. A 25-digit prefix, a changed
    // last digit or a 9 at index 5 makes it no social-insurance account.
    for (const char* zus : kRachunkiZUS) {
        const std::string r(zus);
        EXPECT_TRUE(CzyRachunekZUS(r)) << r;
        EXPECT_TRUE(CzyRachunekZUS("PL" + r)) << r;
        EXPECT_FALSE(CzyRachunekZUS(r.substr(0, 25))) << r;
        std::string inny = r;
        inny[25] = inny[25] == '0' ? '1' : '0';
        EXPECT_FALSE(CzyRachunekZUS(inny)) << inny;
        inny = r;
        inny[5] = '9';
        EXPECT_FALSE(CzyRachunekZUS(inny)) << inny;
    }
    // List entries are numbered from 1, as shown for the first and the seventh format.
    EXPECT_EQ(PozycjaListyFormatu(1), "Plik UNI*");
    EXPECT_EQ(PozycjaListyFormatu(7), "Plik XML*");
}

TEST(WbudowanySuma, ChecksumMatchesTheIndependentOneAndOneByteSpoilsIt)
{
    // The line's last field is its checksum, worked out independently of the converter.
    const std::string line = "1,20260305,18700006,57187000060000000000000001,10501445,67105014451000000000000003,,|"
                             "euro|,1.00,EUR,|Jan|,,,1,,,,181725";
    EXPECT_TRUE(SprawdzSumeKontrolna(line, fUNI));
    std::string spoilt = line;
    // Index 3 lies in the date field; one changed byte there must spoil the sum.
    spoilt[3] = '3';
    EXPECT_FALSE(SprawdzSumeKontrolna(spoilt, fUNI));
    // NB0 lines carry no checksum, so any text passes.
    EXPECT_TRUE(SprawdzSumeKontrolna("anything", fNB0));
}

// Runs conversions in one temporary directory per test. plik always writes we.txt, replacing the
// previous input, so successive steps reuse the same names.
class WbudowanyPrzebieg : public ::testing::Test
{
protected:
    void SetUp() override { clk::setForTests(QDateTime(QDate(2026, 3, 5), QTime(10, 30))); }
    void TearDown() override { clk::setForTests(std::nullopt); }
    QTemporaryDir dir;
    QString plik(const std::string& bytes)
    {
        const QString p = dir.filePath(QStringLiteral("we.txt"));
        writeBytes(p.toStdString(), bytes);
        return p;
    }
    // `bajty` converted as the format case says, in `strona` when one is
    // given: the bank file, the tax-office file and the report.
    std::vector<std::string> konwertuj(const FormatCase& c, const std::string& bajty, std::optional<int> strona = {})
    {
        // Outputs of an earlier call are removed first, so a file this run did not write is not
        // read as its output.
        const QString out = dir.filePath(QStringLiteral("o.txt"));
        QFile::remove(out);
        QFile::remove(out + QStringLiteral(".us"));
        UstawieniaKonwersjiWbudowanej u = ustawienia(c.format);
        u.plikElixir = c.elixir;
        u.Separator = c.separator;
        // With strona given, every code-page question gets that answer instead of ustawienia's 2.
        if (strona)
            u.WybierzKodowanie = [s = *strona](const QString&) { return s; };
        const auto w = KonwertujPlikWbudowany(plik(bajty), out, u);
        // Main file, tax-office file and report text, in that order, so a whole run compares as
        // one vector.
        return {readBytes(out.toStdString()), readBytes((out + QStringLiteral(".us")).toStdString()),
                TekstLinii(linieRaportu(w))};
    }
};

// A payer name of blanks only ends the run at once: one report line, no code-page question and no
// bank file.
TEST_F(WbudowanyPrzebieg, BlankPayerNameStopsBeforeAnything)
{
    UstawieniaKonwersjiWbudowanej u = ustawienia(fASCII);
    u.NA_WN = "   ";
    bool asked = false;
    u.WybierzKodowanie = [&](const QString&) { return asked = true, 2; };
    const auto w = KonwertujPlikWbudowany(plik("1;x\r\n"), dir.filePath(QStringLiteral("o.txt")), u);
    EXPECT_EQ(linieRaportu(w), std::vector<std::string>{"- brak nazwy zleceniodawcy w szablonie"});
    EXPECT_FALSE(asked);
    EXPECT_TRUE(w.plikWyjsciowy.isEmpty());
    // powod tells the caller why no file was written.
    EXPECT_EQ(w.powod, BrakPliku::NazwaZleceniodawcy);
}

// An amount of 0,00 is refused without a report line, so the report holds the three opening lines
// and the closing error, four in all.
TEST_F(WbudowanyPrzebieg, NothingAcceptedWritesNoFileAndSaysSo)
{
    const QString in = plik("1;" + WN + ";" + MA + ";Jan;;;;0,00;;t\r\n");
    const QString out = dir.filePath(QStringLiteral("o.txt"));
    const auto w = KonwertujPlikWbudowany(in, out, ustawienia(fASCII));
    EXPECT_FALSE(QFile::exists(out));
    ASSERT_EQ(linieRaportu(w).size(), 4u);
    EXPECT_EQ(linieRaportu(w).back(), W("Błąd - nie można przekonwertować pliku: ") + in.toStdString());
    // With no accepted order, powod is BrakPrzelewow.
    EXPECT_EQ(w.powod, BrakPliku::BrakPrzelewow);
}

// Every text format: a UTF-8 file with a byte-order mark converts exactly as
// the same file without it; the mark never reaches the first record.
TEST_F(WbudowanyPrzebieg, MarkBeforeTheFirstRecordIsNoPartOfIt)
{
    // DBF and XML are not read line by line, so only the text formats are run.
    for (const FormatCase& c : formatCases()) {
        if (c.format == fDBF || c.format == fXML)
            continue;
        SCOPED_TRACE(c.name);
        // The cases are Windows-1250; as UTF-8 they are read with page kUTF8, and with page 0 no
        // page is chosen.
        const std::string utf8 = cp::cp1250ToUtf8(c.input);
        // Also with no page chosen, when nothing would blank the mark later.
        for (const int strona : {0, int(kUTF8)}) {
            const auto bez = konwertuj(c, utf8, strona);
            // Guards against two empty results comparing equal: the run without the mark must
            // write something.
            EXPECT_FALSE(bez[0].empty() && bez[1].empty());
            // Main file, tax-office file and report must all be the same with the mark as without
            // it.
            EXPECT_EQ(konwertuj(c, "\xEF\xBB\xBF" + utf8, strona), bez) << strona;
        }
    }
}

// A blank or whitespace-only line of a line-based format, between records or
// after the last, is no record: no report line, no number, no count; the
// files and the report are those of the same input without it (checked by
// hand above).
TEST_F(WbudowanyPrzebieg, BlankLinesAreNoRecords)
{
    for (const FormatCase& c : formatCases()) {
        if (c.format == fDBF || c.format == fXML)
            continue;
        SCOPED_TRACE(c.name);
        // The input as it stands gives the reference outputs.
        const auto bez = konwertuj(c, c.input);
        // Confirms the reference run's count, which blank lines must not raise.
        ASSERT_NE(bez[2].find(W("ilość przelewów: ") + std::to_string(c.read) + "\r\n"), std::string::npos);
        // The first line's end as the input writes it (CR LF, LF or CR).
        const size_t k = c.input.find_first_of("\r\n");
        ASSERT_NE(k, std::string::npos);
        // Inner blank lines reuse the input's own line end: NB0's first line ends with LF alone,
        // so its blank lines do too.
        const std::string koniec = c.input.compare(k, 2, "\r\n") == 0 ? "\r\n" : c.input.substr(k, 1);
        // An input without a final line end, as NB0's, gets CR LF before the trailing blanks so
        // they do not join its last record.
        const bool zKoncem = c.input.back() == '\n' || c.input.back() == '\r';
        // Blank and whitespace lines go after the last record, after the first, and before all.
        const struct
        {
            const char* gdzie;
            std::string wejscie;
        } cases[] = {
            {"trailing", c.input + (zKoncem ? "" : "\r\n") + "\r\n \t \r\n\n"},
            {"inner",
             c.input.substr(0, k + koniec.size()) + "   " + koniec + koniec + c.input.substr(k + koniec.size())},
            {"leading", "\r\n\t\r\n" + c.input},
        };
        for (const auto& p : cases)
            EXPECT_EQ(konwertuj(c, p.wejscie), bez) << p.gdzie;
    }
}

// The header's sort code is the first good one of the records, though
// records without one may come first: their lines stand behind the header
// all the same, in their order, however many wait for it; with no good sort
// code at all the field stays empty.
TEST_F(WbudowanyPrzebieg, HeaderSortCodeFromTheFirstRecordThatHasOne)
{
    // A valid NRB whose sort code 18700001 fails its own check digit.
    const std::string bezKodu = "85187000010000000000000001";
    // przed records with the failing sort code come first; zKodem then adds one record debiting
    // WN, whose sort code is good.
    const struct
    {
        const char* name;
        int przed; // records before the one with a good sort code
        bool zKodem;
        const char* kod;
    } cases[] = {
        {"FirstRecord", 0, true, "18700006"},
        {"AfterOne", 1, true, "18700006"},
        {"AfterMoreThanWaitsInMemory", 30000, true, "18700006"},
        {"Never", 3, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string we;
        // Amounts run 1,00 to 9,00 and titles t0, t1 and on, so each order can be found by its
        // title.
        for (int i = 0; i < c.przed; ++i)
            we += "1;" + bezKodu + ";" + MA + ";Jan;Radom;;;" + std::to_string(1 + i % 9) + ",00;;t" + std::to_string(i)
                + "\r\n";
        if (c.zKodem)
            we += "1;" + WN + ";" + MA + ";Ewa;Radom;;;5,00;;ostatni\r\n";
        const QString out = dir.filePath(QStringLiteral("o.txt"));
        const auto w = KonwertujPlikWbudowany(plik(we), out, ustawienia(fASCII));
        // Records with no good sort code are still written: the file exists in every case.
        ASSERT_EQ(w.plikWyjsciowy, out) << w.blad;
        const std::string wgs = readBytes(out.toStdString());
        const int zlecen = c.przed + (c.zKodem ? 1 : 0);
        // Never expects an empty sort code, which leaves "1.0::" in the header.
        EXPECT_EQ(wgs.substr(0, wgs.find("\r\n")),
                  std::string(":QVTX:1.0:") + c.kod + ":20260305:1030:wirgos.exe:2.37:");
        const RaportPliku r = RaportQVTX(wgs, out);
        EXPECT_TRUE(r.formatPoprawny);
        EXPECT_EQ(r.podpis, WariantPodpisu::Zwykly);
        EXPECT_TRUE(r.zgodnaIlosc);
        EXPECT_TRUE(r.zgodnaSuma);
        // Every order's lines in the input's order: each title once, in turn.
        size_t poz = 0;
        // Checks every 997th title rather than all 30000, each found after the one before, so
        // their order is kept.
        for (int i = 0; i < c.przed; i += 997) {
            const size_t t = wgs.find(":TOt" + std::to_string(i) + ":", poz);
            ASSERT_NE(t, std::string::npos) << i;
            poz = t;
        }
        if (c.zKodem) {
            EXPECT_NE(wgs.find(":TOostatni:", poz), std::string::npos);
        }
        // Two lines per order plus header, trailer and signature line, each ended by LF.
        EXPECT_EQ(std::count(wgs.begin(), wgs.end(), '\n'), 2 * zlecen + 3);
        // Input, bank file and report only: no temporary file is left, however many records
        // waited.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // input, output, report
    }
}

// Signs and letters that ISO-8859-2 has at another place or not at all
// (Windows-1250 typographic quotes, dashes, the euro, Czech and German
// letters at 0x80-0x9F of Windows-1250 or CP852, control codes in an
// ISO-8859-2 file) reach the bank as its own letter, a plain sign or a
// blank, cleaned and trimmed as any text: never a byte 0x80-0x9F. The
// payer of the template window likewise. A typographic quote inside a
// quoted field ends nothing, in UTF-8 too. Expected bytes worked out by hand.
TEST_F(WbudowanyPrzebieg, NoByteOfTheBanksControlRangeReachesItsFile)
{
    // Windows-1250: „Śląsk” – Šumava and Polna 1 • 2.
    const std::string platnik = ":NA\xA6l\xB1sk  - \xA9umava:ULPolna 1   2:PT00-950 Warszawa:";
    const std::string zwykly = "1;" + WN + ";" + MA + ";" + W("„Zgoda” Sp. j. – Šťastný") + ";" + W("Łódź") + ";"
        + W("Żółta 1…") + ";00-001;12,50;;" + W("Faktura ‚A’ – 5 €") + "\r\n";
    const std::string zus = "2;" + WN + ";" + ZUS + ";10,00;;" + W("ZUS – Oddział") + ";1234563218;P;85010112345;A;"
        + "201503;01;" + W("„Decyzja” 12/2015") + "\r\n";
    // Payer lines splice platnik, the cleaned template payer, because the loop below gives the
    // template a name and street with such signs.
    const std::vector<std::string> zwykleLinie = {
        "ID" + WN + ":SO593:KO1250" + platnik + "TOFaktura 'A' - 5:",
        "ID" + MA
            + ":SO43:KO1250:NAZgoda  Sp. j. - \xA9\xBB"
              "astn\xFD:UL\xAF\xF3\xB3ta 1:PT00-001 \xA3\xF3\x64\xBC:TOFaktura 'A' - 5:",
        "ID" + WN + ":SO840:KO1000" + platnik + "TOPrzelew ZUS:",
        "ID" + ZUS
            + ":SO340:KO1000:NAZUS - Oddzia\xB3:PT00-950 Warszawa:TOPrzelew ZUS:ZST:NAZUS - Oddzia\xB3:"
              "PT00-950 Warszawa:TDP:ND85010112345:NP1234563218:TWA:D1201503:D201:D3Decyzja  12/2015:",
    };
    // Em dashes in the name and title, expected as plain dashes.
    const std::string emDash = "1;" + WN + ";" + MA + ";" + W("Nowak—Kowalska") + ";" + W("Łódź")
        + ";Polna 1;00-001;12,50;;" + W("Czynsz — marzec") + "\r\n";
    const std::vector<std::string> emDashLinie = {
        "ID" + WN + ":SO593:KO1250" + platnik + "TOCzynsz - marzec:",
        "ID" + MA + ":SO43:KO1250:NANowak-Kowalska:ULPolna 1:PT00-001 \xA3\xF3\x64\xBC:TOCzynsz - marzec:",
    };
    // An NB0 record with typographic quotes inside its quoted title, name and street fields, ended
    // by CR LF.
    const std::string nb0Typograficzny = nb0({{3, WN},
                                              {4, MA},
                                              {5, "12,50"},
                                              {12, W("Zapłata „A”")},
                                              {53, W("„Krzak” – Šíp")},
                                              {54, W("Żółta 1…")},
                                              {55, W("00-001 Łódź")}})
        + "\r\n";
    const std::vector<std::string> nb0Linie = {
        "ID" + WN + ":SO593:KO1250" + platnik
            + "TOZap\xB3"
              "ata  A:",
        "ID" + MA
            + ":SO43:KO1250:NAKrzak  - \xA9\xEDp:UL\xAF\xF3\xB3ta 1:PT00-001 \xA3\xF3\x64\xBC:TOZap\xB3"
              "ata  A:",
    };
    // kodowanie answers every code-page question; 0 means none is chosen.
    const struct
    {
        const char* name;
        int format;
        int kodowanie;
        bool elixir;
        std::string input;
        std::vector<std::string> lines; // between the QVTX header and trailer; ELIXIR: all
        std::string separator = {}; // the ASCII format's, ";" when empty
    } cases[] = {
        {"AsciiWindows1250", fASCII, kWin1250, false, zwykly + zus, zwykleLinie},
        // No page chosen: the bytes read as Windows-1250, the program's own.
        {"AsciiNoPage", fASCII, 0, false, zwykly + zus, zwykleLinie},
        // ... its own letters too: ą and Ś at their ISO-8859-2 places, not
        // as š and a blank.
        {"AsciiNoPageWindows1250Letters",
         fASCII,
         0,
         false,
         "1;" + WN + ";" + MA + ";" + W("Wąska Ściana") + ";Radom;;;12,50;;" + W("Zaliczka ąś") + "\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik + "TOZaliczka \xB1\xB6:",
          "ID" + MA
              + ":SO43:KO1250:NAW\xB1ska \xA6"
                "ciana:PTRadom:TOZaliczka \xB1\xB6:"}},
        {"AsciiUtf8", fASCII, kUTF8, false, cp::cp1250ToUtf8(zwykly + zus), zwykleLinie},
        // An em dash, as an en dash, is a plain dash.
        {"AsciiWindows1250EmDash", fASCII, kWin1250, false, emDash, emDashLinie},
        {"AsciiUtf8EmDash", fASCII, kUTF8, false, cp::cp1250ToUtf8(emDash), emDashLinie},
        // Control codes where a Windows-1250 file was taken for ISO-8859-2.
        {"AsciiIso88592",
         fASCII,
         kISO88592,
         false,
         "1;" + WN + ";" + MA + ";Jan\x96Kowal\x85;\xA3\xF3\x64\xBC;Le\xB6na 5;00-001;12,50;;Czynsz\x84marzec\x94\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik + "TOCzynsz marzec:",
          "ID" + MA + ":SO43:KO1250:NAJan Kowal:ULLe\xB6na 5:PT00-001 \xA3\xF3\x64\xBC:TOCzynsz marzec:"}},
        // CP852: Ümit Öztürk, Łódź, Tőzsde 5, "Opłata ťŤ čéäô ś".
        {"AsciiCp852",
         fASCII,
         kCP852,
         false,
         "1;" + WN + ";" + MA
             + ";\x9Amit \x99zt\x81rk;\x9D\xA2\x64\xAB;T\x8Bzsde 5;00-001;12,50;;Op\x88"
               "ata \x9C\x9B \x9F\x82\x84\x93 \x98\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik
              + "TOOp\xB3"
                "ata \xBB\xAB \xE8\xE9\xE4\xF4 \xB6:",
          "ID" + MA
              + ":SO43:KO1250:NA\xDCmit \xD6zt\xFCrk:ULT\xF5zsde 5:PT00-001 \xA3\xF3\x64\xBC:TOOp\xB3"
                "ata \xBB\xAB \xE8\xE9\xE4\xF4 \xB6:"}},
        // CP852 letters of its upper half that the Polish swap does not know:
        // Dvořák Ýmir, Lázár, Polna 1, "Ľubomír ľ Čech".
        {"AsciiCp852LettersBeyondPolish",
         fASCII,
         kCP852,
         false,
         "1;" + WN + ";" + MA
             + ";Dvo\xFD\xA0k \xEDmir;L\xA0z\xA0r;Polna 1;00-001;12,50;;\x95ubom\xA1r \x96 \xAC"
               "ech\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik + "TO\xA5ubom\xEDr \xB5 \xC8\x65\x63h:",
          "ID" + MA
              + ":SO43:KO1250:NADvo\xF8\xE1k \xDDmir:ULPolna 1:PT00-001 L\xE1z\xE1r:TO\xA5ubom\xEDr \xB5 "
                "\xC8\x65\x63h:"}},
        // Windows-1250's Slovak letters at places ISO-8859-2 gives other ones.
        {"AsciiWindows1250LettersBeyondPolish",
         fASCII,
         kWin1250,
         false,
         "1;" + WN + ";" + MA + ";" + W("Ľubomír Dvořák") + ";" + W("Ľupča") + ";Polna 1;00-001;12,50;;" + W("Opłata ľ")
             + "\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik
              + "TOOp\xB3"
                "ata \xB5:",
          "ID" + MA
              + ":SO43:KO1250:NA\xA5ubom\xEDr Dvo\xF8\xE1k:ULPolna 1:PT00-001 \xA5up\xE8"
                "a:TOOp\xB3"
                "ata \xB5:"}},
        {"ElixirWindows1250",
         fELIXIR,
         kWin1250,
         true,
         "110,20260301,1250,18700006,0,\"" + WN + "\",\"" + MA + "\",\"\",\"" + W("„Krzak” – Šíp||Żółta 1…|00-001 Łódź")
             + "\",0,10501445,\"" + W("Faktura ‚A’|– 5 €||") + "\",\"\",\"\",\"51\",\"" + W("„REF”-1") + "\"\r\n",
         {"110,20260305,1250,18700006,0,\"" + WN + "\",\"" + MA
          + "\",\"\xA6l\xB1sk  - \xA9umava||Polna 1   2|00-950 Warszawa\",\"Krzak  - \xA9\xEDp||\xAF\xF3\xB3ta 1|"
            "00-001 \xA3\xF3\x64\xBC\",0,10501445,\"Faktura 'A'- 5|||\",\"\",\"\",\"51\",\"REF -1\""}},
        // Typographic quotes inside quoted fields end none of them.
        {"Nb0Windows1250", fNB0, kWin1250, false, nb0Typograficzny, nb0Linie},
        {"Nb0Utf8", fNB0, kUTF8, false, cp::cp1250ToUtf8(nb0Typograficzny), nb0Linie},
        {"ElixirUtf8",
         fELIXIR,
         kUTF8,
         true,
         cp::cp1250ToUtf8("110,20260301,1250,18700006,0,\"" + WN + "\",\"" + MA + "\",\"\",\""
                          + W("„Krzak” – Šíp||Żółta 1…|00-001 Łódź") + "\",0,10501445,\"" + W("Faktura ‚A’|– 5 €||")
                          + "\",\"\",\"\",\"51\",\"" + W("„REF”-1") + "\"\r\n"),
         {"110,20260305,1250,18700006,0,\"" + WN + "\",\"" + MA
          + "\",\"\xA6l\xB1sk  - \xA9umava||Polna 1   2|00-950 Warszawa\",\"Krzak  - \xA9\xEDp||\xAF\xF3\xB3ta 1|"
            "00-001 \xA3\xF3\x64\xBC\",0,10501445,\"Faktura 'A'- 5|||\",\"\",\"\",\"51\",\"REF -1\""}},
        // Signs of the page that ISO-8859-2 lacks, at places where it has
        // letters (Windows-1250's ® « » © ± ¶ µ ¦ ¬ ·, a non-breaking space):
        // blanks, never Ž Ť ť Š ą ś ľ Ś Ź ˇ.
        {"AsciiWindows1250SignsIsoLacks",
         fASCII,
         kWin1250,
         false,
         "1;" + WN + ";" + MA + ";" + W("Firma® «Dom» ©2024") + ";" + W("Łódź") + ";"
             + W("Polna\xC2\xA0"
                 "1")
             + ";00-001;12,50;;" + W("Rata ±5 ¶ µ ¦ ¬ · x") + "\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik + "TORata  5           x:",
          "ID" + MA + ":SO43:KO1250:NAFirma   Dom   2024:ULPolna 1:PT00-001 \xA3\xF3\x64\xBC:TORata  5           x:"}},
        // ... but one chosen as the ASCII format's separator still parts the
        // fields.
        {"AsciiWindows1250SeparatorIsoLacks",
         fASCII,
         kWin1250,
         false,
         W("1¦") + WN + W("¦") + MA + W("¦Firma ©¦Radom¦¦00-001¦12,50¦¦Czynsz ±5\r\n"),
         {"ID" + WN + ":SO593:KO1250" + platnik + "TOCzynsz  5:",
          "ID" + MA + ":SO43:KO1250:NAFirma:PT00-001 Radom:TOCzynsz  5:"},
         W("¦")},
        // CP852's « » │ ■ (bytes of Ž Ż ł ţ in ISO-8859-2): blanks.
        {"AsciiCp852SignsIsoLacks",
         fASCII,
         kCP852,
         false,
         "1;" + WN + ";" + MA
             + ";\xAE"
               "Dom\xAF \xB3"
               "box\xB3 \xFE;Radom;;00-001;12,50;;Op\x88"
               "ata \xAEx\xAF\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik
              + "TOOp\xB3"
                "ata  x:",
          "ID" + MA
              + ":SO43:KO1250:NADom   box:PT00-001 Radom:TOOp\xB3"
                "ata  x:"}},
        // A UNI social-insurance title is cut at byte 254 in any page, CP852
        // (where it is no letter) too.
        {"UniZusCp852",
         fUNI,
         kCP852,
         false,
         "1,20260305,18700006," + WN + ",10101023," + ZUS
             + ",,|1234563218\xFEP85010112345\xFES20150101\xFE|,100.00,PLN,|ZUS|,,,5,,,,312062\r\n",
         {"ID" + WN + ":SO840:KO10000" + platnik + "TOPrzelew ZUS:",
          "ID" + ZUS
              + ":SO340:KO10000:NAZUS:PT00-950 Warszawa:TOPrzelew ZUS:ZST:NAZUS:PT00-950 Warszawa:TDP:"
                "ND85010112345:NP1234563218:TWS:D1201501:D201:"}},
        // « » inside a quoted field end none of it and go as blanks.
        {"Nb0Windows1250Guillemets",
         fNB0,
         kWin1250,
         false,
         nb0({{3, WN}, {4, MA}, {5, "12,50"}, {12, W("Zapłata «A»")}, {53, W("«Krzak» ©")}, {55, W("00-001 Łódź")}})
             + "\r\n",
         {"ID" + WN + ":SO593:KO1250" + platnik
              + "TOZap\xB3"
                "ata  A:",
          "ID" + MA
              + ":SO43:KO1250:NAKrzak:PT00-001 \xA3\xF3\x64\xBC:TOZap\xB3"
                "ata  A:"}},
        // The XML reader gives Windows-1250, whatever the file's encoding.
        {"XmlUtf8",
         fXML,
         kUTF8,
         false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy><przelew><rach_obc>" + WN + "</rach_obc><rachunek>" + MA
             + "</rachunek><kwota>12.50</kwota><nazwa>„Śląsk” – Šíp</nazwa><tresc>Za towar…</tresc>"
             + "<bank>10501445</bank></przelew></przelewy>\n",
         {"ID" + WN + ":SO593:KO1250" + platnik + "TOZa towar:",
          "ID" + MA + ":SO43:KO1250:NA\xA6l\xB1sk  - \xA9\xEDp:TOZa towar:"}},
        // Windows-1250 signs of an XML text that ISO-8859-2 lacks: blanks.
        {"XmlSignsIsoLacks",
         fXML,
         kUTF8,
         false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy><przelew><rach_obc>" + WN + "</rach_obc><rachunek>" + MA
             + "</rachunek><kwota>12.50</kwota><nazwa>Firma® «Dom»</nazwa><tresc>Płatność ±5 © ®</tresc>"
             + "<bank>10501445</bank></przelew></przelewy>\n",
         {"ID" + WN + ":SO593:KO1250" + platnik
              + "TOP\xB3"
                "atno\xB6\xE6  5:",
          "ID" + MA
              + ":SO43:KO1250:NAFirma   Dom:TOP\xB3"
                "atno\xB6\xE6  5:"}},
        // What Windows-1250 lacks, as the text exports have it: the plain
        // letter, or a blank. "Søren Kierkegaard", "Płatność ñ 😀 x".
        {"XmlBeyondWindows1250",
         fXML,
         kUTF8,
         false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy><przelew><rach_obc>" + WN + "</rach_obc><rachunek>" + MA
             + "</rachunek><kwota>12.50</kwota><nazwa>S\xC3\xB8ren Kierkegaard</nazwa><tresc>P\xC5\x82"
               "atno\xC5\x9B\xC4\x87 \xC3\xB1 \xF0\x9F\x98\x80 x</tresc><bank>10501445</bank></przelew></przelewy>\n",
         {"ID" + WN + ":SO593:KO1250" + platnik
              + "TOP\xB3"
                "atno\xB6\xE6 n   x:",
          "ID" + MA
              + ":SO43:KO1250:NASoren Kierkegaard:TOP\xB3"
                "atno\xB6\xE6 n   x:"}},
    };
    // Each case converts once with the template payer also holding typographic signs. It then
    // compares the lines and scans the whole file for a byte 0x80-0x9F.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UstawieniaKonwersjiWbudowanej u = ustawienia(c.format);
        u.NA_WN = W("„Śląsk” – Šumava");
        u.UL_WN = W("Polna 1 • 2");
        u.plikElixir = c.elixir;
        u.Separator = c.separator;
        const int strona = c.kodowanie;
        u.WybierzKodowanie = [strona](const QString&) { return strona; };
        const QString out = dir.filePath(QStringLiteral("o.txt"));
        QFile::remove(out);
        const auto w = KonwertujPlikWbudowany(plik(c.input), out, u);
        // On failure, prints the error and the report; a case with no bank file skips its byte
        // checks.
        EXPECT_EQ(w.plikWyjsciowy, out) << w.blad << TekstLinii(linieRaportu(w));
        if (w.plikWyjsciowy != out)
            continue;
        const std::string bajty = readBytes(out.toStdString());
        // ELIXIR lines are compared whole, QVTX ones without header, trailer and signature.
        EXPECT_EQ(liniePliku(bajty, !c.elixir), c.lines);
        // Header, trailer and signature are scanned as well, not only the order lines.
        const auto c1 = std::find_if(bajty.begin(), bajty.end(), [](char b) {
            return static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F;
        });
        EXPECT_TRUE(c1 == bajty.end()) << "byte 0x80-0x9F at " << (c1 - bajty.begin());
    }
}

// A control code inside a name, street, town or title (NUL, 0x01, TAB, VT,
// FF, the DOS end of file, ESC, DEL; in XML and DBF also CR and LF) reaches
// the bank as a blank, in every format and page (the texts are ASCII, the
// same in each); at a text's end it goes with the blanks.
TEST_F(WbudowanyPrzebieg, ControlCodesInTextsBecomeBlanks)
{
    using namespace std::string_literals;
    // Expected payer line up to its title, with the plain template payer of ustawienia.
    const std::string platnik = "ID" + WN + ":SO593:KO1250" + WN_ISO;
    const std::vector<std::string> dbfWn = {"18700006", "PL57", "000000000000", "0001", ""};
    std::vector<std::string> dbfWiersz = {"1", "1"};
    dbfWiersz.insert(dbfWiersz.end(), dbfWn.begin(), dbfWn.end());
    // A DBF row whose title holds LF and CR and whose name holds TAB and VT, expected as blanks.
    dbfWiersz.insert(
        dbfWiersz.end(),
        {"10501445", "PL67", "100000000000", "0003", "", "Czynsz\nmarzec\r1", "12.50", "PLN", "Jan\tNowak\x0B", "1"});
    const struct
    {
        const char* name;
        int format;
        bool elixir;
        std::string input;
        std::vector<std::string> lines; // between the QVTX header and trailer; ELIXIR: all
    } cases[] = {
        {"Ascii",
         fASCII,
         false,
         "1;" + WN + ";" + MA
             + ";Jan\tKowal\x01ski\x1A;Radom\x0B;Polna\x0C"
               "5\x7F"
               "A;00-001;12,50;;Czynsz\x1B"s
             + '\0' + "marzec\x1B\r\n",
         {platnik + "TOCzynsz  marzec:",
          "ID" + MA + ":SO43:KO1250:NAJan Kowal ski:ULPolna 5 A:PT00-001 Radom:TOCzynsz  marzec:"}},
        {"Uni",
         fUNI,
         false,
         "1,20260305,18700006," + WN + ",10501445," + MA
             + ",,|Czynsz\tmarzec\x1A|,12.50,PLN,|Jan\x01Nowak|,,,1,,,,1\r\n",
         {platnik + "TOCzynsz marzec:", "ID" + MA + ":SO43:KO1250:NAJan Nowak:TOCzynsz marzec:"}},
        {"Nb0",
         fNB0,
         false,
         nb0({{3, WN},
              {4, MA},
              {5, "12,50"},
              {12, "Zap\tlata"},
              {53, "Krzak\x01 Sp."},
              {54,
               "Zolta\x0B"
               "1"},
              {55, "00-001 Radom\x1A"}})
             + "\r\n",
         {platnik + "TOZap lata:", "ID" + MA + ":SO43:KO1250:NAKrzak  Sp.:ULZolta 1:PT00-001 Radom:TOZap lata:"}},
        {"Elixir",
         fELIXIR,
         true,
         "110,20260301,1250,18700006,0,\"" + WN + "\",\"" + MA
             + "\",\"\",\"Jan\tKowal|\x01|Polna\x0B"
               "1|00-001 Radom\",0,"
             + "10501445,\"Faktura\x1B"
               "A|\x7F||\",\"\",\"\",\"51\",\"REF\x0C"
               "1\"\r\n",
         {"110,20260305,1250,18700006,0,\"" + WN + "\",\"" + MA
          + "\",\"Firma \xA6l\xB1sk||Polna 1|00-950 Warszawa\",\"Jan Kowal||Polna 1|00-001 Radom\",0,10501445,"
            "\"Faktura A|||\",\"\",\"\",\"51\",\"REF 1\""}},
        {"Dbf",
         fDBF,
         false,
         dbfBytes(dbfPrzelewy({{' ', dbfWiersz}})),
         {platnik + "TOCzynsz marzec 1:", "ID" + MA + ":SO43:KO1250:NAJan Nowak:TOCzynsz marzec 1:"}},
        {"Xml",
         fXML,
         false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<przelewy><przelew><rach_obc>" + WN + "</rach_obc><rachunek>" + MA
             + "</rachunek><kwota>12.50</kwota><nazwa>Jan&#9;Nowak&#13;&#10;Sp.</nazwa><tresc>Za\ttowar\nmarzec</tresc>"
               "<bank>10501445</bank></przelew></przelewy>\n",
         {platnik + "TOZa towar marzec:", "ID" + MA + ":SO43:KO1250:NAJan Nowak  Sp.:TOZa towar marzec:"}},
    };
    // Every case is run with pages 0 to 4, since these ASCII texts read the same in each.
    for (const auto& c : cases) {
        for (const int strona : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(strona));
            // A bare FormatCase carries only format and the ELIXIR flag, so the ASCII case uses
            // the default separator.
            FormatCase f;
            f.format = c.format;
            f.elixir = c.elixir;
            const auto wynik = konwertuj(f, c.input, strona);
            // The report text is printed on failure to show why a record was refused.
            EXPECT_EQ(liniePliku(wynik[0], !c.elixir), c.lines) << wynik[2];
        }
    }
}

// A run long enough that its report and bank file are passed on in many
// large pieces: every line is there once, in the records' order.
TEST_F(WbudowanyPrzebieg, LongRunKeepsEveryLineInOrder)
{
    std::string we;
    std::vector<std::string> raport, linie;
    // Every third record has the unknown type code X and gets a report line. The others carry
    // amount i,00, written as KO i00, and a numbered title.
    for (int i = 1; i <= 6000; ++i) {
        if (i % 3 == 0) {
            we += "X;" + WN + ";" + MA + ";Jan;Radom;;;1,00;;x\r\n";
            raport.push_back(std::to_string(i) + W(": - nieprawidłowy lub nieobsługiwany kod typu operacji"));
        } else {
            const std::string t = "Czynsz " + std::to_string(i);
            we += "1;" + WN + ";" + MA + ";Jan Nowak;Radom;;;" + std::to_string(i) + ",00;;" + t + "\r\n";
            linie.push_back("ID" + WN + ":SO593:KO" + std::to_string(i) + "00" + WN_ISO + "TO" + t + ":");
            linie.push_back("ID" + MA + ":SO43:KO" + std::to_string(i) + "00:NAJan Nowak:PTRadom:TO" + t + ":");
        }
    }
    const QString out = dir.filePath(QStringLiteral("o.txt"));
    const auto w = KonwertujPlikWbudowany(plik(we), out, ustawienia(fASCII));
    ASSERT_EQ(w.plikWyjsciowy, out) << w.blad;
    const std::vector<std::string> r = linieRaportu(w);
    // Three opening lines, one per refused record, and the main file's four-line block: 3 + 2000 +
    // 4.
    ASSERT_EQ(r.size(), 3 + raport.size() + 4);
    // All 6000 records count as read, refused ones included.
    EXPECT_EQ(r[2], W("ilość przelewów: 6000"));
    EXPECT_EQ(std::vector<std::string>(r.begin() + 3, r.end() - 4), raport);
    const std::string wgs = readBytes(out.toStdString());
    EXPECT_EQ(liniePliku(wgs, true), linie);
    const RaportPliku rp = RaportQVTX(wgs, out);
    EXPECT_EQ(rp.podpis, WariantPodpisu::Zwykly);
    EXPECT_TRUE(rp.zgodnaIlosc && rp.zgodnaSuma);
}

// Amounts as a whole conversion takes them: the usual ones (digits, a
// comma or point and two decimals) as the amount rules read every other.
TEST_F(WbudowanyPrzebieg, AmountsOfRecordsInTheBankFileAndReport)
{
    // Each text goes into one ASCII record. ko is the amount expected on both order lines, and
    // report is the report line expected for it, numbered by its place in the list plus 1.
    const struct
    {
        const char* text;
        const char* ko; // the bank file's amount, nullptr when refused
        const char* report; // the record's report line after its number, "" for none
    } cases[] = {
        {"12,50", "1250", ""},
        {"12.50", "1250", ""},
        {"000,50", "50", ""},
        {"0,07", "7", ""},
        {"9999999999999,99", "999999999999999", ""},
        {"1234567890123.45", "123456789012345", ""},
        {",50", "50", ""},
        {"12,500", "1250", ""},
        {"0,00", nullptr, ""},
        {"00.00", nullptr, ""},
        {"10000000000000,00", nullptr, ": - błędna kwota: 1E15"},
        {"12,5", nullptr, ": - błędna kwota: 12,5"},
        {"1.234,56", nullptr, ": - błędna kwota: 1.234,56"},
        {"12,5x", nullptr, ": - błędna kwota: 12,5x"},
        {"12,x5", nullptr, ": - błędna kwota: 12,x5"},
        {"1a,50", nullptr, ": - błędna kwota: 1a,50"},
        {"1:,50", nullptr, ": - błędna kwota: 1:,50"},
        {"12,5:", nullptr, ": - błędna kwota: 12,5:"},
        {"-1,50", nullptr, ": - błędna kwota: -1,50"},
    };
    std::string we;
    std::vector<std::string> linie, raport;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Titles t0, t1 and on tie each order line to its case.
        const std::string t = "t" + std::to_string(i);
        we += "1;" + WN + ";" + MA + ";Jan;Radom;;;" + c.text + ";;" + t + "\r\n";
        if (c.ko) {
            linie.push_back("ID" + WN + ":SO593:KO" + c.ko + WN_ISO + "TO" + t + ":");
            linie.push_back("ID" + MA + ":SO43:KO" + c.ko + ":NAJan:PTRadom:TO" + t + ":");
        }
        // Zero amounts are refused without a line, so only cases with text add one.
        if (*c.report)
            raport.push_back(std::to_string(i + 1) + W(c.report));
    }
    const QString out = dir.filePath(QStringLiteral("o.txt"));
    const auto w = KonwertujPlikWbudowany(plik(we), out, ustawienia(fASCII));
    ASSERT_EQ(w.plikWyjsciowy, out) << w.blad;
    const std::string wgs = readBytes(out.toStdString());
    EXPECT_EQ(liniePliku(wgs, true), linie);
    const std::vector<std::string> r = linieRaportu(w);
    ASSERT_GE(r.size(), 3u);
    // Compares at most as many lines as the report has after its opening three, so a short report
    // fails the check instead of reading past its end.
    EXPECT_EQ(std::vector<std::string>(r.begin() + 3, r.begin() + 3 + long(std::min(raport.size(), r.size() - 3))),
              raport);
}

// A file holding only a tax-office record writes the ".us" file and no main file, and returns no
// main file name.
TEST_F(WbudowanyPrzebieg, TaxOnlyGivesNoMainFile)
{
    const QString in = plik("3;" + WN + ";" + MA2 + ";US;Radom;;;7,05;;x;N;1234563218;26;M;03;VAT-7;VAT\r\n");
    const QString out = dir.filePath(QStringLiteral("o.txt"));
    const auto w = KonwertujPlikWbudowany(in, out, ustawienia(fASCII));
    EXPECT_TRUE(w.plikWyjsciowy.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(w.plikUS, out + QStringLiteral(".us"));
    EXPECT_EQ(readBytes((out + QStringLiteral(".us")).toStdString()).substr(0, 8), ":US:1.0:");
}

// Input the XML or DBF reader cannot take ends the run. The error text starts with the expected
// message, the report's first line is the failure line naming the input, and no bank file is
// written.
TEST_F(WbudowanyPrzebieg, ReaderErrorWritesNothing)
{
    const QString out = dir.filePath(QStringLiteral("o.txt"));
    const struct
    {
        int format;
        std::string input;
        std::string box;
    } cases[] = {
        {fXML, "<przelewy><przelew>",
         "B\xB3\xB9"
         "d podczas wczytywania pliku XML"},
        {fXML, "<Przelewy/>",
         "B\xB3\xB9"
         "d - brak operacji w pliku XML albo niepoprawna struktura pliku"},
        // UTF-8 with its mark, declared ISO-8859-2: read by the declaration
        // it would be signed with every Polish letter garbled.
        {fXML,
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<przelewy><przelew><rach_obc>" + WN
             + "</rach_obc><rachunek>" + MA
             + "</rachunek><kwota>12.50</kwota><nazwa>\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 S.A.</nazwa>"
               "<tresc>Za towar</tresc><bank>10501445</bank></przelew></przelewy>\n",
         W("Błąd podczas wczytywania pliku XML\n\nPoczątek pliku XML wskazuje kodowanie UTF-8 (BOM), a deklaracja "
           "pliku podaje kodowanie ISO-8859-2.")},
        {fDBF, "not a table",
         "B\xB3\xB9"
         "d podczas otwierania pliku DBF\n\nOryginalny komunikat:\nCannot open DBF file"},
    };
    for (const auto& c : cases) {
        const QString in = plik(c.input);
        const auto w = KonwertujPlikWbudowany(in, out, ustawienia(c.format));
        // Only the message's start is compared; the rest may carry more detail.
        EXPECT_EQ(w.blad.substr(0, c.box.size()), c.box);
        ASSERT_FALSE(linieRaportu(w).empty());
        EXPECT_EQ(linieRaportu(w).front(), W("Błąd - nie można przekonwertować pliku: ") + in.toStdString());
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(WbudowanyPrzebieg, ZusDetailsAreCheckedInOrder)
{
    // One social-insurance record failing every detail test it can.
    const QString in = plik("2;" + WN + ";" + ZUS + ";10,00;;ZUS;1234563219;P;8501011234;M;199713;50;X1\r\n" + "2;" + WN
                            + ";" + ZUS + ";10,00;;ZUS;;R;;E;;01;D\r\n" + //
                            "2;" + WN + ";" + ZUS + ";10,00;;ZUS;;Q;1;A;203001;02;\r\n");
    const auto w = KonwertujPlikWbudowany(in, dir.filePath(QStringLiteral("o.txt")), ustawienia(fASCII));
    // Within a record the lines follow the order the checks run: declaration year and month, the
    // decision field, declaration number, NIP, PESEL. Record 3, of payment type A, is held to a
    // different list of declaration numbers than record 1, of type M.
    const std::vector<std::string> want = {
        W("1: - błędny rok w deklaracji: 199713"),
        W("1: - błędny miesiąc w deklaracji: 199713"),
        W("1: - wypełnione pole nr decyzji/umowy/tytułu wyk. dla typu wpł. S lub M: X1"),
        W("1: - błędny numer deklaracji - oczekiwana wartość z zakresu 01-49 lub 51-89: 50"),
        W("1: - błędny NIP: 1234563219"),
        W("1: - błędny PESEL: 8501011234"),
        W("2: - brak numeru REGON"),
        W("3: - brak numeru decyzji/umowy/tytułu wykonawczego"),
        W("3: - błędny numer deklaracji - oczekiwana wartość: 01,40,51,70 lub 80: 02"),
        W("3: - błędny typ dokumentu: Q"),
    };
    const std::vector<std::string> raport = linieRaportu(w);
    ASSERT_GE(raport.size(), 3u + want.size());
    // Only the lines right after the three opening ones, as many as want holds, are compared.
    EXPECT_EQ(std::vector<std::string>(raport.begin() + 3, raport.begin() + 3 + long(want.size())), want);
}

// A value a report line quotes is shown with the letters of the file, in the
// report's Windows-1250, whatever page the file was read in: not the bank's
// ISO-8859-2 bytes (Ś as ¦, ą as ±), and not garbled by the page.
TEST_F(WbudowanyPrzebieg, ValuesQuotedInTheReportKeepTheirLetters)
{
    // One text, each record ended by CR LF, encoded below in four pages; each record makes a
    // report line quote a value with Polish letters.
    const QString tekst = QString::fromUtf8("2;%1;%2;10,00;;ZUS;;Ź;1;S;201503;01;Decyzja Śląsk\r\n"
                                            "1;%1;%3;Jan;Łódź;;Łódź;12,5ą;;Czynsz\r\n"
                                            "1;%1;%4;Jan;Radom;;;1,00;;Czynsz\r\n")
                              .arg(QString::fromStdString(WN), QString::fromStdString(ZUS), QString::fromStdString(MA),
                                   QString::fromUtf8("6710501445ą000000000000003"));
    const std::vector<std::string> want = {
        W("1: - wypełnione pole nr decyzji/umowy/tytułu wyk. dla typu wpł. S lub M: Decyzja Śląsk"),
        W("1: - błędny typ dokumentu: Ź"),
        W("2: - błędna kwota: 12,5ą"),
        W("2: - błędna struktura kodu pocztowego: \"Łódź\""),
        W("3:\"6710501445ą000000000000003\" - błędny rachunek lub rachunek niezgodny ze standardem NRB"),
    };
    const struct
    {
        int strona;
        std::string bajty;
    } strony[] = {
        {kISO88592, cp::fromUnicode(tekst, cp::Page::Iso88592)},
        {kWin1250, cp::fromUnicode(tekst, cp::Page::Cp1250)},
        {kCP852, cp::fromUnicode(tekst, cp::Page::Cp852)},
        {kUTF8, tekst.toUtf8().toStdString()},
    };
    // The same expected report lines hold for every page the file is read in.
    for (const auto& s : strony) {
        UstawieniaKonwersjiWbudowanej u = ustawienia(fASCII);
        u.WybierzKodowanie = [&](const QString&) { return s.strona; };
        const auto w = KonwertujPlikWbudowany(plik(s.bajty), dir.filePath(QStringLiteral("o.txt")), u);
        const std::vector<std::string> raport = linieRaportu(w);
        ASSERT_GE(raport.size(), 3u + want.size()) << s.strona;
        EXPECT_EQ(std::vector<std::string>(raport.begin() + 3, raport.begin() + 3 + long(want.size())), want)
            << s.strona;
    }
}

// A directory standing where the ".us" file should go makes the tax-office file unwritable. The
// run must fail and name no output, leaving the existing main file's bytes as they were even
// though its order was good.
TEST_F(WbudowanyPrzebieg, TaxFileThatCannotBeWrittenLeavesTheOldMainFile)
{
    const QString in = plik("1;" + WN + ";" + MA + ";Jan;Radom;;;1,00;;t\r\n" + "3;" + WN + ";" + MA2
                            + ";US;Radom;;;7,05;;x;N;1234563218;26;M;03;VAT-7;VAT\r\n");
    const QString out = dir.filePath(QStringLiteral("o.txt"));
    // An existing main file whose content must survive the failed run.
    writeBytes(out.toStdString(), "stary plik");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("o.txt.us")));
    const auto w = KonwertujPlikWbudowany(in, out, ustawienia(fASCII));
    // 25 bytes: the Windows-1250 message, one byte per letter, and its newline.
    EXPECT_EQ(w.blad.substr(0, 25), W("Nie można zapisać pliku:\n"));
    EXPECT_EQ(readBytes(out.toStdString()), "stary plik");
    EXPECT_TRUE(w.plikWyjsciowy.isEmpty());
    EXPECT_TRUE(w.plikUS.isEmpty());
    // The report still ends with the failure line naming the input.
    EXPECT_EQ(linieRaportu(w).back(), W("Błąd - nie można przekonwertować pliku: ") + in.toStdString());
}

} // namespace
