#pragma once
// "&Import z pliku": the credit lines of a QVTX file the user picks become
// orders, posted with the ordinary checks as serial work.
#include "windows/bankfiles/file_chooser.h"

#include <optional>

class QProgressBar;
class QWidget;
namespace db {
class Table;
}

// The chooser's set-up for the import.
UstawieniaWyboru UstawieniaImportu();

// The whole command on the orders table `bazad` (the main window's, with its
// before-post checks attached). `nrR` is the own account the rows get: the
// one chosen while the grid is filtered to it, else none. `pasek` (may be
// null) shows the progress and is hidden again at the end. Every row goes in
// one transaction: on any failure nothing is added and the reason is shown.
// A file that is no QVTX file imports nothing, without a message.
// Returns the number of rows stored.
int ImportZPliku(QWidget* parent, db::Table& bazad, std::optional<int> nrR, QProgressBar* pasek = nullptr);
