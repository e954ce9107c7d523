// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random_source.h"

float DefaultRandomSource::next()
{
    // The top 24 bits fill a float's mantissa exactly, so the result can never round up to 1.
    return static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
}
