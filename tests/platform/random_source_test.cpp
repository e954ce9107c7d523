// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/generation_run.h"
#include "platform/random_source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RandomSource, DrawsStayInZeroToOneAndSpreadOverIt)
{
    DefaultRandomSource random;
    // Each starts at the opposite end, so the first draw replaces both.
    float smallest = 1, largest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float draw = random.next();
        ASSERT_GE(draw, 0.0f);
        ASSERT_LT(draw, 1.0f);
        smallest = std::min(smallest, draw);
        largest = std::max(largest, draw);
    }
    // With even draws, the chance that 100000 of them all miss a given thousandth is about e to
    // the power of -100.
    EXPECT_LT(smallest, 0.001f);
    EXPECT_GT(largest, 0.999f);
}

TEST(RandomSource, SuffixIsTheDrawTimesTenThousandRoundedToEven)
{
    EXPECT_EQ(suffixForDraw(0.0f), 0);
    EXPECT_EQ(suffixForDraw(0.25f), 2500);
    EXPECT_EQ(suffixForDraw(0.12344f), 1234);
    // The largest float below 1 gives about 9999.9994, which rounds up, so suffixes run from 0 to
    // 10000 inclusive.
    EXPECT_EQ(suffixForDraw(std::nextafter(1.0f, 0.0f)), 10000);
    // Draws whose single-precision product is exactly a half: 2.5, 4.5 and 5.5 go to the even neighbour.
    EXPECT_EQ(suffixForDraw(0x1.0624dep-12f), 2);
    // Rounding halves up would give 5 here.
    EXPECT_EQ(suffixForDraw(0x1.d7dbf4p-12f), 4);
    EXPECT_EQ(suffixForDraw(0x1.205bcp-11f), 6);
}

} // namespace
