// wirgo.ini: its exact bytes, reading back, files that are short, broken or
// binary, and a failed write that must keep the old file.
#include "core/settings_file.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {

using namespace std::string_literals;

// Returns the file's bytes exactly, embedded zero bytes included. A file that cannot be opened
// gives the marker "<unreadable>" rather than an empty string, so a missing file never matches an
// expected empty file.
std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Puts the ending after every line, the last one too, so three lines give three line ends. CR LF
// is the default; the load cases also pass "\n" and "\r".
std::string lines(const std::vector<std::string>& l, const char* end = "\r\n")
{
    std::string out;
    for (const auto& s : l)
        out += s + end;
    return out;
}

// The file of a fresh settings window, worked out by hand.
const std::string kDefaultFile = lines({
    "", // 1 payer name
    "9@?8888>59:;<=>5;>859", // 2 18700006-123456-360-1
    "xtqsg~zv6|\x80|", // 3 plik_vrn.txt
    "", // 4
    "", // 5
    "Wjkq\xC1\xC7mvqm(\x82jqwzk\x82m", // 6 Obciążenie zbiorcze
    "8", // 7 type 0
    "0", // 8
    "1", // 9
    "A:\\", // 10
    "1", // 11
    "0", // 12
    "0", // 13
    "1", // 14
    "0", // 15
    "", // 16
    "1", // 17
    "8", // 18 file type 0
    "1", // 19
    "8", // 20 word 0
});

// Sets every field away from its default, so a field that is written or read in the wrong place
// shows up in the byte comparison.
TUstawienia changed()
{
    TUstawienia u;
    // The three high bytes test the wrap: 0xF3 + 8 stays below 256, while 0xF8 and 0xFF go past it
    // and come out as 0x00 and 0x07.
    u.Edit1 = "Jan \xF3\xF8\xFF"s;
    u.Edit2 = "";
    u.Edit3 = "a.txt";
    u.Edit4 = "ul. D\xB3uga 1";
    u.Edit5 = "00-950 Warszawa";
    u.Edit6 = "";
    u.TypPrzelewu = 3;
    u.ParamiWNMA = true;
    u.TytulNaWydruku = false;
    u.Directoryy = "/home/jan/eksport";
    u.LiczbaKopWydr = 12;
    u.DrukRaportu = 1;
    u.DaneAdres = true;
    u.StartMenu = false;
    u.RodzajWydruk = true;
    u.DomyslnySzablon = "szablon1.txt";
    u.md55 = true;
    u.TypPliku = 1;
    u.CBDopTytWynagr = false;
    u.CBBDopTytWynagr = 1;
    return u;
}

const std::vector<std::string> kChangedLines = {
    "Riv(\xFB\x00\x07"s, // 1 Jan óřˇ: F8 wraps to 00
    "", // 2
    "i6|\x80|", // 3 a.txt
    "}t6(L\xBB}oi(9", // 4 ul. Długa 1
    "885A=8(_iz{\x82i\x7Fi", // 5 00-950 Warszawa
    "", // 6
    ";", // 7 type 3
    "1", // 8
    "0", // 9
    "/home/jan/eksport", // 10
    "12", // 11
    "1", // 12
    "1", // 13
    "0", // 14
    "1", // 15
    "szablon1.txt", // 16
    "1", // 17
    "9", // 18 file type 1
    "0", // 19
    "9", // 20 word 1
};

// Worked case: 'J' is 0x4A, plus 8 is 0x52, which is 'R'. Then 0xF8 + 8 = 0x100 keeps only 0x00.
// The loop over all 256 bytes checks that Odszyfruj undoes Zaszyfruj with no exception.
TEST(SettingsScramble, RaisesEveryByteByEightWrappingPast255)
{
    EXPECT_EQ(Zaszyfruj("Jan\xF3\xF8\xFF"), "Riv\xFB\x00\x07"s);
    EXPECT_EQ(Odszyfruj("Riv\xFB\x00\x07"s), "Jan\xF3\xF8\xFF");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Odszyfruj(Zaszyfruj(all)), all);
}

// tr maps the byte ranges independently of our code.
TEST(SettingsScramble, AgreesWithTr)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // LC_ALL=C makes tr treat each byte as one character, so the octal ranges cover single bytes.
    // If tr cannot start, the "<no tr>" result fails the comparison instead of passing it.
    auto tr = [&](const char* from, const char* to, const std::string& in) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("tr"), {QString::fromLatin1(from), QString::fromLatin1(to)});
        if (!p.waitForStarted())
            return "<no tr>"s;
        p.write(in.data(), static_cast<qint64>(in.size()));
        p.closeWriteChannel();
        p.waitForFinished();
        const QByteArray out = p.readAllStandardOutput();
        return std::string(out.constData(), static_cast<size_t>(out.size()));
    };
    // Bytes 0 to 0367 go to 010 to 0377, and 0370 to 0377 wrap to 0 to 07. This is the same raise
    // by eight as above; decoding is the reverse mapping.
    EXPECT_EQ(Zaszyfruj(all), tr("\\000-\\367\\370-\\377", "\\010-\\377\\000-\\007", all));
    EXPECT_EQ(Odszyfruj(all), tr("\\010-\\377\\000-\\007", "\\000-\\367\\370-\\377", all));
}

TEST(SettingsBytes, DefaultsGiveTheHandWrittenFile)
{
    // A default-built TUstawienia stands for the fresh window whose file is written out line by
    // line above.
    EXPECT_EQ(UstawieniaNaBajty(TUstawienia{}), kDefaultFile);
}

TEST(SettingsBytes, ChangedValuesGiveTheHandWrittenFile)
{
    EXPECT_EQ(UstawieniaNaBajty(changed()), lines(kChangedLines));
}

TEST(SettingsBytes, ReadBackRestoresEveryValue)
{
    // A complete file of twenty lines reads back with the window flag off, for both the defaults
    // and the changed values.
    for (const TUstawienia& u : {TUstawienia{}, changed()}) {
        const WczytaneUstawienia w = UstawieniaZBajtow(UstawieniaNaBajty(u));
        EXPECT_EQ(w.ustawienia, u);
        EXPECT_FALSE(w.pokazOkno);
    }
}

TEST(SettingsBytes, EveryByteOfATextLineSurvivesExceptLineBreakers)
{
    // 0x02 and 0x05 would be stored as LF and CR; plain lines keep all but those two.
    for (int start = 0; start < 256; start += MaksEdit1) {
        std::string text;
        for (int b = start; b < std::min(256, start + MaksEdit1); ++b)
            if (b != 0x02 && b != 0x05)
                text += static_cast<char>(b);
        TUstawienia u;
        u.Edit1 = text;
        EXPECT_EQ(UstawieniaZBajtow(UstawieniaNaBajty(u)).ustawienia.Edit1, text) << "from byte " << start;
    }
    // DomyslnySzablon is a plain line, so only CR and LF themselves would break it. Every other
    // byte, 0x02 and 0x05 included, must survive.
    std::string plain;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            plain += static_cast<char>(b);
    TUstawienia u;
    u.DomyslnySzablon = plain;
    EXPECT_EQ(UstawieniaZBajtow(UstawieniaNaBajty(u)).ustawienia.DomyslnySzablon, plain);
}

TEST(SettingsBytes, LineBreakingBytesAreDroppedSoLaterLinesStayInPlace)
{
    TUstawienia u = changed();
    // Raised by eight, A, B and C become I, J and K. The 0x02 and 0x05 bytes are left out rather
    // than written as line breaks, which gives "IJK".
    u.Edit1 = "A\x02"
              "B\x05"
              "C";
    u.Directoryy = "/tmp/a\r\nb";
    const std::string file = UstawieniaNaBajty(u);
    std::vector<std::string> expected = kChangedLines;
    expected[0] = "IJK";
    expected[9] = "/tmp/ab";
    EXPECT_EQ(file, lines(expected));
}

// One file given to UstawieniaZBajtow. The expect function edits a default-built TUstawienia into
// the values the load must give; a null function means the defaults themselves.
struct LoadCase
{
    const char* name;
    std::string file;
    bool pokazOkno;
    std::function<void(TUstawienia&)> expect; // applied to the defaults
};

// Google Test calls this to print a parameter, so a failing case is reported by its name instead
// of a byte dump.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsLoad : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(SettingsLoad, GivesExpectedValues)
{
    const auto& c = GetParam();
    TUstawienia expected;
    // Cases without an expect function leave expected at the defaults.
    if (c.expect)
        c.expect(expected);
    const WczytaneUstawienia w = UstawieniaZBajtow(c.file);
    EXPECT_EQ(w.ustawienia, expected);
    EXPECT_EQ(w.pokazOkno, c.pokazOkno);
}

// The default file with some lines (1-based) replaced.
std::string withLines(std::vector<std::pair<int, std::string>> repl, size_t keep = 20)
{
    std::vector<std::string> l = {"",
                                  "9@?8888>59:;<=>5;>859",
                                  "xtqsg~zv6|\x80|",
                                  "",
                                  "",
                                  "Wjkq",
                                  "8",
                                  "0",
                                  "1",
                                  "A:\\",
                                  "1",
                                  "0",
                                  "0",
                                  "1",
                                  "0",
                                  "",
                                  "1",
                                  "8",
                                  "1",
                                  "8"};
    // The pair numbers are 1-based line numbers. The resize that follows drops every line after
    // keep.
    for (auto& [n, s] : repl)
        l[static_cast<size_t>(n - 1)] = s;
    l.resize(keep);
    return lines(l);
}

const auto obci = [](TUstawienia& u) { u.Edit6 = "Obci"; };

// In these cases, files of six lines or fewer set pokazOkno, and files of seven or more clear it.
// Lines that are missing keep their defaults.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoad,
    ::testing::Values(
        LoadCase{"empty", "", true, nullptr}, LoadCase{"onlyOneLineEnd", "\r\n", true, nullptr},
        LoadCase{"threeLines", "Riv\r\nxx\r\ni6|\x80|\r\n", true,
                 [](TUstawienia& u) {
                     u.Edit1 = "Jan";
                     u.Edit2 = "pp";
                     u.Edit3 = "a.txt";
                 }},
        LoadCase{"sixLinesWithoutLastEnd", "Riv\r\n\r\n\r\n\r\n\r\nWjkq", true,
                 [](TUstawienia& u) {
                     u.Edit1 = "Jan";
                     u.Edit2 = "";
                     u.Edit3 = "";
                     u.Edit6 = "Obci";
                 }},
        LoadCase{"sevenLines", withLines({{7, ";"}}, 7), false,
                 [](TUstawienia& u) {
                     obci(u);
                     u.TypPrzelewu = 3;
                 }},
        LoadCase{"endsAfterLine11", withLines({{7, "9"}, {8, "1"}, {9, "0"}, {10, "/x"}, {11, "5"}}, 11), false,
                 [](TUstawienia& u) {
                     obci(u);
                     u.TypPrzelewu = 1;
                     u.ParamiWNMA = true;
                     u.TytulNaWydruku = false;
                     u.Directoryy = "/x";
                     u.LiczbaKopWydr = 5;
                 }},
        LoadCase{"endsAfterLine12", withLines({{11, "5"}, {12, "1"}}, 12), false,
                 [](TUstawienia& u) {
                     obci(u);
                     u.LiczbaKopWydr = 5;
                     u.DrukRaportu = 1;
                 }},
        LoadCase{"lfOnly", lines(kChangedLines, "\n"), false, [](TUstawienia& u) { u = changed(); }},
        LoadCase{"crOnly", lines(kChangedLines, "\r"), false, [](TUstawienia& u) { u = changed(); }},
        LoadCase{"outOfRangeNumbers", withLines({{7, "A"}, {11, "0"}, {12, "2"}, {14, "0"}, {18, "@"}, {20, ":"}}),
                 false,
                 [](TUstawienia& u) {
                     obci(u);
                     u.StartMenu = false;
                 }},
        LoadCase{"notNumbers", withLines({{7, "Q"}, {11, "abc"}, {12, ""}, {14, "0"}, {18, ""}, {20, "59"}}), false,
                 [](TUstawienia& u) {
                     obci(u);
                     u.StartMenu = false;
                 }},
        LoadCase{"numberWithBlanks", withLines({{11, " 7\t"}}), false,
                 [](TUstawienia& u) {
                     // Blanks around a number are skipped, so " 7\t" gives seven copies.
                     obci(u);
                     u.LiczbaKopWydr = 7;
                 }},
        LoadCase{"anyTickTextButZeroIsTicked",
                 withLines({{8, "x"}, {9, "0"}, {13, ""}, {14, "00"}, {15, "1"}, {19, "0"}}), false,
                 [](TUstawienia& u) {
                     obci(u);
                     u.ParamiWNMA = true;
                     u.TytulNaWydruku = false;
                     u.DaneAdres = true;
                     u.StartMenu = true;
                     u.RodzajWydruk = true;
                     u.CBDopTytWynagr = false;
                 }},
        LoadCase{"md5AlwaysTicked", withLines({{17, "0"}}), false, obci},
        LoadCase{"overlongTextIsCut", withLines({{1, std::string(200, 'p')}, {3, std::string(20, 'i')}}), false,
                 [](TUstawienia& u) {
                     // 200 'p' bytes lower to 'h' and are cut to MaksEdit1. Twenty 'i' bytes lower
                     // to 'a' and are cut to MaksEdit3.
                     obci(u);
                     u.Edit1 = std::string(MaksEdit1, 'h');
                     u.Edit3 = std::string(MaksEdit3, 'a');
                 }},
        LoadCase{"extraLinesIgnored", kDefaultFile + "junk\r\n8\r\n", false, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

// Whatever the bytes, loading ends with values the window can show.
TEST(SettingsLoadBinary, RandomBytesGiveValuesInRange)
{
    // A fixed linear congruential generator, so every run tests the same 300 files. Each step
    // returns bits 16 to 23 of the new state.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    for (int round = 0; round < 300; ++round) {
        // The length is 0 to 1020 bytes, in steps of four.
        std::string file(static_cast<size_t>(next()) * 4, '\0');
        for (char& c : file) {
            c = static_cast<char>(next());
            // Random bytes rarely hold line ends. On odd rounds about 40 in 256 bytes become LF,
            // so the parser also reaches the numbered lines.
            if (round % 2 && next() < 40)
                c = '\n'; // enough line ends to reach the later lines
        }
        const TUstawienia u = UstawieniaZBajtow(file).ustawienia;
        EXPECT_LE(u.Edit1.size(), size_t(MaksEdit1));
        EXPECT_LE(u.Edit6.size(), size_t(MaksEdit6));
        // Each value must lie in a range the window can show, and md55 is set whatever the bytes.
        EXPECT_TRUE(u.TypPrzelewu >= 0 && u.TypPrzelewu <= 3);
        EXPECT_TRUE(u.TypPliku == 0 || u.TypPliku == 1);
        EXPECT_TRUE(u.CBBDopTytWynagr == 0 || u.CBBDopTytWynagr == 1);
        EXPECT_TRUE(u.DrukRaportu == 0 || u.DrukRaportu == 1);
        EXPECT_TRUE(u.LiczbaKopWydr >= 1 && u.LiczbaKopWydr <= 999);
        EXPECT_TRUE(u.md55);
    }
}

class SettingsFile : public ::testing::Test
{
protected:
    // Every test in the fixture points the program folder at its own temporary directory, so
    // wirgo.ini is created there.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        paths::setProgramFolder(m_dir.path());
    }
    // Resets the injected write failure and the program folder, so neither carries over into tests
    // that run later.
    void TearDown() override
    {
        atomicfile::failAfterForTests(-1);
        paths::setProgramFolder(QString());
    }
    QString ini() const { return m_dir.filePath(QStringLiteral("wirgo.ini")); }
    QTemporaryDir m_dir;
};

TEST_F(SettingsFile, LivesInTheProgramFolder)
{
    EXPECT_EQ(SciezkaPlikuUstawien(), ini());
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndOpensTheWindow)
{
    const WczytaneUstawienia w = WczytajPlikUstawien();
    EXPECT_EQ(w.ustawienia, TUstawienia{});
    EXPECT_TRUE(w.pokazOkno);
}

TEST_F(SettingsFile, UnreadableFileGivesDefaults)
{
    // A directory with the file's name exists but cannot be read as a file. Loading treats this
    // like a missing file.
    QDir().mkpath(ini()); // a folder where the file should be
    const WczytaneUstawienia w = WczytajPlikUstawien();
    EXPECT_EQ(w.ustawienia, TUstawienia{});
    EXPECT_TRUE(w.pokazOkno);
}

TEST_F(SettingsFile, WrittenFileHasTheBytesAndReadsBack)
{
    std::string blad;
    ASSERT_TRUE(ZapiszPlikUstawien(changed(), &blad)) << blad;
    EXPECT_EQ(readFile(ini()), lines(kChangedLines));
    const WczytaneUstawienia w = WczytajPlikUstawien();
    EXPECT_EQ(w.ustawienia, changed());
    EXPECT_FALSE(w.pokazOkno);
}

TEST_F(SettingsFile, FailedWriteKeepsTheOldFileAndSaysSo)
{
    ASSERT_TRUE(ZapiszPlikUstawien(changed()));
    const std::string before = readFile(ini());
    // Makes the next write through atomicfile fail; the count of 10 is passed as it stands.
    atomicfile::failAfterForTests(10);
    std::string blad;
    EXPECT_FALSE(ZapiszPlikUstawien(TUstawienia{}, &blad));
    // The message starts with the fixed Polish text, in the 8-bit encoding of the file, and then
    // names the file.
    EXPECT_TRUE(blad.starts_with("Nie mo\xBFna zapisa\xE6 pliku ustawie\xF1")) << blad;
    EXPECT_NE(blad.find("wirgo.ini"), std::string::npos);
    atomicfile::failAfterForTests(-1);
    EXPECT_EQ(readFile(ini()), before);
    // Only wirgo.ini remains, so the failed write left no partial or temporary file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wirgo.ini")});
    EXPECT_EQ(WczytajPlikUstawien().ustawienia, changed());
}

TEST_F(SettingsFile, MissingProgramFolderIsAnError)
{
    // The folder does not exist, so the save fails and fills the error text.
    paths::setProgramFolder(m_dir.filePath(QStringLiteral("gone")));
    std::string blad;
    EXPECT_FALSE(ZapiszPlikUstawien(TUstawienia{}, &blad));
    EXPECT_FALSE(blad.empty());
}

TEST_F(SettingsFile, EmptyFileOfAFreshInstallation)
{
    ASSERT_TRUE(ZapiszPlikUstawien(changed()));
    // Truncates an existing file to zero bytes. An empty file then loads as defaults and opens the
    // window.
    ASSERT_TRUE(ZapiszPustyPlikUstawien());
    EXPECT_TRUE(QFileInfo::exists(ini()));
    EXPECT_EQ(readFile(ini()), "");
    const WczytaneUstawienia w = WczytajPlikUstawien();
    EXPECT_EQ(w.ustawienia, TUstawienia{});
    EXPECT_TRUE(w.pokazOkno);
}

} // namespace
