/*
 * Measures the machine for display: the processor clock from the x86 time-stamp counter over one
 * second, and total RAM from sysinfo. It also formats both as text with a decimal comma. Without a
 * time-stamp counter, processorMHz gives 0.
 */
#include "platform/sysinfo.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/sysinfo.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define WIRGO_HAS_TSC 1
#endif

namespace machine {

namespace {
uint64_t tickMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
} // namespace

double processorMHz()
{
#ifdef WIRGO_HAS_TSC
    // The code spins until the millisecond clock ticks over, so the counted second starts on a
    // tick edge. It then busy-waits about one second, blocking the calling thread.
    const uint64_t t0 = tickMs();
    while (tickMs() == t0) { }
    const uint64_t a = __rdtsc();
    while (tickMs() < t0 + 1000) { }
    const uint64_t b = __rdtsc();
    // The processor's rounding mode of the whole run rounds this up.
    return std::ceil(static_cast<double>(b - a) / 1000000.0);
#else
    return 0;
#endif
}

uint64_t totalMemoryBytes()
{
    struct sysinfo si
    {
    };
    if (::sysinfo(&si) != 0)
        return 0;
    // A mem_unit of 0 counts as 1.
    return static_cast<uint64_t>(si.totalram) * (si.mem_unit ? si.mem_unit : 1);
}

std::string formatMHz(double mhz)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f MHz", mhz);
    // The program's decimal comma, whatever the C library's locale.
    std::string s = buf;
    if (const auto kropka = s.find('.'); kropka != std::string::npos)
        s[kropka] = ',';
    return s;
}

std::string formatMemory(uint64_t bytes)
{
    // The value is whole mebibytes plus one. Example: 2147483648 bytes gives 2048 + 1, shown as
    // "2049 MB".
    return std::to_string((bytes >> 20) + 1) + " MB";
}

} // namespace machine
