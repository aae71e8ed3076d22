#pragma once
// Every modal window opens centred on the main window, whoever opens it
// (our own windows, message boxes, Qt's file and print dialogs).
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

class CentrowanieOkien : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application for modal windows shown over `glowne`.
    explicit CentrowanieOkien(QWidget* glowne);
    ~CentrowanieOkien() override;

    // Moves `okno` so that its centre is the centre of `wzgledem`.
    static void wycentruj(QWidget* okno, const QWidget* wzgledem);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* m_glowne;
    QPointer<QWidget> m_pokazywane; // the modal window shown last
    QElapsedTimer m_odPokazania;
};
