// A small stand-in for a new version of the program in the update's tests:
// it answers the update's check as the program does, and on a normal start
// does what FAKE_WIRGO_TRYB asks, so the restart script meets every kind of
// new version without unpacking the real one.
//   (unset)      records how it was started in "started", signals that its
//                first window is up, and ends
//   pada         crashes at start
//   pada_po_<n>  crashes <n> ms after its start, never having signalled
//   milczy       runs on and never signals
//   czeka_<n>    waits <n> ms for the user at a start window, as the program
//                says it does, then behaves as unset
//   wisi         never answers the check
//   obcy         answers the check as another program
//   zle_wyjscie  answers the check rightly but ends with code 1
//   zajety       ends with the code of a trial that meets another running
//                copy while a file "zajety" lies in its folder, then behaves
//                as unset
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* t = std::getenv("FAKE_WIRGO_TRYB");
    const std::string tryb = t ? t : "";
    if (argc == 2 && std::strcmp(argv[1], "--wirgo-sprawdz") == 0) {
        if (tryb == "wisi")
            for (;;)
                pause();
        std::puts(tryb == "obcy" ? "inny 1.0" : "wirgo 9.99 (2030-01-01)");
        return tryb == "zle_wyjscie" ? 1 : 0;
    }
    if (tryb == "pada")
        std::abort();
    if (tryb.rfind("pada_po_", 0) == 0) {
        usleep(static_cast<useconds_t>(std::atoi(tryb.c_str() + 8)) * 1000);
        std::abort();
    }
    if (tryb == "zajety" && access("zajety", F_OK) == 0)
        return 75;
    if (tryb.rfind("czeka_", 0) == 0) {
        if (const char* z = std::getenv("WIRGO_ZNACZNIK_STARTU")) {
            const std::string c = std::string(z) + ".czeka";
            const int fd = open(c.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                close(fd);
            usleep(static_cast<useconds_t>(std::atoi(tryb.c_str() + 6)) * 1000);
            unlink(c.c_str());
        }
    }
    if (tryb == "milczy") {
        sleep(600);
        return 0;
    }
    if (FILE* f = std::fopen("started", "w")) {
        std::fprintf(f, "nowy");
        for (int i = 1; i < argc; ++i)
            std::fprintf(f, " %s", argv[i]);
        const char* n = std::getenv("WIRGO_AKTUALIZACJA_NIEUDANA");
        std::fprintf(f, "%s\n", n ? " nieudana" : "");
        std::fclose(f);
    }
    if (const char* z = std::getenv("WIRGO_ZNACZNIK_STARTU")) {
        const int fd = open(z, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
    }
    return 0;
}
