#pragma once
// TForm5, "O programie...": the product and its version, the documentation
// buttons, a link to the bank's page, and a system-information panel that
// releasing the mouse on the product icon shows.
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTimer;
class TToolbarButton;

inline constexpr const char* kNazwaProduktu = "Portalo off-line";
inline constexpr const char* kWersjaProduktu = "2.37 (2015-03-16) ";

class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // Shows the window modally at the centre of the main window, or of the
    // screen once NaSrodkuEkranu is set.
    int Pokaz();
    void NaSrodkuEkranu() { m_naSrodkuEkranu = true; }

    void FormShow();
    void Image1MouseUp(); // the system information
    void HTMLClick();
    void PDFClick();
    void Label7Click(); // the bank's product page
    void PanelInfoClick();
    void WyjdzClick();
    bool mruga() const;

    QWidget* Panel1 = nullptr; // logo panel: drags the window
    QLabel* Logo = nullptr;
    QWidget* Panel2 = nullptr; // the texts, centred
    QLabel* Image1 = nullptr; // product icon
    QLabel* Nazwa = nullptr;
    QLabel* Nazwa2 = nullptr;
    QLabel* Wersja = nullptr;
    QLabel* Autor = nullptr;
    QLabel* Dystrybutor = nullptr;
    QLabel* Label7 = nullptr;
    TToolbarButton* HTML = nullptr;
    TToolbarButton* PDF = nullptr;
    TToolbarButton* Wyjdz = nullptr; // the cancel button: Escape
    QWidget* PanelInfo = nullptr;
    QLabel* ImageInfo = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // Tests: the shell's "open" and the two measurements.
    static void otwieranieDlaTestow(std::function<void(const QUrl&)> otworz);
    static void pomiaryDlaTestow(std::function<double()> mhz, std::function<uint64_t()> pamiec);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mrugnij();
    // Places the window's centre on m_srodek.
    void wycentruj();

    QTimer* m_mruganie = nullptr;
    int m_krokMrugania = 0;
    bool m_naSrodkuEkranu = false;
    std::optional<QPoint> m_srodek; // where the window's centre belongs while shown
    bool m_przesuwam = false;
};

// Opens a file or page as the shell's "open" verb does (tests catch it).
void OtworzWPowloce(const QUrl& adres);
