#pragma once
// The pictures of a flat button: a strip of up to five state images side by
// side (up, disabled, down, exclusive, hot), turned into one image per state,
// with the disabled look made from the up image when the strip has none.
// Built images of equal size are kept in shared lists.
#include "widgets/image_list.h"
#include "widgets/invalid_operation.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <vector>

class QPainter;

enum TButtonDrawState { bdsUp = 0, bdsDisabled = 1, bdsDown = 2, bdsExclusive = 3, bdsHot = 4 };

// Equal-sized images in slots; a freed slot is reused.
class TGlyphList
{
public:
    TGlyphList(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int imageCount() const { return m_imageCount; }
    bool empty() const { return m_imageCount == 0; }

    int addImage(const QImage& image);
    void freeSlot(int slot);
    // Puts an image into a slot, colour `transparent` made see-through.
    void replaceMasked(int slot, const QImage& image, QRgb transparent);
    const QImage& image(int slot) const { return m_images[static_cast<size_t>(slot)]; }

private:
    int claimSlot();

    int m_width;
    int m_height;
    int m_imageCount = 0;
    std::vector<bool> m_used;
    std::vector<QImage> m_images;
};

// The one set of lists all buttons share; gone when the last is emptied.
namespace glyph_cache {
TGlyphList* getList(int width, int height);
// Frees the list when no slot of it is used any more.
void returnList(TGlyphList* list);
int listCount();
} // namespace glyph_cache

class TButtonGlyph
{
public:
    TButtonGlyph() = default;
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    // Derives the number of images: width / height when that is 1..5 and
    // leaves nothing over, else 1 (always 1 while an image list is used).
    void setGlyph(const QImage& strip);
    const QImage& glyph() const { return m_source; }
    void setGlyphMask(const QImage& mask);
    const QImage& glyphMask() const { return m_mask; }
    int numGlyphs() const { return m_numGlyphs; }
    // Ignored while an image list is used: its entries are single images.
    void setNumGlyphs(int n);
    // An entry of the list stands in for the strip; without a list the
    // number of images follows the strip again.
    TCustomImageList* imageList() const { return m_imageList; }
    void setImageList(TCustomImageList* list);
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    bool usingImageList() const { return !m_imageList.isNull(); }
    void setOldDisabledStyle(bool old);
    QRgb transparentColor() const { return m_transparent; }

    // The size of one state image: the image list's, else the strip's cell
    // (0 x 0 without a glyph).
    QSize glyphSize() const;
    // The image for a state, built on first need; null without a glyph.
    QImage stateImage(TButtonDrawState state);
    void draw(QPainter& p, QPoint at, TButtonDrawState state);
    // Built images are dropped (glyph, mask, style or system colours changed).
    void clearImages();

private:
    QImage build(TButtonDrawState state);
    QImage buildFromList(TButtonDrawState state, int w, int h);
    static QImage etched(const std::vector<bool>& shape, int w, int h);

    QImage m_source;
    QImage m_mask;
    QPointer<TCustomImageList> m_imageList;
    int m_imageIndex = -1;
    QRgb m_transparent = 0;
    int m_numGlyphs = 1;
    bool m_oldDisabledStyle = false;
    // [disabled list?][state] slot, -1 = not built.
    int m_slots[2][5] = {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
    TGlyphList* m_lists[2] = {nullptr, nullptr};
};

// The number of images a strip holds, from its width and height alone.
int NumGlyphsOf(QSize strip);
