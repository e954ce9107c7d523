#pragma once

#include <cstdint>

// The most memory this process has held at once (its peak resident set), in bytes; 0 when unknown.
std::uint64_t peakMemoryBytes();

// The memory the system can give this process now without swapping, in bytes: MemAvailable on Linux, the
// available physical memory on Windows. The largest number when unknown.
std::uint64_t availableMemoryBytes();
