/*
 * Builds the program's dialog buttons. PrzyciskDialogu names the button, gives it a bold 11-pixel
 * Arial font and a grey or red face, then sizes it. NaCzerwono sets the red face with white bold
 * text. ObrazekPoPrawej places a picture to the right of the caption and sizes the button again.
 * DopasujSzerokosc measures the caption as it is displayed and fixes the button at 25 pixels high
 * and at least 89 wide.
 */
#include "windows/dialog_button.h"

#include "widgets/toolbar_button.h"

#include <QFontMetrics>
#include <QPalette>

#include <algorithm>

namespace {

constexpr WinColor kSzary = 0xC1C1C1;
constexpr WinColor kCzerwony = 0x2F19E3;
constexpr int kSzerokosc = 89;
constexpr int kWysokosc = 25;

} // namespace

TToolbarButton* PrzyciskDialogu(QWidget* rodzic, const char* nazwa, const QString& podpis, KolorPrzycisku kolor)
{
    auto* b = new TToolbarButton(podpis, rodzic);
    b->setObjectName(QString::fromLatin1(nazwa));
    QFont czcionka(QStringLiteral("Arial"));
    czcionka.setPixelSize(11);
    czcionka.setBold(true);
    b->setFont(czcionka);
    // The red case goes through NaCzerwono so that the white ButtonText palette is set as well; a
    // grey button keeps the palette it already has.
    if (kolor == KolorPrzycisku::Czerwony)
        NaCzerwono(b);
    else
        b->setColor(kSzary);
    // Sizing comes last because the width is measured with the font set just above.
    DopasujSzerokosc(b);
    return b;
}

void NaCzerwono(TToolbarButton* przycisk)
{
    przycisk->setColor(kCzerwony);
    QFont gruba = przycisk->font();
    gruba.setBold(true);
    przycisk->setFont(gruba);
    QPalette biala = przycisk->palette();
    biala.setColor(QPalette::ButtonText, Qt::white);
    przycisk->setPalette(biala);
}

void DopasujSzerokosc(TToolbarButton* przycisk)
{
    QString podpis = przycisk->text();
    // "&&" shows one ampersand, a single "&" only underlines.
    podpis.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    podpis.remove(QLatin1Char('&'));
    podpis.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const int tekst = QFontMetrics(przycisk->font()).horizontalAdvance(podpis);
    // The frame and a little air on both sides of the caption.
    int potrzebna = tekst + 16;
    const QImage& obrazek = przycisk->glyph();
    if (!obrazek.isNull() && przycisk->numGlyphs() > 0) {
        // Margin, picture and spacing on one side, the frame and air on the other.
        const int margines = std::max(przycisk->margin(), 4);
        const int odstep = std::max(przycisk->spacing(), 0);
        // The glyph image is a strip of numGlyphs pictures, so one picture is width / numGlyphs.
        // With margin 4, a 32-pixel strip of 2 glyphs, spacing 4 and text 50, this gives
        // 1+4+16+4+50+8 = 83, against 66 without a picture.
        potrzebna = std::max(potrzebna, 1 + margines + obrazek.width() / przycisk->numGlyphs() + odstep + tekst + 8);
    }
    // The width is never below 89, so in the example above the button stays 89 wide.
    przycisk->setFixedSize(std::max(kSzerokosc, potrzebna), kWysokosc);
}

void ObrazekPoPrawej(TToolbarButton* przycisk, const QImage& obrazek)
{
    przycisk->setGlyph(obrazek);
    przycisk->setLayout(blGlyphRight);
    przycisk->setMargin(4);
    DopasujSzerokosc(przycisk);
}
