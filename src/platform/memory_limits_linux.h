#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The memory a process may still take is the least of several figures, each where it applies: the memory the
// system has free, the limit of each control group the process is in (a container, a systemd slice with
// MemoryMax) less what the group uses, and the process's address-space limit less what it maps. The system's
// files are read by the platform; what they say is worked out here, from their texts.

// A figure of a /proc file such as "MemAvailable:   1234 kB", in bytes; nothing when the text does not hold it.
std::optional<std::uint64_t> procFigure(std::string_view text, std::string_view name);

// A folder of a control group that limits the process's memory: its own group and each above it.
struct CgroupFolder {
    std::string path;
    bool unified = false; // cgroup v2: memory.max and memory.current; else v1: memory.limit_in_bytes and
                          // memory.usage_in_bytes
    bool operator==(const CgroupFolder&) const = default;
};

// The memory control groups of the process, its own first, from the texts of /proc/self/cgroup and
// /proc/self/mountinfo.
std::vector<CgroupFolder> memoryCgroupFolders(std::string_view procCgroup, std::string_view mountInfo);

// The texts of one control group's memory files; a file that could not be read is empty.
struct CgroupMemoryTexts {
    bool unified = false;
    std::string limit; // memory.max ("max" when unlimited) or memory.limit_in_bytes
    std::string usage; // memory.current or memory.usage_in_bytes
    std::string stat; // memory.stat
};

// What the group leaves: its limit less what it uses, the file cache it drops first (inactive_file) not
// counted as used. Nothing when it sets no limit or its files cannot be read.
std::optional<std::uint64_t> cgroupMemoryLeft(const CgroupMemoryTexts& texts);

// What the system's files say, as read.
struct MemoryTexts {
    std::string memInfo; // /proc/meminfo
    std::string status; // /proc/self/status
    std::optional<std::uint64_t> addressSpaceLimit; // RLIMIT_AS; unset when unlimited
    std::vector<CgroupMemoryTexts> cgroups;
};

// The least of the figures that apply; the largest number when none does.
std::uint64_t availableMemory(const MemoryTexts& texts);
