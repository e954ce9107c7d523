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

std::uint64_t peakMemoryBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return counters.PeakWorkingSetSize;
    return 0;
#elif defined(Q_OS_LINUX)
    // VmHWM rather than getrusage: the latter keeps the peak of the process that started this one.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
#else
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return std::uint64_t(usage.ru_maxrss); // bytes on macOS
#endif
}
