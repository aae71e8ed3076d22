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

} // namespace
