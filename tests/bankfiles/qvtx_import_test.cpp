// QVTX import: credit lines become order records, fields as the tags name
// them; the rows are posted in one transaction or not at all.
#include "bankfiles/qvtx_import.h"
#include "bankfiles/verifier.h"
#include "core/app_state.h"
#include "verifier_fixtures.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const std::string kHeader = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n";

// With nrR left unset, no row gets Nr_r (checked below). ZapiszImportTest passes 2, so every row
// it posts carries Nr_r 2.
ImportQVTX read(const std::string& bytes, std::optional<int> nrR = std::nullopt)
{
    return CzytajImportQVTX(bytes, nrR);
}

// The fixture holds three credit lines. Each row comes back with Zapis "T" and, because no nrR is
// given, no Nr_r. The third row is a social-insurance order with its ZS, TD, ND, NP and D-fields.
TEST(CzytajImportQVTX, CollectiveFileGivesItsCreditLines)
{
    const ImportQVTX w = read(fx::readFile(fx::data("verifier/A0312INT.140327")));
    ASSERT_TRUE(w.naglowekQVTX);
    EXPECT_TRUE(w.bledy.empty());
    ASSERT_EQ(w.przelewy.size(), 3u);

    const TPrzelew& a = w.przelewy[0];
    EXPECT_EQ(a.ID, "35987000440000123456789012");
    EXPECT_EQ(a.SO, 43);
    EXPECT_EQ(a.KO, Amount::fromGrosze(1234));
    EXPECT_EQ(a.NA, fx::w("Hurtownia Ogrodnicza Zieleń Spółka Cywilna Nowak i Wąs"));
    EXPECT_EQ(a.UL, "ul. Kwiatowa 3/5");
    EXPECT_EQ(a.PT, fx::w("30-001 Kraków"));
    EXPECT_EQ(a.TO, fx::w("Faktura FV/12/2015  części zamienne"));
    EXPECT_EQ(a.ZS, "");
    EXPECT_EQ(a.Zapis, "T") << "stored marked; the checks unmark an incomplete row";
    EXPECT_FALSE(a.Nr_r.has_value());

    const TPrzelew& b = w.przelewy[1];
    EXPECT_EQ(b.SO, 60);
    EXPECT_EQ(b.KO, Amount::fromGrosze(66));
    EXPECT_EQ(b.TO, "Wynagrodzenie za marzec 2015");

    const TPrzelew& z = w.przelewy[2];
    EXPECT_EQ(z.ID, "83101010230000261395100000");
    EXPECT_EQ(z.SO, 340);
    EXPECT_EQ(z.KO, Amount::fromZloty(1500));
    EXPECT_EQ(z.ZS, "T");
    EXPECT_EQ(z.TD, "R");
    EXPECT_EQ(z.ND, "123456785");
    EXPECT_EQ(z.NP, "1234563218");
    EXPECT_EQ(z.TW, "S");
    EXPECT_EQ(z.D1, "032015"); // written year first, stored month first
    EXPECT_EQ(z.D2, "01");
    EXPECT_EQ(z.D3, "");
    EXPECT_EQ(z.UL, "");
    EXPECT_EQ(z.PT, "Warszawa");
}

TEST(CzytajImportQVTX, PairsFileWithPolishLettersAndTheSecondNameOfASocialInsuranceLine)
{
    // CzytajPlikImportuQVTX reads from a path, returns false with a message in error on failure,
    // and stamps every row with the given Nr_r (7 here).
    ImportQVTX w;
    std::string error;
    ASSERT_TRUE(CzytajPlikImportuQVTX(fx::data("import/pary.qvtx"), 7, w, &error)) << error;
    ASSERT_TRUE(w.bledy.empty());
    ASSERT_EQ(w.przelewy.size(), 2u);
    const TPrzelew& a = w.przelewy[0];
    EXPECT_EQ(a.NA, fx::w("ĄŚŹąśź ĆĘŁŃÓŻ ćęłńóż"));
    EXPECT_EQ(a.UL, fx::w("ul. Wąska 7"));
    EXPECT_EQ(a.PT, fx::w("Łódź"));
    EXPECT_EQ(a.TO, fx::w("Za źdźbło"));
    EXPECT_EQ(a.KO, Amount::fromGrosze(5));
    EXPECT_EQ(a.RF, ""); // the debit line's reference is not carried over
    EXPECT_EQ(a.Nr_r, 7);
    const TPrzelew& z = w.przelewy[1];
    // The pairs file gives this line NA twice, and the row keeps the second one.
    EXPECT_EQ(z.NA, fx::w("ZUS Śląski")); // the later of two values
    EXPECT_EQ(z.PT, "40-000 Katowice");
    EXPECT_EQ(z.D3, "ABC/1");
    EXPECT_EQ(z.Nr_r, 7);
}

// Letters beyond the Polish ones come back to their Windows-1250 places from
// their ISO-8859-2 ones (Š Ž Ľ š ž ľ), and from a file written before, which
// held Windows-1250's own bytes 0x80-0x9F, as they were.
TEST(CzytajImportQVTX, LettersBeyondPolishFromTheBanksPageAndFromEarlierFiles)
{
    // Both lines must give the same NA and PT, whichever byte set wrote them.
    const ImportQVTX w = read(
        kHeader + "ID35987000440000123456789012:SO43:KO5:NA\xA9koda \xA5ubom\xEDr:PT\xAEilina:TO\xB9\xBE\xB5:\r\n"
        + "ID35987000440000123456789012:SO43:KO5:NA\x8Akoda:PT\x8Eilina:TO\x9A\x9E:\r\n");
    ASSERT_TRUE(w.bledy.empty());
    ASSERT_EQ(w.przelewy.size(), 2u);
    EXPECT_EQ(w.przelewy[0].NA, fx::w("Škoda Ľubomír"));
    EXPECT_EQ(w.przelewy[0].PT, fx::w("Žilina"));
    EXPECT_EQ(w.przelewy[0].TO, fx::w("šžľ"));
    EXPECT_EQ(w.przelewy[1].NA, fx::w("Škoda"));
    EXPECT_EQ(w.przelewy[1].PT, fx::w("Žilina"));
    EXPECT_EQ(w.przelewy[1].TO, fx::w("šž"));
}

// name becomes the gtest case suffix, ko is the raw text after the KO tag, and grosze is the
// amount expected back.
struct AmountCase
{
    const char* name;
    const char* ko;
    int64_t grosze;
};

class KwotaImportuTest : public ::testing::TestWithParam<AmountCase>
{
};

TEST_P(KwotaImportuTest, GroszeBecomeZloty)
{
    // The trailer line ":1:1:" is skipped because it does not start with I, so exactly one row
    // remains. The toString check makes the stored Amount format as one built from the same
    // grosze.
    const ImportQVTX w = read(kHeader + "ID1:SO43:KO" + GetParam().ko + ":ELT:NAx:\r\n:1:1:\r\n");
    ASSERT_TRUE(w.bledy.empty()) << w.bledy.front().tekst;
    ASSERT_EQ(w.przelewy.size(), 1u);
    EXPECT_EQ(w.przelewy[0].KO, Amount::fromGrosze(GetParam().grosze));
    EXPECT_EQ(w.przelewy[0].KO->toString(), Amount::fromGrosze(GetParam().grosze).toString());
}

// Leading zeros are read as decimal ("007" gives 7), and "214748364400" is still accepted. BadCase
// shows that 1000000000000000 is rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, KwotaImportuTest,
    ::testing::Values(AmountCase{"One", "1", 1}, AmountCase{"Two", "2", 2}, AmountCase{"Three", "3", 3},
                      AmountCase{"Four", "4", 4}, AmountCase{"Five", "5", 5}, AmountCase{"Six", "6", 6},
                      AmountCase{"Seven", "7", 7}, AmountCase{"Eight", "8", 8}, AmountCase{"Nine", "9", 9},
                      AmountCase{"Zero", "0", 0}, AmountCase{"Ten", "10", 10}, AmountCase{"Fifty", "50", 50},
                      AmountCase{"LeadingZeros", "007", 7}, AmountCase{"TwelveThirtyFour", "1234", 1234},
                      AmountCase{"ValidationMaximum", "214748364400", 214748364400}),
    [](const auto& tp) { return tp.param.name; });

TEST(CzytajImportQVTX, OnlyCodesBelow500AreImported)
{
    std::string f = kHeader;
    // Each line's NA repeats its code, so the surviving rows can be told apart by name.
    for (const char* so : {"43", "499", "500", "593", "840", "842", "", "342", "60", "340", "1000"})
        f += std::string("ID1:SO") + so + ":KO1:NA" + so + ":\r\n";
    const ImportQVTX w = read(f);
    ASSERT_TRUE(w.bledy.empty());
    std::vector<std::string> names;
    for (const auto& p : w.przelewy)
        names.push_back(p.NA);
    // Codes 500, 593, 840, 842 and 1000 are dropped. A line with no SO value is kept, with SO
    // unset; it is the third surviving row, as checked next.
    EXPECT_EQ(names, (std::vector<std::string>{"43", "499", "", "342", "60", "340"}));
    EXPECT_FALSE(w.przelewy[2].SO.has_value());
}

TEST(CzytajImportQVTX, TagsAreMatchedWithoutRegardToCaseAndUnknownOnesSkipped)
{
    // so, ko and Na match despite case, and XX is ignored. NRx leaves Nr at 0, and D1 "201503" is
    // stored as "032015".
    const ImportQVTX w = read(kHeader + "ID1:so43:ko250:Na\xA1la:ELT:XXjunk:NRx:DK12:d1201503:\r\n");
    ASSERT_EQ(w.przelewy.size(), 1u);
    const TPrzelew& p = w.przelewy[0];
    EXPECT_EQ(p.SO, 43);
    EXPECT_EQ(p.KO, Amount::fromGrosze(250));
    EXPECT_EQ(p.NA, fx::w("Ąla"));
    EXPECT_EQ(p.DK, "12");
    EXPECT_EQ(p.D1, "032015");
    EXPECT_EQ(p.Nr, 0);
}

TEST(CzytajImportQVTX, OnlyLinesBeginningWithIAreRead)
{
    // Of six lines only the last is imported. The one with a leading blank, the lowercase "id"
    // one, the empty one, the trailer and "A1A2" are all skipped, even though tags themselves
    // ignore case.
    const ImportQVTX w = read(kHeader + " ID1:SO43:KO1:\r\nid2:SO43:KO1:\r\n\r\n:1:1:\r\nA1A2\r\nID3:SO43:KO1:\r\n");
    ASSERT_EQ(w.przelewy.size(), 1u);
    EXPECT_EQ(w.przelewy[0].ID, "3");
}

TEST(CzytajImportQVTX, DeclarationPeriodOfOtherLengths)
{
    // A four-character D1 and an empty D1 pass unchanged. The seven-character "2015031" still
    // comes out "032015".
    const ImportQVTX w = read(kHeader + "ID1:SO43:KO1:D12015:\r\nID2:SO43:KO1:D1:\r\nID3:SO43:KO1:D12015031:\r\n");
    ASSERT_EQ(w.przelewy.size(), 3u);
    EXPECT_EQ(w.przelewy[0].D1, "2015");
    EXPECT_EQ(w.przelewy[1].D1, "");
    EXPECT_EQ(w.przelewy[2].D1, "032015");
}

struct HeaderCase
{
    const char* name;
    std::string file;
};

class NaglowekImportuTest : public ::testing::TestWithParam<HeaderCase>
{
};

// A ":US:" header, a header cut short after ":QVTX", an Elixir-style line and an empty input all
// give no header flag, no rows and no errors.
TEST_P(NaglowekImportuTest, NoQvtxHeaderImportsNothingAndSaysNothing)
{
    const ImportQVTX w = read(GetParam().file);
    EXPECT_FALSE(w.naglowekQVTX);
    EXPECT_TRUE(w.przelewy.empty());
    EXPECT_TRUE(w.bledy.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NaglowekImportuTest,
    ::testing::Values(HeaderCase{"TaxOffice", ":US:1.0:9:20150312:1403:w:2.37:\r\nID1:SO342:KO1:\r\n"},
                      HeaderCase{"Other", "ID1:SO43:KO1:\r\nID1:SO43:KO1:\r\n"}, HeaderCase{"Empty", ""},
                      HeaderCase{"Short", ":QVTX\r\nID1:SO43:KO1:\r\n"}, HeaderCase{"Elixir", "110,20150312,1234\r\n"}),
    [](const auto& tp) { return tp.param.name; });

struct BadCase
{
    const char* name;
    std::string lines;
    // The expected texts are converted with fx::w before being compared with bledy.
    std::vector<std::string> errors; // UTF-8
};

class BledneWartosciTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BledneWartosciTest, AnyBadValueStopsTheWholeImport)
{
    const ImportQVTX w = read(kHeader + "ID0:SO43:KO100:\r\n" + GetParam().lines);
    EXPECT_TRUE(w.naglowekQVTX);
    EXPECT_TRUE(w.przelewy.empty());
    std::vector<std::string> got, expected;
    for (const auto& b : w.bledy)
        got.push_back(b.tekst);
    for (const auto& e : GetParam().errors)
        expected.push_back(fx::w(e));
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BledneWartosciTest,
    ::testing::Values(
        BadCase{"AmountWithComma", "ID1:SO43:KO12,34:\r\n", {"Linia 3: błędna kwota \"12,34\""}},
        BadCase{"EmptyAmount", "ID1:SO43:KO:\r\n", {"Linia 3: błędna kwota \"\""}},
        BadCase{"NegativeAmount", "ID1:SO43:KO-5:\r\n", {"Linia 3: błędna kwota \"-5\""}},
        BadCase{"AmountTooLarge", "ID1:SO43:KO99999999999999999:\r\n", {"Linia 3: błędna kwota \"99999999999999999\""}},
        BadCase{"AmountBeyondTheLargest",
                "ID1:SO43:KO1000000000000000:\r\n",
                {"Linia 3: błędna kwota \"1000000000000000\""}},
        BadCase{"CodeNotANumber", "ID1:SOabc:KO1:\r\n", {"Linia 3: błędny symbol operacji \"abc\""}},
        BadCase{"OnADebitLineToo", "ID1:SO593:KO1x:\r\n", {"Linia 3: błędna kwota \"1x\""}},
        BadCase{
            "EveryBadLineNamed",
            "ID1:SO43:KOa:\r\n:1:1:\r\nID2:SOb:KOc:\r\n",
            {"Linia 3: błędna kwota \"a\"", "Linia 5: błędny symbol operacji \"b\"", "Linia 5: błędna kwota \"c\""}}),
    [](const auto& tp) { return tp.param.name; });

TEST(CzytajPlikImportuQVTX, FileThatCannotBeRead)
{
    ImportQVTX w;
    std::string error;
    EXPECT_FALSE(CzytajPlikImportuQVTX(QStringLiteral("/nonexistent/dir/plik.qvtx"), std::nullopt, w, &error));
    // The message is kBladOtwarciaPliku, a newline, then the path as given.
    EXPECT_EQ(error, std::string(kBladOtwarciaPliku) + "\n/nonexistent/dir/plik.qvtx");
}

// A table that honours a transaction the way SQLite does.
struct FakeTable
{
    // Rows move to committed only in zatwierdz. pending holds the rows posted since rozpocznij.
    std::vector<TPrzelew> committed, pending;
    bool open = false;
    int failAt = -1; // posting this row (from 0) throws
    bool failCommit = false;
    // Each counter counts calls, so a test can demand exactly one begin and one commit or
    // rollback.
    int begins = 0, commits = 0, rollbacks = 0;
    std::vector<int> progress;
    // Stays true only if every zapisz saw EdycjaZFormularza false, PracaSeryjna true and an open
    // transaction.
    bool flagsDuringPost = true;

    // The lambdas capture this, so the FakeTable must outlive every call made through the returned
    // sink.
    OdbiorcaImportu sink()
    {
        OdbiorcaImportu o;
        o.rozpocznij = [this] {
            ++begins;
            open = true;
        };
        o.zapisz = [this](const TPrzelew& p) {
            flagsDuringPost = flagsDuringPost && !app().EdycjaZFormularza && app().PracaSeryjna && open;
            // failAt is compared with the rows already pending: failAt 2 lets two rows in and
            // throws on the third.
            if (static_cast<int>(pending.size()) == failAt)
                throw std::runtime_error("constraint failed");
            pending.push_back(p);
        };
        o.zatwierdz = [this] {
            // The throw comes before pending is moved, so the rows stay pending until wycofaj
            // clears them.
            if (failCommit)
                throw std::runtime_error("disk I/O error");
            ++commits;
            committed.insert(committed.end(), pending.begin(), pending.end());
            pending.clear();
            open = false;
        };
        o.wycofaj = [this] {
            ++rollbacks;
            pending.clear();
            open = false;
        };
        o.postep = [this](int n) { progress.push_back(n); };
        return o;
    }
};

class ZapiszImportTest : public ::testing::Test
{
protected:
    // Both global flags start from defaults in every test and are reset afterwards, so the
    // after-checks see only what ZapiszImportQVTX restored.
    void SetUp() override { resetAppStateForTests(); }
    void TearDown() override { resetAppStateForTests(); }
    // Reading the fixture with nrR 2 gives three rows, each stamped with Nr_r 2.
    std::vector<TPrzelew> rows() const { return read(fx::readFile(fx::data("verifier/A0312INT.140327")), 2).przelewy; }
};

TEST_F(ZapiszImportTest, AllRowsInOneTransaction)
{
    FakeTable t;
    const WynikZapisuImportu w = ZapiszImportQVTX(rows(), t.sink());
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.zapisane, 3);
    ASSERT_EQ(t.committed.size(), 3u);
    EXPECT_EQ(t.committed[2].ZS, "T");
    EXPECT_EQ(t.committed[0].Nr_r, 2);
    EXPECT_EQ(t.begins, 1);
    EXPECT_EQ(t.commits, 1);
    EXPECT_EQ(t.rollbacks, 0);
    // postep receives the running count after each row: 1, 2, 3 for three rows.
    EXPECT_EQ(t.progress, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(t.flagsDuringPost);
    // After posting, the flags are back at EdycjaZFormularza true and PracaSeryjna false, the
    // reverse of what zapisz saw.
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_FALSE(app().PracaSeryjna);
}

TEST_F(ZapiszImportTest, FailurePartWayAddsNothing)
{
    FakeTable t;
    t.failAt = 2;
    // Two rows go to pending and the third throws. The result then has zapisane 0 rather than 2,
    // blad holds the exception's message, and wycofaj runs exactly once.
    const WynikZapisuImportu w = ZapiszImportQVTX(rows(), t.sink());
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.zapisane, 0);
    EXPECT_EQ(w.blad, "constraint failed");
    EXPECT_TRUE(t.committed.empty());
    EXPECT_TRUE(t.pending.empty());
    EXPECT_EQ(t.commits, 0);
    EXPECT_EQ(t.rollbacks, 1);
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_FALSE(app().PracaSeryjna);
}

TEST_F(ZapiszImportTest, FailedCommitRollsBack)
{
    FakeTable t;
    t.failCommit = true;
    // A throw from zatwierdz also ends in a single wycofaj, and nothing reaches committed.
    const WynikZapisuImportu w = ZapiszImportQVTX(rows(), t.sink());
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.blad, "disk I/O error");
    EXPECT_TRUE(t.committed.empty());
    EXPECT_EQ(t.rollbacks, 1);
}

TEST_F(ZapiszImportTest, NothingToImportStillEndsTheTransaction)
{
    FakeTable t;
    // An empty list still opens and commits a transaction, with zapisane 0.
    const WynikZapisuImportu w = ZapiszImportQVTX({}, t.sink());
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.zapisane, 0);
    EXPECT_EQ(t.begins, 1);
    EXPECT_EQ(t.commits, 1);
}

} // namespace
