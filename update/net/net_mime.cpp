/*
 * Converts between bytes and standard Base64: encoding turns each 3 bytes into 4 alphabet
 * characters and pads the tail with '=', and decoding rebuilds bytes 6 bits at a time, with Value
 * mapping each character back.
 */
#include "update/net/net_mime.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string Base64Encode(std::string_view data)
{
    std::string out;
    // Four characters per started group of three bytes: 4 bytes reserve 8.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const unsigned v
            = unsigned(uint8_t(data[i])) << 16 | unsigned(uint8_t(data[i + 1])) << 8 | uint8_t(data[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = data.size() - i;
    if (rest > 0) {
        unsigned v = unsigned(uint8_t(data[i])) << 16;
        if (rest == 2)
            v |= unsigned(uint8_t(data[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        // One leftover byte yields two characters and "==", two leftover bytes yield three
        // characters and one "=".
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        const int v = Value(c);
        if (v < 0)
            break;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        // A byte is emitted once 8 bits have gathered; fewer than 8 bits left at the end are
        // dropped, so "QQ" gives one byte.
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
        }
    }
    return out;
}
