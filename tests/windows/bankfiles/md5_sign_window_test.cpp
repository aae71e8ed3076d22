// MD5 signing as a user does it: pick a file in the chooser, read the
// information box, go on to the next file or close.
#include "windows/bankfiles/file_chooser_driver.h"

#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/ui/msgbox.h"
#include "widgets/toolbar_button.h"
#include "windows/bankfiles/md5_sign_task.h"
#include "windows/bankfiles/sign_info_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

// Returns an empty string when the file cannot be opened, so a missing output file compares as
// empty.
std::string czytaj(const QString& p)
{
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// md5sum, the independent peer, in upper case.
std::string md5sum(const std::string& bajty)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {QStringLiteral("-")});
    if (!p.waitForStarted())
        return "md5sum missing";
    p.write(bajty.data(), static_cast<qint64>(bajty.size()));
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput().left(32).toUpper().toStdString();
}

// Splits the digest into groups of four separated by spaces, the way the information box shows it.
// For example, "D41D8CD9" becomes "D41D 8CD9".
std::string grupy(const std::string& md5)
{
    std::string out;
    for (size_t i = 0; i < md5.size(); i += 4)
        out += (i ? " " : "") + md5.substr(i, 4);
    return out;
}

class Md5SignTest : public ::testing::Test
{
protected:
    // The chooser and the information window are created up front so scripted steps can find them.
    // The main window is shown so tests can check whether the command closes it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetAppStateForTests();
        msg::scriptForTests({});
        wybor = std::make_unique<TForm19>();
        info = std::make_unique<TForm17>();
        glowne.show();
    }
    void TearDown() override
    {
        info.reset();
        wybor.reset();
        msg::endScriptForTests();
        // Clears any injected write failure so it cannot carry over into the next test.
        atomicfile::failAfterForTests(-1);
        resetAppStateForTests();
    }

    QString zapisz(const char* nazwa, const std::string& bajty)
    {
        const QString p = dir.filePath(QString::fromUtf8(nazwa));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bajty.data(), static_cast<qint64>(bajty.size()));
        return p;
    }
    // A step on the information box: note its text, press a button.
    drv::Modalne::Krok odczytaj(const char* przycisk)
    {
        // Checks that the modal window is the information window and records its text before
        // pressing the named button. ToolbarButton1 goes on to the next file; ToolbarButton2
        // closes.
        return [this, przycisk](QWidget* w) {
            EXPECT_EQ(w, info.get());
            EXPECT_EQ(w->windowTitle(), QStringLiteral(" Informacja"));
            komunikaty.push_back(info->tekst());
            QTest::mouseClick(drv::dziecko<TToolbarButton>(w, przycisk), Qt::LeftButton);
        };
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm19> wybor;
    std::unique_ptr<TForm17> info;
    QWidget glowne;
    QStringList komunikaty;
};

TEST_F(Md5SignTest, SignsTheChosenFileBesideItAndSaysWhereWithWhichSignature)
{
    // Line feeds alone, no line end at the end: the copy has CR LF throughout.
    const QString plik = zapisz("przelewy.txt", "linia 1\nlinia 2");
    // The expected copy converts each LF to CR LF and adds a final CR LF. The digest is computed
    // over this normalized text, not over the bytes on disk.
    const std::string tresc = "linia 1\r\nlinia 2\r\n";
    const std::string md5 = md5sum(tresc);
    drv::Modalne m;
    m.dodaj(drv::wybierz(plik));
    m.dodaj(odczytaj("ToolbarButton2"));
    GenerujMD5DlaPliku(&glowne);

    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_EQ(m.niespodziewane(), 0);
    // The output file sits beside the input with ".md5" appended. It holds the normalized content,
    // the digest, and CR LF.
    EXPECT_EQ(czytaj(plik + QStringLiteral(".md5")), tresc + md5 + "\r\n");
    ASSERT_EQ(komunikaty.size(), 1);
    EXPECT_EQ(drv::u8(komunikaty[0]),
              "Dla pliku: \n" + drv::u8(plik) + "\n\nzostał wygenerowany ciąg MD5: \n" + grupy(md5)
                  + "\n\nnazwa pliku wyjściowego: \n" + drv::u8(plik) + ".md5");
    // The last digest is also kept in application state.
    EXPECT_EQ(app().OstatnieMD5, md5);
    EXPECT_TRUE(msg::shownForTests().empty());
    EXPECT_TRUE(glowne.isVisible());
}

TEST_F(Md5SignTest, NextFileThenTheSignedCopyIsRefusedAsAlreadySigned)
{
    const QString plik = zapisz("dane.txt", ":QVTX:1.0:1:20150312:1403:a:b:\r\nID1:KO5:\r\n:1:5:\r\n");
    drv::Modalne m;
    m.dodaj(drv::wybierz(plik));
    m.dodaj(odczytaj("ToolbarButton1")); // "&Podpisz następny plik"
    // After "next file", the chooser reopens. Picking the signed copy is refused, so no ".md5.md5"
    // file is made.
    m.dodaj(drv::wybierz(plik + QStringLiteral(".md5")));
    m.dodaj(odczytaj("ToolbarButton2"));
    GenerujMD5DlaPliku(&glowne);

    EXPECT_TRUE(m.wszystkieWykonane());
    ASSERT_EQ(komunikaty.size(), 2);
    EXPECT_EQ(drv::u8(komunikaty[1]), "Plik:\n" + drv::u8(plik) + ".md5\njest już podpisany!");
    EXPECT_FALSE(QFile::exists(plik + QStringLiteral(".md5.md5")));
}

TEST_F(Md5SignTest, FileSignedWithTheDateTimeLineWasMadeByThisProgram)
{
    // A file carrying the date-time line is refused as already signed by the program, and no
    // output is written.
    const QString plik
        = zapisz("A0312INT.datetime", czytaj(QStringLiteral(WIRGO_TEST_DATA "/verifier/A0312INT.datetime")));
    drv::Modalne m;
    m.dodaj(drv::wybierz(plik));
    m.dodaj(odczytaj("ToolbarButton2"));
    GenerujMD5DlaPliku(&glowne);

    ASSERT_EQ(komunikaty.size(), 1);
    EXPECT_EQ(drv::u8(komunikaty[0]),
              "Plik:\n" + drv::u8(plik) + "\nzostał utworzony w programie Portalo off-line i jest już podpisany!");
    EXPECT_FALSE(QFile::exists(plik + QStringLiteral(".md5")));
}

TEST_F(Md5SignTest, TickedOptionLeavesNoLineEndAfterTheSignature)
{
    const QString plik = zapisz("bez.txt", "a\r\nb\r\n");
    drv::Modalne m;
    // The second argument ticks the chooser's option, which drops the line end after the digest.
    m.dodaj(drv::wybierz(plik, true));
    m.dodaj(odczytaj("ToolbarButton2"));
    GenerujMD5DlaPliku(&glowne);
    EXPECT_EQ(czytaj(plik + QStringLiteral(".md5")), "a\r\nb\r\n" + md5sum("a\r\nb\r\n"));
}

TEST_F(Md5SignTest, EmptyFileIsSignedWithTheSignatureOfNothing)
{
    const QString plik = zapisz("pusty.txt", "");
    drv::Modalne m;
    m.dodaj(drv::wybierz(plik));
    m.dodaj(odczytaj("ToolbarButton2"));
    GenerujMD5DlaPliku(&glowne);
    EXPECT_EQ(czytaj(plik + QStringLiteral(".md5")), "D41D8CD98F00B204E9800998ECF8427E\r\n");
    // The constant is checked against md5sum of empty input, so the expectation above does not
    // stand on its own.
    EXPECT_EQ(md5sum(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(Md5SignTest, WriteFailureIsShownAndLeavesNoFile)
{
    const QString plik = zapisz("dane.txt", "x\r\n");
    const QString stary = zapisz("dane.txt.md5", "stary");
    // An injected atomic-write failure. The existing ".md5" file must keep its old content, an
    // error box names the path and the reason, and the information box never appears.
    atomicfile::failAfterForTests(3);
    drv::Modalne m;
    m.dodaj(drv::wybierz(plik));
    GenerujMD5DlaPliku(&glowne);

    EXPECT_TRUE(m.wszystkieWykonane());
    EXPECT_EQ(m.niespodziewane(), 0);
    EXPECT_TRUE(komunikaty.isEmpty());
    EXPECT_EQ(czytaj(stary), "stary");
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].kind, msg::Kind::Error);
    EXPECT_EQ(drv::u8(msg::shownForTests()[0].text),
              "Błąd zapisu do \"" + drv::u8(stary) + "\"!\nBrak miejsca na dysku");
}

// One parameter row: the test name, whether the command runs as the start window's task, whether
// the chooser is cancelled, and whether the main window should still be visible afterwards.
struct TrybZadania
{
    const char* nazwa;
    bool zadanieZMenuStartowego;
    bool anuluj; // cancel the chooser rather than close the information box
    bool glowneOtwarte;
};

class Md5TaskModeTest : public Md5SignTest, public ::testing::WithParamInterface<TrybZadania>
{
};

// As the start window's single task the command ends the program by closing
// the main window; from the main window's menu it goes back there.
TEST_P(Md5TaskModeTest, MainWindowClosedOnlyInTheStartWindowTask)
{
    app().ZadanieZMenuStartowego = GetParam().zadanieZMenuStartowego;
    const QString plik = zapisz("a.txt", "a\r\n");
    drv::Modalne m;
    if (GetParam().anuluj) {
        // Pressing ToolbarButton2 on the chooser cancels it, so no output file is written.
        m.dodaj(drv::kliknij("ToolbarButton2"));
    } else {
        m.dodaj(drv::wybierz(plik));
        m.dodaj(odczytaj("ToolbarButton2"));
    }
    GenerujMD5DlaPliku(&glowne);
    EXPECT_TRUE(m.wszystkieWykonane());
    // The main window is closed only in the start-task modes, whether the chooser was cancelled or
    // the information box was closed.
    EXPECT_EQ(glowne.isVisible(), GetParam().glowneOtwarte);
    EXPECT_EQ(QFile::exists(plik + QStringLiteral(".md5")), !GetParam().anuluj);
}

// The test names come from each row's nazwa field.
INSTANTIATE_TEST_SUITE_P(Tryby, Md5TaskModeTest,
                         ::testing::Values(TrybZadania{"MenuClosed", false, false, true},
                                           TrybZadania{"MenuCancelled", false, true, true},
                                           TrybZadania{"StartTaskClosed", true, false, false},
                                           TrybZadania{"StartTaskCancelled", true, true, false}),
                         [](const auto& i) { return std::string(i.param.nazwa); });

} // namespace
