// The declaration period of a contribution as the user types it: checked on
// leaving the field and at Zapisz, for payment types that need a period and
// for the additional fees (D, E), which may go without one but not with a
// wrong one.
#include "windows/register/entry_window_fixture.h"

using namespace entrytest;

namespace {

const char* const kRok = "Błędny rok w deklaracji";
const char* const kMiesiac = "Błędny miesiąc w deklaracji";

struct Wartosc
{
    const char* name;
    const char* tekst; // typed, UTF-8
    std::vector<const char*> wymagany; // boxes on leaving where a period is required
    std::vector<const char*> dodatkowa; // boxes on leaving for D and E
};

const Wartosc kWartosci[] = {
    {"empty", "", {kRok, kMiesiac}, {}},
    {"good", "022015", {}, {}},
    {"month00", "002015", {kMiesiac}, {kMiesiac}},
    {"month13", "132015", {kMiesiac}, {kMiesiac}},
    {"short", "12015", {kRok}, {kRok}},
    // Letters beyond ASCII pass the field's key filter.
    {"letters", "ąś2015", {kMiesiac}, {kMiesiac}},
    {"year1989", "011989", {kRok}, {kRok}},
    {"year2051", "012051", {kRok}, {kRok}},
};

void PrintTo(const Wartosc& w, std::ostream* os)
{
    *os << w.name;
}

// Payment types by the first letter of their item.
const char* const kTypy[] = {"S", "A", "D", "E"};

class EntryWindowPeriod : public EntryFixture, public ::testing::WithParamInterface<std::tuple<const char*, Wartosc>>
{
protected:
    void wybierzTyp(const char* litera)
    {
        QComboBox* typ = c("TypWpl");
        for (int i = 0; i < typ->count(); ++i)
            if (typ->itemText(i).startsWith(QLatin1String(litera) + QLatin1String(" - "))) {
                wybierz(typ, i);
                return;
            }
        ADD_FAILURE() << litera;
    }

    // A contribution complete but for its period, typed and chosen as a user would.
    void skladka(const char* typWplaty)
    {
        ustawienia(0);
        m_glowny = m_rach1;
        nowy();
        wybierz(c("TypPrzelewu"), 2); // fills the institution's name and town
        wybierz(c("TytPlatn"), 0);
        wpisz(e("NIP"), QStringLiteral("8567346215"));
        wybierzTyp(typWplaty);
        wybierzTekst(c("Deklaracja1"), QStringLiteral("01"));
        if (!e("DBEdit2")->isReadOnly())
            wpisz(e("DBEdit2"), QStringLiteral("1/15"));
        wybierzTekst(c("TypDokum"), QStringLiteral("P - PESEL"));
        wpisz(e("NrDokum"), QStringLiteral("44051401359"));
        wpisz(e("DBEdit6"), QStringLiteral("500"));
    }
};

TEST_P(EntryWindowPeriod, CheckedOnLeavingAndAtSaveWhenFilledIn)
{
    const auto& [typ, w] = GetParam();
    const bool dodatkowa = typ[0] == 'D' || typ[0] == 'E';
    std::vector<QString> oczekiwane;
    for (const char* t : dodatkowa ? w.dodatkowa : w.wymagany)
        oczekiwane.push_back(QString::fromUtf8(t));
    const QString wartosc = QString::fromUtf8(w.tekst);

    skladka(typ);
    ASSERT_TRUE(komunikaty().empty()) << komunikaty().front().toStdString();
    QLineEdit* okres = e("Deklaracja");
    ASSERT_EQ(okres->text(), QStringLiteral("022015")) << "the previous month is offered";

    // Click into the period, select what is there and type over it.
    okres->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(okres, Qt::Key_End);
    QTest::keyClick(okres, Qt::Key_Home, Qt::ShiftModifier);
    if (wartosc.isEmpty())
        QTest::keyClick(okres, Qt::Key_Delete);
    else
        wpisz(okres, wartosc);
    ASSERT_EQ(okres->text(), wartosc);
    QTest::keyClick(okres, Qt::Key_Tab);
    EXPECT_FALSE(okres->hasFocus());

    EXPECT_EQ(komunikaty(), oczekiwane);
    for (const auto& s : msg::shownForTests())
        EXPECT_EQ(s.kind, msg::Kind::Error);
    EXPECT_EQ(okres->text(), wartosc) << "the value stays";

    // Saved, a period the field refuses keeps the order out of the bank file.
    msg::clearShownForTests();
    kliknij("Zapisz");
    EXPECT_EQ(m_okno->result(), 6);
    const TPrzelew p = zapisany();
    EXPECT_EQ(p.TW, std::string(typ));
    EXPECT_EQ(p.D1, cp::w(wartosc));
    EXPECT_EQ(p.Zapis, oczekiwane.empty() ? "T" : "N")
        << (komunikaty().empty() ? std::string() : komunikaty().front().toStdString());
    EXPECT_EQ(komunikaty().size(), oczekiwane.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Types, EntryWindowPeriod,
                         ::testing::Combine(::testing::ValuesIn(kTypy), ::testing::ValuesIn(kWartosci)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

} // namespace
