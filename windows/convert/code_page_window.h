#pragma once
// TForm22: which code page a foreign file's Polish letters are in. Shows the
// file's name and folder, preselects the page the detector finds, and returns
// the page the user leaves selected. Created once, shown modally.
#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class TToolbarButton;

class TForm22 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);
    ~TForm22() override;

    static TForm22* instancja();

    // `KodowanieZnakow` 1..4 chosen, 0 when none; nullopt (and `blad`, the
    // system's text) when the file cannot be read: nothing is shown then.
    // `format`, a built-in format's number, says how the file's page is
    // found (a DBF table names it); 0 for a text file read with a template.
    std::optional<int> WybierzKodowanie(const QString& plik, QString* blad = nullptr, int format = 0);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QComboBox* std_pl = nullptr;
    TToolbarButton* SpeedButton1 = nullptr;
    TToolbarButton* BitBtn3 = nullptr;

public slots:
    // Esc presses "&Dalej   ".
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BitBtn3Click();
    void SpeedButton1Click() { }

    int m_tag = 0;
};
