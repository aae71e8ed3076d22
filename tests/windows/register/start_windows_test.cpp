// The splash, the about window and the start window as a user meets them:
// the gauge and the self-closing splash, the documentation buttons and the
// system information, and the start window's three tasks, each ending the
// program when its window closes.
#include "core/app_state.h"
#include "core/settings_file.h"
#include "core/tables.h"
#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "windows/bankfiles/file_chooser.h"
#include "windows/convert/template_window.h"
#include "windows/cut_text.h"
#include "windows/forms.h"
#include "windows/register/about_window.h"
#include "windows/register/dialog_buttons_check.h"
#include "windows/register/main_window.h"
#include "windows/register/main_window_startup.h"
#include "windows/register/progress_window.h"
#include "windows/register/settings_window.h"
#include "windows/register/settings_window_fixture.h"
#include "windows/register/splash_window.h"
#include "windows/register/start_window.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

using namespace wintest;

namespace {

// ---- splash ----

class Splash : public WindowEnv
{
};

// Notes how long after its start a window was hidden, at the moment it was.
struct ZegarUkrycia : QObject
{
    // Started by the test just before the splash is constructed, so the elapsed time covers
    // construction as well as showing.
    QElapsedTimer odStartu;
    // -1 means not yet hidden; only the first Hide event is recorded, so any later hide of the
    // same window cannot overwrite the measurement.
    qint64 ukryte = -1;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && ukryte < 0)
            ukryte = odStartu.elapsed();
        // Returning false lets the Hide event go on to the window, so the filter only observes and
        // never changes how the splash behaves.
        return false;
    }
};

TEST_F(Splash, ShowsTheProductAndItsGaugeAndClosesItselfAfterThreeSeconds)
{
    // Its three seconds run from its making.
    ZegarUkrycia zegar;
    zegar.odStartu.start();
    // The constructor receives the program parameters; a list without KOLOR leaves OpcjaKOLOR
    // false, as checked right after.
    TForm11 s({QStringLiteral("PA")});
    // The clock was started before construction, so installing the filter afterwards still
    // measures from the splash's making.
    s.installEventFilter(&zegar);
    EXPECT_FALSE(app().OpcjaKOLOR);
    EXPECT_EQ(s.size(), QSize(500, 321));
    EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(child<QLabel>(&s, "Aplikacja")->text(), QStringLiteral("Portalo off-line"));
    EXPECT_EQ(child<QLabel>(&s, "Wersja")->text(), QStringLiteral("2.37 (2015-03-16) "));
    auto* gauge = child<QProgressBar>(&s, "Gauge1");
    EXPECT_EQ(gauge->maximum(), 10);
    EXPECT_EQ(gauge->value(), 0);
    s.show();
    // Twelve steps against a maximum of 10: the expected value of 10 after them shows the gauge
    // stays at its maximum when stepped past it.
    for (int i = 0; i < 12; ++i)
        s.Krok();
    EXPECT_EQ(gauge->value(), 10);
    // The program block waits for it: it must go by itself, and not too soon
    // (measured as it goes, however late a busy machine lets the test look;
    // a coarse timer may come up to 5% early).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.isVisible(); }, 20000));
    // 2850 is 3000 ms less 5%, the early firing the comment above allows for a coarse timer.
    EXPECT_GE(zegar.ukryte, 2850);
}

// One row of the colour table: the parameters given to the splash, and whether they must switch
// KOLOR on; name becomes the generated test's suffix.
struct KolorCase
{
    const char* name;
    QStringList parametry;
    bool kolor;
};

class SplashColours : public WindowEnv, public ::testing::WithParamInterface<KolorCase>
{
};

TEST_P(SplashColours, SwitchKolorInAnyCaseGivesThePlainColour)
{
    // Constructing the splash is what reads the parameters, since app().OpcjaKOLOR is checked
    // immediately after.
    TForm11 s(GetParam().parametry);
    EXPECT_EQ(app().OpcjaKOLOR, GetParam().kolor);
    const QColor tlo = s.palette().color(QPalette::Window);
    // With KOLOR the background must follow the application's button colour; without it a fixed
    // RGB value is expected.
    if (GetParam().kolor)
        EXPECT_EQ(tlo, QApplication::palette().color(QPalette::Button));
    else
        EXPECT_EQ(tlo, QColor(0xB3, 0xCC, 0xEC));
}

// No parameter, upper case, lower case among other words, and a longer word that merely contains
// KOLOR, which must not switch it on because only a whole parameter counts.
INSTANTIATE_TEST_SUITE_P(Cases, SplashColours,
                         ::testing::Values(KolorCase{"None", {}, false},
                                           KolorCase{"Upper", {QStringLiteral("KOLOR")}, true},
                                           KolorCase{"Lower", {QStringLiteral("nie"), QStringLiteral("kolor")}, true},
                                           KolorCase{"WholeParameterOnly", {QStringLiteral("KOLORY")}, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- about window ----

class About : public WindowEnv
{
protected:
    void SetUp() override
    {
        WindowEnv::SetUp();
        // Opening a URL is replaced by recording it in otwarte, so no viewer is launched and the
        // documentation tests can check what would have opened.
        TForm5::otwieranieDlaTestow([this](const QUrl& u) { otwarte.push_back(u); });
        // Fixed figures of 2400 MHz and 2048 MiB (2048 << 20 = 2147483648 bytes) make the system
        // panel's text predictable; see the Memo1 expectation below.
        TForm5::pomiaryDlaTestow([] { return 2400.0; }, [] { return uint64_t(2048) << 20; });
        // Created only after both hooks are installed.
        okno = std::make_unique<TForm5>();
    }
    void TearDown() override
    {
        // The window is destroyed first, then both hooks are set back to empty so the next test
        // starts without them.
        okno.reset();
        TForm5::otwieranieDlaTestow({});
        TForm5::pomiaryDlaTestow({}, {});
        WindowEnv::TearDown();
    }
    void pokaz()
    {
        okno->show();
        // Waiting for exposure makes child visibility meaningful and lets the mouse clicks that
        // follow reach the buttons.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(okno.get()));
    }
    std::unique_ptr<TForm5> okno;
    std::vector<QUrl> otwarte;
};

struct DocCase
{
    const char* name;
    // Which documentation files are written to the program folder before the window is shown.
    bool htm, pdf;
};

class AboutDocs : public About, public ::testing::WithParamInterface<DocCase>
{
};

TEST_P(AboutDocs, OnlyTheDocumentationThatCanBeOpenedHasItsButton)
{
    // Written before pokaz, because button visibility is checked straight after showing.
    if (GetParam().htm)
        writeFile(inProgram("Dokumentacja.htm"), "<html></html>");
    if (GetParam().pdf)
        writeFile(inProgram("Dokumentacja.pdf"), "%PDF-1.4");
    pokaz();
    auto* html = child<TToolbarButton>(okno.get(), "HTML");
    auto* pdf = child<TToolbarButton>(okno.get(), "PDF");
    EXPECT_EQ(html->isVisible(), GetParam().htm);
    EXPECT_EQ(pdf->isVisible(), GetParam().pdf);
    // PDF is clicked first when present, so its URL is otwarte[0]; the HTML check uses back()
    // because in the Both case it is the second entry.
    if (GetParam().pdf) {
        QTest::mouseClick(pdf, Qt::LeftButton);
        ASSERT_EQ(otwarte.size(), 1u);
        EXPECT_EQ(otwarte[0], QUrl::fromLocalFile(inProgram("Dokumentacja.pdf")));
    }
    if (GetParam().htm) {
        QTest::mouseClick(html, Qt::LeftButton);
        ASSERT_FALSE(otwarte.empty());
        EXPECT_EQ(otwarte.back(), QUrl::fromLocalFile(inProgram("Dokumentacja.htm")));
    }
}

// All four combinations of the two files.
INSTANTIATE_TEST_SUITE_P(Cases, AboutDocs,
                         ::testing::Values(DocCase{"None", false, false}, DocCase{"PdfOnly", false, true},
                                           DocCase{"HtmlOnly", true, false}, DocCase{"Both", true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(About, IconShowsTheSystemInformationAndBlinksBackToVisible)
{
    // Set before showing; with KVD the name label gains " KVD", as the Nazwa expectation shows.
    app().AdresIP = "192.168.1.7";
    app().OpcjaKVD = true;
    pokaz();
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("O programie..."));
    EXPECT_EQ(child<QLabel>(okno.get(), "Nazwa")->text(), QStringLiteral("Portalo off-line KVD"));
    EXPECT_EQ(child<QLabel>(okno.get(), "Wersja")->text(), QStringLiteral("2.37 (2015-03-16) "));
    auto* panel = child<QWidget>(okno.get(), "PanelInfo");
    // The system panel starts hidden and opens only from the icon.
    EXPECT_FALSE(panel->isVisible());

    auto* ikona = child<QLabel>(okno.get(), "Image1");
    QTest::mouseClick(ikona, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    // 2048 MiB is shown as 2049 MB, the same one added to whole megabytes that the formatMemory
    // test below expects, and the speed uses a decimal comma.
    EXPECT_EQ(child<QPlainTextEdit>(okno.get(), "Memo1")->toPlainText(),
              QStringLiteral("Prędkość procesora   : 2400,0 MHz\n"
                             "Wielkość pamięci RAM : 2049 MB\n"
                             "Adres IP komputera   : 192.168.1.7"));
    // Blinking: the icon goes away and comes back, ten toggles 100 ms apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ikona->isVisible(); }, 10000));
    // mruga() turning false means the blinking has ended; ten toggles are an even count, so the
    // icon ends visible, as checked next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !okno->mruga(); }, 10000));
    EXPECT_TRUE(ikona->isVisible());
    EXPECT_TRUE(child<QLabel>(okno.get(), "Nazwa")->isVisible());

    // A click on the panel hides it; so does closing the window.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(ikona, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    // Escape hides the window; on the next showing the panel is hidden again and Memo1 empty, so
    // old figures never reappear.
    QTest::keyClick(okno.get(), Qt::Key_Escape);
    EXPECT_FALSE(okno->isVisible());
    pokaz();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(child<QPlainTextEdit>(okno.get(), "Memo1")->toPlainText().isEmpty());
    QTest::mouseClick(child<TToolbarButton>(okno.get(), "Wyjdz"), Qt::LeftButton);
    EXPECT_FALSE(okno->isVisible());
}

TEST_F(About, SystemPanelOpensAndClosesAboutTheWindowsCentre)
{
    pokaz();
    // Centre and height are taken before the click, to compare while the panel grows and after it
    // closes.
    const QPoint srodek = okno->geometry().center();
    const int wysokosc = okno->height();
    QTest::mouseClick(okno->Image1, Qt::LeftButton);
    ASSERT_TRUE(okno->PanelInfo->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return okno->height() > wysokosc; }, 10000));
    // A tolerance of one pixel lets an odd change in height split unevenly above and below the
    // centre.
    EXPECT_LE((okno->geometry().center() - srodek).manhattanLength(), 1) << "grew about its centre";
    QTest::mouseClick(okno->PanelInfo, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return okno->height() == wysokosc; }, 10000));
    EXPECT_EQ(okno->geometry().center(), srodek) << "back where it was";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !okno->mruga(); }, 10000));
}

// Placed by Pokaz, filled with its texts as it shows, then the panel: the
// window's centre stays on the screen's centre throughout.
TEST_F(About, PlacedAtTheScreensCentreItStaysThereAsItFillsAndGrows)
{
    // Pokaz does not return until the window closes, since srodki must already hold both samples
    // afterwards; the checks therefore run from a zero-delay timer inside it.
    okno->NaSrodkuEkranu();
    std::vector<QPoint> srodki;
    QTimer::singleShot(0, okno.get(), [this, &srodki] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return okno->isVisible(); }, 10000));
        // Pending events are handled so the first placement has settled before the first centre is
        // sampled.
        QCoreApplication::processEvents();
        srodki.push_back(okno->frameGeometry().center());
        const int wysokosc = okno->height();
        QTest::mouseClick(okno->Image1, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return okno->height() > wysokosc; }, 10000));
        srodki.push_back(okno->frameGeometry().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !okno->mruga(); }, 10000));
        // Closing the window lets Pokaz return, so the assertions after it can run.
        okno->close();
    });
    okno->Pokaz();
    const QPoint ekran = QGuiApplication::primaryScreen()->availableGeometry().center();
    ASSERT_EQ(srodki.size(), 2u);
    for (const QPoint& p : srodki)
        EXPECT_LE((p - ekran).manhattanLength(), 2) << p.x() << "," << p.y();
}

TEST_F(About, ButtonsAreGreyDocumentationButtonsAndARedCancelWyjdz)
{
    writeFile(inProgram("Dokumentacja.htm"), "<html></html>");
    writeFile(inProgram("Dokumentacja.pdf"), "%PDF-1.4");
    pokaz();
    const int szer = okno->HTML->width();
    // Wider than the standard 89 so its caption fits; ucieteTeksty below confirms nothing is cut.
    EXPECT_GT(szer, 89); // widened to its caption
    // In Qt an '&' in a caption marks the mnemonic letter; the W of Wyjdź is what the Alt+W test
    // below relies on.
    sprawdzPrzyciski(okno.get(),
                     {
                         {"HTML", u"Instrukcja obsługi (HTML)", QSize(szer, 25), kSzaraTwarz, kCzarny, 0, false, false},
                         {"PDF", u"Instrukcja obsługi (PDF)", okno->PDF->size(), kSzaraTwarz, kCzarny, 0, false, false},
                         {"Wyjdz", u"&Wyjdź ", QSize(89, 25), kCzerwonaTwarz, kBialy, 0, true, false},
                     });
    EXPECT_EQ(okno->PDF->height(), 25);
    // An empty list means no caption in the window is shown truncated.
    EXPECT_EQ(ucieteTeksty(okno.get()), QStringList());
    // With the system information too.
    QTest::mouseClick(okno->Image1, Qt::LeftButton);
    ASSERT_TRUE(okno->PanelInfo->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !okno->mruga(); }, 10000));
    EXPECT_EQ(ucieteTeksty(okno.get()), QStringList());
}

// The version stands right after "Wersja:", the information heading right
// after its picture, and "Wirgo" after the old name's label.
TEST_F(About, ValuesStandNextToTheirLabels)
{
    pokaz();
    QTest::mouseClick(okno->Image1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !okno->mruga(); }, 10000));
    auto odstep = [this](const char* lewy, const char* prawy) {
        QWidget* l = child<QWidget>(okno.get(), lewy);
        QWidget* p = child<QWidget>(okno.get(), prawy);
        // Vertical centres are compared after integer division by 4, e.g. 41 and 43 both give 10,
        // so small offsets within one band still pass.
        EXPECT_EQ(l->mapTo(okno.get(), QPoint(0, l->height() / 2)).y() / 4,
                  p->mapTo(okno.get(), QPoint(0, p->height() / 2)).y() / 4)
            << lewy << " " << prawy;
        // Gap in window coordinates from the left widget's right edge to the right widget's left
        // edge.
        return p->mapTo(okno.get(), QPoint(0, 0)).x() - l->mapTo(okno.get(), QPoint(l->width(), 0)).x();
    };
    EXPECT_LE(odstep("Label3", "Wersja"), 12);
    EXPECT_LE(odstep("ImageInfo", "Label8"), 12);
    EXPECT_LE(odstep("Label9", "Label10"), 12);
}

// Escape, Alt+W and a plain W close the window; Enter does not.
TEST_F(About, EscapeAndItsLetterCloseTheWindowEnterDoesNot)
{
    struct Klawisz
    {
        Qt::Key k;
        Qt::KeyboardModifiers mod;
    };
    // Each key gets a fresh showing, since a working key hides the window.
    for (const Klawisz& k : {Klawisz{Qt::Key_Escape, Qt::NoModifier}, Klawisz{Qt::Key_W, Qt::AltModifier},
                             Klawisz{Qt::Key_W, Qt::NoModifier}}) {
        pokaz();
        okno->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
        // Return comes first and must leave the window open: no default button closes it.
        QTest::keyClick(okno.get(), Qt::Key_Return);
        EXPECT_TRUE(okno->isVisible());
        QTest::keyClick(okno.get(), k.k, k.mod);
        EXPECT_FALSE(okno->isVisible()) << k.k << " " << k.mod;
    }
}

TEST(SystemFigures, MemoryAgreesWithProcMeminfoAndSpeedEndsInCommaZero)
{
    // The system's own total memory is read from the kernel to check the program's figure.
    QFile f(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString t = QString::fromLatin1(f.readAll());
    const auto m = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB")).match(t);
    ASSERT_TRUE(m.hasMatch());
    const qulonglong kb = m.captured(1).toULongLong();
    // kB / 1024 + 1: e.g. 16318464 kB gives 15936 + 1 = 15937 MB, the same one added as in 2048
    // MiB shown as 2049 MB.
    EXPECT_EQ(machine::formatMemory(machine::totalMemoryBytes()), std::to_string(kb / 1024 + 1) + " MB");
    EXPECT_EQ(machine::formatMemory(uint64_t(2048) << 20), "2049 MB");
    const std::string mhz = machine::formatMHz(machine::processorMHz());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+,0 MHz$")).match(QString::fromStdString(mhz)).hasMatch())
        << mhz;
}

// ---- start window ----

class StartWindow : public WindowEnv
{
protected:
    void SetUp() override
    {
        WindowEnv::SetUp();
        // Start-up state and the global tables are reset, so the TForm1 made below starts as in a
        // fresh run.
        ResetujStartDlaTestow();
        ustawTabele(nullptr);
        TUstawienia u;
        u.Edit1 = "Stolarnia";
        u.Edit4 = "ul. Polna 1";
        u.Edit5 = "00-001 Warszawa";
        // StartMenu set is what makes the main window's first showing open the start window; the
        // untick test shows that without it the window is skipped.
        u.StartMenu = true;
        ASSERT_TRUE(ZapiszPlikUstawien(u));
        glowne = std::make_unique<TForm1>();
        // Merely constructing the main window must not have ended the start.
        ASSERT_FALSE(KodZakonczeniaStartu().has_value());
        // The settings window gets the same values as the file; the untick test checks that its
        // StartMenu box follows the change.
        ustawienia = std::make_unique<TForm4>();
        ustawienia->UstawUstawienia(u);
        start = std::make_unique<TForm16>();
        oProgramie = std::make_unique<TForm5>();
    }
    void TearDown() override
    {
        // Form19 and Form14 are the windows the sign and convert tasks open, owned by no test; a
        // pointer that is already null makes the delete do nothing.
        delete forms().Form19.data();
        delete forms().Form14.data();
        // Destroyed in the reverse of their creation order in SetUp.
        oProgramie.reset();
        start.reset();
        ustawienia.reset();
        glowne.reset();
        ResetujStartDlaTestow();
        WindowEnv::TearDown();
    }
    static ModalScript::Step click(const char* name)
    {
        // A step ModalScript runs with the modal window it meets; it first checks that this is the
        // start window with its box ticked.
        return [name](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("Form16"));
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Portalo off-line "));
            EXPECT_TRUE(child<QCheckBox>(w, "CheckBox1")->isChecked());
            // Clicked after this step returns: a task opens windows of its own.
            QPointer<TToolbarButton> b = child<TToolbarButton>(w, name);
            // The QPointer guards the delayed click against the button having been destroyed
            // before the timer fires.
            QTimer::singleShot(0, [b] {
                if (b)
                    QTest::mouseClick(b, Qt::LeftButton);
            });
        };
    }
    // The program ended: its main window closed without a question.
    void konczy()
    {
        // The main window must hide by itself, with no closing question and no message box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !glowne->isVisible(); }, 10000));
        EXPECT_FALSE(app().PytajPrzyZamknieciu);
        EXPECT_TRUE(boxes().empty());
    }
    std::unique_ptr<TForm1> glowne;
    std::unique_ptr<TForm4> ustawienia;
    std::unique_ptr<TForm16> start;
    std::unique_ptr<TForm5> oProgramie;
};

TEST_F(StartWindow, PrepareOrdersShowsTheMainWindowAsUsual)
{
    ModalScript s;
    s.then(click("Przygotuj"));
    // Showing runs the start window modally, and the script answers it before show returns, hence
    // answered() is 1 immediately.
    glowne->show();
    EXPECT_EQ(s.answered(), 1);
    EXPECT_TRUE(glowne->isVisible());
    EXPECT_TRUE(app().PytajPrzyZamknieciu);
    EXPECT_FALSE(app().ZadanieZMenuStartowego);
    // A result of 1 is what Przygotuj leaves behind, as the key tests also expect.
    EXPECT_EQ(start->result(), 1);
}

TEST_F(StartWindow, CloseButtonEndsTheProgramWithoutTheMainWindow)
{
    ModalScript s;
    // Closing the window without choosing a task counts as ending the program.
    s.then([](QWidget* w) { w->close(); });
    glowne->show();
    EXPECT_EQ(s.answered(), 1);
    konczy();
}

TEST_F(StartWindow, SignTaskRunsTheSigningAndEndsWhenItsWindowCloses)
{
    ModalScript s;
    s.then(click("Podpisz"));
    // The second step answers the MD5 window the task opens; closing it ends the program.
    s.then([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("Form19"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Generuj MD5 dla pliku"));
        w->close();
    });
    glowne->show();
    EXPECT_EQ(s.answered(), 2);
    EXPECT_TRUE(app().ZadanieZMenuStartowego);
    EXPECT_FALSE(start->isVisible());
    konczy();
}

TEST_F(StartWindow, ConvertTaskRunsTheTemplatesAndEnds)
{
    ModalScript s;
    s.then(click("Konwertuj"));
    s.then([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("Form14"));
        w->close();
    });
    glowne->show();
    EXPECT_EQ(s.answered(), 2);
    EXPECT_TRUE(app().ZadanieZMenuStartowego);
    konczy();
}

TEST_F(StartWindow, UntickingTheBoxWritesTheSettingsAndTheNextStartSkipsTheWindow)
{
    ModalScript s;
    s.then([](QWidget* w) {
        // Unticking and then preparing orders writes the settings; both the file and the settings
        // window are checked.
        QTest::mouseClick(child<QCheckBox>(w, "CheckBox1"), Qt::LeftButton);
        QTest::mouseClick(child<TToolbarButton>(w, "Przygotuj"), Qt::LeftButton);
    });
    glowne->show();
    EXPECT_EQ(s.answered(), 1);
    EXPECT_FALSE(WczytajPlikUstawien().ustawienia.StartMenu);
    EXPECT_FALSE(ustawienia->StartMenu->isChecked());

    // The next start: straight to the main window.
    glowne.reset();
    ResetujStartDlaTestow();
    resetAppStateForTests();
    ustawienia->UstawUstawienia(WczytajPlikUstawien().ustawienia);
    glowne = std::make_unique<TForm1>();
    // A script with no steps only counts modal windows; 0 means none appeared.
    ModalScript none;
    glowne->show();
    EXPECT_EQ(none.answered(), 0);
    EXPECT_TRUE(glowne->isVisible());
    EXPECT_TRUE(app().PytajPrzyZamknieciu);
}

TEST_F(StartWindow, TaskButtonsAreLargeGreyButtonsWithTheirHints)
{
    ModalScript s;
    s.then([](QWidget* w) {
        // All three task buttons share the same 372×44 size.
        const QSize duzy(372, 44);
        sprawdzPrzyciski(
            w,
            {
                {"Przygotuj", u"&PRZYGOTUJ PRZELEWY", duzy, kSzaraTwarz, kCzarny, 1, false, false},
                {"Podpisz", u"PO&DPISZ PLIK (MD5)", duzy, kSzaraTwarz, kCzarny, 0, false, false},
                {"Konwertuj", u"&KONWERTUJ PLIK UŻYWAJĄC SZABLONÓW", duzy, kSzaraTwarz, kCzarny, 0, false, false},
            });
        EXPECT_EQ(child<TToolbarButton>(w, "Przygotuj")->toolTip(),
                  QStringLiteral("Wybierz, aby otworzyć\ngłówny ekran programu"));
        EXPECT_EQ(child<TToolbarButton>(w, "Podpisz")->toolTip(),
                  QStringLiteral("Wybierz, aby podpisać przelewy\nutworzone w innym programie"));
        EXPECT_EQ(child<TToolbarButton>(w, "Konwertuj")->toolTip(),
                  QStringLiteral("Wybierz, aby pokazać okno konwersji\npliku z innego programu do formatu\n"
                                 "programu Portalo off-line"));
        EXPECT_EQ(ucieteTeksty(w), QStringList());
        QTest::mouseClick(child<TToolbarButton>(w, "Przygotuj"), Qt::LeftButton);
    });
    glowne->show();
    EXPECT_EQ(s.answered(), 1);
    EXPECT_TRUE(glowne->isVisible());
}

class StartWindowKeys : public StartWindow, public ::testing::WithParamInterface<Qt::KeyboardModifier>
{
};

// Enter and Escape leave the window open (it has no default nor cancel
// button); Alt+P or a plain P then prepares orders.
TEST_P(StartWindowKeys, EnterAndEscapeDoNothingTheLetterPreparesOrders)
{
    // Run once with Alt and once with no modifier.
    const Qt::KeyboardModifier mod = GetParam();
    ModalScript s;
    bool otwarte = false;
    bool zamknieta = false;
    s.then([&](QWidget* w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // Escape and Return come before P; otwarte records that the window survived both.
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_Return);
        otwarte = w->isVisible();
        QTest::keyClick(w, Qt::Key_P, mod);
        zamknieta = !w->isVisible();
        // A fallback click ends the modal loop if the key did not, so a failing case still lets
        // show return.
        if (!zamknieta)
            QTest::mouseClick(child<TToolbarButton>(w, "Przygotuj"), Qt::LeftButton);
    });
    glowne->show();
    EXPECT_EQ(s.answered(), 1);
    EXPECT_TRUE(otwarte);
    EXPECT_TRUE(zamknieta);
    EXPECT_EQ(start->result(), 1);
    EXPECT_TRUE(glowne->isVisible());
    EXPECT_FALSE(app().ZadanieZMenuStartowego);
}

INSTANTIATE_TEST_SUITE_P(Keys, StartWindowKeys, ::testing::Values(Qt::AltModifier, Qt::NoModifier),
                         [](const auto& i) { return std::string(i.param == Qt::AltModifier ? "AltP" : "PlainP"); });

TEST_F(StartWindow, AltDRunsTheSigning)
{
    ModalScript s;
    s.then([](QWidget* w) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // The key is sent after this step returns, as click() does, because the signing task opens
        // a modal window of its own.
        QTimer::singleShot(0, [w] { QTest::keyClick(w, Qt::Key_D, Qt::AltModifier); });
    });
    s.then([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("Form19"));
        w->close();
    });
    glowne->show();
    EXPECT_EQ(s.answered(), 2);
    EXPECT_TRUE(app().ZadanieZMenuStartowego);
    konczy();
}

TEST_F(StartWindow, AboutButtonOfTheMainWindowOpensTheAboutWindow)
{
    // Unticked so the main window shows directly, with no start window to answer.
    ustawienia->StartMenu->setChecked(false);
    glowne->show();
    ModalScript s;
    s.then([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("Form5"));
        QTest::mouseClick(child<TToolbarButton>(w, "Wyjdz"), Qt::LeftButton);
    });
    // The about window runs modally here: its step is answered inside this click.
    QTest::mouseClick(child<QWidget>(glowne.get(), "OProgramieBtn"), Qt::LeftButton);
    EXPECT_EQ(s.answered(), 1);
}

TEST(ProgressWindow, StaysOnTopAndCancelClosesIt)
{
    TForm6 p;
    // The stay-on-top flag is already set at construction, before showing.
    EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
    p.show();
    QTest::mouseClick(child<QWidget>(&p, "Anuluj"), Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
}

} // namespace
