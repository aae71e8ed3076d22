#pragma once
// The window shown while a file converts: how much of the input has been
// read, and "Anuluj", which stops the conversion so that nothing is written.
// The program has one thread: the converter calls postep() after every piece
// it reads, and the windows paint and take clicks then. While it is shown,
// no other window takes input.
#include "convert/line_reader.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class TToolbarButton;

class TPostepKonwersji : public QDialog
{
    Q_OBJECT
public:
    // Shown at once, over `rodzic`, with a busy cursor until it is destroyed.
    TPostepKonwersji(QWidget* rodzic, const QString& plik);
    ~TPostepKonwersji() override;

    // Shows the bytes read and lets the windows paint; false once "Anuluj"
    // was pressed.
    bool postep(qint64 przeczytane, qint64 rozmiar);
    PostepKonwersji funkcja();
    bool anulowano() const { return m_anulowano; }

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;
    TToolbarButton* BitBtn1 = nullptr; // Anuluj

public slots:
    // Escape and the title bar's close stop the conversion too.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_anulowano = false;
};
