// Received data cut into lines, with the terminal-style editing.
#include <cstdint>
#include <string>
#include <string_view>

#include "update/net/line_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool edit = data[0] & 1;
    const bool echoOn = data[0] & 2;
    static const char* const ends[] = {"\r\n", "\n", "", "ab", "\r\n\r\n"};
    const std::string lineEnd = ends[data[1] % 5];
    TLineBuffer buf;
    std::string echo, lines;
    size_t i = 2;
    while (i < size) {
        // A length byte, then that many bytes: one read of the socket.
        const size_t n = std::min<size_t>(data[i], size - i - 1);
        const std::string_view chunk(reinterpret_cast<const char*>(data) + i + 1, n);
        i += n + 1;
        const size_t old = buf.Size();
        buf.Append(chunk, edit, echoOn, lineEnd, echo);
        size_t from = old > lineEnd.size() ? old - lineEnd.size() : 0;
        while (size_t len = buf.FindLine(lineEnd, from)) {
            if (len > buf.Size())
                __builtin_trap();
            buf.Take(len, &lines);
            from = 0;
        }
        if (buf.Size() > 300)
            buf.Clear();
    }
    return 0;
}
