#pragma once
// Plain blocking sockets on 127.0.0.1 for the peers of the network tests,
// independent of the code under test.
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace loopback {

inline sockaddr_in Address(int port = 0)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// A socket bound to a port the kernel picks; the port in `port`.
inline int Bind(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Address();
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A listening socket on a port the kernel picks.
inline int Listen(int& port)
{
    const int fd = Bind(port);
    ::listen(fd, 8);
    return fd;
}

// The kernel's range for ports it picks itself: [first, last].
inline void EphemeralRange(int& first, int& last)
{
    first = 32768;
    last = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int a = 0, b = 0;
        if (std::fscanf(f, "%d %d", &a, &b) == 2 && a > 0 && b >= a) {
            first = a;
            last = b;
        }
        std::fclose(f);
    }
}

// A port for a peer program that binds it itself, kept for this process
// until it ends. A port the kernel picks is free only for a moment: the
// kernel may hand it to any outgoing connection, and a test running beside
// this one may be told the same port, so the peer's bind would fail now and
// then on a busy machine. So the port lies outside the kernel's range, and a
// lock under /tmp, held until this process ends, keeps it from the other
// tests of the suite.
inline int FreePort()
{
    static int next = 0;
    static std::vector<int> held; // lock files, open until the process ends
    int first = 0, last = 0;
    EphemeralRange(first, last);
    // Below the kernel's range where it leaves room, above it otherwise.
    const int lo = first > 12000 ? 10000 : last + 1;
    const int hi = first > 12000 ? first - 1 : 65535;
    const int span = hi - lo + 1;
    if (span <= 0)
        return 0;
    if (next == 0)
        next = static_cast<int>((static_cast<unsigned>(::getpid()) * 7919u) % static_cast<unsigned>(span));
    ::mkdir("/tmp/wirgo-test-ports", 01777);
    for (int attempt = 0; attempt < span; ++attempt) {
        const int port = lo + (next++ % span);
        const std::string lock = "/tmp/wirgo-test-ports/" + std::to_string(port);
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // Not reserved by a test: free now, and no outgoing connection of
        // this machine will take it.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Address(port);
        const bool free = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (s >= 0)
            ::close(s);
        if (!free) {
            ::close(fd);
            continue;
        }
        held.push_back(fd);
        return port;
    }
    return 0;
}

// A connected socket, or -1.
inline int Connect(int port, const char* host = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Address(port);
    ::inet_pton(AF_INET, host, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool Accepting(int port, const char* host = "127.0.0.1")
{
    const int fd = Connect(port, host);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace loopback
