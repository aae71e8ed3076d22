#pragma once
// TForm7, the change-password window. Ends with 1 when the new password is
// stored and in force (the main window then says "Hasło zostało zmienione"),
// with 2 otherwise; a password that could not be stored has been reported
// here and the old one stays in force.
#include <QDialog>

class QLabel;
class QLineEdit;
class TToolbarButton;

class TForm7 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    // The rule that enables "&Potwierdź".
    bool PolaPoprawne() const;

    QLabel* Image1 = nullptr; // logo, given by the main window
    QLineEdit* Edit1 = nullptr; // old password
    QLineEdit* Edit2 = nullptr; // new password
    QLineEdit* Edit3 = nullptr; // new password again
    TToolbarButton* Potwierdz = nullptr; // the default button: Enter
    TToolbarButton* Anuluj = nullptr; // the cancel button: Escape

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EditChange();
    void PotwierdzClick();
};
