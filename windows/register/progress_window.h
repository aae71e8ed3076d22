#pragma once
// TForm6: a progress note that stays on top, with "Anuluj" to close it.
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
