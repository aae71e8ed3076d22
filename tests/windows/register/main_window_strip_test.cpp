// The main window's tool strip: its buttons in the order and at the places
// the form gives, their look, and the tools button's menu.
#include "widgets/hook_hub.h"
#include "widgets/toolbar.h"
#include "widgets/toolbar_button.h"
#include "widgets/win_look.h"
#include "windows/register/main_window_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

using namespace mwtest;

namespace {

class Strip : public MainWindow
{
protected:
    // A button as the strip shows it, the dock's picture behind it.
    QImage wyglad(const char* nazwa)
    {
        QWidget* b = c(nazwa);
        // The button does not paint its own background, so grabbing it alone would miss the dock
        // behind it. Grabbing the strip over the button's rectangle gives what the user sees.
        // geometry() is in parent coordinates, so this only matches while the button sits directly
        // in ToolBar1.
        return c("ToolBar1")->grab(b->geometry()).toImage();
    }
};

// Expected properties of one strip button. The height is not listed because every button is
// checked against the same 39 pixels.
struct PrzyciskPaska
{
    const char* nazwa;
    const char* podpis; // UTF-8
    const char* podpowiedz;
    int szerokosc;
    TButtonLayout uklad;
};

TEST_F(Strip, ButtonsHaveTheFormsCaptionsSizesColourAndFont)
{
    // EksportBtn differs from the rest: no tooltip, 153 pixels wide, and the picture to the right
    // of the caption.
    const PrzyciskPaska przyciski[] = {
        {"DodajBtn", "Dod&aj", "Dodaj nową pozycję", 80, blGlyphTop},
        {"ModyfikujBtn", "&Modyfikuj", "Modyfikuj bieżącą pozycję", 80, blGlyphTop},
        {"UsunBtn", "&Usuń", "Usuń bieżącą pozycję", 80, blGlyphTop},
        {"EksportBtn", "&Twórz plik dla Velorn", "", 153, blGlyphRight},
        {"NarzedziaBtn", "&Narzędzia", "Zmiana ustawień, hasła, import danych, generowanie MD5", 80, blGlyphTop},
        {"OProgramieBtn", "&O programie", "Pokaż informacje o programie", 80, blGlyphTop},
        {"WyjscieBtn", "&Wyjście", "Zakończ działanie programu", 80, blGlyphTop},
    };
    for (const PrzyciskPaska& p : przyciski) {
        // All seven buttons share the same assertions, so each failure is labelled with the
        // button's name.
        SCOPED_TRACE(p.nazwa);
        auto* b = c<TToolbarButton>(p.nazwa);
        // ASSERT returns from the whole test, not just this iteration, so one missing button skips
        // the buttons after it.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(p.podpis));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(p.podpowiedz));
        EXPECT_EQ(b->size(), QSize(p.szerokosc, 39));
        EXPECT_EQ(b->layout(), p.uklad);
        EXPECT_EQ(b->color(), WinColor(0xECCCB3));
        EXPECT_FALSE(b->opaque());
        EXPECT_TRUE(b->flat());
        EXPECT_FALSE(b->glyph().isNull());
        EXPECT_EQ(b->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(b->font().pixelSize(), 12);
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::white));
        // Comparing two bools checks both cases: the tools button has a menu and every other
        // button has none.
        EXPECT_EQ(b->dropdownMenu() != nullptr, std::string(p.nazwa) == "NarzedziaBtn");
        // The caption is drawn in white.
        const QImage img = wyglad(p.nazwa);
        // Only exact qRgb(255,255,255) counts, so blended caption edges are ignored. More than
        // five such pixels is taken as a white caption being drawn.
        int biale = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                biale += img.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GT(biale, 5);
    }
}

TEST_F(Strip, ToolsButtonDrawsItsArrowBesideThePicture)
{
    auto* b = c<TToolbarButton>("NarzedziaBtn");
    EXPECT_EQ(b->dropdownMenu(), c<QMenu>("NarzedziaMenu"));
    EXPECT_TRUE(b->dropdownArrow());
    // Above the caption only the picture (light grey, not white) and the
    // white 5-3-1 arrow right of it.
    const QImage img = wyglad("NarzedziaBtn");
    // Only rows 0 to 19 are scanned, which per the comment above is the area above the caption.
    // Any pure white there can only come from the arrow.
    std::vector<std::pair<int, int>> rzedy; // (y, white pixels)
    int srodek = -1;
    for (int y = 0; y < 20; ++y) {
        int n = 0, suma = 0;
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(255, 255, 255)) {
                ++n;
                suma += x;
            }
        if (n) {
            rzedy.emplace_back(y, n);
            // The five-pixel row is the arrow's widest, and its mean x is the arrow's centre
            // column. The expected value works out as 1 + 27 + 16 + 1 + 4 = 49.
            if (n == 5)
                srodek = suma / 5;
        }
    }
    // Exactly three white rows means nothing else above the caption is white.
    ASSERT_EQ(rzedy.size(), 3u);
    EXPECT_EQ(rzedy[0].second, 5);
    EXPECT_EQ(rzedy[1].second, 3);
    EXPECT_EQ(rzedy[2].second, 1);
    // The rows come in increasing y, so a last row two below the first makes them consecutive: 5,
    // 3, 1 pixels, a downward arrow.
    EXPECT_EQ(rzedy[2].first, rzedy[0].first + 2);
    // Right of the 16-pixel picture centred with it in the 78-pixel face.
    EXPECT_EQ(srodek, 1 + (78 - 16 - 9 + 1) / 2 + 16 + 1 + 9 / 2);
}

TEST_F(Strip, AltAndTheUnderlinedLetterWorkFromTheGrid)
{
    // The confirmation gets the queued No, so nothing is deleted and the count stays 300.
    msg::addAnswerForTests(msg::No);
    // The key goes to the grid, so the mnemonic must work while another widget has focus.
    QTest::keyClick(siatka(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(komunikaty(), std::vector<QString>{QStringLiteral("Czy chcesz usunąć zaznaczoną pozycję?")});
    EXPECT_EQ(b().recordCount(), 300);

    QWidget* shown = nullptr;
    // Queued before the key, so it runs from whatever event loop the opening menu starts. It
    // records the active popup and closes it so the key click can return.
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    QTest::keyClick(siatka(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(shown, c<QMenu>("NarzedziaMenu"));
}

class HotStrip : public Strip
{
protected:
    HotStrip()
    {
        // Hot tracking is made independent of real window activation and the real cursor position.
        SetApplicationActiveProbe([] { return true; });
        // The probe captures this and returns pod, so it reports whichever button najedz last
        // chose.
        TToolbarButton::setCursorProbe([this]() -> QWidget* { return pod; });
    }
    ~HotStrip() override
    {
        // The probes are static, so they are cleared before the fixture dies. Otherwise a later
        // test would call into a destroyed object.
        TToolbarButton::setCursorProbe({});
        SetApplicationActiveProbe({});
    }
    void najedz(const char* nazwa)
    {
        QWidget* b = c(nazwa);
        // pod is set before the move, so the probe already names the button when the move event is
        // handled.
        pod = b;
        // mouseMove on the window handle takes window coordinates, hence the mapping of the
        // button's centre.
        QTest::mouseMove(okno->windowHandle(), b->mapTo(okno.get(), b->rect().center()));
    }
    QWidget* pod = nullptr;
};

TEST_F(HotStrip, TheButtonUnderTheMouseShowsARaisedFrameOneAtATime)
{
    const QRgb jasna = sysQColor(SysColor::BtnHighlight).rgb();
    const QRgb ciemna = sysQColor(SysColor::BtnShadow).rgb();
    najedz("ModyfikujBtn");
    auto* modyfikuj = c<TToolbarButton>("ModyfikujBtn");
    ASSERT_TRUE(modyfikuj->isHot());
    QImage img = wyglad("ModyfikujBtn");
    // On the 80x39 face, top and left edge points take the highlight colour, while right (x 79)
    // and bottom (y 38) take the shadow.
    EXPECT_EQ(img.pixel(0, 0), jasna);
    EXPECT_EQ(img.pixel(40, 0), jasna);
    EXPECT_EQ(img.pixel(0, 20), jasna);
    EXPECT_EQ(img.pixel(79, 20), ciemna);
    EXPECT_EQ(img.pixel(40, 38), ciemna);
    EXPECT_NE(wyglad("UsunBtn").pixel(0, 0), jasna) << "a button the mouse is not over has no frame";

    // Moving to another button must take the frame off the first; only one button is hot at a
    // time.
    najedz("UsunBtn");
    EXPECT_FALSE(modyfikuj->isHot());
    EXPECT_EQ(TToolbarButton::hotButton(), c<TToolbarButton>("UsunBtn"));
    EXPECT_NE(wyglad("ModyfikujBtn").pixel(0, 0), jasna);
    EXPECT_EQ(wyglad("UsunBtn").pixel(0, 0), jasna);
}

TEST_F(Strip, ButtonsInTheFormsOrder)
{
    const TToolbar* bar = c<TToolbar>("ToolBar1");
    QStringList order;
    // OrderList gives the strip's own order, which can differ from the order of the children.
    for (QWidget* w : bar->OrderList())
        order << w->objectName();
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("DodajBtn"), QStringLiteral("ModyfikujBtn"), QStringLiteral("UsunBtn"),
                           QStringLiteral("EksportBtn"), QStringLiteral("NarzedziaBtn"),
                           QStringLiteral("OProgramieBtn"), QStringLiteral("WyjscieBtn")}));
    // Inside the bar's two-pixel docked frame.
    EXPECT_EQ(c("DodajBtn")->geometry(), QRect(2, 2, 80, 39));
    // 2 + 3 * 80 = 242. After the 153-pixel export button and one more 80-pixel button: 242 + 153
    // + 80 + 80 = 555.
    EXPECT_EQ(c("EksportBtn")->geometry(), QRect(242, 2, 153, 39));
    EXPECT_EQ(c("WyjscieBtn")->geometry(), QRect(555, 2, 80, 39));
    // Six 80-pixel buttons plus 153 make 633, and the two-pixel frame on each side adds 4.
    EXPECT_EQ(bar->size(), QSize(633 + 4, 39 + 4));
}

TEST_F(Strip, ButtonsLetTheStripShowThrough)
{
    auto* dodaj = c<TToolbarButton>("DodajBtn");
    EXPECT_FALSE(dodaj->opaque());
    EXPECT_EQ(dodaj->layout(), blGlyphTop);
    EXPECT_EQ(c<TToolbarButton>("EksportBtn")->layout(), blGlyphRight);
    EXPECT_EQ(dodaj->toolTip(), QStringLiteral("Dodaj nową pozycję"));
    const QImage img = c("ToolBar1")->grab().toImage();
    // The dock's dark-blue weave shows through, not the button's colour.
    const QRgb under = img.pixel(2 + 1, 2 + 1);
    // Either of the two weave colours is accepted. On failure the pixel is printed in hex.
    EXPECT_TRUE(under == qRgb(0, 58, 130) || under == qRgb(0, 52, 120)) << std::hex << under;
}

TEST_F(Strip, ToolsButtonOpensItsMenuOnPress)
{
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    // (40,20) is inside the 80x39 face. The menu must appear during the press, before the release
    // is sent.
    QTest::mousePress(c("NarzedziaBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    QTest::mouseRelease(c("NarzedziaBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    EXPECT_EQ(shown, c<QMenu>("NarzedziaMenu"));
}

} // namespace
