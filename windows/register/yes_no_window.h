#pragma once
// TForm3: the shared yes/no question window ("Potwierdzenie"). "&Tak" (the
// default button) ends it with 6; "&Nie" (the cancel button, so Escape
// clicks it) and the frame's close button with 7. Its creation
// at start also loads the settings file and the stored password (FormCreate).
#include "widgets/toolbar_button.h"

#include <QDialog>
#include <string>

class QLabel;

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    // The question the window holds until a caller sets another.
    static constexpr const char* kPytanieDomyslne = "Czy chcesz usun\xB9\xE6 aktualn\xB9 pozycj\xEA?";

    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Start-up, run once by the program block right after creating this
    // window (the settings window must exist): loads wirgo.ini into the
    // settings window, then the stored password.
    void FormCreate();

    // The question text (Windows-1250).
    void UstawPytanie(const std::string& pytanie);
    std::string Pytanie() const;

    // Sets the question, places the window at the centre of `srodek` (the
    // main window when null, the screen when there is none) and shows it
    // modally. Returns 6 (Yes) or 7 (No).
    int Zapytaj(const std::string& pytanie = kPytanieDomyslne, QWidget* srodek = nullptr);

    QLabel* Label1 = nullptr;
    TToolbarButton* Tak = nullptr;
    TToolbarButton* Nie = nullptr;

public slots:
    void reject() override;

private:
    std::string m_pytanie;
};
