// The export wizard's file: run through the pages as a user, the written
// bytes compared with bytes worked out by hand and with the build, the
// signature against md5sum, the line limit and a failing write.
#include "windows/bankfiles/export_wizard_fixture.h"

#include "windows/bankfiles/preview_window.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace {

using ewx::WizardTest;

// Stolarnia Leśna, ul. Długa 5, 00-001 Warszawa.
void smallPayer(TUstawienia& s)
{
    s.Edit1 = "Stolarnia Le\x9Cna";
    s.Edit4 = "ul. D\xB3uga 5";
    s.Edit5 = "00-001 Warszawa";
}

// The own account the small tests pay from; the eight digits after its first two, 99010001, appear
// as the bank number in the QVTX header.
TRachunekWlasny smallAccount()
{
    TRachunekWlasny r;
    r.Nr_rach = "46 9901 0001 1234 5678 9012 3456";
    r.Opis = "Rachunek firmowy";
    // Zapis "T" lets the account into the export; the variant test shows that an account with "N"
    // stays out, and so do its orders.
    r.Zapis = "T";
    r.PA = "brak";
    return r;
}

// One credit of 100,50 zł to Jan Nowak, booked on account key 1, which is the first account the
// tests add.
TPrzelew smallOrder()
{
    TPrzelew z;
    z.Nr_r = 1;
    z.NA = "Jan Nowak";
    z.ID = "35 9870 0044 0000 1234 5678 9012";
    z.UL = "ul. Polna 1";
    z.PT = "30-001 Krak\xF3w";
    z.TO = "Faktura 7/2015";
    z.SO = 43;
    // "100,5" becomes 10050 in the file's KO field and "100,50 zł" on page 2.
    z.KO = efx::kwota("100,5");
    z.Zapis = "T";
    return z;
}

TEST_F(WizardTest, SmallQvtxFileIsWrittenAsWorkedOutByHandAndSignedOnPageFour)
{
    smallPayer(settings);
    writeSettings();
    addAccount(smallAccount());
    addOrder(smallOrder());

    open();
    // The proposed name comes from the stopped clock at 12 March 2015 14:03:27. Month and day give
    // 0312, and hours, minutes and seconds give the extension 140327.
    EXPECT_EQ(w<QComboBox>("Edit1")->currentText(), QStringLiteral("A0312INT.140327"));
    EXPECT_EQ(text("Tytul1"), QStringLiteral("Tworzenie pliku dla Velorn:   QVTX (interfejs transakcyjny)"));
    build(0);
    ASSERT_EQ(page(), 2);
    EXPECT_EQ(text("Label13"), QStringLiteral("Kwota przelewana: 100,50 zł"));
    // writeInto passes pages 2 and 3 and returns the path where the file should be; the path alone
    // does not prove the file exists.
    const QString path = writeInto(target.path());
    ASSERT_EQ(page(), 4);

    // The collective debit carries the account's description and no empty RF.
    const std::string body = ewx::crlf({
        ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:",
        "ID46990100011234567890123456:SO593:KO10050:ELT:NAStolarnia Le\xB6na:ULul. D\xB3uga 5:PT00-001 Warszawa:"
        "TORachunek firmowy:",
        "ID35987000440000123456789012:SO43:KO10050:ELT:NAJan Nowak:ULul. Polna 1:PT30-001 Krak\xF3w:"
        "TOFaktura 7/2015:",
        ":2:20100:",
    });
    // The signature is the upper-cased md5sum of all body lines with their CRLFs. In the closing
    // line, 2 counts the debit and the credit, and 20100 is their KO sum, 10050 + 10050.
    const std::string signature = ewx::md5sum(body);
    ASSERT_EQ(signature.size(), 32u);
    EXPECT_EQ(ewx::bytesOf(path), body + signature + "\r\n");
    // Hidden files are listed too, which shows that the write left nothing beside the result.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("A0312INT.140327")});

    EXPECT_EQ(text("Label3"), QStringLiteral("Plik z przelewami dla Velorn został pomyślnie przygotowany."));
    // Success shows in green; the failures in the tests below show in red.
    EXPECT_EQ(w<QLabel>("Label3")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(text("emde5c"), QStringLiteral("MD5 dla pliku A0312INT.140327"));
    auto* md5 = w<QLineEdit>("emde5");
    ASSERT_TRUE(md5->isVisible());
    // Writing toggled the display once: eight groups of four.
    const QString grouped = md5->text();
    // 32 hex digits in 8 groups of 4 need 7 spaces, so 32 + 7 = 39, and the first space sits at
    // index 4.
    EXPECT_EQ(grouped.size(), 39);
    EXPECT_EQ(grouped.count(QLatin1Char(' ')), 7);
    EXPECT_EQ(grouped.mid(4, 1), QStringLiteral(" "));
    // The tooltip names what the next click does. One click joins the digits and a second restores
    // the grouping.
    EXPECT_EQ(w<TToolbarButton>("SpeedButton1")->toolTip(), QStringLiteral("Bez spacji"));
    click("SpeedButton1");
    // Hashing the written file without its last line gives the shown digits, so the signature
    // covers the body and not itself.
    EXPECT_EQ(cp::w(md5->text()), ewx::md5sumWithoutLastLine(path));
    EXPECT_EQ(w<TToolbarButton>("SpeedButton1")->toolTip(), QStringLiteral("Rozdziel spacjami"));
    EXPECT_EQ(w<TToolbarButton>("SpeedButton1")->text(), QStringLiteral(".  .  ."));
    click("SpeedButton1");
    EXPECT_EQ(md5->text(), grouped);
    EXPECT_EQ(w<TToolbarButton>("SpeedButton1")->text(), QStringLiteral("..."));
    // The application keeps the ungrouped signature of the last file it wrote.
    EXPECT_EQ(app().OstatnieMD5, signature);
    EXPECT_TRUE(boxes().empty());

    // BitBtn10 opens the preview window on the file just written. The test deletes that window
    // itself, so QPointer holds it.
    click("BitBtn10");
    QPointer<TForm20> preview = TForm20::instancja();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->nazwaPliku(), QStringLiteral("A0312INT.140327"));
    delete preview.data();

    click("BitBtn9");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(orderKeys().size(), 1u) << "only the variant KVD empties the register";
}

TEST_F(WizardTest, ElixirFileJustWrittenIsShownWithItsReport)
{
    smallPayer(settings);
    // TypPliku 1 is ELIXIR, which presets the kind, so build gets -1 and clicks no radio button.
    settings.TypPliku = 1;
    writeSettings();
    addAccount(smallAccount());
    addOrder(smallOrder());

    open();
    build(-1);
    writeInto(target.path());
    ASSERT_EQ(page(), 4);

    click("BitBtn10");
    QPointer<TForm20> preview = TForm20::instancja();
    ASSERT_TRUE(preview->isVisible());
    const std::vector<std::string>& r = preview->raport().raport;
    // At least eight lines are needed before the heading and the transfer count are read by index.
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(r[0], "RAPORT DLA PLIKU W FORMACIE \"ELIXIR\"");
    EXPECT_EQ(r[7], "1 PRZELEW");
    const auto has = [&](const std::string& l) { return std::find(r.begin(), r.end(), l) != r.end(); };
    EXPECT_TRUE(has("  Stolarnia Le\x9Cna ")) << "the file's ISO letters are shown as Windows-1250";
    EXPECT_TRUE(has("  * NA RACHUNEK: 35 9870 0044 0000 1234 5678 9012"));
    // The sum line is padded to fixed columns: 61 spaces, the label, 11 spaces and then the
    // amount.
    EXPECT_TRUE(has(std::string(61, ' ') + "Suma kwot: " + std::string(11, ' ') + "100,50 z\xB3"));
    const QString shown = preview->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"))->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("błędny")));
    // The file's own tab reads its ISO-8859-2 letters too.
    EXPECT_TRUE(preview->findChild<QPlainTextEdit*>(QStringLiteral("RichEdit2"))
                    ->toPlainText()
                    .contains(QStringLiteral("Stolarnia Leśna")));
    EXPECT_TRUE(boxes().empty());
    delete preview.data();
}

// Settings and kind of one run; the file must be what the build makes of
// the tables, with the accounts' and orders' selection applied.
struct Variant
{
    const char* name;
    int typPliku;
    bool parami;
    int kind; // -1: preset by the file type
    // Loading from wirgo.ini ticks the option anyway, so a row with false checks that the file is
    // still signed.
    bool md55; // as stored in wirgo.ini; loading ticks it whatever it holds
    bool kvd;
};

// FileEqualsTheBuildOfTheTables runs once for each Variant row, and the row's name field names the
// run.
class WizardVariants : public WizardTest, public ::testing::WithParamInterface<Variant>
{
};

TEST_P(WizardVariants, FileEqualsTheBuildOfTheTables)
{
    const Variant v = GetParam();
    settings.TypPliku = v.typPliku;
    settings.ParamiWNMA = v.parami;
    settings.md55 = v.md55;
    writeSettings();
    // Both application options follow kvd, and the builder's parameters below get the same pair,
    // so the wizard and the builder agree.
    app().OpcjaKVD = app().OpcjaPA = v.kvd;

    addAccount(efx::rachunek());
    // A second account with Zapis "N". Its key is kept so that an order can be booked on it, and
    // nothing from that order may reach the file.
    TRachunekWlasny off = efx::rachunek();
    off.Nr_rach = "61187000060000000000000123";
    off.Zapis = "N";
    const int64_t offKey = addAccount(off);
    for (const TPrzelew& z : efx::zlecenia())
        addOrder(z);
    TPrzelew onOff = efx::przelew();
    onOff.Nr_r = static_cast<int>(offKey);
    onOff.NA = "Na rachunku bez zapisu";
    addOrder(onOff);

    open();
    build(v.kind);
    writeInto(target.path());
    // If the wizard stops short of page 4, the message prints whatever the file holds.
    ASSERT_EQ(page(), 4) << ewx::bytesOf(wizard->zapisanyPlik());
    ASSERT_FALSE(wizard->zapisanyPlik().isEmpty());

    // The builder's parameters start from the fixture defaults that also gave SetUp its payer,
    // then take this row's settings. plikUS is true only for the tax-office kind.
    ParametryEksportu p = efx::parametry();
    p.TypPliku = v.typPliku;
    p.ParamiWNMA = v.parami;
    p.OpcjaKVD = p.OpcjaPA = v.kvd;
    const std::string bytes = ewx::bytesOf(wizard->zapisanyPlik());
    EXPECT_EQ(bytes, builderBytes(p, v.kind == 1));
    EXPECT_EQ(bytes.find("bez zapisu"), std::string::npos);
    if (v.kind != 1) { // the salary has no mark at all and still goes
        EXPECT_NE(bytes.find("Kowalski Jan"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WizardVariants,
                         ::testing::Values(Variant{"Collective", 0, false, 0, true, false},
                                           Variant{"Pairs", 0, true, 0, true, false},
                                           Variant{"TaxOffice", 0, false, 1, true, false},
                                           Variant{"Md55OffInTheFileStillSignsPlain", 0, false, 0, false, false},
                                           Variant{"Elixir", 1, false, -1, true, false},
                                           Variant{"Kvd", 0, false, -1, true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WizardTest, OrdersFollowTheTablesCurrentOrderAndItsFilterComesBack)
{
    TRachunekWlasny a = smallAccount();
    a.Nr_rach = "61187000060000000000000123";
    const int64_t later = addAccount(a); // Nr_r 1, second by number
    const int64_t first = addAccount(smallAccount()); // Nr_r 2, first by number
    for (const char* name : {"Cezary", "Adam", "Bogdan"}) {
        TPrzelew z = smallOrder();
        z.Nr_r = static_cast<int>(later);
        z.NA = name;
        addOrder(z);
    }
    TPrzelew z = smallOrder();
    z.Nr_r = static_cast<int>(first);
    z.NA = "Zenon";
    addOrder(z);

    // The grid shows the orders by key (entry order) and only account 2.
    db::Table& bazad = tables->Bazad;
    // An empty index name puts the grid in key order, and the filter narrows it to the one order
    // on account 2. The export must neither follow this view nor lose it.
    bazad.setIndexName("");
    bazad.setFilter("(Nr_r = " + std::to_string(first) + ")");
    bazad.setFiltered(true);
    ASSERT_EQ(bazad.recordCount(), 1);

    open();
    build(0);
    writeInto(target.path());
    const std::string bytes = ewx::bytesOf(wizard->zapisanyPlik());
    // Each order is found by its NA field, so comparing the offsets gives the order of the lines
    // in the file.
    const auto at = [&](const char* name) { return bytes.find(std::string("NA") + name + ":"); };
    ASSERT_NE(at("Zenon"), std::string::npos);
    EXPECT_LT(at("Zenon"), at("Cezary")) << "own accounts by number";
    // Within one account, entry order holds (Cezary, Adam, Bogdan), which is not alphabetical.
    EXPECT_LT(at("Cezary"), at("Adam"));
    EXPECT_LT(at("Adam"), at("Bogdan"));
    // The grid's filter and its single visible record are the same after the export.
    EXPECT_TRUE(bazad.filtered());
    EXPECT_EQ(bazad.filter(), "(Nr_r = " + std::to_string(first) + ")");
    EXPECT_EQ(bazad.recordCount(), 1);
}

class WizardLineLimit : public WizardTest
{
protected:
    void addOrders(int n)
    {
        db::Table& bazad = tables->Bazad;
        // Thousands of inserts go through one batch while the controls are disabled; the controls
        // are enabled again before the commit.
        db::Batch batch(bazad);
        bazad.disableControls();
        for (TPrzelew& z : efx::wieleZlecen(n)) {
            z.Nr_r = static_cast<int>(account);
            addOrder(z);
        }
        bazad.enableControls();
        batch.commit();
    }

    // One export up to page 2 (true) or to the refusal on page 4 (false).
    bool exportFits()
    {
        open();
        build(settings.TypPliku == 1 ? -1 : 0);
        // Page 2 means the build fit the limit; a file over the limit goes straight to page 4.
        const bool fits = page() == 2;
        if (fits) {
            writeInto(target.path());
            EXPECT_EQ(page(), 4);
            // Removing the file leaves the target empty for the check after closing, and lets the
            // next run write afresh.
            EXPECT_TRUE(QFile::remove(wizard->zapisanyPlik()));
        } else {
            EXPECT_EQ(page(), 4);
            EXPECT_EQ(text("Label3"), QStringLiteral("Błąd! Nie można utworzyć pliku."));
            EXPECT_EQ(w<QLabel>("Label3")->palette().color(QPalette::WindowText), QColor(Qt::red));
            EXPECT_EQ(text("Label14"),
                      QStringLiteral("przekroczona została maksymalna liczba linii w pliku wynikowym (>%1)")
                          .arg(settings.TypPliku == 1 ? 5000 : 3000));
            EXPECT_FALSE(w<QLineEdit>("emde5")->isVisible());
            EXPECT_FALSE(w<TToolbarButton>("BitBtn10")->isVisible());
            EXPECT_TRUE(boxes().empty());
        }
        click("BitBtn9");
        EXPECT_TRUE(QDir(target.path()).isEmpty());
        return fits;
    }

    // Bookmark of the account that addOrders books every order on; the test sets it before adding
    // orders.
    int64_t account = 0;
};

TEST_F(WizardLineLimit, TooLongFileIsRefusedWithTheLimitOnPageFour)
{
    account = addAccount(smallAccount());
    // 2999 credit lines and the collective line: exactly the limit.
    addOrders(2999);
    // 2999 credits plus the collective line make 3000, which equals the limit and passes. One more
    // order makes 3001, which is refused.
    EXPECT_TRUE(exportFits());
    addOrders(1);
    EXPECT_FALSE(exportFits());
    // With the line-limit block off, the same 3001 lines are written.
    app().BlokadaLimituLinii = false; // switch NIE_BLOKUJ
    EXPECT_TRUE(exportFits());
    app().BlokadaLimituLinii = true;

    // ELIXIR counts its lines against 5000.
    settings.TypPliku = 1;
    writeSettings();
    // ELIXIR with the same 3000 orders is under its limit. 2000 more orders, 5000 in all, are
    // still accepted, and the next one is refused.
    EXPECT_TRUE(exportFits());
    addOrders(2000);
    EXPECT_TRUE(exportFits());
    addOrders(1);
    EXPECT_FALSE(exportFits());
}

TEST_F(WizardTest, FailedWriteLeavesNoFileKeepsTheOldOneAndTheWizardStaysUsable)
{
    addAccount(smallAccount());
    addOrder(smallOrder());
    // An earlier file with the same name, which the failed write must leave as it was.
    const QString path = QDir(target.path()).filePath(QStringLiteral("A0312INT.140327"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary plik\r\n");
    }

    open();
    build(0);
    // The atomic write is made to fail after 10. TearDown sets -1 again in case the test stops
    // early.
    atomicfile::failAfterForTests(10);
    writeInto(target.path());
    ASSERT_EQ(page(), 4);
    EXPECT_EQ(text("Label3"), QStringLiteral("Błąd zapisu do \"%1\"!").arg(path));
    EXPECT_EQ(w<QLabel>("Label3")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(w<QLineEdit>("emde5")->isVisible());
    EXPECT_FALSE(w<TToolbarButton>("BitBtn10")->isVisible());
    // The old content is intact and no partial file remains, hidden ones included.
    EXPECT_EQ(ewx::bytesOf(path), "stary plik\r\n");
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("A0312INT.140327")});
    // After the failure the page-3 buttons are still there and the progress bar is hidden again.
    EXPECT_FALSE(w<TToolbarButton>("BitBtn1")->isHidden());
    EXPECT_FALSE(w<TToolbarButton>("BitBtn8")->isHidden());
    EXPECT_TRUE(w<QWidget>("ProgressBar1")->isHidden());
    click("BitBtn9");

    // The next export goes through.
    atomicfile::failAfterForTests(-1);
    open();
    // Reopening the same wizard object starts again at page 1.
    ASSERT_EQ(page(), 1);
    build(0);
    writeInto(target.path());
    ASSERT_EQ(page(), 4);
    EXPECT_EQ(text("Label3"), QStringLiteral("Plik z przelewami dla Velorn został pomyślnie przygotowany."));
    EXPECT_TRUE(ewx::bytesOf(path).starts_with(":QVTX:1.0:"));
}

TEST_F(WizardTest, NameThatLeavesTheChosenFolderIsRefused)
{
    addAccount(smallAccount());
    addOrder(smallOrder());
    QDir(target.path()).mkdir(QStringLiteral("tu"));
    const QString folder = target.path() + QStringLiteral("/tu");
    // One name climbs out of the folder with "../" and the other is empty. Each must end in the
    // write error and write nothing.
    for (const QString& name : {QStringLiteral("../A1"), QString()}) {
        open();
        auto* edit = w<QComboBox>("Edit1");
        // Selecting all and deleting clears the proposed name first, so in the empty case no name
        // is left at all.
        edit->lineEdit()->selectAll();
        QTest::keyClick(edit->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(edit->lineEdit(), name);
        build(0);
        writeInto(folder);
        ASSERT_EQ(page(), 4) << name.toStdString();
        EXPECT_EQ(text("Label3"), QStringLiteral("Błąd zapisu do \"%1/%2\"!").arg(folder, name));
        click("BitBtn9");
    }
    // Neither the chosen folder nor its parent received a file.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(WizardTest, ModalShowingRunsTheWholeExport)
{
    addAccount(smallAccount());
    addOrder(smallOrder());
    // The wizard is created here rather than through open, which would show it without blocking;
    // Pokaz shows it itself.
    wizard = std::make_unique<TForm9>();
    bool driven = false;
    // The zero-delay timer fires inside the event loop that Pokaz runs, so the export is driven
    // while the wizard is modal. Clicking BitBtn9 closes it and lets Pokaz return.
    QTimer::singleShot(0, wizard.get(), [&] {
        build(0);
        writeInto(target.path());
        driven = page() == 4;
        click("BitBtn9");
    });
    wizard->Pokaz();
    EXPECT_TRUE(driven);
    EXPECT_TRUE(QFile::exists(QDir(target.path()).filePath(QStringLiteral("A0312INT.140327"))));
}

} // namespace
