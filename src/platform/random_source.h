// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

// The program's pseudo-random sequence: single precision, uniform in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

// One sequence for the whole program start. It is never seeded, so each start draws the same numbers.
class DefaultRandomSource : public RandomSource {
public:
    float next() override;

private:
    std::mt19937 generator_;
};
