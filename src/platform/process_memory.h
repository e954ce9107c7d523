// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

// The most memory this process has held at once (its peak resident set), in bytes; 0 when unknown.
std::uint64_t peakMemoryBytes();

// Which of the limits on the memory this process can take is the nearest.
enum class MemoryBound {
    FreeMemory, // the memory the system has free (MemAvailable on Linux, the available physical memory on Windows)
    AddressSpace, // what the process's address space leaves it: its limit on Linux (ulimit -v), its size on Windows
    JobLimit, // on Windows, a memory limit of the job the process runs in
};

struct AvailableMemory {
    std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max(); // the largest number when unknown
    MemoryBound bound = MemoryBound::FreeMemory;
};

// The memory this process can take now without swapping or meeting a limit: the least of the limits above, and
// which of them it is.
AvailableMemory availableMemory();
