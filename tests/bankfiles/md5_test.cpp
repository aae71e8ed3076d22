/*
 * Checks the MD5 helpers against the RFC 1321 digests and against the system md5sum tool, which
 * runs through QProcess on a temporary file. The covered helpers are the one-shot MD5StringHex,
 * the streaming MD5Init/MD5Update/MD5Final calls, MD5UpdateLarge and MD5FileHex. Digests are
 * compared in upper case. The cases cover padding boundaries, random lengths, arbitrary chunking,
 * the carry of the bit counter, wiping of the context after finalising, and files that are large,
 * empty or missing.
 */
#include "bankfiles/md5.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>

namespace {

// Converts through unsigned char, because passing a negative char to std::toupper is undefined.
std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// md5sum of a file, upper-cased: the independent peer.
std::string md5sumOfFile(const QString& path)
{
    // Waits up to 120 seconds and keeps the first 32 characters of md5sum's output, the hex digest
    // that comes before the file name.
    QProcess p;
    p.start(QStringLiteral("md5sum"), {path});
    EXPECT_TRUE(p.waitForFinished(120000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_GE(out.size(), 32) << "md5sum printed nothing";
    return upper(out.left(32).toStdString());
}

std::string md5sumOf(const std::string& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.bin"));
    // Writes in binary mode so NUL and high bytes reach md5sum unchanged. The temporary stream
    // closes at the end of this statement, before md5sum reads the file.
    std::ofstream(path.toStdString(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return md5sumOfFile(path);
}

std::string randomBytes(size_t n, unsigned seed)
{
    // The same seed always gives the same bytes; each byte is the low eight bits of one generator
    // output.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

struct Vector
{
    const char* name;
    const char* message;
    const char* digest;
};

class Rfc1321 : public ::testing::TestWithParam<Vector>
{
};

TEST_P(Rfc1321, GivesTheStandardDigestInUpperCase)
{
    EXPECT_EQ(MD5StringHex(GetParam().message), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Suite, Rfc1321,
    ::testing::Values(Vector{"empty", "", "D41D8CD98F00B204E9800998ECF8427E"},
                      Vector{"a", "a", "0CC175B9C0F1B6A831C399E269772661"},
                      Vector{"abc", "abc", "900150983CD24FB0D6963F7D28E17F72"},
                      Vector{"message_digest", "message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
                      Vector{"alphabet", "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
                      Vector{"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                             "D174AB98D277D9F5A5611C2C9F419D9F"},
                      Vector{"digits80",
                             "12345678901234567890123456789012345678901234567890"
                             "123456789012345678901234567890",
                             "57EDF4A22BE3C955AC49DA2E2107B67A"}),
    [](const auto& row) { return std::string(row.param.name); });

class BoundaryLength : public ::testing::TestWithParam<size_t>
{
};

// 55/56 and 63/64 switch between one and two padding blocks; 16384/16385
// leave the last piece empty or one byte long.
TEST_P(BoundaryLength, MatchesMd5sum)
{
    // Seeding with the length makes each boundary case reproducible. The find_first_of check
    // proves that no lower-case hex digit appears in the result.
    const std::string msg = randomBytes(GetParam(), static_cast<unsigned>(GetParam()));
    const std::string ours = MD5StringHex(msg);
    EXPECT_EQ(ours, md5sumOf(msg));
    EXPECT_EQ(ours.find_first_of("abcdef"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BoundaryLength,
                         ::testing::Values(55, 56, 63, 64, 65, 127, 128, 16383, 16384, 16385, 32768, 32769));

TEST(Md5, RandomSizesMatchMd5sum)
{
    // The fixed seed repeats the same twelve lengths below 70000 on every run, and each message
    // seed is drawn from the same generator.
    std::mt19937 gen(20150312);
    for (int i = 0; i < 12; ++i) {
        const size_t n = gen() % 70000;
        const std::string msg = randomBytes(n, gen());
        EXPECT_EQ(MD5StringHex(msg), md5sumOf(msg)) << "length " << n;
    }
}

TEST(Md5, EmbeddedNulAndHighBytesAreHashedAsBytes)
{
    const std::string msg("a\0\xB9\xEA\x9C", 5);
    EXPECT_EQ(MD5StringHex(msg), md5sumOf(msg));
    EXPECT_NE(MD5StringHex(msg), MD5StringHex("a"));
}

// The pending block must carry over any split of the message.
TEST(Md5, RandomChunkingEqualsOneShot)
{
    const std::string msg = randomBytes(50000, 7);
    const std::string whole = MD5StringHex(msg);
    std::mt19937 gen(11);
    for (int round = 0; round < 20; ++round) {
        MD5Context ctx;
        MD5Init(ctx);
        size_t pos = 0;
        while (pos < msg.size()) {
            // Pieces are 0 to 199 bytes long and are clipped to what remains, so zero-length
            // updates are mixed in as well.
            const size_t n = std::min<size_t>(gen() % 200, msg.size() - pos);
            MD5Update(ctx, msg.data() + pos, n);
            pos += n;
        }
        MD5Digest d;
        MD5Final(d, ctx);
        EXPECT_EQ(MD5Hex(d), whole) << "round " << round;
    }
}

// A 32-bit bit counter wraps at 512 MiB: the carry must reach the high word.
TEST(Md5, BitCountCarriesIntoTheHighWord)
{
    MD5Context ctx;
    MD5Init(ctx);
    // Adding 64 bytes adds 512 bits, that is 0x200: 0xFFFFFE00 + 0x200 wraps count[0] to 0 and
    // must carry 1 into count[1].
    ctx.count[0] = 0xFFFFFE00u; // 64 bytes short of 512 MiB, block aligned
    const std::string block(64, 'x');
    MD5Update(ctx, block.data(), block.size());
    EXPECT_EQ(ctx.count[0], 0u);
    EXPECT_EQ(ctx.count[1], 1u);
}

TEST(Md5, FinalZeroesTheContext)
{
    MD5Context ctx;
    MD5Init(ctx);
    MD5Update(ctx, "abc", 3);
    MD5Digest d;
    MD5Final(d, ctx);
    // Every byte of the context must be zero after MD5Final, while the digest for "abc" stays
    // correct.
    const auto* raw = reinterpret_cast<const unsigned char*>(&ctx);
    EXPECT_TRUE(std::all_of(raw, raw + sizeof ctx, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(MD5Hex(d), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5, UpdateLargeOfNothingAddsNothing)
{
    MD5Context ctx;
    MD5Init(ctx);
    // A zero-length call must leave the state untouched, so the digest equals that of "abc" alone.
    MD5UpdateLarge(ctx, "abc", 0);
    MD5UpdateLarge(ctx, "abc", 3);
    MD5Digest d;
    MD5Final(d, ctx);
    EXPECT_EQ(MD5Hex(d), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5File, StreamsAFileLargerThanTheReadBuffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // The file is 3,158,073 bytes, and its digest must match both md5sum and hashing the same
    // bytes in memory.
    const std::string bytes = randomBytes((3 << 20) + 12345, 3);
    std::ofstream(path.toStdString(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const auto hex = MD5FileHex(path);
    ASSERT_TRUE(hex.has_value());
    EXPECT_EQ(*hex, md5sumOfFile(path));
    EXPECT_EQ(*hex, MD5StringHex(bytes));
}

TEST(Md5File, EmptyFileGivesTheEmptyDigest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty"));
    // The unnamed temporary stream just creates an empty file.
    std::ofstream(path.toStdString(), std::ios::binary);
    EXPECT_EQ(MD5FileHex(path).value_or(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Md5File, MissingFileIsReportedNotHashed)
{
    QTemporaryDir dir;
    QString error;
    // A missing file gives no value and fills in the error text.
    EXPECT_FALSE(MD5FileHex(dir.filePath(QStringLiteral("nope")), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
