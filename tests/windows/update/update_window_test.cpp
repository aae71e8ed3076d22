// The update window as a user runs it from the main window's menu: the new
// version lands beside the program and the restart is asked for only when
// the update file is whole; otherwise the user reads why and nothing changes.
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/register/main_window_fixture.h"

#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "update/net/full_speed_server.h"
#include "update/net/net_http_client.h"
#include "update/self_update.h"
#include "update/update_server.h"
#include "widgets/toolbar_button.h"
#include "windows/cut_text.h"
#include "windows/forms.h"
#include "windows/update/update_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace {

using updtest::Bzip2;
using updtest::ReadFile;
using updtest::WriteFile;

// Returns the bytes of the program file named by FAKE_WIRGO. The tests compress it with Bzip2 to
// make the update file, and after unpacking they compare TMP/wirgo against it.
QByteArray NativeProgram()
{
    return ReadFile(QStringLiteral(FAKE_WIRGO));
}

// A tiny shell script serves as the installed program. ExpectUntouched compares wirgo against
// these bytes one by one, so any replacement of the installed program is caught.
const QByteArray kOldProgram = "#!/bin/sh\necho stary\n";

// Answers a download without any network. Pobierz writes the whole body into the target at once
// and reports status 200, the given length as the announced size and the body's size as the amount
// received. A body of 100 bytes with a length of update.size() therefore reads as a download cut
// short.
class FakeDownload : public upd::Pobieranie
{
public:
    explicit FakeDownload(QByteArray b, qint64 length)
        : body(std::move(b))
        , dlugosc(length)
    {
    }
    upd::WynikPobrania Pobierz(const QString& url, QIODevice& cel) override
    {
        cel.write(body);
        upd::WynikPobrania w;
        w.status = 200;
        w.powod = QStringLiteral("OK");
        w.dlugosc = dlugosc;
        w.odebrane = body.size();
        w.adres = url;
        return w;
    }
    QByteArray body;
    qint64 dlugosc;
};

// Points the program folder and WIRGO_NOSNIK at two temporary folders. It replaces starting a
// process and ending the program with recorders, so an update can run to its end inside the test.
// The destructor undoes each of these.
class UpdateWindow : public mwtest::MainWindow
{
protected:
    explicit UpdateWindow(bool kvd = false)
        : mwtest::MainWindow(3, kvd)
    {
        EXPECT_TRUE(program.isValid() && media.isValid());
        paths::setProgramFolder(program.path());
        qputenv("WIRGO_NOSNIK", media.path().toUtf8());
        WriteFile(inProgram("wirgo"), kOldProgram);
        // Appends the program and then its arguments to one list, so started[0] is the interpreter
        // and started[5] is the variant. It returns true, so the window treats the script as
        // started.
        upd::setStarterForTests([this](const QString& p, const QStringList& a, const QString& d) {
            started.push_back(p);
            started.append(a);
            startedIn = d;
            return true;
        });
        // exitCode stays -1 unless the window asks the program to end. The successful updates
        // expect 9 here.
        TForm15::setZakonczenieForTests([this](int code) { exitCode = code; });
    }
    // Resets each replacement, including any download factory a test installed, so the next test
    // starts without lambdas bound to this test's locals. Form15 is deleted so that each test
    // builds a fresh window.
    ~UpdateWindow() override
    {
        TForm15::setZakonczenieForTests({});
        TForm15::setPobieranie({});
        upd::setStarterForTests({});
        qunsetenv("WIRGO_NOSNIK");
        paths::setProgramFolder(QString());
        delete forms().Form15.data();
    }
    QString inProgram(const char* name) const { return program.filePath(QString::fromUtf8(name)); }

    // Opens the window from the menu; `step` runs in it and must close it.
    void Open(const std::function<void(QWidget*)>& step)
    {
        auto* item = c<QAction>("AktualizacjaItem");
        ASSERT_TRUE(item->isVisible());
        EXPECT_EQ(item->text(), QStringLiteral("&Aktualizacja z dyskietki"));
        drv::Modalne m;
        m.dodaj(step);
        item->trigger();
        EXPECT_TRUE(m.wszystkieWykonane());
        EXPECT_EQ(m.niespodziewane(), 0);
    }
    // The state a refused or cancelled update must leave: the old program's bytes, no unpacked
    // TMP/wirgo, no script, nothing started and no request to end.
    void ExpectUntouched()
    {
        EXPECT_EQ(ReadFile(inProgram("wirgo")), kOldProgram);
        EXPECT_FALSE(QFileInfo::exists(inProgram("TMP/wirgo")));
        EXPECT_FALSE(QFileInfo::exists(inProgram("xzc.sh")));
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(exitCode, -1);
    }

    // media stands for the root of the removable media. Tests put the update file under PENDRIVE
    // or DYSK, with the name in either WG2AKT.BIN or WG2Akt.bin case.
    QTemporaryDir program, media;
    QStringList started;
    QString startedIn;
    int exitCode = -1;
};

TEST_F(UpdateWindow, UpdateFromRemovableMediaUnpacksBesideTheProgramAndRestarts)
{
    // The progress bar counts compressed bytes, so its maximum must equal this array's size.
    const QByteArray update = Bzip2(NativeProgram());
    WriteFile(media.filePath(QStringLiteral("PENDRIVE/WG2AKT.BIN")), update);
    Open([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Aktualizuj"));
        EXPECT_EQ(drv::dziecko<QLabel>(w, "StaticText1")->text(),
                  QStringLiteral("Włóż dyskietkę z aktualizacją do napędu dyskietek i kliknij Aktualizuj"));
        EXPECT_EQ(drv::dziecko<QTextEdit>(w, "RichEdit1")->toPlainText(),
                  QStringLiteral("Na dyskietce powinien znajdować się plik o nazwie WG2akt.bin"));
        EXPECT_FALSE(drv::dziecko<TToolbarButton>(w, "BitBtn3")->isVisible());
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn1"), Qt::LeftButton);
        auto* bar = drv::dziecko<QProgressBar>(w, "ProgressBar1");
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(bar->maximum(), update.size());
    });
    EXPECT_TRUE(msg::shownForTests().empty());
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
    EXPECT_TRUE(QFileInfo(inProgram("TMP/wirgo")).isExecutable());
    EXPECT_EQ(ReadFile(inProgram("wirgo")), kOldProgram) << "replaced only after the program has ended";
    EXPECT_EQ(ReadFile(inProgram("xzc.sh")), QByteArray::fromStdString(upd::TrescSkryptu()));
    // sh runs the script with the folder, this process's pid, the program's name, an empty variant
    // entry for the plain program (the KVD tests expect "kvd" there), and then 120 and 60.
    EXPECT_EQ(started,
              (QStringList{QStringLiteral("/bin/sh"), inProgram("xzc.sh"), program.path(),
                           QString::number(QCoreApplication::applicationPid()), QStringLiteral("wirgo"), QString(),
                           QStringLiteral("120"), QStringLiteral("60")}));
    EXPECT_EQ(startedIn, program.path());
    // 9 is the code the window passes to the ending recorder after the script has started.
    EXPECT_EQ(exitCode, 9);
    // PlikAktualizacji holds the path the update was read from, so it names the file found on the
    // medium.
    EXPECT_EQ(PlikAktualizacji, media.filePath(QStringLiteral("PENDRIVE/WG2AKT.BIN")));
}

// A script that cannot be started leaves nothing of the attempt behind: the
// program goes on as it was, and says why.
TEST_F(UpdateWindow, ScriptThatCannotStartLeavesNothing)
{
    // A starter that fails makes the window undo what it has already unpacked and show one
    // message.
    upd::setStarterForTests([](const QString&, const QStringList&, const QString&) { return false; });
    WriteFile(media.filePath(QStringLiteral("PENDRIVE/WG2Akt.bin")), Bzip2(NativeProgram()));
    Open([&](QWidget* w) {
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn1"), Qt::LeftButton);
        // After the failure the window stays open, so the step closes it itself with Anuluj
        // (BitBtn2).
        EXPECT_TRUE(w->isVisible());
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"), Qt::LeftButton);
    });
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].text,
              QStringLiteral("Nie można uruchomić skryptu aktualizacji (/bin/sh). Program nie został zmieniony."));
    ExpectUntouched();
    // Not only TMP/wirgo but the TMP folder itself is gone.
    EXPECT_FALSE(QFileInfo::exists(inProgram("TMP")));
}

// name becomes the suffix of the test's name. message is a part that both error boxes must
// contain, one box from each click.
struct MediaCase
{
    const char* name;
    std::function<QByteArray()> file; // null: no update file on any medium
    const char* message;
};

class UpdateWindowRefuses : public UpdateWindow, public ::testing::WithParamInterface<MediaCase>
{
};

TEST_P(UpdateWindowRefuses, SaysWhyAndStaysOpenWithTheProgramUntouched)
{
    // Without a file nothing is written, so the search over the media finds nothing.
    if (GetParam().file)
        WriteFile(media.filePath(QStringLiteral("DYSK/WG2Akt.bin")), GetParam().file());
    Open([&](QWidget* w) {
        // A second click finds what the first one left and refuses again.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn1"), Qt::LeftButton);
            EXPECT_TRUE(w->isVisible());
            // Empty again: a full bar reads as success.
            EXPECT_EQ(drv::dziecko<QProgressBar>(w, "ProgressBar1")->value(), 0);
        }
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"), Qt::LeftButton);
    });
    // Two clicks give two boxes: the second click does not reuse what the first one read.
    ASSERT_EQ(msg::shownForTests().size(), 2u);
    for (const msg::Shown& s : msg::shownForTests()) {
        EXPECT_EQ(s.kind, msg::Kind::Error);
        EXPECT_TRUE(s.text.contains(QString::fromUtf8(GetParam().message))) << drv::u8(s.text);
    }
    ExpectUntouched();
}

// CutShort keeps only the first 4000 compressed bytes. NotCompressed writes the program
// uncompressed. NotAProgram compresses text that is no executable.
INSTANTIATE_TEST_SUITE_P(
    Media, UpdateWindowRefuses,
    ::testing::Values(
        MediaCase{"NoMedium", {}, "Nie znaleziono pliku WG2Akt.bin"},
        MediaCase{"CutShort", [] { return Bzip2(NativeProgram()).left(4000); },
                  "jest niekompletny: dane kończą się przed końcem skompresowanego programu. Program nie został "
                  "zmieniony."},
        MediaCase{"NotCompressed", [] { return NativeProgram(); },
                  "jest uszkodzony: nie zawiera danych spakowanych programem bzip2 (error -5)."},
        MediaCase{"NotAProgram", [] { return Bzip2("tekst"); }, "nie zawiera programu dla systemu Linux"}),
    [](const auto& i) { return std::string(i.param.name); });

// The KVD variant downloads the update instead of searching the media, and it shows BitBtn3 in
// place of BitBtn1.
class UpdateWindowKvd : public UpdateWindow
{
protected:
    UpdateWindowKvd()
        : UpdateWindow(true)
    {
    }
};

TEST_F(UpdateWindowKvd, DownloadsWithReleaseNotesAndRestartsAsKvd)
{
    // WERSJA.INF is written in CP1250 with CRLF line ends. The window must show it decoded, with a
    // plain newline, as checked below.
    WriteFile(inProgram("WERSJA.INF"), QByteArray::fromStdString(cp::utf8ToCp1250("Wersja 2.38\r\nPoprawki: zażółć")));
    const QByteArray update = Bzip2(NativeProgram());
    TForm15::setPobieranie([&] { return std::make_unique<FakeDownload>(update, update.size()); });
    Open([&](QWidget* w) {
        EXPECT_FALSE(drv::dziecko<TToolbarButton>(w, "BitBtn1")->isVisible());
        EXPECT_TRUE(drv::dziecko<TToolbarButton>(w, "BitBtn3")->isVisible());
        EXPECT_EQ(drv::dziecko<QLabel>(w, "StaticText1")->text(),
                  QStringLiteral("Aby zainstalować nową wersję programu kliknij przycisk Aktualizuj"));
        EXPECT_EQ(drv::dziecko<QTextEdit>(w, "RichEdit1")->toPlainText(),
                  QStringLiteral("Wersja 2.38\nPoprawki: zażółć"));
        // Return presses the default button. In this variant that is the visible BitBtn3.
        QTest::keyClick(w, Qt::Key_Return); // the default button
    });
    // gtest builds the message only when the check fails, so front() is reached only when the list
    // is not empty.
    EXPECT_TRUE(msg::shownForTests().empty()) << drv::u8(msg::shownForTests().front().text);
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
    // The download is kept as WG2Akt.bin in the program folder, and PlikAktualizacji names that
    // copy.
    EXPECT_EQ(ReadFile(inProgram("WG2Akt.bin")), update);
    EXPECT_EQ(started.value(5), QStringLiteral("kvd"));
    EXPECT_EQ(exitCode, 9);
    EXPECT_EQ(PlikAktualizacji, inProgram("WG2Akt.bin"));
}

TEST_F(UpdateWindowKvd, CutDownloadNeitherInstallsNorFallsBackOnAnEarlierOne)
{
    const QByteArray update = Bzip2(NativeProgram());
    WriteFile(inProgram("WG2Akt.bin"), update); // an earlier, whole download
    TForm15::setPobieranie([&] { return std::make_unique<FakeDownload>(update.left(100), update.size()); });
    Open([&](QWidget* w) {
        // Without WERSJA.INF the window shows this text in place of the release notes.
        EXPECT_EQ(drv::dziecko<QTextEdit>(w, "RichEdit1")->toPlainText(), QStringLiteral("Brak pliku WERSJA.INF"));
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn3"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        // The refusal leaves the window open, so Escape closes it.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(msg::shownForTests()[0].text,
              QStringLiteral("Pobieranie aktualizacji zostało przerwane: odebrano 100 z %1 bajtów. Program nie został "
                             "zmieniony.")
                  .arg(update.size()));
    ExpectUntouched();
    EXPECT_EQ(ReadFile(inProgram("WG2Akt.bin")), update);
}

} // namespace

namespace {

TEST_F(UpdateWindowKvd, DownloadsFromTheBanksServerOnlyAWholeUpdate)
{
    const QByteArray update = Bzip2(NativeProgram());
    // Serves the update over real HTTP. The two bases are told apart here only by what the window
    // does with them: the first one must end in the "jest niekompletny" message, the second in an
    // install.
    updtest::UpdateServer nginx;
    ASSERT_TRUE(nginx.start(update));
    // After a refusal the window is still open and the step closes it with Anuluj. After a success
    // the restart has already closed it.
    const auto click = [&] {
        Open([&](QWidget* w) {
            QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn3"), Qt::LeftButton);
            if (w->isVisible())
                QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"), Qt::LeftButton);
        });
    };

    qputenv("WIRGO_SERWER_AKTUALIZACJI", nginx.base("uciety").toUtf8());
    click();
    ASSERT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_TRUE(msg::shownForTests()[0].text.contains(QStringLiteral("jest niekompletny")))
        << drv::u8(msg::shownForTests()[0].text);
    ExpectUntouched();

    qputenv("WIRGO_SERWER_AKTUALIZACJI", nginx.base("lustro").toUtf8());
    click();
    qunsetenv("WIRGO_SERWER_AKTUALIZACJI");
    // The list still holds only the first attempt's box, so the second attempt showed none.
    EXPECT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
    EXPECT_EQ(ReadFile(inProgram("WG2Akt.bin")), update);
    EXPECT_EQ(started.value(5), QStringLiteral("kvd"));
    EXPECT_EQ(exitCode, 9);
}

} // namespace

namespace {

// ---- the buttons ----

struct Przycisk
{
    // objectName by which drv::dziecko finds the button.
    const char* name;
    const char* caption;
    // Whether the button is visible in the plain variant; the next field gives the same for KVD.
    bool plain; // shown without KVD
    bool kvd; // shown in variant KVD
    // The result the window gets when this button closes it. The cancel tests expect 2, Anuluj's
    // value.
    int modalResult;
    bool cancel;
    bool isDefault;
    QRgb picture; // a colour only the button's picture has
};

// Each variant has exactly one visible default button, BitBtn1 or BitBtn3. BitBtn2 is the cancel
// button in both.
const Przycisk kPrzyciski[] = {
    {"BitBtn1", "Aktualizuj", true, false, 1, false, true, qRgb(0, 128, 0)},
    {"BitBtn3", "Aktualizuj", false, true, 0, false, true, qRgb(0, 70, 160)},
    {"BitBtn2", "Anuluj", true, true, 2, true, false, qRgb(192, 0, 0)},
};

// Grey flat buttons with a black caption and the picture right of it,
// 4 pixels inside the frame; no text of the window cut.
void ExpectButtons(QWidget* w, bool kvd)
{
    for (const Przycisk& p : kPrzyciski) {
        SCOPED_TRACE(p.name);
        auto* b = drv::dziecko<TToolbarButton>(w, p.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isVisible(), kvd ? p.kvd : p.plain);
        EXPECT_EQ(b->text(), QString::fromUtf8(p.caption));
        EXPECT_EQ(b->size(), QSize(89, 25));
        // 0xC1C1C1 is 193 in each channel, the grey the pixel at (3,3) must have in the grab
        // below.
        EXPECT_EQ(b->color(), WinColor(0xC1C1C1));
        EXPECT_EQ(b->font().pixelSize(), 11);
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->layout(), blGlyphRight);
        EXPECT_EQ(b->margin(), 4);
        EXPECT_EQ(b->modalResult(), p.modalResult);
        EXPECT_EQ(b->cancel(), p.cancel);
        EXPECT_EQ(b->isDefault(), p.isDefault);
        // Hidden buttons are left out of the pixel checks.
        if (!b->isVisible())
            continue;
        const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(img.pixel(3, 3), qRgb(193, 193, 193));
        // napisDo is the rightmost black column, the caption's end. obrazekOd and obrazekDo are
        // the outermost columns in the picture's own colour.
        int napisDo = -1, obrazekOd = img.width(), obrazekDo = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) == qRgb(0, 0, 0))
                    napisDo = std::max(napisDo, x);
                if (img.pixel(x, y) == p.picture) {
                    obrazekOd = std::min(obrazekOd, x);
                    obrazekDo = std::max(obrazekDo, x);
                }
            }
        // With width 89 the picture must lie in columns 68 to 83 (89-21 and 89-6), wholly right of
        // the caption, which reaches past column 20.
        EXPECT_GT(napisDo, 20);
        EXPECT_GT(obrazekOd, napisDo);
        EXPECT_GE(obrazekOd, img.width() - 21);
        EXPECT_LE(obrazekDo, img.width() - 6);
    }
    // No standard Qt buttons: every button of the window is a TToolbarButton.
    EXPECT_TRUE(w->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(wintest::ucieteTeksty(w).isEmpty()) << drv::u8(wintest::ucieteTeksty(w).join(QLatin1Char('\n')));
}

// Sends keys where a user's keys would go, to the focused child when there is one and to the
// window otherwise.
QWidget* Focused(QWidget* w)
{
    return w->focusWidget() ? w->focusWidget() : w;
}

TEST_F(UpdateWindow, ButtonsAreGreyFlatButtonsWithTheirPictures)
{
    Open([&](QWidget* w) {
        ExpectButtons(w, false);
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"), Qt::LeftButton);
    });
}

TEST_F(UpdateWindowKvd, ButtonsAreGreyFlatButtonsWithTheirPictures)
{
    Open([&](QWidget* w) {
        ExpectButtons(w, true);
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"), Qt::LeftButton);
    });
}

// A way of closing the window. krok receives the window and must make it close.
struct Zamkniecie
{
    const char* name;
    std::function<void(QWidget*)> krok;
};

class UpdateWindowCancels : public UpdateWindow, public ::testing::WithParamInterface<Zamkniecie>
{
};

TEST_P(UpdateWindowCancels, WithResultTwoAndNothingDone)
{
    WriteFile(media.filePath(QStringLiteral("DYSK/WG2Akt.bin")), Bzip2(NativeProgram()));
    Open([&](QWidget* w) {
        GetParam().krok(w);
        EXPECT_FALSE(w->isVisible());
    });
    // 2 is BitBtn2's modalResult, so every way of closing reads as Anuluj.
    EXPECT_EQ(forms().Form15->result(), 2);
    EXPECT_TRUE(msg::shownForTests().empty());
    ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Ways, UpdateWindowCancels,
                         ::testing::Values(Zamkniecie{"Anuluj",
                                                      [](QWidget* w) {
                                                          QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"),
                                                                            Qt::LeftButton);
                                                      }},
                                           Zamkniecie{"Escape",
                                                      [](QWidget* w) { QTest::keyClick(Focused(w), Qt::Key_Escape); }},
                                           Zamkniecie{"CloseBox",
                                                      [](QWidget* w) {
                                                          // Sent directly, the close event takes the path the
                                                          // title bar's close box takes.
                                                          QCloseEvent e;
                                                          QApplication::sendEvent(w, &e);
                                                      }}),
                         [](const auto& i) { return std::string(i.param.name); });

// The captions underline no letter, so letters reach no button; Enter
// presses Aktualizuj, which closes the window only by restarting.
TEST_F(UpdateWindow, EnterUpdatesAndLettersPressNothing)
{
    WriteFile(media.filePath(QStringLiteral("DYSK/WG2Akt.bin")), Bzip2(NativeProgram()));
    Open([&](QWidget* w) {
        // Plain letters and letters with Alt, among them the first letters of both captions. Since
        // no letter is underlined, none may press a button.
        for (const Qt::KeyboardModifier m : {Qt::NoModifier, Qt::AltModifier})
            for (const Qt::Key k : {Qt::Key_A, Qt::Key_U})
                QTest::keyClick(Focused(w), k, m);
        EXPECT_TRUE(w->isVisible());
        // -1 shows that no update ran and no ending was asked for.
        EXPECT_EQ(exitCode, -1);
        QTest::keyClick(Focused(w), Qt::Key_Return);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(forms().Form15->result(), 1);
    EXPECT_TRUE(msg::shownForTests().empty());
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
    // Eight entries, the same list as in the plain restart test.
    EXPECT_EQ(started.size(), 8);
    EXPECT_EQ(exitCode, 9);
}

// While the download runs the event loop turns: Anuluj, Escape and the
// close box stop it and then close the window; a second Aktualizuj cannot
// start another one.
class UpdateWindowStops : public UpdateWindowKvd, public ::testing::WithParamInterface<Zamkniecie>
{
};

TEST_P(UpdateWindowStops, ARunningDownloadAndChangesNothing)
{
    // Writes 100 bytes and then runs w while the download is still inside Pobierz. After that it
    // writes the whole body through FakeDownload, but marks the result cancelled if Przerwij was
    // called. The window must therefore discard a complete body it was told to stop.
    class Wolne : public FakeDownload
    {
    public:
        using FakeDownload::FakeDownload;
        upd::WynikPobrania Pobierz(const QString& url, QIODevice& cel) override
        {
            cel.write(body.left(100)); // part of it has come
            w();
            upd::WynikPobrania r = FakeDownload::Pobierz(url, cel);
            r.anulowane = przerwane;
            return r;
        }
        void Przerwij() override { przerwane = true; }
        std::function<void()> w;
        bool przerwane = false;
    };
    const QByteArray update = Bzip2(NativeProgram());
    int pobrania = 0;
    bool przerwane = false;
    TForm15::setPobieranie([&] {
        auto d = std::make_unique<Wolne>(update, update.size());
        Wolne* dd = d.get();
        // Runs in the middle of the download. Anuluj must still work, while BitBtn3 is disabled,
        // so the click on it must not start a second download (pobrania stays 1). The close step
        // must only ask the download to stop: the window stays visible and the .part file stays
        // until Pobierz returns.
        d->w = [&, dd] {
            ++pobrania;
            QWidget* w = forms().Form15;
            EXPECT_TRUE(drv::dziecko<TToolbarButton>(w, "BitBtn2")->isEnabled());
            EXPECT_FALSE(drv::dziecko<TToolbarButton>(w, "BitBtn3")->isEnabled());
            QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn3"), Qt::LeftButton);
            EXPECT_FALSE(dd->przerwane);
            GetParam().krok(w);
            // Copies the flag out, because the download object is gone by the time the test checks
            // it.
            przerwane = dd->przerwane;
            EXPECT_TRUE(w->isVisible()) << "closed under the running download";
            EXPECT_TRUE(QFileInfo::exists(inProgram("WG2Akt.bin.part")));
        };
        return d;
    });
    Open([&](QWidget* w) {
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn3"), Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(pobrania, 1);
    EXPECT_TRUE(przerwane);
    EXPECT_EQ(forms().Form15->result(), 2);
    EXPECT_TRUE(msg::shownForTests().empty()) << drv::u8(msg::shownForTests().front().text);
    ExpectUntouched();
    // Both the partial file and the final name are removed, so no earlier file is left for a later
    // attempt.
    EXPECT_FALSE(QFileInfo::exists(inProgram("WG2Akt.bin.part")));
    EXPECT_FALSE(QFileInfo::exists(inProgram("WG2Akt.bin")));
}

INSTANTIATE_TEST_SUITE_P(Ways, UpdateWindowStops,
                         ::testing::Values(Zamkniecie{"Anuluj",
                                                      [](QWidget* w) {
                                                          QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"),
                                                                            Qt::LeftButton);
                                                      }},
                                           Zamkniecie{"Escape",
                                                      [](QWidget* w) { QTest::keyClick(Focused(w), Qt::Key_Escape); }},
                                           Zamkniecie{"CloseBox",
                                                      [](QWidget* w) {
                                                          QCloseEvent e;
                                                          QApplication::sendEvent(w, &e);
                                                      }}),
                         [](const auto& i) { return std::string(i.param.name); });

// A server that keeps the socket full: Escape pressed shortly after
// Aktualizuj, with the download under way, stops it at once and closes the
// window, and nothing of it stays in the program folder.
TEST_F(UpdateWindowKvd, EscapeStopsADownloadFromAServerAtFullSpeed)
{
    // NoLength announces no size, so only the cap set below ends the download. At 64 MB that cap
    // lies far beyond the 16 MB at which Escape is pressed.
    FullSpeedServer server(FullSpeedServer::NoLength);
    // Far beyond what comes before Escape: the download must end by it.
    upd::setNajwiekszyPlikForTests(64 * 1024 * 1024);
    qputenv("WIRGO_SERWER_AKTUALIZACJI", QByteArray::fromStdString(server.base()));
    const QString part = inProgram("WG2Akt.bin.part");
    // The user looks at the download each time the event loop turns and
    // presses Escape once 16 MB have come.
    qint64 seen = 0, largestStep = 0;
    bool pressed = false;
    QTimer user;
    // A zero timer fires each time the event loop turns. largestStep records the most the .part
    // file grew between two turns.
    QObject::connect(&user, &QTimer::timeout, [&] {
        const qint64 now = QFileInfo(part).size();
        largestStep = std::max(largestStep, now - seen);
        seen = now;
        // Escape is pressed only once, at the first turn that sees at least 16 MB.
        if (!pressed && now >= 16 * 1024 * 1024) {
            pressed = true;
            QTest::keyClick(Focused(forms().Form15), Qt::Key_Escape);
        }
    });
    Open([&](QWidget* w) {
        user.start(0);
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn3"), Qt::LeftButton);
        user.stop();
        EXPECT_FALSE(w->isVisible());
    });
    qunsetenv("WIRGO_SERWER_AKTUALIZACJI");
    upd::setNajwiekszyPlikForTests(0);
    EXPECT_TRUE(pressed);
    // The loop turned between reads (what the file holds may lag a read
    // behind in its buffer), so the key was taken at once.
    EXPECT_LE(largestStep, 2 * THttpClient::kBodyRead);
    EXPECT_EQ(forms().Form15->result(), 2);
    EXPECT_TRUE(msg::shownForTests().empty()) << drv::u8(msg::shownForTests().front().text);
    ExpectUntouched();
    // Only the installed program remains: no .part file, no WG2Akt.bin and no TMP.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("wirgo")});
}

// The instruction does not touch the window's top edge.
TEST_F(UpdateWindow, InstructionKeepsAMarginFromTheTop)
{
    Open([&](QWidget* w) {
        auto* t = drv::dziecko<QLabel>(w, "StaticText1");
        // The label's top-left corner lies at least 8 pixels inside the window, both down from the
        // top and in from the left.
        EXPECT_GE(t->mapTo(w, QPoint(0, 0)).y(), 8);
        EXPECT_GE(t->mapTo(w, QPoint(0, 0)).x(), 8);
        QTest::mouseClick(drv::dziecko<TToolbarButton>(w, "BitBtn2"), Qt::LeftButton);
    });
}

} // namespace
