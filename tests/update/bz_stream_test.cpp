// The bzip2 stream against streams made by the bzip2 command.
#include "update/bz_stream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

namespace {

// Pipes plain through bzip2 -c -9. The checks are EXPECT, not ASSERT, because gtest's ASSERT
// cannot be used in a function that returns a value. A failure marks the test and returns whatever
// output there was.
QByteArray Bzip2(const QByteArray& plain)
{
    QProcess p;
    p.start(QStringLiteral("bzip2"), {QStringLiteral("-c"), QStringLiteral("-9")});
    EXPECT_TRUE(p.waitForStarted());
    p.write(plain);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    return p.readAllStandardOutput();
}

// The same seed always gives the same bytes. Every third 512-byte run, starting with the first, is
// the alphabet repeated, and the rest is random.
QByteArray Noise(int size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray out(size, '\0');
    // Runs of text among random bytes: several blocks and a real Huffman mix.
    for (int i = 0; i < size; ++i)
        out[i] = (i / 512) % 3 == 0 ? char('a' + i % 26) : char(gen() & 0xff);
    return out;
}

// Streams fixed in the source rather than made by the bzip2 command. The tests expect the first to
// decompress to nothing and the second to "hello\n".
const QByteArray kEmptyStream = QByteArray::fromHex("425a683917724538509000000000");
const QByteArray kHelloStream
    = QByteArray::fromHex("425a6839314159265359c1c080e2000001410000100244a00030cd00c3462997177245385090c1c080e2");

// Reads to the end (a 0 read) in pieces of the given size.
QByteArray ReadAll(TBZDecompressionStream& s, qint64 piece)
{
    QByteArray out;
    // The buffer is sized to the piece, so n ≤ piece is the stream's contract. Only the n bytes
    // actually read are appended.
    QByteArray buf(piece, '\0');
    for (;;) {
        const qint64 n = s.Read(buf.data(), piece);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, piece);
        out.append(buf.constData(), n);
        if (n < piece) {
            // A short read means the source is exhausted: the next gives 0.
            EXPECT_EQ(s.Read(buf.data(), piece), 0);
            return out;
        }
    }
}

// Turns the two stream exceptions into a prefixed message and returns "" when nothing is thrown.
// Any other exception passes through to the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EBZDecompressionError& e) {
        return "decompression: " + std::string(e.what());
    } catch (const EReadError& e) {
        return "read: " + std::string(e.what());
    }
    return "";
}

// Three sources: no bytes at all, which ends without StreamEnded, and the two fixed streams, which
// end with it set. Progress fires only when packed input was read.
TEST(BzStream, KnownStreamsAndEmptySource)
{
    struct Row
    {
        QByteArray packed, plain;
        bool ended;
    };
    for (const Row& r : {Row{QByteArray(), QByteArray(), false}, Row{kEmptyStream, QByteArray(), true},
                         Row{kHelloStream, "hello\n", true}}) {
        QBuffer src;
        src.setData(r.packed);
        src.open(QIODevice::ReadOnly);
        TBZDecompressionStream s(&src);
        int progress = 0;
        // Each call must come from the stream under test. The count shows whether any step was
        // done.
        s.OnProgress = [&](TCustomBZip2Stream* sender) {
            EXPECT_EQ(sender, &s);
            ++progress;
        };
        char c;
        EXPECT_EQ(s.Read(&c, 0), 0);
        EXPECT_EQ(progress, 0) << "a read of nothing does no step";
        EXPECT_EQ(ReadAll(s, 4096), r.plain);
        EXPECT_EQ(s.StreamEnded(), r.ended);
        EXPECT_EQ(progress > 0, !r.packed.isEmpty());
    }
}

class BzPieces : public testing::TestWithParam<int>
{
};

// At 1 MiB of noise the packed data must exceed three source buffers, so the stream refills
// several times. The file is opened unbuffered so each refill reads the file itself. Seek(0,
// soFromCurrent) reports the decompressed bytes delivered, and progress fires at least once per
// buffer of packed input.
TEST_P(BzPieces, LargeDataReadInPiecesComesBackWhole)
{
    const QByteArray plain = Noise(1 << 20, 7);
    const QByteArray packed = Bzip2(plain);
    ASSERT_GT(packed.size(), 3 * TCustomBZip2Stream::BufferSize);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("u.bz2")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packed);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    TBZDecompressionStream s(&file);
    int progress = 0;
    s.OnProgress = [&](TCustomBZip2Stream*) { ++progress; };
    EXPECT_EQ(ReadAll(s, GetParam()), plain);
    EXPECT_TRUE(s.StreamEnded());
    EXPECT_EQ(s.Seek(0, soFromCurrent), plain.size());
    EXPECT_GE(progress, packed.size() / TCustomBZip2Stream::BufferSize);
}

// Pieces from 1 byte to the whole output. With 1 << 20 the first read fills the buffer exactly, so
// ReadAll needs a second read, which returns 0.
INSTANTIATE_TEST_SUITE_P(Sizes, BzPieces, testing::Values(1, 7, 4096, 65536, 1 << 20),
                         [](const testing::TestParamInfo<int>& i) { return "piece" + std::to_string(i.param); });

// make turns a valid packed stream into the input of the row. error is the ErrorOf text the read
// must produce.
struct BadRow
{
    const char* name;
    std::function<QByteArray(const QByteArray& packed)> make;
    const char* error; // empty: no error, the data ends short
};

class BzBadInput : public testing::TestWithParam<BadRow>
{
};

// A row without an error must end quietly. What was read is a true prefix of the plain data, and
// StreamEnded stays false.
TEST_P(BzBadInput, FailsWithTheLibraryCodeOrEndsShort)
{
    const QByteArray plain = Noise(300000, 3);
    const QByteArray input = GetParam().make(Bzip2(plain));
    QBuffer src;
    src.setData(input);
    src.open(QIODevice::ReadOnly);
    TBZDecompressionStream s(&src);
    QByteArray got;
    const std::string err = ErrorOf([&] { got = ReadAll(s, 1 << 20); });
    EXPECT_EQ(err, GetParam().error);
    if (!*GetParam().error) {
        EXPECT_LT(got.size(), plain.size());
        EXPECT_TRUE(plain.startsWith(got));
        EXPECT_FALSE(s.StreamEnded());
    }
}

// Truncated keeps half the stream and TruncatedInHeader its first three bytes. BadMagic replaces
// the first four bytes, and FlippedByte toggles bit 0x10 of the middle byte. Any byte after the
// end of the first stream, one 'x' or a whole second stream, is an error too.
INSTANTIATE_TEST_SUITE_P(
    Rows, BzBadInput,
    testing::Values(
        BadRow{"Truncated", [](const QByteArray& p) { return p.left(p.size() / 2); }, ""},
        BadRow{"TruncatedInHeader", [](const QByteArray& p) { return p.left(3); }, ""},
        BadRow{"BadMagic", [](const QByteArray& p) { return "BZx9" + p.mid(4); }, "decompression: error -5"},
        BadRow{"PlainText", [](const QByteArray&) { return QByteArray("plain text, not packed\n"); },
               "decompression: error -5"},
        BadRow{"FlippedByte",
               [](const QByteArray& p) {
                   QByteArray c = p;
                   c[c.size() / 2] = char(c[c.size() / 2] ^ 0x10);
                   return c;
               },
               "decompression: error -4"},
        BadRow{"TrailingByte", [](const QByteArray& p) { return p + 'x'; }, "decompression: error -1"},
        BadRow{"TwoStreams", [](const QByteArray& p) { return p + kHelloStream; }, "decompression: error -1"}),
    [](const testing::TestParamInfo<BadRow>& i) { return std::string(i.param.name); });

// A buffer exactly the size of the first stream's data returns it without touching what follows.
// The second stream raises the error only on the next read.
TEST(BzStream, SecondStreamFailsOnTheReadAfterAnExactFill)
{
    QBuffer src;
    src.setData(kHelloStream + kHelloStream);
    src.open(QIODevice::ReadOnly);
    TBZDecompressionStream s(&src);
    char buf[6];
    EXPECT_EQ(s.Read(buf, 6), 6);
    EXPECT_EQ(QByteArray(buf, 6), "hello\n");
    EXPECT_EQ(ErrorOf([&] { s.Read(buf, 6); }), "decompression: error -1");
}

// A forward Seek skips by decompressing, and Seek(0, soFromBeginning) restarts from the source's
// start. Any other backward move, a seek from the end and any write throw. The stream keeps its
// own place even when the shared source is moved by someone else.
TEST(BzStream, SeeksRestartAndSkipForwardOnly)
{
    const QByteArray plain = Noise(200000, 5);
    QBuffer src;
    src.setData(Bzip2(plain));
    src.open(QIODevice::ReadOnly);
    TBZDecompressionStream s(&src);
    QByteArray buf(1000, '\0');
    ASSERT_EQ(s.Read(buf.data(), 1000), 1000);
    EXPECT_EQ(s.Seek(0, soFromCurrent), 1000);
    EXPECT_EQ(s.Seek(1000, soFromBeginning), 1000) << "standing still is allowed";
    // From 1000, skipping 5000 more lands at 6000.
    EXPECT_EQ(s.Seek(5000, soFromCurrent), 6000);
    EXPECT_EQ(s.Seek(10000, soFromBeginning), 10000);
    ASSERT_EQ(s.Read(buf.data(), 1000), 1000);
    EXPECT_EQ(buf, plain.mid(10000, 1000));

    EXPECT_EQ(ErrorOf([&] { s.Seek(5, soFromBeginning); }), "decompression: Invalid stream operation");
    EXPECT_EQ(ErrorOf([&] { s.Seek(-1, soFromCurrent); }), "decompression: Invalid stream operation");
    EXPECT_EQ(ErrorOf([&] { s.Seek(0, soFromEnd); }), "decompression: Invalid stream operation");
    EXPECT_EQ(ErrorOf([&] { s.Write("x", 1); }), "decompression: Invalid stream operation");

    // Another reader moves the shared source between reads.
    src.seek(3);
    // The read continues at 11000, where the stream left off, whatever the source position is.
    ASSERT_EQ(s.Read(buf.data(), 1000), 1000);
    EXPECT_EQ(buf, plain.mid(11000, 1000));

    src.seek(7);
    // The restart puts the source back at 0 even though it was moved to 7.
    EXPECT_EQ(s.Seek(0, soFromBeginning), 0);
    EXPECT_EQ(src.pos(), 0);
    EXPECT_EQ(ReadAll(s, 4096), plain);

    EXPECT_EQ(s.Seek(0, soFromBeginning), 0);
    // After the restart, skipping one byte past the data runs out of input. That is a read error,
    // not a decompression error.
    EXPECT_EQ(ErrorOf([&] { s.Seek(plain.size() + 1, soFromCurrent); }), "read: Stream read error");
}

} // namespace
