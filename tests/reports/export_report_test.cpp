// The export report: the plain text report byte for byte, the values the
// layout is filled with, and the layout's pages on a recording device.
#include "export_fixture.h"
#include "platform/codepage.h"
#include "reports/export_layout.h"
#include "reports/export_report.h"
#include "reports/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A run of n spaces, for the padded columns of the expected text.
std::string sp(size_t n)
{
    return std::string(n, ' ');
}

TEST(RaportTekstowyEksportu, BajtyMalegoPliku)
{
    WynikEksportu w = testy::wynik({2});
    auto& b = w.bloki[0];
    b.r.Opis = "G\xB3\xF3wny";
    b.zlecenia[0].w.NA = "Jan Kowalski";
    b.zlecenia[0].w.UL = "Lipowa 2";
    b.zlecenia[0].w.TO = "Faktura 1/2015";
    b.zlecenia[0].w.KO = 123456;
    auto& zus = b.zlecenia[1].w;
    zus.NA = "ZUS";
    zus.UL.clear();
    zus.PT.clear();
    zus.SO = 340;
    zus.NP = "1234567890";
    zus.TD = "R";
    zus.TO = std::string(70, 'T') + "X";
    zus.KO = 100;
    b.zlecenia[1].referencja = "REF1";
    // The block sum is set by hand to match the edited amounts: 123456 + 100 = 123556.
    b.sumaGroszy = 123556;

    // Body lines are padded to 74 columns, e.g. 4 + 12 for "Jan Kowalski" + 58 spaces. A
    // 71-character title wraps at 70, and an empty street and city still leave a line of spaces.
    // The reference and NIP lines follow, and thousands are split by a single 0xA0 byte.
    const std::string oczekiwany = "Raport z programu Portalo off-line 2.37 (2015-03-16)   data: 2015-03-07\n"
                                   "\n"
                                   "dla pliku o nazwie oryginalnej: \nA0307INT.90503 rozmiar 1234\n"
                                   "\n"
                                   "podpis MD5: 0123 4567 89ab cdef 0123 4567 89ab cdef\n"
                                   "\n"
                                   "\n"
                                   "Firma Sp. z o.o.\n"
                                   "ul. Polna 1\n"
                                   "00-001 Warszawa\n"
                                   "\n"
                                   "\n"
                                   "Przelew z rachunku 45 1020 5558 1111 2222 3333 4444 (G\xB3\xF3wny) na rachunek:\n"
        + std::string(92, '-') + "\n" + "  1 Rachunek: 73 1140 2004 0000 3602 7591 2345" + sp(26) + " " + sp(8)
        + "1\xA0"
          "234,56 z\xB3\n"
        + "    Jan Kowalski" + sp(58) + "\n" + "    Lipowa 2 Krak\xF3w" + sp(55) + "\n" + "    Faktura 1/2015" + sp(56)
        + "\n" + "  2 Rachunek: 73 1140 2004 0000 3602 7591 2345" + sp(26) + " " + sp(12) + "1,00 z\xB3\n" + "    ZUS"
        + sp(67) + "\n" + "    " + sp(70) + "\n" + "    " + std::string(70, 'T') + "\n" + "    X" + sp(69) + "\n"
        + "    REF1" + sp(31) + "\n" + "    NIP: 1234567890 Typ dok.: R" + sp(43) + "\n" + std::string(92, '-') + "\n"
        + sp(57) + "Suma" + sp(12) + sp(8)
        + "1\xA0"
          "235,56 z\xB3\n";
    EXPECT_EQ(TekstRaportuEksportu(RaportTekstowyEksportu(w, testy::dane())), oczekiwany);
}

TEST(RaportTekstowyEksportu, BezAdresuWariantKVDIBezTytulow)
{
    WynikEksportu w = testy::wynik({1, 0});
    DaneRaportuEksportu d = testy::dane();
    d.DaneAdres = true;
    d.OpcjaKVD = true;
    d.TytulNaWydruku = false;
    d.podpisZnany = false;
    // With these options the file and signature lines are gone, the direction wording is swapped
    // and no title line appears. The account with no orders prints nothing.
    const std::string oczekiwany = "Raport z programu Portalo off-line 2.37 (2015-03-16)   data: 2015-03-07\n\n\n"
                                   "Firma Sp. z o.o.\nul. Polna 1\n00-001 Warszawa\n\n\n"
                                   "Przelew na rachunek 45 1020 5558 1111 2222 3333 4444 (Rachunek 1) z rachunku:\n"
        + std::string(92, '-') + "\n  1 Rachunek: 73 1140 2004 0000 3602 7591 2345" + sp(26) + " " + sp(12)
        + "1,00 z\xB3\n    Odbiorca 1" + sp(60) + "\n" + std::string(92, '-') + "\n" + sp(57) + "Suma" + sp(12) + sp(12)
        + "1,00 z\xB3\n";
    EXPECT_EQ(TekstRaportuEksportu(RaportTekstowyEksportu(w, d)), oczekiwany);
}

TEST(WypelnienieRaportuEksportu, PolaPoNazwie)
{
    WynikEksportu w = testy::wynik({2, 1});
    w.bloki[0].zlecenia[1].referencja = "R-7";
    auto f = UtworzTForm12();
    WypelnijRaportEksportu(*f->AlReport1, w, testy::dane(), QDate(2015, 3, 9));
    auto wartosci = [&](const char* n) { return f->ZnajdzPole(n)->Values; };
    using V = std::vector<std::string>;
    // idd_rach gives each row's account, and l_porz restarts at 1 for each account.
    EXPECT_EQ(wartosci("idd_rach"), (V{"1", "1", "2"}));
    EXPECT_EQ(wartosci("l_porz"), (V{"1", "2", "1"}));
    // suma_wsz is a running total within the account: 1,00, then 1,00 + 2,00 = 3,00, then the new
    // account's 3,00.
    EXPECT_EQ(wartosci("suma_wsz"), (V{sp(12) + "1,00 z\xB3", sp(12) + "3,00 z\xB3", sp(12) + "3,00 z\xB3"}));
    EXPECT_EQ(wartosci("kwota")[1], sp(12) + "2,00 z\xB3");
    EXPECT_EQ(wartosci("rachh")[0], "45 1020 5558 1111 2222 3333 4444 (Rachunek 1)");
    // Each entry holds the name, street and city, a newline, then the title with any "(Ref.…)" and
    // a trailing space.
    EXPECT_EQ(
        wartosci("nazwisko"),
        (V{"Odbiorca 1 Lipowa 1 Krak\xF3w\nFaktura 1/2015 ", "Odbiorca 2 Lipowa 2 Krak\xF3w\nFaktura 2/2015 (Ref.R-7) ",
           "Odbiorca 3 Lipowa 1 Krak\xF3w\nFaktura 3/2015 "}));
    EXPECT_EQ(wartosci("tytul"), V{"RAPORT Z PROGRAMU PORTALO OFF-LINE 2.37 "});
    EXPECT_EQ(wartosci("opis_plik"), V{"A0307INT.90503 rozmiar 1234 bajt\xF3w"});
    EXPECT_EQ(wartosci("opis_plik1"), V{"0123 4567 89ab cdef 0123 4567 89ab cdef"});
    EXPECT_EQ(wartosci("data_druku"), V{"09.03.2015"});
    EXPECT_EQ(wartosci("AlField4"), V{"Przelew z rachunku:"});
    EXPECT_EQ(wartosci("WerStopka"), V{"Velorn"});
    // The mirror of rachh gets no values.
    EXPECT_TRUE(wartosci("rachh_").empty());
}

// Pages of the export layout in preview, on a printer of 600 dots per inch
// with a printable area of 4800 by 6814 at an offset of 100: pages of 784 by
// 1107, the body ending at 1064. Page 1 holds 11 rows, later pages 14.
struct WierszUkladu
{
    const char* nazwa;
    std::vector<int> liczby;
    int strony;
};

class UkladRaportuEksportu : public ::testing::TestWithParam<WierszUkladu>
{
};

TEST_P(UkladRaportuEksportu, StronySumyINicPodStopka)
{
    const WierszUkladu& p = GetParam();
    const WynikEksportu w = testy::wynik(p.liczby);
    auto f = UtworzTForm12();
    WypelnijRaportEksportu(*f->AlReport1, w, testy::dane(), QDate(2015, 3, 9));
    UrzadzenieNagrywajace d(MetrykiPodgladu(QSize(4961, 7016), QRect(100, 100, 4800, 6814), 600));
    f->AlReport1->Uruchom(d);
    ASSERT_EQ(int(d.strony.size()), p.strony);

    std::vector<std::string> sumy, strony;
    int wiersze = 0;
    for (size_t s = 0; s < d.strony.size(); ++s) {
        bool poSumie = false;
        for (const auto& o : d.strony[s]) {
            if (o.rodzaj != OperacjaRysowania::Tekst)
                continue;
            const std::string t = o.tekst.toStdString();
            // "~" marks a missing value and must never appear.
            EXPECT_EQ(t.find('~'), std::string::npos) << "page " << s + 1;
            // Texts at or below 1064 belong to the page footer; only the all-digit ones, the page
            // numbers, are kept.
            if (o.r.t >= 1064) {
                if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    strony.push_back(t);
                continue;
            }
            EXPECT_LE(o.r.b, 1064) << t << " page " << s + 1;
            // The text right after "Suma" is that account's sum.
            if (poSumie)
                sumy.push_back(o.tekst.trimmed().toStdString());
            poSumie = t == "Suma";
            if (t.rfind("Odbiorca ", 0) == 0)
                ++wiersze;
        }
    }
    std::vector<std::string> oczekiwaneSumy, oczekiwaneStrony;
    int64_t n = 0;
    for (int l : p.liczby) {
        // 1 + 2 + ... per account.
        const int64_t od = n + 1, doN = n + l;
        n = doN;
        const int64_t suma = (od + doN) * l / 2;
        oczekiwaneSumy.push_back(cp::q(KwotaRaportu(suma * 100)).trimmed().toStdString());
    }
    for (int s = 1; s <= p.strony; ++s)
        oczekiwaneStrony.push_back(std::to_string(s));
    EXPECT_EQ(sumy, oczekiwaneSumy);
    EXPECT_EQ(strony, oczekiwaneStrony);
    EXPECT_EQ(wiersze, n);
}

INSTANTIATE_TEST_SUITE_P(Pliki, UkladRaportuEksportu,
                         ::testing::Values(WierszUkladu{"Jedno", {1}, 1},
                                           // The sum goes alone to page 2.
                                           WierszUkladu{"Jedenascie", {11}, 2}, WierszUkladu{"Dwanascie", {12}, 2},
                                           // Page 3 holds only the room of the report footer.
                                           WierszUkladu{"DwadziesciaPiec", {25}, 3},
                                           WierszUkladu{"Szescdziesiat", {60}, 5},
                                           // The second account's group starts on page 2, whole.
                                           WierszUkladu{"DziewiecITrzy", {9, 3}, 2},
                                           WierszUkladu{"TrzyRazyDwadziescia", {20, 20, 20}, 5},
                                           WierszUkladu{"PoJednym", {1, 1, 1}, 1}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

TEST(UkladRaportuEksportu, GrupaPowtarzaNaglowekPoPodzialeStrony)
{
    auto f = UtworzTForm12();
    WypelnijRaportEksportu(*f->AlReport1, testy::wynik({12}), testy::dane(), QDate(2015, 3, 9));
    UrzadzenieNagrywajace d(MetrykiPodgladu(QSize(4961, 7016), QRect(100, 100, 4800, 6814), 600));
    f->AlReport1->Uruchom(d);
    // Twelve rows don't fit on page 1, so page 2 opens with the repeated group header before row
    // 12.
    ASSERT_EQ(d.strony.size(), 2u);
    std::vector<std::string> p2;
    for (const auto& o : d.strony[1])
        if (o.rodzaj == OperacjaRysowania::Tekst)
            p2.push_back(o.tekst.toStdString() + "@" + std::to_string(o.r.t));
    // 66 of header room, then the group header (captions at 6 and 29), row 12 at 113.
    ASSERT_GE(p2.size(), 4u);
    // Each text sits one pixel below the position given in the comment above, as in the engine
    // tests.
    EXPECT_EQ(p2[0], "Przelew z rachunku:@" + std::to_string(66 + 7));
    EXPECT_EQ(p2[1], "45 1020 5558 1111 2222 3333 4444 (Rachunek 1)@" + std::to_string(66 + 7));
    EXPECT_EQ(p2[2], "na rachunek:@" + std::to_string(66 + 30));
    EXPECT_EQ(p2[3], "12@" + std::to_string(113 + 4));
}

} // namespace
