// Text of foreign files: the byte-order mark, and UTF-8 turned into the
// one-byte pages of bank files, checked by hand and against iconv.
#include "../peer/iconv_peer.h"
#include "convert/input_encoding.h"

#include "core/brumo_tools.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

TEST(ZnacznikBOM, OnlyTheWholeMarkAtTheStart)
{
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"\xEF\xBB", 0},
        {"\xEF\xBB\xBF", 3},
        {"\xEF\xBB\xBF"
         "abc",
         3},
        {"a\xEF\xBB\xBF", 0},
        {"\xEF\xBB\xBE", 0},
    };
    for (const auto& [bajty, dlugosc] : cases) {
        EXPECT_EQ(DlugoscBOM(bajty), dlugosc);
        EXPECT_EQ(BezBOM(bajty), std::string_view(bajty).substr(dlugosc));
    }
}

TEST(ZnacznikBOM, MeansUtf8WhateverTheLettersSay)
{
    // A mark before plain text, or before bytes that look like Windows-1250.
    EXPECT_EQ(WykryjKodowaniePliku("\xEF\xBB\xBF"
                                   "abc"),
              kUTF8);
    EXPECT_EQ(WykryjKodowaniePliku("\xEF\xBB\xBF"
                                   "\x9C\xB9"),
              kUTF8);
    EXPECT_EQ(WykryjKodowaniePliku("abc"), kUndetermined);
    EXPECT_EQ(WykryjKodowaniePliku("\x9C\xB9"), kWin1250);
    EXPECT_EQ(WykryjKodowaniePliku("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"), kUTF8);

    QTemporaryDir dir;
    const QString z = dir.filePath(QStringLiteral("z"));
    const QString bez = dir.filePath(QStringLiteral("bez"));
    for (const auto& [p, t] :
         {std::pair{z, QByteArray("\xEF\xBB\xBFx")}, std::pair{bez, QByteArray("x\xEF\xBB\xBF")}}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(t);
    }
    EXPECT_TRUE(PlikZBOM(z));
    EXPECT_FALSE(PlikZBOM(bez));
    EXPECT_FALSE(PlikZBOM(dir.filePath(QStringLiteral("brak"))));
}

struct Przypadek
{
    const char* name;
    const char* utf8;
    cp::Page strona;
    const char* bajty;
};

class ZUtf8 : public ::testing::TestWithParam<Przypadek>
{
};

TEST_P(ZUtf8, OneByteForEveryCharacter)
{
    const auto& c = GetParam();
    EXPECT_EQ(Utf8NaStrone(c.utf8, c.strona), std::string(c.bajty));
}

const Przypadek kPrzypadki[] = {
    {"PolishIso", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xC5\x9A\xC4\x85 \xC5\xB9", cp::Page::Iso88592,
     "\xAF\xF3\xB3\xE6 \xA6\xB1 \xAC"},
    {"PolishCp1250", "\xC5\x9A\xC4\x85\xC5\xBA", cp::Page::Cp1250, "\x8C\xB9\x9F"},
    {"PolishCp852",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     cp::Page::Cp852,
     "\x9D\xA2"
     "d\xAB"},
    {"AccentOutsideThePage", "Ni\xC3\xB1o \xC3\xA0 \xC3\xA8", cp::Page::Iso88592, "Nino a e"},
    {"LettersWithoutDecomposition", "\xC3\x98ster \xC3\x86 \xC3\x9F", cp::Page::Iso88592, "Oster A \xDF"},
    {"TypographicSigns", "\xE2\x80\x9ETak\xE2\x80\x9D \xE2\x80\x94 \xE2\x80\x99", cp::Page::Iso88592, "\"Tak\" - '"},
    {"SignsWithoutLetterAreBlanks", "1\xE2\x82\xAC 2\xF0\x9F\x98\x80", cp::Page::Iso88592, "1  2 "},
    {"NoBreakSpaceIsABlank",
     "48\xC2\xA0"
     "1090",
     cp::Page::Iso88592, "48 1090"},
    {"DecomposedLetterJoined",
     "Lo\xCC\x81"
     "dz\xCC\x81",
     cp::Page::Iso88592,
     "L\xF3"
     "d\xBC"},
    {"BrokenSequenceIsABlank",
     "a\xC5"
     "b\xFF",
     cp::Page::Iso88592, "a b "},
    {"ControlsPass", "a\tb", cp::Page::Iso88592, "a\tb"},
    {"OverlongLetterIsBroken", "a\xE0\x84\x85", cp::Page::Iso88592, "a   "},
};
INSTANTIATE_TEST_SUITE_P(Strony, ZUtf8, ::testing::ValuesIn(kPrzypadki),
                         [](const auto& row) { return std::string(row.param.name); });

using peer::iconv;

// Every character a page has comes back as the byte iconv gives it.
TEST(ZUtf8Iconv, EveryCharacterOfThePageIsItsOwnByte)
{
    const std::pair<const char*, cp::Page> strony[]
        = {{"ISO-8859-2", cp::Page::Iso88592}, {"CP1250", cp::Page::Cp1250}, {"CP852", cp::Page::Cp852}};
    for (const auto& [nazwa, strona] : strony) {
        SCOPED_TRACE(nazwa);
        int sprawdzone = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            const std::string bajt(1, static_cast<char>(b));
            const auto utf8 = iconv(nazwa, "UTF-8", bajt);
            // Unassigned places, C1 controls and the non-breaking space (a
            // blank on purpose) are not characters a name is written in.
            if (!utf8 || *utf8 == "\xC2\xA0"
                || (static_cast<unsigned char>((*utf8)[0]) == 0xC2 && static_cast<unsigned char>((*utf8)[1]) < 0xA0))
                continue;
            EXPECT_EQ(Utf8NaStrone(*utf8, strona), bajt) << std::hex << b;
            ++sprawdzone;
        }
        EXPECT_GT(sprawdzone, 90);
    }
}

// A page's byte is the ISO-8859-2 byte iconv gives for it; a character
// ISO-8859-2 lacks becomes a plain ASCII letter, sign or blank, never one
// of the C1 controls 0x80-0x9F, which the bank's page holds no letter in.
TEST(TablicaStronIconv, EveryByteAsIconvOrAPlainSign)
{
    const std::pair<const char*, cp::Page> strony[]
        = {{"ISO-8859-2", cp::Page::Iso88592}, {"CP1250", cp::Page::Cp1250}, {"CP852", cp::Page::Cp852}};
    for (const auto& [nazwa, strona] : strony) {
        SCOPED_TRACE(nazwa);
        const TablicaBajtow& t = TablicaStron(strona, cp::Page::Iso88592);
        int jakIconv = 0;
        for (int b = 0; b < 0x100; ++b) {
            const std::string bajt(1, static_cast<char>(b));
            const auto u = static_cast<unsigned char>(t[static_cast<size_t>(b)]);
            EXPECT_FALSE(u >= 0x80 && u <= 0x9F) << std::hex << b;
            const auto iso = iconv(nazwa, "ISO-8859-2", bajt);
            // A non-breaking space is a blank on purpose; C1 controls are no characters.
            if (iso && *iso != "\xA0"
                && !(static_cast<unsigned char>((*iso)[0]) >= 0x80 && static_cast<unsigned char>((*iso)[0]) <= 0x9F)) {
                EXPECT_EQ(std::string(1, static_cast<char>(u)), *iso) << std::hex << b;
                ++jakIconv;
            } else {
                EXPECT_LT(u, 0x80) << std::hex << b;
            }
        }
        EXPECT_GT(jakIconv, 180);
    }
}

TEST(TablicaStron, SignsIsoLacksBecomePlainOnes)
{
    const TablicaBajtow& w = TablicaStron(cp::Page::Cp1250, cp::Page::Iso88592);
    const std::pair<int, char> cp1250[] = {
        {0x84, '"'}, {0x94, '"'}, {0x93, '"'}, {0x91, '\''}, {0x92, '\''},   {0x96, '-'},
        {0x97, '-'}, {0x80, ' '}, {0x81, ' '}, {0xA0, ' '},  {0x8C, '\xA6'}, {0xB9, '\xB1'},
    };
    for (const auto& [b, c] : cp1250)
        EXPECT_EQ(w[static_cast<size_t>(b)], c) << std::hex << b;
    // A C1 control in an ISO-8859-2 file is no letter: a blank, or what the caller asks.
    EXPECT_EQ(TablicaStron(cp::Page::Iso88592, cp::Page::Iso88592)[0x85], ' ');
    EXPECT_EQ(TablicaStron(cp::Page::Iso88592, cp::Page::Iso88592, '?')[0x85], '?');
    EXPECT_EQ(TablicaStron(cp::Page::Iso88592, cp::Page::Iso88592)[0xB1], '\xB1');
}

// Columns of UTF-8 text: a character however many bytes, an accent written
// apart with its letter, a malformed byte one column, as Utf8NaStrone
// writes one byte for each.
TEST(PoczatkiZnakow, OneColumnForEveryByteUtf8NaStroneWrites)
{
    struct Case
    {
        const char* name;
        std::string utf8;
        std::vector<uint32_t> poczatki;
    };
    const Case cases[] = {
        {"Empty", "", {0}},
        {"Ascii", "ab", {0, 1, 2}},
        {"PolishLetters", "\xC5\xBB\xC3\xB3x", {0, 2, 4, 5}},
        {"ThreeAndFourBytes", "\xE2\x80\x9E\xF0\x9F\x98\x80z", {0, 3, 7, 8}},
        {"AccentWithItsLetter",
         "o\xCC\x81"
         "d",
         {0, 3, 4}},
        {"AccentWithoutLetter", "\xCC\x81x", {2, 3}},
        {"MalformedBytes", "a\xC5\xFF", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> p;
        PoczatkiZnakow(c.utf8, p);
        EXPECT_EQ(p, c.poczatki);
        EXPECT_EQ(Utf8NaStrone(c.utf8, cp::Page::Iso88592).size(), p.size() - 1);
    }
}

// A template's text is sought in a line in the line's own page; one the
// page cannot hold is never found. With no page chosen the line is read as
// Windows-1250.
TEST(StronaWejscia, TemplateTextsInTheLinesPage)
{
    const std::string tekst = "\xB9\x84;"; // ą „ ;
    EXPECT_EQ(StronaWejscia(0).zWin(tekst), tekst);
    EXPECT_EQ(StronaWejscia(0).kodowanie(), kWin1250);
    EXPECT_EQ(StronaWejscia(kWin1250).zWin(tekst), tekst);
    EXPECT_EQ(StronaWejscia(kUTF8).zWin(tekst), std::optional<std::string>("\xC4\x85\xE2\x80\x9E;"));
    EXPECT_EQ(StronaWejscia(kISO88592).zWin(tekst), std::nullopt);
    EXPECT_EQ(StronaWejscia(kCP852).zWin("\xB9;"), std::optional<std::string>("\xA5;"));
    EXPECT_EQ(StronaWejscia(kCP852).zWin(tekst), std::nullopt);
    EXPECT_EQ(StronaWejscia(kCP852).zWin(tekst, false), std::optional<std::string>("\xA5\";"));
    // What is cut out: ISO-8859-2 for the bank, Windows-1250 for the report.
    EXPECT_EQ(StronaWejscia(kCP852).naIso("\xA5\x9D"), "\xB1\xA3");
    EXPECT_EQ(StronaWejscia(kCP852).naWin("\xA5\x9D"), "\xB9\xA3");
    EXPECT_EQ(StronaWejscia(kUTF8).naIso("\xC4\x85\xE2\x82\xAC", '?'), "\xB1?");
    // No page chosen: Windows-1250's „ ś ą Ź, never its bytes 0x80-0x9F.
    EXPECT_EQ(StronaWejscia(0).naIso("\x84\x9C\xB9\x8F"), "\"\xB6\xB1\xAC");
    EXPECT_EQ(StronaWejscia(0).naWin("\x84\x9C\xB9\x8F"), "\x84\x9C\xB9\x8F");
}

} // namespace
