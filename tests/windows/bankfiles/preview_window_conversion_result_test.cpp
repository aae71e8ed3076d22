// The conversion result window: its panes, the preview buttons shown only
// for files that exist, and the way into the preview.
#include "windows/bankfiles/preview_window_fixture.h"

#include "widgets/toolbar_button.h"
#include "windows/bankfiles/conversion_result_window.h"
#include "windows/cut_text.h"

#include <QPushButton>
#include <QScrollBar>
#include <functional>

namespace {

// Adds a TForm18 result window and a short conversion report file to the preview fixture. TearDown
// destroys wynik before the base fixture destroys okno and ends the message script.
class ResultTest : public pv::PreviewTest
{
protected:
    void SetUp() override
    {
        pv::PreviewTest::SetUp();
        wynik = std::make_unique<TForm18>();
        // pv::w converts the UTF-8 literal to Windows-1250 for the file. Its CRLF endings come
        // back as "\n" when Memo1 is read.
        raportKonwersji = zapisz("konwersja.rap", pv::w("Raport z konwersji\r\nLinia z błędem: źle\r\n"));
    }
    void TearDown() override
    {
        wynik.reset();
        pv::PreviewTest::TearDown();
    }
    // przycisk and pole search inside whatever window they are given, such as the one a Modalne
    // step receives. pole returns the box's plain text.
    TToolbarButton* przycisk(QWidget* w, const char* n) { return drv::dziecko<TToolbarButton>(w, n); }
    QString pole(QWidget* w, const char* n) { return drv::dziecko<QPlainTextEdit>(w, n)->toPlainText(); }

    std::unique_ptr<TForm18> wynik;
    QString raportKonwersji;
};

TEST_F(ResultTest, UserTemplateShowsOnlyTheOutputButtonAndBothPanes)
{
    // Each step queued with dodaj is handed the next modal window that appears, in the order
    // added. wszystkieWykonane tells whether every queued step ran.
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Informacja"));
        EXPECT_TRUE(przycisk(w, "ToolbarButton2")->isVisible());
        EXPECT_FALSE(przycisk(w, "ToolbarButton3")->isVisible());
        EXPECT_EQ(drv::u8(pole(w, "Memo2")), "ZAKOŃCZONO KONWERSJĘ\n\nZbiór wynikowy    : wynik.qvtx");
        EXPECT_EQ(drv::u8(pole(w, "Memo1")), "Raport z konwersji\nLinia z błędem: źle\n");
        // Clicking ToolbarButton1 ends the modal Pokaz, which then returns msg::Ok.
        QTest::mouseClick(przycisk(w, "ToolbarButton1"), Qt::LeftButton);
    });
    // Arguments are: output path, tax office path (empty here), summary lines, and report path.
    // With no tax office path only ToolbarButton2 shows.
    const int r
        = wynik->Pokaz(dir.filePath(QStringLiteral("wynik.qvtx")), {},
                       {pv::w("ZAKOŃCZONO KONWERSJĘ"), "", pv::w("Zbiór wynikowy    : wynik.qvtx")}, raportKonwersji);
    EXPECT_EQ(r, msg::Ok);
    EXPECT_TRUE(m.wszystkieWykonane());
    // The paths hold only while the window is shown.
    EXPECT_TRUE(wynik->plikWynikowy().isEmpty());
}

// A report larger than the pane takes shows its first whole lines and where
// the whole file is; closing the window lets the text go.
TEST_F(ResultTest, LongReportShowsItsBeginningAndWhereTheWholeIs)
{
    std::string tresc;
    for (int i = 0; i < 40; ++i)
        tresc += pv::w("12345678: błędna linia\r\n"); // 24 bytes a line
    const QString dlugi = zapisz("dlugi.rap", tresc);
    // With the limit at 60, two 24-byte lines take 48 bytes and a third would reach 72, so exactly
    // two lines are shown before the note. 60 bytes and the 960-byte file both round to "0,0 MB".
    wynik->ustawLimitRaportu(60);
    drv::Modalne m;
    QString pokazany;
    m.dodaj([&](QWidget* w) {
        pokazany = pole(w, "Memo1");
        QTest::mouseClick(przycisk(w, "ToolbarButton1"), Qt::LeftButton);
    });
    wynik->Pokaz({}, {}, {}, dlugi);
    ASSERT_TRUE(m.wszystkieWykonane());
    // 60 bytes hold two whole lines of 26.
    EXPECT_EQ(drv::u8(pokazany),
              "12345678: błędna linia\n12345678: błędna linia\n\n"
              "--- Pokazano początek raportu (0,0 MB z 0,0 MB). Cały raport jest w pliku:\n"
                  + drv::u8(dlugi));
    // Once Pokaz has returned, both panes of wynik are empty.
    EXPECT_TRUE(pole(wynik.get(), "Memo1").isEmpty());
    EXPECT_TRUE(pole(wynik.get(), "Memo2").isEmpty());

    // A report within the limit comes whole, without the note.
    wynik->ustawLimitRaportu(static_cast<qint64>(tresc.size()));
    m.dodaj([&](QWidget* w) {
        pokazany = pole(w, "Memo1");
        QTest::mouseClick(przycisk(w, "ToolbarButton1"), Qt::LeftButton);
    });
    wynik->Pokaz({}, {}, {}, dlugi);
    EXPECT_EQ(pokazany.count(QLatin1Char('\n')), 40);
    EXPECT_FALSE(pokazany.contains(QStringLiteral("Pokazano")));
}

TEST_F(ResultTest, BuiltInConversionWithTaxOfficeFileShowsBothAndTheNextShowingOnlyItsOwn)
{
    drv::Modalne m;
    // The first showing has both an output path and a tax office path, so both view buttons show.
    // Escape closes it.
    m.dodaj([&](QWidget* w) {
        EXPECT_TRUE(przycisk(w, "ToolbarButton2")->isVisible());
        EXPECT_TRUE(przycisk(w, "ToolbarButton3")->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The second showing passes only a tax office path. ToolbarButton2 must be hidden again and
    // plikWynikowy empty, so nothing from the first call carries over.
    m.dodaj([&](QWidget* w) {
        EXPECT_FALSE(przycisk(w, "ToolbarButton2")->isVisible());
        EXPECT_TRUE(przycisk(w, "ToolbarButton3")->isVisible());
        EXPECT_TRUE(wynik->plikWynikowy().isEmpty());
        // While the window is shown, plikUS holds the tax office path given to the current Pokaz.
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
    // A one-line tax office file is written so that a real file backs each view button. Each
    // queued step clicks one of the two buttons.
    const QString us = zapisz("plik.us", ":US:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n");
    drv::Modalne m;
    m.dodaj([&](QWidget* w) { QTest::mouseClick(przycisk(w, "ToolbarButton2"), Qt::LeftButton); });
    m.dodaj([&](QWidget* w) { QTest::mouseClick(przycisk(w, "ToolbarButton3"), Qt::LeftButton); });

    // A view button ends Pokaz with msg::Cancel and hides wynik. The file then opens in the
    // fixture's preview window okno, as the title and the report's first line show.
    EXPECT_EQ(wynik->Pokaz(qvtx, us, {}, raportKonwersji), msg::Cancel);
    EXPECT_FALSE(wynik->isVisible());
    EXPECT_TRUE(okno->isVisible());
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Podgląd pliku A0312INT.140327"));
    EXPECT_TRUE(raport().startsWith(QStringLiteral("RAPORT DLA PLIKU O NAZWIE: \"A0312INT.140327\"")));

    // The second showing uses ToolbarButton3, so the same preview window now shows plik.us.
    EXPECT_EQ(wynik->Pokaz(qvtx, us, {}, raportKonwersji), msg::Cancel);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Podgląd pliku plik.us"));
    EXPECT_TRUE(zawartosc().startsWith(QStringLiteral(":US:1.0:")));
    EXPECT_TRUE(m.wszystkieWykonane());
}

// A red Zamknij that Escape presses, grey preview buttons; each closes with
// its modal result, and no caption is cut.
TEST_F(ResultTest, ButtonsAreRedZamknijAndGreyPreviews)
{
    struct Przycisk
    {
        const char* nazwa;
        const char* podpis;
        WinColor kolor;
        int wynik;
        bool anuluje;
    };
    // Only ToolbarButton1 is a cancel button, and only it returns msg::Ok. Both view buttons
    // return msg::Cancel, matching what Pokaz returned when one was clicked.
    const Przycisk tabela[] = {
        {"ToolbarButton1", "&Zamknij ", 0x2F19E3, msg::Ok, true},
        {"ToolbarButton2", "Obejrzyj plik", 0xC1C1C1, msg::Cancel, false},
        {"ToolbarButton3", "Obejrzyj plik US", 0xC1C1C1, msg::Cancel, false},
    };
    // Every button of the window must be a TToolbarButton. Any QPushButton child, shown or not,
    // fails here.
    EXPECT_TRUE(wynik->findChildren<QPushButton*>().isEmpty());
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        for (const Przycisk& p : tabela) {
            SCOPED_TRACE(p.nazwa);
            TToolbarButton* b = przycisk(w, p.nazwa);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(drv::u8(b->text()), p.podpis);
            EXPECT_EQ(b->height(), 25);
            EXPECT_GE(b->width(), 89);
            EXPECT_EQ(b->color(), p.kolor);
            EXPECT_EQ(b->modalResult(), p.wynik);
            EXPECT_EQ(b->cancel(), p.anuluje);
            EXPECT_FALSE(b->isDefault());
            EXPECT_TRUE(b->font().bold());
            EXPECT_EQ(b->font().pixelSize(), 11);
            // Each button carries a glyph placed to the right of its caption, with a margin of 4.
            EXPECT_EQ(b->layout(), blGlyphRight);
            EXPECT_EQ(b->margin(), 4);
            EXPECT_FALSE(b->glyph().isNull());
        }
        EXPECT_EQ(przycisk(w, "ToolbarButton1")->size(), QSize(89, 25));
        EXPECT_EQ(przycisk(w, "ToolbarButton1")->palette().color(QPalette::ButtonText), QColor(Qt::white));
        // The cut-text check runs while the modal window is shown, so it measures the laid-out
        // buttons and panes.
        const QStringList uciete = wintest::ucieteTeksty(w);
        EXPECT_TRUE(uciete.isEmpty()) << drv::u8(uciete.join(QLatin1Char('\n')));
        QTest::mouseClick(przycisk(w, "ToolbarButton1"), Qt::LeftButton);
    });
    EXPECT_EQ(
        wynik->Pokaz(dir.filePath(QStringLiteral("a.qvtx")), dir.filePath(QStringLiteral("a.us")), {}, raportKonwersji),
        msg::Ok);
    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_EQ(m.niespodziewane(), 0);
}

// Escape, Alt+Z and the title bar's close all close as Zamknij does; Enter
// and letters typed into the report leave the window open.
TEST_F(ResultTest, KeysCloseOnlyThroughZamknij)
{
    // The cases differ only in the closing step krok. Everything in the shared step before it runs
    // for all three.
    struct Przypadek
    {
        const char* nazwa;
        std::function<void(QWidget*)> krok;
    };
    // Escape goes to Memo1. Alt+Z goes to Memo2 after the window is activated again. CloseBox
    // calls close() on the window.
    const Przypadek tabela[] = {
        {"Escape",
         [](QWidget* w) { QTest::keyClick(w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")), Qt::Key_Escape); }},
        {"AltZ",
         [](QWidget* w) {
             w->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(w));
             QTest::keyClick(w->findChild<QPlainTextEdit*>(QStringLiteral("Memo2")), Qt::Key_Z, Qt::AltModifier);
         }},
        {"CloseBox", [](QWidget* w) { w->close(); }},
    };
    for (const Przypadek& p : tabela) {
        SCOPED_TRACE(p.nazwa);
        drv::Modalne m;
        m.dodaj([&](QWidget* w) {
            auto* raport = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            // Letters go to the focused box only once the window is active;
            // before that a busy machine could take them for accelerators.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            EXPECT_EQ(w->focusWidget(), raport);
            // Return and the letters "zo" typed into the report must leave the window open and the
            // report text unchanged. Then krok closes it.
            QTest::keyClick(raport, Qt::Key_Return);
            QTest::keyClicks(raport, QStringLiteral("zo"));
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(drv::u8(raport->toPlainText()), "Raport z konwersji\nLinia z błędem: źle\n");
            p.krok(w);
        });
        // Every way of closing must make Pokaz return msg::Ok, as Zamknij does, and leave
        // plikWynikowy empty afterwards.
        EXPECT_EQ(wynik->Pokaz(dir.filePath(QStringLiteral("wynik.qvtx")), {}, {}, raportKonwersji), msg::Ok);
        EXPECT_TRUE(m.wszystkieWykonane());
        EXPECT_EQ(m.niespodziewane(), 0);
        EXPECT_TRUE(wynik->plikWynikowy().isEmpty());
    }
}

// The window opens wide enough for the summary's paths and high enough for
// all its lines, the report below taking the rest; a second showing is no
// smaller than the first.
TEST_F(ResultTest, OpensBigEnoughForTheSummaryWhole)
{
    std::string dlugi;
    // Sixty short lines give a report taller than the summary, so the two panes compete for
    // height.
    for (int i = 0; i < 60; ++i)
        dlugi += "Linia " + std::to_string(i) + "\r\n";
    const QString duzyRaport = zapisz("duzy.rap", dlugi);
    // The long paths and the MD5 line make the summary wide. Six lines set the height it needs.
    const std::vector<std::string> podsumowanie
        = {pv::w("ZAKOŃCZONO KONWERSJĘ"),
           "",
           pv::w("Zbiór wynikowy    : /dane/przelewy/2026/marzec/przelewy.csv.wgs"),
           "Liczba MD5        : 29E7 BA0E 5776 719C 814E 0F1C 1704 1C55",
           "",
           "Raport z konwersji: /dane/przelewy/2026/marzec/przelewy.csv.rap"};
    QList<QSize> rozmiary;
    drv::Modalne m;
    for (int i = 0; i < 2; ++i)
        m.dodaj([&](QWidget* w) {
            auto* gora = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
            auto* dol = w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            // A zero maximum on both of Memo2's scroll bars means the whole summary shows without
            // scrolling in either direction. The report pane below must still be taller than the
            // summary pane.
            EXPECT_EQ(gora->horizontalScrollBar()->maximum(), 0);
            EXPECT_EQ(gora->verticalScrollBar()->maximum(), 0);
            EXPECT_GT(dol->height(), gora->height());
            rozmiary << w->size();
            QTest::keyClick(dol, Qt::Key_Escape);
        });
    // The same Pokaz runs twice with the same data. Each step records the window size and closes
    // with Escape.
    EXPECT_EQ(wynik->Pokaz(dir.filePath(QStringLiteral("wynik.qvtx")), {}, podsumowanie, duzyRaport), msg::Ok);
    EXPECT_EQ(wynik->Pokaz(dir.filePath(QStringLiteral("wynik.qvtx")), {}, podsumowanie, duzyRaport), msg::Ok);
    EXPECT_TRUE(m.wszystkieWykonane());
    ASSERT_EQ(rozmiary.size(), 2);
    // Equal sizes show the second showing did not shrink from the first.
    EXPECT_EQ(rozmiary[1], rozmiary[0]);
}

} // namespace
