#pragma once

#include <cstdint>

// The most memory this process has held at once (its peak resident set), in bytes; 0 when unknown.
std::uint64_t peakMemoryBytes();

// The memory this process can take now without swapping or meeting a limit, in bytes: the least of the
// memory the system has free (MemAvailable on Linux, the available physical memory on Windows), what the
// limits the process is under leave (its control groups' on Linux, its job's on Windows) and what its address
// space leaves. The largest number when unknown.
std::uint64_t availableMemoryBytes();
