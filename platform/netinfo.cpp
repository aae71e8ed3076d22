#include "platform/netinfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace netinfo {

std::vector<std::string> localIPList()
{
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return {};
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
    std::vector<std::string> outer, loopback;
    for (ifaddrs* i = raw; i; i = i->ifa_next) {
        // Entries without an address, non-IPv4 entries and interfaces that are down are skipped.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        char buf[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        // An address that inet_ntop cannot format is skipped, not reported.
        if (!inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf))
            continue;
        ((i->ifa_flags & IFF_LOOPBACK) ? loopback : outer).emplace_back(buf);
    }
    // Linux lists loopback first; the machine's own address is the useful one.
    outer.insert(outer.end(), loopback.begin(), loopback.end());
    return outer;
}

std::string firstLocalIP()
{
    const auto l = localIPList();
    return l.empty() ? std::string("0.0.0.0") : l.front();
}

} // namespace netinfo
