/*
 * Asks which code page a file's Polish letters use. WybierzKodowanie first has the detector read
 * the file, then fills in the name and folder, preselects the detected page and runs the window
 * modally. It returns the selected list position plus one. The window lives once in forms() and is
 * reused, so every call resets the choice left by the previous one. Escape, the button and the
 * window manager's close all end the modal run, but only the first two record the list's
 * selection.
 */
#include "windows/convert/code_page_window.h"

#include "convert/builtin_input.h"
#include "core/brumo_tools.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/button_glyphs.h"
#include "windows/dialog_button.h"
#include "windows/forms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Only the title hint is added to CustomizeWindowHint, so the title bar drops the default window
// buttons.
TForm22::TForm22(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Wybór standardu polskich znaków"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);

    std_pl = new QComboBox(this);
    std_pl->setObjectName(QStringLiteral("std_pl"));
    // The order is the page number less one: index 0 is page 1, index 3 is page 4 (UTF-8).
    std_pl->addItems({QStringLiteral("ISO-8859-2 (ISO Latin-2, PN-93 T-42118)"),
                      QStringLiteral("Windows-1250 (CP-1250, Windows CE)"),
                      QStringLiteral("CP-852 (DOS Latin II, IBM Latin II)"), QStringLiteral("UTF-8")});
    // Only a hint to read: a flat button that shows the panel through it.
    SpeedButton1 = new TToolbarButton(QStringLiteral("?"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setOpaque(false);
    SpeedButton1->setFixedSize(23, 22);
    SpeedButton1->setToolTip(QStringLiteral("Wybór strony kodowej importowanego pliku nie jest wymagany, \n"
                                            "jednakże wskazany w celu uniknięcia problemów \n"
                                            "z wyświetlaniem polskich liter diakrytycznych \n"
                                            "(dotyczy m.in. plików w stronie kodowej CP1250 / Windows 1250). "));
    connect(SpeedButton1, &TToolbarButton::clicked, this, &TForm22::SpeedButton1Click);

    BitBtn3 = PrzyciskDialogu(this, "BitBtn3", QStringLiteral("&Dalej   "), KolorPrzycisku::Czerwony);
    ObrazekPoPrawej(BitBtn3, obrazki::dalej());
    // Escape presses it too: the dialog has no way back, only on.
    BitBtn3->setCancel(true);
    // The window's result is set by the button itself; WybierzKodowanie ignores exec()'s return
    // and reads m_tag instead.
    BitBtn3->setModalResult(1);
    connect(BitBtn3, &TToolbarButton::clicked, this, &TForm22::BitBtn3Click);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(new QLabel(QStringLiteral("Nazwa pliku wejściowego"), this));
    uklad->addWidget(Edit1);
    uklad->addWidget(new QLabel(QStringLiteral("Katalog pliku wejściowego"), this));
    uklad->addWidget(Edit2);
    auto* panel = new QGroupBox(this);
    auto* panelUklad = new QVBoxLayout(panel);
    panelUklad->addWidget(new QLabel(QStringLiteral("Wybierz standard polskich liter dla pliku wejściowego"), panel));
    auto* wiersz = new QHBoxLayout;
    wiersz->addWidget(std_pl, 1);
    wiersz->addWidget(SpeedButton1);
    panelUklad->addLayout(wiersz);
    uklad->addWidget(panel);
    auto* dol = new QHBoxLayout;
    dol->addStretch();
    dol->addWidget(BitBtn3);
    uklad->addLayout(dol);
    // Fixed size: the controls are laid out for exactly these pixels.
    setFixedSize(401, 219);

    // instancja() finds the window through this entry, so the constructor must register itself.
    forms().Form22 = this;
}

TForm22::~TForm22() = default;

TForm22* TForm22::instancja()
{
    // Created on first use without a parent; the constructor's registration is what the return
    // line reads.
    if (!forms().Form22)
        new TForm22;
    return forms().Form22;
}

// The result is the list's index plus one, set in BitBtn3Click during exec().
std::optional<int> TForm22::WybierzKodowanie(const QString& plik, QString* blad, int format)
{
    // Detection reads the file first: a read error stops before the window shows.
    const std::optional<int> strona = KodowanieWejscia(plik, format, blad);
    // On a read error the window is never touched, and blad keeps the detector's text for the
    // caller.
    if (!strona)
        return std::nullopt;
    const QFileInfo info(plik);
    Edit1->setText(info.fileName());
    Edit1->setCursorPosition(0);
    QString katalog = info.absolutePath();
    // A trailing slash marks the field as a folder, for example "C:/dane" becomes "C:/dane/".
    if (!katalog.endsWith(QLatin1Char('/')))
        katalog += QLatin1Char('/');
    Edit2->setText(katalog);
    Edit2->setCursorPosition(0);

    // Reset on every call, so a choice from an earlier file cannot carry over when the window
    // closes without the button.
    m_tag = 0;
    // The detector's page 1..4 maps to index 0..3, so 2 selects Windows-1250. Any other value
    // clears the selection (-1), and the button then gives back 0.
    std_pl->setCurrentIndex(*strona >= 1 && *strona <= 4 ? *strona - 1 : -1);
    std_pl->setFocus();
    wycentrujNaEkranie(this);
    exec();
    // Index 0..3 gives 1..4; no selection (-1) gives 0.
    return m_tag + 1;
}

void TForm22::BitBtn3Click()
{
    // -1 when the list has no selection.
    m_tag = std_pl->currentIndex();
}

void TForm22::reject()
{
    // Routed through the button, so Escape records the selection exactly as "Dalej" does, and the
    // dialog's own reject() is never reached.
    BitBtn3->click();
}

void TForm22::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: the choice stays unmade (tag 0).
    event->accept();
    // QDialog::done is called directly because this class's reject() would press the button and
    // record the selection.
    QDialog::done(QDialog::Rejected);
}
