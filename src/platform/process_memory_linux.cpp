#include "platform/process_memory.h"

#include "platform/memory_limits_linux.h"

#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>

namespace {

// A whole small file of /proc or /sys; empty when it cannot be read.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace

std::uint64_t peakMemoryBytes()
{
    // VmHWM rather than getrusage: the latter keeps the peak of the process that started this one.
    return procFigure(fileText("/proc/self/status"), "VmHWM:").value_or(0);
}

std::uint64_t availableMemoryBytes()
{
    MemoryTexts texts;
    texts.memInfo = fileText("/proc/meminfo");
    texts.status = fileText("/proc/self/status");
    if (struct rlimit limit {}; getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        texts.addressSpaceLimit = limit.rlim_cur;
    for (const CgroupFolder& folder :
        memoryCgroupFolders(fileText("/proc/self/cgroup"), fileText("/proc/self/mountinfo"))) {
        const std::string files = folder.path + "/memory.";
        texts.cgroups.push_back({ folder.unified, fileText(files + (folder.unified ? "max" : "limit_in_bytes")),
            fileText(files + (folder.unified ? "current" : "usage_in_bytes")), fileText(files + "stat") });
    }
    return availableMemory(texts);
}
