// The printer set-up by keyboard: it opens on the printer's present choice,
// Enter keeps what was picked, Escape leaves the printer as it was.
#include "windows/reports/printer_setup_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// A key pressed last in the copies box, with the QDialog result code it must produce.
struct Klawisz
{
    const char* nazwa;
    Qt::Key klawisz;
    int wynik;
};

void PrintTo(const Klawisz& k, std::ostream* os)
{
    *os << k.nazwa;
}

class UstawieniaDrukarkiKlawisze : public ::testing::TestWithParam<Klawisz>
{
};

// The dialog starts from a choice of Magazyn, A5, landscape and 3 copies, and is given two printer
// entries whose two strings are equal.
TEST_P(UstawieniaDrukarkiKlawisze, EnterZatwierdzaEscapeZostawia)
{
    UstawieniaDrukarki u;
    u.drukarka = QStringLiteral("Magazyn");
    u.papier = QPageSize::A5;
    u.orientacja = QPageLayout::Landscape;
    u.kopie = 3;
    PrinterSetupDialog d(
        u,
        {{QStringLiteral("Biuro"), QStringLiteral("Biuro")}, {QStringLiteral("Magazyn"), QStringLiteral("Magazyn")}});
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.Drukarka->currentText(), QStringLiteral("Magazyn"));
    EXPECT_TRUE(d.Drukarka->isEnabled());
    EXPECT_EQ(d.Papier->currentText(), QStringLiteral("A5 (148 × 210 mm)"));
    EXPECT_TRUE(d.Pozioma->isChecked());
    EXPECT_EQ(d.Kopie->value(), 3);

    d.Drukarka->setFocus();
    // Up moves from Magazyn to the entry before it, Biuro.
    QTest::keyClick(d.Drukarka, Qt::Key_Up);
    d.Kopie->setFocus();
    // Selecting all first makes "7" replace the 3 instead of being appended to it.
    d.Kopie->selectAll();
    QTest::keyClicks(d.Kopie, QStringLiteral("7"));
    QTest::keyClick(d.Kopie, GetParam().klawisz);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), GetParam().wynik);
    // Both keys expect the edited values back from wynik(), Biuro with 7 copies. Only result()
    // tells the caller whether to apply them, so Escape's leaving the printer as it was rests on
    // the caller checking result().
    const UstawieniaDrukarki w = d.wynik();
    EXPECT_EQ(w.drukarka, QStringLiteral("Biuro"));
    EXPECT_EQ(w.papier, QPageSize::A5);
    EXPECT_EQ(w.orientacja, QPageLayout::Landscape);
    EXPECT_EQ(w.kopie, 7);
}

INSTANTIATE_TEST_SUITE_P(Klawisze, UstawieniaDrukarkiKlawisze,
                         ::testing::Values(Klawisz{"Enter", Qt::Key_Return, QDialog::Accepted},
                                           Klawisz{"Escape", Qt::Key_Escape, QDialog::Rejected}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

} // namespace
