#pragma once
// TForm8, the login window, and the login of the first showing; also the
// restoring of the default password asked for by the "HASLO0" switch.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class TToolbarButton;

class TForm8 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

    // How the last showing ended: 1 after "&Potwierdź" or Enter (the typed
    // text is then in app().HasloLogowania), 2 after "Anuluj " (the user was
    // told "Rezygnacja z zalogowania"), anything else for another closing.
    bool Anulowano() const { return m_anulowano; }

    // Opens a documentation file; tests replace it. True when it opened.
    using Otwieracz = std::function<bool(const QString& plik)>;
    static void UstawOtwieraczDlaTestow(Otwieracz o);

    QLabel* Image1 = nullptr; // logo, given by the main window
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TToolbarButton* Potwierdz = nullptr; // the default button: Enter
    TToolbarButton* Anuluj = nullptr; // the cancel button: Escape
    TToolbarButton* Pomoc = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PotwierdzClick();
    void AnulujClick();
    void PomocClick();

    bool m_anulowano = false;
};

// A password field: "*" for every character, at most 12 of them, and only
// characters the program's code page holds (others could not be compared).
void UstawPoleHasla(QLineEdit* pole);

// Gives `cel` the look of the main window's logo (its picture, or its text in
// its font); the program's logo while there is no main window.
void KopiujLogo(QLabel* cel);

// The login loop of the first showing: shows the login window (forms().Form8,
// or one of its own) until the typed password is right, at most three
// times, with the error boxes between. False when the program must end
// (three failures, or the user gave up); the caller then closes the main window.
bool ZalogujUzytkownika(QWidget* parent);

// The "HASLO0" switch: asks "Ustawić hasło domyślne?" and on Yes stores the
// default password and puts it in force. When it cannot be stored the user
// is told and the password in force stays as it was. True when it was set.
bool UstawHasloDomyslne(QWidget* parent);
