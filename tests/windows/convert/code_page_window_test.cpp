// The code-page choice: the detected page preselected, the page the user
// leaves selected returned, and the file's name and folder shown.
#include "windows/convert/code_page_window.h"

#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/cut_text.h"
#include "windows/forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test ends by deleting the window held in forms().Form22, so a selection made in one test
// does not carry into the next.
class WyborKodowania : public ::testing::Test
{
protected:
    ~WyborKodowania() override { delete forms().Form22; }
    // Writes the raw bytes to a file in the temporary folder and returns its path. A failed open
    // is recorded, but the path is still returned.
    QString plik(const char* nazwa, const QByteArray& tresc)
    {
        const QString p = dir.filePath(QLatin1String(nazwa));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tresc);
        return p;
    }
    QTemporaryDir dir;
};

// In these rows the answer is the selected index plus one, so Windows-1250 at index 1 gives 2 and
// UTF-8 at index 3 gives 4. Dalej with nothing selected gives 0. A close event gives 1 even though
// index 1 was selected.
struct Przypadek
{
    const char* name;
    QByteArray tresc;
    int zaznaczony; // item preselected, -1 none
    std::function<void(QWidget*)> krok;
    int wynik;
};

// ą in Windows-1250 (B9) and ISO-8859-2 (B1); ó ł ż shared by both.
const Przypadek kPrzypadki[] = {
    {"TieAndDalejGivesNothing", QByteArray("\xF3\xB3\xBF\xE6\xEA\xF1 x"), -1,
     [](QWidget* w) { QTest::mouseClick(w->findChild<TToolbarButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton); },
     0},
    {"Win1250AndEscapeGivesItsPage",
     QByteArray("Zap\xB3"
                "ata za us\xB3ugi \xB9\x9C"),
     1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 2},
    {"AltDFromTheListGivesItsPage", QByteArray("\xB9\x9C"), 1,
     [](QWidget* w) {
         w->activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(w));
         // The key goes to the list, which has focus, yet Alt+D still reaches the "&Dalej"
         // accelerator and closes the window with the list's page.
         QTest::keyClick(w->findChild<QComboBox*>(QStringLiteral("std_pl")), Qt::Key_D, Qt::AltModifier);
     },
     2},
    // „Żółw” – Łęczna: Windows-1250's signs rule out ISO-8859-2, which
    // shares every letter here.
    {"Windows1250SignsPreselected", QByteArray("\x84\xAF\xF3\xB3w\x94 \x96 \xA3\xEA\x63zna"), 1,
     [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 2},
    // Hans Müller: valid UTF-8 with no Polish letter.
    {"Utf8WithoutPolishLettersPreselected", QByteArray("Hans M\xC3\xBCller"), 3,
     [](QWidget* w) { QTest::mouseClick(w->findChild<TToolbarButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton); },
     4},
    {"IsoPreselected", QByteArray("\xB1\xB6\xB1 \xB3"), 0,
     [](QWidget* w) { QTest::mouseClick(w->findChild<TToolbarButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton); },
     1},
    // The mark says UTF-8, where the letters after it alone say CP852
    // (UTF-8 "é" holds A9, CP852 "ę").
    {"MarkBeforeTextIsUtf8",
     QByteArray("\xEF\xBB\xBF"
                "caf\xC3\xA9"),
     3, [](QWidget* w) { QTest::mouseClick(w->findChild<TToolbarButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton); },
     4},
    {"UserPicksUtf8", QByteArray("abc"), -1,
     [](QWidget* w) {
         auto* lista = w->findChild<QComboBox*>(QStringLiteral("std_pl"));
         // End moves the list to its last item, UTF-8, without closing the window; Dalej then
         // returns 4.
         QTest::keyClick(lista, Qt::Key_End);
         EXPECT_TRUE(w->isVisible()); // choosing by keyboard does not close it
         QTest::mouseClick(w->findChild<TToolbarButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
     },
     4},
    {"ClosedByTheWindowManagerGivesIso", QByteArray("\xB9"), 1,
     [](QWidget* w) {
         // Sends a close event directly, as the window manager would, and does not call close().
         QCloseEvent e;
         QApplication::sendEvent(w, &e);
     },
     1},
};

class WyborKodowaniaP : public WyborKodowania, public ::testing::WithParamInterface<Przypadek>
{
};

TEST_P(WyborKodowaniaP, ReturnsThePageLeftSelected)
{
    const auto& c = GetParam();
    const QString p = plik("przelewy.txt", c.tresc);
    drv::Modalne modalne;
    int zaznaczony = -2;
    QString nazwa, katalog;
    // The preselected index and the two fields are read before krok, so they show what the window
    // set up and not what the step changed.
    modalne.dodaj([&](QWidget* w) {
        zaznaczony = w->findChild<QComboBox*>(QStringLiteral("std_pl"))->currentIndex();
        nazwa = w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        katalog = w->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Wybór standardu polskich znaków"));
        c.krok(w);
    });
    const auto wynik = TForm22::instancja()->WybierzKodowanie(p);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    EXPECT_EQ(zaznaczony, c.zaznaczony);
    ASSERT_TRUE(wynik.has_value());
    EXPECT_EQ(*wynik, c.wynik);
    EXPECT_EQ(nazwa, QStringLiteral("przelewy.txt"));
    // The folder is shown with a trailing separator, apart from the file's name.
    EXPECT_EQ(katalog, dir.path() + QStringLiteral("/"));
}

INSTANTIATE_TEST_SUITE_P(Strony, WyborKodowaniaP, ::testing::ValuesIn(kPrzypadki),
                         [](const auto& row) { return std::string(row.param.name); });

// No step is scripted: a file that cannot be read opens no window, returns an empty optional and
// fills the error text.
TEST_F(WyborKodowania, UnreadableFileShowsNothingAndSaysWhy)
{
    drv::Modalne modalne;
    QString blad;
    const auto wynik = TForm22::instancja()->WybierzKodowanie(dir.filePath(QStringLiteral("brak.txt")), &blad);
    EXPECT_FALSE(wynik.has_value());
    EXPECT_FALSE(blad.isEmpty());
    EXPECT_EQ(modalne.niespodziewane(), 0);
}

// The returned number follows this order, so reordering the items changes every answer.
TEST_F(WyborKodowania, ListHoldsTheFourPagesInOrder)
{
    auto* lista = TForm22::instancja()->std_pl;
    ASSERT_EQ(lista->count(), 4);
    EXPECT_EQ(lista->itemText(0), QStringLiteral("ISO-8859-2 (ISO Latin-2, PN-93 T-42118)"));
    EXPECT_EQ(lista->itemText(1), QStringLiteral("Windows-1250 (CP-1250, Windows CE)"));
    EXPECT_EQ(lista->itemText(2), QStringLiteral("CP-852 (DOS Latin II, IBM Latin II)"));
    EXPECT_EQ(lista->itemText(3), QStringLiteral("UTF-8"));
    EXPECT_FALSE(lista->isEditable());
    // The caption keeps its trailing spaces after "&Dalej".
    EXPECT_EQ(TForm22::instancja()->BitBtn3->text(), QStringLiteral("&Dalej   "));
}

TEST_F(WyborKodowania, DalejIsRedWithWhiteTextAndItsArrowOnTheRight)
{
    TToolbarButton* dalej = TForm22::instancja()->BitBtn3;
    TForm22::instancja()->show();
    const QImage obraz = dalej->grab().toImage();
    TForm22::instancja()->hide();
    // The pixel at (3,3) must show the red face of the button.
    EXPECT_EQ(obraz.pixel(3, 3), qRgb(227, 25, 47));
    // White pixels count as the caption. Pixels of (242,242,242) count as the arrow, and their
    // leftmost and rightmost columns are tracked.
    int bialeNapisu = 0, strzalkaOd = obraz.width(), strzalkaDo = -1;
    for (int y = 0; y < obraz.height(); ++y)
        for (int x = 0; x < obraz.width(); ++x) {
            if (obraz.pixel(x, y) == qRgb(255, 255, 255))
                ++bialeNapisu;
            if (obraz.pixel(x, y) == qRgb(242, 242, 242)) {
                strzalkaOd = std::min(strzalkaOd, x);
                strzalkaDo = std::max(strzalkaDo, x);
            }
        }
    EXPECT_GT(bialeNapisu, 20);
    // The picture stands right of the caption, 4 pixels inside the frame.
    EXPECT_GT(strzalkaOd, obraz.width() / 2);
    // For a button 100 pixels wide, the arrow's last column may be at most 94: the last column, 4
    // pixels of gap and one more are left free.
    EXPECT_LE(strzalkaDo, obraz.width() - 1 - 4 - 1);
}

// The help button only shows its hint: a click neither closes the window nor
// changes the choice. No Qt button is left in the window, and no text is cut.
TEST_F(WyborKodowania, HelpButtonOnlyCarriesItsHint)
{
    const QString p = plik("przelewy.txt", QByteArray("\xB9\x9C"));
    drv::Modalne modalne;
    modalne.dodaj([](QWidget* w) {
        auto* pomoc = w->findChild<TToolbarButton*>(QStringLiteral("SpeedButton1"));
        auto* lista = w->findChild<QComboBox*>(QStringLiteral("std_pl"));
        EXPECT_EQ(pomoc->text(), QStringLiteral("?"));
        EXPECT_FALSE(pomoc->opaque());
        EXPECT_EQ(pomoc->toolTip(),
                  QStringLiteral("Wybór strony kodowej importowanego pliku nie jest wymagany, \n"
                                 "jednakże wskazany w celu uniknięcia problemów \n"
                                 "z wyświetlaniem polskich liter diakrytycznych \n"
                                 "(dotyczy m.in. plików w stronie kodowej CP1250 / Windows 1250). "));
        QTest::mouseClick(pomoc, Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(lista->currentIndex(), 1);
        EXPECT_TRUE(w->findChildren<QAbstractButton*>().isEmpty());
        EXPECT_TRUE(wintest::ucieteTeksty(w).isEmpty())
            << wintest::ucieteTeksty(w).join(QLatin1Char('\n')).toStdString();
        QTest::mouseClick(w->findChild<TToolbarButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);
    });
    const auto wynik = TForm22::instancja()->WybierzKodowanie(p);
    EXPECT_TRUE(modalne.wszystkieWykonane());
    EXPECT_EQ(modalne.niespodziewane(), 0);
    // The click on Dalej leaves the preselected Windows-1250 untouched, so the answer is 2.
    EXPECT_EQ(wynik, std::optional<int>(2));
}

} // namespace
