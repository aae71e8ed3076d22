#pragma once
// Figures of the machine for the about window's system information.
#include <cstdint>
#include <string>

namespace machine {
// Time-stamp counter ticks over one step short of a second of the
// millisecond clock, in millions, rounded up: "%.1f MHz" of it always ends
// ".0". Busy-waits about a second. 0 where the processor has no counter.
double processorMHz();
// Total physical memory in bytes (0 when unknown).
uint64_t totalMemoryBytes();

// "2400,0 MHz", with the decimal comma of every number the program shows.
std::string formatMHz(double mhz);
// Memory shifted right by 20 bits, plus 1: 2048 MiB shows "2049 MB".
std::string formatMemory(uint64_t bytes);
} // namespace machine
