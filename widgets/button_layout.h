#pragma once
// Where a flat button puts its glyph, caption and drop-down arrow. Pure, so
// the rules (integer halving toward zero, spacing spread evenly) are tested
// without painting.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct ButtonLayoutInput
{
    QRect Client; // inside the frame
    QPoint Offset; // (1, 1) while drawn pressed
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1; // -1: centred
    int Spacing = 4; // -1: spread evenly
    QSize GlyphSize; // 0 x 0 without a shown glyph
    bool ShowArrow = false;
    int ArrowWidth = 9;
    bool WordWrap = false;
    // Measures the caption within a width; empty when no caption is shown.
    std::function<QSize(int width)> MeasureText;
};

struct ButtonLayoutResult
{
    QPoint GlyphPos;
    QRect TextBounds; // the measured caption's rectangle; empty without one
    QPoint ArrowPos;
};

ButtonLayoutResult ComputeLayout(const ButtonLayoutInput& in);
