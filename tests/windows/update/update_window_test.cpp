// The update window as a user runs it from the main window's menu: the new
// version lands beside the program and the restart is asked for only when
// the update file is whole; otherwise the user reads why and nothing changes.
#include "windows/bankfiles/file_chooser_driver.h"
#include "windows/register/main_window_fixture.h"

#include "core/app_state.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/ui/msgbox.h"
#include "update/self_update.h"
#include "update/update_server.h"
#include "windows/forms.h"
#include "windows/update/update_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

using updtest::Bzip2;
using updtest::ReadFile;
using updtest::WriteFile;

QByteArray NativeProgram()
{
    return ReadFile(QStringLiteral("/bin/true"));
}

const QByteArray kOldProgram = "#!/bin/sh\necho stary\n";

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
        upd::setStarterForTests([this](const QString& p, const QStringList& a, const QString& d) {
            started.push_back(p);
            started.append(a);
            startedIn = d;
            return true;
        });
        TForm15::setZakonczenieForTests([this](int code) { exitCode = code; });
    }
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
    void ExpectUntouched()
    {
        EXPECT_EQ(ReadFile(inProgram("wirgo")), kOldProgram);
        EXPECT_FALSE(QFileInfo::exists(inProgram("TMP/wirgo")));
        EXPECT_FALSE(QFileInfo::exists(inProgram("xzc.sh")));
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(exitCode, -1);
    }

    QTemporaryDir program, media;
    QStringList started;
    QString startedIn;
    int exitCode = -1;
};

TEST_F(UpdateWindow, UpdateFromRemovableMediaUnpacksBesideTheProgramAndRestarts)
{
    const QByteArray update = Bzip2(NativeProgram());
    WriteFile(media.filePath(QStringLiteral("PENDRIVE/WG2AKT.BIN")), update);
    Open([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Aktualizuj"));
        EXPECT_EQ(drv::dziecko<QLabel>(w, "StaticText1")->text(),
                  QStringLiteral("Włóż dyskietkę z aktualizacją do napędu dyskietek i kliknij Aktualizuj"));
        EXPECT_EQ(drv::dziecko<QTextEdit>(w, "RichEdit1")->toPlainText(),
                  QStringLiteral("Na dyskietce powinien znajdować się plik o nazwie WG2akt.bin"));
        EXPECT_FALSE(drv::dziecko<QPushButton>(w, "BitBtn3")->isVisible());
        QTest::mouseClick(drv::dziecko<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
        auto* bar = drv::dziecko<QProgressBar>(w, "ProgressBar1");
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(bar->maximum(), update.size());
    });
    EXPECT_TRUE(msg::shownForTests().empty());
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
    EXPECT_TRUE(QFileInfo(inProgram("TMP/wirgo")).isExecutable());
    EXPECT_EQ(ReadFile(inProgram("wirgo")), kOldProgram) << "replaced only after the program has ended";
    EXPECT_EQ(ReadFile(inProgram("xzc.sh")), QByteArray::fromStdString(upd::TrescSkryptu()));
    EXPECT_EQ(started,
              (QStringList{QStringLiteral("/bin/sh"), inProgram("xzc.sh"), program.path(),
                           QString::number(QCoreApplication::applicationPid()), QStringLiteral("wirgo")}));
    EXPECT_EQ(startedIn, program.path());
    EXPECT_EQ(exitCode, 9);
    EXPECT_EQ(PlikAktualizacji, media.filePath(QStringLiteral("PENDRIVE/WG2AKT.BIN")));
}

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
    if (GetParam().file)
        WriteFile(media.filePath(QStringLiteral("DYSK/WG2Akt.bin")), GetParam().file());
    Open([&](QWidget* w) {
        // A second click finds what the first one left and refuses again.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(drv::dziecko<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
            EXPECT_TRUE(w->isVisible());
        }
        QTest::mouseClick(drv::dziecko<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
    });
    ASSERT_EQ(msg::shownForTests().size(), 2u);
    for (const msg::Shown& s : msg::shownForTests()) {
        EXPECT_EQ(s.kind, msg::Kind::Error);
        EXPECT_TRUE(s.text.contains(QString::fromUtf8(GetParam().message))) << drv::u8(s.text);
    }
    ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Media, UpdateWindowRefuses,
    ::testing::Values(
        MediaCase{"NoMedium", {}, "Nie znaleziono pliku WG2Akt.bin"},
        MediaCase{"CutShort", [] { return Bzip2(NativeProgram()).left(4000); },
                  "jest niekompletny: dane kończą się przed końcem skompresowanego programu. Program nie został "
                  "zmieniony."},
        MediaCase{"NotCompressed", [] { return NativeProgram(); }, "jest uszkodzony (error -5)"},
        MediaCase{"NotAProgram", [] { return Bzip2("tekst"); }, "nie zawiera programu dla systemu Linux"}),
    [](const auto& i) { return std::string(i.param.name); });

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
    WriteFile(inProgram("WERSJA.INF"), QByteArray::fromStdString(cp::utf8ToCp1250("Wersja 2.38\r\nPoprawki: zażółć")));
    const QByteArray update = Bzip2(NativeProgram());
    TForm15::setPobieranie([&] { return std::make_unique<FakeDownload>(update, update.size()); });
    Open([&](QWidget* w) {
        EXPECT_FALSE(drv::dziecko<QPushButton>(w, "BitBtn1")->isVisible());
        EXPECT_TRUE(drv::dziecko<QPushButton>(w, "BitBtn3")->isVisible());
        EXPECT_EQ(drv::dziecko<QLabel>(w, "StaticText1")->text(),
                  QStringLiteral("Aby zainstalować nową wersję programu kliknij przycisk Aktualizuj"));
        EXPECT_EQ(drv::dziecko<QTextEdit>(w, "RichEdit1")->toPlainText(),
                  QStringLiteral("Wersja 2.38\nPoprawki: zażółć"));
        QTest::keyClick(w, Qt::Key_Return); // the default button
    });
    EXPECT_TRUE(msg::shownForTests().empty()) << drv::u8(msg::shownForTests().front().text);
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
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
        EXPECT_EQ(drv::dziecko<QTextEdit>(w, "RichEdit1")->toPlainText(), QStringLiteral("Brak pliku WERSJA.INF"));
        QTest::mouseClick(drv::dziecko<QPushButton>(w, "BitBtn3"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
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
    updtest::UpdateServer nginx;
    ASSERT_TRUE(nginx.start(update));
    const auto click = [&] {
        Open([&](QWidget* w) {
            QTest::mouseClick(drv::dziecko<QPushButton>(w, "BitBtn3"), Qt::LeftButton);
            if (w->isVisible())
                QTest::mouseClick(drv::dziecko<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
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
    EXPECT_EQ(msg::shownForTests().size(), 1u);
    EXPECT_EQ(ReadFile(inProgram("TMP/wirgo")), NativeProgram());
    EXPECT_EQ(ReadFile(inProgram("WG2Akt.bin")), update);
    EXPECT_EQ(started.value(5), QStringLiteral("kvd"));
    EXPECT_EQ(exitCode, 9);
}

} // namespace
