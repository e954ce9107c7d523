#include "platform/process_memory.h"

#include <fstream>
#include <limits>
#include <string>

namespace {

// A figure of a /proc file such as "VmHWM:   1234 kB", in bytes; 0 when the file does not hold it.
std::uint64_t procFigure(const char* file, const std::string& name)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0)
            return std::stoull(line.substr(name.size())) * 1024;
    return 0;
}

} // namespace

std::uint64_t peakMemoryBytes()
{
    // VmHWM rather than getrusage: the latter keeps the peak of the process that started this one.
    return procFigure("/proc/self/status", "VmHWM:");
}

std::uint64_t availableMemoryBytes()
{
    if (const std::uint64_t available = procFigure("/proc/meminfo", "MemAvailable:"))
        return available;
    return std::numeric_limits<std::uint64_t>::max();
}
