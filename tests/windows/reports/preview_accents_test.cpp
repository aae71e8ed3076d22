// The preview keeps the marks of Polish capitals at every zoom a user can
// pick: each letter is drawn alone, beside a run of its plain twin at the
// same place, and the accent must add ink above the twin's top (or the
// tail below its bottom, or the stroke across it).
#include "reports/alrep.h"
#include "windows/reports/preview_control.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

enum class Znak { Nad, Pod, Wewnatrz };

struct Litera
{
    const char* nazwa;
    char zAkcentem; // Windows-1250
    char bez;
    Znak gdzie;
};

const Litera kLitery[] = {
    {"S_kreska", '\x8C', 'S', Znak::Nad},      {"Z_kreska", '\x8F', 'Z', Znak::Nad},
    {"Z_kropka", '\xAF', 'Z', Znak::Nad},      {"A_ogonek", '\xA5', 'A', Znak::Pod},
    {"C_kreska", '\xC6', 'C', Znak::Nad},      {"E_ogonek", '\xCA', 'E', Znak::Pod},
    {"L_kreska", '\xA3', 'L', Znak::Wewnatrz}, {"N_kreska", '\xD1', 'N', Znak::Nad},
    {"O_kreska", '\xD3', 'O', Znak::Nad},
};

constexpr int kOdstep = 40;

// One title band, each letter in its own label, previewed at `zoom`.
QImage podglad(bool akcenty, const CzcionkaProj& czcionka, int zoom)
{
    TAlReportForm form;
    TAlReport& r = form.Dodaj<TAlReport>(form, "AlReport1");
    tAlBand& pas = form.Dodaj<tAlBand>(form, "tAlBand1", alr_Title, 0, 60);
    int i = 0;
    for (const Litera& l : kLitery) {
        TAlLabel& e = form.Dodaj<TAlLabel>(pas, "L" + std::to_string(i), 20 + kOdstep * i, 21, 0, 0);
        e.Caption = std::string(1, akcenty ? l.zAkcentem : l.bez);
        e.Font = czcionka;
        ++i;
    }
    TAlPrinter urzadzenie;
    tAlPreview p;
    r.Preview(urzadzenie, p.Pages());
    p.FirstPage();
    p.SetZoom(zoom);
    return p.obraz().convertToFormat(QImage::Format_Grayscale8);
}

struct Slad
{
    int gora = -1, dol = -1;
    int tusz = 0; // darkness summed over the letter's pixels
};

// The ink of letter `i`: its columns only, the top 120 rows of the page.
Slad slad(const QImage& obraz, int i, int zoom)
{
    Slad s;
    const int od = (20 + kOdstep * i - 4) * zoom / 100, doX = (20 + kOdstep * (i + 1) - 8) * zoom / 100;
    for (int y = 0; y < 120 && y < obraz.height(); ++y)
        for (int x = od; x < doX; ++x) {
            const int szary = qGray(obraz.pixel(x, y));
            s.tusz += 255 - szary;
            if (szary < 224) {
                if (s.gora < 0)
                    s.gora = y;
                s.dol = y;
            }
        }
    return s;
}

struct Wiersz
{
    const char* nazwa;
    CzcionkaProj czcionka;
    int zoom;
};

void PrintTo(const Wiersz& w, std::ostream* os)
{
    *os << w.nazwa;
}

class AkcentyWPodgladzie : public ::testing::TestWithParam<Wiersz>
{
};

TEST_P(AkcentyWPodgladzie, KazdaLiteraMaSwojZnak)
{
    const Wiersz& w = GetParam();
    const QImage z = podglad(true, w.czcionka, w.zoom);
    const QImage bez = podglad(false, w.czcionka, w.zoom);
    for (size_t i = 0; i < std::size(kLitery); ++i) {
        const Litera& l = kLitery[i];
        const Slad a = slad(z, int(i), w.zoom), b = slad(bez, int(i), w.zoom);
        ASSERT_GE(b.gora, 0) << l.nazwa << ": the plain letter is not drawn";
        switch (l.gdzie) {
        case Znak::Nad:
            EXPECT_LT(a.gora, b.gora) << l.nazwa << ": no ink above the capital";
            break;
        case Znak::Pod:
            EXPECT_GT(a.dol, b.dol) << l.nazwa << ": no ink below the baseline";
            break;
        case Znak::Wewnatrz:
            EXPECT_GT(a.tusz, b.tusz * 21 / 20) << l.nazwa << ": the stroke is missing";
            break;
        }
    }
}

const CzcionkaProj kRg9{QStringLiteral("Velorn Rg"), 9, false};
const CzcionkaProj kRg11{QStringLiteral("Velorn Rg"), 11, false};
const CzcionkaProj kBd12{QStringLiteral("Velorn Bd"), 12, true};

INSTANTIATE_TEST_SUITE_P(Powiekszenia, AkcentyWPodgladzie,
                         ::testing::Values(Wiersz{"Rg9_50", kRg9, 50}, Wiersz{"Rg9_75", kRg9, 75},
                                           Wiersz{"Rg9_100", kRg9, 100}, Wiersz{"Rg11_50", kRg11, 50},
                                           Wiersz{"Rg11_75", kRg11, 75}, Wiersz{"Rg11_100", kRg11, 100},
                                           Wiersz{"Bd12_50", kBd12, 50}, Wiersz{"Bd12_75", kBd12, 75},
                                           Wiersz{"Bd12_100", kBd12, 100}, Wiersz{"Rg9_60", kRg9, 60},
                                           Wiersz{"Rg9_120", kRg9, 120}, Wiersz{"Rg9_150", kRg9, 150},
                                           Wiersz{"Rg9_200", kRg9, 200}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

} // namespace
