#include "platform/process_memory.h"

#include <limits>

#include <windows.h>
// psapi.h needs windows.h first
#include <psapi.h>

std::uint64_t peakMemoryBytes()
{
    PROCESS_MEMORY_COUNTERS counters {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return counters.PeakWorkingSetSize;
    return 0;
}

std::uint64_t availableMemoryBytes()
{
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status))
        return status.ullAvailPhys;
    return std::numeric_limits<std::uint64_t>::max();
}
