// ELIXIR lines: variants, slices, quoting and the code page, worked out by
// hand; the whole line split by Python's csv module as an independent check.
#include "bankfiles/elixir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>

namespace {

WartosciZlecenia zlecenie()
{
    // KO 1234 is the amount field of kHead. The first two digits of ID are skipped to give the
    // 98700044 in kPayee.
    WartosciZlecenia w;
    w.ID = "35987000440000123456789012";
    w.KO = 1234;
    w.SO = 43;
    w.NA = "Odbiorca";
    w.UL = "ul. Polna 1";
    w.PT = "31-100 Krak\xF3w";
    w.TO = "Zap\xB3"
           "ata"; // Zapłata
    return w;
}

WartosciRachunku rachunek()
{
    WartosciRachunku r;
    r.Nr_rach = "46990100011234567890123456";
    r.RF = "KONTO-REF";
    return r;
}

DanePlatnika platnik()
{
    return {"P\xB3"
            "atnik",
            "ul. \x9Cliska 2", "00-001 Miasto"};
}

// Field 4 "99010001" is digits 3 to 10 of rachunek()'s Nr_rach, and field 3 is zlecenie()'s KO
// 1234. Fields 7 and 8 quote the own account and the payee account.
const std::string kHead = "110,20150312,1234,99010001,0,\"46990100011234567890123456\","
                          "\"35987000440000123456789012\",\"P\xB3"
                          "atnik||ul. \xB6liska 2|00-001 Miasto\",";
// The payee block is name, blank part, street and town, then 0, then digits 3 to 10 of the payee
// account. Every row with the default payee reuses it.
const std::string kPayee = "\"Odbiorca||ul. Polna 1|31-100 Krak\xF3w\",0,98700044,";

struct ElixirRow
{
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

class ElixirLine : public ::testing::TestWithParam<ElixirRow>
{
};

TEST_P(ElixirLine, IsByteExact)
{
    // build runs inside the test, so every row starts from fresh zlecenie(), rachunek() and
    // platnik() values.
    EXPECT_EQ(GetParam().build(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ElixirLine,
    ::testing::Values(
        ElixirRow{"ordinaryWithoutReference",
                  [] { return LiniaELIXIR(zlecenie(), rachunek(), platnik(), "", "20150312"); },
                  kHead + kPayee
                      + "\"Zap\xB3"
                        "ata|||\",\"\",\"\",51,\"\""},
        ElixirRow{"payerNameOf50Characters",
                  [] {
                      DanePlatnika p = platnik();
                      // A 50-character payer name fills the first sub-field with 35 characters and
                      // moves the last 15 into the second, before the street and town.
                      p.NA = std::string(35, 'a') + std::string(15, 'b');
                      return LiniaELIXIR(zlecenie(), rachunek(), p, "R", "20150312");
                  },
                  "110,20150312,1234,99010001,0,\"46990100011234567890123456\",\"35987000440000123456789012\",\""
                      + std::string(35, 'a') + "|" + std::string(15, 'b') + "|ul. \xB6liska 2|00-001 Miasto\"," + kPayee
                      + "\"Zap\xB3"
                        "ata|||\",\"\",\"\",51,\"R\""},
        ElixirRow{"titleSlicesAreTrimmedOneByOne",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      // 34 letters and a blank, then 35 more, then 5: the blank at 35 goes.
                      w.TO = std::string(34, 'x') + " " + std::string(34, 'y') + "\xB9" + "zzzzz";
                      // Expected slices: 34 x with the trailing blank trimmed, then 34 y plus the
                      // letter (35), then "zzzzz", then an empty fourth.
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  kHead + kPayee + "\"" + std::string(34, 'x') + "|" + std::string(34, 'y') + "\xB1|zzzzz|\""
                      + ",\"\",\"\",51,\"\""},
        ElixirRow{"titleOf140CharactersFillsFourSlices",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      // Exactly 140 characters fill four full slices of 35, so no slice is empty
                      // and no text is dropped.
                      w.TO = std::string(35, 'a') + std::string(35, 'b') + std::string(35, 'c') + std::string(35, 'd');
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  kHead + kPayee + "\"" + std::string(35, 'a') + "|" + std::string(35, 'b') + "|" + std::string(35, 'c')
                      + "|" + std::string(35, 'd') + "\",\"\",\"\",51,\"\""},
        ElixirRow{"socialInsuranceWithDeclaration",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      // With ZUS set, the line type becomes 120 and the title field is built from
                      // the declaration: NP | TD+ND | TW+D1+D2 | D3. That gives
                      // "1234563218|P44051401359|S20150301|" plus D3.
                      w.SO = 340;
                      w.ZUS = true;
                      w.NP = "1234563218";
                      w.TD = "P";
                      w.ND = "44051401359";
                      w.TW = "S";
                      w.D1 = "201503";
                      w.D2 = "01";
                      w.D3 = "\xB9"
                             "1"; // ą1
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  "120" + kHead.substr(3) + kPayee
                      + "\"1234563218|P44051401359|S20150301|\xB1"
                        "1\",\"\",\"\",51,\"\""},
        // Social-insurance sub-fields as another tool may store them: Š, Ž,
        // š, ž, Ľ, –, „ž”.
        ElixirRow{"socialInsuranceCodesInTheBanksPage",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      w.SO = 340;
                      w.ZUS = true;
                      w.NP = "\x8A";
                      w.TD = "\x8E";
                      w.ND = "\x9A";
                      w.TW = "\x9E";
                      w.D1 = "\xBC";
                      w.D2 = "\x96";
                      w.D3 = "\x84\x9E\x94";
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  "120" + kHead.substr(3) + kPayee + "\"\xA9|\xAE\xB9|\xBE\xA5-|\xBE\",\"\",\"\",51,\"\""},
        ElixirRow{"socialInsurancePaymentTypeE",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      w.ZUS = true;
                      w.SO = 340;
                      // With payment type "E" the third part is "E000000", and neither the D1 nor
                      // the D2 value appears. NP, TD, ND and D3 are empty, so the first, second
                      // and fourth parts are empty.
                      w.TW = "E";
                      w.D1 = "201503";
                      w.D2 = "01";
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  "120" + kHead.substr(3) + kPayee + "\"||E000000|\",\"\",\"\",51,\"\""},
        ElixirRow{"taxOffice",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      // SO 342 takes the tax form: "/TI/" + TD + ND + "/OKR/" + OK, then "|/SFP/"
                      // + SY + "/TXT/" + the title. The class field becomes 71 instead of 51.
                      w.SO = 342;
                      w.TD = "N";
                      w.ND = "6792694219";
                      w.OK = "15M03";
                      w.SY = "VAT-7";
                      w.TO = "Podatek \x9C";
                      return LiniaELIXIR(w, rachunek(), platnik(), "US/1", "20150312");
                  },
                  kHead + kPayee + "\"/TI/N6792694219/OKR/15M03|/SFP/VAT-7/TXT/Podatek \xB6\",\"\",\"\",71,\"US/1\""},
        // The tax title and codes with letters beyond the Polish ones and
        // signs: title "Škoda ŽĽ šžľ – „5”", period 15Š, symbol PITŽ.
        ElixirRow{"taxOfficeTitleAndCodesInTheBanksPage",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      w.SO = 342;
                      w.TD = "N";
                      w.ND = "6792694219";
                      w.OK = "15\x8A";
                      w.SY = "PIT\x8E";
                      w.TO = "\x8Akoda \x8E\xBC \x9A\x9E\xBE \x96 \x84"
                             "5\x94";
                      return LiniaELIXIR(w, rachunek(), platnik(), "US/\x8C/1", "20150312");
                  },
                  kHead + kPayee
                      + "\"/TI/N6792694219/OKR/15\xA9|/SFP/PIT\xAE/TXT/\xA9koda \xAE\xA5 \xB9\xBE\xB5 -  5\","
                        "\"\",\"\",71,\"US/\xA6/1\""},
        // The register's own reference "Zaliczka ść – maj" in field 16.
        ElixirRow{
            "ownReferenceInTheBanksPage",
            [] { return LiniaELIXIR(zlecenie(), rachunek(), platnik(), "Zaliczka \x9C\xE6 \x96 maj", "20150312"); },
            kHead + kPayee
                + "\"Zap\xB3"
                  "ata|||\",\"\",\"\",51,\"Zaliczka \xB6\xE6 - maj\""},
        // Control bytes pasted into a field or written by another tool into
        // the tables become blanks: TAB, SUB, DEL, SOH, US.
        ElixirRow{"controlBytesBecomeBlanks",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      // A TAB and the SUB and DEL bytes each become one blank. In the reference,
                      // the blank left by the leading byte is trimmed, so it ends as "R 1".
                      w.NA = "Jan\tNowak";
                      w.TO = "Faktura\x1A"
                             "7\x7F";
                      return LiniaELIXIR(w, rachunek(), platnik(),
                                         "\x01R\x1F"
                                         "1",
                                         "20150312");
                  },
                  kHead + "\"Jan Nowak||ul. Polna 1|31-100 Krak\xF3w\",0,98700044,"
                      + "\"Faktura 7|||\",\"\",\"\",51,\"R 1\""},
        ElixirRow{"quoteInTitleBecomesBlank",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      // Each quote becomes a blank, so the inner doubled blanks stay. The blanks
                      // around "R" in the reference are trimmed.
                      w.TO = "Umowa \"A\" nr 1";
                      return LiniaELIXIR(w, rachunek(), platnik(), "\"R\"", "20150312");
                  },
                  kHead + kPayee + "\"Umowa  A  nr 1|||\",\"\",\"\",51,\"R\""},
        // Windows-1250's letters beyond the Polish ones at their ISO-8859-2
        // places, its typographic signs plain or blank: „Škoda” – Ľubomír,
        // Žilina, title „Faktura” ‘A’ – 5 €.
        ElixirRow{"lettersAndSignsBeyondPolishReachTheBankInItsPage",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      w.NA = "\x84\x8Akoda\x94 \x96 \xBCubom\xEDr";
                      w.PT = "\x8Eilina";
                      w.TO = "\x84"
                             "Faktura\x94 \x91"
                             "A\x92 \x96 5 \x80";
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  kHead + "\"\xA9koda  - \xA5ubom\xEDr||ul. Polna 1|\xAEilina\",0,98700044,"
                      + "\"Faktura  'A' - 5|||\",\"\",\"\",51,\"\""},
        // An em dash, as an en dash, is a plain dash: Nowak—Kowalska, title Czynsz — marzec.
        ElixirRow{"emDashIsAPlainDash",
                  [] {
                      WartosciZlecenia w = zlecenie();
                      w.NA = "Nowak\x97Kowalska";
                      w.TO = "Czynsz \x97 marzec";
                      return LiniaELIXIR(w, rachunek(), platnik(), "", "20150312");
                  },
                  kHead + "\"Nowak-Kowalska||ul. Polna 1|31-100 Krak\xF3w\",0,98700044,"
                      + "\"Czynsz - marzec|||\",\"\",\"\",51,\"\""}),
    [](const auto& r) { return std::string(r.param.name); });

TEST(ElixirVariant, TaxCodeFirstThenSocialInsuranceFlag)
{
    // SO 60 alone stays ordinary, and the ZUS flag switches to ZUS. Once SO is 342 the line is US
    // even with the flag still set, so the tax code is checked first.
    WartosciZlecenia w = zlecenie();
    EXPECT_EQ(WariantZlecenia(w), WariantElixir::Zwykly);
    w.SO = 60;
    EXPECT_EQ(WariantZlecenia(w), WariantElixir::Zwykly);
    w.ZUS = true;
    EXPECT_EQ(WariantZlecenia(w), WariantElixir::ZUS);
    w.SO = 342;
    EXPECT_EQ(WariantZlecenia(w), WariantElixir::US);
}

// Commas inside quoted fields must not split them: Python's csv reader sees
// exactly sixteen fields.
TEST(ElixirLine, CsvReaderSeesSixteenFields)
{
    WartosciZlecenia w = zlecenie();
    w.NA = "Kowalski, Nowak i S-ka";
    w.TO = "Faktura 1, 2 i 3";
    // The line gets a CRLF so the csv reader sees one terminated record.
    const std::string line = LiniaELIXIR(w, rachunek(), platnik(), "A,B", "20150312") + "\r\n";
    QProcess p;
    // The script decodes the bytes as ISO-8859-2 and prints the row count, the field count, and
    // fields 9, 12 and 16. Fields 9 and 12 are the payee and title, which both hold commas, and
    // field 16 is the reference "A,B".
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,sys\n"
                            "r=list(csv.reader(sys.stdin.buffer.read().decode('iso-8859-2')"
                            ".splitlines()))\n"
                            "print(len(r), len(r[0]), r[0][8], r[0][11], r[0][15])")});
    ASSERT_TRUE(p.waitForStarted());
    p.write(line.data(), static_cast<qint64>(line.size()));
    p.closeWriteChannel();
    // A start or exit failure fails the test instead of hanging it. The expected name holds ó in
    // the UTF-8 bytes the decoding script prints.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed().toStdString(),
              "1 16 Kowalski, Nowak i S-ka||ul. Polna 1|31-100 Krak\xC3\xB3w Faktura 1, 2 i 3||| A,B");
}

} // namespace
