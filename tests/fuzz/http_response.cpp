// An HTTP server's answer as it arrives, in pieces of any size: header lines,
// the status line, the fields, then a chunked body.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "update/net/http_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the pieces the rest arrives in.
    const size_t piece = 1 + data[0] % 64;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;

    http::TRecvBuffer buf;
    http::TChunkDecoder chunk;
    bool inBody = false;
    bool first = true;
    bool chunked = false;
    size_t headerBytes = 0;
    uint64_t bodyBytes = 0;
    std::string line, raw;
    for (size_t at = 0; at < n; at += piece) {
        const size_t len = std::min(piece, n - at);
        // A copy of exactly these bytes, so a read past them is caught.
        std::vector<char> part(p + at, p + at + len);
        if (inBody) {
            if (!chunked || chunk.Result() != http::TChunkDecoder::Running)
                continue;
            const size_t used = chunk.Feed(part.data(), part.size(), [&](const char*, size_t k) { bodyBytes += k; });
            if (used > part.size())
                __builtin_trap();
            continue;
        }
        buf.Append(part.data(), part.size());
        while (!inBody && buf.TakeLine(line, &raw)) {
            headerBytes += raw.size();
            if (raw.empty() || raw.back() != '\n' || line.size() >= raw.size())
                __builtin_trap();
            if (first) {
                first = false;
                if (http::IsHeaderlessHtml(line))
                    continue;
                const http::TStatusLine s = http::ParseStatusLine(line);
                if (s.Code < 0 || s.Code > 999 || (s.IsHttp && s.Version.size() != 3))
                    __builtin_trap();
                // A code is three digits alone: the version's blanks before
                // them, a blank or the line's end after them.
                if (s.Code != 0) {
                    size_t i = 8;
                    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                        ++i;
                    char code[8];
                    std::snprintf(code, sizeof code, "%03d", s.Code);
                    if (i == 8 || line.compare(i, 3, code) != 0
                        || (i + 3 < line.size() && line[i + 3] != ' ' && line[i + 3] != '\t'))
                        __builtin_trap();
                }
                (void)http::StatusForbidsBody(s.Code);
                continue;
            }
            if (line.empty()) {
                inBody = true;
                break;
            }
            std::string name, value, b, e;
            if (http::SplitField(line, name, value)) {
                if (name == "content-length" && http::ParseContentLength(value) < -1)
                    __builtin_trap();
                if (name == "transfer-encoding")
                    chunked = true;
                http::ParseContentRange(value, b, e);
            }
        }
        if (!inBody && buf.LineTooLong())
            return 0;
        if (headerBytes > http::MaxHeaderSize)
            return 0;
        if (inBody && chunked && buf.Size() > 0) {
            const size_t used = chunk.Feed(buf.Data(), buf.Size(), [&](const char*, size_t k) { bodyBytes += k; });
            if (used > buf.Size())
                __builtin_trap();
            buf.Consume(used);
        }
    }
    if (chunk.LastChunkSeen() && chunk.ChunkLength() != 0)
        __builtin_trap();
    return 0;
}
