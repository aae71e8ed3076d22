#pragma once
// Reading an HTTP response as it arrives: header lines, the status line, the
// header fields and chunked bodies. Everything here comes from the network,
// so every size is bounded and no input makes it fail other than by saying so.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace http {

// A header line longer than this fails the response instead of growing the
// buffer without end; so does a header of more bytes in all.
constexpr size_t MaxHeaderLine = 65536;
constexpr size_t MaxHeaderSize = 262144;
// More hexadecimal digits than this in a chunk length is no length at all.
constexpr int MaxChunkDigits = 15;

// Received bytes waiting to be read as lines (header) or taken whole (body).
class TRecvBuffer
{
public:
    void Append(const char* data, size_t len);
    // The next line without its LF and a CR before it; raw gets the bytes as
    // they came, line end included. False when no whole line is there.
    bool TakeLine(std::string& line, std::string* raw = nullptr);
    // True when the bytes waiting hold no LF and are already too long for a line.
    bool LineTooLong() const;
    size_t Size() const { return FData.size() - FStart; }
    const char* Data() const { return FData.data() + FStart; }
    void Consume(size_t n);
    void Clear();

private:
    std::string FData;
    size_t FStart = 0;
};

// "<HTML>" or "<!DOCTYPE" (any case): a reply without a header at all.
bool IsHeaderlessHtml(std::string_view firstLine);

struct TStatusLine
{
    bool IsHttp = false; // starts with "HTTP/1.0" or "HTTP/1.1"
    std::string Version; // "1.0" or "1.1"
    int Code = 0; // 0 unless three digits alone follow the version and its blanks
    std::string Reason;
};
TStatusLine ParseStatusLine(std::string_view line);

// "name: value": the name lower-cased, the value from after the colon and
// any blanks. False for a line without a colon.
bool SplitField(std::string_view line, std::string& name, std::string& value);
// A decimal number of bytes; -1 for anything else (signs, letters, overflow).
int64_t ParseContentLength(std::string_view value);

// The Content-Length fields of one header, in arrival order. Copies of one
// length ("5, 5", or two fields of 5) are that length. Digits with anything
// but digits beside them ("-5", "+5", "0x5", "5 5"), a length too large to
// hold, or two that differ leave no way to tell where the body ends, so the
// answer cannot be read (RFC 9112, section 6.3). A field without a single
// digit is no number at all and leaves the length unknown, as before.
class TContentLength
{
public:
    void Add(std::string_view value);
    void Reset() { *this = TContentLength(); }
    // -1 while unknown.
    int64_t Length() const { return FLength; }
    bool Unusable() const { return FUnusable; }

private:
    int64_t FLength = -1;
    bool FNoNumber = false;
    bool FUnusable = false;
};
// "bytes 0-99/1000": begin from the 7th character to the "-", end from after
// the "-" to the "/".
void ParseContentRange(std::string_view value, std::string& begin, std::string& end);
// A 1xx, 204 or 304 answer never carries a body, whatever its header says.
bool StatusForbidsBody(int code);
// A 1xx answer comes before the final one (RFC 9110, section 15.2).
inline bool IsInterim(int code)
{
    return code >= 100 && code < 200;
}

// Undoes "Transfer-Encoding: chunked", fed any split of the bytes.
class TChunkDecoder
{
public:
    enum TResult { Running, Done, Error };
    using Output = std::function<void(const char* data, size_t len)>;

    void Reset();
    // Decodes from data, passing chunk bytes to out; returns the bytes used.
    // Bytes after the end of the body are left unused.
    size_t Feed(const char* data, size_t len, const Output& out);
    TResult Result() const { return FResult; }
    // The last chunk (length 0) has come, trailer or not.
    bool LastChunkSeen() const { return FLastChunk; }
    uint64_t ChunkLength() const { return FChunkLength; }

private:
    enum TState {
        stSize,
        stSizeEnd,
        stSizeLf,
        stSizeLine,
        stData,
        stDataEnd,
        stDataLf,
        stTrailerStart,
        stTrailerLine,
        stDone
    };
    void SizeLineEnded();
    TState FState = stSize;
    TResult FResult = Running;
    uint64_t FChunkLength = 0;
    uint64_t FChunkRcvd = 0;
    int FDigits = 0;
    bool FLastChunk = false;
};

} // namespace http
