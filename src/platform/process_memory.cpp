#include "platform/process_memory.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <psapi.h>
#include <windows.h>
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
#else
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
#ifdef Q_OS_MACOS
    return std::uint64_t(usage.ru_maxrss); // bytes there
#else
    return std::uint64_t(usage.ru_maxrss) * 1024; // kilobytes on Linux
#endif
#endif
}
