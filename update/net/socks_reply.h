#pragma once
// The SOCKS proxy's replies, read from what has arrived so far. Every length
// and offset comes from the network, so each is checked before use.
#include <cstdint>
#include <string>

struct SocksReply
{
    enum Kind { NeedMore, Done, Error };
    Kind kind = NeedMore;
    int length = 0; // bytes of the reply when Done; what follows is data
    int code = 0; // when Error
    std::string msg;
    int value = 0; // the method chosen, or the status
    std::string boundAddr;
    std::string boundPort;
};

// The longest reply: SOCKS 5 with a domain name of 255 bytes.
constexpr int SocksMaxReply = 262;

SocksReply SocksParseMethodReply(const uint8_t* buf, int count);
SocksReply SocksParseAuthReply(const uint8_t* buf, int count);
SocksReply SocksParseConnectReply5(const uint8_t* buf, int count);
SocksReply SocksParseConnectReply4(const uint8_t* buf, int count);
