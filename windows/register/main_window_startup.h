#pragma once
// What the main window's creation leaves for the program block: an exit
// code when a switch or a failure ends the program before any window shows.
#include <optional>

std::optional<int> KodZakonczeniaStartu();
// The tables opened at start; released by the program block after every
// window that uses them is gone.
void ZwolnijTabeleProgramu();
// Tests: forget what the last start-up left.
void ResetujStartDlaTestow();
