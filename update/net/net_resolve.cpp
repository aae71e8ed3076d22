/*
 * Turns host names, ports and protocol names into numbers for the sockets, throwing
 * ESocketException on failure. Dotted IPv4 text is converted directly through inet_aton, and other
 * names go to the resolver held in g_resolver, which can be swapped; LocalIPList prefers interface
 * addresses and falls back to resolving the machine's own name.
 */
#include "update/net/net_resolve.h"

#include "update/net/net_errors.h"
#include "update/net/net_library.h"

#include "platform/netinfo.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Atomic, so a resolver set on one thread is read whole on another; it starts as the system
// resolver.
std::atomic<NetHostResolver> g_resolver{&NetSystemResolver};
}

bool NetSocketIsDottedIP(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && text[i] == '.')
        return false;
    int dots = 0;
    int part = 0;
    bool digits = false;
    while (i < n) {
        const char c = text[i];
        if (netlib::isDigit(c)) {
            part = part * 10 + (c - '0');
            if (part > 255)
                return false;
            digits = true;
        } else if (c == '.') {
            // A dot must follow a number and be followed by a digit.
            if (!digits || dots == 3 || i + 1 >= n || !netlib::isDigit(text[i + 1]))
                return false;
            ++dots;
            part = 0;
            digits = false;
        } else {
            // Any other character ends the scan; the final check then fails unless only spaces
            // follow.
            break;
        }
        ++i;
    }
    while (i < n && text[i] == ' ')
        ++i;
    return i == n && dots == 3 && digits;
}

bool NetInetAddr(const std::string& text, uint32_t& addrNet)
{
    in_addr a{};
    if (inet_aton(text.c_str(), &a) == 0)
        return false;
    addrNet = a.s_addr;
    return addrNet != INADDR_NONE;
}

std::string NetInetNtoa(uint32_t addrNet)
{
    char buf[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = addrNet;
    return inet_ntop(AF_INET, &a, buf, sizeof buf) ? std::string(buf) : std::string();
}

int NetSystemResolver(const std::string& name, std::vector<uint32_t>& addrsNet)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type every address comes back once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &res);
    // errno is saved at once, before the cleanup below could change it.
    const int err = errno;
    if (rc != 0)
        return NetErrorFromGai(rc, err);
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(res, &freeaddrinfo);
    for (addrinfo* p = res; p; p = p->ai_next)
        if (p->ai_family == AF_INET && p->ai_addr)
            addrsNet.push_back(reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
    // Addresses are appended to whatever addrsNet already held; a name with no IPv4 address gives
    // NO_DATA_.
    return addrsNet.empty() ? wsa::NO_DATA_ : 0;
}

void SetNetHostResolver(NetHostResolver fn)
{
    // A null resolver restores the system one.
    g_resolver = fn ? fn : &NetSystemResolver;
}

NetHostResolver GetNetHostResolver()
{
    return g_resolver.load();
}

uint32_t NetSocketResolveHost(const std::string& input)
{
    const std::string text = netlib::trim(input);
    if (text.empty())
        throw ESocketException("Winsock Resolve Host: '" + text + "' Invalid Hostname.");
    if (NetSocketIsDottedIP(text)) {
        uint32_t a = 0;
        if (NetInetAddr(text, a))
            return a;
        if (text == "255.255.255.255")
            return INADDR_BROADCAST;
        throw ESocketException("Winsock Resolve Host: '" + text + "' Invalid IP address.");
    }
    std::vector<uint32_t> addrs;
    const int rc = GetNetHostResolver()(text, addrs);
    // A resolver that reports success but returns no address still fails, with the NO_DATA_
    // message.
    if (rc != 0 || addrs.empty())
        throw ESocketException("Winsock Resolve Host: Cannot convert host address '" + text + "' - "
                               + NetSocketErrorMsgFromCode(rc ? rc : wsa::NO_DATA_));
    // Only the first address is used.
    return addrs.front();
}

uint16_t NetSocketResolvePort(const std::string& portIn, const std::string& protoIn)
{
    const std::string port = netlib::trim(portIn);
    const std::string proto = netlib::trim(protoIn);
    if (port.empty())
        throw ESocketException("Winsock Resolve Port: Invalid Port.");
    if (proto.empty())
        throw ESocketException("Winsock Resolve Port: Invalid Proto.");
    if (netlib::isDigit(port[0])) {
        // A number beyond 16 bits would silently reach another port.
        const int64_t v = netlib::atoi(port);
        // E.g. "70000" throws instead of becoming port 4464.
        if (v > 65535)
            throw ESocketException("Winsock Resolve Port: Invalid Port.");
        return static_cast<uint16_t>(v);
    }
    servent se{};
    servent* result = nullptr;
    char buf[1024];
    if (getservbyname_r(port.c_str(), proto.c_str(), &se, buf, sizeof buf, &result) != 0 || !result)
        throw ESocketException("Winsock Resolve Port: Cannot convert port '" + port + "' - "
                               + NetSocketErrorMsgFromCode(wsa::NO_DATA_));
    // s_port is kept in network order.
    return ntohs(static_cast<uint16_t>(result->s_port));
}

int NetSocketResolveProto(const std::string& input)
{
    const std::string text = netlib::trim(input);
    if (text.empty())
        throw ESocketException("Winsock Resolve Proto: Invalid Protocol.");
    // Numeric text is taken as the protocol number, capped at INT32_MAX.
    if (netlib::isDigit(text[0]))
        return static_cast<int>(std::min<int64_t>(netlib::atoi(text), INT32_MAX));
    const std::string l = netlib::lower(text);
    // The common names are answered without the protocol database.
    if (l == "tcp")
        return IPPROTO_TCP;
    if (l == "udp")
        return IPPROTO_UDP;
    if (l == "raw")
        return IPPROTO_RAW;
    protoent pe{};
    protoent* result = nullptr;
    char buf[1024];
    if (getprotobyname_r(l.c_str(), &pe, buf, sizeof buf, &result) != 0 || !result)
        throw ESocketException("Winsock Resolve Proto: Cannot convert protocol '" + text + "' - "
                               + NetSocketErrorMsgFromCode(wsa::NO_DATA_));
    return result->p_proto;
}

std::string LocalHostName()
{
    char buf[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if it is
    // cut.
    if (gethostname(buf, sizeof buf - 1) != 0)
        throw ESocketException("Winsock Get Host Name failed");
    return buf;
}

std::vector<std::string> LocalIPList()
{
    // The interfaces, not the host name: Debian maps that name to 127.0.1.1,
    // and resolving it can stall for the resolver's time-outs. Loopback is
    // no address another machine could reach, so it is left out.
    const auto isLoopback = [](const std::string& a) { return a.rfind("127.", 0) == 0; };
    std::vector<std::string> list;
    for (auto& a : netinfo::localIPList())
        if (!isLoopback(a))
            list.push_back(a);
    // The host name is resolved only when no non-loopback interface address is found; a failed
    // look-up then gives an empty list, not an exception.
    if (!list.empty())
        return list;
    const std::string name = LocalHostName();
    if (name.empty() || name.size() >= 257)
        throw ESocketException("Winsock Get Host Name: Invalid Hostname.");
    std::vector<uint32_t> addrs;
    if (NetSystemResolver(name, addrs) == 0)
        for (uint32_t a : addrs)
            if (!isLoopback(NetInetNtoa(a)))
                list.push_back(NetInetNtoa(a));
    return list;
}
