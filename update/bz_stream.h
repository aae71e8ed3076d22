#pragma once
// A read-only stream that unpacks bzip2 data read from another stream. The
// update unpacks the downloaded or diskette file through it.
#include <bzlib.h>

#include <QtGlobal>
#include <functional>
#include <stdexcept>

class QIODevice;

class EBZip2Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class EBZCompressionError : public EBZip2Error
{
public:
    using EBZip2Error::EBZip2Error;
};

class EBZDecompressionError : public EBZip2Error
{
public:
    using EBZip2Error::EBZip2Error;
};

// The stream library's error for a read that must be complete and is not.
class EReadError : public std::runtime_error
{
public:
    EReadError()
        : std::runtime_error("Stream read error")
    {
    }
};

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TCustomBZip2Stream
{
public:
    static constexpr int BufferSize = 65536;

    TCustomBZip2Stream(const TCustomBZip2Stream&) = delete;
    TCustomBZip2Stream& operator=(const TCustomBZip2Stream&) = delete;
    virtual ~TCustomBZip2Stream() = default;

    virtual qint64 Read(char* buffer, qint64 count) = 0;
    virtual qint64 Write(const char* buffer, qint64 count) = 0;
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

    std::function<void(TCustomBZip2Stream* sender)> OnProgress;

protected:
    explicit TCustomBZip2Stream(QIODevice* source);
    virtual void Progress();

    QIODevice* FStrm; // not owned
    // 64-bit: a 32-bit position would send the "source was moved" check to a
    // wrong place in sources over 2 GiB.
    qint64 FStrmPos;
    bz_stream FBZRec{};
    char FBuffer[BufferSize];
};

class TBZDecompressionStream : public TCustomBZip2Stream
{
public:
    explicit TBZDecompressionStream(QIODevice* source);
    ~TBZDecompressionStream() override;

    // A short count means the source is exhausted, whether or not the bzip2
    // stream was complete: see StreamEnded().
    qint64 Read(char* buffer, qint64 count) override;
    qint64 Write(const char* buffer, qint64 count) override;
    // Returns the bytes unpacked so far; only restarts (0 from the beginning)
    // and forward moves are possible.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;

    // The end of the bzip2 stream has been reached: a caller that needs the
    // whole of the data tells a complete stream from a cut one by this.
    bool StreamEnded() const { return FEnded; }
    qint64 TotalOut() const;

private:
    bool FEnded = false;
};
