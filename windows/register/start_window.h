#pragma once
// TForm16: the start window offered after the login. It prepares orders
// (the main window as usual), or runs one task, signing a file or converting
// one with templates, after which the program ends. Its check box keeps
// the settings' "Pokaż menu po uruchomieniu".
#include <QDialog>

class QCheckBox;
class QLabel;
class TToolbarButton;

class TForm16 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);
    ~TForm16() override;

    void FormShow();
    void PrzygotujClick(); // "&PRZYGOTUJ PRZELEWY"
    void PodpiszClick(); // "PO&DPISZ PLIK (MD5)"
    void KonwertujClick(); // "&KONWERTUJ PLIK UŻYWAJĄC SZABLONÓW"
    void CheckBox1Click();

    QWidget* Panel1 = nullptr; // logo panel
    QLabel* Image1 = nullptr;
    TToolbarButton* Przygotuj = nullptr;
    TToolbarButton* Podpisz = nullptr;
    TToolbarButton* Konwertuj = nullptr;
    QCheckBox* CheckBox1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the task flag, ends the window with 1 and runs the main window's
    // menu item of that name.
    void zadanie(const char* pozycjaMenu);
};
