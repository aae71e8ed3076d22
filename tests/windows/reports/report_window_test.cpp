// The report window: zoom steps by click, typed zoom, page buttons, the
// wheel, the plain text mode, and the preview page against the printed PDF.
#include "reports/alrep.h"
#include "reports/export_layout.h"
#include "reports/export_report.h"
#include "widgets/toolbar.h"
#include "widgets/toolbar_button.h"
#include "windows/reports/preview_control.h"
#include "windows/reports/report_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <set>

namespace {

// Each test gets a newly created and shown report window; the unique_ptr destroys it when the
// fixture ends.
class OknoRaportu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        okno = std::make_unique<TForm10>();
        okno->show();
    }
    // Three recorded pages of an A4 sheet at 96 per inch.
    void trzyStrony()
    {
        // Each empty page has its canvas closed as soon as it is added. FirstPage then shows page
        // 1 and sizes the paint box to that page at the current zoom.
        for (int i = 0; i < 3; ++i)
            okno->AlPreview1->Pages().Add(794, 1123).SetCanvasOpen(false);
        okno->AlPreview1->FirstPage();
    }
    QString pole() const { return okno->Edit1->currentText(); }
    // Selecting all makes the typed text replace the box's contents; Return then commits it as a
    // zoom entry.
    void wpisz(const QString& t)
    {
        QLineEdit* e = okno->Edit1->lineEdit();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
    }
    std::unique_ptr<TForm10> okno;
};

TEST_F(OknoRaportu, PokazanieUstawiaTytulIPowiekszenie75)
{
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Portalo off-line - raport "));
    EXPECT_EQ(okno->AlPreview1->Zoom(), 75);
    EXPECT_EQ(pole(), QStringLiteral("75%"));
    EXPECT_FALSE(okno->Raport->isVisible());
    EXPECT_TRUE(okno->Edit1->isVisible());
    // No page yet: the box has the size it was made with, at 75 %.
    EXPECT_EQ(okno->AlPreview1->PaintBox()->size(), QSize(618, 873));
    trzyStrony();
    // 794 × 0.75 = 595.5 and 1123 × 0.75 = 842.25 come out as 596 and 843, so both sides are
    // rounded up.
    EXPECT_EQ(okno->AlPreview1->PaintBox()->size(), QSize(596, 843));
    // The page sits 15 pixels in from the top-left corner, and the scrolled widget adds 15 on each
    // side: 596 + 30 by 843 + 30.
    EXPECT_EQ(okno->AlPreview1->PaintBox()->pos(), QPoint(15, 15));
    EXPECT_EQ(okno->AlPreview1->widget()->size(), QSize(596 + 30, 843 + 30));
}

// A click on the page: the control steps the zoom, then the window rounds
// it to 50 and steps again.
struct Klik
{
    const char* nazwa;
    int zoom;
    Qt::MouseButton przycisk;
    int po;
    // The expected text of the zoom box after the click.
    const char* pole; // nullptr: the box is not touched
};

class KlikNaStronie : public OknoRaportu, public ::testing::WithParamInterface<Klik>
{
};

TEST_P(KlikNaStronie, PowiekszeniePoKliknieciu)
{
    const Klik& k = GetParam();
    okno->AlPreview1->SetZoom(k.zoom);
    // A stray "x" in the box makes any write by the window visible; a click that does not touch
    // the box leaves the "x" there.
    okno->Edit1->setEditText(QStringLiteral("x"));
    QTest::mouseClick(okno->AlPreview1->PaintBox(), k.przycisk, {}, QPoint(5, 5));
    EXPECT_EQ(okno->AlPreview1->Zoom(), k.po);
    EXPECT_EQ(pole(), k.pole ? QString::fromLatin1(k.pole) : QStringLiteral("x"));
}

// Left clicks from 50, 75 or 120 all land on 150, and from 150 on 200. Right clicks go from 200 to
// 100 and from 100 or 75 to 50. A middle click takes 120 to 100 but leaves the box alone.
INSTANTIATE_TEST_SUITE_P(Kroki, KlikNaStronie,
                         ::testing::Values(Klik{"Lewy75", 75, Qt::LeftButton, 150, "150%"},
                                           Klik{"Lewy50", 50, Qt::LeftButton, 150, "150%"},
                                           Klik{"Lewy150", 150, Qt::LeftButton, 200, "200%"},
                                           Klik{"Lewy120", 120, Qt::LeftButton, 150, "150%"},
                                           Klik{"Prawy200", 200, Qt::RightButton, 100, "100%"},
                                           Klik{"Prawy100", 100, Qt::RightButton, 50, "50%"},
                                           Klik{"Prawy75", 75, Qt::RightButton, 50, "50%"},
                                           Klik{"Srodkowy120", 120, Qt::MiddleButton, 100, nullptr}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

TEST_F(OknoRaportu, PowiekszenieWpisaneIWybrane)
{
    okno->AlPreview1->SetZoom(300);
    // Both 300 and 20 are refused and the zoom stays at 75, yet 25 is taken further down. So the
    // accepted range ends below 300 at the top and between 21 and 25 at the bottom.
    okno->AlPreview1->SetZoom(20);
    EXPECT_EQ(okno->AlPreview1->Zoom(), 75);
    wpisz(QStringLiteral("120%"));
    EXPECT_EQ(okno->AlPreview1->Zoom(), 120);
    // After a typed zoom is accepted, focus moves back to the preview.
    EXPECT_EQ(okno->focusWidget(), okno->AlPreview1);
    wpisz(QStringLiteral("abc"));
    // Text that is not a number is replaced by the current zoom, with its percent sign.
    EXPECT_EQ(pole(), QStringLiteral("120%"));
    wpisz(QStringLiteral("300"));
    EXPECT_EQ(okno->AlPreview1->Zoom(), 120);
    EXPECT_EQ(pole(), QStringLiteral("300")) << "a zoom out of range stays in the box";
    wpisz(QStringLiteral("25"));
    EXPECT_EQ(okno->AlPreview1->Zoom(), 25);
    okno->Edit1->setCurrentIndex(0);
    // setCurrentIndex from code does not emit textActivated, so the signal is emitted by hand to
    // act as a pick from the list. Item 0 stands for 200 %.
    emit okno->Edit1->textActivated(okno->Edit1->itemText(0));
    EXPECT_EQ(okno->AlPreview1->Zoom(), 200);
}

TEST_F(OknoRaportu, PrzyciskiStron)
{
    trzyStrony();
    auto klik = [&](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); };
    // ToolbarButton5 steps back and stays on page 1 at the start. ToolbarButton6 steps forward and
    // stops at page 3. ToolbarButton4 jumps to the first page and ToolbarButton1 to the last.
    EXPECT_EQ(okno->ToolbarButton6->toolTip(), QStringLiteral("Następna strona"));
    klik(okno->ToolbarButton5);
    EXPECT_EQ(okno->AlPreview1->Page(), 1);
    klik(okno->ToolbarButton6);
    klik(okno->ToolbarButton6);
    EXPECT_EQ(okno->AlPreview1->Page(), 3);
    klik(okno->ToolbarButton6);
    EXPECT_EQ(okno->AlPreview1->Page(), 3);
    klik(okno->ToolbarButton4);
    EXPECT_EQ(okno->AlPreview1->Page(), 1);
    klik(okno->ToolbarButton1);
    EXPECT_EQ(okno->AlPreview1->Page(), 3);
    klik(okno->ToolbarButton5);
    EXPECT_EQ(okno->AlPreview1->Page(), 2);
    // Asking for a page past the three recorded ones leaves the current page unchanged.
    okno->AlPreview1->SetPage(4);
    EXPECT_EQ(okno->AlPreview1->Page(), 2);
}

// Below full size the drawn page is kept between repaints; a page turn or a
// new run into the same pages never shows the page drawn before.
TEST_F(OknoRaportu, PonizejPelnegoRozmiaruWidacBiezacaStrone)
{
    tPages& strony = okno->AlPreview1->Pages();
    auto strona = [&](int lewa) {
        TDrawMetaFile& s = strony.Add(794, 1123);
        s.Canvas()->fillRect(Prost{lewa, 100, lewa + 100, 200}, Qt::black);
        s.SetCanvasOpen(false);
    };
    // The left edge of the black square as the preview shows it.
    auto kwadrat = [&] {
        // Scans row 110, which lies inside the square's rows 100 to 200 at 75 % (75 to 150), for
        // the first dark pixel.
        const QImage i = okno->AlPreview1->obraz();
        for (int x = 0; x < i.width(); ++x)
            if (qGray(i.pixel(x, 110)) < 64)
                return x;
        return -1;
    };
    strona(100);
    strona(400);
    okno->AlPreview1->FirstPage();
    ASSERT_EQ(okno->AlPreview1->Zoom(), 75);
    // The box is 596 of the page's 794 pixels wide: 75.06 % of the page.
    EXPECT_NEAR(kwadrat(), 75, 1);
    okno->AlPreview1->NextPage();
    // The second page's square starts at 400, which shows at 400 × 0.75 = 300.
    EXPECT_NEAR(kwadrat(), 300, 1);
    // Clearing keeps the current page number at 2, so the refilled pages are seen on their second
    // page: 500 × 0.75 = 375, not the old 300.
    strony.Clear();
    strona(200);
    strona(500);
    EXPECT_NEAR(kwadrat(), 375, 1) << "a new run into the pages shows its own page";
}

TEST_F(OknoRaportu, KolkoPrzewijaO10Lub20)
{
    trzyStrony();
    // At 200 % the page is taller than the viewport, so the scroll bar has room to move.
    okno->AlPreview1->SetZoom(200);
    QScrollBar* s = okno->AlPreview1->verticalScrollBar();
    s->setValue(100);
    auto kolko = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(okno->AlPreview1->viewport(), &e);
    };
    // A notch of 120 moves 10 units, and wheel-down raises the value: 100 becomes 110. The double
    // delta of 240 moves 20, to 130. Wheel-up by 120 goes back 10, to 120.
    kolko(-120);
    EXPECT_EQ(s->value(), 110);
    kolko(-240);
    EXPECT_EQ(s->value(), 130);
    kolko(120);
    EXPECT_EQ(s->value(), 120);
}

TEST_F(OknoRaportu, TrybTekstowyIZamknij)
{
    // The text mode is taken up when the window is shown, so the window is hidden, switched and
    // shown again. Processing events lets the layout run before geometries are compared.
    okno->hide();
    okno->ProstyWydruk = true;
    okno->Raport->setPlainText(QStringLiteral("Raport z programu"));
    okno->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(okno->Raport->isVisible());
    EXPECT_FALSE(okno->AlPreview1->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{okno->ToolbarButton4, okno->ToolbarButton5, okno->ToolbarButton6,
                                                      okno->ToolbarButton1, okno->Label1, okno->Edit1, okno->Separator1,
                                                      okno->Separator2})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // In text mode the editor fills the whole of Panel1.
    EXPECT_EQ(okno->Raport->geometry(), okno->Panel1->rect());
    EXPECT_TRUE(okno->Raport->isReadOnly());
    EXPECT_EQ(okno->Raport->lineWrapMode(), QPlainTextEdit::NoWrap);

    // ToolbarButton3 closes the window. Showing it again with ProstyWydruk off brings back the
    // preview and the zoom box.
    QTest::mouseClick(okno->ToolbarButton3, Qt::LeftButton);
    EXPECT_FALSE(okno->isVisible());
    okno->ProstyWydruk = false;
    okno->show();
    EXPECT_TRUE(okno->AlPreview1->isVisible());
    EXPECT_TRUE(okno->Edit1->isVisible());
}

// Rows of the image where more than half of the span of the rules (design
// 95..729) is dark.
std::set<int> kreski(const QImage& obraz)
{
    std::set<int> wiersze;
    const QImage i = obraz.convertToFormat(QImage::Format_Grayscale8);
    // The span is 625 pixels wide, so a row counts only with more than 312 pixels darker than 160.
    const int od = 100, doX = 725;
    for (int y = 0; y < i.height(); ++y) {
        int ciemne = 0;
        for (int x = od; x < doX && x < i.width(); ++x)
            if (qGray(i.pixel(x, y)) < 160)
                ++ciemne;
        if (ciemne * 2 > doX - od)
            wiersze.insert(y);
    }
    return wiersze;
}

// The preview page and the printed page agree: printed at 96 dots per inch
// without margins, rasterised by poppler at 96, the rules fall on the rows
// the preview draws them on.
TEST(PodgladJakWydruk, KreskiNaTychSamychWierszach)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir katalog;
    const QString pdf = katalog.filePath(QStringLiteral("r.pdf"));
    auto drukarka = std::make_unique<QPrinter>(QPrinter::HighResolution);
    drukarka->setOutputFormat(QPrinter::PdfFormat);
    drukarka->setOutputFileName(pdf);
    // At 96 dots per inch on A4 with no margins, one printer dot equals one preview pixel at 100
    // %, so rows can be compared directly.
    drukarka->setResolution(96);
    drukarka->setPageSize(QPageSize(QPageSize::A4));
    drukarka->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    TAlPrinter urzadzenie(std::move(drukarka));

    WynikEksportu w;
    w.stan = StanEksportu::Gotowy;
    // Two accounts, each with three orders of 100, 200 and 300 grosze, giving a sum of 600 per
    // account.
    for (int a = 0; a < 2; ++a) {
        BlokEksportu b;
        b.r.Nr_r = a + 1;
        b.r.Nr_rach = "45102055581111222233334444";
        b.r.Opis = "Rachunek";
        for (int i = 0; i < 3; ++i) {
            ZlecenieEksportu z;
            z.w.KO = 100 * (i + 1);
            z.w.ID = "73114020040000360275912345";
            z.w.NA = "Odbiorca";
            z.w.TO = "Faktura";
            b.sumaGroszy += z.w.KO;
            b.zlecenia.push_back(z);
        }
        w.bloki.push_back(b);
    }
    DaneRaportuEksportu d;
    d.platnik = {"Firma", "Ulica", "Miasto"};
    d.podpisZnany = true;
    d.nazwaPliku = "A";
    d.md5 = "0123456789abcdef0123456789abcdef";
    auto f = UtworzTForm12();
    WypelnijRaportEksportu(*f->AlReport1, w, d, QDate(2015, 3, 9));
    // The same device is used for printing and for the preview, so both lay out the page with the
    // same page metrics.
    f->AlReport1->Print(urzadzenie);

    TForm10 okno;
    okno.show();
    f->AlReport1->Preview(urzadzenie, okno.AlPreview1->Pages());
    okno.AlPreview1->FirstPage();
    okno.AlPreview1->SetZoom(100);
    const QImage podglad = okno.AlPreview1->obraz();
    // The sheet's printable area at 96 per inch, as the printer gives it.
    ASSERT_EQ(podglad.size(), okno.AlPreview1->Pages()[0].rozmiar());
    EXPECT_EQ(podglad.height(), 1123);

    QProcess p;
    // Renders only page 1 at 96 dpi. -singlefile writes exactly s.png, without a page-number
    // suffix.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
             katalog.filePath(QStringLiteral("s"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QImage wydruk(katalog.filePath(QStringLiteral("s.png")));
    ASSERT_FALSE(wydruk.isNull());
    const std::set<int> a = kreski(podglad), b = kreski(wydruk);
    // The six rows of the orders, two group rules, the sums' rules, the title rule.
    EXPECT_GE(a.size(), 8u);
    // The two sets must match row for row; a rule shifted by even one pixel row makes them differ.
    EXPECT_EQ(a, b);
}

} // namespace
