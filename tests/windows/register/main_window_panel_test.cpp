// The main window's extended panel: its flat buttons, their look, and each
// one clicked with the mouse as a user would, read back from the grid.
#include "widgets/toolbar_button.h"
#include "windows/cut_text.h"
#include "windows/register/main_window_fixture.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

using namespace mwtest;

namespace {

constexpr int kZapis = 0;
constexpr int kNazwa = 1;
constexpr int kRachunek = 2;
constexpr int kKwota = 3;
constexpr int kTytul = 4;
constexpr int kNrR = 10;

class Panel : public MainWindow
{
protected:
    explicit Panel(bool kvd = false)
        : MainWindow(300, kvd)
    {
        // One click opens the extended panel, so every test starts with the panel shown;
        // ToggleButtonShowsWhichWayItGoes clicks it again to close it.
        kliknij("WiecejBtn");
    }
    // What the grid shows in a cell.
    QString pokazuje(int row, int column) { return siatka()->model()->index(row, column).data().toString(); }
    // Only Qt::Checked counts as ticked; a partly checked or empty check state reads as not
    // ticked.
    bool zaznaczony(int row)
    {
        return siatka()->model()->index(row, kZapis).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
};

// Same panel, but the window is built with app().OpcjaKVD set, as the cost account and payee
// account buttons are looked for only in these tests.
class KvdPanel : public Panel
{
protected:
    KvdPanel()
        : Panel(true)
    {
    }
};

// The expected look of one panel button, checked property by property against its TToolbarButton.
struct Wyglad
{
    const char* nazwa;
    const char* podpis; // UTF-8
    int szerokosc; // 0: as wide as the caption asks
    bool obrazek;
};

// The navigation button PierwszaBtn is the reference: its size and its pixel near the bottom left
// corner must be matched by every panel button.
TEST_F(KvdPanel, EveryPanelButtonIsAFlatButtonLikeTheNavigationButtons)
{
    const Wyglad przyciski[] = {
        {"WiecejBtn", "<<", 0, false},
        {"PokazWszystkieBtn", "Pokaż wszystkie pozycje", 0, false},
        {"SzukajBtn", "", 25, true},
        {"OdznaczBtn", "", 25, true},
        {"ZaznaczBtn", "", 25, true},
        {"KwotaBtn", "0,00 zł", 0, false},
        {"UstawBtn", "Ustaw", 0, false},
        {"KontoKosztowBtn", "Ustaw konto kosztów:", 0, false},
        {"RachunekOdbiorcyBtn", "Ustaw rachunek odbiorcy:", 0, false},
    };
    auto* nawigacja = c<TToolbarButton>("PierwszaBtn");
    ASSERT_EQ(nawigacja->size(), QSize(25, 22));
    // Pixel (1, 20) lies on the lower edge of a 22 pixel high button, so equal pixels mean the
    // same face and border drawing, not only the same colour property.
    const QRgb lico = nawigacja->grab().toImage().pixel(1, 20);
    for (const Wyglad& w : przyciski) {
        SCOPED_TRACE(w.nazwa);
        auto* b = c<TToolbarButton>(w.nazwa);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->text(), QString::fromUtf8(w.podpis));
        EXPECT_EQ(b->color(), WinColor(clBtnFace));
        EXPECT_TRUE(b->flat());
        EXPECT_TRUE(b->opaque());
        EXPECT_EQ(b->height(), 22);
        if (w.szerokosc) {
            EXPECT_EQ(b->width(), w.szerokosc);
        } else {
            // The caption with a little air, not the width of the row.
            const int tekst = QFontMetrics(b->font()).horizontalAdvance(b->text());
            EXPECT_GE(b->width(), tekst + 8);
            EXPECT_LE(b->width(), tekst + 24);
        }
        // A glyph must be set exactly on the image buttons, those with an empty caption.
        EXPECT_EQ(b->glyph().isNull(), !w.obrazek);
        EXPECT_EQ(b->font(), okno->font());
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), okno->palette().color(QPalette::ButtonText));
        EXPECT_EQ(b->grab().toImage().pixel(1, 20), lico);
    }
    // Besides the panel, no standard push button, tool button or button box may appear anywhere in
    // the window.
    EXPECT_TRUE(okno->findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(okno->findChildren<QToolButton*>().isEmpty());
    EXPECT_TRUE(okno->findChildren<QDialogButtonBox*>().isEmpty());
}

TEST_F(KvdPanel, NoTextIsCutCollapsedExpandedOrWithTheKvdRows)
{
    // ucieteTeksty is called a second time only to print the cut texts when the check fails.
    EXPECT_TRUE(wintest::ucieteTeksty(okno.get()).isEmpty())
        << wintest::ucieteTeksty(okno.get()).join(QLatin1Char('\n')).toStdString();
    kliknij("WiecejBtn");
    // After the second click the panel must stand at 38 pixels before the check is repeated in
    // this state.
    ASSERT_EQ(c("PanelRozszerzony")->height(), 38);
    EXPECT_TRUE(wintest::ucieteTeksty(okno.get()).isEmpty())
        << wintest::ucieteTeksty(okno.get()).join(QLatin1Char('\n')).toStdString();
}

TEST_F(Panel, NoTextIsCutInTheOrdinaryPanel)
{
    EXPECT_TRUE(wintest::ucieteTeksty(okno.get()).isEmpty())
        << wintest::ucieteTeksty(okno.get()).join(QLatin1Char('\n')).toStdString();
}

TEST_F(Panel, TheButtonsSitInsideTheirRowsAndThePanel)
{
    QWidget* panel = c("PanelRozszerzony");
    for (const char* nazwa :
         {"WiecejBtn", "PokazWszystkieBtn", "SzukajBtn", "OdznaczBtn", "ZaznaczBtn", "KwotaBtn", "UstawBtn"}) {
        QWidget* b = c(nazwa);
        // The button's rectangle is mapped into panel coordinates, since the buttons sit in nested
        // row widgets; the next check compares it with its direct parent as well.
        const QRect r(b->mapTo(panel, QPoint(0, 0)), b->size());
        EXPECT_TRUE(panel->rect().contains(r)) << nazwa;
        EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << nazwa;
    }
}

TEST_F(Panel, MarkButtonsShowTheirMarksInTheGridAndLeaveItTheFocus)
{
    kliknij("ZaznaczBtn");
    // Order i of the set is complete unless a multiple of 10 or 13.
    for (int row : {0, 1, 9, 12, 20}) {
        // mid(8) skips "Faktura " to reach the number, e.g. "Faktura 13" gives 13, a multiple of
        // 13, so that row must stay unticked.
        const int i = pokazuje(row, kTytul).mid(8).toInt(); // "Faktura i"
        ASSERT_GT(i, 0);
        EXPECT_EQ(zaznaczony(row), i % 10 != 0 && i % 13 != 0) << i;
    }
    EXPECT_TRUE(siatka()->hasFocus()) << "a flat button takes no focus";
    kliknij("OdznaczBtn");
    for (int row = 0; row < 30; ++row)
        EXPECT_FALSE(zaznaczony(row)) << row;
    // After the click the button must be drawn up again, not left pressed.
    EXPECT_EQ(c<TToolbarButton>("OdznaczBtn")->drawState(), bdsUp);
}

TEST_F(Panel, SearchButtonGoesToTheFoundRowAndColumn)
{
    // The click makes the payee account column current, so the check on kNazwa below shows that
    // the search moves the column as well as the row.
    kliknij(0, 2);
    QComboBox* combo = c<QComboBox>("SzukajCombo");
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("kowal"));
    kliknij("SzukajBtn");
    const QModelIndex i = siatka()->currentIndex();
    EXPECT_EQ(i.column(), kNazwa);
    EXPECT_EQ(pokazuje(i.row(), kNazwa), QStringLiteral("KOWALSKI JAN"));
    // The search text is kept as the first item of the combo's list.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("kowal"));
    EXPECT_TRUE(komunikaty().empty());
}

TEST_F(Panel, ShowAllButtonBringsEveryRowBackIntoTheGrid)
{
    wybierzWCombo("RachunekCombo", 1);
    // Account item 1 filters the grid down to 100 of the 300 rows.
    ASSERT_EQ(siatka()->model()->rowCount(), 100);
    kliknij("PokazWszystkieBtn");
    EXPECT_EQ(siatka()->model()->rowCount(), 300);
    EXPECT_EQ(licznik(), QStringLiteral("Liczba pozycji : 300"));
    // Showing every row also clears the account choice, leaving no item selected.
    EXPECT_EQ(c<QComboBox>("RachunekCombo")->currentIndex(), -1);
}

TEST_F(Panel, AmountButtonClearsTheAmountsTheGridShowsAndComesBackUp)
{
    const QString przed = pokazuje(0, kKwota);
    ASSERT_FALSE(przed.startsWith(QStringLiteral("0,00")));
    kliknij("KwotaBtn"); // Yes
    // Exactly one question must be shown before the amounts change; komunikaty() lists each box
    // text in the order shown.
    ASSERT_EQ(komunikaty().size(), 1u);
    EXPECT_EQ(komunikaty()[0], QStringLiteral("Czy na pewno chcesz wyzerować kwoty?"));
    for (int row : {0, 1, 150, 299})
        EXPECT_TRUE(pokazuje(row, kKwota).startsWith(QStringLiteral("0,00"))) << pokazuje(row, kKwota).toStdString();
    // The question came while the button was held: it is not left drawn pressed.
    EXPECT_EQ(c<TToolbarButton>("KwotaBtn")->drawState(), bdsUp);
}

TEST_F(Panel, AmountTypedAfterAShiftPressShowsInTheGrid)
{
    // Shift+click opens the amount editor over the button instead of clearing the amounts.
    QTest::mouseClick(c("KwotaBtn"), Qt::LeftButton, Qt::ShiftModifier);
    QLineEdit* e = c<QLineEdit>("KwotaEdit");
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->geometry(), c("KwotaBtn")->geometry()); // over the button
    QTest::keyClicks(e, QStringLiteral("12,5"));
    QTest::keyClick(e, Qt::Key_Return);
    // The question repeats the amount as typed ("12,5"), while the grid shows it formatted
    // ("12,50").
    EXPECT_EQ(komunikaty(), std::vector<QString>{QStringLiteral("Czy na pewno chcesz ustawić kwoty na 12,5 zł ?")});
    EXPECT_TRUE(pokazuje(7, kKwota).startsWith(QStringLiteral("12,50"))) << pokazuje(7, kKwota).toStdString();
    EXPECT_FALSE(e->isVisible());
}

TEST_F(Panel, SetButtonWritesTheTitleOrTheReferenceShownInTheGrid)
{
    QTest::keyClicks(c<QComboBox>("TekstCombo")->lineEdit(), QStringLiteral("Czynsz za marzec"));
    kliknij("UstawBtn");
    for (int row : {0, 100, 299})
        EXPECT_EQ(pokazuje(row, kTytul), QStringLiteral("Czynsz za marzec")) << row;
    EXPECT_TRUE(komunikaty().empty());

    // With the field switched, the same button writes column 7 and leaves the title column as set
    // before.
    wybierzWCombo("PoleCombo", 1); // Referencje
    QTest::keyClicks(c<QComboBox>("TekstCombo")->lineEdit(), QStringLiteral("REF-7"));
    kliknij("UstawBtn");
    EXPECT_EQ(pokazuje(5, 7), QStringLiteral("REF-7"));
    EXPECT_EQ(pokazuje(5, kTytul), QStringLiteral("Czynsz za marzec"));
}

TEST_F(KvdPanel, CostAccountAndOwnAccountButtonsChangeWhatTheGridShows)
{
    wybierzWCombo("SortCombo", 2); // by payee account: the old-form ones come first
    ASSERT_TRUE(pokazuje(0, kRachunek).startsWith(QStringLiteral("12345678-")));
    QTest::keyClicks(c<QComboBox>("KontoKosztowCombo")->lineEdit(), QStringLiteral("1234-5678"));
    kliknij("KontoKosztowBtn");
    // Sorted again after the change, so row 0 is again the first old-form account and shows the
    // cost account added to its "12345678-" prefix.
    wybierzWCombo("SortCombo", 2);
    EXPECT_EQ(pokazuje(0, kRachunek), QStringLiteral("12345678-1234-5678"));

    // Item 2 of the combo stands for account key 3, which every row then shows in kNrR.
    wybierzWCombo("RachunekOdbiorcyCombo", 2);
    kliknij("RachunekOdbiorcyBtn");
    for (int row : {0, 1, 2, 299})
        EXPECT_EQ(pokazuje(row, kNrR), QStringLiteral("3")) << row;
}

TEST_F(Panel, ToggleButtonShowsWhichWayItGoes)
{
    auto* wiecej = c<TToolbarButton>("WiecejBtn");
    EXPECT_EQ(wiecej->text(), QStringLiteral("<<"));
    EXPECT_EQ(wiecej->toolTip(), QStringLiteral("Mniej..."));
    kliknij("WiecejBtn");
    EXPECT_EQ(wiecej->text(), QStringLiteral(">>"));
    EXPECT_EQ(wiecej->toolTip(), QStringLiteral("Więcej..."));
    // The second click closes the panel, so its row buttons are hidden.
    EXPECT_FALSE(c("UstawBtn")->isVisible());
    // At the panel's right edge.
    QWidget* panel = c("PanelRozszerzony");
    // The right end of the toggle button must lie within 4 pixels of the panel's right edge.
    EXPECT_GE(wiecej->mapTo(panel, QPoint(wiecej->width(), 0)).x(), panel->width() - 4);
}

} // namespace

namespace {

// Each row's controls side by side, none over another, all inside the row.
QStringList nachodzace(QWidget* wiersz)
{
    // Visible direct children are sorted by x, then each is checked against its right neighbour,
    // the row's rectangle and its minimum width.
    QList<QWidget*> w;
    for (QWidget* d : wiersz->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible())
            w << d;
    std::sort(w.begin(), w.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList out;
    for (int i = 0; i < w.size(); ++i) {
        const QRect r = w[i]->geometry();
        // QRect::right() is x + width - 1, so neighbours that just touch pass: a control at x 10,
        // 20 wide ends at 29; a neighbour at 30 passes, one at 29 is reported.
        if (i + 1 < w.size() && r.right() >= w[i + 1]->x())
            out << w[i]->objectName() + QStringLiteral(" over ") + w[i + 1]->objectName();
        if (!wiersz->rect().contains(r))
            out << w[i]->objectName() + QStringLiteral(" outside ") + wiersz->objectName();
        // A minimum set on the control stands for its own hint, as in the layouts.
        const int minimum = w[i]->minimumWidth() > 0 ? w[i]->minimumWidth() : w[i]->minimumSizeHint().width();
        if (w[i]->width() < minimum)
            out << w[i]->objectName() + QStringLiteral(" squeezed");
    }
    return out;
}

TEST_F(KvdPanel, AtTheSmallestWindowSizeNoControlOfThePanelCoversAnother)
{
    // Resizing to the minimum size and processing the events lets the layouts settle before
    // anything is measured.
    okno->resize(okno->minimumSize());
    QApplication::processEvents();
    // 790 pixels is the width the whole check is made at.
    ASSERT_EQ(okno->width(), 790);
    for (const char* wiersz : {"Wiersz1", "Wiersz2", "Wiersz3", "Wiersz4"}) {
        const QStringList zle = nachodzace(c(wiersz));
        EXPECT_TRUE(zle.isEmpty()) << wiersz << ": " << zle.join(QStringLiteral(", ")).toStdString();
    }
    QWidget* panel = c("PanelRozszerzony");
    QWidget* wiecej = c("WiecejBtn");
    EXPECT_TRUE(panel->rect().contains(wiecej->geometry()));
    // The toggle button must sit to the right of the first row, not inside it.
    EXPECT_GT(wiecej->x(), c("Wiersz1")->geometry().right());
    EXPECT_TRUE(wintest::ucieteTeksty(okno.get()).isEmpty())
        << wintest::ucieteTeksty(okno.get()).join(QLatin1Char('\n')).toStdString();
}

} // namespace
