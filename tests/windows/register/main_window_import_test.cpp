// The import as the main window runs it: what the grid shows ticked is what
// the bank file takes, and rows get the own account only while the grid
// shows that account alone.
#include "bankfiles/export_build.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/register/main_window_fixture.h"

#include <QAction>

using namespace mwtest;

namespace {

class Import : public MainWindow
{
protected:
    explicit Import(bool kvd = false)
        : MainWindow(3, kvd)
    {
        wybor = std::make_unique<TForm19>();
    }
    ~Import() override { wybor.reset(); }

    // "&Import z pliku" on the credit lines of a pairs-mode file.
    std::vector<db::Bookmark> importuj()
    {
        const db::Bookmark ostatni = f.klucz(3);
        drv::Modalne m;
        m.dodaj(drv::wybierz(QStringLiteral(WIRGO_TEST_DATA "/import/pary.qvtx")));
        c<QAction>("ImportItem")->trigger();
        EXPECT_TRUE(m.wszystkieWykonane());
        EXPECT_EQ(m.niespodziewane(), 0);
        std::vector<db::Bookmark> nowe;
        b().scan(1, [&](const db::Row& r) {
            if (r.key() > ostatni)
                nowe.push_back(r.key());
            return true;
        });
        EXPECT_EQ(nowe.size(), 2u);
        return nowe;
    }
    std::unique_ptr<TForm19> wybor;
};

TEST_F(Import, AllAccountsShownGivesNoOwnAccount)
{
    for (const db::Bookmark k : importuj())
        EXPECT_FALSE(f.wiersz(k).Nr_r.has_value());
}

TEST_F(Import, OneAccountShownGivesThatAccount)
{
    wybierzWCombo("RachunekCombo", 1); // key 2
    for (const db::Bookmark k : importuj())
        EXPECT_EQ(f.wiersz(k).Nr_r, 2);
}

class ImportKvd : public Import
{
protected:
    ImportKvd()
        : Import(true)
    {
        kliknij("WiecejBtn");
    }
};

// The view choice shows every account again while the chooser keeps its account.
TEST_F(ImportKvd, AViewOfAllAccountsGivesNoOwnAccount)
{
    wybierzWCombo("RachunekCombo", 1);
    wybierzWCombo("WidokCombo", 0);
    ASSERT_FALSE(b().filtered());
    for (const db::Bookmark k : importuj())
        EXPECT_FALSE(f.wiersz(k).Nr_r.has_value());
}

TEST_F(Import, RowsShownTickedAreExactlyTheRowsTheBankFileTakes)
{
    wybierzWCombo("RachunekCombo", 1);
    const std::vector<db::Bookmark> nowe = importuj();
    const db::TableModel* model = siatka()->tableModel();
    int zaznaczone = 0;
    for (const db::Bookmark k : nowe) {
        const TPrzelew p = f.wiersz(k);
        const int wiersz = model->rowOfBookmark(k);
        ASSERT_GE(wiersz, 0);
        const bool pokazane = model->data(model->index(wiersz, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
        const bool doPliku = WybraneDoEksportu(p, false) || WybraneDoEksportu(p, true);
        EXPECT_EQ(pokazane, doPliku) << "row " << k << " mark '" << p.Zapis << "'";
        EXPECT_TRUE(p.Zapis == "T" || p.Zapis == "N") << p.Zapis;
        zaznaczone += pokazane;
    }
    EXPECT_GE(zaznaczone, 1) << "a complete imported order goes to the bank";
}

} // namespace
