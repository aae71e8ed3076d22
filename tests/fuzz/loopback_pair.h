#pragma once
// For the targets that drive the socket machines whole: a Qt application for
// their events, and connected TCP pairs on 127.0.0.1 made in this process,
// whose far end the target writes the scripted bytes into.
#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

namespace fuzzloop {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A listening socket on 127.0.0.1, on a port the kernel picks; -1 on failure.
inline int listenLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Both ends of one connection; false when the system refused.
inline bool connectedPair(int& near, int& far)
{
    int port = 0;
    const int l = listenLoopback(port);
    if (l < 0)
        return false;
    near = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // A connect to a listening loopback port completes from the backlog.
    const bool ok = near >= 0 && ::connect(near, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && (far = ::accept4(l, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;
    ::close(l);
    if (!ok && near >= 0)
        ::close(near);
    return ok;
}

// Writes what the socket takes without waiting; a peer that never reads
// must not stall the target.
inline void writeSome(int fd, const char* data, size_t len)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (len > 0) {
        const ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        data += n;
        len -= static_cast<size_t>(n);
    }
}

// Ends the connection at once with a reset instead of an orderly close.
inline void resetAndClose(int fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// Lets the socket see what has arrived: a few rounds of events.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        ::usleep(200);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace fuzzloop
