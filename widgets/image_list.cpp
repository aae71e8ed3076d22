/*
 * A fixed-size list of ARGB32 pictures. Every add or replace passes through `masked`, which crops
 * the picture to the list's size and clears the pixels the mask marks white. Every change that
 * alters the list emits `changed`, so drawers can repaint.
 */
#include "widgets/image_list.h"

TCustomImageList::TCustomImageList(int width, int height, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
}

QImage TCustomImageList::masked(const QImage& image, const QImage& mask) const
{
    // A picture smaller than the list in either dimension is refused; a larger one is cut from its
    // top-left corner.
    if (image.width() < m_width || image.height() < m_height)
        throw EInvalidOperation("Invalid image size");
    QImage out = image.convertToFormat(QImage::Format_ARGB32).copy(0, 0, m_width, m_height);
    if (!mask.isNull()) {
        // Only the low 24 colour bits are compared, so the mask's alpha plays no part. A mask
        // smaller than the list affects only the area it covers.
        const QImage m = mask.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < m_height && y < m.height(); ++y)
            for (int x = 0; x < m_width && x < m.width(); ++x)
                if ((m.pixel(x, y) & 0x00FFFFFFu) == 0x00FFFFFFu)
                    out.setPixel(x, y, 0);
    }
    return out;
}

int TCustomImageList::add(const QImage& image, const QImage& mask)
{
    m_images.push_back(masked(image, mask));
    emit changed();
    // The new picture is always appended, so its index is the last one.
    return count() - 1;
}

void TCustomImageList::replace(int index, const QImage& image, const QImage& mask)
{
    if (index < 0 || index >= count())
        throw EInvalidOperation("Unable to Replace Image");
    m_images[static_cast<size_t>(index)] = masked(image, mask);
    emit changed();
}

bool TCustomImageList::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_images.erase(m_images.begin() + index);
    emit changed();
    return true;
}

void TCustomImageList::clear()
{
    // Clearing an empty list emits nothing.
    if (m_images.empty())
        return;
    m_images.clear();
    emit changed();
}

QImage TCustomImageList::image(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_images[static_cast<size_t>(index)];
}
