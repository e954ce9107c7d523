// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(ProcessMemory, TheSystemTellsTheMemoryItHasFree)
{
    const std::uint64_t available = availableMemoryBytes();
    EXPECT_LT(available, std::numeric_limits<std::uint64_t>::max()) << "the system's figure was not found";
    // 16 MB is a low bar, yet 8 GB free returned in kilobytes by mistake, about 8 million, would
    // not reach it.
    EXPECT_GT(available, std::uint64_t(16) << 20);
}

} // namespace
