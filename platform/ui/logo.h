#pragma once
// The program's face: its mark (a white "V" on a red disc) as every window's
// icon, and the header picture of the mark beside the product's name.
#include <QIcon>
#include <QPixmap>

// Every shipped size of the mark.
QIcon IkonaProgramu();
// Makes the mark the icon of every window.
void UstawIkoneProgramu();
// The mark and "Portalo off-line" beside it, `wysokosc` pixels high, on a
// transparent ground.
QPixmap LogoProgramu(int wysokosc = 56);
