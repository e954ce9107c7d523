// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <sys/resource.h>

namespace {

// A figure in kilobytes of a small /proc file ("MemAvailable:   1234 kB"), in bytes; nothing when it is not there.
std::optional<std::uint64_t> procFigure(const char* file, std::string_view name)
{
    std::ifstream in(file);
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    const std::size_t at = text.find(name);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t digits = text.find_first_not_of(" \t", at + name.size());
    std::uint64_t kilobytes = 0;
    if (digits == std::string::npos
        || std::from_chars(text.data() + digits, text.data() + text.size(), kilobytes).ec != std::errc())
        return std::nullopt;
    return kilobytes * 1024;
}

} // namespace

std::uint64_t peakMemoryBytes()
{
    // VmHWM rather than getrusage: the latter keeps the peak of the process that started this one.
    return procFigure("/proc/self/status", "VmHWM:").value_or(0);
}

AvailableMemory availableMemory()
{
    AvailableMemory available;
    if (const std::optional<std::uint64_t> free = procFigure("/proc/meminfo", "MemAvailable:"))
        available.bytes = *free;
    if (struct rlimit limit {}; getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t mapped = procFigure("/proc/self/status", "VmSize:").value_or(0);
        const std::uint64_t left = limit.rlim_cur - std::min<std::uint64_t>(limit.rlim_cur, mapped);
        if (left < available.bytes)
            available = { left, MemoryBound::AddressSpace };
    }
    return available;
}
