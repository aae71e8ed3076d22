#pragma once
// "Generuj &MD5 dla pliku...": signs files the user picks in the file
// chooser, one after another, showing each result in the information box.
#include "windows/bankfiles/file_chooser.h"

class QWidget;

// The chooser's set-up for signing.
UstawieniaWyboru UstawieniaPodpisu();

// The whole command. It runs until the chooser is cancelled or the
// information box is closed with "&Zamknij ". In the start-window task mode
// it then closes `parent`'s window (the main window), which ends the program.
void GenerujMD5DlaPliku(QWidget* parent);
