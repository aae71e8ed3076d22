#pragma once
// The dialog buttons of the program's windows: flat glyph buttons 25 pixels
// high and at least 89 wide, in bold 11-pixel Arial, with a grey face or
// with white text on red.
#include <QImage>
#include <QString>

class QWidget;
class TToolbarButton;

enum class KolorPrzycisku { Szary, Czerwony };

// A dialog button named `nazwa` with its caption ("&" marks the accelerator).
TToolbarButton* PrzyciskDialogu(QWidget* rodzic, const char* nazwa, const QString& podpis,
                                KolorPrzycisku kolor = KolorPrzycisku::Szary);

// White bold text on red $2F19E3 (227, 25, 47): the close and go-on buttons.
void NaCzerwono(TToolbarButton* przycisk);

// Widens the button to its caption and picture, never below 89 pixels
// (callers that set the caption or picture later call it again).
void DopasujSzerokosc(TToolbarButton* przycisk);

// Puts `obrazek` right of the caption, 4 pixels inside the edge, as on every
// dialog button with a picture, widening the button when both need it.
void ObrazekPoPrawej(TToolbarButton* przycisk, const QImage& obrazek);
