// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_memory.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/resource.h>

#include <fstream>
#include <string>
#endif

namespace {

TEST(ProcessMemory, TheSystemTellsTheMemoryItHasFree)
{
    const AvailableMemory available = availableMemory();
    EXPECT_LT(available.bytes, std::numeric_limits<std::uint64_t>::max()) << "the system's figure was not found";
    EXPECT_GT(available.bytes, std::uint64_t(16) << 20);
}

#ifdef Q_OS_LINUX
// Under a limit on its address space (ulimit -v) below the free memory, the memory it may take is what the
// limit leaves, and the limit is named as the one met.
TEST(ProcessMemory, NamesAnAddressSpaceLimitAsTheOneMet)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory is address space: its allocations would meet the limit";
#endif
    const AvailableMemory unlimited = availableMemory();
    rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    if (before.rlim_cur != RLIM_INFINITY)
        GTEST_SKIP() << "the tests run under an address-space limit already";
    // What the process maps now (VmSize), and 64 MB more, well below the free memory the tests run with.
    std::ifstream status("/proc/self/status");
    std::string field;
    std::uint64_t mappedKilobytes = 0;
    while (status >> field && field != "VmSize:") { }
    ASSERT_TRUE(status >> mappedKilobytes);
    constexpr std::uint64_t headroom = std::uint64_t(64) << 20;
    ASSERT_GT(unlimited.bytes, 2 * headroom) << "too little memory is free for this test";
    rlimit tight = before;
    tight.rlim_cur = mappedKilobytes * 1024 + headroom;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const AvailableMemory limited = availableMemory();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);

    EXPECT_EQ(unlimited.bound, MemoryBound::FreeMemory);
    EXPECT_EQ(limited.bound, MemoryBound::AddressSpace);
    EXPECT_LE(limited.bytes, headroom);
    EXPECT_LT(limited.bytes, unlimited.bytes);
}
#endif

} // namespace
