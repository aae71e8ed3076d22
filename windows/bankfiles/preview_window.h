#pragma once
// TForm20: the file preview. Shows the report of a bank file (the verified
// QVTX report, or the line for a file it cannot read as one) beside the
// file's text, non-modally, and lets the user search the report, print the
// shown tab and save the report as "<name>_raport.txt". It closes as soon as
// another window of the program becomes active.
#include "bankfiles/verifier.h"

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class TToolbarButton;

class TForm20 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);
    ~TForm20() override;

    // The one preview, created on first use when start-up has not made it.
    static TForm20* instancja();

    // Reads the file, fills both tabs and shows the window (not modally).
    // False when the file cannot be opened: the error box is shown instead
    // and the window stays as it was.
    bool PodgladPliku(const QString& plik);

    // The file shown: name without folder, and the report as made.
    const QString& nazwaPliku() const { return m_nazwa; }
    const RaportPliku& raport() const { return m_raport; }

    // Handlers of the buttons.
    void BitBtn1Click(); // "Znajdź"
    void BitBtn2Click(); // "&Zamknij "
    void BitBtn3Click(); // "Drukuj"
    void BitBtn4Click(); // "Zapisz raport do archiwum..."

    // Tests: answer the save dialog (given the name offered; empty cancels)
    // and print to a PDF file instead of asking for a printer.
    static void dialogZapisuDlaTestow(std::function<QString(const QString& proponowana)> odpowiedz);
    static void drukujDoPlikuDlaTestow(const QString& plikPdf);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormResize();
    void FormDeactivate();

    QWidget* Panel1 = nullptr;
    TToolbarButton* BitBtn2 = nullptr;
    TToolbarButton* BitBtn4 = nullptr;
    TToolbarButton* BitBtn3 = nullptr;
    QWidget* Panel3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TToolbarButton* BitBtn1 = nullptr;
    QCheckBox* WholeWordsOnly = nullptr;
    QCheckBox* MatchCase = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* Raport = nullptr;
    QWidget* Zawartosc = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QPlainTextEdit* RichEdit2 = nullptr;

    QString m_plik; // full name of the file shown
    QString m_nazwa; // its name without folder
    RaportPliku m_raport;
    int m_wlasneOkna = 0; // our own dialogs open: their activation is no leaving
};

// Shows a file in the preview; the entry for every caller. False when the
// file could not be opened (the error box has been shown).
bool PokazPodgladPliku(const QString& plik);
