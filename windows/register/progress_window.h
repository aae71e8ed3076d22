#pragma once
// TForm6: a progress note that stays on top, with "Anuluj" to close it.
#include "core/upgrades.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class TToolbarButton;

class TForm6 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    QLabel* StaticText1 = nullptr;
    TToolbarButton* Anuluj = nullptr;
};

// The window over `nad` while a long task of the start runs: the text and
// the rows done so far. Shown only once there is more to do; "Anuluj" or
// closing it asks the task to stop.
class PostepWOknie
{
public:
    PostepWOknie(TForm6* okno, QWidget* nad, QString tekst);
    ~PostepWOknie();
    PostepWOknie(const PostepWOknie&) = delete;
    PostepWOknie& operator=(const PostepWOknie&) = delete;
    PostepPrzenoszenia funkcja();

private:
    bool pokaz(int zrobione, int wszystkie);

    QPointer<TForm6> m_okno;
    QPointer<QWidget> m_nad;
    QString m_tekst;
    QString m_tekstOkna;
    bool m_pokazane = false;
};
