#pragma once
// The program's dialog buttons: flat glyph buttons 89 x 25 with a bold
// 11-pixel Arial caption, grey with black text or red with white text, the
// glyph (if any) on the right, 4 pixels from the edge.
#include <QImage>
#include <QString>

class QWidget;
class TToolbarButton;

enum class KolorPrzycisku { Szary, Czerwony };

TToolbarButton* PrzyciskDialogu(QWidget* rodzic, const char* nazwa, const QString& podpis,
                                KolorPrzycisku kolor = KolorPrzycisku::Szary, const QImage& obrazek = {});
