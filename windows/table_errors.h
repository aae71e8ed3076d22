#pragma once
// A failed operation on a table as a message box tells it: what did not
// happen, then why, in Polish ("Nie usunięto pozycji: tabela jest używana
// przez inny program."), never the table layer's English text alone. A
// failed write is rolled back by the layer, so nothing is left half done.
#include <QString>
#include <exception>

class QWidget;

namespace db {
class Table;
}

// `coSieNieStalo` is UTF-8, e.g. "Nie zapisano pozycji".
QString TekstBleduTabeli(const char* coSieNieStalo, const std::exception& e);
void BladTabeli(QWidget* okno, const char* coSieNieStalo, const std::exception& e);

// What did not happen when an operation that first saves the row being
// edited (moving, sorting, searching, adding) failed: a row still being
// edited afterwards is one whose save failed; otherwise `inaczej`.
const char* CoSieNieStalo(const db::Table& t, const char* inaczej);
