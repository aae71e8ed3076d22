#pragma once
// The installation the switch INSTALL (INSTALUJ, SETUP, with "/" or "-")
// runs: the two shortcut questions, the engine registration, and the
// question whether to start now.
#include <optional>

// The exit code when the program is to end (2: installed, not started now;
// 1: installed, but its tables cannot be opened), nothing when start-up
// goes on.
std::optional<int> Instalacja();
