/*
 * Parses a SOCKS proxy's replies from whatever bytes have arrived so far. Each parser returns a
 * default SocksReply (NeedMore) while the bytes are too few. On a bad reply it returns Error, with
 * a numeric code and a message. Otherwise it returns Done, with the reply's length, so any bytes
 * past that length belong to the data that follows.
 */
#include "update/net/socks_reply.h"

namespace {

SocksReply error(int code, std::string msg)
{
    SocksReply r;
    r.kind = SocksReply::Error;
    r.code = code;
    r.msg = std::move(msg);
    return r;
}

} // namespace

SocksReply SocksParseMethodReply(const uint8_t* buf, int count)
{
    // Two bytes are needed: the version, then the chosen method; only 0 (no authentication) or 2
    // (username/password) is accepted.
    if (count < 2)
        return {};
    if (buf[0] != 5)
        return error(20002, "socks version error");
    SocksReply r;
    r.value = buf[1];
    if (r.value != 0 && r.value != 2)
        return error(20003, "authentification method not acceptable");
    r.kind = SocksReply::Done;
    r.length = 2;
    return r;
}

SocksReply SocksParseAuthReply(const uint8_t* buf, int count)
{
    if (count < 1)
        return {};
    if (buf[0] != 1)
        return error(20002, "socks version error");
    // More than the two reply bytes is an error here, not data following the reply.
    if (count > 2)
        return error(20001, "too much data availaible");
    if (count < 2)
        return {};
    if (buf[1] != 0)
        return error(20015, "socks authentication failed");
    SocksReply r;
    r.kind = SocksReply::Done;
    r.length = 2;
    return r;
}

SocksReply SocksParseConnectReply5(const uint8_t* buf, int count)
{
    if (count < 1)
        return {};
    if (buf[0] != 5)
        return error(20002, "socks version error");
    if (count < 2)
        return {};
    switch (buf[1]) {
    case 0:
        break;
    case 1:
        return error(20004, "general SOCKS server failure");
    case 2:
        return error(20005, "connection not allowed by ruleset");
    case 3:
        return error(20006, "network unreachable");
    case 4:
        return error(20007, "host unreachable");
    case 5:
        return error(20008, "connection refused");
    case 6:
        return error(20009, "time to live expired");
    case 7:
        return error(20010, "command not supported");
    case 8:
        return error(20011, "address type not supported");
    default:
        return error(20012, "unassigned error #" + std::to_string(buf[1]));
    }
    // Five bytes reach the address type (buf[3]) and the first address byte; the reserved byte
    // buf[2] is not examined.
    if (count < 5)
        return {};
    int length;
    if (buf[3] == 1)
        length = 10;
    else if (buf[3] == 3)
        length = 7 + buf[4]; // at most 262
    else
        return error(20011, "address type not supported");
    if (count < length)
        return {};
    SocksReply r;
    r.kind = SocksReply::Done;
    r.length = length;
    if (buf[3] == 1) {
        r.boundAddr = std::to_string(buf[4]) + "." + std::to_string(buf[5]) + "." + std::to_string(buf[6]) + "."
            + std::to_string(buf[7]);
        // The port is big-endian: bytes 0x1F 0x90 give 8080.
        r.boundPort = std::to_string((buf[8] << 8) | buf[9]);
    } else {
        r.boundAddr.assign(reinterpret_cast<const char*>(buf + 5), buf[4]);
        r.boundPort = std::to_string((buf[5 + buf[4]] << 8) | buf[6 + buf[4]]);
    }
    return r;
}

SocksReply SocksParseConnectReply4(const uint8_t* buf, int count)
{
    // The SOCKS 4 reply is 8 bytes; nothing is judged until all have arrived, and the bound
    // address and port are not filled in.
    if (count < 8)
        return {};
    if (buf[0] != 0)
        return error(20002, "socks version error");
    switch (buf[1]) {
    case 90: {
        SocksReply r;
        r.kind = SocksReply::Done;
        r.length = 8;
        return r;
    }
    case 91:
        return error(20016, "request rejected or failed");
    case 92:
        return error(20008, "connection refused");
    case 93:
        return error(20015, "authentification failed");
    default:
        return error(20012, "unassigned error #" + std::to_string(buf[1]));
    }
}
