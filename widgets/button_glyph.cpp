/*
 * Builds and caches the images a button draws for each state, from one glyph strip or one
 * image-list entry. TButtonGlyph cuts the strip into square cells. It makes each cell see-through
 * by its bottom-left colour or by a white-means-hidden mask strip. The disabled image comes from
 * recolouring the strip's second cell or from etching a shape in highlight and shadow. Built
 * images live in TGlyphList objects shared through a process-wide cache keyed by size. Each glyph
 * holds slot numbers in two lists, enabled and disabled. clearImages frees those slots whenever an
 * input changes, and the cache deletes empty lists and finally itself.
 */
#include "button_glyph.h"

#include "win_look.h"

#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

// Drops the alpha byte so colours compare by RGB alone: 0xFFC0C0C0 and 0x00C0C0C0 match.
constexpr QRgb rgbOnly(QRgb c)
{
    return c & 0x00FFFFFFu;
}

// Created with the first list, freed when the last list is returned empty.
std::vector<std::unique_ptr<TGlyphList>>* cache = nullptr;

QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A white mask pixel hides the glyph pixel at the same place; with no mask cell nothing is hidden.
bool maskedAt(const QImage& maskCell, int x, int y)
{
    return !maskCell.isNull() && rgbOnly(maskCell.pixel(x, y)) == 0xFFFFFF;
}

} // namespace

TGlyphList::TGlyphList(int width, int height)
    : m_width(width)
    , m_height(height)
{
}

// Reuses the lowest freed slot before growing, so slot numbers held elsewhere stay valid.
int TGlyphList::claimSlot()
{
    for (size_t i = 0; i < m_used.size(); ++i)
        if (!m_used[i]) {
            m_used[i] = true;
            return static_cast<int>(i);
        }
    m_used.push_back(true);
    m_images.emplace_back(m_width, m_height, QImage::Format_ARGB32);
    m_images.back().fill(Qt::transparent);
    return static_cast<int>(m_used.size() - 1);
}

// Only the top-left width×height part is kept. A smaller image throws before a slot is taken, so
// the list stays unchanged.
int TGlyphList::addImage(const QImage& image)
{
    if (image.width() < m_width || image.height() < m_height)
        throw EInvalidOperation("Invalid image size");
    const int slot = claimSlot();
    m_images[static_cast<size_t>(slot)] = argb(image).copy(0, 0, m_width, m_height);
    ++m_imageCount;
    return slot;
}

// Out-of-range or already free slots are ignored, so a second free does not lower the count again.
void TGlyphList::freeSlot(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_used.size() || !m_used[static_cast<size_t>(slot)])
        return;
    m_used[static_cast<size_t>(slot)] = false;
    --m_imageCount;
}

// Every pixel whose RGB equals `transparent` becomes fully transparent. It claims no slot and
// leaves the count alone, and it accepts a freed slot too.
void TGlyphList::replaceMasked(int slot, const QImage& image, QRgb transparent)
{
    if (image.width() < m_width || image.height() < m_height)
        throw EInvalidOperation("Invalid image size");
    if (slot < 0 || static_cast<size_t>(slot) >= m_images.size())
        throw EInvalidOperation("Unable to Replace Image");
    QImage img = argb(image).copy(0, 0, m_width, m_height);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (rgbOnly(img.pixel(x, y)) == rgbOnly(transparent))
                img.setPixel(x, y, 0);
    m_images[static_cast<size_t>(slot)] = img;
}

namespace glyph_cache {

// A list is made only when no list of this size exists, so each size has at most one list, shared
// by all glyphs.
TGlyphList* getList(int width, int height)
{
    if (!cache)
        cache = new std::vector<std::unique_ptr<TGlyphList>>;
    for (auto it = cache->rbegin(); it != cache->rend(); ++it)
        if ((*it)->width() == width && (*it)->height() == height)
            return it->get();
    cache->push_back(std::make_unique<TGlyphList>(width, height));
    return cache->back().get();
}

void returnList(TGlyphList* list)
{
    // A list that still holds images stays cached. Removing the last one deletes the cache, so
    // listCount() then gives 0.
    if (!cache || !list || !list->empty())
        return;
    cache->erase(std::remove_if(cache->begin(), cache->end(), [list](const auto& l) { return l.get() == list; }),
                 cache->end());
    if (cache->empty()) {
        delete cache;
        cache = nullptr;
    }
}

int listCount()
{
    return cache ? static_cast<int>(cache->size()) : 0;
}

} // namespace glyph_cache

int NumGlyphsOf(QSize strip)
{
    // Cells are square and side by side. 64×16 gives 4, and 96×16 gives 6, past 5, so it counts as
    // 1. A width that is not a multiple of the height also means one glyph.
    if (strip.width() <= 0 || strip.height() <= 0 || strip.width() % strip.height() != 0)
        return 1;
    const int n = strip.width() / strip.height();
    return n >= 1 && n <= 5 ? n : 1;
}

TButtonGlyph::~TButtonGlyph()
{
    clearImages();
}

void TButtonGlyph::setGlyph(const QImage& strip)
{
    m_source = strip.isNull() ? QImage() : argb(strip);
    m_transparent = m_source.isNull() ? 0 : rgbOnly(m_source.pixel(0, m_source.height() - 1));
    // An image-list entry is always one image, so the strip's cell count does not apply then.
    m_numGlyphs = usingImageList() ? 1 : NumGlyphsOf(m_source.size());
    clearImages();
}

void TButtonGlyph::setImageList(TCustomImageList* list)
{
    m_imageList = list;
    m_numGlyphs = list ? 1 : NumGlyphsOf(m_source.size());
    clearImages();
}

void TButtonGlyph::setImageIndex(int index)
{
    m_imageIndex = index;
    // With a strip, the index does not change any image, so the cached ones stay.
    if (usingImageList())
        clearImages();
}

void TButtonGlyph::setGlyphMask(const QImage& mask)
{
    m_mask = mask.isNull() ? QImage() : argb(mask);
    clearImages();
}

void TButtonGlyph::setNumGlyphs(int n)
{
    n = std::clamp(n, 1, 5);
    if (n == m_numGlyphs || usingImageList())
        return;
    m_numGlyphs = n;
    clearImages();
}

void TButtonGlyph::setOldDisabledStyle(bool old)
{
    m_oldDisabledStyle = old;
    clearImages();
}

QSize TButtonGlyph::glyphSize() const
{
    if (m_imageList)
        return QSize(m_imageList->width(), m_imageList->height());
    if (m_source.isNull())
        return QSize(0, 0);
    return QSize(m_source.width() / m_numGlyphs, m_source.height());
}

void TButtonGlyph::clearImages()
{
    // Kind 0 holds the enabled states, kind 1 the disabled image. Each list goes back to the
    // cache, which deletes it only if it is now empty.
    for (int kind = 0; kind < 2; ++kind) {
        for (int& slot : m_slots[kind]) {
            if (slot >= 0 && m_lists[kind])
                m_lists[kind]->freeSlot(slot);
            slot = -1;
        }
        glyph_cache::returnList(m_lists[kind]);
        m_lists[kind] = nullptr;
    }
}

QImage TButtonGlyph::stateImage(TButtonDrawState state)
{
    int index = static_cast<int>(state);
    if (state != bdsDisabled && index >= m_numGlyphs)
        index = 0; // no such image in the strip: the up image and its slot
    const int kind = state == bdsDisabled ? 1 : 0;
    if (m_slots[kind][index] >= 0 && m_lists[kind])
        return m_lists[kind]->image(m_slots[kind][index]);
    const QImage built = build(kind == 1 ? bdsDisabled : static_cast<TButtonDrawState>(index));
    if (built.isNull())
        return built;
    // The list is picked by the built image's size. An etched disabled image is one pixel wider
    // and taller than the cell, so it goes to a list of its own size.
    if (!m_lists[kind])
        m_lists[kind] = glyph_cache::getList(built.width(), built.height());
    m_slots[kind][index] = m_lists[kind]->addImage(built);
    return m_lists[kind]->image(m_slots[kind][index]);
}

void TButtonGlyph::draw(QPainter& p, QPoint at, TButtonDrawState state)
{
    const QImage img = stateImage(state);
    if (!img.isNull())
        p.drawImage(at, img);
}

QImage TButtonGlyph::build(TButtonDrawState state)
{
    const QSize cellSize = glyphSize();
    const int w = cellSize.width(), h = cellSize.height();
    if (w <= 0 || h <= 0)
        return {};
    if (m_imageList)
        return buildFromList(state, w, h);
    const bool hasMask = !m_mask.isNull() && m_mask.width() > 0 && m_mask.height() > 0;
    auto cellOf = [&](const QImage& strip, int column) {
        return strip.copy(column * w, 0, w, h).convertToFormat(QImage::Format_ARGB32);
    };

    if (state != bdsDisabled) {
        QImage cell = cellOf(m_source, static_cast<int>(state));
        const QImage maskCell = hasMask ? cellOf(m_mask, static_cast<int>(state)) : QImage();
        // Each cell takes its own bottom-left colour as see-through, so cells of one strip may
        // differ.
        const QRgb transparent = rgbOnly(cell.pixel(0, h - 1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (hasMask ? maskedAt(maskCell, x, y) : rgbOnly(cell.pixel(x, y)) == transparent)
                    cell.setPixel(x, y, 0);
        return cell;
    }

    const QColor highlight = sysQColor(SysColor::BtnHighlight);
    const QColor shadow = sysQColor(SysColor::BtnShadow);

    if (m_numGlyphs >= 2) {
        // One pixel larger than the cell, the same size as an etched image.
        QImage out(w + 1, h + 1, QImage::Format_ARGB32);
        // The strip's own disabled image, recoloured to the system's colours.
        const QImage cell = cellOf(m_source, 1);
        const QImage maskCell = hasMask ? cellOf(m_mask, 1) : QImage();
        out.fill(Qt::transparent);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = rgbOnly(cell.pixel(x, y));
                // Unlike the enabled cells, this one is cut out by the strip's colour stored in
                // setGlyph, not its own corner. Drawn pixels become opaque, with white turned to
                // highlight and 0x808080 to shadow.
                if (hasMask ? maskedAt(maskCell, x, y) : c == m_transparent)
                    continue;
                QRgb put = cell.pixel(x, y);
                if (c == 0xFFFFFF)
                    put = highlight.rgb();
                else if (c == 0x808080)
                    put = shadow.rgb();
                out.setPixel(x, y, put | 0xFF000000u);
            }
        return out;
    }

    const QImage cell = cellOf(m_source, 0);
    const QImage maskCell = hasMask ? cellOf(m_mask, 0) : QImage();
    // Marks the pixels to etch. The old style takes only black; the newer one takes all but white,
    // 0xC0C0C0 and the see-through colour. Masked pixels are never marked.
    std::vector<bool> shape(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = rgbOnly(cell.pixel(x, y));
            bool set;
            if (maskedAt(maskCell, x, y))
                set = false;
            else if (m_oldDisabledStyle)
                set = c == 0;
            else
                set = c != 0xFFFFFF && c != 0xC0C0C0 && c != m_transparent;
            shape[static_cast<size_t>(y * w + x)] = set;
        }
    return etched(shape, w, h);
}

QImage TButtonGlyph::buildFromList(TButtonDrawState state, int w, int h)
{
    // An entry holds one image: every state draws it, the disabled look is
    // made from it, and the list's own transparency is the mask.
    const QImage cell = m_imageList->image(m_imageIndex);
    if (cell.isNull())
        return {};
    if (state != bdsDisabled)
        return cell;
    std::vector<bool> shape(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = cell.pixel(x, y);
            const QRgb c = rgbOnly(pixel);
            bool set;
            // Here alpha decides what is see-through, instead of a colour; otherwise the rules
            // match build's.
            if (qAlpha(pixel) == 0)
                set = false;
            else if (m_oldDisabledStyle)
                set = c == 0;
            else
                set = c != 0xFFFFFF && c != 0xC0C0C0;
            shape[static_cast<size_t>(y * w + x)] = set;
        }
    return etched(shape, w, h);
}

QImage TButtonGlyph::etched(const std::vector<bool>& shape, int w, int h)
{
    // The shape in highlight one pixel down and right, then in shadow in
    // place, on the face colour that is then see-through.
    const QColor face = sysQColor(SysColor::BtnFace);
    const QColor highlight = sysQColor(SysColor::BtnHighlight);
    const QColor shadow = sysQColor(SysColor::BtnShadow);
    QImage out(w + 1, h + 1, QImage::Format_ARGB32);
    out.fill(face);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shape[static_cast<size_t>(y * w + x)])
                out.setPixel(x + 1, y + 1, highlight.rgb());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shape[static_cast<size_t>(y * w + x)])
                out.setPixel(x, y, shadow.rgb());
    // Runs to w and h inclusive to reach the extra row and column. Any face-coloured pixel, even
    // inside the glyph, turns transparent.
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            if (rgbOnly(out.pixel(x, y)) == rgbOnly(face.rgb()))
                out.setPixel(x, y, 0);
    return out;
}
