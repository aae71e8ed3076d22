// The whole export build: files compared byte for byte with lines worked out
// by hand (ISO-8859-2), signatures checked with md5sum over the written file.
#include "bankfiles/export_build.h"
#include "bankfiles/md5.h"
#include "core/app_state.h"
#include "export_fixture.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The payer block shared by the debit lines, taken from the export fixture.
const std::string kPlatnik = efx::kPlatnikIso;
// The own account as it opens each debit line: "ID" and the 26 digits.
const std::string kWlasny = "ID46990100011234567890123456";
// The header that every QVTX file here starts with. It holds digits 3 to 10 of the first own
// account and the date and time of efx::chwila().
const std::string kHeader = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:";
const std::string kTytul1 = "TOFaktura FV/12/2015  cz\xEA\xB6"
                            "ci zamienne:";
const std::string kNazwa1 = "NAHurtownia Ogrodnicza Ziele\xF1 Sp\xF3\xB3ka Cywilna Nowak i W\xB1s:";
const std::string kUznanie1
    = "ID35987000440000123456789012:SO43:KO1234:ELT:" + kNazwa1 + "ULul. Kwiatowa 3/5:PT30-001 Krak\xF3w:" + kTytul1;
const std::string kUznanie2 = "ID56987000440000987654321098:SO60:KO66:ELT:NAKowalski Jan:ULul. Polna 1:"
                              "PT31-100 Krak\xF3w:TOWynagrodzenie za marzec 2015:";
const std::string kZus = "NAZak\xB3"
                         "ad Ubezpiecze\xF1 Spo\xB3"
                         "ecznych:";
// The ZUS credit repeats the recipient name and town after "ZST:", then the declaration codes.
// kZus already ends with its colon.
const std::string kUznanie3 = "ID83101010230000261395100000:SO340:KO150000:ELT:" + kZus
    + "PTWarszawa:TOPrzelew na ZUS:ZST:" + kZus + "PTWarszawa:TDR:ND123456785:NP1234563218:TWS:D1201503:D201:";

// The file is read back as raw bytes, so a CRLF or an ISO-8859-2 byte is compared exactly as
// written.
std::string readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "cannot read the written file";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Every line ends in CRLF, including the last, which is how the written files end.
std::string joinCrlf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// md5sum of a shell pipeline's output over `path`, upper-cased.
std::string md5sumOf(const QString& script, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), script + QStringLiteral(" | md5sum"), QStringLiteral("sh"), path});
    EXPECT_TRUE(p.waitForFinished(30000));
    // md5sum prints lowercase hex then the name. The first 32 characters are upper-cased to match
    // wynik.md5.
    std::string out = p.readAllStandardOutput().left(32).toUpper().toStdString();
    EXPECT_EQ(out.size(), 32u);
    return out;
}

// The signature of a QVTX file by the plain rule: everything but the last line.
std::string peerPlain(const QString& path)
{
    // head -n -1 drops the final signature line, so the hash covers the header and the booking
    // lines with their CRLFs.
    return md5sumOf(QStringLiteral("head -n -1 \"$1\""), path);
}

class ExportFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Passing -1 here keeps a failure set by one test from reaching the next test's write.
    void TearDown() override { atomicfile::failAfterForTests(-1); }

    // Builds, writes and returns the written bytes.
    std::string buildAndWrite(const std::vector<TRachunekWlasny>& acc, const std::vector<TPrzelew>& orders,
                              const ParametryEksportu& p, bool plikUS = false)
    {
        // The file name comes from the same fixed moment as the build, so the file written is the
        // one the later asserts read.
        wynik = BudujEksport(acc, orders, p, plikUS, efx::chwila());
        EXPECT_EQ(wynik.stan, StanEksportu::Gotowy);
        path = SciezkaPlikuEksportu(dir.path(), QString::fromLatin1(ProponowanaNazwaPliku(efx::chwila()).c_str()));
        QString error;
        EXPECT_TRUE(ZapiszPlikEksportu(path, wynik.linie, &error)) << error.toStdString();
        return readFile(path);
    }

    QTemporaryDir dir;
    QString path;
    WynikEksportu wynik;
};

TEST_F(ExportFile, CollectiveQvtxHasCollectiveDebitThenCreditsThenSocialInsurancePair)
{
    // efx::zlecenia() yields the three orders numbered 11, 12 and 13 here, and BudujEksport
    // receives a tax order too but does not write it in an ordinary file.
    const std::string bytes = buildAndWrite({efx::rachunek()}, efx::zlecenia(), efx::parametry());

    const std::vector<std::string> expected = {
        kHeader,
        kWlasny + ":SO593:KO1300:ELT:" + kPlatnik
            + "TORachunek bie\xBF\xB1"
              "cy:RFZLEC/2015/03:",
        kUznanie1,
        kUznanie2,
        kWlasny + ":SO840:KO150000:ELT:" + kPlatnik + "TOPrzelew na ZUS:",
        kUznanie3,
        ":5:302600:",
    };
    const std::string body = joinCrlf(expected);
    // The file must be exactly the expected lines plus 34 bytes: a 32-character signature and its
    // CRLF.
    ASSERT_EQ(bytes.size(), body.size() + 34);
    EXPECT_EQ(bytes.substr(0, body.size()), body);
    EXPECT_EQ(bytes.substr(body.size()), wynik.md5 + "\r\n");
    EXPECT_EQ(wynik.md5, peerPlain(path));

    // The trailer ":5:302600:" counts the five booking lines. It sums their amounts: debit 1300 +
    // 1234 + 66 + ZUS debit 150000 + 150000 = 302600. The groszy total of the orders alone is 1234
    // + 66 + 150000 = 151300.
    EXPECT_EQ(wynik.liczbaLinii, 5);
    EXPECT_EQ(wynik.sumaGroszy, 151300);
    EXPECT_EQ(wynik.zapisaneZlecenia, (std::vector<int64_t>{11, 12, 13}));
    EXPECT_EQ(wynik.niezgodneNRB, 0);
    EXPECT_EQ(wynik.limitLinii, 3000);
}

TEST_F(ExportFile, PairsWithParametersCarryOrderReferenceAndAccountParameter)
{
    ParametryEksportu p = efx::parametry();
    p.ParamiWNMA = true;
    p.OpcjaPA = true;
    TRachunekWlasny acc = efx::rachunek();
    acc.PA = "G1";
    std::vector<TPrzelew> orders = {efx::przelew(), efx::wynagrodzenie(), efx::zus()};
    orders[0].PA = "P1";
    orders[0].RF = "FV:12"; // cleaned like every value
    orders[2].PA = "Z9";

    // In pairs mode each order gets its own debit before its credit. Six booking lines still sum
    // to 302600, and the colon in "FV:12" becomes a blank.
    const std::string bytes = buildAndWrite({acc}, orders, p);
    const std::string debit = kWlasny + ":PAG1:SO593:KO";
    const std::vector<std::string> expected = {
        kHeader,
        debit + "1234:ELT:" + kPlatnik + kTytul1 + "RFFV 12:",
        "ID35987000440000123456789012:PAP1:SO43:KO1234:ELT:" + kNazwa1
            + "ULul. Kwiatowa 3/5:PT30-001 Krak\xF3w:" + kTytul1,
        debit + "66:ELT:" + kPlatnik + "TOWynagrodzenie za marzec 2015:",
        kUznanie2,
        kWlasny + ":PAG1:SO840:KO150000:ELT:" + kPlatnik + "TOPrzelew na ZUS:",
        "ID83101010230000261395100000:SO340:KO150000:ELT:" + kZus + "PTWarszawa:TOPrzelew na ZUS:PAZ9:ZST:" + kZus
            + "PTWarszawa:TDR:ND123456785:NP1234563218:TWS:D1201503:D201:",
        ":6:302600:",
    };
    const std::string body = joinCrlf(expected);
    EXPECT_EQ(bytes, body + peerPlain(path) + "\r\n");
    EXPECT_EQ(wynik.sumaGroszy, 151300);
}

TEST_F(ExportFile, TaxOfficeFileHoldsOnlyTaxOrdersInPairs)
{
    // With plikUS only the tax order is written: a "US" header, one debit and credit pair, and
    // ":2:50100:" as 25050 twice.
    const std::string bytes = buildAndWrite({efx::rachunek()}, efx::zlecenia(), efx::parametry(), true);
    const std::string urzad = "Urz\xB1"
                              "d Skarbowy Krak\xF3w-Podg\xF3rze";
    const std::vector<std::string> expected = {
        ":US:1.0:99010001:20150312:1403:wirgo.exe:2.37:",
        kWlasny + ":SO842:KO25050:ELT:" + kPlatnik + "TOPIT-4R za 2014:RFUS/1:",
        "ID29101000712223000000000000:SO342:KO25050:ELT:NA" + urzad + ":ULul. Wadowicka 10:PT30-415 Krak\xF3w:"
            + "TOPIT-4R za 2014:NA" + urzad + ":PT30-415 Krak\xF3w:TDN:ND6792694219:OK14R:SYPIT4R:",
        ":2:50100:",
    };
    EXPECT_EQ(bytes, joinCrlf(expected) + peerPlain(path) + "\r\n");
    EXPECT_EQ(wynik.zapisaneZlecenia, (std::vector<int64_t>{14}));
}

TEST_F(ExportFile, VariantKvdSwapsTheOrderAndPayerCodes)
{
    ParametryEksportu p = efx::parametry();
    p.OpcjaKVD = true;
    // The collective debit takes SO43 and every credit takes SO593. The trailer sums 1300 + 1234 +
    // 66 = 2600 over three lines.
    const std::string bytes = buildAndWrite({efx::rachunek()}, {efx::przelew(), efx::wynagrodzenie()}, p);
    const std::vector<std::string> expected = {
        kHeader,
        kWlasny + ":SO43:KO1300:ELT:" + kPlatnik
            + "TORachunek bie\xBF\xB1"
              "cy:RFZLEC/2015/03:",
        "ID35987000440000123456789012:SO593:KO1234:ELT:" + kNazwa1 + "ULul. Kwiatowa 3/5:PT30-001 Krak\xF3w:" + kTytul1,
        "ID56987000440000987654321098:SO593:KO66:ELT:NAKowalski Jan:ULul. Polna 1:PT31-100 Krak\xF3w:"
        "TOWynagrodzenie za marzec 2015:",
        ":3:2600:",
    };
    EXPECT_EQ(bytes, joinCrlf(expected) + peerPlain(path) + "\r\n");
}

TEST_F(ExportFile, WithoutMd55TheDateTimeLineIsHashedButNotWritten)
{
    ParametryEksportu p = efx::parametry();
    p.md55 = false;
    const std::string bytes = buildAndWrite({efx::rachunek()}, efx::zlecenia(), p);
    // The date-time line "201503121403" from efx::chwila() never appears in the file.
    EXPECT_EQ(bytes.find("201503121403"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 34), wynik.md5 + "\r\n");
    // The hash covers the file without its last line, plus that unwritten date-time line. Plain
    // hashing must therefore give a different value.
    EXPECT_EQ(wynik.md5, md5sumOf(QStringLiteral("{ head -n -1 \"$1\"; printf '201503121403\\r\\n'; }"), path));
    EXPECT_NE(wynik.md5, peerPlain(path));
}

TEST_F(ExportFile, ElixirFileHoldsOneLinePerOrderAndNoSignature)
{
    ParametryEksportu p = efx::parametry();
    p.TypPliku = 1;
    // TypPliku 1 writes ELIXIR. There is no header, trailer or signature line, and wynik.md5 is a
    // hash of the whole file.
    const std::string bytes = buildAndWrite({efx::rachunek()}, efx::zlecenia(), p);
    const std::string payer = "\"\xA6lusarnia \xAC"
                              "d\xBC"
                              "b\xB3o Sp. z o.o.||ul. W\xB1ska 7|00-950 \xA3\xF3"
                              "d\xBC\"";
    const std::string head = ",20150312,";
    const std::string own = ",99010001,0,\"46990100011234567890123456\",";
    const std::string tail = ",\"\",\"\",51,\"ZLEC/2015/03\"";
    const std::vector<std::string> expected = {
        "110" + head + "1234" + own + "\"35987000440000123456789012\"," + payer
            + ",\"Hurtownia Ogrodnicza Ziele\xF1 Sp\xF3\xB3ka|Cywilna Nowak i W\xB1s|ul. Kwiatowa 3/5|30-001 "
              "Krak\xF3w\""
              ",0,98700044,\"Faktura FV/12/2015  cz\xEA\xB6"
              "ci zamienne|||\""
            + tail,
        "110" + head + "66" + own + "\"56987000440000987654321098\"," + payer
            + ",\"Kowalski Jan||ul. Polna 1|31-100 Krak\xF3w\",0,98700044,\"Wynagrodzenie za marzec 2015|||\"" + tail,
        "120" + head + "150000" + own + "\"83101010230000261395100000\"," + payer
            + ",\"Zak\xB3"
              "ad Ubezpiecze\xF1 Spo\xB3"
              "ecznych|||Warszawa\",0,10101023,\"1234563218|R123456785|S20150301|\""
            + tail,
    };
    EXPECT_EQ(bytes, joinCrlf(expected));
    EXPECT_EQ(wynik.md5, md5sumOf(QStringLiteral("cat \"$1\""), path));
    EXPECT_EQ(wynik.liczbaLinii, 3);
    // Three orders give three lines, and the ELIXIR limit is 5000 instead of QVTX's 3000.
    EXPECT_EQ(wynik.limitLinii, 5000);
}

TEST_F(ExportFile, ElixirReferenceIsTheOrdersOwnInPairsMode)
{
    ParametryEksportu p = efx::parametry();
    p.TypPliku = 1;
    p.ParamiWNMA = true;
    p.md55 = false;
    TPrzelew z = efx::wynagrodzenie();
    z.RF = "NASZA-REF-0123456789-0123456789-0123456789"; // longer than 35
    const std::string bytes = buildAndWrite({efx::rachunek()}, {z}, p);
    // In pairs mode the last field is the order's own reference cut to 35 characters: "NASZA-REF-"
    // is 10, the digit groups add 11 + 11, and "012" adds 3.
    EXPECT_TRUE(bytes.ends_with(",51,\"NASZA-REF-0123456789-0123456789-012\"\r\n")) << bytes;
    // With md55 off the hash again takes in the unwritten date-time line, here after the whole
    // ELIXIR file.
    EXPECT_EQ(wynik.md5, md5sumOf(QStringLiteral("{ cat \"$1\"; printf '201503121403\\r\\n'; }"), path));
}

TEST_F(ExportFile, AccountsInTheirOrderSkippingUnmarkedAccountsAndUnselectedOrders)
{
    TRachunekWlasny second = efx::rachunek();
    second.Nr_r = 2;
    second.Nr_rach = "61187000060000000000000123";
    second.Opis = "Drugi";
    second.RF = "";
    TRachunekWlasny off = efx::rachunek();
    off.Nr_r = 3;
    off.Zapis = "N";

    std::vector<TPrzelew> orders;
    TPrzelew onSecond = efx::zus(); // all of the account's orders are ZUS: no collective line
    onSecond.Nr = 21;
    onSecond.Nr_r = 2;
    orders.push_back(onSecond);
    TPrzelew onOff = efx::przelew();
    onOff.Nr = 31;
    onOff.Nr_r = 3;
    orders.push_back(onOff);
    TPrzelew notMarked = efx::przelew();
    notMarked.Nr = 15;
    notMarked.Zapis = "N";
    orders.push_back(notMarked);
    TPrzelew noTitle = efx::przelew();
    noTitle.Nr = 16;
    noTitle.TO.clear();
    orders.push_back(noTitle);
    TPrzelew noAccount = efx::przelew();
    noAccount.Nr = 17;
    noAccount.Nr_r.reset();
    orders.push_back(noAccount);
    orders.push_back(efx::wynagrodzenie());

    // Accounts come in the index order the caller gives: 2 before 1.
    const std::string bytes = buildAndWrite({second, off, efx::rachunek()}, orders, efx::parametry());
    const std::vector<std::string> expected = {
        ":QVTX:1.0:18700006:20150312:1403:wirgo.exe:2.37:",
        "ID61187000060000000000000123:SO840:KO150000:ELT:" + kPlatnik + "TOPrzelew na ZUS:",
        kUznanie3,
        kWlasny + ":SO593:KO66:ELT:" + kPlatnik
            + "TORachunek bie\xBF\xB1"
              "cy:RFZLEC/2015/03:",
        kUznanie2,
        ":4:300132:",
    };
    EXPECT_EQ(bytes, joinCrlf(expected) + peerPlain(path) + "\r\n");
    EXPECT_EQ(wynik.zapisaneZlecenia, (std::vector<int64_t>{21, 12}));
    ASSERT_EQ(wynik.bloki.size(), 2u);
    // indeksRachunku and indeks are positions in the vectors passed in: account 0 and account 2,
    // with off at 1 skipped, and order 5, the wynagrodzenie pushed last.
    EXPECT_EQ(wynik.bloki[0].indeksRachunku, 0u);
    EXPECT_EQ(wynik.bloki[0].sumaGroszy, 150000);
    EXPECT_EQ(wynik.bloki[1].indeksRachunku, 2u);
    EXPECT_EQ(wynik.bloki[1].zlecenia.at(0).indeks, 5u);
    EXPECT_EQ(wynik.bloki[1].zlecenia.at(0).referencja, "ZLEC/2015/03");
}

TEST(ExportBuild, NoSelectedOrderIsReportedAndNothingIsToBeDeleted)
{
    TPrzelew z = efx::przelew();
    z.Zapis = "N";
    // The only order is marked N, so nothing is built and no order number is returned.
    const WynikEksportu w = BudujEksport({efx::rachunek()}, {z}, efx::parametry(), false, efx::chwila());
    EXPECT_EQ(w.stan, StanEksportu::BrakOperacji);
    EXPECT_TRUE(w.zapisaneZlecenia.empty());
    EXPECT_EQ(w.sumaGroszy, 0);
}

TEST(ExportBuild, AmountBelowHalfAGroszIsAZeroTotal)
{
    TPrzelew z = efx::przelew();
    // 0,0049 zł rounds to 0 groszy, so the order counts as having no amount and the build reports
    // no operations.
    z.KO = efx::kwota("0,0049");
    const WynikEksportu w = BudujEksport({efx::rachunek()}, {z}, efx::parametry(), false, efx::chwila());
    EXPECT_EQ(w.stan, StanEksportu::BrakOperacji);
    EXPECT_TRUE(w.zapisaneZlecenia.empty());
}

TEST(ExportBuild, NrbWarningCountsOwnAndPayeeAccounts)
{
    TRachunekWlasny acc = efx::rachunek();
    acc.Nr_rach = "18700006-123456-360-1"; // old form
    TPrzelew bad = efx::przelew();
    bad.ID = "12345678901234567890123456"; // wrong check digits
    const WynikEksportu w = BudujEksport({acc}, {bad, efx::wynagrodzenie()}, efx::parametry(), false, efx::chwila());
    // The own account in the old form and the payee with wrong check digits each count once. The
    // wynagrodzenie accounts are valid.
    EXPECT_EQ(w.niezgodneNRB, 2);
    // Not a valid NRB, so the header takes its first eight digits.
    EXPECT_EQ(w.linie.at(0), ":QVTX:1.0:18700006:20150312:1403:wirgo.exe:2.37:");
    // The own account is written as given, dashes included, and the booking line is not rejected.
    EXPECT_EQ(w.linie.at(1).substr(0, 30), "ID18700006-123456-360-1:SO593:");
}

struct LimitRow
{
    const char* name;
    int typPliku;
    int orders;
    bool blokada;
    StanEksportu stan;
    int64_t lines;
};

class LineLimit : public ::testing::TestWithParam<LimitRow>
{
};

// Collective QVTX: n orders give n + 1 booking lines; ELIXIR one line each.
TEST_P(LineLimit, ExactlyTheLimitIsAllowed)
{
    const LimitRow& row = GetParam();
    ParametryEksportu p = efx::parametry();
    p.TypPliku = row.typPliku;
    p.BlokadaLimituLinii = row.blokada;
    // A collective QVTX of n orders gives n + 1 lines, so 2999 orders hit the 3000 limit exactly.
    // With the block off, 3001 lines still build.
    const WynikEksportu w = BudujEksport({efx::rachunek()}, efx::wieleZlecen(row.orders), p, false, efx::chwila());
    EXPECT_EQ(w.stan, row.stan);
    EXPECT_EQ(w.liczbaLinii, row.lines);
    // Over the limit, nothing counts as written and no signature is made. Otherwise every order is
    // reported as written.
    if (row.stan == StanEksportu::PrzekroczonyLimit) {
        EXPECT_TRUE(w.zapisaneZlecenia.empty());
        EXPECT_TRUE(w.md5.empty());
    } else {
        EXPECT_EQ(w.zapisaneZlecenia.size(), static_cast<size_t>(row.orders));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LineLimit,
                         ::testing::Values(LimitRow{"qvtx3000", 0, 2999, true, StanEksportu::Gotowy, 3000},
                                           LimitRow{"qvtx3001", 0, 3000, true, StanEksportu::PrzekroczonyLimit, 3001},
                                           LimitRow{"qvtx3001Unblocked", 0, 3000, false, StanEksportu::Gotowy, 3001},
                                           LimitRow{"elixir5000", 1, 5000, true, StanEksportu::Gotowy, 5000},
                                           LimitRow{"elixir5001", 1, 5001, true, StanEksportu::PrzekroczonyLimit,
                                                    5001}),
                         [](const auto& r) { return std::string(r.param.name); });

struct SelectionRow
{
    const char* name;
    void (*change)(TPrzelew&);
    bool ordinary;
    bool taxOffice;
};

class Selection : public ::testing::TestWithParam<SelectionRow>
{
};

TEST_P(Selection, FollowsTheFilterWithEmptyFieldsAsEmptyText)
{
    TPrzelew z = efx::przelew();
    GetParam().change(z);
    // The rows show that only the mark "N" excludes an order. Title, name, account and a positive
    // amount of at most 2147483644 zł must be present. Only SO 342 belongs in the tax file, and
    // then only there. A missing SO counts as ordinary.
    EXPECT_EQ(WybraneDoEksportu(z, false), GetParam().ordinary);
    EXPECT_EQ(WybraneDoEksportu(z, true), GetParam().taxOffice);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Selection,
    ::testing::Values(
        SelectionRow{"markedT", [](TPrzelew&) {}, true, false},
        SelectionRow{"noMark", [](TPrzelew& z) { z.Zapis.clear(); }, true, false},
        SelectionRow{"otherMark", [](TPrzelew& z) { z.Zapis = "X"; }, true, false},
        SelectionRow{"markedN", [](TPrzelew& z) { z.Zapis = "N"; }, false, false},
        SelectionRow{"noTitle", [](TPrzelew& z) { z.TO.clear(); }, false, false},
        SelectionRow{"noName", [](TPrzelew& z) { z.NA.clear(); }, false, false},
        SelectionRow{"noAccount", [](TPrzelew& z) { z.ID.clear(); }, false, false},
        SelectionRow{"noAmount", [](TPrzelew& z) { z.KO.reset(); }, false, false},
        SelectionRow{"zeroAmount", [](TPrzelew& z) { z.KO = Amount(); }, false, false},
        // Amounts only another tool can store never go out.
        SelectionRow{"largestAmount", [](TPrzelew& z) { z.KO = Amount::fromZloty(2147483644); }, true, false},
        SelectionRow{"amountAboveTheLargest",
                     [](TPrzelew& z) { z.KO = Amount::fromZloty(2147483644) + Amount::fromUnits(1); }, false, false},
        SelectionRow{"invalidAmount", [](TPrzelew& z) { z.KO = Amount::invalid(); }, false, false},
        SelectionRow{"negativeAmount", [](TPrzelew& z) { z.KO = Amount::fromGrosze(-500); }, false, false},
        SelectionRow{"noCode", [](TPrzelew& z) { z.SO.reset(); }, true, false},
        SelectionRow{"taxOffice", [](TPrzelew& z) { z.SO = 342; }, false, true},
        SelectionRow{"blankTitle", [](TPrzelew& z) { z.TO = " "; }, true, false}),
    [](const auto& r) { return std::string(r.param.name); });

struct SortCodeRow
{
    const char* name;
    std::vector<const char*> numbers;
    const char* expected;
};

class HeaderSortCode : public ::testing::TestWithParam<SortCodeRow>
{
};

TEST_P(HeaderSortCode, ComesFromTheFirstAccountThatIsNotBrak)
{
    std::vector<TRachunekWlasny> acc;
    for (const char* n : GetParam().numbers) {
        TRachunekWlasny r;
        r.Nr_rach = n;
        acc.push_back(r);
    }
    // The rows show that "brak" is skipped and an old-form number gives its first eight digits. A
    // valid NRB, spaces included, gives digits 3 to 10. When every account is "brak" the result is
    // empty.
    EXPECT_EQ(KodRozliczeniowyNaglowka(acc), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HeaderSortCode,
    ::testing::Values(SortCodeRow{"validNrb", {"46 9901 0001 1234 5678 9012 3456"}, "99010001"},
                      SortCodeRow{"brakSkipped", {"brak", "61187000060000000000000123"}, "18700006"},
                      SortCodeRow{"oldForm", {"10201026-123456-360-1", "46990100011234567890123456"}, "10201026"},
                      SortCodeRow{"emptyNumber", {"", "46990100011234567890123456"}, "18700006"},
                      SortCodeRow{"allBrak", {"brak", "brak"}, ""}),
    [](const auto& r) { return std::string(r.param.name); });

TEST(ExportBuild, ProposedFileNames)
{
    // The name is "A", then month and day, then "INT.", then hour, minutes and seconds with
    // leading zeros dropped: 09:05:03 becomes 90503 and 00:00:07 becomes 7.
    EXPECT_EQ(ProponowanaNazwaPliku(QDateTime(QDate(2015, 3, 7), QTime(9, 5, 3))), "A0307INT.90503");
    EXPECT_EQ(ProponowanaNazwaPliku(QDateTime(QDate(2016, 1, 1), QTime(0, 0, 7))), "A0101INT.7");
    EXPECT_EQ(ProponowanaNazwaPliku(QDateTime(QDate(2015, 12, 31), QTime(23, 59, 59))), "A1231INT.235959");
}

TEST(ExportBuild, PathJoinsFolderAndName)
{
    EXPECT_EQ(SciezkaPlikuEksportu(QStringLiteral("/home/u"), QStringLiteral("A.1")), QStringLiteral("/home/u/A.1"));
    // A folder's trailing slash is not doubled.
    EXPECT_EQ(SciezkaPlikuEksportu(QStringLiteral("/home/u/"), QStringLiteral("A.1")), QStringLiteral("/home/u/A.1"));
}

TEST(ExportBuild, SwitchesComeFromTheMainModule)
{
    // The global state is reset before and after the test, so the switches set here cannot reach
    // other tests.
    resetAppStateForTests();
    app().OpcjaKVD = true;
    app().OpcjaPA = true;
    app().OpcjaMR = false;
    app().BlokadaLimituLinii = false;
    ParametryEksportu p;
    UstawPrzelaczniki(p, app());
    EXPECT_TRUE(p.OpcjaKVD);
    EXPECT_TRUE(p.OpcjaPA);
    EXPECT_FALSE(p.OpcjaMR);
    EXPECT_FALSE(p.BlokadaLimituLinii);
    // OpcjaNUSP is left false, as the reset leaves it, which shows the switch is copied rather
    // than forced.
    EXPECT_FALSE(p.OpcjaNUSP);
    resetAppStateForTests();
}

TEST_F(ExportFile, FailedWriteLeavesTheOldFileAndNoPartialFile)
{
    path = dir.filePath(QStringLiteral("A0312INT.140327"));
    // The old file is put in place with the same atomic writer whose failure is injected next.
    ASSERT_TRUE(atomicfile::write(path, "old\r\n"));
    const WynikEksportu w = BudujEksport({efx::rachunek()}, efx::zlecenia(), efx::parametry(), false, efx::chwila());
    // The next write is made to fail after 100. A failed write must leave the old file as it was
    // and leave no extra file in the folder.
    atomicfile::failAfterForTests(100);
    QString error;
    EXPECT_FALSE(ZapiszPlikEksportu(path, w.linie, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("A0312INT.140327")});
}

TEST_F(ExportFile, FolderThatIsGoneCreatesNothing)
{
    const WynikEksportu w = BudujEksport({efx::rachunek()}, efx::zlecenia(), efx::parametry(), false, efx::chwila());
    const QString missing = SciezkaPlikuEksportu(dir.filePath(QStringLiteral("gone")), QStringLiteral("A.1"));
    // Writing into a folder that does not exist fails, and no file appears at the path.
    EXPECT_FALSE(ZapiszPlikEksportu(missing, w.linie));
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
