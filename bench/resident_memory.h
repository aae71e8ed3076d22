#pragma once
// The process's resident memory as the kernel counts it, for benchmarks
// that report a peak above the size before the work.
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace rss {

// A field of /proc/self/status ("VmRSS", "VmHWM"), in KiB.
inline long pole(const char* nazwa)
{
    std::ifstream f("/proc/self/status");
    std::string l;
    const std::string klucz = std::string(nazwa) + ":";
    while (std::getline(f, l))
        if (l.rfind(klucz, 0) == 0)
            return std::atol(l.c_str() + klucz.size());
    return 0;
}

// Starts the peak afresh at the present size; false where the kernel does
// not allow it. Memory freed before is handed back first, so the size the
// peak is measured from is what the process really holds.
inline bool zerujSzczyt()
{
    malloc_trim(0);
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    return static_cast<bool>(f);
}

} // namespace rss
