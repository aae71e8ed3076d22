// The conversion result window: its panes, the preview buttons shown only
// for files that exist, and the way into the preview.
#include "windows/bankfiles/preview_window_fixture.h"

#include "windows/bankfiles/conversion_result_window.h"

#include <QPushButton>

namespace {

class ResultTest : public pv::PreviewTest
{
protected:
    void SetUp() override
    {
        pv::PreviewTest::SetUp();
        wynik = std::make_unique<TForm18>();
        raportKonwersji = zapisz("konwersja.rap", pv::w("Raport z konwersji\r\nLinia z błędem: źle\r\n"));
    }
    void TearDown() override
    {
        wynik.reset();
        pv::PreviewTest::TearDown();
    }
    QPushButton* przycisk(QWidget* w, const char* n) { return drv::dziecko<QPushButton>(w, n); }
    QString pole(QWidget* w, const char* n) { return drv::dziecko<QPlainTextEdit>(w, n)->toPlainText(); }

    std::unique_ptr<TForm18> wynik;
    QString raportKonwersji;
};

TEST_F(ResultTest, UserTemplateShowsOnlyTheOutputButtonAndBothPanes)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Informacja"));
        EXPECT_TRUE(przycisk(w, "ToolbarButton2")->isVisible());
        EXPECT_FALSE(przycisk(w, "ToolbarButton3")->isVisible());
        EXPECT_EQ(drv::u8(pole(w, "Memo2")), "ZAKOŃCZONO KONWERSJĘ\n\nZbiór wynikowy    : wynik.qvtx");
        EXPECT_EQ(drv::u8(pole(w, "Memo1")), "Raport z konwersji\nLinia z błędem: źle\n");
        QTest::mouseClick(przycisk(w, "ToolbarButton1"), Qt::LeftButton);
    });
    const int r
        = wynik->Pokaz(dir.filePath(QStringLiteral("wynik.qvtx")), {},
                       {pv::w("ZAKOŃCZONO KONWERSJĘ"), "", pv::w("Zbiór wynikowy    : wynik.qvtx")}, raportKonwersji);
    EXPECT_EQ(r, msg::Ok);
    EXPECT_TRUE(m.wszystkieWykonane());
    // The paths hold only while the window is shown.
    EXPECT_TRUE(wynik->plikWynikowy().isEmpty());
}

TEST_F(ResultTest, BuiltInConversionWithTaxOfficeFileShowsBothAndTheNextShowingOnlyItsOwn)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        EXPECT_TRUE(przycisk(w, "ToolbarButton2")->isVisible());
        EXPECT_TRUE(przycisk(w, "ToolbarButton3")->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    m.dodaj([&](QWidget* w) {
        EXPECT_FALSE(przycisk(w, "ToolbarButton2")->isVisible());
        EXPECT_TRUE(przycisk(w, "ToolbarButton3")->isVisible());
        EXPECT_TRUE(wynik->plikWynikowy().isEmpty());
        EXPECT_EQ(wynik->plikUS(), dir.filePath(QStringLiteral("drugi.us")));
        QTest::mouseClick(przycisk(w, "ToolbarButton1"), Qt::LeftButton);
    });
    EXPECT_EQ(
        wynik->Pokaz(dir.filePath(QStringLiteral("a.qvtx")), dir.filePath(QStringLiteral("a.us")), {}, raportKonwersji),
        msg::Ok);
    EXPECT_EQ(wynik->Pokaz({}, dir.filePath(QStringLiteral("drugi.us")), {}, raportKonwersji), msg::Ok);
    EXPECT_TRUE(m.wszystkieWykonane());
}

TEST_F(ResultTest, ViewButtonsOpenTheirFileInThePreviewAndClose)
{
    const QString qvtx = kopia("A0312INT.140327");
    const QString us = zapisz("plik.us", ":US:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n");
    drv::Modalne m;
    m.dodaj([&](QWidget* w) { QTest::mouseClick(przycisk(w, "ToolbarButton2"), Qt::LeftButton); });
    m.dodaj([&](QWidget* w) { QTest::mouseClick(przycisk(w, "ToolbarButton3"), Qt::LeftButton); });

    EXPECT_EQ(wynik->Pokaz(qvtx, us, {}, raportKonwersji), msg::Cancel);
    EXPECT_FALSE(wynik->isVisible());
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Podgląd pliku A0312INT.140327"));
    EXPECT_TRUE(raport().startsWith(QStringLiteral("RAPORT DLA PLIKU O NAZWIE: \"A0312INT.140327\"")));

    EXPECT_EQ(wynik->Pokaz(qvtx, us, {}, raportKonwersji), msg::Cancel);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Podgląd pliku plik.us"));
    EXPECT_TRUE(zawartosc().startsWith(QStringLiteral(":US:1.0:")));
    EXPECT_TRUE(m.wszystkieWykonane());
}

} // namespace
