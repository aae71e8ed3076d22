// Every label of the export report fits the room the layout leaves it before
// its value, with the faces the report really draws in, on the preview's
// screen and on printers of common resolutions: a face too wide runs
// "Przelew z rachunku:" into the account number.
#include "export_fixture.h"
#include "platform/codepage.h"
#include "reports/export_layout.h"
#include "reports/painter_canvas.h"
#include "reports/units.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

namespace {

struct Miejsce
{
    const char* nazwa;
    const char* etykieta; // the control on the left
    const char* tekst; // what it prints; nullptr: its text from the filled report
    const char* wartosc; // the control after it; nullptr: the label's own box
    const char* najszerszaWartosc; // a right-justified value's widest text
    bool kvd = false;
};

void PrintTo(const Miejsce& m, std::ostream* os)
{
    *os << m.nazwa;
}

const Miejsce kMiejsca[] = {
    {"NaglowekPliku", "AlLabel1", nullptr, "tAlImage1", nullptr},
    {"DataWydruku", "AlLabel2", nullptr, "data_druku", nullptr},
    {"Tytul", "tytul", nullptr, nullptr, nullptr},
    {"PrzelewZRachunku", "AlField4", nullptr, "rachh_", nullptr},
    {"PrzelewNaRachunekKVD", "AlField4", nullptr, "rachh_", nullptr, true},
    // Up to the ELIXIR file's 5000 orders on one account.
    {"NumerZlecenia", "l_porz", "5000", "rach_prac", nullptr},
    {"Suma", "AlLabel8", nullptr, nullptr, nullptr},
    {"Strona", "AlLabel6", nullptr, "Strona", "999"},
};

// Columns up to the last one with ink, text drawn from x = 0.
int tusz(const QString& t, const QFont& f, int dpi)
{
    const int px = f.pixelSize();
    QImage i(int(t.size()) * px * 2 + px, px * 3, QImage::Format_Grayscale8);
    i.setDotsPerMeterX(qRound(dpi / 0.0254));
    i.setDotsPerMeterY(qRound(dpi / 0.0254));
    i.fill(Qt::white);
    QPainter p(&i);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, i.width(), i.height()), Qt::AlignLeft | Qt::AlignTop, t);
    p.end();
    for (int x = i.width() - 1; x >= 0; --x)
        for (int y = 0; y < i.height(); ++y)
            if (qGray(i.pixel(x, y)) < 224)
                return x + 1;
    return 0;
}

class MiejscaEtykiet : public ::testing::TestWithParam<Miejsce>
{
};

TEST_P(MiejscaEtykiet, EtykietaMiesciSiePrzedWartoscia)
{
    const Miejsce& m = GetParam();
    DaneRaportuEksportu d = testy::dane();
    d.OpcjaKVD = m.kvd;
    auto form = UtworzTForm12();
    WypelnijRaportEksportu(*form->AlReport1, testy::wynik({1}), d, QDate(2015, 3, 9));
    auto* etykieta = dynamic_cast<TAlLabel*>(form->Znajdz(m.etykieta));
    ASSERT_NE(etykieta, nullptr);
    const QString tekst = m.tekst ? QString::fromLatin1(m.tekst) : cp::q(etykieta->GetPrintText());
    ASSERT_FALSE(tekst.isEmpty());
    ASSERT_NE(tekst, QStringLiteral("~"));

    for (int dpi : {96, 300, 600, 1200}) {
        SCOPED_TRACE(dpi);
        MetrykiStrony metryki;
        metryki.ResolutionX = metryki.ResolutionY = dpi;
        const QFont f = etykieta->Czcionka(metryki);
        const QString uzyta = QFontInfo(f).family();
        EXPECT_TRUE(uzyta == etykieta->Font.rodzina || uzyta == QStringLiteral("Liberation Sans Narrow"))
            << "drawn in " << uzyta.toStdString() << ", a face the program does not ship";

        QImage ekran(1, 1, QImage::Format_RGB32);
        ekran.setDotsPerMeterX(qRound(dpi / 0.0254));
        ekran.setDotsPerMeterY(qRound(dpi / 0.0254));
        const int szerokosc = etykieta->AutoSize
            ? PainterCanvas::zmierz(tekst, f, 10000, 1000, etykieta->FlagiTekstu(), &ekran).width()
            : units::piksele(dpi, etykieta->Width);
        // Nothing of the text falls outside its box, where it is clipped.
        EXPECT_LE(tusz(tekst, f, dpi), szerokosc) << tekst.toStdString();

        int koniec = units::piksele(dpi, etykieta->Left + etykieta->Width);
        if (m.wartosc) {
            auto* wartosc = dynamic_cast<tAlControl*>(form->Znajdz(m.wartosc));
            ASSERT_NE(wartosc, nullptr);
            koniec = units::piksele(dpi, wartosc->Left);
            if (m.najszerszaWartosc) {
                auto* pole = dynamic_cast<TAlLabel*>(wartosc);
                ASSERT_NE(pole, nullptr);
                koniec = units::piksele(dpi, pole->Left + pole->Width)
                    - tusz(QString::fromLatin1(m.najszerszaWartosc), pole->Czcionka(metryki), dpi);
            }
        }
        // At least two layout pixels of paper between the label and its value.
        const int odstep = units::piksele(dpi, 2);
        EXPECT_LE(units::piksele(dpi, etykieta->Left) + tusz(tekst, f, dpi) + odstep, koniec)
            << tekst.toStdString() << " in " << uzyta.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(RaportEksportu, MiejscaEtykiet, ::testing::ValuesIn(kMiejsca),
                         [](const auto& i) { return std::string(i.param.nazwa); });

} // namespace
