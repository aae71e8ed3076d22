// The toolbar as a widget: its children's order, placement in a dock and
// floating, separators and the sizes a floating bar may take.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/toolbar.h"

#include "widgets/dock.h"
#include "widgets/toolbar_button.h"
#include "widgets/win_look.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds a button owned by the bar (its Qt parent deletes it) with the geometry a stored form gives
// it. FinishLoading, not this call, decides its place in the row.
TToolbarButton* button(TToolbar* bar, const char* name, QRect at)
{
    auto* b = new TToolbarButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    return b;
}

// Object names in list order, so that an order can be compared with one QStringList.
QStringList names(const std::vector<QWidget*>& list)
{
    QStringList n;
    for (QWidget* w : list)
        n << w->objectName();
    return n;
}

// A form with a top dock that does not allow dragging, as the program's.
class InDock : public ::testing::Test
{
protected:
    // Each test adds children to this empty bar and then calls FinishLoading itself.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(700, 200);
        dock = new TDock(form.get(), dpTop);
        dock->setAllowDrag(false);
        dock->setGeometry(0, 0, 700, 0);
        bar = new TToolbar(dock);
    }
    void show()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Expected positions are written in the bar's client coordinates. Adding ClientOrigin turns
    // them into the coordinates that pos() and geometry() report, whatever frame the bar draws.
    QPoint at(int x, int y) const { return bar->ClientOrigin() + QPoint(x, y); }

    std::unique_ptr<QWidget> form;
    TDock* dock = nullptr;
    TToolbar* bar = nullptr;
};

TEST_F(InDock, FormPositionsDecideTheOrder)
{
    // Stored as the main window's form has them: the tools button first.
    button(bar, "Narzedzia", QRect(393, 0, 80, 39));
    button(bar, "Dodaj", QRect(0, 0, 80, 39));
    button(bar, "Modyfikuj", QRect(80, 0, 80, 39));
    button(bar, "Usun", QRect(160, 0, 80, 39));
    button(bar, "Eksport", QRect(240, 0, 153, 39));
    button(bar, "OProgramie", QRect(473, 0, 80, 39));
    button(bar, "Wyjscie", QRect(553, 0, 80, 39));
    // Before FinishLoading the order list is the creation order, so the tools button, stored
    // first, leads.
    EXPECT_EQ(names(bar->OrderList()).first(), QStringLiteral("Narzedzia"));
    // FinishLoading sorts by stored x (0, 80, 160, 240, 393, 473, 553), which puts the tools
    // button fifth.
    bar->FinishLoading();
    EXPECT_EQ(names(bar->OrderList()),
              (QStringList{QStringLiteral("Dodaj"), QStringLiteral("Modyfikuj"), QStringLiteral("Usun"),
                           QStringLiteral("Eksport"), QStringLiteral("Narzedzia"), QStringLiteral("OProgramie"),
                           QStringLiteral("Wyjscie")}));
    // The buttons touch end to end (240 + 153 = 393), so nothing moves. The client is 553 + 80 =
    // 633 wide and 39 high, the buttons' height, and the tools button keeps x 393.
    EXPECT_EQ(bar->contentsRect().size(), QSize(633, 39));
    EXPECT_EQ(bar->findChild<QWidget*>(QStringLiteral("Narzedzia"))->pos(), at(393, 0));
}

TEST_F(InDock, EqualPositionsComeOutReversed)
{
    button(bar, "First", QRect(10, 0, 30, 20));
    button(bar, "Second", QRect(10, 0, 30, 20));
    bar->FinishLoading();
    // With both buttons at x 10, the one created later comes first.
    EXPECT_EQ(names(bar->OrderList()), (QStringList{QStringLiteral("Second"), QStringLiteral("First")}));
    // The row starts at the client's left edge, so Second moves from x 10 to 0.
    EXPECT_EQ(bar->findChild<QWidget*>(QStringLiteral("Second"))->pos(), at(0, 0));
}

class ReportStrip : public InDock
{
protected:
    // The report window's strip as stored: close 0 to 50, a 6-wide separator to 56, four 32-wide
    // page buttons to 184, another separator to 190, a 70-wide label to 260 and a 60-wide combo to
    // 320. All are laid out once at the end.
    void SetUp() override
    {
        InDock::SetUp();
        close = button(bar, "Zamknij", QRect(0, 0, 50, 25));
        sep1 = new TToolbarSep(bar);
        sep1->move(50, 0);
        for (int i = 0; i < 4; ++i)
            page[i] = button(bar, "Strona", QRect(56 + 32 * i, 0, 32, 25));
        sep2 = new TToolbarSep(bar);
        sep2->move(184, 0);
        label = new QLabel(QStringLiteral(" Powiększenie  "), bar);
        label->setGeometry(190, 0, 70, 13);
        zoom = new QComboBox(bar);
        zoom->setGeometry(260, 0, 60, 21);
        bar->FinishLoading();
    }

    TToolbarButton* close = nullptr;
    TToolbarSep* sep1 = nullptr;
    TToolbarButton* page[4] = {};
    TToolbarSep* sep2 = nullptr;
    QLabel* label = nullptr;
    QComboBox* zoom = nullptr;
};

TEST_F(ReportStrip, ChildrenInOneRowCentredAcross)
{
    // Separators take the row's height of 25, set by the tallest buttons.
    EXPECT_EQ(sep1->geometry(), QRect(at(50, 0), QSize(6, 25)));
    EXPECT_EQ(page[3]->pos(), at(152, 0));
    EXPECT_EQ(sep2->geometry(), QRect(at(184, 0), QSize(6, 25)));
    // Shorter controls are centred in the 25-high row: the 13-high label at (25 - 13) / 2 = 6, the
    // 21-high combo at 2.
    EXPECT_EQ(label->pos(), at(190, 6));
    EXPECT_EQ(zoom->pos(), at(260, 2));
    // The client width is the last child's right edge, 260 + 60 = 320.
    EXPECT_EQ(bar->contentsRect().size(), QSize(320, 25));
}

TEST_F(ReportStrip, HiddenPageControlsLeaveNoGap)
{
    show();
    for (TToolbarButton* b : page)
        b->hide();
    QTest::qWait(1); // the bar re-arranges once its children settle
    // Hiding the four 32-wide page buttons pulls sep2 back from 184 to 56, right after sep1 (50 +
    // 6), and the label from 190 to 62.
    EXPECT_EQ(sep2->geometry(), QRect(at(56, 0), QSize(6, 25)));
    EXPECT_EQ(label->pos(), at(62, 6));
    for (QWidget* w : std::initializer_list<QWidget*>{sep1, sep2, label, zoom})
        w->hide();
    QTest::qWait(1);
    // With only the close button showing, the client shrinks to its 50 x 25.
    EXPECT_EQ(bar->contentsRect().size(), QSize(50, 25));
}

TEST_F(ReportStrip, SeparatorIsAnEtchedLine)
{
    show();
    const QImage img = bar->grab().toImage();
    // Column 50 is sep1's left edge, and row 10 lies inside its 25-pixel height.
    const QPoint s = at(50, 10);
    // The etched line has shadow in the separator's third column and highlight in its fourth, with
    // the bar's own colour in the second.
    EXPECT_EQ(img.pixel(s.x() + 2, s.y()), sysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(img.pixel(s.x() + 3, s.y()), sysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(s.x() + 1, s.y()), bar->Color().rgb());
    // A blank separator draws the bar's colour where the line was.
    sep1->setBlank(true);
    EXPECT_EQ(bar->grab().toImage().pixel(s.x() + 2, s.y()), bar->Color().rgb());
}

TEST_F(ReportStrip, PressOnASeparatorIsAPressOnTheBar)
{
    struct Presses : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Counts the presses that reach the bar, and returns false so each one still goes on
            // to the bar.
            count += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } presses;
    bar->installEventFilter(&presses);
    show();
    // The click is sent to the form's window, so the bar point is mapped into form coordinates.
    // Client x 52 lies inside sep1 (50 to 56).
    const QPoint p = bar->mapTo(form.get(), at(52, 10));
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(presses.count, 1);
}

TEST(TToolbarSep, OnlyOnAToolbar)
{
    QWidget plain;
    try {
        // Any parent that is not a TToolbar makes the constructor throw.
        TToolbarSep sep(&plain);
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "TToolbarSep can only be placed on a TToolbar");
    }
    // The failed construction leaves no child behind on the plain widget.
    EXPECT_TRUE(plain.findChildren<QWidget*>().isEmpty());
    // Without a parent the separator is accepted; it is 6 wide, 6 high and not blank.
    TToolbarSep loose(nullptr); // no parent is allowed
    EXPECT_EQ(loose.SizeHorz(), 6);
    EXPECT_EQ(loose.SizeVert(), 6);
    EXPECT_FALSE(loose.Blank());
}

// Three 20 x 20 buttons, a separator, two more, floating over a form.
class Floating : public ::testing::Test
{
protected:
    // Parented to the form rather than to a dock, the bar reports Floating(). Its children are
    // buttons at x 0, 20 and 40, a separator at 60 to 66, and buttons at 66 and 86, for a row 106
    // wide.
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(300, 200);
        bar = new TToolbar(form.get());
        int x = 0;
        for (int i = 0; i < 3; ++i, x += 20)
            button(bar, "B", QRect(x, 0, 20, 20));
        sep = new TToolbarSep(bar);
        sep->move(x, 0);
        x += 6;
        for (int i = 0; i < 2; ++i, x += 20)
            button(bar, "B", QRect(x, 0, 20, 20));
        bar->FinishLoading();
    }
    std::unique_ptr<QWidget> form;
    TToolbar* bar = nullptr;
    TToolbarSep* sep = nullptr;
};

TEST_F(Floating, SizesOnOfferWorkedByHand)
{
    ASSERT_TRUE(bar->Floating());
    // The offered sizes run from one row down to one button per row. Each width is 8 more than the
    // widest row it holds: 106, 60 (three buttons), 40 and 20.
    EXPECT_EQ(bar->GetFloatingSizes(),
              (std::vector<QSize>{QSize(114, 23), QSize(68, 49), QSize(48, 69), QSize(28, 109)}));
    // Listing the sizes does not change the wrapping width.
    EXPECT_EQ(bar->FloatRightX(), 0) << "left as it was";
}

TEST_F(Floating, WrappedRowGetsEtchedLinesInPlaceOfItsSeparator)
{
    // A wrapping width of 68 breaks the row at the separator, with three buttons above and two
    // below.
    bar->setFloatRightX(68);
    EXPECT_EQ(bar->contentsRect().size(), QSize(68, 49));
    // The separator at the break collapses to zero width, and the bar records one row line in its
    // place, at Position 28.
    EXPECT_EQ(sep->width(), 0);
    ASSERT_EQ(bar->RowLines().size(), 1u);
    EXPECT_EQ(bar->RowLines()[0].Position, 28);
    const QImage img = bar->grab().toImage();
    const QPoint o = bar->ClientOrigin();
    // The row line is etched: shadow at client y 24 and highlight at 25, checked at x 30. The
    // bar's colour at x 0 shows that the line does not reach the left edge.
    EXPECT_EQ(img.pixel(o.x() + 30, o.y() + 24), sysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(img.pixel(o.x() + 30, o.y() + 25), sysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(o.x() + 0, o.y() + 24), bar->Color().rgb());
}

TEST_F(Floating, DockedBarsNeverWrap)
{
    bar->setFloatRightX(40);
    TDock* dock = new TDock(form.get(), dpTop);
    dock->setAllowDrag(false);
    // A wrapping width set while floating has no effect once the bar is docked. The client is the
    // plain row, 3 x 20 + 6 + 2 x 20 = 106 by 20, with no row lines.
    bar->setDockedTo(dock);
    EXPECT_EQ(bar->contentsRect().size(), QSize(106, 20));
    EXPECT_TRUE(bar->RowLines().empty());
}

// Saved positions go through the reader and writer given, under the bar's
// name; the toolbar's one value is its wrapping width.
struct SavedValue
{
    // One recorded callback: the bar's name, the value's name, the number written or the reader's
    // default, and the extra pointer passed through.
    QString bar, value;
    int data;
    void* extra;
};

TEST_F(Floating, WrappingWidthIsWrittenUnderTheBarsName)
{
    bar->setObjectName(QStringLiteral("Pasek"));
    bar->setFloatRightX(68);
    int extra = 0;
    std::vector<SavedValue> written;
    // The writer is called once, with the bar's name, the value name, the number and the extra
    // pointer unchanged.
    bar->WritePositionData(
        [&](const QString& name, const QString& value, int data, void* ex) {
            written.push_back({name, value, data, ex});
        },
        &extra);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].bar, QStringLiteral("Pasek"));
    EXPECT_EQ(written[0].value, QStringLiteral("FloatRightX"));
    EXPECT_EQ(written[0].data, 68);
    EXPECT_EQ(written[0].extra, &extra);
}

struct ReadCase
{
    std::string name;
    std::map<QString, int> stored; // by value name
    // The wrapping width and client size expected after reading.
    int floatRightX;
    QSize clientSize;
};

class ReadPositions : public Floating, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadPositions, WrappingWidthIsReadWithDefaultZero)
{
    bar->setObjectName(QStringLiteral("Pasek"));
    bar->setFloatRightX(28); // whatever was there before goes
    int extra = 0;
    std::vector<SavedValue> asked;
    bar->ReadPositionData(
        [&](const QString& name, const QString& value, int def, void* ex) {
            asked.push_back({name, value, def, ex});
            const auto it = GetParam().stored.find(value);
            // The stub returns the stored number when the value name is stored, and otherwise the
            // default it was handed.
            return it == GetParam().stored.end() ? def : it->second;
        },
        &extra);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].bar, QStringLiteral("Pasek"));
    EXPECT_EQ(asked[0].value, QStringLiteral("FloatRightX"));
    EXPECT_EQ(asked[0].data, 0) << "the default";
    EXPECT_EQ(asked[0].extra, &extra);
    // A missing value gives the default 0, one row. "DockRow" is never asked for, so storing it
    // changes nothing.
    EXPECT_EQ(bar->FloatRightX(), GetParam().floatRightX);
    EXPECT_EQ(bar->contentsRect().size(), GetParam().clientSize) << "arranged at once";
}

// Client sizes worked out above: 114 x 23 in one row, 48 x 69 at 48.
INSTANTIATE_TEST_SUITE_P(
    Toolbar, ReadPositions,
    ::testing::Values(ReadCase{"NothingStoredIsOneRow", {}, 0, QSize(114, 23)},
                      ReadCase{"StoredWidthWraps", {{QStringLiteral("FloatRightX"), 48}}, 48, QSize(48, 69)},
                      ReadCase{"OtherValuesIgnored", {{QStringLiteral("DockRow"), 3}}, 0, QSize(114, 23)}),
    [](const auto& row) { return row.param.name; });

// A floating resize by the right edge snaps to the offered sizes.
class Sizable : public TToolbar
{
public:
    using TToolbar::BeginSizing;
    using TToolbar::EndSizing;
    using TToolbar::SizingStep;
    using TToolbar::TToolbar;
};

struct SizingCase
{
    std::string name;
    std::vector<int> clientWidths; // the cursor's extents, as client widths
    int floatRightX; // kept at the end
    int clientWidth; // of the last rectangle
};

class FloatingResize : public ::testing::TestWithParam<SizingCase>
{
};

TEST_P(FloatingResize, SnapsToOfferedSizes)
{
    QWidget form;
    form.resize(300, 200);
    auto* bar = new Sizable(&form);
    int x = 0;
    for (int i = 0; i < 3; ++i, x += 20)
        button(bar, "B", QRect(x, 0, 20, 20));
    (new TToolbarSep(bar))->move(x, 0);
    x += 6;
    for (int i = 0; i < 2; ++i, x += 20)
        button(bar, "B", QRect(x, 0, 20, 20));
    bar->FinishLoading();
    ASSERT_TRUE(bar->Floating());
    // The margins are the bar's frame around its client. The test converts between client widths
    // and the outer rectangles that SizingStep works on.
    const QMargins m = bar->NonClientSize();
    const QRect start = bar->geometry();
    ASSERT_EQ(start.width(), 114 + m.left() + m.right());

    bar->BeginSizing(1);
    QRect r = start;
    // From 114, a cursor at 104 stays at 114, while one at 100 snaps to 68, the largest offered
    // width not above it. Growing from 48 to 70 takes 114, the smallest offered width above 70; 28
    // then 50 gives 68; 5 gives the narrowest, 28.
    for (int w : GetParam().clientWidths) {
        r = QRect(start.topLeft(), QSize(w + m.left() + m.right(), start.height()));
        // SizingStep adjusts r in place. Each step starts again from start's top-left with the
        // cursor's width, as a drag by the right edge would give.
        bar->SizingStep(r, start);
        EXPECT_EQ(r.topLeft(), start.topLeft()) << "the left edge stays";
    }
    bar->EndSizing(true);
    EXPECT_EQ(r.width() - m.left() - m.right(), GetParam().clientWidth);
    // After EndSizing(true) the wrapping width is 0 when the last size is the one-row 114, and
    // otherwise that client width.
    EXPECT_EQ(bar->FloatRightX(), GetParam().floatRightX);
}

// Offered client sizes: 114 x 23 (one row), 68 x 49, 48 x 69, 28 x 109.
INSTANTIATE_TEST_SUITE_P(Toolbar, FloatingResize,
                         ::testing::Values(SizingCase{"WithinSnapStays", {104}, 0, 114},
                                           SizingCase{"PastSnapTakesTheLargestNotLarger", {100}, 68, 68},
                                           SizingCase{"SnapOnlyOnTheFirstStep", {104, 101}, 68, 68},
                                           SizingCase{"GrowingTakesTheSmallestLarger", {60, 70}, 0, 114},
                                           SizingCase{"GrowingBetweenSteps", {30, 50}, 68, 68},
                                           SizingCase{"NarrowerThanAllTakesTheNarrowest", {5}, 28, 28}),
                         [](const auto& row) { return row.param.name; });

} // namespace
