// The import as the main window runs it: what the grid shows ticked is what
// the bank file takes, and rows get the own account only while the grid
// shows that account alone.
#include "bankfiles/export_build.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/register/main_window_fixture.h"

#include <QAction>
#include <QFile>
#include <algorithm>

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

    // "&Import z pliku" on the credit lines of a file, by default a pairs-mode one.
    std::vector<db::Bookmark> importuj(const QString& plik = QStringLiteral(WIRGO_TEST_DATA "/import/pary.qvtx"),
                                       size_t wierszy = 2)
    {
        const db::Bookmark ostatni = f.klucz(3);
        drv::Modalne m;
        m.dodaj(drv::wybierz(plik));
        c<QAction>("ImportItem")->trigger();
        EXPECT_TRUE(m.wszystkieWykonane());
        EXPECT_EQ(m.niespodziewane(), 0);
        std::vector<db::Bookmark> nowe;
        b().scan(1, [&](const db::Row& r) {
            if (r.key() > ostatni)
                nowe.push_back(r.key());
            return true;
        });
        EXPECT_EQ(nowe.size(), wierszy);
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

// Contributions read back with their declaration periods (written year
// first): an additional fee (D, E) may come without one, but a wrong one
// keeps the order out of the next bank file as for any other type.
TEST_F(Import, AWrongDeclarationPeriodIsMarkedNotForExportForEveryPaymentType)
{
    struct Wiersz
    {
        const char* tw;
        const char* d1; // as written in the file; nullptr: no period
        const char* zapisany; // stored MMRRRR
        const char* zapis;
    };
    const Wiersz wiersze[] = {
        {"D", "201502", "022015", "T"}, {"D", "201513", "132015", "N"}, {"E", "201500", "002015", "N"},
        {"E", nullptr, "", "T"},        {"D", "20151", "12015", "N"},   {"S", "201513", "132015", "N"},
        {"A", "201502", "022015", "T"},
    };
    QByteArray plik = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n";
    for (const Wiersz& w : wiersze) {
        plik += "ID83101010230000261395100000:SO340:KO150000:ELT:NAZUS:PTWarszawa:TOPrzelew na ZUS:ZST:TDR:"
                "ND123456785:NP1234563218:TW";
        plik += w.tw;
        if (w.d1)
            plik += QByteArray(":D1") + w.d1;
        plik += ":D201:D3ABC/1:\r\n";
    }
    plik += ":7:1050000:\r\n";
    const QString sciezka = f.path() + QStringLiteral("/okresy.qvtx");
    QFile out(sciezka);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(plik), plik.size());
    out.close();

    wybierzWCombo("RachunekCombo", 1); // imported rows get an own account
    std::vector<db::Bookmark> nowe = importuj(sciezka, std::size(wiersze));
    ASSERT_EQ(nowe.size(), std::size(wiersze));
    std::sort(nowe.begin(), nowe.end()); // the file's order
    for (size_t i = 0; i < nowe.size(); ++i) {
        const TPrzelew p = f.wiersz(nowe[i]);
        EXPECT_EQ(p.TW, wiersze[i].tw) << i;
        EXPECT_EQ(p.D1, wiersze[i].zapisany) << i;
        EXPECT_EQ(p.Zapis, wiersze[i].zapis) << i << " " << p.D1;
        EXPECT_EQ(WybraneDoEksportu(p, false), p.Zapis == "T") << i;
    }
    EXPECT_TRUE(komunikaty().empty()) << "an import shows no boxes";
}

} // namespace
