/*
 * Checks how the memory a process may still use is worked out from the texts Linux offers, without
 * reading the real system. availableMemory() gets sample texts of the free memory, the process and
 * its control groups, and has to return the least of what they allow. procFigure() is checked on
 * single lines of such texts. memoryCgroupFolders() has to turn a process's group and the list of
 * mounts into the folders whose limits apply.
 */
#include "platform/memory_limits_linux.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

// Stands outside the unnamed namespace because GoogleTest finds PrintTo() through the namespace of
// the type printed, and CgroupFolder is declared globally. Without it a failure would show raw
// bytes.
void PrintTo(const CgroupFolder& folder, std::ostream* os)
{
    *os << folder.path << (folder.unified ? " (v2)" : " (v1)");
}

namespace {

constexpr std::uint64_t MB = 1 << 20;
// The largest value means that no limit was found, so taking the least of several figures needs no
// special case for it.
constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();

// MemAvailable is 8192000 kB, that is 8000 MB, and differs from MemFree so that reading the wrong
// line shows.
const char* const memInfo = "MemTotal:       16000000 kB\n"
                            "MemFree:         1000000 kB\n"
                            "MemAvailable:    8192000 kB\n"
                            "Buffers:           10000 kB\n";

// VmSize, 614400 kB or 600 MB, is what counts against an address space limit. VmPeak is larger, so
// using it by mistake would give other results.
const char* const status = "Name:\tkeyword-pages\n"
                           "VmPeak:\t  716800 kB\n"
                           "VmSize:\t  614400 kB\n"
                           "VmHWM:\t   61440 kB\n";

// A v1 group's memory.stat: its own figures, then those of the groups below it as well.
const char* const statV1 = "cache 15622144\ninactive_file 1048576\nactive_file 3870720\ntotal_cache 15622144\n"
                           "total_inactive_file 10485760\ntotal_active_file 3870720\n";
// Of the 50 MB of file pages, the 20 MB of inactive ones are what the expected result counts as
// available again.
const char* const statV2 = "anon 104857600\nfile 52428800\nactive_file 31457280\ninactive_file 20971520\n";

// The third member of texts is the address space limit in bytes; available is the expected result,
// also in bytes.
struct MemoryCase {
    const char* name;
    MemoryTexts texts;
    std::uint64_t available;
};

void PrintTo(const MemoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class AvailableMemory : public testing::TestWithParam<MemoryCase> { };

// The least of what applies counts; a figure that is missing, unreadable or "max" applies no limit.
TEST_P(AvailableMemory, IsTheLeastOfTheLimitsThatApply)
{
    EXPECT_EQ(availableMemory(GetParam().texts), GetParam().available);
}

// Leaves out the address space limit, so only the groups can bring the result below the 8000 MB of
// free memory.
MemoryTexts withCgroups(std::vector<CgroupMemoryTexts> groups)
{
    return { memInfo, status, std::nullopt, std::move(groups) };
}

// A group leaves its limit less its usage plus its inactive file pages: 250 - 100 + 20 = 170 MB
// for version 2. Version 1 takes total_inactive_file, 10 MB, and not the group's own 1 MB: 250 -
// 100 + 10 = 160 MB. The group above allows 200 - 150 = 50 MB, less than the unlimited one below
// it. An address space of 750 MB with 600 MB mapped leaves 150 MB; one of 500 MB gives 0, as an
// unsigned difference must not wrap round. 9223372036854771712 is how version 1 writes "no limit".
INSTANTIATE_TEST_SUITE_P(Texts, AvailableMemory,
    testing::Values(MemoryCase { "NothingKnown", {}, unknown },
        MemoryCase { "FreeMemoryAlone", { memInfo, status, std::nullopt, {} }, 8000 * MB },
        MemoryCase { "AddressSpaceLessWhatIsMapped", { memInfo, status, 750 * MB, {} }, 150 * MB },
        MemoryCase { "AddressSpaceAlreadyFull", { memInfo, status, 500 * MB, {} }, 0 },
        MemoryCase { "AddressSpaceAboveTheFreeMemory", { memInfo, status, 100000 * MB, {} }, 8000 * MB },
        MemoryCase { "Version2Group", withCgroups({ { true, "262144000\n", "104857600\n", statV2 } }), 170 * MB },
        MemoryCase {
            "Version2GroupWithoutLimit", withCgroups({ { true, "max\n", "104857600\n", statV2 } }), 8000 * MB },
        MemoryCase { "Version2GroupAboveTheOwn",
            withCgroups({ { true, "max\n", "104857600\n", statV2 }, { true, "209715200\n", "157286400\n", "" } }),
            50 * MB },
        MemoryCase { "Version1Group", withCgroups({ { false, "262144000\n", "104857600\n", statV1 } }), 160 * MB },
        MemoryCase { "Version1WithoutLimit", withCgroups({ { false, "9223372036854771712\n", "104857600\n", statV1 } }),
            8000 * MB },
        MemoryCase { "GroupOverItsLimit", withCgroups({ { false, "104857600\n", "209715200\n", "" } }), 0 },
        MemoryCase { "GroupFilesUnreadable", withCgroups({ { true, "", "", "" } }), 8000 * MB },
        MemoryCase { "EveryLimitAtOnce",
            { memInfo, status, 800 * MB,
                { { true, "max\n", "1\n", "" }, { false, "262144000\n", "104857600\n", statV1 } } },
            160 * MB }),
    [](const testing::TestParamInfo<MemoryCase>& info) { return info.param.name; });

TEST(ProcFigure, ReadsAFigureInKilobytesOrAlone)
{
    // A figure followed by kB is multiplied by 1024; one that stands alone, like the number of
    // threads below, is taken as it is.
    EXPECT_EQ(procFigure(memInfo, "MemAvailable:"), 8192000 * std::uint64_t(1024));
    EXPECT_EQ(procFigure(status, "VmHWM:"), 60 * MB);
    EXPECT_EQ(procFigure("Threads:\t3\n", "Threads:"), 3u);
    EXPECT_EQ(procFigure(memInfo, "SwapFree:"), std::nullopt);
    // Text in place of a number gives no value, as a missing line does. A 0 would be taken for a
    // limit that leaves no memory.
    EXPECT_EQ(procFigure("MemAvailable: lots\n", "MemAvailable:"), std::nullopt);
}

// procCgroup has the form of /proc/self/cgroup and mountInfo that of /proc/self/mountinfo; folders
// is the expected result in its exact order.
struct CgroupFoldersCase {
    const char* name;
    const char* procCgroup;
    const char* mountInfo;
    std::vector<CgroupFolder> folders;
};

void PrintTo(const CgroupFoldersCase& c, std::ostream* os)
{
    *os << c.name;
}

class MemoryCgroupFolders : public testing::TestWithParam<CgroupFoldersCase> { };

// The process's own group and every one above it, in the hierarchy that holds the memory controller.
TEST_P(MemoryCgroupFolders, AreTheProcessGroupAndItsAncestors)
{
    // The order is compared too: within a hierarchy the process's own group comes first, then each
    // parent up to the mount point.
    EXPECT_EQ(memoryCgroupFolders(GetParam().procCgroup, GetParam().mountInfo), GetParam().folders);
}

// The fourth field is the folder of the file system that is mounted, here its root, and the fifth
// is where it is mounted. The type follows the lone dash, after a varying number of optional
// fields such as shared:4.
const char* const unifiedMount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 "
                                 "cgroup2 rw,nsdelegate,memory_recursiveprot\n";
// The version 1 mounts are told apart by the options at the end of the line: only the one with
// "memory" has the memory limits, so the cpu hierarchy gives no folders.
const char* const hybridMounts = "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
                                 "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
                                 "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
                                 "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

// In the container the mount shows /docker/abc at /sys/fs/cgroup, so that part is taken off:
// /docker/abc/app becomes /sys/fs/cgroup/app, and the walk up ends at the mount point. /other is
// not below /docker/abc, so no folder can be named for it. In mountinfo a space is written as
// \040, its octal code, and has to be turned back before the path can be opened.
INSTANTIATE_TEST_SUITE_P(Systems, MemoryCgroupFolders,
    testing::Values(CgroupFoldersCase { "Unified", "0::/user.slice/user-1000.slice/session-2.scope\n", unifiedMount,
                        { { "/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope", true },
                            { "/sys/fs/cgroup/user.slice/user-1000.slice", true },
                            { "/sys/fs/cgroup/user.slice", true }, { "/sys/fs/cgroup", true } } },
        CgroupFoldersCase { "Hybrid", "9:name=systemd:/\n4:memory:/process_api/a41b\n1:cpu:/\n0::/\n", hybridMounts,
            { { "/sys/fs/cgroup/memory/process_api/a41b", false }, { "/sys/fs/cgroup/memory/process_api", false },
                { "/sys/fs/cgroup/memory", false }, { "/sys/fs/cgroup/unified", true } } },
        CgroupFoldersCase { "MemoryBesideOtherControllers", "5:cpu,memory:/job\n",
            "40 31 0:40 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n",
            { { "/sys/fs/cgroup/cpu,memory/job", false }, { "/sys/fs/cgroup/cpu,memory", false } } },
        // A container sees its own group at the top of the mount.
        CgroupFoldersCase { "ContainerMountedAtItsGroup", "0::/docker/abc/app\n",
            "600 590 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup rw\n",
            { { "/sys/fs/cgroup/app", true }, { "/sys/fs/cgroup", true } } },
        CgroupFoldersCase { "GroupOutsideTheMount", "0::/other\n",
            "600 590 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup rw\n", {} },
        CgroupFoldersCase { "SpaceInTheMountPoint", "0::/a\n", "30 23 0:26 / /mnt/c\\040g rw - cgroup2 cgroup2 rw\n",
            { { "/mnt/c g/a", true }, { "/mnt/c g", true } } },
        CgroupFoldersCase { "NoControlGroups", "", "", {} }),
    [](const testing::TestParamInfo<CgroupFoldersCase>& info) { return info.param.name; });

} // namespace
