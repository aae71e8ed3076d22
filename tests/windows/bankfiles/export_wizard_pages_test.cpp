// The export wizard's pages: the kind choice, the boxes of the build, the
// empty selection, the print choice and the folder remembered in wirgo.ini,
// and the variant KVD's emptying of the register.
#include "windows/bankfiles/export_wizard_fixture.h"

namespace {

using ewx::WizardTest;

struct KindCase
{
    const char* name;
    bool kvd;
    int typPliku;
    bool kindChosen; // the first kind is selected at once
    bool kindEnabled;
    bool kindVisible;
};

class WizardKind : public WizardTest, public ::testing::WithParamInterface<KindCase>
{
};

// Rows are written to settings before open(), so the first page is built from them. For example,
// ElixirHidesTheChoice (type 1) shows the first kind already chosen, keeps the kind group enabled
// but hidden, and enables "Dalej" at once.
TEST_P(WizardKind, FirstPageOffersTheKindAsTheVariantAndFileTypeAllow)
{
    const KindCase c = GetParam();
    // OpcjaKVD and OpcjaPA both take the row's kvd flag, so a row turns both options on or off
    // together.
    app().OpcjaKVD = app().OpcjaPA = c.kvd;
    settings.TypPliku = c.typPliku;
    writeSettings();
    open();
    ASSERT_EQ(page(), 1);
    EXPECT_EQ(w<QRadioButton>("Rodzaj0")->isChecked(), c.kindChosen);
    EXPECT_FALSE(w<QRadioButton>("Rodzaj1")->isChecked());
    EXPECT_EQ(w<QWidget>("RadioGroup1")->isEnabled(), c.kindEnabled);
    EXPECT_EQ(w<QWidget>("RadioGroup1")->isVisible(), c.kindVisible);
    EXPECT_EQ(w<TToolbarButton>("BitBtn3")->isEnabled(), c.kindChosen);
    // Only rows with no kind preselected can check that picking the second kind by hand is enough
    // to enable "Dalej".
    if (!c.kindChosen) {
        click("Rodzaj1");
        EXPECT_TRUE(w<TToolbarButton>("BitBtn3")->isEnabled());
    }
    // The title depends only on the file type: 1 gives one caption, and any other value gives the
    // other.
    EXPECT_EQ(text("Tytul1"),
              c.typPliku == 1 ? QStringLiteral("Tworzenie pliku dla Velorn:   ELIXIR (Portalo)")
                              : QStringLiteral("Tworzenie pliku dla Velorn:   QVTX (interfejs "
                                               "transakcyjny)"));
}

// The generator names each instance after the row's name field, so a failure reports for example
// Kinds/WizardKind.KvdFixesTheFirstKind/… instead of an index. That row (KVD on, type 0) expects
// the first kind preselected and the group disabled but visible.
INSTANTIATE_TEST_SUITE_P(Kinds, WizardKind,
                         ::testing::Values(KindCase{"QvtxAsks", false, 0, false, true, true},
                                           KindCase{"ElixirHidesTheChoice", false, 1, true, true, false},
                                           KindCase{"KvdFixesTheFirstKind", true, 0, true, false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Page 1 hands the focus to the kind choice on every showing, so the keyboard
// picks a kind at once, also after a previous export left the focus elsewhere.
TEST_F(WizardTest, EveryShowingGivesTheKindChoiceTheFocus)
{
    // One account with one order gives build(0) something to put on page 2.
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    auto* kind = w<QRadioButton>("Rodzaj0");
    EXPECT_EQ(wizard->focusWidget(), kind);
    build(0);
    ASSERT_EQ(page(), 2);
    // BitBtn7 leaves the wizard from page 2, the same way the KVD BeforeWriting case closes it.
    click("BitBtn7");
    open();
    ASSERT_EQ(page(), 1);
    EXPECT_EQ(wizard->focusWidget(), kind);
    // Reopening drops the previous run's kind, so the focus lands on an unchecked first kind.
    EXPECT_FALSE(kind->isChecked());
    click("BitBtn2"); // page 1's own "&Zamknij"
    open();
    EXPECT_EQ(wizard->focusWidget(), kind);
    // Key clicks reach the focused widget only in an active window, so activation is awaited
    // before typing.
    wizard->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    // Down moves the focus within the kind group, so the Space goes to whichever widget then has
    // the focus, not to Rodzaj0.
    QTest::keyClick(kind, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(w<QRadioButton>("Rodzaj1")->isChecked());
    EXPECT_TRUE(w<TToolbarButton>("BitBtn3")->isEnabled());
}

// Until a kind is chosen "&Dalej" is disabled: a click on it builds nothing
// and, a flat button taking no focus, leaves the focus on the kind choice.
TEST_F(WizardTest, DisabledNextIgnoresTheMouseUntilAKindIsChosen)
{
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    auto* dalej = w<TToolbarButton>("BitBtn3");
    ASSERT_FALSE(dalej->isEnabled());
    // The click lands in the middle of the disabled button; the page, the export lines and the
    // focus below must all stay as they were.
    QTest::mouseClick(dalej, Qt::LeftButton, {}, dalej->rect().center());
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(app().LinieEksportu.empty());
    EXPECT_EQ(wizard->focusWidget(), w<QRadioButton>("Rodzaj0"));
    // Once the first kind is chosen, the same button builds: the wizard moves to page 2 and
    // LinieEksportu is filled.
    click("Rodzaj0");
    click("BitBtn3");
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(app().LinieEksportu.empty());
}

TEST_F(WizardTest, EachShowingProposesANameFromTheClockAndStartsOnPageOne)
{
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    build(0);
    ASSERT_EQ(page(), 2);
    click("BitBtn7");
    // The clock is changed only for the second showing, so the single proposed name must come from
    // this time and not from the first run's.
    clk::setForTests(QDateTime(QDate(2016, 1, 1), QTime(0, 0, 7)));
    open();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(w<QComboBox>("Edit1")->count(), 1);
    EXPECT_EQ(w<QComboBox>("Edit1")->currentText(), QStringLiteral("A0101INT.7"));
}

TEST_F(WizardTest, NoSelectedOrderEndsOnPageFourWithTheSettingsHint)
{
    addAccount(efx::rachunek());
    TPrzelew z = efx::przelew();
    // Zapis "N" leaves the only order unselected, so the build finds nothing to export and goes
    // straight to page 4.
    z.Zapis = "N";
    addOrder(z);
    open();
    build(0);
    ASSERT_EQ(page(), 4);
    EXPECT_EQ(text("Label3"), QStringLiteral("Błąd! Brak operacji lub kwota operacji zerowa."));
    EXPECT_EQ(w<QLabel>("Label3")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(text("Label14"),
              QStringLiteral("Sprawdź w ustawieniach czy dla odpowiedniego rachunku własnego\n"
                             "jest zaznaczone pole \"Zapis do pliku\""));
    // With nothing built, the name field, its companion widget and BitBtn10 stay hidden on the
    // error page.
    EXPECT_FALSE(w<QLineEdit>("emde5")->isVisible());
    EXPECT_FALSE(w<QWidget>("emde5c")->isVisible());
    EXPECT_FALSE(w<TToolbarButton>("BitBtn10")->isVisible());
}

TEST_F(WizardTest, NoPrinterAndAccountsOutsideNrbAreToldAfterTheBuild)
{
    // With no printer reported, the printer box comes first after the build, as an error, and is
    // followed by the NRB information box.
    TForm9::drukarkiDlaTestow(false);
    app().WymaganyNRB = true;
    addAccount(efx::rachunek());
    TPrzelew z = efx::przelew();
    // Only this order's old-style number counts against NRB; the second order adds nothing, so the
    // box reports 1.
    z.ID = "12345678-1111-2222"; // old form
    addOrder(z);
    addOrder(efx::wynagrodzenie());

    open();
    build(0);
    ASSERT_EQ(page(), 2);
    EXPECT_EQ(boxes(),
              (std::vector<QString>{QStringLiteral("Brak zainstalowanych drukarek w systemie"),
                                    QStringLiteral("Ilość rachunków niezgodnych z NRB w pliku :1\n"
                                                   "TEN PLIK Z PRZELEWAMI MOŻE NIE ZOSTAĆ PRZYJĘTY "
                                                   "PRZEZ BANK!")}));
    EXPECT_EQ(msg::shownForTests().at(0).kind, msg::Kind::Error);
    EXPECT_EQ(msg::shownForTests().at(1).kind, msg::Kind::Information);
    // Without a printer, printing cannot be chosen and "no print" is forced, so BitBtn6 is shown
    // instead of BitBtn5.
    EXPECT_FALSE(w<QRadioButton>("RadioButton1")->isEnabled());
    EXPECT_TRUE(w<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_TRUE(w<TToolbarButton>("BitBtn4")->isVisible()) << "the preview works without a printer";
    EXPECT_TRUE(w<TToolbarButton>("BitBtn6")->isVisible());
    EXPECT_FALSE(w<TToolbarButton>("BitBtn5")->isVisible());
    // isHidden checks only the field's own hidden flag, whatever the visibility of its page; its
    // text is expected to be 32 characters long.
    EXPECT_FALSE(w<QLineEdit>("emde5")->isHidden());
    EXPECT_EQ(w<QLineEdit>("emde5")->text().size(), 32);
}

TEST_F(WizardTest, PrintChoiceFollowsTheCopiesAndIsRememberedOnRequest)
{
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    // The print choice is set before the build, so page 2 opens with printing selected and BitBtn5
    // shown.
    wizard->UstawWydruk(3, true);
    build(0);
    auto* copies = w<QSpinBox>("SpinEdit1");
    EXPECT_TRUE(w<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_TRUE(w<TToolbarButton>("BitBtn5")->isVisible());
    EXPECT_FALSE(w<TToolbarButton>("BitBtn6")->isVisible());

    // Selecting first makes the typed "0" replace the value, and zero copies switches to "no
    // print" and hides the spin box.
    copies->selectAll();
    QTest::keyClicks(copies, QStringLiteral("0"));
    EXPECT_TRUE(w<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_FALSE(copies->isVisible());
    EXPECT_TRUE(w<TToolbarButton>("BitBtn6")->isVisible());
    // Going back to printing raises the copy count from 0 to 1; Up then gives 2, the value stored
    // below.
    click("RadioButton1");
    EXPECT_EQ(copies->value(), 1) << "printing needs at least one copy";
    QTest::keyClick(copies, Qt::Key_Up);
    EXPECT_EQ(copies->value(), 2);

    // With CheckBox2 ticked, BitBtn5 stores copies 2 and DrukRaportu 0, then unticks the box for
    // the next run.
    click("CheckBox2");
    click("BitBtn5");
    ASSERT_EQ(page(), 3);
    EXPECT_EQ(storedSettings().LiczbaKopWydr, 2);
    EXPECT_EQ(storedSettings().DrukRaportu, 0);
    EXPECT_FALSE(w<QCheckBox>("CheckBox2")->isChecked());

    // Without the box nothing is written.
    click("BitBtn8");
    open();
    build(0);
    // The "no print" choice with the box unticked must leave DrukRaportu at 0; only the ticked run
    // below writes 1, and the copy count of 2 survives.
    click("RadioButton2");
    click("BitBtn6");
    EXPECT_EQ(storedSettings().DrukRaportu, 0);
    click("BitBtn8");
    open();
    build(0);
    EXPECT_FALSE(w<QCheckBox>("CheckBox2")->isChecked());
    click("CheckBox2");
    click("BitBtn6");
    EXPECT_EQ(storedSettings().DrukRaportu, 1);
    EXPECT_EQ(storedSettings().LiczbaKopWydr, 2);
}

TEST_F(WizardTest, FirstShowingOfTheMainWindowCopiesThePrintSettings)
{
    settings.LiczbaKopWydr = 4;
    settings.DrukRaportu = 1; // "NIE"
    writeSettings();
    // A fresh TForm9 gets its print settings only from PrzepiszUstawieniaEksportu, which reads
    // what writeSettings stored. For example, 4 copies and DrukRaportu 1 select RadioButton2.
    wizard = std::make_unique<TForm9>();
    PrzepiszUstawieniaEksportu();
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->value(), 4);
    EXPECT_TRUE(w<QRadioButton>("RadioButton2")->isChecked());

    // A second copy with DrukRaportu 0 switches to RadioButton1 and leaves the count of 4
    // unchanged.
    settings.DrukRaportu = 0;
    writeSettings();
    PrzepiszUstawieniaEksportu();
    EXPECT_TRUE(w<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(w<QSpinBox>("SpinEdit1")->value(), 4);
}

// One remembered-folder case: the stored value, the folder the first save must show, and whether
// exactly one message box is expected.
struct FolderCase
{
    const char* name;
    const char* remembered; // "<target>" and "<gone>" stand for test folders
    const char* shown; // "<home>", "<target>" or "<program>"
    // True only for a remembered folder that no longer exists, which brings up the disk box.
    bool box;
};

class WizardRememberedFolder : public WizardTest, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(WizardRememberedFolder, FirstSaveOfARunStartsInTheRememberedFolder)
{
    const FolderCase c = GetParam();
    // The lambda turns placeholders into the real test folders, so the same row text builds both
    // the stored value and the expected label.
    const auto put = [&](const char* s) {
        QString v = QString::fromUtf8(s);
        v.replace(QStringLiteral("<target>"), target.path());
        v.replace(QStringLiteral("<gone>"), target.path() + QStringLiteral("/nie-ma"));
        v.replace(QStringLiteral("<home>"), QDir::homePath());
        v.replace(QStringLiteral("<program>"), program.path());
        return v;
    };
    settings.Directoryy = cp::w(put(c.remembered));
    writeSettings();
    addAccount(efx::rachunek());
    addOrder(efx::przelew());

    open();
    build(0);
    toFolderPage();
    EXPECT_EQ(text("DirLabel1"), put(c.shown));
    EXPECT_EQ(boxes(),
              c.box ? std::vector<QString>{QStringLiteral("W stacji dysków nie ma dyskietki")}
                    : std::vector<QString>{});
    // After the first save the remembered-folder flag is cleared, which is why the second save
    // below starts from the folder last chosen.
    EXPECT_FALSE(app().UzyjZapamietanegoKatalogu);

    // Later saves start from the folder last shown.
    QDir(target.path()).mkdir(QStringLiteral("inny"));
    const QString other = target.path() + QStringLiteral("/inny");
    chooseFolder(other);
    click("BitBtn8");
    open();
    build(0);
    toFolderPage();
    EXPECT_EQ(text("DirLabel1"), other);
}

// The gone folder is target/nie-ma, which is never created, so the label falls back to the program
// folder and one box is shown.
INSTANTIATE_TEST_SUITE_P(Folders, WizardRememberedFolder,
                         ::testing::Values(FolderCase{"OldDriveDefaultIsHome", "A:\\", "<home>", false},
                                           FolderCase{"EmptyIsHome", "", "<home>", false},
                                           FolderCase{"ExistingFolder", "<target>", "<target>", false},
                                           FolderCase{"GoneFolderFallsBackToProgramFolder", "<gone>", "<program>",
                                                      true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The places list starts with home and ends with the remembered folder, which is current on
// opening; Home and End in the combo move DirLabel1 between the two.
TEST_F(WizardTest, PlacesOfferHomeAndTheRememberedFolder)
{
    QDir(target.path()).mkdir(QStringLiteral("zapamietany"));
    const QString remembered = target.path() + QStringLiteral("/zapamietany");
    settings.Directoryy = cp::w(remembered);
    writeSettings();
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    build(0);
    toFolderPage();

    auto* places = w<QComboBox>("DriveComboBox1");
    ASSERT_GE(places->count(), 2);
    EXPECT_EQ(places->itemText(0), QDir::homePath());
    EXPECT_EQ(places->findText(remembered), places->count() - 1);
    EXPECT_EQ(places->currentText(), remembered);
    places->setFocus();
    QTest::keyClick(places, Qt::Key_Home);
    EXPECT_EQ(text("DirLabel1"), QDir::homePath());
    QTest::keyClick(places, Qt::Key_End);
    EXPECT_EQ(text("DirLabel1"), remembered);
}

// The mount point df names for `folder`: the drive the box shows for it.
QString punktMontowania(const QString& folder)
{
    // df prints a header line and then the mount point, so the last trimmed line is the answer. On
    // a failure or a 60-second timeout a marker string is returned, so the comparison fails
    // showing it.
    QProcess df;
    df.start(QStringLiteral("df"), {QStringLiteral("--output=target"), folder});
    if (!df.waitForFinished(60000) || df.exitCode() != 0)
        return QStringLiteral("<df failed>");
    const QStringList linie = QString::fromLocal8Bit(df.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    return linie.last().trimmed();
}

// A folder chosen in the tree shows its drive in the box: home for a folder
// in it, else the mount the folder lies on.
TEST_F(WizardTest, DriveBoxShowsTheMountOfAFolderChosenInTheTree)
{
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    build(0);
    toFolderPage();
    auto* places = w<QComboBox>("DriveComboBox1");
    const QString home = QDir::homePath();
    for (const QString& folder :
         {QStringLiteral("/usr"), QStringLiteral("/proc"), QStringLiteral("/usr/share"), target.path()}) {
        // Canonical paths resolve symbolic links, so the test of whether a folder lies in home and
        // the path given to df both match what the tree chooses.
        const QString canon = QFileInfo(folder).canonicalFilePath();
        chooseFolder(canon);
        // For example, a folder under home expects home itself, while /proc expects whatever mount
        // df reports for it.
        const QString drive = canon.startsWith(home + QLatin1Char('/')) ? home : punktMontowania(canon);
        EXPECT_EQ(places->currentText().toStdString(), drive.toStdString()) << canon.toStdString();
    }
}

TEST_F(WizardTest, ChosenFolderIsRememberedOnlyWithTheBox)
{
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    open();
    build(0);
    // Saving without CheckBox1 leaves Directoryy at "A:\\"; BitBtn9 then closes from page 4.
    writeInto(target.path());
    EXPECT_EQ(storedSettings().Directoryy, "A:\\");
    click("BitBtn9");

    QDir(target.path()).mkdir(QStringLiteral("archiwum"));
    const QString folder = target.path() + QStringLiteral("/archiwum");
    open();
    build(0);
    toFolderPage();
    chooseFolder(folder);
    // Ticking CheckBox1 before BitBtn1 stores the chosen folder. The box is unticked again
    // afterwards, and the file lands in that folder.
    click("CheckBox1");
    click("BitBtn1");
    ASSERT_EQ(page(), 4);
    EXPECT_EQ(cp::q(storedSettings().Directoryy), folder);
    EXPECT_FALSE(w<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/A0312INT.140327")));
}

TEST_F(WizardTest, AFolderOutsideWindows1250IsRememberedExactly)
{
    addAccount(efx::rachunek());
    addOrder(efx::przelew());
    // Greek and CJK letters in the name check that the stored value keeps every character.
    const QString folder = target.path() + QStringLiteral("/Αθήνα 東京");
    ASSERT_TRUE(QDir().mkpath(folder));
    open();
    build(0);
    toFolderPage();
    chooseFolder(folder);
    click("CheckBox1");
    click("BitBtn1");
    ASSERT_EQ(page(), 4);
    EXPECT_EQ(storedSettings().Directoryy, folder.toUtf8().toStdString()) << "wirgo.ini keeps it as UTF-8";
    click("BitBtn9");

    // The next run's first save starts there.
    app().UzyjZapamietanegoKatalogu = true;
    WczytajUstawienia();
    open();
    build(0);
    toFolderPage();
    EXPECT_EQ(text("DirLabel1"), folder);
    EXPECT_TRUE(boxes().empty());
}

// Variant KVD: orders of two own accounts, some never reaching the file.
class WizardKvd : public WizardTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the account and order tables exist before anything is
        // added.
        WizardTest::SetUp();
        app().OpcjaKVD = app().OpcjaPA = true;
        addAccount(efx::rachunek());
        TRachunekWlasny off = efx::rachunek();
        off.Nr_rach = "61187000060000000000000123";
        // The second account is not marked for the file and has its own number; an order on it
        // stays behind.
        off.Zapis = "N";
        const int64_t offKey = addAccount(off);

        // The three exported orders are added first, and their keys are kept in insertion order to
        // match zapisaneZlecenia.
        exported.push_back(addOrder(efx::przelew()));
        exported.push_back(addOrder(efx::wynagrodzenie())); // no mark at all
        exported.push_back(addOrder(efx::zus()));
        TPrzelew z = efx::przelew();
        z.Zapis = "N";
        kept.push_back(addOrder(z));
        z = efx::przelew();
        z.TO.clear(); // incomplete
        kept.push_back(addOrder(z));
        z = efx::przelew();
        z.Nr_r = static_cast<int>(offKey);
        kept.push_back(addOrder(z));
        kept.push_back(addOrder(efx::podatek())); // tax office: not in this kind
        // kept is sorted ascending before the comparisons with orderKeys().
        std::sort(kept.begin(), kept.end());
    }

    std::vector<int64_t> exported;
    std::vector<int64_t> kept;
};

TEST_F(WizardKvd, ClosingAfterTheWriteDeletesExactlyTheExportedOrders)
{
    open();
    build();
    writeInto(target.path());
    ASSERT_EQ(page(), 4);
    ASSERT_EQ(wizard->wynik().zapisaneZlecenia, exported);
    // The write alone deletes nothing; all seven rows stay until the wizard is closed.
    EXPECT_EQ(orderKeys().size(), 7u) << "nothing goes before the wizard closes";

    // The grid keeps its filter while the rows go.
    db::Table& bazad = tables->Bazad;
    // With the filter on, 7 rows minus the 3 deleted leaves 4. The Zapis "N" order is still
    // hidden, so the grid must count 3.
    bazad.setFilter("Zapis <> 'N'");
    bazad.setFiltered(true);
    click("BitBtn9");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(bazad.filtered());
    EXPECT_EQ(bazad.recordCount(), 3) << "the unmarked order stays hidden";
    EXPECT_FALSE(app().PracaSeryjna);
    EXPECT_TRUE(app().EdycjaZFormularza);
    EXPECT_TRUE(boxes().empty());
    bazad.setFiltered(false);
    EXPECT_EQ(orderKeys(), kept);

    // Read by an independent reader: the rows are gone from the file.
    bazad.close();
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {bazad.filePath(), QStringLiteral("SELECT group_concat(Nr) FROM (SELECT Nr FROM bazagl ORDER BY Nr)")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("4,5,6,7")) << p.readAllStandardError().toStdString();
}

// The four ways of leaving the KVD wizard without a written file.
enum class KvdClose { BeforeWriting, AfterFailedWrite, OnTheFolderPage, WithTheWindowButton };

class WizardKvdKeeps : public WizardKvd, public ::testing::WithParamInterface<KvdClose>
{
};

TEST_P(WizardKvdKeeps, NothingIsDeletedWithoutAWrittenFile)
{
    open();
    build();
    // The keys are taken after the build, so each case is compared with the table as it stood
    // before it left.
    const std::vector<int64_t> all = orderKeys();
    switch (GetParam()) {
    case KvdClose::BeforeWriting:
        click("BitBtn7");
        break;
    case KvdClose::OnTheFolderPage:
        toFolderPage();
        click("BitBtn8");
        break;
    case KvdClose::AfterFailedWrite:
        // The test hook is set with 0 before writeInto; this is the failed write the case is named
        // for, and it still reaches page 4.
        atomicfile::failAfterForTests(0);
        writeInto(target.path());
        ASSERT_EQ(page(), 4);
        click("BitBtn9");
        break;
    case KvdClose::WithTheWindowButton:
        toFolderPage();
        wizard->close();
        break;
    }
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(orderKeys(), all);
}

INSTANTIATE_TEST_SUITE_P(Closes, WizardKvdKeeps,
                         ::testing::Values(KvdClose::BeforeWriting, KvdClose::AfterFailedWrite,
                                           KvdClose::OnTheFolderPage, KvdClose::WithTheWindowButton),
                         [](const auto& row) {
                             switch (row.param) {
                             case KvdClose::BeforeWriting:
                                 return std::string("BeforeWriting");
                             case KvdClose::AfterFailedWrite:
                                 return std::string("AfterFailedWrite");
                             case KvdClose::OnTheFolderPage:
                                 return std::string("OnTheFolderPage");
                             case KvdClose::WithTheWindowButton:
                                 return std::string("WithTheWindowButton");
                             }
                             // Reached only for a value outside the four enumerators, and it then
                             // gives an empty name.
                             return std::string();
                         });

// Another tool's trigger keeps one exported order in the file: none of them
// goes, and the box says so in Polish.
TEST_F(WizardKvd, AnOrderTheFileKeepsKeepsThemAllAndSaysWhy)
{
    db::Table& bazad = tables->Bazad;
    // The table is closed while sqlite3 adds the trigger and reopened after it. The trigger
    // silently ignores the delete of exported.at(1), the second exported order.
    bazad.close();
    QProcess s;
    s.start(QStringLiteral("sqlite3"),
            {bazad.filePath(),
             QStringLiteral("CREATE TRIGGER obcy BEFORE DELETE ON bazagl "
                            "WHEN old.rowid = %1 BEGIN SELECT "
                            "RAISE(IGNORE); END;")
                 .arg(exported.at(1))});
    ASSERT_TRUE(s.waitForFinished(60000));
    ASSERT_EQ(s.exitCode(), 0) << s.readAllStandardError().toStdString();
    bazad.open();
    const std::vector<int64_t> all = orderKeys();

    open();
    build();
    writeInto(target.path());
    ASSERT_EQ(page(), 4);
    click("BitBtn9");
    EXPECT_FALSE(wizard->isVisible());
    // One box in Polish explains the refusal, and every row, the other exported ones too, remains.
    EXPECT_EQ(boxes(),
              std::vector<QString>{QStringLiteral(
                  "Nie usunięto pozycji zapisanych do pliku: plik tabeli odrzucił zapis pozycji (wyzwalacz "
                  "dodany przez inny program).")});
    EXPECT_EQ(orderKeys(), all);
}

TEST_F(WizardKvd, WindowCloseAfterTheWriteAlsoDeletesAndOnlyOnce)
{
    open();
    build();
    writeInto(target.path());
    // Closing the window after a write deletes the exported orders just as BitBtn9 does.
    wizard->close();
    EXPECT_EQ(orderKeys(), kept);

    // A new export of what is left: nothing selected, nothing more goes.
    open();
    // Only unexported orders are left, so the build ends on page 4, and closing again deletes
    // nothing.
    build();
    ASSERT_EQ(page(), 4);
    click("BitBtn9");
    EXPECT_EQ(orderKeys(), kept);
}

} // namespace
