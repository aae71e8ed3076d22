// The switch INSTALL's questions as a user answers them: shortcuts on the
// desktop and in the menu, numbered on a second and third install, the
// engine registration, and the exit code of "not now".
#include "core/install.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "windows/register/installation.h"
#include "windows/register/settings_window_fixture.h"

#include <QStandardPaths>

using namespace wintest;

namespace {

// HOME and XDG_DATA_HOME point into m_dir, so every shortcut lands in the temporary folder.
// user-dirs.dirs there names "$HOME/Pulpit" as the desktop, the folder pulpit() lists.
class Installation : public WindowEnv
{
protected:
    void SetUp() override
    {
        WindowEnv::SetUp();
        // The previous values are saved in stare before being overwritten; TearDown puts them back
        // before the base class tears down.
        for (const char* v : {"HOME", "XDG_DATA_HOME"})
            stare.emplace_back(v, qgetenv(v));
        // QFile::encodeName turns the path into the 8-bit form used for file names in the
        // environment.
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("share"))));
        writeFile(m_dir.filePath(QStringLiteral("config/user-dirs.dirs")), "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n");
    }
    void TearDown() override
    {
        for (const auto& [n, v] : stare)
            qputenv(n, v);
        WindowEnv::TearDown();
    }
    QStringList pulpit() const
    {
        // Files only, sorted by name. A space sorts before a dot, so "(2)" and "(3)" names come
        // ahead of the unnumbered one in the expected lists.
        return QDir(m_dir.filePath(QStringLiteral("Pulpit"))).entryList(QDir::Files, QDir::Name);
    }
    QStringList menu() const
    {
        // The menu shortcuts sit in a folder of their own under XDG_DATA_HOME/applications.
        return QDir(m_dir.filePath(QStringLiteral("share/applications/Portalo off-line")))
            .entryList(QDir::Files, QDir::Name);
    }
    // Environment variable names with the values they held before SetUp.
    std::vector<std::pair<const char*, QByteArray>> stare;
};

TEST_F(Installation, ThreeInstallsNumberTheShortcutsAndTheLastAnswerDecides)
{
    // Answers in order: desktop yes, menu yes, run now no. "No" to running ends with exit code 2.
    msg::scriptForTests({msg::Yes, msg::Yes, msg::No});
    EXPECT_EQ(Instalacja(), std::optional<int>(2));
    const std::vector<std::string> b = boxes();
    ASSERT_EQ(b.size(), 3u);
    // boxes() returns the raw box bytes, so the expectations are written in the code page's bytes.
    EXPECT_EQ(b[0], "Czy utworzy\xE6 ikon\xEA programu Portalo off-line na pulpicie?");
    EXPECT_EQ(b[1], "Czy doda\xE6 ikon\xEA programu Portalo off-line w menu Start/Programy?");
    EXPECT_EQ(b[2],
              "Program Portalo off-line zosta\xB3 zainstalowany poprawnie\nw katalogu: " + cp::w(programFolder())
                  + "/\n\nCzy chcesz go teraz uruchomi\xE6?");
    // The engine path is the program folder plus "/BDE", stored under KluczSilnika as DLLPATH.
    EXPECT_EQ(registry::readValue(registry::Root::LocalMachine, KluczSilnika, "DLLPATH"),
              cp::w(programFolder()) + "/BDE");
    EXPECT_TRUE(app().ZainstalowaneBDE);

    // Second install: desktop yes, menu no, run yes, so nullopt and no new registration. Third:
    // yes to all. The desktop ends with three shortcuts numbered (2) and (3). The menu ends with
    // two, because the third install's menu shortcut is only the second one there.
    msg::scriptForTests({msg::Yes, msg::No, msg::Yes});
    EXPECT_EQ(Instalacja(), std::nullopt);
    EXPECT_FALSE(app().ZainstalowaneBDE) << "the registration of the first install stays";
    msg::scriptForTests({msg::Yes, msg::Yes, msg::Yes});
    EXPECT_EQ(Instalacja(), std::nullopt);
    EXPECT_EQ(
        pulpit(),
        (QStringList{QStringLiteral("Portalo off-line (2).desktop"), QStringLiteral("Portalo off-line (3).desktop"),
                     QStringLiteral("Portalo off-line.desktop")}));
    EXPECT_EQ(
        menu(),
        (QStringList{QStringLiteral("Portalo off-line (2).desktop"), QStringLiteral("Portalo off-line.desktop")}));
    const std::string wpis = readFile(m_dir.filePath(QStringLiteral("Pulpit/Portalo off-line.desktop")));
    // The desktop entry's Exec line quotes the running executable's full path and ends the line.
    EXPECT_NE(wpis.find("Exec=\"" + QCoreApplication::applicationFilePath().toStdString() + "\"\n"), std::string::npos)
        << wpis;
}

TEST_F(Installation, NoShortcutsWhenBothAnswersAreNo)
{
    // With both shortcuts refused, neither folder gets a file; entryList on a folder that does not
    // exist is also empty.
    msg::scriptForTests({msg::No, msg::No, msg::Yes});
    EXPECT_EQ(Instalacja(), std::nullopt);
    EXPECT_TRUE(pulpit().isEmpty());
    EXPECT_TRUE(menu().isEmpty());
}

} // namespace
