#pragma once
// TForm11: the splash shown while the program makes its windows. Its gauge
// advances once before each window; it closes itself after three seconds,
// and it can be dragged by its logo panel.
#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

class TForm11 : public QWidget
{
    Q_OBJECT
public:
    // Reads the switch "KOLOR" from `parametry` (the command line without
    // the program's name).
    explicit TForm11(const QStringList& parametry, QWidget* parent = nullptr);
    ~TForm11() override;

    void FormCreate(const QStringList& parametry);
    void Timer1Timer();
    // One step of the gauge (of ten).
    void Krok();
    // Processes events until the splash has been drawn on screen once (at
    // most `ms` milliseconds), so that work done next is done under it.
    void CzekajNaNarysowanie(int ms);

    QWidget* Panel1 = nullptr; // logo panel
    QLabel* Image1 = nullptr;
    QLabel* Aplikacja = nullptr;
    QLabel* Wersja = nullptr;
    QLabel* Autor = nullptr;
    QLabel* Komentarz = nullptr;
    QLabel* Kontakt = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QTimer* Timer1 = nullptr;

signals:
    // Once, after the first drawing has gone to the screen.
    void Narysowana();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_narysowana = false;
};
