#include "platform/process_memory.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
// psapi.h needs windows.h first
#include <psapi.h>
#elif defined(Q_OS_LINUX)
#include <fstream>
#include <string>
#else
#include <sys/resource.h>
#endif

#include <limits>

#ifdef Q_OS_LINUX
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
#endif

std::uint64_t peakMemoryBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return counters.PeakWorkingSetSize;
    return 0;
#elif defined(Q_OS_LINUX)
    // VmHWM rather than getrusage: the latter keeps the peak of the process that started this one.
    return procFigure("/proc/self/status", "VmHWM:");
#else
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return std::uint64_t(usage.ru_maxrss); // bytes on macOS
#endif
}

std::uint64_t availableMemoryBytes()
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        return status.ullAvailPhys;
#elif defined(Q_OS_LINUX)
    if (const std::uint64_t available = procFigure("/proc/meminfo", "MemAvailable:"))
        return available;
#endif
    return std::numeric_limits<std::uint64_t>::max();
}
