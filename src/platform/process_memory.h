// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The most memory this process has held at once (its peak resident set), in bytes; 0 when unknown.
std::uint64_t peakMemoryBytes();

// The memory this process can take now without swapping or meeting a limit, in bytes: the least of the memory
// the system has free (MemAvailable on Linux, the available physical memory on Windows) and what its address space
// leaves (its limit on Linux, less what it maps; on Windows what the system reports, and the limits of its job). The
// largest number when unknown.
std::uint64_t availableMemoryBytes();
