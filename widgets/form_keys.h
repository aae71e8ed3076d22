#pragma once
// The keys a window answers when its focused control leaves them: Enter
// clicks the window's default flat button, Escape its cancel button, and a
// plain letter the button it underlines. A dialog with flat buttons closes
// on Escape only through a cancel button, never by itself.
class QWidget;

// Installs the key handling on the window once; later calls do nothing.
void InstallFormKeys(QWidget* form);
