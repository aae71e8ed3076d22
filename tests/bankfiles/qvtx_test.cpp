// QVTX line builders, the preparation of an order's values and the
// signature rule. Expected lines are worked out by hand (ISO-8859-2 bytes).
#include "bankfiles/export_build.h"
#include "bankfiles/md5.h"
#include "bankfiles/qvtx.h"
#include "export_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The base order, with text fields in Windows-1250 bytes and KO in grosze (1234). Each row copies
// it and changes only what it tests.
WartosciZlecenia zlecenie()
{
    WartosciZlecenia w;
    w.ID = "35987000440000123456789012";
    w.KO = 1234;
    w.SO = 43;
    w.NA = "\x8F"
           "d\x9F"
           "b\xB3o \x8C"
           "ci\xB9g"; // Źdźbło Ściąg
    w.UL = "ul. \x9Cliska 1"; // ul. śliska 1
    w.PT = "00-001 Miasto";
    w.TO = "Tytu\xB3 \xA5"; // Tytuł Ą
    return w;
}

// The own account. Its PA, RF and Opis become the PA, RF and TO of the collective line, and its PA
// also appears on the debit line.
WartosciRachunku rachunek()
{
    WartosciRachunku r;
    r.Nr_rach = "46990100011234567890123456";
    r.Opis = "Opis \xB9"; // Opis ą
    r.PA = "G1";
    r.RF = "REF/1";
    return r;
}

// The payer's name, street and town, written in that order as NA, UL and PT (see kPlatnikLinii).
DanePlatnika platnik()
{
    return {"Firma", "ul. Kr\xF3tka 2", "11-222 Wie\x9C"};
}

// The expected NA field of zlecenie() after conversion, trailing colon included. It is reused
// wherever a line repeats the name.
const std::string kNaIso = "NA\xAC"
                           "d\xBC"
                           "b\xB3o \xA6"
                           "ci\xB1g:";

struct LineRow
{
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

class QvtxLine : public ::testing::TestWithParam<LineRow>
{
};

TEST_P(QvtxLine, IsByteExact)
{
    // The comparison is on whole std::string bytes, so any difference in bytes, blanks or
    // separators fails.
    EXPECT_EQ(GetParam().build(), GetParam().expected);
}

// The converted payer fields used by every debit and collective line.
const std::string kPlatnikLinii = "NAFirma:ULul. Kr\xF3tka 2:PT11-222 Wie\xB6:";

INSTANTIATE_TEST_SUITE_P(
    Rows, QvtxLine,
    ::testing::Values(
        LineRow{"header", [] { return NaglowekQVTX(false, "99010001", "20150312", "1403"); },
                ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:"},
        LineRow{"headerTaxOfficeConverter",
                [] { return NaglowekQVTX(true, "18700006", "20151231", "0005", "wirgos.exe"); },
                ":US:1.0:18700006:20151231:0005:wirgos.exe:2.37:"},
        LineRow{"transfer", [] { return LiniaPrzelewuQVTX(zlecenie(), false); },
                "ID35987000440000123456789012:SO43:KO1234:ELT:" + kNaIso
                    + "ULul. \xB6liska 1:PT00-001 Miasto:TOTytu\xB3 \xA1:"},
        // Windows-1250's letters beyond the Polish ones at their ISO-8859-2
        // places, its typographic signs plain or blank, never a byte
        // 0x80-0x9F: „Škoda” – Ľubomír, Žilina, title „Faktura” ‘A’ – 5 €.
        LineRow{"transferLettersAndSignsBeyondPolish",
                [] {
                    // Signs at the start and end of a field leave no blank (the opening quote, the
                    // euro sign), so the blanks they become are cut at the field's ends.
                    WartosciZlecenia w = zlecenie();
                    w.NA = "\x84\x8Akoda\x94 \x96 \xBCubom\xEDr";
                    w.UL = "\x9Akolsk\xE1 1";
                    w.PT = "\x8Eilina";
                    w.TO = "\x84"
                           "Faktura\x94 \x91"
                           "A\x92 \x96 5 \x80";
                    return LiniaPrzelewuQVTX(w, false);
                },
                "ID35987000440000123456789012:SO43:KO1234:ELT:NA\xA9koda  - \xA5ubom\xEDr:UL\xB9kolsk\xE1 1:"
                "PT\xAEilina:TOFaktura  'A' - 5:"},
        // An em dash, as an en dash, is a plain dash: Nowak—Kowalska, title Czynsz — marzec.
        LineRow{"transferEmDashIsAPlainDash",
                [] {
                    WartosciZlecenia w = zlecenie();
                    w.NA = "Nowak\x97Kowalska";
                    w.TO = "Czynsz \x97 marzec";
                    return LiniaPrzelewuQVTX(w, false);
                },
                "ID35987000440000123456789012:SO43:KO1234:ELT:NANowak-Kowalska:ULul. \xB6liska 1:PT00-001 Miasto:"
                "TOCzynsz - marzec:"},
        LineRow{"transferEmptyAddressKeepsTags",
                [] {
                    // For a transfer, an empty street and town still write "UL:" and "PT:". PA
                    // "P7" is not written because the switch argument is false.
                    WartosciZlecenia w = zlecenie();
                    w.UL.clear();
                    w.PT.clear();
                    w.PA = "P7";
                    return LiniaPrzelewuQVTX(w, false);
                },
                "ID35987000440000123456789012:SO43:KO1234:ELT:" + kNaIso + "UL:PT:TOTytu\xB3 \xA1:"},
        LineRow{"transferParameterWithSwitch",
                [] {
                    // With the switch on, PA is written right after ID and converted like the
                    // other fields.
                    WartosciZlecenia w = zlecenie();
                    w.PA = "P\xB9"; // Pą
                    return LiniaPrzelewuQVTX(w, true);
                },
                "ID35987000440000123456789012:PAP\xB1:SO43:KO1234:ELT:" + kNaIso
                    + "ULul. \xB6liska 1:PT00-001 Miasto:TOTytu\xB3 \xA1:"},
        LineRow{"socialInsuranceEmptyAddressDropsTags",
                [] {
                    // The ZUS builder drops UL and PT when they are empty, unlike the transfer
                    // line. After ZST the name is repeated, followed by the document and period
                    // fields.
                    WartosciZlecenia w = zlecenie();
                    w.SO = 340;
                    w.ZUS = true;
                    w.UL.clear();
                    w.PT.clear();
                    w.TD = "P";
                    w.ND = "44051401359";
                    w.TW = "E";
                    w.D3 = "D\xB9"; // Dą
                    return LiniaUznaniaZUSQVTX(w, false);
                },
                "ID35987000440000123456789012:SO340:KO1234:ELT:" + kNaIso + "TOTytu\xB3 \xA1:ZST:" + kNaIso
                    + "TDP:ND44051401359:TWE:D3D\xB1:"},
        LineRow{"socialInsuranceParameterBeforeItsPart",
                [] {
                    // Here PA sits after TO and before ZST. The repeated part after ZST carries NA
                    // and PT but no UL.
                    WartosciZlecenia w = zlecenie();
                    w.SO = 340;
                    w.ZUS = true;
                    w.PA = "X";
                    w.NP = "1234563218";
                    return LiniaUznaniaQVTX(w, false, true);
                },
                "ID35987000440000123456789012:SO340:KO1234:ELT:" + kNaIso
                    + "ULul. \xB6liska 1:PT00-001 Miasto:TOTytu\xB3 \xA1:PAX:ZST:" + kNaIso
                    + "PT00-001 Miasto:NP1234563218:"},
        LineRow{"taxOfficeHasNoMarkerAndNoParameter",
                [] {
                    // With the second argument true the line has neither ZST nor PA, even though
                    // PA is set. The repeated NA and PT are followed by TD, ND, OK and SY.
                    WartosciZlecenia w = zlecenie();
                    w.SO = 342;
                    w.PA = "X";
                    w.TD = "N";
                    w.ND = "6792694219";
                    w.OK = "15M03";
                    w.SY = "VAT-7";
                    return LiniaUznaniaQVTX(w, true, true);
                },
                "ID35987000440000123456789012:SO342:KO1234:ELT:" + kNaIso
                    + "ULul. \xB6liska 1:PT00-001 Miasto:TOTytu\xB3 \xA1:" + kNaIso
                    + "PT00-001 Miasto:TDN:ND6792694219:OK15M03:SYVAT-7:"},
        LineRow{"debitWithParameterAndReference",
                [] {
                    // The debit line takes its ID and PA from the account, its name and address
                    // from the payer, and its TO and RF from the order. The code 593 is passed in.
                    WartosciZlecenia w = zlecenie();
                    w.RF = "R\xB9"; // Rą
                    return LiniaWnQVTX(w, rachunek(), platnik(), 593, true, true);
                },
                "ID46990100011234567890123456:PAG1:SO593:KO1234:ELT:" + kPlatnikLinii + "TOTytu\xB3 \xA1:RFR\xB1:"},
        // The own reference and every code reach the bank in its page too:
        // "Zaliczka ść – maj", a parameter GŠ.
        LineRow{"debitReferenceAndParameterInTheBanksPage",
                [] {
                    // The order's RF and the account's PA are converted to the same page as the
                    // text fields.
                    WartosciZlecenia w = zlecenie();
                    w.RF = "Zaliczka \x9C\xE6 \x96 maj";
                    WartosciRachunku r = rachunek();
                    r.PA = "G\x8A";
                    return LiniaWnQVTX(w, r, platnik(), 593, true, true);
                },
                "ID46990100011234567890123456:PAG\xA9:SO593:KO1234:ELT:" + kPlatnikLinii
                    + "TOTytu\xB3 \xA1:RFZaliczka \xB6\xE6 - maj:"},
        // The own account's reference "RACH/Ś/4348"; a parameter „G1” keeps
        // its letters, the quotes' blanks trimmed.
        LineRow{"collectiveOwnReferenceInTheBanksPage",
                [] {
                    // The collective line uses code 593 and its TO comes from the account's Opis.
                    // The parameter is written even with the last argument false.
                    WartosciRachunku r = rachunek();
                    r.RF = "RACH/\x8C/4348";
                    r.PA = "\x84G1\x94";
                    return LiniaZbiorczaQVTX(r, platnik(), 5, false);
                },
                "ID46990100011234567890123456:PAG1:SO593:KO5:ELT:" + kPlatnikLinii + "TOOpis \xB1:RFRACH/\xA6/4348:"},
        // Social-insurance codes as another tool may store them: ŠŽĽšžľ, ą,
        // Ś, –, ś, „Ź”.
        LineRow{"socialInsuranceCodesInTheBanksPage",
                [] {
                    // Every social-insurance code field is converted, with the dash and quotes
                    // treated as signs.
                    WartosciZlecenia w = zlecenie();
                    w.SO = 340;
                    w.ZUS = true;
                    w.PA = "\x9A";
                    w.TD = "1";
                    w.ND = "\x8A\x8E\xBC\x9A\x9E\xBE";
                    w.NP = "\xB9";
                    w.TW = "\x8C";
                    w.D1 = "\x96";
                    w.D2 = "\x9C";
                    w.D3 = "\x84\x8F\x94";
                    return LiniaUznaniaQVTX(w, false, true);
                },
                "ID35987000440000123456789012:SO340:KO1234:ELT:" + kNaIso
                    + "ULul. \xB6liska 1:PT00-001 Miasto:TOTytu\xB3 \xA1:PA\xB9:ZST:" + kNaIso
                    + "PT00-001 Miasto:TD1:ND\xA9\xAE\xA5\xB9\xBE\xB5:NP\xB1:TW\xA6:D1-:D2\xB6:D3\xAC:"},
        // Tax codes: Śląsk, 15Š, PIT–Ž.
        LineRow{"taxOfficeCodesInTheBanksPage",
                [] {
                    WartosciZlecenia w = zlecenie();
                    w.SO = 342;
                    w.TD = "N";
                    w.ND = "\x8Cl\xB9sk";
                    w.OK = "15\x8A";
                    w.SY = "PIT\x96\x8E";
                    return LiniaUznaniaQVTX(w, true, false);
                },
                "ID35987000440000123456789012:SO342:KO1234:ELT:" + kNaIso
                    + "ULul. \xB6liska 1:PT00-001 Miasto:TOTytu\xB3 \xA1:" + kNaIso
                    + "PT00-001 Miasto:TDN:ND\xA6l\xB1sk:OK15\xA9:SYPIT-\xAE:"},
        // Control bytes pasted into a field or written by another tool into
        // the tables become blanks, as the signs do: TAB, VT, FF, NUL, SUB,
        // ESC, DEL; CR LF in the payer's name; SOH and US in the reference.
        LineRow{"transferControlBytesBecomeBlanks",
                [] {
                    // "ul.\x0BPolna\x0C1" gives "ul. Polna 1". The SUB byte turns into a blank
                    // inside the title, while ESC and DEL at its end are cut with the trailing
                    // blanks.
                    WartosciZlecenia w = zlecenie();
                    w.NA = "Jan\tNowak";
                    w.UL = "ul.\x0BPolna\x0C"
                           "1";
                    // The explicit length 13 keeps the NUL and the text after it, which a plain
                    // literal would cut off.
                    w.PT = std::string("00-001\0Miasto", 13);
                    w.TO = "Faktura\x1A 7\x1B\x7F";
                    return LiniaPrzelewuQVTX(w, false);
                },
                "ID35987000440000123456789012:SO43:KO1234:ELT:NAJan Nowak:ULul. Polna 1:PT00-001 Miasto:"
                "TOFaktura  7:"},
        LineRow{"debitControlBytesOfPayerAndReference",
                [] {
                    // The leading SOH is cut and US becomes a blank, giving "R 1". CR LF in the
                    // name becomes two blanks. A false fifth argument leaves out PA.
                    WartosciZlecenia w = zlecenie();
                    w.RF = "\x01R\x1F"
                           "1";
                    DanePlatnika p = platnik();
                    p.NA = "Firma\r\nBis";
                    return LiniaWnQVTX(w, rachunek(), p, 593, false, true);
                },
                "ID46990100011234567890123456:SO593:KO1234:ELT:NAFirma  Bis:ULul. Kr\xF3tka 2:PT11-222 Wie\xB6:"
                "TOTytu\xB3 \xA1:RFR 1:"},
        LineRow{"debitWithoutSwitchOrReference",
                [] { return LiniaWnQVTX(zlecenie(), rachunek(), platnik(), 840, false, true); },
                "ID46990100011234567890123456:SO840:KO1234:ELT:" + kPlatnikLinii + "TOTytu\xB3 \xA1:"},
        LineRow{"collectiveParameterWithoutSwitch",
                [] { return LiniaZbiorczaQVTX(rachunek(), platnik(), 123456789012LL, false); },
                "ID46990100011234567890123456:PAG1:SO593:KO123456789012:ELT:" + kPlatnikLinii + "TOOpis \xB1:RFREF/1:"},
        LineRow{"collectiveKvdWithoutParameterOrReference",
                [] {
                    WartosciRachunku r = rachunek();
                    r.PA.clear();
                    r.RF.clear();
                    return LiniaZbiorczaQVTX(r, platnik(), 5, true);
                },
                "ID46990100011234567890123456:SO43:KO5:ELT:" + kPlatnikLinii + "TOOpis \xB1:"},
        LineRow{"trailer", [] { return StopkaQVTX(3, 2600); }, ":3:2600:"},
        LineRow{"trailerBeyond32Bits", [] { return StopkaQVTX(2, 429496729600LL); }, ":2:429496729600:"}),
    [](const auto& r) { return std::string(r.param.name); });

struct CodeRow
{
    const char* name;
    int so;
    bool plikUS;
    bool kvd;
    int expected;
};

class DebitCode : public ::testing::TestWithParam<CodeRow>
{
};

// KodLiniiWn picks the code of the debit line paired with an order, from the order's SO, the
// tax-office file flag and kvd.
TEST_P(DebitCode, FollowsTheOrderAndTheFile)
{
    WartosciZlecenia w = zlecenie();
    w.SO = GetParam().so;
    EXPECT_EQ(KodLiniiWn(w, GetParam().plikUS, GetParam().kvd), GetParam().expected);
}

// Codes 43 and 60 give 593, 340 gives 840 with or without kvd, 342 in a tax-office file gives 842,
// and 593 under kvd gives 43.
INSTANTIATE_TEST_SUITE_P(Rows, DebitCode,
                         ::testing::Values(CodeRow{"transfer", 43, false, false, 593},
                                           CodeRow{"salary", 60, false, false, 593},
                                           CodeRow{"socialInsurance", 340, false, false, 840},
                                           CodeRow{"taxOffice", 342, true, false, 842},
                                           CodeRow{"kvdTransfer", 593, false, true, 43},
                                           CodeRow{"kvdSocialInsurance", 340, false, true, 840}),
                         [](const auto& r) { return std::string(r.param.name); });

// Preparation of one order (cleaning, codes, switches).
TEST(Preparation, CleansTrimsAndRoundsTheAmount)
{
    TPrzelew z = efx::przelew();
    // Blanks at the ends are trimmed, and ':', '"' and '|' each become a blank, giving three
    // blanks after "Nazwa". The spaces in ID are removed, and "1,005" rounds to 101 grosze.
    z.NA = "  Nazwa: \"cudzys\xB3\xF3w\" | ko\xF1iec  ";
    z.ID = "35 9870 0044 0000 1234 5678 9012";
    z.KO = efx::kwota("1,005");
    const WartosciZlecenia w = PrzygotujZlecenie(z, efx::parametry(), false);
    EXPECT_EQ(w.NA, "Nazwa   cudzys\xB3\xF3w    ko\xF1iec");
    EXPECT_EQ(w.ID, "35987000440000123456789012");
    EXPECT_EQ(w.KO, 101);
    EXPECT_EQ(w.TO,
              "Faktura FV/12/2015  cz\xEA\x9C"
              "ci zamienne");
    EXPECT_TRUE(w.RF.empty());
}

struct AmountRow
{
    const char* text;
    int64_t grosze;
};

class GroszeRounding : public ::testing::TestWithParam<AmountRow>
{
};

// Examples: 1,005 gives 101, 0,0050 gives 1, 0,0049 gives 0 and 2,675 gives 268. The largest row,
// 999999999999999 grosze, needs a 64-bit value.
TEST_P(GroszeRounding, HalfAwayFromZero)
{
    TPrzelew z = efx::przelew();
    z.KO = efx::kwota(GetParam().text);
    EXPECT_EQ(PrzygotujZlecenie(z, efx::parametry(), false).KO, GetParam().grosze);
}

INSTANTIATE_TEST_SUITE_P(Rows, GroszeRounding,
                         ::testing::Values(AmountRow{"12,34", 1234}, AmountRow{"0,66", 66}, AmountRow{"1,005", 101},
                                           AmountRow{"0,0050", 1}, AmountRow{"0,0049", 0}, AmountRow{"2,675", 268},
                                           AmountRow{"2147483644,9999", 214748364500LL},
                                           AmountRow{"9999999999999,99", 999999999999999LL}));

// SO unset and SO 0 both come out as 43.
TEST(Preparation, EmptyOrZeroCodeIsATransfer)
{
    TPrzelew z = efx::przelew();
    z.SO.reset();
    EXPECT_EQ(PrzygotujZlecenie(z, efx::parametry(), false).SO, 43);
    z.SO = 0;
    EXPECT_EQ(PrzygotujZlecenie(z, efx::parametry(), false).SO, 43);
}

// "Pobory " is 7 characters, so 7 + 138 = 145 is cut to 140, leaving 133 x. The prefix is dropped
// when CBDopTytWynagr is false or when the order's code is 43.
TEST(Preparation, SalaryPrefixIsCutTo140Characters)
{
    TPrzelew z = efx::wynagrodzenie();
    z.TO = std::string(138, 'x');
    ParametryEksportu p = efx::parametry();
    p.CBBDopTytWynagr = 1;
    const WartosciZlecenia w = PrzygotujZlecenie(z, p, false);
    EXPECT_EQ(w.TO, "Pobory " + std::string(133, 'x'));
    p.CBDopTytWynagr = false;
    EXPECT_EQ(PrzygotujZlecenie(z, p, false).TO, std::string(138, 'x'));
    z.SO = 43;
    p.CBDopTytWynagr = true;
    EXPECT_EQ(PrzygotujZlecenie(z, p, false).TO, std::string(138, 'x'));
}

// With OpcjaMR as efx::parametry() sets it, D1 comes out "201503". False gives "032015", and a
// five-character value passes unchanged even with OpcjaMR true.
TEST(Preparation, DeclarationPeriodTurnsOnlyWithSixCharacters)
{
    TPrzelew z = efx::zus();
    ParametryEksportu p = efx::parametry();
    EXPECT_EQ(PrzygotujZlecenie(z, p, false).D1, "201503");
    p.OpcjaMR = false;
    EXPECT_EQ(PrzygotujZlecenie(z, p, false).D1, "032015");
    p.OpcjaMR = true;
    z.D1 = "32015";
    EXPECT_EQ(PrzygotujZlecenie(z, p, false).D1, "32015");
}

// TD "N" and its ND are both emptied unless OpcjaNUSP is set.
TEST(Preparation, NuspDocumentIsDroppedUnlessAllowed)
{
    TPrzelew z = efx::zus();
    z.TD = "N";
    z.ND = "ABC123";
    ParametryEksportu p = efx::parametry();
    WartosciZlecenia w = PrzygotujZlecenie(z, p, false);
    EXPECT_TRUE(w.TD.empty());
    EXPECT_TRUE(w.ND.empty());
    p.OpcjaNUSP = true;
    w = PrzygotujZlecenie(z, p, false);
    EXPECT_EQ(w.TD, "N");
    EXPECT_EQ(w.ND, "ABC123");
}

// DaneAdres empties both UL and PT of a transfer. A ZUS order loses UL but keeps PT.
TEST(Preparation, AddressRuleKeepsTheTownOfSocialInsurance)
{
    ParametryEksportu p = efx::parametry();
    p.DaneAdres = true;
    WartosciZlecenia w = PrzygotujZlecenie(efx::przelew(), p, false);
    EXPECT_TRUE(w.UL.empty());
    EXPECT_TRUE(w.PT.empty());
    TPrzelew z = efx::zus();
    z.UL = "ul. Szamocka 3";
    w = PrzygotujZlecenie(z, p, false);
    EXPECT_TRUE(w.UL.empty());
    EXPECT_EQ(w.PT, "Warszawa");
}

// RF is kept only when the last argument is true, trimmed and with '|' as a blank. Otherwise it is
// empty.
TEST(Preparation, ReferenceOnlyInPairsMode)
{
    TPrzelew z = efx::przelew();
    z.RF = " FV|1 ";
    EXPECT_TRUE(PrzygotujZlecenie(z, efx::parametry(), false).RF.empty());
    EXPECT_EQ(PrzygotujZlecenie(z, efx::parametry(), true).RF, "FV 1");
}

// OpcjaKVD gives both transfer and salary orders code 593 and adds no salary prefix to the title.
// ZUS keeps 340.
TEST(Preparation, KvdGivesOrdinaryAndSalaryOrdersTheDebitCode)
{
    ParametryEksportu p = efx::parametry();
    p.OpcjaKVD = true;
    EXPECT_EQ(PrzygotujZlecenie(efx::przelew(), p, false).SO, 593);
    const WartosciZlecenia salary = PrzygotujZlecenie(efx::wynagrodzenie(), p, false);
    EXPECT_EQ(salary.SO, 593);
    EXPECT_EQ(salary.TO, "Wynagrodzenie za marzec 2015");
    EXPECT_EQ(PrzygotujZlecenie(efx::zus(), p, false).SO, 340);
}

// The fixture account's PA comes out empty. " G:1 " is trimmed and its colon turned into a blank.
TEST(Preparation, OwnAccountBrakParameterIsUnset)
{
    TRachunekWlasny r = efx::rachunek();
    WartosciRachunku w = PrzygotujRachunek(r);
    EXPECT_EQ(w.Nr_rach, "46990100011234567890123456");
    EXPECT_TRUE(w.PA.empty());
    r.PA = " G:1 ";
    EXPECT_EQ(PrzygotujRachunek(r).PA, "G 1");
}

// Signature rule: T is every line with CR LF; the added line has its own.
TEST(PodpisMD5Rule, PlainDateTimeAndSaltVariants)
{
    // TekstLinii ends each line with CR LF. PodpisMD5 hashes that text, plus an optional added
    // line with its own CR LF. The date-time line joins date and time as "201503121403", and an
    // empty string_view still adds a bare CR LF.
    const std::vector<std::string> lines = {":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:", ":0:0:"};
    const std::string t = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n:0:0:\r\n";
    EXPECT_EQ(TekstLinii(lines), t);
    EXPECT_EQ(PodpisMD5(lines), MD5StringHex(t));
    EXPECT_EQ(PodpisMD5(lines, LiniaDatyCzasu("20150312", "1403")), MD5StringHex(t + "201503121403\r\n"));
    EXPECT_EQ(PodpisMD5(lines, kSolSzablonu), MD5StringHex(t + "wendoal\r\n"));
    EXPECT_EQ(PodpisMD5(lines, std::string_view()), MD5StringHex(t + "\r\n"));
    EXPECT_EQ(PodpisMD5({}), "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
