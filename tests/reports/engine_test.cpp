// The report engine on a recording device: fields filled by name, band
// order, page breaks, groups, columns and the unit conversions.
#include "reports/alrep.h"
#include "reports/recording_device.h"
#include "reports/units.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Page metrics with only width and height set; every other field keeps its default.
MetrykiStrony metryki(int pw, int ph)
{
    MetrykiStrony m;
    m.PageWidth = pw;
    m.PageHeight = ph;
    return m;
}

// "page:text@y" of every text drawn, in drawing order.
std::vector<std::string> teksty(const UrzadzenieNagrywajace& d, bool zX = false)
{
    std::vector<std::string> out;
    for (size_t p = 0; p < d.strony.size(); ++p)
        for (const auto& o : d.strony[p])
            if (o.rodzaj == OperacjaRysowania::Tekst) {
                // Pages are numbered from 1 and y is the top of the text rectangle, e.g. "1:a@22";
                // with zX the left edge follows, as in "1:2@1x343".
                std::string s = std::to_string(p + 1) + ":" + o.tekst.toStdString() + "@" + std::to_string(o.r.t);
                if (zX)
                    s += "x" + std::to_string(o.r.l);
                out.push_back(s);
            }
    return out;
}

// A report under construction: a form f that owns every component, and its report r. r is
// initialized from f, so f must stay declared before r.
struct Uklad
{
    TAlReportForm f;
    TAlReport& r = f.Dodaj<TAlReport>(f, "AlReport1");

    // Adds a band of type t at top with height h. Tests add bands out of print order, and the run
    // still prints them by type.
    tAlBand& pas(const std::string& n, tAlBandType t, int top, int h) { return f.Dodaj<tAlBand>(f, n, t, top, h); }
    // Adds a label named "L" + text with a 10-pixel font, which keeps text heights fixed for the
    // expected positions.
    TAlLabel& etykieta(tAlBand& b, const std::string& tekst, int x = 0, int y = 0)
    {
        auto& l = f.Dodaj<TAlLabel>(b, "L" + tekst, x, y);
        l.Caption = tekst;
        l.Font.piksele = 10;
        return l;
    }
    // Each value goes through the report's AddNamedValue under the field's name, the same lookup a
    // real fill uses. widoczne false hides key fields, so their values are never drawn.
    TAlField& pole(tAlBand& b, const std::string& n, std::vector<std::string> v = {}, bool widoczne = true)
    {
        auto& p = f.Dodaj<TAlField>(b, n, 0, 0);
        p.Font.piksele = 10;
        for (auto& s : v)
            r.AddNamedValue(n, s);
        p.visible = p.VisibleInPreview = widoczne;
        return p;
    }
    // Links a detail band to its key field for grouping; gh or gf may be null for a group without
    // a header or footer.
    TAlDetailLink& grupa(tAlBand& szczegoly, TAlField& klucz, tAlBand* gh, tAlBand* gf)
    {
        auto& l = f.Dodaj<TAlDetailLink>(f, "AlDetailLink1");
        l.SetGroupBand(&szczegoly);
        l.DataSource = &klucz;
        l.GroupHeader = gh;
        l.GroupFooter = gf;
        return l;
    }
};

TEST(JednostkiRaportu, PikseleIMilimetryJakLiczyUklad)
{
    struct P
    {
        int r, v, oczekiwane;
    };
    // The conversions are pinned value by value, negatives included. At 96 dpi each pixel count
    // maps to one more (634 → 635, -3 → -2); at 600 dpi, 1 → 7 and 3 → 20.
    for (const P& p : {P{96, 0, 1}, P{96, 1, 2}, P{96, 65, 66}, P{96, 634, 635}, P{96, -3, -2}, P{300, 1, 4},
                       P{300, 63, 198}, P{300, 634, 1982}, P{600, 0, 1}, P{600, 1, 7}, P{600, 3, 20}, P{600, 64, 401},
                       P{600, 98, 613}, P{600, 217, 1357}, P{600, 729, 4557}, P{600, -3, -18}})
        EXPECT_EQ(units::piksele(p.r, p.v), p.oczekiwane) << p.r << " dpi, " << p.v << " px";
    for (const P& p : {P{600, 0, 1}, P{600, 1, 25}, P{600, 10, 237}, P{600, 90, 2127}, P{600, 209, 4938}, P{96, 0, 1},
                       P{96, 10, 39}, P{96, 90, 341}})
        EXPECT_EQ(units::milimetry(p.r, p.v), p.oczekiwane) << p.r << " dpi, " << p.v << " mm";
    // 784 and 785 pin the rounding at the step from 588 to 589.
    EXPECT_EQ(units::powiekszenie(784, 75), 588);
    EXPECT_EQ(units::powiekszenie(785, 75), 589);
}

TEST(MetrykiUrzadzenia, DrukarkaIPodgladZDrukarki)
{
    const QSize papier(4961, 7016);
    const QRect druk(100, 100, 4800, 6814);
    // A sheet of 4961 by 7016 with a printable area at 100,100 of 4800 by 6814 gives an
    // unprintable right of 4961 − 100 − 4800 = 61 and a bottom of 7016 − 100 − 6814 = 102.
    const MetrykiStrony d = MetrykiDrukarki(papier, druk, 600);
    EXPECT_EQ(d.UnprintableRight, 61);
    EXPECT_EQ(d.UnprintableBottom, 102);
    EXPECT_EQ(d.PageWidth, 4800);
    EXPECT_EQ(d.OffsetY, 100);
    // The preview of the same sheet works at 96 per inch with no offsets and no unprintable
    // margins.
    const MetrykiStrony p = MetrykiPodgladu(papier, druk, 600);
    EXPECT_EQ(p.PageWidth, 784);
    EXPECT_EQ(p.PageHeight, 1107);
    EXPECT_EQ(p.OffsetX + p.OffsetY + p.UnprintableRight + p.UnprintableBottom, 0);
    EXPECT_EQ(p.ResolutionX, 96);
}

// Values of one field read row by row: print text, next-row text, and what
// NextValue answers.
struct WierszPola
{
    const char* nazwa;
    // The values added to the field in order, one per data row.
    std::vector<std::string> wartosci;
    bool zrodloLustra; // a field "s" holding x, y beside the mirror "s_"
    std::vector<std::string> oczekiwane; // "print|next|more" per row
};

class PolaRaportu : public ::testing::TestWithParam<WierszPola>
{
};

TEST_P(PolaRaportu, TekstyWierszPoWierszu)
{
    const WierszPola& w = GetParam();
    Uklad u;
    auto& b = u.pas("tAlBand1", alr_Detail, 0, 10);
    if (w.zrodloLustra)
        u.pole(b, "s", {"x", "y"});
    auto& p = u.pole(b, w.nazwa, w.wartosci);
    auto* zrodlo = w.zrodloLustra ? u.f.ZnajdzPole("s") : nullptr;
    std::vector<std::string> wynik;
    for (size_t i = 0; i < w.oczekiwane.size(); ++i) {
        // Both texts are read before NextValue, so each row shows the current value and the one
        // after it.
        const std::string t = p.GetPrintText() + "|" + p.GetNextText();
        const bool dalej = p.NextValue();
        // The mirror's source is advanced in step, as a run advances both.
        if (zrodlo)
            zrodlo->NextValue();
        wynik.push_back(t + "|" + (dalej ? "T" : "F"));
    }
    EXPECT_EQ(wynik, w.oczekiwane);
}

// A missing value prints "~" with an empty next text, and a single value repeats on every row.
// Past the last of several values, both texts become "~". The mirror "s_" shows its source's
// values, and "t_" without a source behaves like an empty field.
INSTANTIATE_TEST_SUITE_P(
    Wartosci, PolaRaportu,
    ::testing::Values(WierszPola{"pusty", {}, false, {"~||F"}}, WierszPola{"jedna", {"a"}, false, {"a|a|F", "a|a|F"}},
                      WierszPola{"trzy", {"a", "b", "c"}, false, {"a|b|T", "b|c|T", "c|~|F", "~|~|F"}},
                      WierszPola{"s_", {}, true, {"x|y|F", "y|~|F"}}, WierszPola{"t_", {}, false, {"~||F"}}),
    [](const auto& i) {
        std::string n = i.param.nazwa;
        // The two mirror rows are named by whether a source exists.
        return n.back() == '_' ? (i.param.zrodloLustra ? "lustro" : "lustroBezZrodla") : n;
    });

TEST(FormularzRaportu, NazwyIMargines)
{
    Uklad u;
    auto& b = u.pas("tAlBand1", alr_Title, 0, 10);
    auto& a = u.pole(b, "Data");
    // "data" clashes with "Data" when case is ignored, so it is renamed "data_" and becomes a
    // mirror of "Data".
    auto& d = u.pole(b, "data");
    EXPECT_EQ(a.Name(), "Data");
    EXPECT_EQ(d.Name(), "data_");
    EXPECT_EQ(d.MirrorName(), "data");
    // A value by name goes to "Data" whatever the case, never to the renamed mirror, and an
    // unknown name is dropped silently.
    u.r.AddNamedValue("DATA", "1");
    u.r.AddNamedValue("nieznane", "2");
    EXPECT_EQ(a.Values, std::vector<std::string>{"1"});
    EXPECT_TRUE(d.Values.empty());
    // A margin of 210 mm is not accepted and reads back as 0; 209 is accepted.
    u.r.SetLeftMarginMM(210);
    EXPECT_EQ(u.r.LeftMarginMM(), 0);
    u.r.SetLeftMarginMM(209);
    EXPECT_EQ(u.r.LeftMarginMM(), 209);
    b.SetColumns(3);
    // Zero columns is ignored.
    b.SetColumns(0);
    EXPECT_EQ(b.Columns(), 3);
    b.SetBandType(alr_PageFooter);
    EXPECT_EQ(b.Columns(), 1) << "only a detail band keeps its columns";
    // The two header flags exclude each other: setting the second clears the first.
    b.SetFirstPageHeaderOnly(true);
    b.SetNotFirstPageHeader(true);
    EXPECT_FALSE(b.FirstPageHeaderOnly());
}

// A page 400 by 300 at 96 per inch with a 19-pixel page footer: the body
// ends at 300 - 1 - 20 = 279.
TEST(PrzebiegRaportu, TytulSzczegolyStopkaRaportuIStopkaStrony)
{
    // Bands are created footer first and title last, yet the output goes title, detail rows,
    // report footer, page footer. Each band takes its height plus one pixel, and its text sits one
    // below its top. The title fills 0–20 and the rows start at 21, every 11, giving a@22, b@33,
    // c@44 and RF@55.
    Uklad u;
    u.etykieta(u.pas("stopka", alr_PageFooter, 500, 19), "PF");
    u.etykieta(u.pas("koniec", alr_ReportFooter, 400, 10), "RF");
    auto& d = u.pas("szczegoly", alr_Detail, 100, 10);
    u.pole(d, "f", {"a", "b", "c"});
    u.etykieta(u.pas("tytul", alr_Title, 0, 20), "T");
    UrzadzenieNagrywajace dev(metryki(400, 300));
    u.r.Uruchom(dev);
    EXPECT_EQ(teksty(dev), (std::vector<std::string>{"1:T@1", "1:a@22", "1:b@33", "1:c@44", "1:RF@55", "1:PF@280"}));
    EXPECT_FALSE(dev.otwarte);

    // A second run rewinds the fields.
    u.r.Uruchom(dev);
    // A second run on the same device records 6 texts, not 12, and the fields start again from
    // their first row.
    EXPECT_EQ(teksty(dev).size(), 6u);
}

TEST(PrzebiegRaportu, DwieKolumnyObokSiebie)
{
    Uklad u;
    auto& d = u.pas("szczegoly", alr_Detail, 0, 10);
    // With two 90 mm columns the rows fill across, then down: "1" and "2" share y 1, and "3" and
    // "4" share y 12.
    d.SetColumns(2);
    d.SetColWidthMM(90);
    u.pole(d, "f", {"1", "2", "3", "4"});
    UrzadzenieNagrywajace dev(metryki(400, 300));
    u.r.Uruchom(dev);
    EXPECT_EQ(teksty(dev, true), (std::vector<std::string>{"1:1@1x3", "1:2@1x343", "1:3@12x3", "1:4@12x343"}));
}

TEST(PrzebiegRaportu, NaglowkiStronPierwszejIKolejnych)
{
    Uklad u;
    // Three page headers are ordered by their negative tops. h1 prints only on page 1, h2 only
    // from page 2 on, and h3 on every page. Each takes 10 pixels and each row 20, so r4 no longer
    // fits on the 100-high page 1.
    u.pas("h1", alr_PageHeader, -30, 9).SetFirstPageHeaderOnly(true);
    u.etykieta(*dynamic_cast<tAlBand*>(u.f.Znajdz("h1")), "H1");
    auto& h2 = u.pas("h2", alr_PageHeader, -20, 9);
    h2.SetNotFirstPageHeader(true);
    u.etykieta(h2, "H2");
    u.etykieta(u.pas("h3", alr_PageHeader, -10, 9), "H3");
    auto& d = u.pas("szczegoly", alr_Detail, 0, 19);
    u.pole(d, "f", {"r1", "r2", "r3", "r4", "r5"});
    UrzadzenieNagrywajace dev(metryki(400, 100));
    u.r.Uruchom(dev);
    EXPECT_EQ(teksty(dev),
              (std::vector<std::string>{"1:H1@1", "1:H3@11", "1:r1@21", "1:r2@41", "1:r3@61", "2:H2@1", "2:H3@11",
                                        "2:r4@21", "2:r5@41"}));
}

// Groups by a hidden key: which bands print, in order.
struct WierszGrup
{
    const char* nazwa;
    std::vector<std::string> klucze;
    bool kluczBezWartosci;
    std::vector<std::string> oczekiwane;
};

class GrupyRaportu : public ::testing::TestWithParam<WierszGrup>
{
};

TEST_P(GrupyRaportu, NaglowkiIStopkiGrup)
{
    const WierszGrup& w = GetParam();
    Uklad u;
    auto& gh = u.pas("gh", alr_GroupHeader, 10, 9);
    u.etykieta(gh, "GH");
    auto& gf = u.pas("gf", alr_GroupFooter, 30, 9);
    u.etykieta(gf, "GF");
    auto& d = u.pas("szczegoly", alr_Detail, 20, 9);
    std::vector<std::string> wiersze;
    // There is at least one data row even with no keys, so the key-without-values case still
    // prints a row.
    for (size_t i = 0; i < std::max<size_t>(1, w.klucze.size()); ++i)
        wiersze.push_back("r" + std::to_string(i + 1));
    u.pole(d, "v", wiersze);
    // The key field is hidden, so only GH, the rows and GF produce text.
    auto& k = u.pole(d, "k", w.kluczBezWartosci ? std::vector<std::string>{} : w.klucze, false);
    u.grupa(d, k, &gh, &gf);
    // A 1000-high page keeps everything on page 1, so cutting the "1:" prefix and the "@y" suffix
    // leaves just the text.
    UrzadzenieNagrywajace dev(metryki(400, 1000));
    u.r.Uruchom(dev);
    std::vector<std::string> wynik;
    for (const auto& t : teksty(dev))
        wynik.push_back(t.substr(2, t.find('@') - 2));
    EXPECT_EQ(wynik, w.oczekiwane);
}

INSTANTIATE_TEST_SUITE_P(
    Klucze, GrupyRaportu,
    ::testing::Values(WierszGrup{"DwieGrupy", {"A", "A", "B"}, false, {"GH", "r1", "r2", "GF", "GH", "r3", "GF"}},
                      // The end of the data closes the group even when the key never changes.
                      WierszGrup{"JedenWiersz", {"A"}, false, {"GH", "r1", "GF"}},
                      WierszGrup{"JedenKluczWieluWierszy", {"A", "A", "A"}, false, {"GH", "r1", "r2", "r3", "GF"}},
                      WierszGrup{"KluczBezWartosci", {}, true, {"GH", "r1", "GF"}},
                      // An empty key opens a group before every row and never closes one.
                      WierszGrup{"PustyKlucz", {"", ""}, false, {"GH", "GH", "r1", "GH", "r2"}}),
    [](const auto& i) { return std::string(i.param.nazwa); });

// Near the bottom of a page a group header is printed only with room for
// its first row; a row never reaches the page footer.
TEST(PrzebiegRaportu, GrupaNaDoleStronyZaczynaSieNaNastepnej)
{
    Uklad u;
    u.etykieta(u.pas("ph", alr_PageHeader, -10, 9), "PH");
    u.etykieta(u.pas("pf", alr_PageFooter, 100, 19), "PF");
    auto& gh = u.pas("gh", alr_GroupHeader, 10, 19);
    u.etykieta(gh, "GH");
    auto& gf = u.pas("gf", alr_GroupFooter, 30, 9);
    u.etykieta(gf, "GF");
    auto& d = u.pas("szczegoly", alr_Detail, 20, 19);
    // Page 301 high: the body ends above 280. Page 1: PH 0-9, GH 10-29,
    // rows 30..229 (10 rows), GF 230-239; B's header and row need 40, and
    // 40 are left.
    std::vector<std::string> klucze(10, "A");
    klucze.push_back("B");
    klucze.push_back("B");
    std::vector<std::string> wiersze;
    for (size_t i = 0; i < klucze.size(); ++i)
        wiersze.push_back("r" + std::to_string(i + 1));
    u.pole(d, "v", wiersze);
    u.grupa(d, u.pole(d, "k", klucze, false), &gh, &gf);
    UrzadzenieNagrywajace dev(metryki(400, 301));
    u.r.Uruchom(dev);
    const auto t = teksty(dev);
    ASSERT_EQ(dev.strony.size(), 2u);
    EXPECT_EQ(std::count(t.begin(), t.end(), "1:GF@231"), 1) << ::testing::PrintToString(t);
    EXPECT_EQ(std::count(t.begin(), t.end(), "1:GH@241"), 1) << "room for header and row: the group starts here";
    EXPECT_EQ(std::count(t.begin(), t.end(), "1:r11@261"), 1);

    // One more row of A leaves 20 after its footer: room for the row alone,
    // so B moves whole to page 2.
    Uklad v;
    v.etykieta(v.pas("ph", alr_PageHeader, -10, 9), "PH");
    v.etykieta(v.pas("pf", alr_PageFooter, 100, 19), "PF");
    auto& gh2 = v.pas("gh", alr_GroupHeader, 10, 19);
    v.etykieta(gh2, "GH");
    auto& gf2 = v.pas("gf", alr_GroupFooter, 30, 9);
    v.etykieta(gf2, "GF");
    auto& d2 = v.pas("szczegoly", alr_Detail, 20, 19);
    // One more A at the front moves r11 into group A, and r13 keeps rows and keys equal in number.
    klucze.insert(klucze.begin(), "A");
    wiersze.push_back("r13");
    v.pole(d2, "v", wiersze);
    v.grupa(d2, v.pole(d2, "k", klucze, false), &gh2, &gf2);
    UrzadzenieNagrywajace dev2(metryki(400, 301));
    v.r.Uruchom(dev2);
    const auto t2 = teksty(dev2);
    EXPECT_EQ(std::count(t2.begin(), t2.end(), "1:GF@251"), 1) << ::testing::PrintToString(t2);
    EXPECT_EQ(std::count(t2.begin(), t2.end(), "2:GH@11"), 1);
    EXPECT_EQ(std::count(t2.begin(), t2.end(), "2:r12@31"), 1);
    // No text but the page footer's may end below 280 on any page.
    for (const auto& strona : dev2.strony)
        for (const auto& o : strona) {
            if (o.rodzaj == OperacjaRysowania::Tekst && o.tekst != QStringLiteral("PF")) {
                EXPECT_LE(o.r.b, 280) << o.tekst.toStdString();
            }
        }
}

TEST(PrzebiegRaportu, PodzialStronyWGrupiePowtarzaNaglowekGrupy)
{
    Uklad u;
    u.etykieta(u.pas("ph", alr_PageHeader, -10, 9), "PH");
    auto& gh = u.pas("gh", alr_GroupHeader, 10, 9);
    u.etykieta(gh, "GH");
    auto& d = u.pas("szczegoly", alr_Detail, 20, 19);
    u.pole(d, "v", {"r1", "r2", "r3", "r4", "r5"});
    u.grupa(d, u.pole(d, "k", {"A", "A", "A", "A", "A"}, false), &gh, nullptr);
    // With no group footer and a 100-high page, r4 moves to page 2, which repeats the page header
    // and then the group header before it continues the same group.
    UrzadzenieNagrywajace dev(metryki(400, 100));
    u.r.Uruchom(dev);
    EXPECT_EQ(teksty(dev),
              (std::vector<std::string>{"1:PH@1", "1:GH@11", "1:r1@21", "1:r2@41", "1:r3@61", "2:PH@1", "2:GH@11",
                                        "2:r4@21", "2:r5@41"}));
}

TEST(PrzebiegRaportu, NaprzemienneWierszeIPustyRaport)
{
    Uklad u;
    auto& d = u.pas("szczegoly", alr_Detail, 0, 9);
    // AltColor fills every second row: with rows at 0, 10, 20 and 30, the fills sit at 10 and 30.
    d.AltColor = true;
    u.pole(d, "v", {"1", "2", "3", "4"});
    UrzadzenieNagrywajace dev(metryki(400, 300));
    u.r.Uruchom(dev);
    std::vector<int> wypelnione;
    for (const auto& o : dev.strony.at(0))
        if (o.rodzaj == OperacjaRysowania::Wypelnienie)
            wypelnione.push_back(o.r.t);
    EXPECT_EQ(wypelnione, (std::vector<int>{10, 30}));

    Uklad pusty;
    pusty.etykieta(pusty.pas("ph", alr_PageHeader, -10, 9), "PH");
    pusty.etykieta(pusty.pas("pf", alr_PageFooter, 100, 19), "PF");
    UrzadzenieNagrywajace dev2(metryki(400, 300));
    // With no detail data only the page footer is drawn on the single page; the page header is
    // not.
    pusty.r.Uruchom(dev2);
    EXPECT_EQ(teksty(dev2), std::vector<std::string>{"1:PF@280"});
}

TEST(PrzebiegRaportu, PasNowejStronyIStopkiRazNaStrone)
{
    Uklad u;
    u.etykieta(u.pas("pf", alr_PageFooter, 100, 19), "PF");
    u.pole(u.pas("pa", alr_Detail, 0, 9), "a", {"a1"});
    u.pas("np", alr_NewPage, 10, 9);
    u.pole(u.pas("pb", alr_Detail, 20, 9), "b", {"b1"});
    u.pas("np2", alr_NewPage, 30, 9);
    UrzadzenieNagrywajace dev(metryki(400, 300));
    // Each NewPage band breaks the page after the band before it, and the trailing one adds no
    // empty page. The page footer prints once on each page.
    u.r.Uruchom(dev);
    EXPECT_EQ(teksty(dev), (std::vector<std::string>{"1:a1@1", "1:PF@280", "2:b1@1", "2:PF@280"}));
}

// A device that fails on its second page: the job is aborted, not left open.
class UrzadzenieZBledem : public UrzadzenieNagrywajace
{
public:
    using UrzadzenieNagrywajace::UrzadzenieNagrywajace;
    // Throws on every page start the report requests.
    void NewPage() override { throw std::runtime_error("Printer page could not be started"); }
};

TEST(PrzebiegRaportu, BladUrzadzeniaPrzerywaZadanie)
{
    Uklad u;
    // Rows are 100 high, so four of them don't fit on a 300-high page, and the page start that
    // follows throws.
    u.pole(u.pas("pa", alr_Detail, 0, 99), "a", {"1", "2", "3", "4"});
    UrzadzenieZBledem dev(metryki(400, 300));
    // The exception must reach the caller. The job must be marked aborted and closed, and the
    // report must let go of the device.
    EXPECT_THROW(u.r.Uruchom(dev), std::runtime_error);
    EXPECT_TRUE(dev.przerwane);
    EXPECT_FALSE(dev.otwarte);
    EXPECT_EQ(u.r.Urzadzenie(), nullptr);
}

TEST(PrzebiegRaportu, KsztaltyKreskiIPoleSystemowe)
{
    Uklad u;
    auto& d = u.pas("a", alr_Detail, 0, 9);
    auto& s = u.f.Dodaj<TAlShape>(d, "kreska", 0, 8, 634, 1);
    // A pen width of 0 still draws a line one pixel wide, the "/1" below.
    s.Pen.szerokosc = 0;
    // A shape of zero height still draws a line.
    u.f.Dodaj<TAlShape>(d, "zero", 0, 2, 100, 0);
    auto& licznik = u.f.Dodaj<TAlSysField>(d, "licz", 700, 0, alr_Counter);
    licznik.Font.piksele = 10;
    u.pole(d, "v", {"1", "2", "3"});
    auto& pf = u.pas("pf", alr_PageFooter, 100, 9);
    u.f.Dodaj<TAlSysField>(pf, "Strona", 0, 0, alr_PageNum).Font.piksele = 10;
    UrzadzenieNagrywajace dev(metryki(800, 300));
    u.r.Uruchom(dev);
    std::vector<std::string> linie, liczniki;
    for (const auto& o : dev.strony.at(0)) {
        // Objects land 3 pixels right of their x on this device: the shapes at 0 are matched at 3
        // and the counter at 700 at 703.
        if (o.rodzaj == OperacjaRysowania::Linia && o.r.l == 2 + 1)
            linie.push_back(std::to_string(o.r.t) + "-" + std::to_string(o.r.r) + "/" + std::to_string(o.pioro));
        if (o.rodzaj == OperacjaRysowania::Tekst && o.r.l == 2 + 701)
            liczniki.push_back(o.tekst.toStdString());
    }
    // Band rows at 0, 10, 20; the 634 rule on each row's 9th pixel, the
    // zero-high rule on its 3rd, each at least one pixel wide.
    EXPECT_EQ(linie, (std::vector<std::string>{"9-637/1", "3-103/1", "19-637/1", "13-103/1", "29-637/1", "23-103/1"}));
    // The counter numbers the detail rows 1, 2, 3.
    EXPECT_EQ(liczniki, (std::vector<std::string>{"1", "2", "3"}));
    // The page number is the last text, in the 10-pixel page footer at 290.
    EXPECT_EQ(teksty(dev).back(), "1:1@290");
}

// The program's device without a printer: preview on an A4 sheet at 600
// dots per inch, printing refused with no job left open.
TEST(UrzadzenieDrukarki, BezDrukarkiPodgladNaWirtualnymA4)
{
    Uklad u;
    u.pole(u.pas("pa", alr_Detail, 0, 499), "a", {"1", "2", "3"});
    TAlPrinter d;
    tPages strony;
    // Preview fills strony with the pages of the run.
    u.r.Preview(d, strony);
    EXPECT_EQ(d.Metryki().PageWidth, 794);
    EXPECT_EQ(d.Metryki().PageHeight, 1123);
    // Rows are 500 high, so three of them don't fit on a 1123-high page, and the run takes 2
    // pages.
    ASSERT_EQ(strony.Count(), 2);
    EXPECT_EQ(strony[0].rozmiar(), QSize(794, 1123));
    EXPECT_EQ(d.PageCount(), 0) << "the pages are only lent for the run";

    // A new run into the same list replaces its pages.
    u.r.Preview(d, strony);
    EXPECT_EQ(strony.Count(), 2);

    // Printing needs a printer, so it throws; no page is started and the preview pages stay
    // untouched.
    EXPECT_THROW(u.r.Print(d), std::runtime_error);
    EXPECT_EQ(d.PageNumber(), 0);
    EXPECT_EQ(strony.Count(), 2);
}

} // namespace
