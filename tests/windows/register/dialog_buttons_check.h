#pragma once
// Checks a window's flat buttons against a table: caption, size, face and
// caption colours (in painted pixels), modal result and the Enter/Escape
// roles.
#include "widgets/toolbar_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace wintest {

inline constexpr QRgb kSzaraTwarz = qRgb(193, 193, 193); // $C1C1C1
inline constexpr QRgb kCzerwonaTwarz = qRgb(227, 25, 47); // $2F19E3
inline constexpr QRgb kCzarny = qRgb(0, 0, 0);
inline constexpr QRgb kBialy = qRgb(255, 255, 255);

struct OpisPrzycisku
{
    const char* nazwa;
    const char16_t* podpis;
    QSize rozmiar;
    QRgb twarz;
    QRgb kolorPodpisu;
    int wynik; // modal result
    bool anuluj; // Escape clicks it
    bool domyslny; // Enter clicks it
};

// Antialiased captions have few pixels of exactly their colour.
inline bool blisko(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48
        && std::abs(qBlue(a) - qBlue(b)) < 48;
}

inline void sprawdzPrzyciski(QWidget* okno, std::initializer_list<OpisPrzycisku> opisy)
{
    for (const OpisPrzycisku& o : opisy) {
        SCOPED_TRACE(o.nazwa);
        auto* b = okno->findChild<TToolbarButton*>(QString::fromLatin1(o.nazwa));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf16(o.podpis));
        EXPECT_EQ(b->size(), o.rozmiar);
        EXPECT_EQ(b->modalResult(), o.wynik);
        EXPECT_EQ(b->cancel(), o.anuluj);
        EXPECT_EQ(b->isDefault(), o.domyslny);
        EXPECT_TRUE(b->font().bold());
        EXPECT_TRUE(b->flat());
        const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(img.pixel(3, 3), o.twarz);
        int podpis = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                podpis += blisko(img.pixel(x, y), o.kolorPodpisu);
        EXPECT_GT(podpis, 4) << "caption colour not painted";
    }
}

} // namespace wintest
