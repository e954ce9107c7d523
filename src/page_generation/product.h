// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/product_config.h"

#include <QString>
#include <QStringView>

// The product's fixed names and addresses. The promotion host, the version and the application id are
// chosen when the build is configured (KWPAGES_PROMOTION_HOST, project(VERSION)), so that one value reaches the
// program, its packages and its web site.
namespace Product {

inline constexpr QStringView applicationTitle = u"Keyword Pages";

inline QString promotionUrl()
{
    return QStringLiteral("http://") + promotionHost.toString();
}

inline QString bannerImageAddress()
{
    return promotionUrl() + QStringLiteral("/plimbex.JPG");
}

} // namespace Product
