// State images made from glyph strips, the generated disabled look and the
// shared lists they live in.
#include "widgets/button_glyph.h"

#include "widgets/win_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>

namespace {

const QRgb green = qRgb(0, 255, 0); // the strips' background
const QRgb white = qRgb(255, 255, 255);
const QRgb grey = qRgb(128, 128, 128);

// Builds cells square cells side by side, all filled with green. For example, strip(3) is 12 x 4
// and its cells begin at x 0, 4 and 8.
QImage strip(int cells, int size = 4)
{
    QImage img(cells * size, size, QImage::Format_RGB32);
    img.fill(green);
    return img;
}

struct CountCase
{
    std::string name;
    QSize size;
    int expected;
};

class NumGlyphs : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(NumGlyphs, FollowFromTheStripsShape)
{
    EXPECT_EQ(NumGlyphsOf(GetParam().size), GetParam().expected);
}

// A strip counts as several glyphs only when its width is an exact multiple of its height and the
// quotient is at most 5. So 96 x 16 (six) and 30 x 16 both fall back to 1.
INSTANTIATE_TEST_SUITE_P(Glyph, NumGlyphs,
                         ::testing::Values(CountCase{"Two", QSize(32, 16), 2},
                                           CountCase{"SixIsTooMany", QSize(96, 16), 1},
                                           CountCase{"NotAMultiple", QSize(30, 16), 1},
                                           CountCase{"Five", QSize(80, 16), 5}, CountCase{"One", QSize(16, 16), 1}),
                         [](const auto& row) { return row.param.name; });

// Cells 0, 1 and 2 hold the up, disabled and down images. Exclusive and hot have no cell here and
// fall back to up. With no mask, the green bottom-left colour becomes transparent.
TEST(TButtonGlyph, StatesWithoutAnImageUseTheUpImage)
{
    QImage s = strip(3);
    s.setPixel(1, 1, qRgb(10, 0, 0)); // up
    s.setPixel(4 + 1, 1, qRgb(20, 0, 0)); // disabled
    s.setPixel(8 + 1, 1, qRgb(30, 0, 0)); // down
    TButtonGlyph g;
    g.setGlyph(s);
    ASSERT_EQ(g.numGlyphs(), 3);
    EXPECT_EQ(g.stateImage(bdsDown).pixel(1, 1), qRgb(30, 0, 0));
    EXPECT_EQ(g.stateImage(bdsExclusive).pixel(1, 1), qRgb(10, 0, 0));
    EXPECT_EQ(g.stateImage(bdsHot).pixel(1, 1), qRgb(10, 0, 0));
    // The background is see-through.
    EXPECT_EQ(qAlpha(g.stateImage(bdsUp).pixel(0, 0)), 0);
}

// A white mask pixel turns that pixel transparent. Black keeps the rest opaque, so the green
// background survives once a mask is set.
TEST(TButtonGlyph, MaskMarksTransparentPartsInWhite)
{
    QImage s = strip(1);
    QImage mask(4, 4, QImage::Format_RGB32);
    mask.fill(Qt::black);
    mask.setPixel(2, 2, white);
    TButtonGlyph g;
    g.setGlyph(s);
    g.setGlyphMask(mask);
    const QImage up = g.stateImage(bdsUp);
    EXPECT_EQ(up.pixel(0, 0), green) << "with a mask the bottom-left colour is not transparent";
    EXPECT_EQ(qAlpha(up.pixel(2, 2)), 0);
}

class DisabledLook : public ::testing::Test
{
protected:
    // One cell holding black, white, light grey and red on green. The expected colours are read
    // from the system after the palette is in place.
    void SetUp() override
    {
        s = strip(1);
        s.setPixel(1, 1, qRgb(0, 0, 0));
        s.setPixel(2, 1, white);
        s.setPixel(1, 2, qRgb(0xC0, 0xC0, 0xC0));
        s.setPixel(2, 2, qRgb(200, 0, 0));
        hi = sysQColor(SysColor::BtnHighlight).rgb();
        sh = sysQColor(SysColor::BtnShadow).rgb();
    }
    QImage s;
    QRgb hi = 0, sh = 0;
};

// The generated image is one pixel larger: a highlight copy shifted by (1, 1) with the shadow
// drawn on top. Black (1, 1) and red (2, 2) give shadow there, and red's shifted highlight lands
// at (3, 3); black's highlight at (2, 2) is overdrawn.
TEST_F(DisabledLook, NewStyleKeepsAllButWhiteLightGreyAndBackground)
{
    TButtonGlyph g;
    g.setGlyph(s);
    const QImage d = g.stateImage(bdsDisabled);
    ASSERT_EQ(d.size(), QSize(5, 5));
    EXPECT_EQ(d.pixel(1, 1), sh);
    EXPECT_EQ(d.pixel(2, 2), sh); // shadow drawn over the highlight
    EXPECT_EQ(d.pixel(3, 3), hi);
    EXPECT_EQ(qAlpha(d.pixel(2, 1)), 0); // white left out
    EXPECT_EQ(qAlpha(d.pixel(1, 2)), 0); // light grey left out
    EXPECT_EQ(qAlpha(d.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(d.pixel(4, 4)), 0);
}

// With only black kept, red leaves nothing: black's highlight shows at (2, 2) and (3, 3) stays
// clear.
TEST_F(DisabledLook, OldStyleKeepsOnlyBlack)
{
    TButtonGlyph g;
    g.setOldDisabledStyle(true);
    g.setGlyph(s);
    const QImage d = g.stateImage(bdsDisabled);
    EXPECT_EQ(d.pixel(1, 1), sh);
    EXPECT_EQ(d.pixel(2, 2), hi);
    EXPECT_EQ(qAlpha(d.pixel(3, 3)), 0);
}

// A drawn disabled cell (cell 1) is used instead of a generated one. White becomes highlight, grey
// becomes shadow and other colours such as blue stay. The image grows to 5 x 5 with a clear extra
// column and row.
TEST(TButtonGlyph, DrawnDisabledImageIsRecolouredAndGrown)
{
    QImage s = strip(2);
    s.setPixel(4 + 1, 1, white);
    s.setPixel(4 + 2, 1, grey);
    s.setPixel(4 + 1, 2, qRgb(0, 0, 255));
    TButtonGlyph g;
    g.setGlyph(s);
    ASSERT_EQ(g.numGlyphs(), 2);
    const QImage d = g.stateImage(bdsDisabled);
    ASSERT_EQ(d.size(), QSize(5, 5));
    EXPECT_EQ(d.pixel(1, 1), sysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(d.pixel(2, 1), sysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(d.pixel(1, 2), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(d.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(d.pixel(4, 1)), 0);
    EXPECT_EQ(qAlpha(d.pixel(1, 4)), 0);
}

// The disabled image is kept once built, so clearImages is needed before the palette's Dark colour
// shows. The old palette is restored so later tests see the usual colours.
TEST_F(DisabledLook, RebuiltInTheNewSystemColours)
{
    TButtonGlyph g;
    g.setGlyph(s);
    EXPECT_EQ(g.stateImage(bdsDisabled).pixel(1, 1), sh);
    const QPalette old = QApplication::palette();
    QPalette pal = old;
    pal.setColor(QPalette::Dark, QColor(10, 20, 30));
    QApplication::setPalette(pal);
    g.clearImages();
    EXPECT_EQ(g.stateImage(bdsDisabled).pixel(1, 1), qRgb(10, 20, 30));
    QApplication::setPalette(old);
}

// Images must match the list's size, and a replace index beyond the list is refused. Freeing slot
// a drops the count to 1, and the next add reuses a.
TEST(TGlyphList, ErrorsAndSlotReuse)
{
    TGlyphList list(4, 4);
    try {
        list.addImage(QImage(3, 4, QImage::Format_ARGB32));
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Invalid image size");
    }
    try {
        list.replaceMasked(5, QImage(4, 4, QImage::Format_ARGB32), 0);
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Unable to Replace Image");
    }
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    const int a = list.addImage(img);
    const int b = list.addImage(img);
    list.freeSlot(a);
    EXPECT_EQ(list.imageCount(), 1);
    EXPECT_EQ(list.addImage(img), a); // the lowest free slot
    EXPECT_NE(a, b);
}

// Lists are shared per image size: 4 x 4 for up and 5 x 5 for disabled. A second glyph of the same
// size adds none. This needs every earlier test's glyphs to be gone, and both lists go when the
// last glyph does.
TEST(GlyphCache, FreedWhenTheLastImageGoes)
{
    ASSERT_EQ(glyph_cache::listCount(), 0);
    {
        TButtonGlyph g;
        g.setGlyph(strip(1));
        g.stateImage(bdsUp);
        g.stateImage(bdsDisabled);
        EXPECT_EQ(glyph_cache::listCount(), 2); // 4 x 4 and 5 x 5
        TButtonGlyph same;
        same.setGlyph(strip(1));
        same.stateImage(bdsUp);
        EXPECT_EQ(glyph_cache::listCount(), 2);
    }
    EXPECT_EQ(glyph_cache::listCount(), 0);
}

// Image lists: entries with their own transparency, drawn instead of a strip.

QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Turns the outcome into a string so cases compare messages directly, with "none" when nothing was
// thrown. Other exception types pass through.
template <typename F> std::string errorOf(F f)
{
    try {
        f();
    } catch (const EInvalidOperation& e) {
        return e.what();
    }
    return "none";
}

// A 4 x 3 list: a larger image is cut to its top-left 4 x 3, and the mask's white pixel at (3, 2)
// becomes transparent.
TEST(TCustomImageList, EntriesErrorsAndNotices)
{
    TCustomImageList list(4, 3);
    QSignalSpy changed(&list, &TCustomImageList::changed);
    QImage mask = solid(4, 3, qRgb(0, 0, 0));
    mask.setPixel(3, 2, white);
    EXPECT_EQ(list.add(solid(6, 5, qRgb(200, 0, 0)), mask), 0); // larger: cut to size
    EXPECT_EQ(list.image(0).size(), QSize(4, 3));
    EXPECT_EQ(list.image(0).pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(qAlpha(list.image(0).pixel(3, 2)), 0);
    EXPECT_EQ(changed.count(), 1);

    struct Case
    {
        std::string name;
        std::function<void()> act;
        std::string error;
    };
    // Smaller images are refused in either direction, and so are indices outside 0..count-1. Each
    // refusal must leave the entry untouched and emit nothing.
    const std::vector<Case> cases{
        {"add too narrow", [&] { list.add(solid(3, 3, green)); }, "Invalid image size"},
        {"add too low", [&] { list.add(solid(4, 2, green)); }, "Invalid image size"},
        {"replace past the end", [&] { list.replace(1, solid(4, 3, green)); }, "Unable to Replace Image"},
        {"replace below 0", [&] { list.replace(-1, solid(4, 3, green)); }, "Unable to Replace Image"},
        {"replace too small", [&] { list.replace(0, solid(2, 2, green)); }, "Invalid image size"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.act), c.error) << c.name;
        EXPECT_EQ(list.count(), 1) << c.name;
        EXPECT_EQ(list.image(0).pixel(0, 0), qRgb(200, 0, 0)) << c.name;
    }
    EXPECT_EQ(changed.count(), 1) << "a refused change is no change";

    // The count then reaches 3: one for the first add, one for the replace and one for the remove.
    // The failed remove and the clear of an empty list add none.
    EXPECT_FALSE(list.remove(1));
    EXPECT_TRUE(list.image(5).isNull());
    list.replace(0, solid(4, 3, green));
    EXPECT_EQ(list.image(0).pixel(3, 2), green);
    EXPECT_TRUE(list.remove(0));
    list.clear(); // already empty: nothing to tell
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(list.count(), 0);
}

class FromList : public ::testing::Test
{
protected:
    // Entry 0 is plain with no mask. Entry 1 is opaque only where its mask is black.
    void SetUp() override
    {
        list = std::make_unique<TCustomImageList>(4, 4);
        list->add(solid(4, 4, qRgb(10, 0, 0)));
        // Entry 1: black, white, light grey, the strips' green and red
        // pixels on a background its mask makes transparent.
        QImage img = solid(4, 4, qRgb(0, 0, 99));
        img.setPixel(1, 1, qRgb(0, 0, 0));
        img.setPixel(2, 1, white);
        img.setPixel(1, 2, qRgb(0xC0, 0xC0, 0xC0));
        img.setPixel(2, 2, green);
        img.setPixel(0, 1, qRgb(200, 0, 0));
        QImage mask = solid(4, 4, white);
        for (QPoint p : {QPoint(1, 1), QPoint(2, 1), QPoint(1, 2), QPoint(2, 2), QPoint(0, 1)})
            mask.setPixel(p, qRgb(0, 0, 0));
        list->add(img, mask);
        hi = sysQColor(SysColor::BtnHighlight).rgb();
        sh = sysQColor(SysColor::BtnShadow).rgb();
    }
    std::unique_ptr<TCustomImageList> list;
    QRgb hi = 0, sh = 0;
};

// Once a list and index are set, the strip's count is ignored and setNumGlyphs has no effect.
// Green at (2, 2) stays opaque because the mask, not the colour, decides transparency. Entry 0 has
// no mask, so its (3, 3) is drawn.
TEST_F(FromList, EveryStateDrawsTheEntryWithItsOwnTransparency)
{
    TButtonGlyph g;
    g.setGlyph(strip(2)); // a two-image strip, then overruled by the list
    ASSERT_EQ(g.numGlyphs(), 2);
    g.setImageList(list.get());
    g.setImageIndex(1);
    EXPECT_EQ(g.numGlyphs(), 1);
    g.setNumGlyphs(3);
    EXPECT_EQ(g.numGlyphs(), 1) << "an entry is a single image";
    EXPECT_EQ(g.glyphSize(), QSize(4, 4));
    for (TButtonDrawState st : {bdsUp, bdsDown, bdsExclusive, bdsHot}) {
        const QImage img = g.stateImage(st);
        ASSERT_EQ(img.size(), QSize(4, 4)) << st;
        EXPECT_EQ(img.pixel(2, 2), green) << st << ": the strips' background is no colour key here";
        EXPECT_EQ(qAlpha(img.pixel(3, 3)), 0) << st;
    }
    g.setImageIndex(0);
    EXPECT_EQ(g.stateImage(bdsUp).pixel(3, 3), qRgb(10, 0, 0));
    g.setImageList(nullptr);
    EXPECT_EQ(g.numGlyphs(), 2) << "without the list the strip counts again";
    EXPECT_EQ(g.glyphSize(), QSize(4, 4));
}

// Indices -1, 2 and 100 fall outside the two entries and give null images. glyphSize still reports
// the list's 4 x 4.
TEST_F(FromList, IndexOutsideTheListDrawsNothing)
{
    TButtonGlyph g;
    g.setImageList(list.get());
    for (int index : {-1, 2, 100}) {
        g.setImageIndex(index);
        EXPECT_TRUE(g.stateImage(bdsUp).isNull()) << index;
        EXPECT_TRUE(g.stateImage(bdsDisabled).isNull()) << index;
        EXPECT_EQ(g.glyphSize(), QSize(4, 4)) << index << ": the room stays";
    }
}

TEST_F(FromList, DisabledLookFromTheEntry)
{
    struct Case
    {
        bool oldStyle;
        // Pixels of the (5 x 5) image: shadow, highlight, see-through.
        std::vector<QPoint> shadow, highlight, clear;
    };
    // New style: black (1, 1), green (2, 2) and red (0, 1) become shadow. Their shifted highlights
    // land at (2, 2) (overdrawn), (3, 3) and (1, 2). Old style keeps black alone, so red's and
    // green's spots stay clear.
    const std::vector<Case> cases{
        // New style: all but white, light grey and masked parts; green stays.
        {false,
         {QPoint(1, 1), QPoint(2, 2), QPoint(0, 1)},
         {QPoint(3, 3), QPoint(1, 2)},
         {QPoint(2, 1), QPoint(0, 0), QPoint(4, 4), QPoint(3, 1)}},
        // Old style: black alone.
        {true, {QPoint(1, 1)}, {QPoint(2, 2)}, {QPoint(0, 1), QPoint(3, 3), QPoint(2, 1)}},
    };
    for (const Case& c : cases) {
        TButtonGlyph g;
        g.setOldDisabledStyle(c.oldStyle);
        g.setImageList(list.get());
        g.setImageIndex(1);
        const QImage d = g.stateImage(bdsDisabled);
        ASSERT_EQ(d.size(), QSize(5, 5)) << c.oldStyle;
        for (QPoint p : c.shadow)
            EXPECT_EQ(d.pixel(p), sh) << c.oldStyle << " at " << p.x() << "," << p.y();
        for (QPoint p : c.highlight)
            EXPECT_EQ(d.pixel(p), hi) << c.oldStyle << " at " << p.x() << "," << p.y();
        for (QPoint p : c.clear)
            EXPECT_EQ(qAlpha(d.pixel(p)), 0) << c.oldStyle << " at " << p.x() << "," << p.y();
    }
}

} // namespace
