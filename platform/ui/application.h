#pragma once
// The application object: one place that shows what no handler caught, so
// an exception never crosses Qt's event dispatch and the program goes on.
#include <QApplication>

class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
