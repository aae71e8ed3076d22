#pragma once
// Plain blocking sockets on 127.0.0.1 for the peers of the network tests,
// independent of the code under test.
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A port free just now, for a peer program that binds it itself.
inline int FreePort()
{
    int port = 0;
    ::close(Bind(port));
    return port;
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
