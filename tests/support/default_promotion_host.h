// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/product.h"

#include <gtest/gtest.h>

// Expectations written with the default promotion host, as a default build's pages and texts hold it byte for
// byte. A build configured for another host (KWPAGES_PROMOTION_HOST) skips them and says so; tests/site/ checks
// such a build instead.
#define SKIP_IN_A_BUILD_FOR_ANOTHER_PROMOTION_HOST()                                                                   \
    if (Product::promotionHost == u"www.kwpages.test") {                                                               \
    } else                                                                                                             \
        GTEST_SKIP() << "expects the promotion host www.kwpages.test; this build is for "                              \
                     << Product::promotionHost.toString().toStdString()
