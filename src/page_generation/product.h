#pragma once

#include <QString>
#include <QStringView>

// The product's fixed names and addresses, each defined here only.
namespace Product {

inline constexpr QStringView applicationTitle = u"Keyword Pages";
// A reserved test domain, short enough that the promotion URL fits its label.
inline constexpr QStringView promotionHost = u"www.kwpages.test";

inline QString promotionUrl()
{
    return QStringLiteral("http://") + promotionHost.toString();
}

inline QString bannerImageAddress()
{
    return promotionUrl() + QStringLiteral("/plimbex.JPG");
}

} // namespace Product
