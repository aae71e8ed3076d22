// Lines of a file read in pieces: every kind of line end, and lines and
// CR LF pairs cut by a piece boundary, whatever the piece size.
#include "convert/line_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linie(const std::string& tresc, qint64 kawalek, qint64* przeczytane = nullptr)
{
    QByteArray bajty(tresc.data(), static_cast<qsizetype>(tresc.size()));
    QBuffer b(&bajty);
    EXPECT_TRUE(b.open(QIODevice::ReadOnly));
    CzytnikLinii c(b, kawalek);
    std::vector<std::string> out;
    for (std::string_view l; c.nastepna(l);)
        out.emplace_back(l);
    EXPECT_FALSE(c.blad());
    if (przeczytane)
        *przeczytane = c.przeczytane();
    return out;
}

struct LineCase
{
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"Empty", "", {}},
    {"OnlyCrLf", "\r\n", {""}},
    {"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"Lf", "ab\ncd\n", {"ab", "cd"}},
    {"LoneCr", "ab\rcd\r", {"ab", "cd"}},
    {"LastLineWithoutEnd", "ab\r\ncd", {"ab", "cd"}},
    {"EmptyLinesKept", "\n\r\n\r\rx", {"", "", "", "", "x"}},
    {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
    {"MixedEnds", "1\r\n2\n3\r4", {"1", "2", "3", "4"}},
    {"MarkBeforeTheFirstLineDropped",
     "\xEF\xBB\xBF"
     "ab\r\n\xEF\xBB\xBF"
     "c",
     {"ab",
      "\xEF\xBB\xBF"
      "c"}},
    {"OnlyAMark", "\xEF\xBB\xBF", {}},
    {"MarkThenEmptyLine", "\xEF\xBB\xBF\r\n", {""}},
    {"HalfAMarkIsText",
     "\xEF\xBB"
     "x\n",
     {"\xEF\xBB"
      "x"}},
    {"NulAndHighBytesPass", std::string("a\0\xFF\xEF\xBB\xBF", 6) + "\n", {std::string("a\0\xFF\xEF\xBB\xBF", 6)}},
};

class CzytnikLiniiTest : public ::testing::TestWithParam<LineCase>
{
};

// Piece sizes of 1 and 2 cut every CR LF pair and every line.
TEST_P(CzytnikLiniiTest, SameLinesWhateverThePieceSize)
{
    const LineCase& c = GetParam();
    for (const qint64 kawalek : {qint64(1), qint64(2), qint64(3), qint64(5), CzytnikLinii::kKawalek}) {
        qint64 przeczytane = 0;
        EXPECT_EQ(linie(c.input, kawalek, &przeczytane), c.lines) << "piece " << kawalek;
        EXPECT_EQ(przeczytane, static_cast<qint64>(c.input.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Konce, CzytnikLiniiTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CzytnikLinii, CrLfAcrossTheBoundaryIsOneEnd)
{
    // The CR closes the first piece, its LF opens the second.
    EXPECT_EQ(linie("abc\r\nd", 4), (std::vector<std::string>{"abc", "d"}));
    // A CR at a boundary followed by a letter ends its line alone.
    EXPECT_EQ(linie("abc\rd\r\n", 4), (std::vector<std::string>{"abc", "d"}));
    // A line longer than many pieces comes whole.
    const std::string dluga(1000, 'x');
    EXPECT_EQ(linie(dluga + "\r\n" + dluga, 7), (std::vector<std::string>{dluga, dluga}));
}

TEST(CzytnikLinii, ReadErrorEndsTheLinesAndIsSaid)
{
    QBuffer b;
    // Not open: every read fails.
    CzytnikLinii c(b, 4);
    std::string_view l;
    EXPECT_FALSE(c.nastepna(l));
    EXPECT_TRUE(c.blad());
}

} // namespace
