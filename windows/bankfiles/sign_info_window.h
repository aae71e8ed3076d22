#pragma once
// TForm17: the information box after an MD5 signing. It shows the message
// and lets the user go straight on to the next file. Created once; the
// signing command reuses it.
#include <QDialog>

class QLabel;
class TToolbarButton;

class TForm17 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);
    ~TForm17() override;

    // The one box, created on first use when start-up has not made it.
    static TForm17* instancja();

    // Shows `tekst` (line breaks as "\n") centred on the screen, modally.
    // msg::Ok when the user wants to sign the next file, else msg::Cancel.
    int Pokaz(const QString& tekst);

    QString tekst() const;

public slots:
    void reject() override;

private:
    void ToolbarButton2Click();

    QLabel* StaticText1 = nullptr;
    TToolbarButton* ToolbarButton1 = nullptr; // "&Podpisz następny plik"
    TToolbarButton* ToolbarButton2 = nullptr; // "&Zamknij "
};
