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
    if (kolor == KolorPrzycisku::Czerwony)
        NaCzerwono(b);
    else
        b->setColor(kSzary);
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
    podpis.remove(QStringLiteral("&"));
    // The frame and a little air on both sides of the caption.
    const int potrzebna = QFontMetrics(przycisk->font()).horizontalAdvance(podpis) + 16;
    przycisk->setFixedSize(std::max(kSzerokosc, potrzebna), kWysokosc);
}

void ObrazekPoPrawej(TToolbarButton* przycisk, const QImage& obrazek)
{
    przycisk->setGlyph(obrazek);
    przycisk->setLayout(blGlyphRight);
    przycisk->setMargin(4);
}
