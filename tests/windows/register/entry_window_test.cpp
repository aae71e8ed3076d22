// The order entry window driven as a user would: each kind of order typed in
// and saved, and what reached the orders table.
#include "windows/register/entry_window_fixture.h"
#include "windows/register/settings_window.h"

#include "core/brumo_tools.h"

#include <QTimer>

#include "windows/cut_text.h"

using namespace entrytest;

namespace {

// Held as bytes, not as a QString: the tests compare it with cp::w of the name field's text and
// with the stored NA field, which both compare as std::string.
const char* kZUS = "Zak\xB3"
                   "ad Ubezpiecze\xF1 Spo\xB3"
                   "ecznych";

using EntryWindow = EntryFixture;

// Salary layout: ustawienia(1) opens the new row on TypPrzelewu index 1 with Panel2 and Panel3
// hidden. Zapisz then stores the row with SO 60, ZS "N" and a blank TW. The number in Nr_r comes
// from m_glowny.
TEST_F(EntryWindow, NewSalaryOrderStartsFromDefaultsAndIsStored)
{
    ustawienia(1);
    // Set before nowy, the same order every test here keeps. The stored Nr_r further down is
    // expected to equal this value.
    m_glowny = m_rach2;
    nowy();
    EXPECT_EQ(m_okno->windowTitle(), QStringLiteral("Dodaj nową pozycję"));
    EXPECT_EQ(c("TypPrzelewu")->currentIndex(), 1);
    EXPECT_TRUE(w<QWidget>("Panel2")->isHidden());
    EXPECT_TRUE(w<QWidget>("Panel3")->isHidden());
    EXPECT_TRUE(w<QCheckBox>("CheckZapis")->isChecked());
    EXPECT_EQ(c("DBLookupComboBox1")->currentText(), QStringLiteral("Konto VAT"));

    wpisz(e("DBEdit1"), QStringLiteral("Jan Kowalski"));
    wpisz(e("DBEdit7"), QStringLiteral("Polna 1"));
    wpisz(e("DBEdit3"), QStringLiteral("00-001 Warszawa"));
    wpisz(e("DBEdit4"), QStringLiteral("61109010140000071219812874"));
    // A comma is the decimal mark: "1234,5" reads as 1234 zł 50 gr, which is the 123450 grosze
    // checked after the save.
    wpisz(e("DBEdit6"), QStringLiteral("1234,5"));
    wpisz(c("DBEdit5"), QStringLiteral("Pensja za luty"));
    // Every successful Zapisz in this file ends with result 6 and a hidden window. Anuluj ends
    // with 2.
    kliknij("Zapisz");

    EXPECT_EQ(m_okno->result(), 6);
    EXPECT_FALSE(m_okno->isVisible());
    // After the save the table is back in Browse with exactly one row, so zapisany() reads the row
    // this window posted.
    EXPECT_EQ(m_t->Bazad.state(), db::State::Browse);
    ASSERT_EQ(m_t->Bazad.recordCount(), 1);
    const TPrzelew p = zapisany();
    EXPECT_EQ(p.NA, "Jan Kowalski");
    EXPECT_EQ(p.UL, "Polna 1");
    EXPECT_EQ(p.PT, "00-001 Warszawa");
    // Reformatted when the user left the field.
    EXPECT_EQ(p.ID, "61 1090 1014 0000 0712 1981 2874");
    EXPECT_EQ(p.KO, Amount::fromGrosze(123450));
    EXPECT_EQ(p.TO, "Pensja za luty");
    // SO and ZS are filled by the window from the chosen type. The test typed neither of them. A
    // plain transfer stores 43 and a ZUS order stores 340 in other tests.
    EXPECT_EQ(p.SO, 60);
    EXPECT_EQ(p.ZS, "N");
    EXPECT_EQ(p.TW, " ");
    EXPECT_EQ(p.Nr_r, m_rach2);
    EXPECT_EQ(p.Zapis, "T");
    // The period "022015" is the default the window offers. It is stored even though this type
    // never showed the field.
    EXPECT_EQ(p.D1, "022015");
    EXPECT_TRUE(komunikaty().empty());
    // The title is offered next time.
    EXPECT_EQ(c("DBEdit5")->itemText(0), QStringLiteral("Pensja za luty"));
}

TEST_F(EntryWindow, DefaultsComeFromTheSettingsWindow)
{
    ustawienia(0);
    // Settings written through this window win over the ones ustawienia(0) put in place. That is
    // why the type index below is 1 and not 0.
    TForm4 ustawieniaOkno;
    TUstawienia u = ustawieniaOkno.Ustawienia();
    u.TypPrzelewu = 1;
    // With ParamiWNMA set, Panel_RF is shown in the new order.
    u.ParamiWNMA = true;
    ustawieniaOkno.UstawUstawienia(u);
    nowy();
    EXPECT_EQ(c("TypPrzelewu")->currentIndex(), 1) << "the window's default, not the file's";
    EXPECT_FALSE(w<QWidget>("Panel_RF")->isHidden());
}

// KontekstWalidacji stays false while the window is only open, not posting. A post made straight
// on Bazad therefore keeps the test's own SO, ZS and Nr_r. It does not get the window's salary
// values or m_rach2.
TEST_F(EntryWindow, ControlsCountOnlyInItsOwnPost)
{
    ustawienia(1);
    m_glowny = m_rach2;
    nowy();
    EXPECT_FALSE(m_okno->KontekstWalidacji()) << "shown, but not posting";
    // A post by anyone else while the window is shown takes nothing from it.
    m_t->Bazad.field("SO").setAsInt(43);
    m_t->Bazad.field("Nr_r").setAsInt(m_rach1);
    m_t->Bazad.post();
    const TPrzelew p = zapisany();
    // The 43 set by hand survives. ZS stays empty, so nothing from the open window was applied to
    // this post.
    EXPECT_EQ(p.SO, 43);
    EXPECT_EQ(p.ZS, "");
    EXPECT_EQ(p.Nr_r, m_rach1);
}

TEST_F(EntryWindow, ZusOrderFillsFixedDataAndIsStoredComplete)
{
    ustawienia(0);
    m_glowny = m_rach1;
    nowy();
    // Type index 2 writes the fixed payee name and town. The account field stays empty and
    // read-only until a title is chosen in TytPlatn.
    wybierz(c("TypPrzelewu"), 2);
    EXPECT_EQ(cp::w(e("DBEdit1")->text()), kZUS);
    EXPECT_EQ(e("DBEdit3")->text(), QStringLiteral("Warszawa"));
    EXPECT_EQ(e("DBEdit4")->text(), QString()) << "no title chosen yet";
    EXPECT_FALSE(w<QWidget>("Panel2")->isHidden());
    EXPECT_TRUE(e("DBEdit4")->isReadOnly());
    EXPECT_TRUE(wymagane(e("DBEdit3")));
    EXPECT_TRUE(wymagane(e("NIP")));
    EXPECT_FALSE(wymagane(c("TypDokum")));

    wybierz(c("TytPlatn"), 0);
    // Each TytPlatn item brings its own account number. The window sets it and formats it in
    // groups of four.
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("83 1010 1023 0000 2613 9510 0000"));
    wybierz(c("TypPrzelewu"), 0);
    // Choosing type 2 again writes the current title's account once more, this time grouped as
    // shown. The test pins the text exactly as it comes out.
    wybierz(c("TypPrzelewu"), 2);
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("83 10101023 0000261395100000"));
    wybierz(c("TytPlatn"), 3);
    // Title 3 followed by type 2 gives another account. The account finally stored is the one for
    // the title chosen last (2, on the next line), not any of those checked here.
    wybierz(c("TypPrzelewu"), 2);
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("68 1010 1023 0000 2613 9540 0000"));
    wybierz(c("TytPlatn"), 2);

    wpisz(e("NIP"), QStringLiteral("8567346215"));
    wybierzTekst(c("TypWpl"),
                 cp::q("S - wp\xB3"
                       "ata dotyczy sk\xB3"
                       "adki za jeden miesi\xB9"
                       "c"));
    // The period field already holds the offered "022015" when the payment type is chosen, so this
    // test never types it.
    EXPECT_EQ(e("Deklaracja")->text(), QStringLiteral("022015"));
    // For this payment type DBEdit2 is read-only and not required. The save below therefore stores
    // D3 empty.
    EXPECT_TRUE(e("DBEdit2")->isReadOnly());
    EXPECT_FALSE(wymagane(e("DBEdit2")));
    // The declaration-number combo offers 88 items here. A row opened for editing with payment
    // type A offers 5 (see ZusRowOpensWithoutRunningTheTypeHandler).
    EXPECT_EQ(c("Deklaracja1")->count(), 88);
    wybierzTekst(c("Deklaracja1"), QStringLiteral("01"));
    wybierzTekst(c("TypDokum"), QStringLiteral("P - PESEL"));
    wpisz(e("NrDokum"), QStringLiteral("44051401359"));
    wpisz(e("DBEdit6"), QStringLiteral("500"));
    kliknij("Zapisz");

    EXPECT_EQ(m_okno->result(), 6);
    const TPrzelew p = zapisany();
    EXPECT_EQ(p.NA, kZUS);
    EXPECT_EQ(p.PT, "Warszawa");
    EXPECT_EQ(p.ID, "73 1010 1023 0000 2613 9530 0000");
    // SO 340 and ZS "T" come with the ZUS type. The title "Przelew na ZUS" is filled in by the
    // window, not typed.
    EXPECT_EQ(p.SO, 340);
    EXPECT_EQ(p.ZS, "T");
    EXPECT_EQ(p.TO, "Przelew na ZUS");
    EXPECT_EQ(p.NP, "8567346215");
    EXPECT_EQ(p.TD, "P");
    EXPECT_EQ(p.ND, "44051401359");
    EXPECT_EQ(p.TW, "S");
    EXPECT_EQ(p.D1, "022015");
    EXPECT_EQ(p.D2, "01");
    EXPECT_EQ(p.D3, "");
    EXPECT_EQ(p.KO, Amount::fromZloty(500));
    EXPECT_EQ(p.Zapis, "T");
    EXPECT_TRUE(komunikaty().empty()) << komunikaty().front().toStdString();
}

TEST_F(EntryWindow, TaxOrderComposesPeriodAndClearsHiddenCombos)
{
    // ustawienia(3) opens the tax layout directly. The year combo offers 21 items, starting at
    // "05".
    ustawienia(3);
    m_glowny = m_rach1;
    nowy();
    EXPECT_FALSE(w<QWidget>("Panel2")->isHidden());
    EXPECT_TRUE(wymagane(e("SYmbol")));
    EXPECT_TRUE(wymagane(c("TypDokum")));
    EXPECT_EQ(c("TypDokum")->itemText(1), QStringLiteral("N - NIP"));
    EXPECT_EQ(w<QLabel>("LabelTypDokum")->text(), QStringLiteral("Typ identyfikatora dokumentu"));
    ASSERT_EQ(c("OKRok")->count(), 21);
    EXPECT_EQ(c("OKRok")->itemText(0), QStringLiteral("05"));

    wpisz(e("DBEdit1"), QStringLiteral("Urzad Skarbowy Krakow"));
    wpisz(e("DBEdit4"), QStringLiteral("61109010140000071219812874"));
    wpisz(e("DBEdit6"), QStringLiteral("77"));
    // 45 characters are typed, but a tax-office title keeps only 40. The stored TO below is 40
    // 'x'.
    wpisz(c("DBEdit5"), QString(45, QLatin1Char('x')));
    EXPECT_EQ(c("DBEdit5")->currentText().size(), 40) << "a tax-office title takes 40 characters";

    wybierzTekst(c("OKRok"), QStringLiteral("15"));
    wybierzTekst(c("OKTyp"), QStringLiteral("D"));
    EXPECT_FALSE(c("OKre1")->isHidden());
    EXPECT_FALSE(c("OKre2")->isHidden());
    wybierzTekst(c("OKre1"), QStringLiteral("04"));
    wybierzTekst(c("OKre2"), QStringLiteral("12"));
    // OK is composed as year + period type + first number + second number. Here "15" + "D" + "04"
    // + "12" gives "15D0412".
    EXPECT_EQ(m_t->Bazad.field("OK").asString(), "15D0412");
    // A month period hides the month combo, which keeps nothing.
    wybierzTekst(c("OKTyp"), QStringLiteral("M"));
    EXPECT_TRUE(c("OKre2")->isHidden());
    EXPECT_EQ(c("OKre2")->currentText(), QString());
    EXPECT_EQ(c("OKTyp")->toolTip(), QStringLiteral("Miesiąc"));
    // With the month combo cleared, the composition drops it: "15" + "M" + "04" gives "15M04".
    EXPECT_EQ(m_t->Bazad.field("OK").asString(), "15M04");
    wybierzTekst(c("OKTyp"), QStringLiteral("R"));
    EXPECT_TRUE(c("OKre1")->isHidden());
    // Period type R hides OKre1 as well, leaving year and type only: "15R".
    EXPECT_EQ(m_t->Bazad.field("OK").asString(), "15R");
    wybierzTekst(c("OKTyp"), QStringLiteral("K"));
    // Type K with "04" is what reaches the save as "15K04".
    wybierzTekst(c("OKre1"), QStringLiteral("04"));

    wpisz(e("SYmbol"), QStringLiteral("pit 4r"));
    // The symbol is normalised only when focus leaves it: "pit 4r" loses its space and is
    // upper-cased to "PIT4R".
    przejdz(e("DBEdit1"));
    EXPECT_EQ(e("SYmbol")->text(), QStringLiteral("PIT4R"));
    wybierzTekst(c("TypDokum"), QStringLiteral("N - NIP"));
    wpisz(e("NrDokum"), QStringLiteral("8567346215"));
    przejdz(e("DBEdit1"));
    kliknij("Zapisz");

    EXPECT_EQ(m_okno->result(), 6);
    const TPrzelew p = zapisany();
    EXPECT_EQ(p.SO, 342);
    // Tax orders store SO 342 and ZS "U". The identifier type is stored as its first letter, "N".
    EXPECT_EQ(p.ZS, "U");
    EXPECT_EQ(p.OK, "15K04");
    EXPECT_EQ(p.SY, "PIT4R");
    EXPECT_EQ(p.TD, "N");
    EXPECT_EQ(p.ND, "8567346215");
    EXPECT_EQ(p.TO, std::string(40, 'x'));
    EXPECT_EQ(p.Zapis, "T");
    EXPECT_TRUE(komunikaty().empty()) << komunikaty().front().toStdString();
}

TEST_F(EntryWindow, FilteredKeysAreDroppedAsTyped)
{
    nowy();
    // The name filter drops ':', '"' and '|' as each key arrives, so "A:B\"C|D" becomes "ABCD".
    wpisz(e("DBEdit1"), QStringLiteral("A:B\"C|D"));
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("ABCD"));
    wpisz(c("DBEdit5"), QStringLiteral("t:y|t\"u\u0142"));
    EXPECT_EQ(c("DBEdit5")->currentText(), QStringLiteral("tytuł"));
    // The account field keeps digits only here. The comma, quote and colon are dropped, so
    // "12,34\"5:" becomes "12345".
    wpisz(e("DBEdit4"), QStringLiteral("12,34\"5:"));
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("12345"));
    // In the amount, letters go, a second comma goes and a third decimal goes. Traced: 1, e
    // dropped, 2, ',' kept, 3, second ',' dropped, 4, a dropped, 5 refused as a third decimal. The
    // result is "12,34".
    wpisz(e("DBEdit6"), QStringLiteral("1e2,3,4a5"));
    EXPECT_EQ(e("DBEdit6")->text(), QStringLiteral("12,34"));
    // A third decimal is refused at the end, a digit before the comma is not.
    wpisz(e("DBEdit6"), QStringLiteral("9"));
    EXPECT_EQ(e("DBEdit6")->text(), QStringLiteral("12,34"));
    e("DBEdit6")->setCursorPosition(2);
    // With the cursor between "12" and ",", the 9 is an integer digit and is accepted: "129,34",
    // which is 12934 grosze in KO.
    wpisz(e("DBEdit6"), QStringLiteral("9"));
    EXPECT_EQ(e("DBEdit6")->text(), QStringLiteral("129,34"));
    EXPECT_EQ(m_t->Bazad.field("KO").asAmount(), Amount::fromGrosze(12934));
    // Characters the bank's code page lacks never reach the row.
    wpisz(e("DBEdit7"), QStringLiteral("ul. \u0416"));
    EXPECT_EQ(e("DBEdit7")->text(), QStringLiteral("ul. "));
    wpisz(e("DBEdit7"), QStringLiteral("ąę"));
    // The two Polish letters are kept and stored in the row as the two single bytes shown. The
    // earlier character with no such byte was dropped as it was typed.
    EXPECT_EQ(m_t->Bazad.field("UL").asString(), "ul. \xB9\xEA");
}

TEST_F(EntryWindow, EditFieldsTakeNoMoreThanTheirTableFields)
{
    // Each edit's maxLength equals its table field's length, so typing can never overflow a
    // column. The combos' line edits carry the same kind of limit.
    ustawienia(2, true);
    nowy();
    struct Limit
    {
        const char* kontrolka;
        int dlugosc;
    };
    for (const Limit l :
         {Limit{"DBEdit1", 70}, Limit{"DBEdit7", 35}, Limit{"DBEdit3", 35}, Limit{"DBEdit4", 50}, Limit{"NIP", 10},
          Limit{"NrDokum", 14}, Limit{"Deklaracja", 6}, Limit{"DBEdit2", 15}, Limit{"SYmbol", 7}, Limit{"PARAM", 16}})
        EXPECT_EQ(e(l.kontrolka)->maxLength(), l.dlugosc) << l.kontrolka;
    EXPECT_EQ(c("DBEdit5")->lineEdit()->maxLength(), 140);
    EXPECT_EQ(c("DBComboBox1")->lineEdit()->maxLength(), 35);
    EXPECT_EQ(c("Deklaracja1")->lineEdit()->maxLength(), 2);

    wybierzTekst(c("TypDokum"), QStringLiteral("2 - Paszport"));
    EXPECT_FALSE(e("NrDokum")->isReadOnly());
    wpisz(e("NrDokum"), QStringLiteral("AB-1234567890123456"));
    // Traced: "AB-1234567890123456" loses its hyphen, giving 18 characters. The 14-character limit
    // then keeps "AB123456789012".
    EXPECT_EQ(e("NrDokum")->text(), QStringLiteral("AB123456789012")) << "hyphens dropped, 14 characters kept";
    EXPECT_EQ(m_t->Bazad.field("ND").asString(), "AB123456789012");
    wpisz(e("DBEdit1"), QString(75, QLatin1Char('n')));
    // 75 characters typed into the name leave exactly 70 in NA.
    EXPECT_EQ(m_t->Bazad.field("NA").asString(), std::string(70, 'n'));
}

TEST_F(EntryWindow, RequiredFieldsColouredByType)
{
    // On the plain transfer type, name, amount, account combo and title are required. Street, town
    // and type are not.
    ustawienia(0);
    nowy();
    EXPECT_TRUE(wymagane(e("DBEdit1")));
    EXPECT_TRUE(wymagane(e("DBEdit6")));
    EXPECT_TRUE(wymagane(c("DBLookupComboBox1")));
    EXPECT_TRUE(wymagane(c("DBEdit5")));
    EXPECT_FALSE(wymagane(e("DBEdit7")));
    EXPECT_FALSE(wymagane(e("DBEdit3")));
    EXPECT_FALSE(wymagane(c("TypPrzelewu")));
    // A field that is not required keeps a white base. A required one is painted (255, 221, 221),
    // as EntryWindowColours checks.
    EXPECT_EQ(e("DBEdit7")->palette().color(QPalette::Base), QColor(Qt::white));

    wybierz(c("TypPrzelewu"), 2);
    EXPECT_TRUE(wymagane(e("DBEdit3")));
    EXPECT_TRUE(wymagane(c("TytPlatn")));
    // On the ZUS type the town, the title combo and DBEdit2 become required.
    EXPECT_TRUE(wymagane(e("DBEdit2")));
    wybierzTekst(c("TypWpl"),
                 cp::q("M - wp\xB3"
                       "ata dotyczy sk\xB3"
                       "adki za okres d\xB3u\xBFszy ni\xBF jeden miesi\xB9"
                       "c"));
    // Payment type M lifts the requirement on DBEdit2.
    EXPECT_FALSE(wymagane(e("DBEdit2")));
    // The street may be hidden itself or through a hidden parent; either way counts as not shown.
    EXPECT_TRUE(w<QWidget>("DBEdit7")->isHidden() || !e("DBEdit7")->isVisibleTo(m_okno.get()));

    wybierz(c("TypPrzelewu"), 3);
    // On the tax type town and NIP are no longer required, NrDokum and the year combo are, and the
    // street is shown again.
    EXPECT_FALSE(wymagane(e("DBEdit3")));
    EXPECT_FALSE(wymagane(e("NIP")));
    EXPECT_TRUE(wymagane(e("NrDokum")));
    EXPECT_TRUE(wymagane(c("OKRok")));
    EXPECT_TRUE(e("DBEdit7")->isVisibleTo(m_okno.get()));
}

// Choices in the window redraw the fields the checks then require: a row per
// control and the choices made before it is looked at.
struct WyborKoloru
{
    const char* nazwa;
    // Index chosen in TypPrzelewu. A nullptr in any of the next three fields leaves that combo as
    // nowy and the type choice set it.
    int typ;
    const char* typWpl; // start of the payment-type item, Windows-1250
    const char* typDokum; // identifier-type item, Windows-1250
    const char* okTyp; // tax-period type
    // Object name of the control whose requirement and colour are checked.
    const char* kontrolka;
    // Whether the control must be reported required and painted (255, 221, 221) rather than white.
    bool wymagane;
};

// Gives gtest the row's name in failure output instead of a dump of the struct's bytes.
void PrintTo(const WyborKoloru& w, std::ostream* os)
{
    *os << w.nazwa;
}

class EntryWindowColours : public EntryFixture, public ::testing::WithParamInterface<WyborKoloru>
{
protected:
    // Chooses the first item whose text starts with the prefix, converted by cp::q. If none
    // matches, the test fails through ADD_FAILURE, so a renamed item cannot leave the combo
    // unchanged unnoticed.
    void wybierzPoczatek(QComboBox* combo, const char* poczatek)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(cp::q(poczatek))) {
                wybierz(combo, i);
                return;
            }
        ADD_FAILURE() << poczatek;
    }
};

TEST_P(EntryWindowColours, RequiredAsTheChecksAfterTheChoices)
{
    const auto& p = GetParam();
    ustawienia(0);
    nowy();
    wybierz(c("TypPrzelewu"), p.typ);
    if (p.typWpl)
        wybierzPoczatek(c("TypWpl"), p.typWpl);
    if (p.typDokum)
        wybierzPoczatek(c("TypDokum"), p.typDokum);
    if (p.okTyp) {
        // A year is chosen before the period type in every row that sets the period type.
        wybierzTekst(c("OKRok"), QStringLiteral("15"));
        wybierzTekst(c("OKTyp"), QLatin1String(p.okTyp));
    }
    auto* k = w<QWidget>(p.kontrolka);
    // A row naming a control that its choices keep hidden stops here, before any colour is
    // compared.
    ASSERT_TRUE(k->isVisibleTo(m_okno.get()));
    EXPECT_EQ(wymagane(k), p.wymagane);
    EXPECT_EQ(k->palette().color(QPalette::Base), p.wymagane ? QColor(255, 221, 221) : QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(
    Wybory, EntryWindowColours,
    ::testing::Values(WyborKoloru{"taxYear", 3, nullptr, nullptr, nullptr, "OKRok", true},
                      WyborKoloru{"taxPeriodType", 3, nullptr, nullptr, nullptr, "OKTyp", true},
                      WyborKoloru{"taxMonthNumber", 3, nullptr, nullptr, "M", "OKre1", true},
                      WyborKoloru{"taxDecadeNumber", 3, nullptr, nullptr, "D", "OKre1", true},
                      WyborKoloru{"taxDecadeMonth", 3, nullptr, nullptr, "D", "OKre2", true},
                      WyborKoloru{"taxIdentityCard", 3, nullptr, "1 - Dow\xF3", nullptr, "NrDokum", true},
                      WyborKoloru{"zusNoIdentifier", 2, nullptr, nullptr, nullptr, "NrDokum", false},
                      WyborKoloru{"zusPesel", 2, nullptr, "P - PESEL", nullptr, "NrDokum", true},
                      WyborKoloru{"zusRegon", 2, nullptr, "R - REGON", nullptr, "NrDokum", true},
                      WyborKoloru{"zusIdentityCard", 2, nullptr, "1 - Dow\xF3", nullptr, "NrDokum", false},
                      WyborKoloru{"zusPeriodS", 2, "S - ", nullptr, nullptr, "Deklaracja", true},
                      WyborKoloru{"zusPeriodD", 2, "D - ", nullptr, nullptr, "Deklaracja", false},
                      WyborKoloru{"zusPeriodE", 2, "E - ", nullptr, nullptr, "Deklaracja", false},
                      WyborKoloru{"zusNumberD", 2, "D - ", nullptr, nullptr, "Deklaracja1", true}),
    [](const auto& i) { return std::string(i.param.nazwa); });

// An additional fee's period may stay empty: leaving it empty says nothing.
TEST_F(EntryWindow, EmptyPeriodOfAnAdditionalFeeIsNotChecked)
{
    ustawienia(2);
    nowy();
    wybierzTekst(c("TypWpl"),
                 cp::q("D - p\xB3"
                       "atnik wp\xB3"
                       "aca op\xB3"
                       "at\xEA dodatkow\xB9 wymierzon\xB9 przez ZUS"));
    e("Deklaracja")->clear();
    wpisz(e("Deklaracja"), QString());
    przejdz(e("DBEdit6"));
    // Leaving an empty period with payment type D raises no message at all. Compare "empty" in the
    // period test table, where a required period reports both year and month.
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(EntryWindow, TypingZusAccountSwitchesTypeWithoutOverwritingPayee)
{
    ustawienia(0);
    nowy();
    wpisz(e("DBEdit1"), QStringLiteral("Moja firma"));
    wpisz(e("DBEdit4"), QStringLiteral("83101010230000261395100000"));
    // Typing this account on a plain transfer switches the order to type 2 and the first title.
    // The typed payee is kept rather than replaced by the fixed ZUS name.
    EXPECT_EQ(c("TypPrzelewu")->currentIndex(), 2);
    EXPECT_EQ(c("TytPlatn")->currentIndex(), 0);
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Moja firma"));
    EXPECT_FALSE(w<QWidget>("Panel2")->isHidden()) << "the layout follows after the key";
}

TEST_F(EntryWindow, ChecksRunOnlyWhenFocusMovesWithinTheWindow)
{
    ustawienia(2);
    nowy();
    // A NIP with ten digits, typed so that focus leaving within the window would check it.
    wpisz(e("NIP"), QStringLiteral("1234567890"));
    // Losing the focus to another window or a popup checks nothing.
    QFocusEvent doOkna(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // FocusOut events with the active-window and popup reasons are sent straight to the field.
    // They stand for focus going to another window and to a list popup, and neither may raise the
    // check.
    QApplication::sendEvent(e("NIP"), &doOkna);
    QFocusEvent doListy(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(e("NIP"), &doListy);
    EXPECT_TRUE(komunikaty().empty());
    // Moving to another field of the window is what runs the check: exactly one Error message
    // follows, and the text is left for the user to correct.
    przejdz(e("DBEdit6"));
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Błędny NIP"));
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_EQ(e("NIP")->text(), QStringLiteral("1234567890")) << "the value stays";
    // Anuluj takes no focus: leaving by it checks nothing.
    msg::clearShownForTests();
    e("NIP")->setFocus(Qt::MouseFocusReason);
    // Anuluj takes no focus, so the NIP never loses it and nothing is checked. The window closes
    // with result 2.
    kliknij("Anuluj");
    EXPECT_TRUE(komunikaty().empty());
    EXPECT_EQ(m_okno->result(), 2);
}

TEST_F(EntryWindow, DeclarationChecksOnLeaving)
{
    ustawienia(2);
    nowy();
    wybierzTekst(c("TypWpl"),
                 cp::q("M - wp\xB3"
                       "ata dotyczy sk\xB3"
                       "adki za okres d\xB3u\xBFszy ni\xBF jeden miesi\xB9"
                       "c"));
    c("Deklaracja1")->lineEdit()->clear();
    // For payment type M a declaration number of 50 is refused on leaving. The message gives the
    // two allowed ranges.
    wpisz(c("Deklaracja1"), QStringLiteral("50"));
    przejdz(e("DBEdit6"));
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0],
              QStringLiteral("Błędny numer deklaracji. Oczekiwana wartość z zakresu 01 - 49 lub 51 - 89"));

    msg::clearShownForTests();
    wybierzTekst(c("TypWpl"),
                 cp::q("A - dodatkowa op\xB3"
                       "ata za b\xB3"
                       "edy p\xB3"
                       "atnika"));
    c("Deklaracja1")->lineEdit()->clear();
    // After switching to payment type A, the number 40 passes on leaving without a message.
    wpisz(c("Deklaracja1"), QStringLiteral("40"));
    przejdz(e("DBEdit6"));
    EXPECT_TRUE(komunikaty().empty());

    e("Deklaracja")->clear();
    // The period field keeps digits only: "13a19/89" becomes "131989". Month 13 and year 1989 then
    // both fail, and the year message comes first.
    wpisz(e("Deklaracja"), QStringLiteral("13a19/89"));
    EXPECT_EQ(e("Deklaracja")->text(), QStringLiteral("131989"));
    przejdz(e("DBEdit6"));
    EXPECT_EQ(komunikaty(),
              (std::vector<QString>{QStringLiteral("Błędny rok w deklaracji"),
                                    QStringLiteral("Błędny miesiąc w deklaracji")}));
}

TEST_F(EntryWindow, AccountCheckedAndFormattedOnLeaving)
{
    ustawienia(0);
    // With WymaganyNRB set, an account with a wrong check number is reported on leaving.
    app().WymaganyNRB = true;
    nowy();
    wpisz(e("DBEdit4"), QStringLiteral("62109010140000071219812874"));
    przejdz(e("DBEdit6"));
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0],
              QStringLiteral("błędna liczba kontrolna rachunku NRB\nlub rachunek niezgodny ze standardem NRB"));
    // A refused account is left exactly as typed, with no grouping into fours as a good one gets.
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("62109010140000071219812874"));
    // An empty account is left to the check when the order is saved.
    msg::clearShownForTests();
    e("DBEdit4")->clear();
    e("DBEdit4")->setFocus(Qt::MouseFocusReason);
    // An empty account raises nothing on leaving. It is left to the check that runs at Zapisz.
    przejdz(e("DBEdit6"));
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(EntryWindow, TaxOfficeNameHintForOrdinaryTransfer)
{
    ustawienia(0);
    nowy();
    wpisz(e("DBEdit1"), QStringLiteral("Pierwszy Urząd Skarbowy"));
    przejdz(e("DBEdit6"));
    ASSERT_EQ(komunikaty().size(), 1u);
    // A payee name naming a tax office on a plain transfer is a hint of kind Information, not an
    // Error.
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Information);
    EXPECT_EQ(komunikaty()[0],
              QStringLiteral("Dla przelewu na Urząd Skarbowy należy wybrać Typ operacji: "
                             "Przelew na Urząd Skarbowy"));
}

// The pick and add buttons beside the name are for the mouse only.
TEST_F(EntryWindow, TabFromThePayeeGoesToTheStreetAndASpaceOpensNothing)
{
    nowy();
    e("DBEdit1")->setFocus(Qt::MouseFocusReason);
    // A counterparties window opened by mistake is counted and closed again.
    int otwarte = 0;
    // While the keys are pressed, the timer closes every 5 ms any modal dialog other than the
    // entry window and counts it. Without it, a counterparties dialog opened by mistake would
    // block the test.
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m != m_okno.get()) {
            ++otwarte;
            static_cast<QDialog*>(m)->reject();
        }
    });
    t.start();
    // Tab from the name lands on the street, so the pick and add buttons between them are not in
    // the tab chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e("DBEdit7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The 20 ms wait gives the timer several ticks to catch a dialog before it is stopped.
    QTest::qWait(20);
    t.stop();
    EXPECT_EQ(otwarte, 0);
    // The space went into the street as text and opened no dialog.
    EXPECT_EQ(e("DBEdit7")->text(), QStringLiteral(" "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), e("DBEdit1"));
}

// Parameter is the TypPrzelewu index, 0 to 3. nazwaUkladu names it and has an entry for exactly
// those four.
class EntryLayouts : public EntryFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(EntryLayouts, NoTextIsCut)
{
    nowy();
    wybierz(c("TypPrzelewu"), GetParam());
    // Pending layout events run first, so ucieteTeksty measures the layout of the chosen type
    // rather than the previous one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wintest::ucieteTeksty(m_okno.get()).isEmpty())
        << wintest::ucieteTeksty(m_okno.get()).join(QLatin1Char('\n')).toStdString();
}

std::string nazwaUkladu(const ::testing::TestParamInfo<int>& p)
{
    // Indexed by the parameter directly; values other than 0 to 3 would read past the array.
    static const char* const nazwy[] = {"transfer", "salary", "socialInsurance", "taxOffice"};
    return nazwy[p.param];
}

INSTANTIATE_TEST_SUITE_P(Types, EntryLayouts, ::testing::Values(0, 1, 2, 3), nazwaUkladu);

TEST_F(EntryWindow, AnulujDropsTheNewRow)
{
    nowy();
    wpisz(e("DBEdit1"), QStringLiteral("Nikt"));
    // Anuluj on a new row cancels the insert: the table returns to Browse with no row.
    kliknij("Anuluj");
    EXPECT_EQ(m_okno->result(), 2);
    EXPECT_EQ(m_t->Bazad.state(), db::State::Browse);
    EXPECT_EQ(m_t->Bazad.recordCount(), 0);
}

class EntryWindowEdit : public EntryFixture
{
protected:
    // The three rows are seeded in this order. The tests reach them by first, next and last and
    // expect recNo 1 to 3 in this order.
    void SetUp() override
    {
        EntryFixture::SetUp();
        dodaj("Adamski", 43, "", "");
        dodaj("Bednarek", 342, "05D0412", "N");
        dodaj("Cyran", 60, "", "");
    }
    void dodaj(const char* na, int so, const char* ok, const char* td)
    {
        auto& b = m_t->Bazad;
        b.append();
        b.field("NA").setAsString(na);
        b.field("SO").setAsInt(so);
        b.field("OK").setAsString(ok);
        b.field("TD").setAsString(td);
        // Every row starts with 10 zł and Zapis "N", which the edit tests compare against after
        // cancelling.
        b.field("KO").setAsAmount(Amount::fromZloty(10));
        b.field("Zapis").setAsString("N");
        b.field("Nr_r").setAsInt(m_rach2);
        b.post();
    }
};

TEST_F(EntryWindowEdit, ExistingTaxRowFillsTheCombos)
{
    m_t->Bazad.first();
    m_t->Bazad.next();
    // The second row, with SO 342, opens as type 3. "05D0412" is split back into "05", "D", "04"
    // and "12", and TD "N" selects "N - NIP".
    edytuj();
    EXPECT_EQ(m_okno->windowTitle(), QStringLiteral("Edycja"));
    EXPECT_FALSE(w<QWidget>("Panel3")->isHidden());
    // Zapis "N" in the row leaves the CheckZapis box unchecked.
    EXPECT_FALSE(w<QCheckBox>("CheckZapis")->isChecked());
    EXPECT_EQ(c("TypPrzelewu")->currentIndex(), 3);
    EXPECT_EQ(c("TypDokum")->currentText(), QStringLiteral("N - NIP"));
    EXPECT_EQ(c("OKRok")->currentText(), QStringLiteral("05"));
    EXPECT_EQ(c("OKTyp")->currentText(), QStringLiteral("D"));
    EXPECT_EQ(c("OKre1")->currentText(), QStringLiteral("04"));
    EXPECT_EQ(c("OKre2")->currentText(), QStringLiteral("12"));
    EXPECT_EQ(c("DBLookupComboBox1")->currentText(), QStringLiteral("Konto VAT"));
    EXPECT_TRUE(w<TToolbarButton>("Nastepny")->isEnabled());
    // On a middle row both navigation buttons are enabled.
    EXPECT_TRUE(w<TToolbarButton>("Poprzedni")->isEnabled());
    kliknij("Anuluj");
    // Anuluj leaves OK exactly as it was, so the combos filled from it wrote nothing back.
    EXPECT_EQ(m_t->Bazad.field("OK").asString(), "05D0412");
}

TEST_F(EntryWindowEdit, ZusRowOpensWithoutRunningTheTypeHandler)
{
    auto& b = m_t->Bazad;
    b.append();
    b.field("NA").setAsString("ZUS Oddzia\xB3 Krak\xF3w");
    b.field("ZS").setAsString("T");
    b.field("ID").setAsString("78 1010 1023 0000 2613 9520 0000");
    b.field("TW").setAsString("A");
    b.post();
    edytuj();
    // ZS "T" alone makes the row open as a ZUS order, whatever its SO. The title index 1 is found
    // from the account.
    EXPECT_EQ(c("TypPrzelewu")->currentIndex(), 2) << "a ZUS row whatever its code";
    EXPECT_EQ(c("TytPlatn")->currentIndex(), 1);
    EXPECT_EQ(c("TypWpl")->currentIndex(), 0);
    EXPECT_EQ(c("Deklaracja1")->count(), 5);
    // The stored name and account stay as they are. Opening the row did not run the type handler
    // that would write the fixed name and an account.
    EXPECT_EQ(cp::w(e("DBEdit1")->text()), "ZUS Oddzia\xB3 Krak\xF3w");
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("78 1010 1023 0000 2613 9520 0000"));
    EXPECT_FALSE(w<QWidget>("Panel2")->isHidden());
}

TEST_F(EntryWindowEdit, PageDownStoresAndMovesToNextRow)
{
    m_t->Bazad.first();
    edytuj();
    // On the first row Poprzedni is disabled.
    EXPECT_FALSE(w<TToolbarButton>("Poprzedni")->isEnabled());
    e("DBEdit1")->clear();
    wpisz(e("DBEdit1"), QStringLiteral("Adamska"));
    QTest::keyClick(e("DBEdit1"), Qt::Key_PageDown);
    // PageDown posts the edited row and puts the next one in edit, so the table is in Edit again
    // on Bednarek.
    EXPECT_EQ(m_t->Bazad.state(), db::State::Edit);
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Bednarek"));
    EXPECT_EQ(c("TypPrzelewu")->currentIndex(), 3);
    m_t->Bazad.cancel();
    m_t->Bazad.first();
    // Cancelling Bednarek's edit and going back shows that "Adamska" was already posted by the
    // key.
    EXPECT_EQ(m_t->Bazad.field("NA").asString(), "Adamska");
    // The window is hidden before edytuj shows it again for the last row.
    m_okno->hide();

    // On the last row the key only refreshes the window.
    m_t->Bazad.last();
    edytuj();
    EXPECT_FALSE(w<TToolbarButton>("Nastepny")->isEnabled());
    QTest::keyClick(e("DBEdit1"), Qt::Key_PageDown);
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Cyran"));
    // On the last row PageDown moves nowhere: the window is refreshed and recNo stays 3.
    EXPECT_EQ(m_t->Bazad.recNo(), 3);
}

TEST_F(EntryWindowEdit, NastepnyStoresAndMovesButDisabledIgnoresTheClick)
{
    m_t->Bazad.first();
    m_t->Bazad.next();
    edytuj();
    e("DBEdit1")->clear();
    wpisz(e("DBEdit1"), QStringLiteral("Bednarska"));
    // Nastepny posts the second row and moves on, keeping the window open and the table in Edit on
    // row 3.
    kliknij("Nastepny");
    EXPECT_TRUE(m_okno->isVisible());
    EXPECT_EQ(m_t->Bazad.state(), db::State::Edit);
    EXPECT_EQ(m_t->Bazad.recNo(), 3);
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Cyran"));
    EXPECT_FALSE(w<TToolbarButton>("Nastepny")->isEnabled());

    e("DBEdit1")->clear();
    wpisz(e("DBEdit1"), QStringLiteral("Cyranka"));
    // With Nastepny disabled on the last row, the click neither posts nor moves.
    kliknij("Nastepny");
    EXPECT_EQ(m_t->Bazad.state(), db::State::Edit) << "nothing posted";
    EXPECT_EQ(m_t->Bazad.recNo(), 3);
    // Poprzedni posts the edited last row as it leaves it, which the check after cancel()
    // confirms.
    kliknij("Poprzedni");
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Bednarska"));
    m_t->Bazad.cancel();
    m_t->Bazad.last();
    EXPECT_EQ(m_t->Bazad.field("NA").asString(), "Cyranka") << "Poprzedni posts as it leaves";
}

TEST_F(EntryWindowEdit, PageKeyWithAnAmountThatIsNoAmountStoresNothing)
{
    m_t->Bazad.first();
    edytuj();
    e("DBEdit6")->clear();
    // "1-2" passes the key filter but is no amount. At PageDown it raises one message and neither
    // posts nor leaves the row.
    wpisz(e("DBEdit6"), QStringLiteral("1-2"));
    QTest::keyClick(e("DBEdit6"), Qt::Key_PageDown);
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Błędna kwota przelewu"));
    EXPECT_EQ(m_t->Bazad.state(), db::State::Edit);
    EXPECT_EQ(m_t->Bazad.recNo(), 1) << "the row was not left";
    EXPECT_EQ(e("DBEdit6")->text(), QStringLiteral("1-2")) << "what was typed stays to be corrected";
    m_t->Bazad.cancel();
    // Cancelling restores the seeded 10 zł, so nothing of the typed amount was stored.
    EXPECT_EQ(zapisany().KO, Amount::fromZloty(10));
}

TEST_F(EntryWindow, AmountBeyondTheLargestIsRefusedAndNothingIsStored)
{
    const int przed = m_t->Bazad.recordCount();
    nowy();
    wpisz(e("DBEdit1"), QStringLiteral("Jan Kowalski"));
    wpisz(e("DBEdit4"), QStringLiteral("61109010140000071219812874"));
    wpisz(c("DBEdit5"), QStringLiteral("Faktura"));
    // The amount is over the largest the message names, so Zapisz refuses it with that message and
    // keeps the window open in Insert.
    wpisz(e("DBEdit6"), QStringLiteral("922337203685477,58"));
    kliknij("Zapisz");
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0],
              QStringLiteral("Kwota \"922337203685477,58\" jest zbyt duża. Największa możliwa "
                             "kwota to 9\u00A0999\u00A0999\u00A0999\u00A0999,99 zł."));
    EXPECT_TRUE(m_okno->isVisible());
    EXPECT_EQ(m_t->Bazad.state(), db::State::Insert);
    m_t->Bazad.cancel();
    // Cancelling the insert leaves the row count as it was before nowy.
    EXPECT_EQ(m_t->Bazad.recordCount(), przed);
}

TEST_F(EntryWindow, ShownModallyByTheMainWindow)
{
    ustawienia(0);
    m_glowny = m_rach1;
    // The row is appended by hand, and Pokaz is called on it without nowy.
    m_t->Bazad.append();
    // A zero-delay timer on the window fires inside the modal loop that Pokaz starts. That is the
    // only point where the fields can be typed and Zapisz clicked.
    QTimer::singleShot(0, m_okno.get(), [this] {
        wpisz(e("DBEdit1"), QStringLiteral("Nowak"));
        wpisz(e("DBEdit4"), QStringLiteral("61109010140000071219812874"));
        wpisz(e("DBEdit6"), QStringLiteral("5"));
        wpisz(c("DBEdit5"), QStringLiteral("Zwrot"));
        kliknij("Zapisz");
    });
    // Pokaz returns the result Zapisz set, 6. The stored row gets SO 43 for the plain transfer and
    // m_glowny as its account.
    EXPECT_EQ(m_okno->Pokaz(nullptr), 6);
    // Once the window is hidden again, KontekstWalidacji is false, so later posts take nothing
    // from it.
    EXPECT_FALSE(m_okno->KontekstWalidacji()) << "nothing is read from a hidden window";
    const TPrzelew p = zapisany();
    EXPECT_EQ(p.NA, "Nowak");
    EXPECT_EQ(p.SO, 43);
    EXPECT_EQ(p.Nr_r, m_rach1);
}

TEST_F(EntryWindow, ZapiszThatDoesNotPostKeepsTheWindowAndWhatWasTyped)
{
    ustawienia(0);
    m_glowny = m_rach1;
    m_t->Bazad.append();
    bool otwarte = false;
    QString kwota;
    // The lambda runs inside the modal loop and records the window's visibility and the amount
    // text between Zapisz and Anuluj. The test reads both after Pokaz returns.
    QTimer::singleShot(0, m_okno.get(), [&] {
        wpisz(e("DBEdit1"), QStringLiteral("Nowak"));
        wpisz(e("DBEdit6"), QStringLiteral("1-2"));
        kliknij("Zapisz");
        otwarte = m_okno->isVisible();
        kwota = e("DBEdit6")->text();
        kliknij("Anuluj");
    });
    // Only Anuluj ends the loop, with 2. The refused Zapisz neither closed the window nor cleared
    // what was typed.
    EXPECT_EQ(m_okno->Pokaz(nullptr), 2);
    EXPECT_TRUE(otwarte);
    EXPECT_EQ(kwota, QStringLiteral("1-2"));
    EXPECT_EQ(komunikaty(), std::vector<QString>{QStringLiteral("Błędna kwota przelewu")});
    EXPECT_EQ(m_t->Bazad.state(), db::State::Browse);
    // Anuluj discarded the appended row: Browse, and no rows.
    EXPECT_EQ(m_t->Bazad.recordCount(), 0);
}

TEST_F(EntryWindow, CounterpartyChosenIntoTheOrder)
{
    auto& k = m_t->kontrah;
    for (const char* na : {"Adamski", "Kowalski Jan", "Nowak"}) {
        k.append();
        k.field("NA").setAsString(na);
        k.field("ID").setAsString("61 1090 1014 0000 0712 1981 2874");
        k.field("TO").setAsString(std::string("Faktura ") + na);
        // Every counterparty but Nowak carries 25 zł. Nowak's empty Amount checks that a zero
        // amount is not copied.
        k.field("KO").setAsAmount(std::string(na) == "Nowak" ? Amount() : Amount::fromZloty(25));
        k.post();
    }
    ustawienia(0);
    nowy();
    wpisz(e("DBEdit7"), QStringLiteral("Moja ulica"));
    wpisz(e("DBEdit6"), QStringLiteral("3"));
    // "kow" picks the first counterparty whose name starts with it, ignoring case: "Kowalski Jan",
    // which the dialog checks it is positioned on.
    wpisz(e("DBEdit1"), QStringLiteral("kow"));
    bool wybor = false;
    // Queued on the counterparties window, so it runs once SpeedButton1 has shown that window
    // modally. It records that the window is in choosing mode and presses its OK button.
    QTimer::singleShot(0, m_kontr.get(), [&] {
        wybor = m_kontr->trybWyboru();
        auto* ok = m_kontr->findChild<QWidget*>(QStringLiteral("OK"));
        EXPECT_EQ(podpis(ok), QStringLiteral("Wybierz"));
        EXPECT_FALSE(m_kontr->findChild<QWidget*>(QStringLiteral("Anuluj"))->isHidden());
        EXPECT_EQ(m_t->kontrah.field("NA").asString(), "Kowalski Jan") << "positioned on the typed name";
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    kliknij("SpeedButton1");
    EXPECT_TRUE(wybor);
    // Name, account, title and amount are copied from the chosen counterparty. The street keeps
    // what was typed, because the counterparty's is empty.
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(e("DBEdit4")->text(), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    EXPECT_EQ(c("DBEdit5")->currentText(), QStringLiteral("Faktura Kowalski Jan"));
    EXPECT_EQ(e("DBEdit6")->text(), QStringLiteral("25"));
    EXPECT_EQ(e("DBEdit7")->text(), QStringLiteral("Moja ulica")) << "an empty street is not copied";

    // A zero amount is not copied either.
    e("DBEdit1")->clear();
    wpisz(e("DBEdit1"), QStringLiteral("nowak"));
    // done(1) accepts the row the window is positioned on, Nowak, without pressing a button.
    QTimer::singleShot(0, m_kontr.get(), [&] { m_kontr->done(1); });
    kliknij("SpeedButton1");
    EXPECT_EQ(e("DBEdit1")->text(), QStringLiteral("Nowak"));
    // Nowak's zero amount is not copied, so the 25 from Kowalski stays and is what the save
    // stores.
    EXPECT_EQ(e("DBEdit6")->text(), QStringLiteral("25"));

    kliknij("Zapisz");
    const TPrzelew p = zapisany();
    EXPECT_EQ(p.NA, "Nowak");
    EXPECT_EQ(p.KO, Amount::fromZloty(25));
}

TEST_F(EntryWindow, PayeeAddedToCounterparties)
{
    ustawienia(0);
    nowy();
    wpisz(e("DBEdit1"), QStringLiteral("Zieliński"));
    wpisz(e("DBEdit4"), QStringLiteral("61109010140000071219812874"));
    wpisz(e("DBEdit6"), QStringLiteral("12,5"));
    // The counterparties window that SpeedButton2 opens is closed with done(1). By then the new
    // counterparty row has been posted from the order's fields.
    QTimer::singleShot(0, m_kontr.get(), [&] { m_kontr->done(1); });
    kliknij("SpeedButton2");
    auto& k = m_t->kontrah;
    ASSERT_EQ(k.recordCount(), 1);
    k.first();
    // The name is stored as the bytes shown. 12,5 becomes 1250 grosze, and the empty street leaves
    // UL null rather than an empty string.
    EXPECT_EQ(k.field("NA").asString(), "Zieli\xF1ski");
    EXPECT_EQ(k.field("ID").asString(), "61 1090 1014 0000 0712 1981 2874");
    EXPECT_EQ(k.field("KO").asAmount(), Amount::fromGrosze(1250));
    EXPECT_TRUE(k.field("UL").isNull());
}

} // namespace
