// The first start in a folder of the first program generation: its tables
// are converted before the login, their files go to "BAK", and the next
// start converts nothing again.
#include "../../platform/paradox_fixture.h"
#include "core/app_state.h"
#include "core/tables.h"
#include "main_window_fixture.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class VersionOneStart : public mwtest::ProgramFolder
{
protected:
    int zlecen()
    {
        tabele()->Bazad.setFiltered(false);
        return tabele()->Bazad.recordCount();
    }
};

TEST_F(VersionOneStart, ConvertsOnceAndMovesTheOldFilesToBak)
{
    const std::string bazad = dir.filePath(QStringLiteral("bazad.db")).toStdString();
    ASSERT_TRUE(
        pxfix::zapisz(bazad,
                      {{"Nr_r", pxfShort, 2},
                       {"Nr_rach_prac", pxfAlpha, 40},
                       {"Nazwisko", pxfAlpha, 30},
                       {"Imie", pxfAlpha, 20},
                       {"Opis_operacji", pxfAlpha, 80},
                       {"Kwota", pxfCurrency, 8},
                       {"Zapis", pxfAlpha, 1}},
                      {{1L, std::string("60102010260000042270201111"), std::string("Kowalski"), std::string("Jan"),
                        std::string("Wynagrodzenie Wynagrodzenie za maj"), 100.5, std::string("T")}}));
    {
        TForm1 f;
        ASSERT_FALSE(KodZakonczeniaStartu().has_value());
        EXPECT_TRUE(app().KonwertujWersje1);
        f.show();
        EXPECT_EQ(zlecen(), 1);
        const TPrzelew z = CzytajPrzelew(tabele()->Bazad);
        EXPECT_EQ(z.NA, "Kowalski Jan");
        EXPECT_EQ(z.TO, "Wynagrodzenie za maj");
        EXPECT_EQ(z.SO, 60);
        EXPECT_TRUE(msg::shownForTests().empty());
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("BAK/bazad.db"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bazad.db"))));
        app().PytajPrzyZamknieciu = false;
        f.close();
    }
    ResetujStartDlaTestow();
    resetAppStateForTests();
    // A copy put back by hand is not converted again: the tables exist.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("BAK/bazad.db")), dir.filePath(QStringLiteral("bazad.db"))));
    TForm1 f;
    EXPECT_FALSE(app().KonwertujWersje1);
    f.show();
    EXPECT_EQ(zlecen(), 1);
    app().PytajPrzyZamknieciu = false;
    f.close();
}

} // namespace
