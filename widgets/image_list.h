#pragma once
// Pictures of one size kept together, each with its transparent parts, that
// buttons draw from by index instead of a glyph strip of their own. Whoever
// draws from a list follows `changed` and forgets it when it is destroyed.
#include "widgets/invalid_operation.h"

#include <QImage>
#include <QObject>

#include <vector>

class TCustomImageList : public QObject
{
    Q_OBJECT
public:
    TCustomImageList(int width, int height, QObject* parent = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return static_cast<int>(m_images.size()); }

    // White pixels of the mask mark the transparent parts; without a mask
    // the image's own alpha does. A picture larger than the list is cut to
    // its size; a smaller one raises "Invalid image size".
    int add(const QImage& image, const QImage& mask = QImage());
    // An index outside the list raises "Unable to Replace Image".
    void replace(int index, const QImage& image, const QImage& mask = QImage());
    // False for an index outside the list.
    bool remove(int index);
    void clear();

    // The picture, its transparent parts with alpha 0; null outside the list.
    QImage image(int index) const;

signals:
    void changed();

private:
    QImage masked(const QImage& image, const QImage& mask) const;

    int m_width;
    int m_height;
    std::vector<QImage> m_images;
};

using TImageList = TCustomImageList;
