#pragma once

#include <cstdint>

// The most memory this process has held at once (its peak resident set), in bytes; 0 when unknown.
std::uint64_t peakMemoryBytes();
