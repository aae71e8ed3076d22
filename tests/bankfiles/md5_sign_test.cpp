// Signing a chosen file: the two "already signed" checks, the signed copy's
// exact bytes (against md5sum), the messages and the written ".md5" file.
#include "bankfiles/md5_sign.h"
#include "bankfiles/verifier.h"
#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "verifier_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Loads a fixture file from the test data through fx::data and fx::readFile, so a case can sign or
// check the bytes exactly as they are stored there.
std::string qvtx(const char* name)
{
    return fx::readFile(fx::data(name));
}

// One row of the parameterised check: name becomes the test-name suffix, input and noFinalEnd go
// straight to SprawdzLubPodpisz, and stan is the state the call must report.
struct SignCase
{
    const char* name;
    std::string input;
    bool noFinalEnd;
    StanPodpisu stan;
    std::string md5; // expected signature; empty: md5sum of `signedText`
    std::string signedText; // Podpisany: the lines with CR LF
};

class SprawdzLubPodpiszTest : public ::testing::TestWithParam<SignCase>
{
};

// For a Podpisany row the output must be signedText, then the digest, then CR LF unless noFinalEnd
// is set; every other state must leave wyjscie empty. Example: "a:b\nc\n" gives "a:b\r\nc\r\n"
// followed by its md5sum and "\r\n".
TEST_P(SprawdzLubPodpiszTest, ChecksThenSigns)
{
    const auto& c = GetParam();
    const PodpisBajtow p = SprawdzLubPodpisz(c.input, c.noFinalEnd);
    EXPECT_EQ(p.stan, c.stan);
    // An empty md5 field means the digest is computed here with fx::md5sum over signedText alone,
    // so the digest covers only the normalised lines and never the signature line that is appended
    // after them.
    const std::string md5 = c.md5.empty() ? fx::md5sum(c.signedText) : c.md5;
    EXPECT_EQ(p.md5, md5);
    if (c.stan == StanPodpisu::Podpisany) {
        EXPECT_EQ(p.wyjscie, c.signedText + md5 + (c.noFinalEnd ? "" : "\r\n"));
    } else {
        EXPECT_TRUE(p.wyjscie.empty());
    }
}

// The upper-case digest of zero bytes, the same value as md5_test's "empty" vector. It is the
// expected digest for an empty file and, in SignatureOfNothing, the only line of an input that
// counts as already signed.
const std::string kEmptyMd5 = "D41D8CD98F00B204E9800998ECF8427E";

// Line ends are normalised to CR LF whether the input used LF, CR or none after its last line, and
// empty lines are kept. An empty file signs to the digest line alone. A last line holding an
// upper-case digest means JuzPodpisany, while the same digest in lower case is hashed as ordinary
// content.
INSTANTIATE_TEST_SUITE_P(
    Cases, SprawdzLubPodpiszTest,
    ::testing::Values(
        SignCase{"CrLf", "a:b\r\nc\r\n", false, StanPodpisu::Podpisany, "", "a:b\r\nc\r\n"},
        SignCase{"LineFeeds", "a:b\nc\n", false, StanPodpisu::Podpisany, "", "a:b\r\nc\r\n"},
        SignCase{"CarriageReturns", "a:b\rc\r", false, StanPodpisu::Podpisany, "", "a:b\r\nc\r\n"},
        SignCase{"LastLineWithoutEnd", "a:b\r\nc", false, StanPodpisu::Podpisany, "", "a:b\r\nc\r\n"},
        SignCase{"NoEndAfterSignature", "a:b\r\nc\r\n", true, StanPodpisu::Podpisany, "", "a:b\r\nc\r\n"},
        SignCase{"EmptyLinesKept", "\r\n\r\nx\r\n\r\n", false, StanPodpisu::Podpisany, "", "\r\n\r\nx\r\n\r\n"},
        SignCase{"EmptyFile", "", false, StanPodpisu::Podpisany, kEmptyMd5, ""},
        SignCase{"EmptyFileNoEnd", "", true, StanPodpisu::Podpisany, kEmptyMd5, ""},
        SignCase{"SignatureOfNothing", kEmptyMd5 + "\r\n", false, StanPodpisu::JuzPodpisany, kEmptyMd5, ""},
        SignCase{"PlainQvtx", qvtx("verifier/A0312INT.140327"), false, StanPodpisu::JuzPodpisany,
                 "A1A2DB9EE93AAE96B3AAF5EC48280FB8", ""},
        SignCase{"DateTimeQvtx", qvtx("verifier/A0312INT.datetime"), false, StanPodpisu::PodpisanyWProgramie,
                 "A00DEFADA232B1C646649DA66C64A38C", ""},
        // No check for the template line: such a file gets a second signature.
        SignCase{"TemplateQvtx", qvtx("verifier/A0312INT.szablon"), false, StanPodpisu::Podpisany, "",
                 qvtx("verifier/A0312INT.szablon")},
        // Another tool's lower-case signature is not ours.
        SignCase{"LowerCaseSignature", "a\r\n933222b19ff3e7ea5f65517ea1f7d57e\r\n", false, StanPodpisu::Podpisany, "",
                 "a\r\n933222b19ff3e7ea5f65517ea1f7d57e\r\n"},
        SignCase{"UpperCaseSignature", "a\r\n933222B19FF3E7EA5F65517EA1F7D57E\r\n", false, StanPodpisu::JuzPodpisany,
                 "933222B19FF3E7EA5F65517EA1F7D57E", ""}),
    [](const auto& tp) { return tp.param.name; });

// Feeding a fresh signed copy back in must report JuzPodpisany with the same md5, with and without
// the final CR LF. The "only\r" input covers a lone CR used as the line end.
TEST(SprawdzLubPodpisz, SignedCopyIsSignedWhenChosenAgain)
{
    for (const std::string& input : {std::string("x\ny"), std::string(), std::string("only\r")}) {
        const PodpisBajtow first = SprawdzLubPodpisz(input, false);
        ASSERT_EQ(first.stan, StanPodpisu::Podpisany);
        const PodpisBajtow again = SprawdzLubPodpisz(first.wyjscie, false);
        EXPECT_EQ(again.stan, StanPodpisu::JuzPodpisany);
        EXPECT_EQ(again.md5, first.md5);
        // Without the final line end too.
        EXPECT_EQ(SprawdzLubPodpisz(SprawdzLubPodpisz(input, true).wyjscie, false).stan, StanPodpisu::JuzPodpisany);
    }
}

// With every CR stripped, the plain fixture must still count as already signed, so that check does
// not depend on CR LF endings.
TEST(SprawdzLubPodpisz, PlainQvtxWithLineFeedsIsStillSigned)
{
    std::string lf;
    for (char ch : qvtx("verifier/A0312INT.140327"))
        if (ch != '\r')
            lf += ch;
    EXPECT_EQ(SprawdzLubPodpisz(lf, false).stan, StanPodpisu::JuzPodpisany);
}

// The Podpisany message is the only one that takes the digest and the output path, and it shows
// the 32 hex digits as eight groups of four separated by spaces.
TEST(KomunikatPodpisu, TheThreeMessages)
{
    EXPECT_EQ(KomunikatPodpisu(StanPodpisu::JuzPodpisany, "/d/A0312INT.123"),
              fx::w("Plik:\n/d/A0312INT.123\njest już podpisany!"));
    EXPECT_EQ(KomunikatPodpisu(StanPodpisu::PodpisanyWProgramie, "/d/A0312INT.123"),
              fx::w("Plik:\n/d/A0312INT.123\nzostał utworzony w programie Portalo off-line i jest już podpisany!"));
    EXPECT_EQ(KomunikatPodpisu(StanPodpisu::Podpisany, "/d/A0312INT.123", "A1A2DB9EE93AAE96B3AAF5EC48280FB8",
                               "/d/A0312INT.123.md5"),
              fx::w("Dla pliku: \n/d/A0312INT.123\n\nzostał wygenerowany ciąg MD5: \n"
                    "A1A2 DB9E E93A AE96 B3AA F5EC 4828 0FB8\n\nnazwa pliku wyjściowego: \n/d/A0312INT.123.md5"));
}

// Each test gets its own QTemporaryDir and a reset app state. TearDown also passes -1 to
// atomicfile::failAfterForTests, so a fault armed by one test cannot reach the next.
class PodpiszPlikTest : public ::testing::Test
{
protected:
    void SetUp() override { resetAppStateForTests(); }
    void TearDown() override
    {
        atomicfile::failAfterForTests(-1);
        resetAppStateForTests();
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// NazwaPlikuMD5 appends ".md5" to the path. PodpiszPlik writes the normalised text, the digest and
// CR LF to that file, stores the digest in app().OstatnieMD5 and leaves the input bytes as they
// were.
TEST_F(PodpiszPlikTest, WritesTheSignedCopyBesideTheFile)
{
    EXPECT_EQ(NazwaPlikuMD5(QStringLiteral("/d/A0312INT.123")), QStringLiteral("/d/A0312INT.123.md5"));
    ASSERT_TRUE(fx::writeFile(path("A0312INT.123"), "ID1:SO43\nID2:SO593\n:2:0:"));
    const WynikPodpisu w = PodpiszPlik(path("A0312INT.123"), false);
    ASSERT_TRUE(w.ok) << w.blad;
    const std::string text = "ID1:SO43\r\nID2:SO593\r\n:2:0:\r\n";
    const std::string sig = fx::md5sum(text);
    EXPECT_EQ(w.stan, StanPodpisu::Podpisany);
    EXPECT_EQ(w.md5, sig);
    EXPECT_EQ(app().OstatnieMD5, sig);
    EXPECT_EQ(w.plikWyjsciowy, path("A0312INT.123.md5"));
    EXPECT_EQ(fx::readFile(path("A0312INT.123.md5")), text + sig + "\r\n");
    EXPECT_EQ(
        w.komunikat,
        KomunikatPodpisu(StanPodpisu::Podpisany, cp::w(path("A0312INT.123")), sig, cp::w(path("A0312INT.123.md5"))));
    // The input is left as it was.
    EXPECT_EQ(fx::readFile(path("A0312INT.123")), "ID1:SO43\nID2:SO593\n:2:0:");

    // Choosing the signed copy: already signed, nothing more written.
    const WynikPodpisu again = PodpiszPlik(path("A0312INT.123.md5"), false);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.stan, StanPodpisu::JuzPodpisany);
    EXPECT_EQ(again.komunikat, KomunikatPodpisu(StanPodpisu::JuzPodpisany, cp::w(path("A0312INT.123.md5"))));
    EXPECT_FALSE(QFile::exists(path("A0312INT.123.md5.md5")));
    // Exactly two files are left: the input and its signed copy, with no ".md5.md5" file and no
    // leftover temporary.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
}

// A stale signed copy is replaced completely. Because noFinalEnd is true, the file ends with the
// bare digest and no CR LF.
TEST_F(PodpiszPlikTest, ExistingSignedCopyIsReplaced)
{
    ASSERT_TRUE(fx::writeFile(path("a.txt"), "x\r\n"));
    ASSERT_TRUE(fx::writeFile(path("a.txt.md5"), "stale"));
    ASSERT_TRUE(PodpiszPlik(path("a.txt"), true).ok);
    EXPECT_EQ(fx::readFile(path("a.txt.md5")), "x\r\n" + fx::md5sum("x\r\n"));
}

// A file reported as PodpisanyWProgramie gets no signed copy, yet the digest it already holds is
// still stored in OstatnieMD5.
TEST_F(PodpiszPlikTest, DateTimeSignedQvtxGetsMessageB)
{
    ASSERT_TRUE(fx::writeFile(path("A0312INT.140327"), qvtx("verifier/A0312INT.datetime")));
    const WynikPodpisu w = PodpiszPlik(path("A0312INT.140327"), false);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.stan, StanPodpisu::PodpisanyWProgramie);
    EXPECT_EQ(app().OstatnieMD5, "A00DEFADA232B1C646649DA66C64A38C");
    EXPECT_FALSE(QFile::exists(path("A0312INT.140327.md5")));
}

// With the atomic write made to fail, ok is false and the error names the target path. The older
// signed copy keeps its bytes, and the file count of two shows nothing else was left behind.
TEST_F(PodpiszPlikTest, FailedWriteKeepsTheOlderCopy)
{
    ASSERT_TRUE(fx::writeFile(path("a.txt"), "new line\r\n"));
    ASSERT_TRUE(fx::writeFile(path("a.txt.md5"), "older copy"));
    atomicfile::failAfterForTests(5);
    const WynikPodpisu w = PodpiszPlik(path("a.txt"), false);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.blad, fx::w("Błąd zapisu do \"") + cp::w(path("a.txt.md5")) + fx::w("\"!\nBrak miejsca na dysku"));
    EXPECT_EQ(fx::readFile(path("a.txt.md5")), "older copy");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
}

// A missing file and a directory both fail without writing anything. For the missing file the
// error is kBladOtwarciaPliku, a newline and the path.
TEST_F(PodpiszPlikTest, FileThatCannotBeReadWritesNothing)
{
    const WynikPodpisu w = PodpiszPlik(path("brak.txt"), false);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.blad, std::string(kBladOtwarciaPliku) + "\n" + cp::w(path("brak.txt")));
    EXPECT_FALSE(PodpiszPlik(m_dir.path(), false).ok);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
