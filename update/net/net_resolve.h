#pragma once
// Synchronous name, service and protocol resolution and the local host's
// name and addresses. Every failure throws ESocketException.
#include <cstdint>
#include <string>
#include <vector>

bool NetSocketIsDottedIP(const std::string& text);
// The address in network order.
uint32_t NetSocketResolveHost(const std::string& text);
// The port in host order.
uint16_t NetSocketResolvePort(const std::string& port, const std::string& proto);
int NetSocketResolveProto(const std::string& text);
std::string LocalHostName();
// IPv4 addresses as dotted text.
std::vector<std::string> LocalIPList();

// inet_addr: dotted text with octal and hexadecimal parts; false when it is
// none.
bool NetInetAddr(const std::string& text, uint32_t& addrNet);
std::string NetInetNtoa(uint32_t addrNet);

// Name look-up for the resolver of the asynchronous DnsLookup: every IPv4
// address of a name, in the order returned; a Windows Sockets code on failure.
// Tests put a fake in its place so no query leaves the machine.
using NetHostResolver = int (*)(const std::string& name, std::vector<uint32_t>& addrsNet);
int NetSystemResolver(const std::string& name, std::vector<uint32_t>& addrsNet);
void SetNetHostResolver(NetHostResolver fn);
NetHostResolver GetNetHostResolver();
