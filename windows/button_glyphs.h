#pragma once
// The pictures on the program's flat buttons, drawn here instead of shipped
// as files. Every strip has one background colour, read from its
// bottom-left pixel as the see-through colour.
#include <QImage>

namespace obrazki {

// The main window's strip: light line pictures for a dark bar.
QImage dodaj();
QImage modyfikuj();
QImage usun();
QImage eksport();
QImage narzedzia();
QImage oProgramie();
QImage wyjscie();

// The main window's dock background: a fine dark-blue weave, the same in
// every row so the tiles line up wherever the dock stands.
QImage tloPaska();

// The report window's page buttons: two images each, the second the drawn
// disabled look in white and $808080.
enum class Strona { Pierwsza, Poprzednia, Nastepna, Ostatnia };
QImage strona(Strona ktora);

// Dialog buttons (conversion and update windows), on a light or a red face.
QImage dalej(); // a light arrow to the right, for the red "Dalej"
QImage ok(); // a green tick
QImage anuluj(); // a red cross
QImage pobierz(); // a globe with an arrow down: the update from the server

// Counterparties window.
QImage szukaj(); // a dark magnifying glass, for the grey "Szukaj"
QImage anulujJasny(); // a light cross, for the red "Anuluj"

// The main window's extended panel (and its search button: szukaj() above).
QImage znacznik(bool zaznaczony); // the grid's mark box, ticked or empty

// File chooser and conversion result window ("Anuluj" and "Zamknij" take
// the light cross above).
QImage lupa(); // a magnifying glass over a sheet: look at a file

} // namespace obrazki
