// Files from outside: truncated, binary, in another code page, with huge
// lines or empty. The preview reports on each and never crashes.
#include "bankfiles/verifier.h"
#include "verifier_fixtures.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Every report in this file is made for this path, which is never opened, so each test depends
// only on the bytes passed in.
const QString kPath = QStringLiteral("/tmp/x/plik");

// The shape every report must keep, whatever the input: the last two lines are the separator and
// the closing line. ASSERT_GE stops the test before size() - 2 could index out of range.
void expectComplete(const RaportPliku& r)
{
    ASSERT_GE(r.raport.size(), 2u);
    EXPECT_EQ(r.raport[r.raport.size() - 2], "_______________");
    EXPECT_EQ(r.raport.back(), "Koniec wydruku.");
}

// Cuts the good fixture at every length from 0 to 865 inclusive, which is 866 reports including
// the empty file and the whole file.
TEST(VerifierCorpus, EveryTruncationOfAGoodFile)
{
    const std::string f = fx::readFile(fx::data("verifier/A0312INT.140327"));
    // Pins the fixture size, so that the loop bound and the exempt tail below keep their meaning.
    ASSERT_EQ(f.size(), 865u);
    for (size_t n = 0; n <= f.size(); ++n) {
        const RaportPliku r = RaportDlaPliku(std::string_view(f).substr(0, n), kPath);
        expectComplete(r);
        // Only the whole file carries its signature.
        if (n < f.size() - 2) {
            // Only the cuts at 863 and 864 (865 - 2), which drop just the final CR LF, and the
            // whole file may still read as a plain signature. Every shorter cut breaks the
            // signature line.
            EXPECT_NE(r.podpis, WariantPodpisu::Zwykly) << n;
        }
    }
}

TEST(VerifierCorpus, RandomBytesBehindAGoodHeader)
{
    // A fixed seed gives the same 200 files on every run, so any failure can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::string f = ":QVTX:1.0:99010001:20150312:1403:wirgo.exe:2.37:\r\n";
        const int len = static_cast<int>(rng() % 2000);
        for (int i = 0; i < len; ++i)
            f += static_cast<char>(rng() % 256);
        // On odd rounds a trailer-shaped line and a last line follow the garbage, so the reader
        // also meets a recognisable end after the random bytes.
        if (round % 2)
            f += "\r\n:3:12:\r\nX\r\n";
        expectComplete(RaportDlaPliku(f, kPath));
    }
}

TEST(VerifierCorpus, ValuesMadeOfSeparatorsAndHugeNumbers)
{
    const std::string f = ":QVTX:1.0:9:20150312:1403:w:2.37:\r\n"
                          "ID1:SO999999999999999999:KO999999999999999999:\r\n"
                          "ID1:SO-999999999999999999:KO999999999999999999:\r\n"
                          "ID1:SO43:KO-999999999999999999:\r\n"
                          "::::::::\r\n"
                          "I\r\n"
                          "\r\n"
                          "KO\r\n"
                          ":7:99999999999999999999999999999,99999:\r\n"
                          "X\r\n";
    // The trailer's 7 has to match the seven lines between the header and the trailer. Lines made
    // only of separators, the one-letter line and the empty line are therefore counted too.
    // Amounts near the long long limit and a trailer sum far beyond it must fail the sum check
    // without crashing.
    const RaportPliku r = RaportDlaPliku(f, kPath);
    expectComplete(r);
    EXPECT_TRUE(r.formatPoprawny);
    EXPECT_TRUE(r.zgodnaIlosc);
    EXPECT_FALSE(r.zgodnaSuma);
}

TEST(VerifierCorpus, HugeLine)
{
    std::string f = ":QVTX:1.0:9:20150312:1403:w:2.37:\r\nID1:SO43:KO5:TO";
    f += std::string(4 * 1024 * 1024, 'x');
    f += ":\r\n:1:5:\r\n";
    // The md5sum peer signs everything before it, so the expected variant is the plain one even
    // with a 4 MiB line.
    f += fx::md5sum(f) + "\r\n";
    const RaportPliku r = RaportDlaPliku(f, kPath);
    expectComplete(r);
    EXPECT_EQ(r.podpis, WariantPodpisu::Zwykly);
    // No report line may exceed 200 characters, so the listing must cut the 4 MiB value.
    for (const auto& l : r.raport)
        EXPECT_LE(l.size(), 200u);
}

TEST(VerifierCorpus, FileInAnotherCodePage)
{
    // The fixture turned into UTF-8: a wrong code page for QVTX, still read.
    const std::string iso = fx::readFile(fx::data("verifier/A0312INT.140327"));
    const std::string utf8 = cp::toUnicode(iso, cp::Page::Iso88592).toUtf8().toStdString();
    // The conversion rewrites the bytes of non-ASCII letters, so the MD5 no longer matches. The
    // count and sum fields are ASCII and still agree.
    const RaportPliku r = RaportDlaPliku(utf8, kPath);
    expectComplete(r);
    EXPECT_EQ(r.podpis, WariantPodpisu::Bledny);
    EXPECT_TRUE(r.zgodnaIlosc);
    EXPECT_TRUE(r.zgodnaSuma);
}

TEST(VerifierCorpus, BinaryFile)
{
    std::string f;
    // 7 and 256 share no factor, so i * 7 % 256 visits every byte value; 4096 bytes give 16 full
    // cycles.
    for (int i = 0; i < 4096; ++i)
        f += static_cast<char>(i * 7 % 256);
    expectComplete(RaportDlaPliku(f, kPath));
    expectComplete(RaportDlaPliku(std::string(1000, '\0'), kPath));
    expectComplete(RaportDlaPliku(std::string(1000, '\n'), kPath));
    // The shortest prefixes of a header, with and without a line end, must still end in the
    // closing lines.
    expectComplete(RaportDlaPliku(":", kPath));
    expectComplete(RaportDlaPliku(":QVTX:", kPath));
    expectComplete(RaportDlaPliku(":QVTX:\r\n:", kPath));
}

} // namespace
