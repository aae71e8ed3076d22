/*
 * Unpacks bzip2 data pulled from a QIODevice through libbz2. The base constructor records where
 * the source stands and leaves the input buffer empty, and the decompression constructor starts
 * the libbz2 state. Read refills FBuffer from the source whenever libbz2 has used it up, and lets
 * BZ2_bzDecompress write straight into the caller's buffer. Seek can only restart from zero or
 * read forward and discard, with TotalOut as the position. DCheck turns any negative library code
 * into EBZDecompressionError.
 */
#include "update/bz_stream.h"

#include <QIODevice>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Non-negative codes such as BZ_OK or BZ_STREAM_END are returned so callers can test them; any
// negative code is thrown with its number.
int DCheck(int code)
{
    if (code < 0)
        throw EBZDecompressionError("error " + std::to_string(code));
    return code;
}

// No exception may pass through the library's C frames: a failed allocation
// returns null, and the library reports BZ_MEM_ERROR.
void* BzAlloc(void*, int items, int size)
{
    if (items < 0 || size < 0)
        return nullptr;
    // The product is computed in size_t rather than int, so two large counts do not overflow
    // before malloc sees them.
    return std::malloc(static_cast<size_t>(items) * static_cast<size_t>(size));
}

void BzFree(void*, void* block)
{
    std::free(block);
}

} // namespace

// Called only by a libbz2 built without stdio; Debian's own prints and exits.
extern "C" void bz_internal_error(int errcode)
{
    throw EBZip2Error("Compression Error " + std::to_string(errcode));
}

TCustomBZip2Stream::TCustomBZip2Stream(QIODevice* source)
    : FStrm(source)
    , FStrmPos(source->pos())
{
    FBZRec.bzalloc = BzAlloc;
    FBZRec.bzfree = BzFree;
    FBZRec.next_in = FBuffer;
    // With avail_in at 0, the first Read fills FBuffer before it decompresses anything.
    FBZRec.avail_in = 0;
}

void TCustomBZip2Stream::Progress()
{
    if (OnProgress)
        OnProgress(this);
}

TBZDecompressionStream::TBZDecompressionStream(QIODevice* source)
    : TCustomBZip2Stream(source)
{
    // The zeros ask for no verbosity and the normal (not small) memory mode; a failure throws out
    // of the constructor, so this class's destructor never calls BZ2_bzDecompressEnd on an
    // unstarted state.
    DCheck(BZ2_bzDecompressInit(&FBZRec, 0, 0));
}

TBZDecompressionStream::~TBZDecompressionStream()
{
    BZ2_bzDecompressEnd(&FBZRec);
}

qint64 TBZDecompressionStream::TotalOut() const
{
    // libbz2 keeps the output count in two 32-bit halves; hi 1 and lo 5 give 4294967301.
    return static_cast<qint64>((static_cast<quint64>(FBZRec.total_out_hi32) << 32) | FBZRec.total_out_lo32);
}

qint64 TBZDecompressionStream::Read(char* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    char* out = buffer;
    qint64 room = count;
    // The source may be shared with other readers between calls.
    if (FStrm->pos() != FStrmPos)
        FStrm->seek(FStrmPos);
    while (room > 0) {
        if (FBZRec.avail_in == 0) {
            const qint64 got = FStrm->read(FBuffer, BufferSize);
            if (got < 0)
                throw EReadError();
            // Source exhausted: for a count of 100 with room 40 left, 60 is returned.
            if (got == 0)
                return count - room;
            FBZRec.next_in = FBuffer;
            FBZRec.avail_in = static_cast<unsigned>(got);
            // Stored after every fill so the check at the top of the next call can put the source
            // back exactly here.
            FStrmPos = FStrm->pos();
        }
        // avail_out is an unsigned int, so a count above INT_MAX is filled in pieces over several
        // turns of the loop.
        const unsigned step = static_cast<unsigned>(qMin<qint64>(room, std::numeric_limits<int>::max()));
        FBZRec.next_out = out;
        FBZRec.avail_out = step;
        const int rc = DCheck(BZ2_bzDecompress(&FBZRec));
        if (rc == BZ_STREAM_END)
            FEnded = true;
        // For a step of 1000 with 250 left in avail_out, 750 bytes were written this turn.
        const unsigned produced = step - FBZRec.avail_out;
        out += produced;
        room -= produced;
        Progress();
    }
    return count;
}

qint64 TBZDecompressionStream::Write(const char*, qint64)
{
    throw EBZDecompressionError("Invalid stream operation");
}

qint64 TBZDecompressionStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // A restart ends and reinitialises the libbz2 state, sets the allocators again because zeroing
    // cleared them, empties the input buffer and rewinds the source to position 0.
    if (offset == 0 && origin == soFromBeginning) {
        DCheck(BZ2_bzDecompressEnd(&FBZRec));
        FBZRec = bz_stream{};
        FBZRec.bzalloc = BzAlloc;
        FBZRec.bzfree = BzFree;
        DCheck(BZ2_bzDecompressInit(&FBZRec, 0, 0));
        FBZRec.next_in = FBuffer;
        FBZRec.avail_in = 0;
        FEnded = false;
        FStrm->seek(0);
        FStrmPos = 0;
        return 0;
    }
    // Moving to where the stream already stands is a forward move of nothing.
    if ((offset >= 0 && origin == soFromCurrent) || (origin == soFromBeginning && offset >= TotalOut())) {
        if (origin == soFromBeginning)
            offset -= TotalOut();
        char buf[4096];
        for (qint64 i = offset / sizeof(buf); i > 0; --i)
            if (Read(buf, sizeof(buf)) != static_cast<qint64>(sizeof(buf)))
                throw EReadError();
        const qint64 rest = offset % sizeof(buf);
        if (rest > 0 && Read(buf, rest) != rest)
            throw EReadError();
    } else {
        // Backward moves, negative relative offsets and soFromEnd end up here.
        throw EBZDecompressionError("Invalid stream operation");
    }
    return TotalOut();
}
