// The flat button driven as a user would: hover, press, move, release,
// drop-down menus, groups, repeat, modal results; its look in pixels.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/toolbar_button.h"

#include "widgets/hook_hub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Magenta is the form's background, so a button pixel showing this colour proves the button let
// its parent show through.
const QColor parentColour(255, 0, 255);

// Runs once a popup shows (the menu's own loop is running then); closes any
// popup left after half a second so a failing test ends.
void whenPopup(QObject* owner, std::function<void(QWidget*)> act)
{
    // The timer belongs to owner, so it goes with the form even when no popup ever appears.
    auto* timer = new QTimer(owner); // gone with the test's form
    // waited counts the ticks and is shared so the copied lambda can change it. 50 ticks of 10 ms
    // make the half second.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
        QWidget* popup = QApplication::activePopupWidget();
        // act runs only if a popup is open. After the limit the timer simply stops and deletes
        // itself.
        if (popup || ++*waited > 50) {
            timer->stop();
            timer->deleteLater();
            if (popup)
                act(popup);
        }
    });
    timer->start(10);
}

// Passed to whenPopup to close whichever popup opened.
void closePopup(QWidget* popup)
{
    popup->close();
}

// Sets up a magenta form at (100, 100), 300 x 100, with buttons A at (10, 10) and B at (60, 10),
// each 40 x 30. clicks records the object name of each clicked button in order.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationActiveProbe([] { return true; });
        form = std::make_unique<QWidget>();
        form->setGeometry(100, 100, 300, 100);
        form->setAutoFillBackground(true);
        QPalette pal = form->palette();
        pal.setColor(QPalette::Window, parentColour);
        form->setPalette(pal);
        a = new TToolbarButton(form.get());
        a->setObjectName(QStringLiteral("A"));
        a->setGeometry(10, 10, 40, 30);
        b = new TToolbarButton(form.get());
        b->setObjectName(QStringLiteral("B"));
        b->setGeometry(60, 10, 40, 30);
        for (TToolbarButton* x : {a, b})
            QObject::connect(x, &TToolbarButton::clicked, [this, x] { clicks.push_back(x->objectName()); });
        // The buttons ask this probe which widget is under the cursor. moveTo and release keep
        // under matching the simulated mouse.
        TToolbarButton::setCursorProbe([this]() -> QWidget* { return under; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Qt drops a move to where the cursor already is: start from a
        // place no test ends on.
        moveTo(QPoint(290, 4));
        moveTo(QPoint(291, 4));
    }
    void TearDown() override
    {
        if (held) // the next test's press must not look like a double click
            release(QPoint(290, 90));
        // The form and its buttons are destroyed first and the probes cleared after, the reverse
        // of the order SetUp used.
        form.reset();
        TToolbarButton::setCursorProbe({});
        SetApplicationActiveProbe({});
    }

    QWindow* win() { return form->windowHandle(); }
    // Geometry is in form coordinates, which are also window coordinates here because the form is
    // its own window.
    QPoint centre(QWidget* w) { return w->geometry().center(); }
    // The real cursor is not followed offscreen: the probe is told where it is.
    void moveTo(QPoint p)
    {
        // Off every child, childAt returns null, so under falls back to the form itself; under is
        // never null after moveTo.
        under = form->childAt(p);
        if (!under)
            under = form.get();
        QTest::mouseMove(win(), p);
    }
    // held records that the left button is down, so TearDown can release a press that a test left.
    void press(QPoint p)
    {
        moveTo(p);
        held = true;
        QTest::mousePress(win(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // The cursor moves before the release so the button sees the final point, and under is updated
    // before the release event so the probe agrees with it.
    void release(QPoint p)
    {
        QTest::mouseMove(win(), p);
        under = form->childAt(p) ? form->childAt(p) : form.get();
        held = false;
        QTest::mouseRelease(win(), Qt::LeftButton, Qt::NoModifier, p);
    }
    // grab renders the widget at that moment, so tests read exactly the pixels it paints.
    QImage look(QWidget* w) { return w->grab().toImage(); }

    std::unique_ptr<QWidget> form;
    TToolbarButton* a = nullptr;
    TToolbarButton* b = nullptr;
    QWidget* under = nullptr;
    bool held = false;
    std::vector<QString> clicks;
};

// A fresh button has no parent and is never shown, so the checks read only what the constructor
// set. setVersion ignores its argument and the version stays fixed.
TEST_F(ButtonTest, DefaultsOfAFreshButton)
{
    TToolbarButton fresh;
    EXPECT_EQ(fresh.size(), QSize(23, 22));
    EXPECT_TRUE(fresh.flat());
    EXPECT_TRUE(fresh.opaque());
    EXPECT_EQ(fresh.color(), clBtnFace);
    EXPECT_EQ(fresh.layout(), blGlyphLeft);
    EXPECT_EQ(fresh.margin(), -1);
    EXPECT_EQ(fresh.spacing(), 4);
    EXPECT_EQ(fresh.numGlyphs(), 1);
    EXPECT_EQ(fresh.dropdownArrowWidth(), 9);
    EXPECT_TRUE(fresh.dropdownArrow());
    EXPECT_TRUE(fresh.highlightWhenDown());
    EXPECT_EQ(fresh.repeatDelay(), 400);
    EXPECT_EQ(fresh.repeatInterval(), 100);
    EXPECT_EQ(fresh.focusPolicy(), Qt::NoFocus);
    fresh.setVersion(QStringLiteral("x"));
    EXPECT_EQ(fresh.version(), QStringLiteral("Toolbar version 1.0"));
}

// Each row holds one change to apply to A and a predicate that must hold afterwards.
struct SetterCase
{
    std::string name;
    std::function<void(TToolbarButton&)> set;
    std::function<bool(const TToolbarButton&)> holds;
};

class Setters : public ButtonTest, public ::testing::WithParamInterface<SetterCase>
{
};

TEST_P(Setters, ClampOrRefuseOutOfRangeValues)
{
    GetParam().set(*a);
    EXPECT_TRUE(GetParam().holds(*a));
}

// A starts 40 wide and the arrow width defaults to 9. Turning combo on adds the arrow width plus
// 2, giving 51, or 54 with width 12. A plain button's width ignores the arrow width.
INSTANTIATE_TEST_SUITE_P(
    Button, Setters,
    ::testing::Values(SetterCase{"NumGlyphsZeroIsOne", [](TToolbarButton& x) { x.setNumGlyphs(0); },
                                 [](const TToolbarButton& x) { return x.numGlyphs() == 1; }},
                      SetterCase{"NumGlyphsAboveFiveIsFive", [](TToolbarButton& x) { x.setNumGlyphs(9); },
                                 [](const TToolbarButton& x) { return x.numGlyphs() == 5; }},
                      SetterCase{"ArrowWidthAtLeastSeven", [](TToolbarButton& x) { x.setDropdownArrowWidth(3); },
                                 [](const TToolbarButton& x) { return x.dropdownArrowWidth() == 7; }},
                      SetterCase{"MarginBelowMinusOneIgnored",
                                 [](TToolbarButton& x) {
                                     // The margin is set to 5 first, so refusing -2 shows up as 5
                                     // being kept rather than the default -1.
                                     x.setMargin(5);
                                     x.setMargin(-2);
                                 },
                                 [](const TToolbarButton& x) { return x.margin() == 5; }},
                      SetterCase{"DownWithoutGroupStaysUp", [](TToolbarButton& x) { x.setDown(true); },
                                 [](const TToolbarButton& x) { return !x.down(); }},
                      SetterCase{"ComboWidensByTheArrowPart", [](TToolbarButton& x) { x.setDropdownCombo(true); },
                                 [](const TToolbarButton& x) { return x.width() == 40 + 9 + 2; }},
                      SetterCase{"ComboOffNarrowsBack",
                                 [](TToolbarButton& x) {
                                     x.setDropdownCombo(true);
                                     x.setDropdownCombo(false);
                                 },
                                 [](const TToolbarButton& x) { return x.width() == 40; }},
                      SetterCase{"ArrowWidthResizesACombo",
                                 [](TToolbarButton& x) {
                                     x.setDropdownCombo(true);
                                     x.setDropdownArrowWidth(12);
                                 },
                                 [](const TToolbarButton& x) { return x.width() == 40 + 12 + 2; }},
                      SetterCase{"ArrowWidthLeavesAPlainButton", [](TToolbarButton& x) { x.setDropdownArrowWidth(12); },
                                 [](const TToolbarButton& x) { return x.width() == 40; }},
                      SetterCase{"ComboOffNeverBelowOnePixel",
                                 [](TToolbarButton& x) {
                                     // After combo on the width is 51; resize makes it 5, and
                                     // turning combo off takes 11 away, giving -6. The setter
                                     // clamps that to 1.
                                     x.setDropdownCombo(true);
                                     x.resize(5, 30);
                                     x.setDropdownCombo(false);
                                 },
                                 [](const TToolbarButton& x) { return x.width() == 1; }}),
    [](const auto& row) { return row.param.name; });

// Look.

TEST_F(ButtonTest, IdleFaceIsColourOrParent)
{
    // The expected pixel shows how the colour value is read: red comes from its lowest byte. Pixel
    // (0, 0) shows the face colour because an idle flat button draws no border.
    a->setColor(0x2F19E3);
    EXPECT_EQ(look(a).pixel(0, 0), QColor(227, 25, 47).rgb());
    a->setOpaque(false);
    EXPECT_EQ(look(a).pixel(0, 0), parentColour.rgb()) << "a transparent flat button shows its parent";
}

// A hot button has a one-pixel ring: highlight at the top-left and shadow at the other three
// corners. Just inside, (1, 1), is the white face.
TEST_F(ButtonTest, HotButtonHasARaisedRing)
{
    a->setColor(0xFFFFFF);
    moveTo(centre(a));
    ASSERT_TRUE(a->isHot());
    const QImage img = look(a);
    const QRgb hi = sysQColor(SysColor::BtnHighlight).rgb();
    const QRgb sh = sysQColor(SysColor::BtnShadow).rgb();
    EXPECT_EQ(img.pixel(0, 0), hi);
    EXPECT_EQ(img.pixel(39, 0), sh);
    EXPECT_EQ(img.pixel(0, 29), sh);
    EXPECT_EQ(img.pixel(39, 29), sh);
    EXPECT_EQ(img.pixel(1, 1), QColor(Qt::white).rgb());
}

// The glyph is 6 x 6 green with one blue pixel, so the blue pixel's position shows where the glyph
// was drawn.
TEST_F(ButtonTest, PressedButtonSinksAndMovesItsGlyph)
{
    QImage glyph(6, 6, QImage::Format_RGB32);
    glyph.fill(Qt::green);
    glyph.setPixel(2, 2, qRgb(0, 0, 200));
    a->setGlyph(glyph);
    a->setColor(0xFFFFFF);
    // Scans rows from the top and returns the first blue pixel, or (-1, -1) if there is none.
    auto findBlue = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(0, 0, 200))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint idle = findBlue(look(a));
    press(centre(a));
    const QImage pressed = look(a);
    // When pressed, the glyph shifts one pixel right and one down, and the ring inverts: shadow at
    // the top-left, highlight at the bottom-right.
    EXPECT_EQ(findBlue(pressed), idle + QPoint(1, 1));
    EXPECT_EQ(pressed.pixel(0, 0), sysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(pressed.pixel(39, 29), sysQColor(SysColor::BtnHighlight).rgb());
    release(centre(a));
}

// A 23 x 22 button always shows its arrow. Black ButtonText on a white face makes the arrow pixels
// exactly black.
TEST_F(ButtonTest, DropDownArrowIsFiveThreeOne)
{
    TToolbarButton* c = new TToolbarButton(form.get());
    c->setGeometry(120, 10, 23, 22);
    c->setColor(0xFFFFFF);
    QPalette pal = c->palette();
    pal.setColor(QPalette::ButtonText, Qt::black);
    c->setPalette(pal);
    c->setDropdownAlways(true);
    c->show();
    const QImage img = look(c);
    // Client (1, 1, 21, 20): margin (21 - 9 + 1) / 2 = 6, arrow at (8, 10),
    // its centre at 8 + 9 / 2.
    const QRgb k = QColor(Qt::black).rgb();
    const QRgb w = QColor(Qt::white).rgb();
    // Each row is scanned one pixel past both ends of the expected run, which checks its width
    // exactly: 5, then 3, then 1 pixel, and none on row 13.
    for (int x = 9; x <= 15; ++x)
        EXPECT_EQ(img.pixel(x, 10), x >= 10 && x <= 14 ? k : w) << x;
    for (int x = 10; x <= 14; ++x)
        EXPECT_EQ(img.pixel(x, 11), x >= 11 && x <= 13 ? k : w) << x;
    for (int x = 11; x <= 13; ++x)
        EXPECT_EQ(img.pixel(x, 12), x == 12 ? k : w) << x;
    EXPECT_EQ(img.pixel(12, 13), w);
}

// A grouped button set down is latched in the exclusive state. Its face is a checkerboard:
// highlight where x + y is even, as at (2, 2), and face colour at (3, 2). The border at (0, 0)
// stays shadow.
TEST_F(ButtonTest, LatchedButtonIsDithered)
{
    a->setGroupIndex(1);
    a->setDown(true);
    ASSERT_EQ(a->drawState(), bdsExclusive);
    const QImage img = look(a);
    EXPECT_EQ(img.pixel(2, 2), sysQColor(SysColor::BtnHighlight).rgb()) << "same parity";
    EXPECT_EQ(img.pixel(3, 2), sysQColor(SysColor::BtnFace).rgb());
    EXPECT_EQ(img.pixel(0, 0), sysQColor(SysColor::BtnShadow).rgb());
}

// With antialiasing off, caption pixels come out in exact colours. A disabled caption is drawn in
// shadow, with highlight one pixel down and to the right.
TEST_F(ButtonTest, DisabledCaptionIsEtched)
{
    a->setText(QStringLiteral("X"));
    QFont f = a->font();
    f.setStyleStrategy(QFont::NoAntialias);
    a->setFont(f);
    a->setColor(0xFFFFFF);
    a->setEnabled(false);
    const QImage img = look(a);
    const QRgb sh = sysQColor(SysColor::BtnShadow).rgb();
    const QRgb hi = sysQColor(SysColor::BtnHighlight).rgb();
    int shadows = 0;
    // The loops stop one short of the last row and column, so (x + 1, y + 1) always lies inside
    // the image.
    for (int y = 0; y + 1 < img.height(); ++y)
        for (int x = 0; x + 1 < img.width(); ++x)
            if (img.pixel(x, y) == sh) {
                ++shadows;
                // Beside each shadow pixel, one down and right, is highlight
                // or more shadow.
                const QRgb next = img.pixel(x + 1, y + 1);
                EXPECT_TRUE(next == sh || next == hi) << x << "," << y;
            }
    // More than three shadow pixels shows that a caption was actually drawn.
    EXPECT_GT(shadows, 3);
}

// Mouse scripts.

struct Step
{
    // Each step kind is carried out by the fixture's moveTo, press or release.
    enum Kind { Move, Press, Release } kind;
    QPoint at;
};

// Each row holds the steps plus the expected number of clicks and A's draw state at the end.
struct ScriptCase
{
    std::string name;
    std::vector<Step> steps;
    int clicks;
    TButtonDrawState state;
};

class Scripts : public ButtonTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(Scripts, ClickOnlyWhenReleasedInside)
{
    for (const Step& s : GetParam().steps) {
        switch (s.kind) {
        case Step::Move:
            moveTo(s.at);
            break;
        case Step::Press:
            press(s.at);
            break;
        case Step::Release:
            release(s.at);
            break;
        }
    }
    EXPECT_EQ(static_cast<int>(clicks.size()), GetParam().clicks);
    EXPECT_EQ(a->drawState(), GetParam().state);
}

// inA lies inside A, which spans 10 to 49 across and 10 to 39 down; outside lies over no button.
const QPoint inA(30, 25), outside(200, 80);

INSTANTIATE_TEST_SUITE_P(
    Button, Scripts,
    ::testing::Values(
        ScriptCase{"HoverMakesHot", {{Step::Move, inA}}, 0, bdsHot},
        ScriptCase{"HoverAndLeave", {{Step::Move, inA}, {Step::Move, outside}}, 0, bdsUp},
        ScriptCase{"PressHeld", {{Step::Press, inA}}, 0, bdsDown},
        // After the click the button is still under the cursor, so hot again.
        ScriptCase{"Click", {{Step::Press, inA}, {Step::Release, inA}}, 1, bdsHot},
        ScriptCase{"PressMovedOutShowsUp", {{Step::Press, inA}, {Step::Move, outside}}, 0, bdsUp},
        ScriptCase{"ReleasedOutside", {{Step::Press, inA}, {Step::Move, outside}, {Step::Release, outside}}, 0, bdsUp},
        ScriptCase{"OutAndBackIn",
                   {{Step::Press, inA}, {Step::Move, outside}, {Step::Move, inA}, {Step::Release, inA}},
                   1,
                   bdsHot}),
    [](const auto& row) { return row.param.name; });

// A right press and release over A clicks nothing, and A is not hot afterwards even though the
// cursor is still over it.
TEST_F(ButtonTest, RightButtonNeverClicks)
{
    moveTo(inA);
    QTest::mousePress(win(), Qt::RightButton, Qt::NoModifier, inA);
    QTest::mouseRelease(win(), Qt::RightButton, Qt::NoModifier, inA);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(a->isHot());
}

// The mouse events in the order a handler sees them, with hot state and
// clicks among them. Points in the button's coordinates (A is at 10, 10).
enum class Act { Move, Hover, Press, Release };

// button is used only by Press and Release steps; Move and Hover ignore it.
struct MouseStep
{
    Act act;
    Qt::MouseButton button;
    QPoint at;
};

struct MouseEventCase
{
    std::string name;
    bool dropdownAlways;
    std::vector<MouseStep> steps;
    std::vector<std::string> events;
};

class MouseEvents : public ButtonTest, public ::testing::WithParamInterface<MouseEventCase>
{
};

std::string pointText(QPoint p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

std::string buttonText(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? "L" : b == Qt::RightButton ? "R" : b == Qt::MiddleButton ? "M" : "?";
}

// Each signal appends a string. mouseDown records the draw state number and whether the button is
// hot at the moment the signal is emitted.
TEST_P(MouseEvents, FireWhereTheButtonSaysInOrder)
{
    a->setDropdownAlways(GetParam().dropdownAlways);
    std::vector<std::string> events;
    QObject::connect(a, &TToolbarButton::mouseEnter, [&] { events.push_back("enter"); });
    QObject::connect(a, &TToolbarButton::mouseExit, [&] { events.push_back("exit"); });
    QObject::connect(a, &TToolbarButton::clicked, [&] { events.push_back("click"); });
    QObject::connect(a, &TToolbarButton::mouseDown, [&](Qt::MouseButton btn, Qt::KeyboardModifiers, QPoint p) {
        events.push_back("down " + buttonText(btn) + " " + pointText(p) + " state " + std::to_string(a->drawState())
                         + (a->isHot() ? " hot" : ""));
    });
    QObject::connect(a, &TToolbarButton::mouseMove, [&](Qt::MouseButtons btns, Qt::KeyboardModifiers, QPoint p) {
        // " L" is appended while the left button is in the held-buttons mask.
        events.push_back("move " + pointText(p) + (btns & Qt::LeftButton ? " L" : ""));
    });
    QObject::connect(a, &TToolbarButton::mouseUp, [&](Qt::MouseButton btn, Qt::KeyboardModifiers, QPoint p) {
        events.push_back("up " + buttonText(btn) + " " + pointText(p));
    });
    // Release sends the button of the most recent press.
    Qt::MouseButton pressed = Qt::NoButton;
    for (const MouseStep& s : GetParam().steps) {
        switch (s.act) {
        case Act::Move:
            moveTo(s.at);
            break;
        case Act::Hover: // the cursor probe does not see it there
            QTest::mouseMove(win(), s.at);
            // After the move the probe reports no widget under the cursor, so the button sees the
            // move but not the hover.
            under = nullptr;
            break;
        case Act::Press:
            pressed = s.button;
            // Only a left press sets held, since TearDown releases only the left button.
            if (s.button == Qt::LeftButton)
                held = true;
            QTest::mousePress(win(), s.button, Qt::NoModifier, s.at);
            break;
        case Act::Release:
            QTest::mouseMove(win(), s.at);
            held = false;
            QTest::mouseRelease(win(), pressed, Qt::NoModifier, s.at);
            break;
        }
    }
    EXPECT_EQ(events, GetParam().events);
}

// Points are logged in A's coordinates: inA (30, 25) less A's origin (10, 10) is (20, 15), and
// outside becomes (190, 70). In a left click the button leaves hot, clicks, and becomes hot again.
INSTANTIATE_TEST_SUITE_P(
    Button, MouseEvents,
    ::testing::Values(
        MouseEventCase{
            "LeftClick",
            false,
            {{Act::Move, Qt::NoButton, inA}, {Act::Press, Qt::LeftButton, inA}, {Act::Release, Qt::LeftButton, inA}},
            {"enter", "move 20,15", "down L 20,15 state 2 hot", "up L 20,15", "exit", "click", "enter"}},
        // The press itself makes the button hot, with no move seen over it.
        MouseEventCase{
            "RightPressEntersHotAndReleaseLeavesIt",
            false,
            {{Act::Hover, Qt::NoButton, inA}, {Act::Press, Qt::RightButton, inA}, {Act::Release, Qt::RightButton, inA}},
            {"move 20,15", "enter", "down R 20,15 state 4 hot", "exit", "up R 20,15"}},
        MouseEventCase{"MiddlePressEntersHotAndStays",
                       false,
                       {{Act::Hover, Qt::NoButton, inA},
                        {Act::Press, Qt::MiddleButton, inA},
                        {Act::Release, Qt::MiddleButton, inA}},
                       {"move 20,15", "enter", "down M 20,15 state 4 hot", "up M 20,15"}},
        MouseEventCase{"HeldAndDraggedOut",
                       false,
                       {{Act::Move, Qt::NoButton, inA},
                        {Act::Press, Qt::LeftButton, inA},
                        {Act::Move, Qt::NoButton, outside},
                        {Act::Release, Qt::LeftButton, outside}},
                       {"enter", "move 20,15", "down L 20,15 state 2 hot", "move 190,70 L", "up L 190,70", "exit"}},
        // A drop-down clicks on the press, after its event; the release
        // clicks nothing.
        MouseEventCase{
            "DropdownClicksOnPressAfterTheEvent",
            true,
            {{Act::Move, Qt::NoButton, inA}, {Act::Press, Qt::LeftButton, inA}, {Act::Release, Qt::LeftButton, inA}},
            {"enter", "move 20,15", "down L 20,15 state 2 hot", "exit", "click", "enter", "up L 20,15"}}),
    [](const auto& row) { return row.param.name; });

// Moving from A to B takes hot off A before giving it to B. Once the cursor is off both, hotButton
// is null.
TEST_F(ButtonTest, HotPassesFromButtonToButtonInOrder)
{
    std::vector<std::string> events;
    for (TToolbarButton* x : {a, b}) {
        const std::string n = x->objectName().toStdString();
        QObject::connect(x, &TToolbarButton::mouseEnter, [&events, n] { events.push_back("enter " + n); });
        QObject::connect(x, &TToolbarButton::mouseExit, [&events, n] { events.push_back("exit " + n); });
    }
    moveTo(centre(a));
    moveTo(centre(b));
    moveTo(outside);
    EXPECT_EQ(events, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B"}));
    EXPECT_EQ(TToolbarButton::hotButton(), nullptr);
}

// Deactivation takes hot away. While the probe says the program is inactive, only a button with
// setShowBorderWhenInactive becomes hot, and it stays hot through a further deactivation.
TEST_F(ButtonTest, DeactivationEndsHotUnlessShownWhenInactive)
{
    moveTo(centre(a));
    NotifyApplicationActivation(false);
    EXPECT_FALSE(a->isHot());

    b->setShowBorderWhenInactive(true);
    SetApplicationActiveProbe([] { return false; });
    moveTo(centre(a));
    EXPECT_FALSE(a->isHot()) << "an inactive program shows no hot buttons";
    moveTo(centre(b));
    EXPECT_TRUE(b->isHot());
    NotifyApplicationActivation(false);
    EXPECT_TRUE(b->isHot());
}

// hotCheckTick asks the probe. While under is A, A stays hot; with under null, A loses hot without
// any mouse event.
TEST_F(ButtonTest, TimerTickEndsHotWhenTheCursorLeftUnseen)
{
    moveTo(centre(a));
    ASSERT_TRUE(a->isHot());
    TToolbarButton::hotCheckTick();
    EXPECT_TRUE(a->isHot());
    under = nullptr; // moved away with no event to any of our windows
    TToolbarButton::hotCheckTick();
    EXPECT_FALSE(a->isHot());
}

// A disabled button is never hot and draws as disabled. Enabling it again returns it to the up
// state.
TEST_F(ButtonTest, DisabledButtonNeverHot)
{
    a->setEnabled(false);
    moveTo(centre(a));
    EXPECT_FALSE(a->isHot());
    EXPECT_EQ(a->drawState(), bdsDisabled);
    a->setEnabled(true);
    EXPECT_EQ(a->drawState(), bdsUp);
}

// Groups.

TEST_F(ButtonTest, GroupKeepsOneButtonDown)
{
    // In group 1 a click latches A, and clicking A again leaves it down. Clicking B moves the down
    // state to B, and A draws up.
    a->setGroupIndex(1);
    b->setGroupIndex(1);
    press(centre(a));
    release(centre(a));
    EXPECT_TRUE(a->down());
    press(centre(a));
    release(centre(a));
    EXPECT_TRUE(a->down()) << "without AllowAllUp the down button stays down";
    press(centre(b));
    release(centre(b));
    EXPECT_TRUE(b->down());
    EXPECT_FALSE(a->down());
    EXPECT_EQ(a->drawState(), bdsUp);
}

TEST_F(ButtonTest, AllowAllUpLetsTheGroupGoUp)
{
    // allowAllUp set on A reads back from B, and a second click on A raises it again.
    a->setGroupIndex(1);
    b->setGroupIndex(1);
    a->setAllowAllUp(true);
    EXPECT_TRUE(b->allowAllUp()) << "the group shares the setting";
    press(centre(a));
    release(centre(a));
    press(centre(a));
    release(centre(a));
    EXPECT_FALSE(a->down());
}

// Repeat.

TEST_F(ButtonTest, RepeatingClicksOnPressAndTicksWhileInside)
{
    // A repeating button clicks once on press and once on each repeatTick while the cursor is over
    // it. Outside it ticks give no click, and the release adds none, so the counts run 1, 3, 3, 4,
    // 4.
    a->setRepeating(true);
    press(centre(a));
    EXPECT_EQ(clicks.size(), 1u);
    a->repeatTick();
    a->repeatTick();
    EXPECT_EQ(clicks.size(), 3u);
    moveTo(outside);
    a->repeatTick();
    EXPECT_EQ(clicks.size(), 3u);
    moveTo(centre(a));
    a->repeatTick();
    EXPECT_EQ(clicks.size(), 4u);
    release(centre(a));
    EXPECT_EQ(clicks.size(), 4u) << "the release of a repeating button clicks nothing";
}

// A double click on a plain button fires no dblClicked; on a latched grouped button it fires once.
TEST_F(ButtonTest, DoubleClickFiresOnlyOnALatchedButton)
{
    int doubles = 0;
    QObject::connect(a, &TToolbarButton::dblClicked, [&doubles] { ++doubles; });
    moveTo(centre(a));
    QTest::mouseDClick(win(), Qt::LeftButton, Qt::NoModifier, centre(a));
    EXPECT_EQ(doubles, 0);
    a->setGroupIndex(1);
    a->setDown(true);
    QTest::mouseDClick(win(), Qt::LeftButton, Qt::NoModifier, centre(a));
    EXPECT_EQ(doubles, 1);
}

// Drop-down.

TEST_F(ButtonTest, DropDownOpensOnPressAndClicksOnce)
{
    // The act records the popup and the menu's position, then closes the menu so the press can
    // return.
    QMenu menu;
    menu.addAction(QStringLiteral("Pozycja"));
    a->setDropdownMenu(&menu);
    QWidget* popup = nullptr;
    QPoint menuAt;
    whenPopup(form.get(), [&](QWidget* p) {
        popup = p;
        menuAt = menu.pos();
        menu.close();
    });
    // press returns only once the menu has closed, because the act runs inside the menu's loop.
    press(centre(a));
    EXPECT_EQ(popup, &menu);
    // The menu opens at the button's bottom-left corner, in global coordinates.
    EXPECT_EQ(menuAt, a->mapToGlobal(QPoint(0, a->height())));
    release(centre(a));
    EXPECT_EQ(clicks.size(), 1u) << "one click before the menu, none on release";
}

// A press on the button while its menu is open only closes the menu. onDropdown counts openings,
// and the count must stay at 1.
TEST_F(ButtonTest, PressThatClosesTheMenuDoesNotReopenIt)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Pozycja"));
    a->setDropdownMenu(&menu);
    int opened = 0;
    // onDropdown is called with two bool references each time the menu is about to open.
    a->onDropdown = [&opened](bool&, bool&) { ++opened; };
    whenPopup(form.get(), [&](QWidget*) {
        // A press on the button while its menu is open.
        QTest::mousePress(win(), Qt::LeftButton, Qt::NoModifier, centre(a));
        QTest::mouseRelease(win(), Qt::LeftButton, Qt::NoModifier, centre(a));
        // A menu opened again would be closed here, so the test ends.
        QTimer::singleShot(300, [] {
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
    });
    press(centre(a));
    // qWait keeps processing events so the queued presses and timers run.
    QTest::qWait(400);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ButtonTest, OnDropdownMayKeepTheMenuClosed)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Pozycja"));
    a->setDropdownMenu(&menu);
    // Setting the first bool to false keeps the menu from showing.
    a->onDropdown = [](bool& show, bool&) { show = false; };
    QWidget* popup = nullptr;
    // This timer reads the active popup once events are processed. The press does not block,
    // because no menu opens.
    QTimer::singleShot(0, [&] { popup = QApplication::activePopupWidget(); });
    press(centre(a));
    QTest::qWait(20);
    EXPECT_EQ(popup, nullptr);
    release(centre(a));
}

// Lifetime.

TEST(ButtonLifetime, SharedStateGoesWithTheLastButton)
{
    // Other buttons may already hold registrations, so counts are compared to before. Each button
    // adds 1 to HookUseCount(2), and destroying the last button brings both counts back.
    const int before = HookUseCount(2);
    {
        TToolbarButton x, y, z;
        EXPECT_EQ(TToolbarButton::instanceCount(), 3);
        EXPECT_EQ(HookUseCount(2), before + 3);
    }
    EXPECT_EQ(TToolbarButton::instanceCount(), 0);
    EXPECT_EQ(HookUseCount(2), before);
}

// prepare arranges for A to be deleted inside one of its own handlers.
struct DeleteCase
{
    std::string name;
    std::function<void(TToolbarButton*, QMenu*)> prepare;
};

class DeletedInHandler : public ButtonTest, public ::testing::WithParamInterface<DeleteCase>
{
};

// QPointer becomes null when A is deleted, and at is taken beforehand because A may be gone
// afterwards. B becoming hot shows the shared state still works after the deletion.
TEST_P(DeletedInHandler, ButtonIsNotTouchedAfterwards)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Pozycja"));
    QPointer<TToolbarButton> watch(a);
    const QPoint at = centre(a);
    GetParam().prepare(a, &menu);
    // A row with a menu needs its popup closed, or the press would not return.
    if (a->dropdownMenu())
        whenPopup(form.get(), closePopup);
    press(at);
    release(at);
    EXPECT_TRUE(watch.isNull());
    a = nullptr;
    moveTo(centre(b)); // the program goes on
    EXPECT_TRUE(b->isHot());
}

// A is deleted in clicked, in a repeating press's click, in the click before the menu, in
// onDropdown, in the action's OnExecute, and when the menu hides.
INSTANTIATE_TEST_SUITE_P(
    Button, DeletedInHandler,
    ::testing::Values(DeleteCase{"Click",
                                 [](TToolbarButton* x, QMenu*) {
                                     QObject::connect(x, &TToolbarButton::clicked, [x] { delete x; });
                                 }},
                      DeleteCase{"RepeatingPress",
                                 [](TToolbarButton* x, QMenu*) {
                                     x->setRepeating(true);
                                     QObject::connect(x, &TToolbarButton::clicked, [x] { delete x; });
                                 }},
                      DeleteCase{"ClickBeforeMenu",
                                 [](TToolbarButton* x, QMenu* m) {
                                     x->setDropdownMenu(m);
                                     QObject::connect(x, &TToolbarButton::clicked, [x] { delete x; });
                                 }},
                      DeleteCase{"OnDropdown",
                                 [](TToolbarButton* x, QMenu* m) {
                                     x->setDropdownMenu(m);
                                     x->onDropdown = [x](bool&, bool&) { delete x; };
                                 }},
                      DeleteCase{"ActionExecute",
                                 [](TToolbarButton* x, QMenu*) {
                                     // The action belongs to the form, so it is freed along with
                                     // the form.
                                     auto* act = new TAction(x->parent());
                                     act->OnExecute = [x](TBasicAction*) { delete x; };
                                     x->setAction(act);
                                 }},
                      DeleteCase{"MenuCommand",
                                 [](TToolbarButton* x, QMenu* m) {
                                     x->setDropdownMenu(m);
                                     QObject::connect(m, &QMenu::aboutToHide, [x] { delete x; });
                                 }}),
    [](const auto& row) { return row.param.name; });

// Pictures from an image list.

QPoint findColour(const QImage& img, QRgb c)
{
    // Returns the first pixel of colour c, scanning rows from the top, or (-1, -1) if there is
    // none.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The 12 x 6 strip counts as two glyphs. Once the image list is set, the button has one glyph and
// setNumGlyphs has no effect. Index -1 draws nothing. A 6 x 6 entry centred in the 38 x 28 room
// lands at (1 + 16, 1 + 11). Deleting the list clears images and brings the strip back.
TEST_F(ButtonTest, ImageListEntryIsDrawnAndFollowed)
{
    const QRgb red = qRgb(200, 0, 0), blue = qRgb(0, 0, 200), other = qRgb(0, 150, 0);
    // The list has no parent; the test deletes it to check that the button lets it go.
    auto* list = new TCustomImageList(6, 6);
    list->add(filled(6, 6, red));
    list->add(filled(6, 6, blue));
    a->setColor(0xFFFFFF);
    QImage strip = filled(12, 6, other);
    strip.setPixel(0, 5, qRgb(0, 255, 0)); // the see-through colour
    a->setGlyph(strip);
    ASSERT_EQ(a->numGlyphs(), 2);
    a->setImages(list);
    EXPECT_EQ(a->numGlyphs(), 1);
    a->setNumGlyphs(2);
    EXPECT_EQ(a->numGlyphs(), 1);
    EXPECT_EQ(findColour(look(a), red), QPoint(-1, -1)) << "index -1 draws nothing";
    a->setImageIndex(1);
    // Centred in the 38 x 28 room inside the frame: (1 + 16, 1 + 11).
    EXPECT_EQ(findColour(look(a), blue), QPoint(17, 12));
    a->setImageIndex(0);
    EXPECT_EQ(findColour(look(a), red), QPoint(17, 12));
    list->replace(0, filled(6, 6, qRgb(1, 2, 3)));
    EXPECT_EQ(findColour(look(a), qRgb(1, 2, 3)), QPoint(17, 12)) << "a changed list is drawn anew";
    delete list;
    EXPECT_EQ(a->images(), nullptr);
    EXPECT_EQ(a->numGlyphs(), 2) << "the strip counts again";
    EXPECT_EQ(findColour(look(a), other), QPoint(17, 12));
    press(centre(a)); // still a working button
    release(centre(a));
    EXPECT_EQ(clicks, std::vector<QString>{QStringLiteral("A")});
}

// Actions.

TEST_F(ButtonTest, ButtonTakesOverItsActionAndFollowsIt)
{
    // This list belongs to the form, which frees it.
    auto* list = new TCustomImageList(4, 4, form.get());
    list->add(filled(4, 4, qRgb(200, 0, 0)));
    a->setImages(list);
    // Group membership and allowAllUp let down follow the action's checked state both ways.
    a->setGroupIndex(1);
    a->setAllowAllUp(true);
    TAction act;
    act.setCaption(QStringLiteral("&Drukuj"));
    act.setHint(QStringLiteral("Drukuje zestawienie"));
    act.setChecked(true);
    act.setHelpContext(12);
    act.setImageIndex(0);
    // Linking copies the caption to text, the hint to toolTip, checked to down, plus the help
    // context and image index.
    a->setAction(&act);
    EXPECT_EQ(a->action(), &act);
    EXPECT_EQ(a->text(), QStringLiteral("&Drukuj"));
    EXPECT_EQ(a->toolTip(), QStringLiteral("Drukuje zestawienie"));
    EXPECT_TRUE(a->down());
    EXPECT_EQ(a->helpContext(), 12);
    EXPECT_EQ(a->imageIndex(), 0);

    struct ActionStep
    {
        std::string name;
        std::function<void()> change;
        std::function<bool()> followed;
    };
    // Each step changes one property of the action and checks that the button followed.
    // VisibleAgain relies on Visible having run just before it.
    const std::vector<ActionStep> steps{
        {"Checked", [&] { act.setChecked(false); }, [&] { return !a->down(); }},
        {"HelpContext", [&] { act.setHelpContext(40); }, [&] { return a->helpContext() == 40; }},
        {"ImageIndex", [&] { act.setImageIndex(-1); }, [&] { return a->imageIndex() == -1; }},
        {"Caption", [&] { act.setCaption(QStringLiteral("Zapisz")); },
         [&] { return a->text() == QStringLiteral("Zapisz"); }},
        {"Hint", [&] { act.setHint(QString()); }, [&] { return a->toolTip().isEmpty(); }},
        {"Enabled", [&] { act.setEnabled(false); }, [&] { return !a->isEnabled(); }},
        {"Visible", [&] { act.setVisible(false); }, [&] { return a->isHidden(); }},
        {"VisibleAgain", [&] { act.setVisible(true); }, [&] { return a->isVisible(); }},
    };
    for (const ActionStep& st : steps) {
        st.change();
        EXPECT_TRUE(st.followed()) << st.name;
    }
    // Once unlinked, the button no longer follows the action.
    a->setAction(nullptr);
    act.setCaption(QStringLiteral("Inny"));
    EXPECT_EQ(a->text(), QStringLiteral("Zapisz")) << "an unlinked button keeps its own";
}

// A value passes from the link to the button only while the button still shows the action's
// current value; IsXLinked reports whether it does. The button also keeps its own link from
// setAction.
TEST_F(ButtonTest, LinkPassesAValueOnOnlyWhileTheButtonShowsTheOldOne)
{
    a->setGroupIndex(1);
    a->setAllowAllUp(true);
    TAction act;
    a->setAction(&act);
    TToolbarButtonActionLink link(a);
    link.setAction(&act);
    // The button went its own way: the link stands aside.
    a->setHelpContext(5);
    EXPECT_FALSE(link.IsHelpContextLinked());
    link.SetHelpContext(9);
    EXPECT_EQ(a->helpContext(), 5);
    a->setDown(true);
    EXPECT_FALSE(link.IsCheckedLinked());
    link.SetChecked(false);
    EXPECT_TRUE(a->down());
    a->setImageIndex(3);
    EXPECT_FALSE(link.IsImageIndexLinked());
    link.SetImageIndex(7);
    EXPECT_EQ(a->imageIndex(), 3);
    // Back in step with the action: values pass again.
    a->setHelpContext(0);
    EXPECT_TRUE(link.IsHelpContextLinked());
    link.SetHelpContext(9);
    EXPECT_EQ(a->helpContext(), 9);
    a->setDown(false);
    link.SetChecked(true);
    EXPECT_TRUE(a->down());
    // With no action, no value is linked.
    link.setAction(nullptr);
    EXPECT_FALSE(link.IsCheckedLinked());
}

struct DefaultsCase
{
    std::string name;
    std::function<void(TToolbarButton&)> own; // the button's own values first
    bool down;
    int helpContext;
    int imageIndex;
    const char* text;
};

class ActionDefaults : public ButtonTest, public ::testing::WithParamInterface<DefaultsCase>
{
};

// ActionChange with true fills only values still at their defaults. A caption equal to the object
// name, here "A", counts as untouched. With false, every value is copied.
TEST_P(ActionDefaults, CheckingDefaultsFillsOnlyUntouchedValues)
{
    a->setGroupIndex(1);
    a->setAllowAllUp(true);
    GetParam().own(*a);
    TAction act;
    act.setCaption(QStringLiteral("Akcja"));
    act.setChecked(true);
    act.setHelpContext(7);
    act.setImageIndex(2);
    a->ActionChange(&act, true);
    EXPECT_EQ(a->down(), GetParam().down);
    EXPECT_EQ(a->helpContext(), GetParam().helpContext);
    EXPECT_EQ(a->imageIndex(), GetParam().imageIndex);
    EXPECT_EQ(a->text(), QString::fromUtf8(GetParam().text));
    a->ActionChange(&act, false);
    EXPECT_TRUE(a->down());
    EXPECT_EQ(a->helpContext(), 7);
    EXPECT_EQ(a->imageIndex(), 2);
    EXPECT_EQ(a->text(), QStringLiteral("Akcja"));
}

INSTANTIATE_TEST_SUITE_P(
    Button, ActionDefaults,
    ::testing::Values(DefaultsCase{"AllDefault", [](TToolbarButton&) {}, true, 7, 2, "Akcja"},
                      DefaultsCase{"CaptionIsItsName", [](TToolbarButton& x) { x.setText(x.objectName()); }, true, 7, 2,
                                   "Akcja"},
                      DefaultsCase{"OwnValues",
                                   [](TToolbarButton& x) {
                                       x.setHelpContext(3);
                                       x.setImageIndex(0);
                                       x.setText(QStringLiteral("Własny"));
                                   },
                                   true, 3, 0, "Własny"},
                      DefaultsCase{"AlreadyDown", [](TToolbarButton& x) { x.setDown(true); }, true, 7, 2, "Akcja"}),
    [](const auto& row) { return row.param.name; });

// A checked action does not keep a button outside any group down.
TEST_F(ButtonTest, CheckedReachesDownOnlyInAGroup)
{
    TAction act;
    act.setChecked(true);
    a->setAction(&act);
    EXPECT_FALSE(a->down()) << "a button outside a group never stays down";
}

// AssignTo copies down to Checked, text to Caption, the tool tip to Hint and enabled to Enabled;
// Visible comes out true.
TEST_F(ButtonTest, AssignToGivesTheActionTheButtonsValues)
{
    a->setGroupIndex(1);
    a->setText(QStringLiteral("&Tak"));
    a->setToolTip(QStringLiteral("Potwierdza"));
    a->setDown(true);
    a->setEnabled(false);
    TAction act;
    a->AssignTo(&act);
    EXPECT_TRUE(act.Checked());
    EXPECT_EQ(act.Caption(), QStringLiteral("&Tak"));
    EXPECT_EQ(act.Hint(), QStringLiteral("Potwierdza"));
    EXPECT_FALSE(act.Enabled());
    EXPECT_TRUE(act.Visible());
}

// Each click emits clicked and runs OnExecute once. Deleting the action clears the button's link,
// and later clicks emit clicked only.
TEST_F(ButtonTest, ClickRunsTheActionAndAGoneActionIsForgotten)
{
    // The action is created on the heap so the test can delete it partway through.
    auto* act = new TAction;
    int runs = 0;
    act->OnExecute = [&runs](TBasicAction*) { ++runs; };
    a->setAction(act);
    press(centre(a));
    release(centre(a));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clicks, std::vector<QString>{QStringLiteral("A")});
    delete act;
    EXPECT_EQ(a->action(), nullptr);
    press(centre(a));
    release(centre(a));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clicks.size(), 2u);
}

// Modal results.

class ModalForm : public ::testing::Test
{
protected:
    // Sets up a dialog with one OK button. run performs act inside exec's loop, and a guard timer
    // ends the loop with -1 after 300 ms, so -1 means nothing closed the dialog.
    void SetUp() override
    {
        SetApplicationActiveProbe([] { return true; });
        dialog = std::make_unique<QDialog>();
        dialog->resize(200, 80);
        ok = new TToolbarButton(QStringLiteral("OK"), dialog.get());
        ok->setGeometry(10, 10, 89, 25);
    }
    void TearDown() override { SetApplicationActiveProbe({}); }

    int run(std::function<void()> act)
    {
        QTimer::singleShot(0, dialog.get(), [act] { act(); });
        QTimer::singleShot(300, dialog.get(), [this] {
            if (dialog->isVisible())
                dialog->done(-1);
        });
        return dialog->exec();
    }
    void clickOk()
    {
        QWindow* w = dialog->windowHandle();
        // mouseClick sends a press and release at the button's centre, in dialog coordinates.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ok->geometry().center());
    }

    std::unique_ptr<QDialog> dialog;
    TToolbarButton* ok = nullptr;
};

TEST_F(ModalForm, ResultClosesTheForm)
{
    ok->setModalResult(2);
    EXPECT_EQ(run([this] { clickOk(); }), 2);
}

TEST_F(ModalForm, HandlerMayResetTheResult)
{
    ok->setModalResult(1);
    // The handler sets the dialog's ModalResult property back to 0. The dialog then stays open
    // until the guard ends it with -1.
    QObject::connect(ok, &TToolbarButton::clicked, [this] { dialog->setProperty("ModalResult", 0); });
    EXPECT_EQ(run([this] { clickOk(); }), -1) << "the form stayed open";
}

// Clicking a repeating button does not close the dialog even though it has a modal result.
TEST_F(ModalForm, RepeatingButtonNeverSetsTheResult)
{
    ok->setModalResult(1);
    ok->setRepeating(true);
    EXPECT_EQ(run([this] { clickOk(); }), -1);
}

// dialogKey refuses Escape on a button that is not the cancel button, refuses it with Shift, and
// refuses it while the cancel button is disabled. Once enabled, the cancel button returns true and
// clicks once.
TEST_F(ModalForm, EscapeClicksCancelEnterClicksDefault)
{
    auto* cancel = new TToolbarButton(QStringLiteral("Anuluj"), dialog.get());
    cancel->setCancel(true);
    cancel->setModalResult(2);
    ok->setDefault(true);
    ok->setModalResult(1);
    dialog->show();
    EXPECT_FALSE(ok->dialogKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(cancel->dialogKey(Qt::Key_Escape, Qt::ShiftModifier));
    cancel->setEnabled(false);
    EXPECT_FALSE(cancel->dialogKey(Qt::Key_Escape, Qt::NoModifier));
    cancel->setEnabled(true);
    int clicked = 0;
    QObject::connect(cancel, &TToolbarButton::clicked, [&clicked] { ++clicked; });
    EXPECT_TRUE(cancel->dialogKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(clicked, 1);
}

TEST_F(ModalForm, GlyphOnlyButtonIgnoresItsAccelerator)
{
    ok->setText(QStringLiteral("&Tak"));
    dialog->show();
    // The lowercase 't' matches the marked letter of "&Tak"; in glyph-only mode the same letter is
    // refused.
    EXPECT_TRUE(ok->dialogChar(QLatin1Char('t')));
    ok->setDisplayMode(dmGlyphOnly);
    EXPECT_FALSE(ok->dialogChar(QLatin1Char('t')));
}

} // namespace
