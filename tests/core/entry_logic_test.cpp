// Rules of the order entry window without the window.
#include "core/entry_logic.h"

#include "core/brumo_tools.h"

#include <gtest/gtest.h>

using namespace wpis;

TEST(EntryLogic, TypeFromOperationCode)
{
    // Operation codes 43, 60, 340 and 342 each select a payment type; 0 and a missing code both
    // give kBrak.
    EXPECT_EQ(TypZKodu(43), kPrzelew);
    EXPECT_EQ(TypZKodu(60), kWynagrodzenie);
    EXPECT_EQ(TypZKodu(340), kZUS);
    EXPECT_EQ(TypZKodu(342), kUS);
    EXPECT_EQ(TypZKodu(0), kBrak);
    EXPECT_EQ(TypZKodu(std::nullopt), kBrak);
}

TEST(EntryLogic, ZusAccountRecognisedByDigitsOrOldForm)
{
    // The return value is the index of the recognised account, 0 to 3; spaces are ignored, so the
    // grouped form at index 1 is found too.
    EXPECT_EQ(TytulZRachunku("83101010230000261395100000"), 0);
    EXPECT_EQ(TytulZRachunku("78 1010 1023 0000 2613 9520 0000"), 1);
    // The old dash-separated account form is recognised as well and maps to index 2.
    EXPECT_EQ(TytulZRachunku("10101023-26-139-53-111"), 2);
    EXPECT_EQ(TytulZRachunku("68101010230000261395400000"), 3);
    // Part of the number typed so far is no ZUS account yet.
    EXPECT_EQ(TytulZRachunku("8310101023000026139510000"), -1);
    // Both a number one digit short and an empty string give -1.
    EXPECT_EQ(TytulZRachunku(""), -1);
}

TEST(EntryLogic, AccountFilledOnTypeAndTitleChange)
{
    // The two functions space the same account differently: for title 0 this one returns 2, 8 and
    // 16 digit groups, while RachunekTytulu returns groups of four; title 3 here already comes in
    // fours, and -1 gives an empty string.
    EXPECT_EQ(RachunekPrzyZmianieTypu(0), "83 10101023 0000261395100000");
    EXPECT_EQ(RachunekPrzyZmianieTypu(2), "73 10101023 0000261395300000");
    EXPECT_EQ(RachunekPrzyZmianieTypu(3), "68 1010 1023 0000 2613 9540 0000");
    EXPECT_EQ(RachunekPrzyZmianieTypu(-1), "");
    EXPECT_EQ(RachunekTytulu(0), "83 1010 1023 0000 2613 9510 0000");
    EXPECT_EQ(RachunekTytulu(1), "78 1010 1023 0000 2613 9520 0000");
}

struct OkresCase
{
    const char* name;
    QDate dzis;
    const char* okres;
};
class DefaultPeriod : public testing::TestWithParam<OkresCase>
{
};
TEST_P(DefaultPeriod, IsPreviousMonth)
{
    // The result is the previous month as MMYYYY; January rolls back to December of the year
    // before, so 2015-01-01 and 2015-01-31 both give "122014".
    EXPECT_EQ(DomyslnyOkres(GetParam().dzis), GetParam().okres);
}
INSTANTIATE_TEST_SUITE_P(EntryLogic, DefaultPeriod,
                         testing::Values(OkresCase{"January1", QDate(2015, 1, 1), "122014"},
                                         OkresCase{"January31", QDate(2015, 1, 31), "122014"},
                                         OkresCase{"March", QDate(2015, 3, 16), "022015"},
                                         OkresCase{"November", QDate(2015, 11, 2), "102015"},
                                         OkresCase{"December", QDate(2015, 12, 31), "112015"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(EntryLogic, DeclarationNumbers)
{
    const auto sm = NumeryDeklaracji(true);
    // The S/M list runs from 01 to 89 without 50, giving 49 + 39 = 88 entries, which is why index
    // 48 is "49" and index 49 is "51".
    ASSERT_EQ(sm.size(), 88u);
    EXPECT_EQ(sm.front(), "01");
    EXPECT_EQ(sm[48], "49");
    EXPECT_EQ(sm[49], "51");
    EXPECT_EQ(sm.back(), "89");
    EXPECT_EQ(NumeryDeklaracji(false), (std::vector<std::string>{"01", "40", "51", "70", "80"}));
    // The cases agree with the type being judged by its first character: "S" or "M" pass, while
    // "A" and the empty string do not.
    EXPECT_TRUE(TypSM("S - wp"));
    EXPECT_TRUE(TypSM("M"));
    EXPECT_FALSE(TypSM("A - dodatkowa"));
    EXPECT_FALSE(TypSM(""));
}

struct NumerCase
{
    const char* name;
    const char* numer;
    bool sm;
    bool dobry;
};
class DeclarationNumberCheck : public testing::TestWithParam<NumerCase>
{
};
TEST_P(DeclarationNumberCheck, Message)
{
    const auto& c = GetParam();
    // The message differs by list: S/M numbers must fall in 01–49 or 51–89, and other numbers must
    // be one of 01, 40, 51, 70 or 80.
    const auto blad = BladNumeruDeklaracji(c.numer, c.sm);
    EXPECT_EQ(!blad.has_value(), c.dobry);
    if (blad) {
        EXPECT_EQ(*blad,
                  c.sm ? "B\xB3\xEA"
                         "dny numer deklaracji. Oczekiwana warto\x9C\xE6 z zakresu 01 - 49 lub 51 - 89"
                       : "B\xB3\xEA"
                         "dny numer deklaracji. Oczekiwana warto\x9C\xE6: 01,40,51,70 lub 80");
    }
}
// "1" is accepted like "01" for the short list, while "a1", "00", "50", "90" and the empty string
// are rejected.
INSTANTIATE_TEST_SUITE_P(EntryLogic, DeclarationNumberCheck,
                         testing::Values(NumerCase{"M50", "50", true, false}, NumerCase{"M49", "49", true, true},
                                         NumerCase{"S51", "51", true, true}, NumerCase{"S89", "89", true, true},
                                         NumerCase{"S90", "90", true, false}, NumerCase{"S00", "00", true, false},
                                         NumerCase{"Sletters", "a1", true, false}, NumerCase{"A40", "40", false, true},
                                         NumerCase{"A01", "01", false, true}, NumerCase{"A1", "1", false, true},
                                         NumerCase{"A02", "02", false, false}, NumerCase{"Aempty", "", false, false},
                                         NumerCase{"A80", "80", false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(EntryLogic, DeclarationPeriodCheckGivesYearThenMonth)
{
    // The period is MMYYYY; 1990 is accepted and 1989 and 2051 are not, and months must be 01 to
    // 12.
    EXPECT_TRUE(BledyDeklaracji("022015").empty());
    EXPECT_TRUE(BledyDeklaracji("121990").empty());
    const std::string rok = "B\xB3\xEA"
                            "dny rok w deklaracji";
    const std::string mies = "B\xB3\xEA"
                             "dny miesi\xB9"
                             "c w deklaracji";
    EXPECT_EQ(BledyDeklaracji("021989"), std::vector<std::string>{rok});
    EXPECT_EQ(BledyDeklaracji("022051"), std::vector<std::string>{rok});
    EXPECT_EQ(BledyDeklaracji("132015"), std::vector<std::string>{mies});
    EXPECT_EQ(BledyDeklaracji("002015"), std::vector<std::string>{mies});
    // An empty period fails both checks, and the year message always comes before the month
    // message in the vector.
    EXPECT_EQ(BledyDeklaracji(""), (std::vector<std::string>{rok, mies}));
    // A period is digits alone: a signed month is no month.
    EXPECT_EQ(BledyDeklaracji("+12015"), std::vector<std::string>{mies});
}

TEST(EntryLogic, IdentifierChecksByFirstLetter)
{
    // The first letter of the type chooses the check: P runs the PESEL check, R the REGON check
    // and N the NIP check; a wrong check digit gives the matching message.
    EXPECT_FALSE(BladNumeruDokumentu("P - PESEL", "44051401359"));
    EXPECT_EQ(BladNumeruDokumentu("P - PESEL", "44051401358").value_or(""),
              "B\xB3\xEA"
              "dny pesel!");
    EXPECT_FALSE(BladNumeruDokumentu("R - REGON", "123456785"));
    EXPECT_EQ(BladNumeruDokumentu("R - REGON", "123456786").value_or(""),
              "B\xB3\xEA"
              "dny REGON!");
    EXPECT_FALSE(BladNumeruDokumentu("N - NIP", "8567346215"));
    EXPECT_EQ(BladNumeruDokumentu("N - NIP", "8567346216").value_or(""),
              "B\xB3\xEA"
              "dny NIP!");
    // NUSP is not a NIP: nothing to check.
    EXPECT_FALSE(BladNumeruDokumentu("N - NUSP", "123"));
    EXPECT_FALSE(BladNumeruDokumentu("2 - Paszport", "ABC"));
    // BladNIP accepts an empty string, and its message has no trailing "!", unlike the one from
    // BladNumeruDokumentu.
    EXPECT_FALSE(BladNIP(""));
    EXPECT_FALSE(BladNIP("8567346215"));
    EXPECT_EQ(BladNIP("8567346216").value_or(""),
              "B\xB3\xEA"
              "dny NIP");
}

TEST(EntryLogic, AccountCheckMessages)
{
    const char* nrb = "83 1010 1023 0000 2613 9510 0000";
    EXPECT_FALSE(BladRachunku(nrb, true));
    EXPECT_FALSE(BladRachunku(nrb, false));
    // The flag chooses between the lower-case message that also mentions the NRB standard and the
    // short check-digit message.
    EXPECT_EQ(BladRachunku("84 1010 1023 0000 2613 9510 0000", true).value_or(""),
              "b\xB3\xEA"
              "dna liczba kontrolna rachunku NRB\nlub rachunek niezgodny ze standardem NRB");
    EXPECT_EQ(BladRachunku("84 1010 1023 0000 2613 9510 0000", false).value_or(""),
              "B\xB3\xEA"
              "dna liczba kontrolna rachunku");
    // An old-form account with a wrong bank number gets its own message instead of the check-digit
    // one.
    EXPECT_EQ(BladRachunku("10101024-26-139-51-111", false).value_or(""),
              "B\xB3\xEA"
              "dny numer banku");
    // An empty account is reported when the order is saved, not on leaving.
    EXPECT_FALSE(BladRachunku("", true));
    EXPECT_FALSE(BladRachunku("", false));
}

TEST(EntryLogic, AccountFormatting)
{
    // A valid 26-digit NRB is regrouped as 2 digits followed by six groups of 4, whatever spacing
    // it had.
    EXPECT_EQ(FormatRachunku("83101010230000261395100000"), "83 1010 1023 0000 2613 9510 0000");
    EXPECT_EQ(FormatRachunku("83 10101023 0000261395100000"), "83 1010 1023 0000 2613 9510 0000");
    // An account with a wrong check digit and the old dash form are returned unchanged, so the
    // function only reformats what passes validation.
    EXPECT_EQ(FormatRachunku("84101010230000261395100000"), "84101010230000261395100000");
    EXPECT_EQ(FormatRachunku("10101023-26-139-51-111"), "10101023-26-139-51-111");
    EXPECT_EQ(FormatRachunku(""), "");
}

TEST(EntryLogic, TaxOfficeName)
{
    // Both the high-byte spelling and the plain ASCII lower-case spelling match; the word
    // "Skarbowy" alone or another office type does not.
    EXPECT_TRUE(NazwaUrzeduSkarbowego("Urz\xB9"
                                      "d Skarbowy w Krakowie"));
    EXPECT_TRUE(NazwaUrzeduSkarbowego("pierwszy urzad skarbowy"));
    EXPECT_FALSE(NazwaUrzeduSkarbowego("Urz\xB9"
                                       "d Miasta"));
    EXPECT_FALSE(NazwaUrzeduSkarbowego("Skarbowy"));
}

TEST(EntryLogic, SymbolAndIdentifierCleaning)
{
    // The symbol is upper-cased and loses spaces, colons, bars and quotes, but hyphens stay, as
    // "VAT-7" shows.
    EXPECT_EQ(OczyscSymbol("pit 4:r|\""), "PIT4R");
    EXPECT_EQ(OczyscSymbol("vat-7"), "VAT-7");
    EXPECT_EQ(BezMyslnikow("AB-12-3"), "AB123");
}

TEST(EntryLogic, TaxPeriodLists)
{
    // The list covers ten years either side of the given year as two-digit strings: 2015 gives
    // "05" to "25", 21 entries.
    const auto lata = LataOkresu(QDate(2015, 3, 1));
    ASSERT_EQ(lata.size(), 21u);
    EXPECT_EQ(lata.front(), "05");
    EXPECT_EQ(lata.back(), "25");
    // Around 2005 the list starts at "95", so the range crosses the century using the last two
    // digits only.
    EXPECT_EQ(LataOkresu(QDate(2005, 1, 1)).front(), "95");

    // Each period type has a count of period numbers and a count of months: D has 4 and 12, K has
    // 4 and none, J 31, M 12, P 2 and R none.
    EXPECT_EQ(PodzialDlaTypu("D").numery, 4);
    EXPECT_EQ(PodzialDlaTypu("D").miesiace, 12);
    EXPECT_EQ(PodzialDlaTypu("J").numery, 31);
    EXPECT_EQ(PodzialDlaTypu("K").numery, 4);
    EXPECT_EQ(PodzialDlaTypu("K").miesiace, 0);
    EXPECT_EQ(PodzialDlaTypu("M").numery, 12);
    EXPECT_EQ(PodzialDlaTypu("P").numery, 2);
    EXPECT_EQ(PodzialDlaTypu("R").numery, 0);
    EXPECT_EQ(PodzialDlaTypu("K").podpowiedz, "Kwarta\xB3");
    EXPECT_EQ(DwucyfroweDo(4), (std::vector<std::string>{"01", "02", "03", "04"}));
    // The code joins year, type, number and month, leaving out the parts that are empty, so a
    // yearly period is just "05R" and a D period with month 12 gives "05D0412".
    EXPECT_EQ(KodOkresu("05", "K", "04", ""), "05K04");
    EXPECT_EQ(KodOkresu("05", "R", "", ""), "05R");
    EXPECT_TRUE(SprawdzOkres(KodOkresu("05", "D", "04", "12")));
}

struct KolorCase
{
    const char* name;
    const char* kontrolka;
    int typ;
    const char* typWpl;
    bool wymagane;
};
class RequiredColour : public testing::TestWithParam<KolorCase>
{
};
TEST_P(RequiredColour, ByType)
{
    const auto& c = GetParam();
    // The result depends on the control name, the payment type number and, for DBEdit2, on the
    // payment kind text.
    EXPECT_EQ(PoleWymagane(c.kontrolka, c.typ, c.typWpl), c.wymagane);
}
// DBEdit2 is required except when the payment kind starts with S or M, the same split as TypSM; an
// empty kind still requires it.
INSTANTIATE_TEST_SUITE_P(
    EntryLogic, RequiredColour,
    testing::Values(
        KolorCase{"NameAlways", "DBEdit1", 1, "", true}, KolorCase{"AccountAlways", "DBEdit4", 3, "", true},
        KolorCase{"StreetNever", "DBEdit7", 2, "", false}, KolorCase{"TownTransfer", "DBEdit3", 0, "", false},
        KolorCase{"TownZus", "DBEdit3", 2, "", true}, KolorCase{"TownTax", "DBEdit3", 3, "", false},
        KolorCase{"TitleZus", "TytPlatn", 2, "", true}, KolorCase{"TitleTax", "TypWpl", 3, "", true},
        KolorCase{"TitleTransfer", "TytPlatn", 0, "", false}, KolorCase{"NipZus", "NIP", 2, "", true},
        KolorCase{"NipTax", "NIP", 3, "", false}, KolorCase{"DocTax", "NrDokum", 3, "", true},
        KolorCase{"DocZus", "TypDokum", 2, "", false}, KolorCase{"PeriodTransfer", "Deklaracja", 0, "", true},
        KolorCase{"NumberAlways", "Deklaracja1", 2, "", true}, KolorCase{"SymbolTax", "SYmbol", 3, "", true},
        KolorCase{"SymbolZus", "SYmbol", 2, "", false}, KolorCase{"TaxYear", "OKRok", 3, "", true},
        KolorCase{"TypeCombo", "TypPrzelewu", 2, "", false}, KolorCase{"DecisionS", "DBEdit2", 2, "S - wp", false},
        KolorCase{"DecisionM", "DBEdit2", 2, "M - wp", false}, KolorCase{"DecisionA", "DBEdit2", 2, "A - dod", true},
        KolorCase{"DecisionNone", "DBEdit2", 2, "", true}),
    [](const auto& i) { return std::string(i.param.name); });

struct ZnakCase
{
    const char* name;
    Filtr filtr;
    char znak;
    const char* tekst;
    int kursor;
    int zaznOd;
    int zaznDl;
    bool przepuszcza;
};
class KeyFilter : public testing::TestWithParam<ZnakCase>
{
};
TEST_P(KeyFilter, Decides)
{
    const auto& c = GetParam();
    // The edit state is text, cursor position, selection start and selection length, with -1 as
    // the start when nothing is selected.
    StanEdycji e{c.tekst, c.kursor, c.zaznOd, c.zaznDl};
    // The cast keeps high bytes such as '\xB9' positive where char is signed, so they reach the
    // filter as 128–255 and not as negative values.
    EXPECT_EQ(PrzepuscZnak(c.filtr, static_cast<unsigned char>(c.znak), e), c.przepuszcza);
}
INSTANTIATE_TEST_SUITE_P(
    EntryLogic, KeyFilter,
    testing::Values(ZnakCase{"SharedColon", Filtr::Wspolny, ':', "", 0, -1, 0, false},
                    ZnakCase{"SharedQuote", Filtr::Wspolny, '"', "", 0, -1, 0, false},
                    ZnakCase{"SharedBar", Filtr::Wspolny, '|', "", 0, -1, 0, false},
                    ZnakCase{"SharedLetter", Filtr::Wspolny, 'a', "", 0, -1, 0, true},
                    ZnakCase{"SharedPolish", Filtr::Wspolny, '\xB9', "", 0, -1, 0, true},
                    ZnakCase{"SharedBackspace", Filtr::Wspolny, '\b', "", 0, -1, 0, true},
                    ZnakCase{"AccountComma", Filtr::Rachunek, ',', "", 0, -1, 0, false},
                    ZnakCase{"AccountColon", Filtr::Rachunek, ':', "", 0, -1, 0, false},
                    ZnakCase{"AccountDigit", Filtr::Rachunek, '7', "", 0, -1, 0, true},
                    ZnakCase{"SymbolSpace", Filtr::Symbol, ' ', "", 0, -1, 0, false},
                    ZnakCase{"SymbolBar", Filtr::Symbol, '|', "", 0, -1, 0, false},
                    ZnakCase{"AmountEndAfterTwoDecimals", Filtr::Kwota, '5', "12,34", 5, -1, 0, false},
                    ZnakCase{"AmountBeforeComma", Filtr::Kwota, '5', "12,34", 2, -1, 0, true},
                    ZnakCase{"AmountOneDecimal", Filtr::Kwota, '5', "12,3", 4, -1, 0, true},
                    ZnakCase{"AmountOverSelection", Filtr::Kwota, '5', "12,34", 5, 0, 5, true},
                    ZnakCase{"AmountOverSelectedDecimal", Filtr::Kwota, '5', "12,34", 5, 4, 1, true},
                    ZnakCase{"AmountSecondComma", Filtr::Kwota, ',', "12,3", 4, -1, 0, false},
                    ZnakCase{"AmountCommaReplacingComma", Filtr::Kwota, ',', "12,3", 3, 2, 1, true},
                    ZnakCase{"AmountFirstComma", Filtr::Kwota, ',', "12", 2, -1, 0, true},
                    ZnakCase{"AmountE", Filtr::Kwota, 'e', "12", 2, -1, 0, false},
                    ZnakCase{"AmountBigE", Filtr::Kwota, 'E', "12", 2, -1, 0, false},
                    ZnakCase{"AmountLetter", Filtr::Kwota, 'x', "12", 2, -1, 0, false},
                    ZnakCase{"AmountColon", Filtr::Kwota, ':', "12", 2, -1, 0, false},
                    ZnakCase{"AmountMinus", Filtr::Kwota, '-', "", 0, -1, 0, true},
                    ZnakCase{"DeclarationDigit", Filtr::Deklaracja, '1', "", 0, -1, 0, true},
                    ZnakCase{"DeclarationLetter", Filtr::Deklaracja, 'a', "", 0, -1, 0, false},
                    ZnakCase{"DeclarationSpace", Filtr::Deklaracja, ' ', "", 0, -1, 0, false},
                    ZnakCase{"DeclarationSlash", Filtr::Deklaracja, '/', "", 0, -1, 0, false},
                    ZnakCase{"DeclarationDel", Filtr::Deklaracja, '\x7F', "", 0, -1, 0, false},
                    ZnakCase{"DeclarationHigh", Filtr::Deklaracja, '\xB9', "", 0, -1, 0, true},
                    ZnakCase{"YearDigit", Filtr::Rok, '0', "", 0, -1, 0, true},
                    ZnakCase{"YearSpace", Filtr::Rok, ' ', "", 0, -1, 0, true},
                    ZnakCase{"YearLetter", Filtr::Rok, 'a', "", 0, -1, 0, false},
                    ZnakCase{"YearPolish", Filtr::Rok, '\xB9', "", 0, -1, 0, false},
                    ZnakCase{"YearBang", Filtr::Rok, '!', "", 0, -1, 0, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(EntryLogic, TaxTitleStopsAtForty)
{
    const std::string czterdziesci(40, 'x');
    // The tax title is limited to 40 characters: at 39 a key is accepted, and at 40 letters,
    // spaces and high bytes are refused.
    EXPECT_TRUE(PrzepuscZnak(Filtr::TytulUS, 'a', {std::string(39, 'x'), 39, -1, 0}));
    EXPECT_FALSE(PrzepuscZnak(Filtr::TytulUS, 'a', {czterdziesci, 40, -1, 0}));
    EXPECT_FALSE(PrzepuscZnak(Filtr::TytulUS, ' ', {czterdziesci, 40, -1, 0}));
    EXPECT_FALSE(PrzepuscZnak(Filtr::TytulUS, '\xB9', {czterdziesci, 40, -1, 0}));
    // Backspace passes even at the limit, since it can only shorten the text.
    EXPECT_TRUE(PrzepuscZnak(Filtr::TytulUS, '\b', {czterdziesci, 40, -1, 0}));
    // Typing over a selected character keeps the length.
    EXPECT_TRUE(PrzepuscZnak(Filtr::TytulUS, 'a', {czterdziesci, 40, 39, 1}));
}
