#pragma once
// The application object: one place that shows what no handler caught, so
// an exception never crosses Qt's event dispatch and the program goes on.
#include <QApplication>

class QTranslator;

// Loads Qt's Polish translation (file and print dialogs, standard buttons);
// null when it is not installed. The application owns it.
QTranslator* WczytajTlumaczenieQt(QCoreApplication& app);

// Shows the exception being handled, one that nothing else caught: a
// table's failure in Polish, our own texts as they are. Only inside a catch.
void PokazNieobsluzonyBlad();

class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // How long a hint stays on screen, for widgets that set none themselves.
    void setHintHidePause(int ms) { m_hintHidePause = ms; }

private:
    int m_hintHidePause = -1;
};
