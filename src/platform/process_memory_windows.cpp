// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_memory.h"

#include <algorithm>
#include <limits>

#include <windows.h>
// psapi.h needs windows.h first
#include <psapi.h>

namespace {

// What the limits of the job this process runs in leave it; the largest number when it is in none, or the
// job sets no memory limit.
std::uint64_t memoryLeftByJob()
{
    std::uint64_t left = std::numeric_limits<std::uint64_t>::max();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job {};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job, nullptr))
        return left;
    const auto less = [](std::uint64_t limit, std::uint64_t used) { return limit - std::min(limit, used); };
    const DWORD flags = job.BasicLimitInformation.LimitFlags;
    if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) {
        PROCESS_MEMORY_COUNTERS_EX counters {};
        counters.cb = sizeof counters;
        const bool known = GetProcessMemoryInfo(
            GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
        left = std::min(left, less(job.ProcessMemoryLimit, known ? counters.PrivateUsage : 0));
    }
    // The job's present use is not told, only its peak, which is at least as much.
    if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY)
        left = std::min(left, less(job.JobMemoryLimit, job.PeakJobMemoryUsed));
    return left;
}

} // namespace

std::uint64_t peakMemoryBytes()
{
    PROCESS_MEMORY_COUNTERS counters {};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return counters.PeakWorkingSetSize;
    return 0;
}

AvailableMemory availableMemory()
{
    AvailableMemory available;
    if (const std::uint64_t left = memoryLeftByJob(); left < available.bytes)
        available = { left, MemoryBound::JobLimit };
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        if (status.ullAvailPhys < available.bytes)
            available = { status.ullAvailPhys, MemoryBound::FreeMemory };
        if (status.ullAvailVirtual < available.bytes)
            available = { status.ullAvailVirtual, MemoryBound::AddressSpace };
    }
    return available;
}
