#pragma once
// TForm18: what a conversion produced. The summary on top, the conversion
// report below, and buttons that open the output file or the tax-office
// file in the preview. Created once; the paths hold only while it is shown.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QPlainTextEdit;
class QSplitter;
class TToolbarButton;

class TForm18 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);
    ~TForm18() override;

    // The one window, created on first use when start-up has not made it.
    static TForm18* instancja();

    // Shows the result modally: `podsumowanie` (Windows-1250 lines) on top,
    // the report file (Windows-1250) below. Either path may be empty; its
    // button is then hidden. Returns the modal result (msg::Ok or msg::Cancel).
    int Pokaz(const QString& plikWynikowy, const QString& plikUS, const std::vector<std::string>& podsumowanie,
              const QString& plikRaportu);

    // A report longer than this shows its beginning and where the whole is.
    static constexpr qint64 kPokazRaportu = 4 * 1024 * 1024;
    void ustawLimitRaportu(qint64 bajty) { m_limitRaportu = bajty; }

    const QString& plikWynikowy() const { return PlikWynikowy; }
    const QString& plikUS() const { return PlikUS; }

    // The size the shown texts ask for: their longest line and the summary
    // whole, never below 640 x 480.
    QSize sizeHint() const override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ToolbarButton2Click();
    void ToolbarButton3Click();
    void obejrzyj(const QString& plik);

    QPlainTextEdit* Memo2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TToolbarButton* ToolbarButton1 = nullptr;
    TToolbarButton* ToolbarButton2 = nullptr;
    TToolbarButton* ToolbarButton3 = nullptr;

    QString PlikWynikowy;
    QString PlikUS;
    QSize m_rozmiar{640, 480};
    qint64 m_limitRaportu = kPokazRaportu;
};
