// Our registry files: where they live, how values survive any byte, and that
// a failed save keeps the old file.
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using registry::Root;

// Reads the whole file as raw bytes; the length comes from the QByteArray, so embedded NUL bytes
// survive into the std::string. A file that can't be opened yields a marker string instead of a
// test failure, so any comparison against expected content simply fails.
std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Creates the parent folders first, so a test can plant a file where the config or program folder
// doesn't exist yet. On failure the ASSERT_TRUE leaves only this helper, not the calling test.
void writeFile(const QString& path, std::string_view bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Returns the 256 byte values 0 to 255 in ascending order, NUL and the high half included, for
// round trips that must cover every byte.
std::string allBytes()
{
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

// A private config home and program folder per test.
class Registry : public ::testing::Test
{
protected:
    // Saves the old XDG_CONFIG_HOME, and whether it was set, before overwriting it. It then points
    // the variable at "config" inside the temporary folder and the program folder at "prog", so
    // the two roots resolve to userFile() and machineFile().
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("prog")));
        paths::setProgramFolder(m_dir.filePath(QStringLiteral("prog")));
    }
    // Disarms any injected save failure first, so a test that stopped early can't make the next
    // test's saves fail. It then restores or unsets the variable exactly as it was and clears the
    // program folder.
    void TearDown() override
    {
        atomicfile::failAfterForTests(-1);
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        paths::setProgramFolder(QString());
    }
    // The file the CurrentUser root must resolve to while the variable points into the temporary
    // folder.
    QString userFile() const { return m_dir.filePath(QStringLiteral("config/wirgo/registry.ini")); }
    // The file the LocalMachine root must resolve to: registry.ini directly in the program folder.
    QString machineFile() const { return m_dir.filePath(QStringLiteral("prog/registry.ini")); }

    // Removed with everything in it when the fixture is destroyed, so each test starts with no
    // registry files.
    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};

TEST_F(Registry, FilesLiveInConfigHomeAndProgramFolder)
{
    EXPECT_EQ(registry::filePath(Root::CurrentUser), userFile());
    EXPECT_EQ(registry::filePath(Root::LocalMachine), machineFile());

    // The expected fallback whenever the variable is unset or unusable.
    const QString home = QDir::homePath() + QStringLiteral("/.config/wirgo/registry.ini");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(registry::filePath(Root::CurrentUser), home);
    qputenv("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
    EXPECT_EQ(registry::filePath(Root::CurrentUser), home);
}

// Pins the exact text toBytes() produces. Sections come in first-write order, separated by a blank
// line, and a leading backslash on a key is dropped, so the first two calls fill one section.
TEST_F(Registry, WrittenFileIsTheHandWrittenText)
{
    registry::Store s;
    s.setValue("\\SOFTWARE\\Microsoft", "GXSet", "|}tw~;");
    // The value is 8 bytes with a NUL inside. "a b=\0%\xFF " becomes "a b=%00%25%FF%20": the inner
    // space and '=' stay literal, while NUL, '%', the high byte and the trailing space are
    // escaped.
    s.setValue("SOFTWARE\\Microsoft", "X", std::string("a b=\x00%\xFF ", 8));
    // In a name '=' is escaped as %3D; the brackets in the value stay literal.
    s.setValue("Other", "na=me", "[v]");
    EXPECT_EQ(s.toBytes(),
              "[SOFTWARE\\Microsoft]\n"
              "GXSet=|}tw~;\n"
              "X=a b=%00%25%FF%20\n"
              "\n"
              "[Other]\n"
              "na%3Dme=[v]\n");
}

TEST_F(Registry, EveryByteSurvivesInKeysNamesAndValuesOnDisk)
{
    const std::string bytes = allBytes();
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "k\\" + bytes, bytes, bytes));
    // A plain entry written after the hostile one shows the file still parses into separate
    // entries.
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "plain", "after", "still here"));

    const std::string file = readFile(userFile());
    // Every byte on disk must be a newline or printable ASCII, so NUL, control and high bytes are
    // all escaped wherever they occur.
    for (char c : file)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << static_cast<int>(static_cast<unsigned char>(c));

    // The key segment holds a further backslash byte from the 256, and a lookup with the same
    // string must still find the exact value.
    EXPECT_EQ(registry::readValue(Root::CurrentUser, "k\\" + bytes, bytes), bytes);
    EXPECT_EQ(registry::readValue(Root::CurrentUser, "plain", "after"), "still here");
}

// One parameter row: a label used as the test name suffix and for printing, and the raw value to
// write.
struct TrickyValue
{
    const char* name;
    std::string value;
};

// gtest prints a parameter through PrintTo; printing only the label keeps NUL, newline and high
// bytes out of the failure output.
void PrintTo(const TrickyValue& c, std::ostream* os)
{
    *os << c.name;
}

// Reuses Registry's isolated folders for every parameter row.
class RegistryTricky : public Registry, public ::testing::WithParamInterface<TrickyValue>
{
};

// Values that look like the file's own syntax must neither change nor leak
// into other keys or values.
TEST_P(RegistryTricky, ValueReadsBackAndAddsNothing)
{
    const std::string& v = GetParam().value;
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "SOFTWARE\\Microsoft", "GXSet", v));
    // A fresh Store loaded from disk, so the value must survive the file text and not just memory.
    registry::Store s;
    ASSERT_TRUE(s.load(Root::CurrentUser));
    EXPECT_EQ(s.value("SOFTWARE\\Microsoft", "GXSet"), v);
    // Exactly one key and one name: a value shaped like a section header or an assignment must not
    // have created either.
    EXPECT_EQ(s.keys(), std::vector<std::string>{"SOFTWARE\\Microsoft"});
    EXPECT_EQ(s.valueNames("SOFTWARE\\Microsoft"), std::vector<std::string>{"GXSet"});
}

// Each label doubles as the test name, so labels must stay letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryTricky,
    ::testing::Values(TrickyValue{"empty", ""}, TrickyValue{"edgeBlanks", " in the middle \t"},
                      TrickyValue{"equals", "=a=b="}, TrickyValue{"brackets", "[SOFTWARE]"},
                      TrickyValue{"newlineInjection", "x\n[SOFTWARE\\Microsoft]\nGXSet=evil\nOther=1"},
                      TrickyValue{"carriageReturn", "x\r"}, TrickyValue{"percentThatLooksEscaped", "%41%zz%"},
                      TrickyValue{"commentMarks", ";#x"}, TrickyValue{"nul", std::string("\0\0a", 3)},
                      TrickyValue{"highBytes", "\xF8\xFF\x80"}),
    [](const auto& param) { return std::string(param.param.name); });

// Lookups ignore case and a backslash at either end of a key. The second write replaces the first
// value, while the stored key keeps the spelling of the first write.
TEST_F(Registry, KeysAndNamesIgnoreCaseAndEdgeBackslashes)
{
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "\\SOFTWARE\\Microsoft", "GXSet", "one"));
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "software\\microsoft\\", "gxset", "two"));
    registry::Store s;
    ASSERT_TRUE(s.load(Root::CurrentUser));
    EXPECT_EQ(s.keys(), std::vector<std::string>{"SOFTWARE\\Microsoft"});
    EXPECT_EQ(s.value("Software\\Microsoft", "GXSET"), "two");
    // A parent key is a different key, and a prefix of a name is not a match.
    EXPECT_FALSE(s.value("SOFTWARE", "GXSet"));
    EXPECT_FALSE(s.value("SOFTWARE\\Microsoft", "GXSe"));
}

// The lines end in CRLF. Section headers and "name=value" lines are kept with the surrounding
// blanks trimmed, inside the brackets too. Values before any section, comment lines, lines without
// '=', an unclosed header with the values under it, and the garbage line are all dropped.
TEST_F(Registry, HandEditedFileLoadsWhatMakesSense)
{
    writeFile(machineFile(),
              "orphan=before any key\r\n"
              "; comment\r\n"
              "  [ SOFTWARE\\Microsoft ]  \r\n"
              "  GXSet = iluqv  \r\n"
              "no equals sign\r\n"
              "Pct=100%\r\n"
              "[broken\r\n"
              "lost=1\r\n"
              "[Engine]\r\n"
              "Path=/opt/x\r\n"
              "Path=/opt/y\r\n"
              "\x01\x02\xFF garbage\r\n");
    registry::Store s;
    ASSERT_TRUE(s.load(Root::LocalMachine));
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"SOFTWARE\\Microsoft", "Engine"}));
    EXPECT_EQ(s.value("SOFTWARE\\Microsoft", "GXSet"), "iluqv");
    // A lone '%' that is not an escape stays literal.
    EXPECT_EQ(s.value("SOFTWARE\\Microsoft", "Pct"), "100%");
    EXPECT_EQ(s.valueNames("SOFTWARE\\Microsoft"), (std::vector<std::string>{"GXSet", "Pct"}));
    // The second Path wins and is listed only once.
    EXPECT_EQ(s.value("Engine", "Path"), "/opt/y");
    EXPECT_EQ(s.valueNames("Engine"), std::vector<std::string>{"Path"});
}

// writeValue must leave the other sections, their order, the blank line and the order of names
// untouched, replacing only the one value in place.
TEST_F(Registry, WritingOneValueKeepsTheRestOfTheFile)
{
    writeFile(userFile(), "[Engine]\nPath=/opt/x\n\n[SOFTWARE\\Microsoft]\nGXSet=old\nOther=1\n");
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "SOFTWARE\\Microsoft", "GXSet", "new"));
    EXPECT_EQ(readFile(userFile()), "[Engine]\nPath=/opt/x\n\n[SOFTWARE\\Microsoft]\nGXSet=new\nOther=1\n");
}

// In-memory edits: removeValue and removeKey match without regard to case and return false when
// nothing was removed.
TEST_F(Registry, RemovingValuesAndKeys)
{
    registry::Store s;
    s.setValue("A", "x", "1");
    s.setValue("A", "y", "2");
    s.createKey("B");
    EXPECT_TRUE(s.hasKey("B"));
    EXPECT_TRUE(s.removeValue("a", "X"));
    EXPECT_FALSE(s.removeValue("A", "x"));
    EXPECT_EQ(s.valueNames("A"), std::vector<std::string>{"y"});
    EXPECT_EQ(s.value("A", "Y"), "2");
    // Adding a value after a removal leaves the surviving value intact.
    s.setValue("A", "z", "3");
    EXPECT_EQ(s.value("a", "y"), "2");
    EXPECT_EQ(s.value("a", "Z"), "3");
    // removeKey also accepts a leading backslash.
    EXPECT_TRUE(s.removeKey("\\A"));
    EXPECT_FALSE(s.removeKey("A"));
    EXPECT_FALSE(s.value("A", "y"));
    // "b" joins the key created as "B", and the output keeps the "B" spelling; the removed "A"
    // leaves no section behind.
    s.setValue("b", "w", "4");
    EXPECT_EQ(s.value("B", "W"), "4");
    EXPECT_EQ(s.toBytes(), "[B]\nw=4\n");
}

// With a failure injected into the atomic writer, the save must return false with a message. The
// old file must stay byte for byte, and the folder must hold only registry.ini, so no temporary
// file is left behind.
TEST_F(Registry, FailedSaveLeavesTheOldFileByteForByte)
{
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "SOFTWARE\\Microsoft", "GXSet", "old"));
    const std::string before = readFile(userFile());
    atomicfile::failAfterForTests(5);
    QString error;
    EXPECT_FALSE(registry::writeValue(Root::CurrentUser, "SOFTWARE\\Microsoft", "GXSet", "new", &error));
    EXPECT_FALSE(error.isEmpty());
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(readFile(userFile()), before);
    EXPECT_EQ(QDir(QFileInfo(userFile()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("registry.ini")});
}

// A plain file named "blocker" sits where the config folder would have to be made, so making the
// folder fails and writeValue must report it in the error text.
TEST_F(Registry, FolderThatCannotBeMadeIsAnError)
{
    writeFile(m_dir.filePath(QStringLiteral("blocker")), "a file, not a folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("blocker/config"))));
    QString error;
    EXPECT_FALSE(registry::writeValue(Root::CurrentUser, "K", "n", "v", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Registry, UnreadableFileIsNotOverwritten)
{
    // A folder in the file's place: it exists but cannot be read as a file.
    QDir().mkpath(machineFile());
    QString error;
    // writeValue must refuse rather than replace the folder standing in the file's place, and a
    // read afterwards finds nothing.
    EXPECT_FALSE(registry::writeValue(Root::LocalMachine, "K", "n", "v", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(machineFile()).isDir());
    EXPECT_FALSE(registry::readValue(Root::LocalMachine, "K", "n"));
}

// Writes twice, so that both creating the file and replacing it are checked for owner-only read
// and write.
TEST_F(Registry, CurrentUserFileIsPrivate)
{
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "K", "n", "v"));
    ASSERT_TRUE(registry::writeValue(Root::CurrentUser, "K", "n", "w"));
    const QFileDevice::Permissions p = QFile::permissions(userFile());
    EXPECT_TRUE(p.testFlag(QFileDevice::ReadOwner));
    EXPECT_TRUE(p.testFlag(QFileDevice::WriteOwner));
    for (const auto other :
         {QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ReadOther, QFileDevice::WriteOther})
        EXPECT_FALSE(p.testFlag(other));
}

} // namespace
