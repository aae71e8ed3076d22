// The shared file chooser, driven as a user: folders, masks, the action
// button that follows the selection, Escape, and the signing option.
#include "windows/bankfiles/file_chooser_driver.h"

#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/bankfiles/import_task.h"
#include "windows/bankfiles/md5_sign_task.h"
#include "windows/cut_text.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

// Each test gets a fresh temporary folder holding five files, one without a dot and one hidden,
// plus a subfolder with one file, and a new chooser window.
class FileChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* n : {"a.txt", "B.TXT", "c", ".ukryty", "dane.qvtx"})
            touch(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("podkatalog")));
        touch(dir.filePath(QStringLiteral("podkatalog/w_srodku.txt")));
        okno = std::make_unique<TForm19>();
    }

    // It is static so SetUp can call it; a failed open ends only touch, through ASSERT_TRUE.
    static void touch(const QString& p)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\r\n");
    }

    // Looks a child up by object name under okno; the steps use it for the controls of the window
    // they drive.
    template <typename T> T* c(const char* n) { return drv::dziecko<T>(okno.get(), n); }

    // The temporary path may contain symbolic links, and the chooser returns resolved paths, so
    // expected paths are built from this.
    QString canon() const { return QFileInfo(dir.path()).canonicalFilePath(); }

    QTemporaryDir dir;
    std::unique_ptr<TForm19> okno;
};

TEST_F(FileChooserTest, ChosenFileComesBackWithItsFullPath)
{
    // Steps are queued before WybierzPlik, because that call blocks until its modal window closes;
    // the step then runs inside it.
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        // Before a file is clicked the action button is disabled and "Wybrany plik" is empty.
        EXPECT_FALSE(c<TToolbarButton>("BitBtn1")->isEnabled());
        EXPECT_TRUE(c<QLineEdit>("Edit1")->text().isEmpty());
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("c")));
        EXPECT_EQ(c<QLineEdit>("Edit1")->text(), QStringLiteral("c"));
        QTest::mouseClick(c<TToolbarButton>("BitBtn1"), Qt::LeftButton);
    });
    const QString wybrany = okno->WybierzPlik(UstawieniaImportu());
    EXPECT_EQ(wybrany, canon() + QStringLiteral("/c"));
    EXPECT_EQ(m.niespodziewane(), 0);
    EXPECT_TRUE(m.wszystkieWykonane());
}

TEST_F(FileChooserTest, ATypedPathOpensItsFolderAndChoosesItsFile)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        auto* e = c<QLineEdit>("Edit1");
        e->setFocus();
        e->selectAll();
        // A folder name typed with Enter opens that folder; a full path to a file then chooses the
        // file without any message.
        QTest::keyClicks(e, QStringLiteral("podkatalog"));
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(QFileInfo(okno->katalog()).canonicalFilePath(), canon() + QStringLiteral("/podkatalog"));
        EXPECT_TRUE(drv::pliki(w).contains(QStringLiteral("w_srodku.txt")));
        e->selectAll();
        QTest::keyClicks(e, dir.path() + QStringLiteral("/B.TXT"));
        QTest::keyClick(e, Qt::Key_Return);
    });
    EXPECT_EQ(okno->WybierzPlik(UstawieniaImportu()), canon() + QStringLiteral("/B.TXT"));
    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_TRUE(msg::shownForTests().empty());
}

TEST_F(FileChooserTest, LettersTypedInTheListJumpToTheFile)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        auto* lista = c<QAbstractItemView>("FileListBox1");
        lista->setFocus();
        // Typing "da" in the file list jumps to dane.qvtx, the only name starting with it, and
        // that enables the action button.
        QTest::keyClicks(lista, QStringLiteral("da"));
        EXPECT_EQ(c<QLineEdit>("Edit1")->text(), QStringLiteral("dane.qvtx"));
        EXPECT_TRUE(c<TToolbarButton>("BitBtn1")->isEnabled());
        QTest::mouseClick(c<TToolbarButton>("BitBtn1"), Qt::LeftButton);
    });
    EXPECT_EQ(okno->WybierzPlik(UstawieniaImportu()), canon() + QStringLiteral("/dane.qvtx"));
}

TEST_F(FileChooserTest, ThePlaceFollowsTheFolderShown)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        auto* miejsce = c<QComboBox>("DriveComboBox1");
        ASSERT_TRUE(drv::przejdzDo(w, QDir::homePath()));
        // Home is shown with native separators; the root stays "/".
        EXPECT_EQ(miejsce->currentText(), QDir::toNativeSeparators(QDir::homePath()));
        ASSERT_TRUE(drv::przejdzDo(w, QStringLiteral("/")));
        EXPECT_EQ(miejsce->currentText(), QStringLiteral("/"));
        ASSERT_TRUE(drv::przejdzDo(w, QDir::homePath()));
        EXPECT_EQ(miejsce->currentText(), QDir::toNativeSeparators(QDir::homePath()));
        static_cast<QDialog*>(w)->reject();
    });
    okno->WybierzPlik(UstawieniaImportu());
    EXPECT_TRUE(m.wszystkieWykonane());
}

TEST_F(FileChooserTest, CallerSetsCaptionButtonAndInstruction)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Import z pliku w formacie QVTX (interfejs transakcyjny)"));
        EXPECT_EQ(c<TToolbarButton>("BitBtn1")->text(), QStringLiteral("&Importuj"));
        EXPECT_TRUE(c<QLabel>("StaticText1")
                        ->text()
                        .startsWith(QStringLiteral(
                            "Import służy do zaczytania danych z pliku o strukturze zgodnej z plikiem wyjściowym z "
                            "aplikacji \"Portalo off-line\". Zaczytywane")));
        EXPECT_FALSE(c<QCheckBox>("CheckBox1")->isVisible());
        static_cast<QDialog*>(w)->reject();
    });
    m.dodaj([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Generuj MD5 dla pliku"));
        EXPECT_EQ(c<TToolbarButton>("BitBtn1")->text(), QStringLiteral("&Podpisz"));
        EXPECT_EQ(c<QLabel>("StaticText1")->text(),
                  QStringLiteral("Wybierz plik z przelewami utworzony w innym programie, a następnie wybierz "
                                 "przycisk Podpisz\n\nPlik musi być w formacie akceptowalnym przez bank Velorn, w "
                                 "którym brakuje tylko podpisu MD5."));
        EXPECT_TRUE(c<QCheckBox>("CheckBox1")->isVisible());
        static_cast<QDialog*>(w)->reject();
    });
    // After signing has shown the option, the next caller's chooser is without it.
    m.dodaj([&](QWidget* w) {
        EXPECT_FALSE(c<QCheckBox>("CheckBox1")->isVisible());
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaImportu()).isEmpty());
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaPodpisu()).isEmpty());
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaImportu()).isEmpty());
    EXPECT_TRUE(m.wszystkieWykonane());
}

// "*.txt" also lists B.TXT, so the mask ignores case. With "*.qvtx;c" the list still shows names
// sorted, so c comes first.
TEST_F(FileChooserTest, TypedMaskFiltersAtOnceWithoutRegardToCase)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        // "*.*" lists every file, one without a dot too; hidden ones are left out.
        EXPECT_EQ(drv::pliki(w),
                  (QStringList{QStringLiteral("a.txt"), QStringLiteral("B.TXT"), QStringLiteral("c"),
                               QStringLiteral("dane.qvtx")}));
        auto* maska = c<QComboBox>("PlikMaska");
        maska->lineEdit()->selectAll();
        QTest::keyClicks(maska->lineEdit(), QStringLiteral("*.txt"));
        EXPECT_EQ(drv::pliki(w), (QStringList{QStringLiteral("a.txt"), QStringLiteral("B.TXT")}));
        maska->lineEdit()->selectAll();
        QTest::keyClicks(maska->lineEdit(), QStringLiteral("*.qvtx;c"));
        EXPECT_EQ(drv::pliki(w), (QStringList{QStringLiteral("c"), QStringLiteral("dane.qvtx")}));
        static_cast<QDialog*>(w)->reject();
    });
    okno->WybierzPlik(UstawieniaImportu());
    EXPECT_TRUE(m.wszystkieWykonane());
}

// The button follows the selection: a change of mask or folder after a file
// was chosen must not leave it enabled with nothing (or a stale file) chosen.
TEST_F(FileChooserTest, ActionButtonOnlyWhileAFileIsSelected)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        auto* przycisk = c<TToolbarButton>("BitBtn1");
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("a.txt")));
        EXPECT_TRUE(przycisk->isEnabled());
        auto* maska = c<QComboBox>("PlikMaska");
        maska->lineEdit()->selectAll();
        QTest::keyClicks(maska->lineEdit(), QStringLiteral("*.qvtx"));
        EXPECT_FALSE(przycisk->isEnabled());
        // After the mask hides a.txt, the selection, the button and the field are all cleared, not
        // left pointing at a stale file.
        EXPECT_TRUE(okno->wybranyPlik().isEmpty());
        // "Wybrany plik" names no file once none is selected.
        EXPECT_TRUE(c<QLineEdit>("Edit1")->text().isEmpty());

        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("dane.qvtx")));
        EXPECT_TRUE(przycisk->isEnabled());
        // Opening another folder clears the selection just as a mask change does.
        ASSERT_TRUE(drv::przejdzDo(w, dir.filePath(QStringLiteral("podkatalog"))));
        EXPECT_FALSE(przycisk->isEnabled());
        EXPECT_TRUE(c<QLineEdit>("Edit1")->text().isEmpty());
        maska->lineEdit()->selectAll();
        QTest::keyClicks(maska->lineEdit(), QStringLiteral("*.*"));
        EXPECT_EQ(drv::pliki(w), QStringList{QStringLiteral("w_srodku.txt")});
        // Enter with nothing chosen does not confirm.
        QTest::keyClick(c<QListView>("FileListBox1"), Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaImportu()).isEmpty());
    EXPECT_TRUE(m.wszystkieWykonane());
}

TEST_F(FileChooserTest, EscapeCancelsEvenWithAFileChosen)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("a.txt")));
        ASSERT_TRUE(c<TToolbarButton>("BitBtn1")->isEnabled());
        // Escape closes with msg::Cancel and an empty result, although a file was chosen and the
        // button was enabled.
        QTest::keyClick(c<QListView>("FileListBox1"), Qt::Key_Escape);
    });
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaImportu()).isEmpty());
    EXPECT_EQ(okno->result(), msg::Cancel);
    EXPECT_TRUE(m.wszystkieWykonane());
}

TEST_F(FileChooserTest, EnterConfirmsTheChosenFile)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("B.TXT")));
        // Enter in the list confirms the clicked file, and result() becomes msg::Yes.
        QTest::keyClick(c<QListView>("FileListBox1"), Qt::Key_Return);
    });
    EXPECT_EQ(okno->WybierzPlik(UstawieniaImportu()), canon() + QStringLiteral("/B.TXT"));
    EXPECT_EQ(okno->result(), msg::Yes);
}

TEST_F(FileChooserTest, NextShowingKeepsFolderAndMaskButNotTheSelection)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        auto* maska = c<QComboBox>("PlikMaska");
        maska->lineEdit()->selectAll();
        QTest::keyClicks(maska->lineEdit(), QStringLiteral("*.txt"));
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("a.txt")));
        QTest::mouseClick(c<TToolbarButton>("BitBtn1"), Qt::LeftButton);
    });
    // The second showing keeps the folder and the "*.txt" mask from the first, clears the
    // selection, and lists the folder among the places by its data.
    m.dodaj([&](QWidget* w) {
        EXPECT_EQ(okno->katalog(), canon());
        EXPECT_EQ(c<QComboBox>("PlikMaska")->currentText(), QStringLiteral("*.txt"));
        EXPECT_EQ(drv::pliki(w), (QStringList{QStringLiteral("a.txt"), QStringLiteral("B.TXT")}));
        EXPECT_FALSE(c<TToolbarButton>("BitBtn1")->isEnabled());
        EXPECT_TRUE(okno->wybranyPlik().isEmpty());
        // The folder is offered among the places.
        EXPECT_GE(c<QComboBox>("DriveComboBox1")->findData(canon()), 0);
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(okno->WybierzPlik(UstawieniaImportu()), canon() + QStringLiteral("/a.txt"));
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaImportu()).isEmpty());
    EXPECT_TRUE(m.wszystkieWykonane());
}

TEST_F(FileChooserTest, FolderThatIsGoneShowsEmptyListsAndStaysUsable)
{
    const QString zniknie = dir.filePath(QStringLiteral("podkatalog"));
    // The folder is set and then removed, so the chooser opens in a folder that no longer exists.
    okno->ustawKatalog(zniknie);
    ASSERT_TRUE(QDir(zniknie).removeRecursively());
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        EXPECT_TRUE(drv::pliki(w).isEmpty());
        EXPECT_FALSE(c<TToolbarButton>("BitBtn1")->isEnabled());
        // The home place takes the user out of it.
        auto* miejsca = c<QComboBox>("DriveComboBox1");
        // Home is the first place, so Home in the combo leads out of the missing folder.
        ASSERT_EQ(miejsca->findData(QDir::homePath()), 0);
        QTest::keyClick(miejsca, Qt::Key_Home);
        EXPECT_EQ(okno->katalog(), QDir::homePath());
        static_cast<QDialog*>(w)->reject();
    });
    okno->WybierzPlik(UstawieniaImportu());
    EXPECT_TRUE(m.wszystkieWykonane());
}

// Settings for a third caller, with a button caption ending in two spaces, used by the caption and
// accelerator tests.
UstawieniaWyboru UstawieniaKonwersji()
{
    UstawieniaWyboru u;
    u.tytul = QStringLiteral("Konwersja pliku z użyciem szablonu");
    u.przycisk = QStringLiteral("&Otwórz  ");
    u.instrukcja = QStringLiteral("Wybierz plik z danymi o przelewach utworzony w innym programie, a następnie "
                                  "kliknij przycisk Otwórz\n\nWybrany szablon: \"Bank\"\nOpis: wyciąg");
    return u;
}

// Both buttons are flat dialog buttons: a grey confirm button that Enter
// presses and a red Anuluj that Escape presses, their pictures on the right.
TEST_F(FileChooserTest, ButtonsAreGreyConfirmAndRedAnuluj)
{
    struct Przycisk
    {
        const char* nazwa;
        const char* podpis;
        WinColor kolor;
        int wynik;
        bool anuluje;
        bool domyslny;
    };
    // The first row is the confirm button, which is the default and returns msg::Yes; the second
    // is Anuluj, which cancels and returns msg::Cancel.
    const Przycisk tabela[] = {
        {"BitBtn1", "&Podpisz ", 0xC1C1C1, msg::Yes, false, true},
        {"ToolbarButton2", "Anuluj  ", 0x2F19E3, msg::Cancel, true, false},
    };
    // No standard Qt buttons or button box may be present; only the two TToolbarButton objects act
    // as buttons.
    EXPECT_TRUE(okno->findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(okno->findChildren<QToolButton*>().isEmpty());
    EXPECT_TRUE(okno->findChildren<QDialogButtonBox*>().isEmpty());
    for (const Przycisk& p : tabela) {
        SCOPED_TRACE(p.nazwa);
        auto* b = c<TToolbarButton>(p.nazwa);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(drv::u8(b->text()), p.podpis);
        EXPECT_EQ(b->size(), QSize(89, 25));
        EXPECT_EQ(b->color(), p.kolor);
        EXPECT_EQ(b->modalResult(), p.wynik);
        EXPECT_EQ(b->cancel(), p.anuluje);
        EXPECT_EQ(b->isDefault(), p.domyslny);
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->font().pixelSize(), 11);
        EXPECT_EQ(b->layout(), blGlyphRight);
        EXPECT_EQ(b->margin(), 4);
        EXPECT_FALSE(b->glyph().isNull());
    }
    EXPECT_EQ(c<TToolbarButton>("ToolbarButton2")->palette().color(QPalette::ButtonText), QColor(Qt::white));
}

// Each caller's caption fits its button; nothing in the window is cut.
TEST_F(FileChooserTest, NoTextIsCutForAnyCaller)
{
    struct Wywolanie
    {
        UstawieniaWyboru ustawienia;
        const char* podpis;
    };
    // Each queued step keeps a reference to its row of tabela, which outlives every WybierzPlik
    // call below.
    const Wywolanie tabela[] = {
        {UstawieniaKonwersji(), "&Otwórz  "},
        {UstawieniaImportu(), "&Importuj"},
        {UstawieniaPodpisu(), "&Podpisz"},
    };
    drv::Modalne m;
    for (const Wywolanie& w : tabela)
        m.dodaj([&](QWidget* okienko) {
            SCOPED_TRACE(w.podpis);
            auto* b = c<TToolbarButton>("BitBtn1");
            EXPECT_EQ(drv::u8(b->text()), w.podpis);
            EXPECT_EQ(b->height(), 25);
            EXPECT_GE(b->width(), 89);
            // ucieteTeksty collects every text cut in the window, so one failure lists them all.
            const QStringList uciete = wintest::ucieteTeksty(okienko);
            EXPECT_TRUE(uciete.isEmpty()) << drv::u8(uciete.join(QLatin1Char('\n')));
            // Each step ends with Anuluj, so all three calls return empty and the last result is
            // msg::Cancel.
            QTest::mouseClick(c<TToolbarButton>("ToolbarButton2"), Qt::LeftButton);
        });
    for (const Wywolanie& w : tabela)
        EXPECT_TRUE(okno->WybierzPlik(w.ustawienia).isEmpty());
    EXPECT_EQ(okno->result(), msg::Cancel);
    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_EQ(m.niespodziewane(), 0);
}

// Anuluj with a file chosen gives nothing; the accelerator of the confirm
// button works only once a file is chosen, and then gives the file.
TEST_F(FileChooserTest, AnulujAndTheAcceleratorGiveTheirResults)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("a.txt")));
        QTest::mouseClick(c<TToolbarButton>("ToolbarButton2"), Qt::LeftButton);
    });
    m.dodaj([&](QWidget* w) {
        // Alt shortcuts reach only an active window, so the second showing is activated before any
        // key is sent.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* lista = c<QListView>("FileListBox1");
        // Nothing chosen yet: Alt+O and Enter leave the window open.
        QTest::keyClick(lista, Qt::Key_O, Qt::AltModifier);
        QTest::keyClick(lista, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("c")));
        QTest::keyClick(lista, Qt::Key_O, Qt::AltModifier);
    });
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaKonwersji()).isEmpty());
    EXPECT_EQ(okno->result(), msg::Cancel);
    EXPECT_EQ(okno->WybierzPlik(UstawieniaKonwersji()), canon() + QStringLiteral("/c"));
    EXPECT_EQ(okno->result(), msg::Yes);
    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_EQ(m.niespodziewane(), 0);
}

// With the signing option focused (it takes no letters) the plain letter of
// "&Podpisz" presses it, as Alt+P does; the ticked option is read after.
TEST_F(FileChooserTest, PlainLetterOnTheOptionSignsWithIt)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        ASSERT_TRUE(drv::kliknijPlik(w, QStringLiteral("B.TXT")));
        auto* opcja = c<QCheckBox>("CheckBox1");
        // The click at x=5 ticks the option through its box. The plain P sent while the option has
        // the focus then presses "&Podpisz", and the tick is still read afterwards.
        QTest::mouseClick(opcja, Qt::LeftButton, {}, QPoint(5, opcja->height() / 2));
        opcja->setFocus();
        QTest::keyClick(opcja, Qt::Key_P);
    });
    EXPECT_EQ(okno->WybierzPlik(UstawieniaPodpisu()), canon() + QStringLiteral("/B.TXT"));
    EXPECT_TRUE(okno->bezKoncaLinii());
    EXPECT_TRUE(m.wszystkieWykonane());
}

// Typing a folder's name in the folder list goes to it, Enter opens it.
TEST_F(FileChooserTest, TypingAFolderNameInTheFolderListFindsIt)
{
    drv::Modalne m;
    m.dodaj([&](QWidget* w) {
        ASSERT_TRUE(drv::przejdzDo(w, dir.path()));
        auto* foldery = c<QListWidget>("DirectoryListBox1");
        foldery->setFocus();
        // Typing "pod" moves the current item to podkatalog, and Enter then opens it and lists its
        // one file.
        QTest::keyClicks(foldery, QStringLiteral("pod"));
        ASSERT_NE(foldery->currentItem(), nullptr);
        EXPECT_EQ(foldery->currentItem()->text(), QStringLiteral("podkatalog"));
        QTest::keyClick(foldery, Qt::Key_Return);
        EXPECT_EQ(QFileInfo(okno->katalog()).canonicalFilePath(), canon() + QStringLiteral("/podkatalog"));
        EXPECT_EQ(drv::pliki(w), QStringList{QStringLiteral("w_srodku.txt")});
        QTest::mouseClick(c<TToolbarButton>("ToolbarButton2"), Qt::LeftButton);
    });
    EXPECT_TRUE(okno->WybierzPlik(UstawieniaImportu()).isEmpty());
    EXPECT_TRUE(m.wszystkieWykonane());
}

} // namespace
