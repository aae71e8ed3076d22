#pragma once
// Runs work in a child process and kills it with SIGKILL at a point of the
// work's choosing, as a power cut or a killed program would stop it: the
// work calls `here()` where it is to die, with whatever it has open still
// open. Work that reaches its end waits to be killed there too, so the
// parent's exit handlers never run in the child.
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace killtest {

enum class Koniec {
    WPunkcie, // killed at here()
    PoPracy, // the work ended, then was killed
    Blad, // the work threw
    Zmarl // the child died before any of these
};

inline Koniec ZabijWPunkcie(const std::function<void(const std::function<void()>& here)>& work)
{
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return Koniec::Zmarl;
    const pid_t child = fork();
    if (child < 0)
        return Koniec::Zmarl;
    if (child == 0) {
        close(pipefd[0]);
        const auto powiedz = [&](char c) { [[maybe_unused]] auto n = write(pipefd[1], &c, 1); };
        char koniec = 'd';
        try {
            work([&] {
                powiedz('r');
                for (;;)
                    pause(); // killed here
            });
        } catch (...) {
            koniec = 'e';
        }
        powiedz(koniec);
        for (;;)
            pause();
    }
    close(pipefd[1]);
    char got = 0;
    const bool said = read(pipefd[0], &got, 1) == 1;
    close(pipefd[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!said || !WIFSIGNALED(status))
        return Koniec::Zmarl;
    return got == 'r' ? Koniec::WPunkcie : got == 'd' ? Koniec::PoPracy : Koniec::Blad;
}

} // namespace killtest
