#pragma once
// The template window's built-in entries run the built-in converter: the
// window's payer, separator and file type go in, the code page is asked
// with the code-page window, the report is saved beside the input and the
// result window shows what was written.
#include <QString>

class QWidget;

// `format` 1..7, `wyjscie` the proposed output name (folder and base name).
void KonwersjaWbudowana(QWidget* okno, int format, const QString& wejscie, const QString& wyjscie);

// Plugs KonwersjaWbudowana into the template window; called once at start.
void PodlaczKonwersjeWbudowana();
