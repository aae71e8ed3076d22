#pragma once
// Qt's own texts, dates and numbers in Polish: the default locale, Qt's Polish
// translation, and the file dialogs' date and size columns (Qt formats those
// in the system's locale, which on most machines is not Polish). The
// program's own texts keep their fixed formatter.
class QApplication;
class QObject;

void UstawPolskiJezykQt(QApplication& app);

// Watches for file dialogs as they are shown; the application owns it.
QObject* PolskieOknaPlikow(QApplication& app);
