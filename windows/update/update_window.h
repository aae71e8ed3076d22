#pragma once
// TForm15: the update window. It reads the update file from removable media
// or, in variant KVD, downloads it from the bank's server, unpacks and checks
// the new version beside the program, starts the restart script and ends the
// program with code 9. A failed update says why and changes nothing.
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTextEdit;
class TToolbarButton;

namespace upd {
class Pobieranie;
}

// Path of the compressed update file of the last attempt.
extern QString PlikAktualizacji;

class TForm15 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);
    ~TForm15() override;

    // The one window, created on first use when start-up has not made it.
    static TForm15* instancja();

    // How the update is downloaded; the default is the HTTP client.
    using FabrykaPobierania = std::function<std::unique_ptr<upd::Pobieranie>()>;
    static void setPobieranie(FabrykaPobierania f);
    // Tests: what ends the program (default: leave the event loops with the code).
    static void setZakonczenieForTests(std::function<void(int)> f);

public slots:
    // Closing the window is Anuluj's cancel (2); during the download it
    // stops the download first.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn2Click();
    void DecompressProgress(qint64 pozycja, qint64 rozmiar);
    // Writes and starts the script, then ends the program; false when the
    // script could not be started (the program goes on).
    void Uruchom(bool kvd);

    QWidget* Panel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    TToolbarButton* BitBtn1 = nullptr;
    TToolbarButton* BitBtn3 = nullptr;
    TToolbarButton* BitBtn2 = nullptr;
    // The download running now; Anuluj and Escape stop it.
    upd::Pobieranie* m_pobieranie = nullptr;
};
