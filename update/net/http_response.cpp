/*
 * Parses an HTTP response as its bytes arrive. TRecvBuffer collects received bytes and hands them
 * out as lines or as raw spans, moving a start offset forward instead of erasing after each line.
 * The free functions turn single lines into a status line, a name and value, a length or a range.
 * TContentLength folds every Content-Length value of one header into one length or an unusable
 * verdict. TChunkDecoder is a state machine for chunked bodies that can stop at any byte and
 * resume on the next Feed.
 */
#include "update/net/http_response.h"

#include "update/net/net_library.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace http {

void TRecvBuffer::Append(const char* data, size_t len)
{
    if (len == 0)
        return;
    // Compacted once per arrival, not once per line.
    if (FStart > 0) {
        // Dropping the consumed prefix here keeps FData from growing with lines already taken.
        FData.erase(0, FStart);
        FStart = 0;
    }
    FData.append(data, len);
}

bool TRecvBuffer::TakeLine(std::string& line, std::string* raw)
{
    // Searches only the unread part, from FStart on.
    const void* lf = std::memchr(FData.data() + FStart, '\n', FData.size() - FStart);
    if (!lf)
        return false;
    const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - FData.data());
    size_t stop = end;
    // A CR is removed only directly before the LF and never before FStart: "\r\n" gives an empty
    // line, while "a\rb\n" keeps its CR.
    if (stop > FStart && FData[stop - 1] == '\r')
        --stop;
    line.assign(FData, FStart, stop - FStart);
    if (raw)
        raw->assign(FData, FStart, end + 1 - FStart);
    FStart = end + 1;
    // Once everything has been read the storage is emptied, so the next Append has nothing to
    // erase.
    if (FStart == FData.size())
        Clear();
    return true;
}

bool TRecvBuffer::LineTooLong() const
{
    // Only when no LF is waiting: a long buffer that already holds a complete line is not yet too
    // long.
    return Size() > MaxHeaderLine && !std::memchr(Data(), '\n', Size());
}

void TRecvBuffer::Consume(size_t n)
{
    // n is limited to what is waiting, so consuming too much just empties the buffer.
    FStart += std::min(n, Size());
    if (FStart == FData.size())
        Clear();
}

void TRecvBuffer::Clear()
{
    FData.clear();
    FStart = 0;
}

bool IsHeaderlessHtml(std::string_view firstLine)
{
    return netlib::startsWithText(firstLine, "<HTML>") || netlib::startsWithText(firstLine, "<!DOCTYPE");
}

TStatusLine ParseStatusLine(std::string_view line)
{
    TStatusLine s;
    // Anything else leaves IsHttp false and Code 0.
    if (line.substr(0, 8) != "HTTP/1.0" && line.substr(0, 8) != "HTTP/1.1")
        return s;
    s.IsHttp = true;
    s.Version = std::string(line.substr(5, 3));
    // The code: the three digits after the version and its blanks, and no
    // more ("2000" and "-200" are no 200).
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 8;
    while (i < line.size() && blank(line[i]))
        ++i;
    // i == 8 requires at least one blank after the version. "HTTP/1.1 200 OK" gives i 9, digits at
    // 9 to 11 and a blank at 12, so Code is 200 and Reason is "OK"; "HTTP/1.1 2000" fails because
    // position 12 is a digit.
    if (i == 8 || i + 3 > line.size() || !netlib::isDigit(line[i]) || !netlib::isDigit(line[i + 1])
        || !netlib::isDigit(line[i + 2]) || (i + 3 < line.size() && !blank(line[i + 3])))
        return s;
    s.Code = (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
    // Reason starts one byte past the blank behind the code; "HTTP/1.0 404" has none, and
    // "HTTP/1.0 404 " gets an empty one.
    if (i + 4 <= line.size())
        s.Reason = std::string(line.substr(i + 4));
    return s;
}

bool SplitField(std::string_view line, std::string& name, std::string& value)
{
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    // The name is trimmed and lower-cased; the value keeps its trailing blanks and any later
    // colons, since only the first colon splits.
    name = netlib::lower(netlib::trim(line.substr(0, colon)));
    size_t from = colon + 1;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    value = std::string(line.substr(from));
    return true;
}

int64_t ParseContentLength(std::string_view value)
{
    const std::string v = netlib::trim(value);
    // More than 18 digits could overflow int64_t, so they are refused up front; "123" gives 123
    // and "12a" gives -1.
    if (v.empty() || v.size() > 18)
        return -1;
    int64_t n = 0;
    for (char c : v) {
        if (!netlib::isDigit(c))
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

namespace {

// Only blanks and tabs surround a value (RFC 9110, section 5.6.3): any other
// control byte beside a number ("5\0", "5\v") is part of it.
std::string_view trimBlanks(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

void TContentLength::Add(std::string_view value)
{
    size_t from = 0;
    // "<=" lets the element after the last comma, or a value without any comma, be handled; after
    // it, from passes the size and the loop ends.
    while (from <= value.size()) {
        size_t comma = value.find(',', from);
        if (comma == std::string_view::npos)
            comma = value.size();
        const std::string_view v = trimBlanks(value.substr(from, comma - from));
        from = comma + 1;
        // Empty elements of a list count for nothing.
        if (v.empty() && !trimBlanks(value).empty())
            continue;
        const bool allDigits = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return netlib::isDigit(c); });
        const bool anyDigit = std::any_of(v.begin(), v.end(), [](char c) { return netlib::isDigit(c); });
        if (!anyDigit) {
            FNoNumber = true;
        } else if (!allDigits) {
            // "-5", "+5", "0x5", "5 5": a length another reader may well take
            // as a number, so no body can be framed by it.
            FUnusable = true;
        } else {
            int64_t n = 0;
            for (char c : v) {
                const int d = c - '0';
                // n*10+d fits exactly when n <= (INT64_MAX-d)/10, so the check comes before the
                // multiplication.
                if (n > (INT64_MAX - d) / 10) {
                    FUnusable = true;
                    break;
                }
                n = n * 10 + d;
            }
            if (!FUnusable) {
                // This holds across calls too: a second field of 6 after 5 is unusable, while a
                // second 5 is not.
                if (FLength >= 0 && FLength != n)
                    FUnusable = true;
                FLength = n;
            }
        }
    }
    // A number beside something else is two lengths as well.
    if (FNoNumber && FLength >= 0)
        FUnusable = true;
}

void ParseContentRange(std::string_view value, std::string& begin, std::string& end)
{
    begin.clear();
    end.clear();
    // The first six characters are skipped as the unit; a value of six or fewer gives two empty
    // strings, and one without "-" fills only begin.
    if (value.size() <= 6)
        return;
    const std::string_view rest = value.substr(6);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) {
        begin = std::string(rest);
        return;
    }
    begin = std::string(rest.substr(0, dash));
    const std::string_view after = rest.substr(dash + 1);
    // end stops at "/" or runs to the end: "bytes 5-" gives "5" and "".
    end = std::string(after.substr(0, after.find('/')));
}

bool StatusForbidsBody(int code)
{
    return (code >= 100 && code < 200) || code == 204 || code == 304;
}

// Assigning a fresh object puts every field back to its initial value, with the state at stSize.
void TChunkDecoder::Reset()
{
    *this = TChunkDecoder();
}

// A zero length ends the data and moves on to the trailer; otherwise FChunkLength bytes of data
// follow.
void TChunkDecoder::SizeLineEnded()
{
    FChunkRcvd = 0;
    if (FChunkLength == 0) {
        FLastChunk = true;
        FState = stTrailerStart;
    } else {
        FState = stData;
    }
}

// Goes byte by byte, except in stData, which hands whole runs to out. It stops once FResult leaves
// Running, so bytes after the closing empty line stay unused. On an error the return value points
// at the offending byte.
size_t TChunkDecoder::Feed(const char* data, size_t len, const Output& out)
{
    size_t i = 0;
    while (i < len && FResult == Running) {
        const char c = data[i];
        switch (FState) {
        case stSize:
            if (netlib::isXDigit(c)) {
                // Leading zeros count too, so 16 digits are refused even for the value 1; 15 hex
                // digits keep FChunkLength below 2^60, well inside uint64_t.
                if (++FDigits > MaxChunkDigits) {
                    FResult = Error;
                    return i;
                }
                FChunkLength = FChunkLength * 16 + static_cast<uint64_t>(netlib::xdigitValue(c));
                ++i;
                break;
            }
            // A size line without a single digit is no chunk.
            if (FDigits == 0) {
                FResult = Error;
                return i;
            }
            // The byte is not consumed here; stSizeEnd judges it on the next turn.
            FState = stSizeEnd;
            break;
        // After the digits only blanks, then an extension after ";" or the
        // line's end: "0zz" or "0x5" is no size.
        case stSizeEnd:
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == ';') {
                ++i;
                FState = stSizeLine;
            } else if (c == '\r') {
                ++i;
                FState = stSizeLf;
            } else if (c == '\n') {
                ++i;
                SizeLineEnded();
            } else {
                FResult = Error;
                return i;
            }
            break;
        case stSizeLf:
            if (c != '\n') {
                FResult = Error;
                return i;
            }
            ++i;
            SizeLineEnded();
            break;
        // An extension is skipped unread up to its LF, any CR in it included.
        case stSizeLine:
            ++i;
            if (c == '\n')
                SizeLineEnded();
            break;
        case stData: {
            const uint64_t want = FChunkLength - FChunkRcvd;
            // Takes the lesser of what the chunk still lacks and what this call holds: for a chunk
            // of 10 with 4 received and 100 bytes left, 6 go out. With no out, the bytes are only
            // counted.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(want, len - i));
            if (out)
                out(data + i, n);
            i += n;
            FChunkRcvd += n;
            if (FChunkRcvd == FChunkLength)
                FState = stDataEnd;
            break;
        }
        // The chunk's bytes end with CR LF; anything else means the length lied.
        case stDataEnd:
            ++i;
            if (c != '\r') {
                FResult = Error;
                // Returning i - 1 leaves the bad byte among the unused ones.
                return i - 1;
            }
            FState = stDataLf;
            break;
        case stDataLf:
            ++i;
            if (c != '\n') {
                FResult = Error;
                return i - 1;
            }
            FState = stSize;
            FChunkLength = 0;
            FDigits = 0;
            break;
        // An empty line, LF or CR LF, ends the message; any other byte starts a trailer line,
        // which is skipped up to its LF. A CR is ignored here.
        case stTrailerStart:
            ++i;
            if (c == '\n') {
                FState = stDone;
                FResult = Done;
            } else if (c != '\r') {
                FState = stTrailerLine;
            }
            break;
        case stTrailerLine:
            ++i;
            if (c == '\n')
                FState = stTrailerStart;
            break;
        case stDone:
            FResult = Done;
            break;
        }
    }
    // The number of bytes used; it is below len only after Done or Error.
    return i;
}

} // namespace http
