#include "page_generation/page_encoding.h"
#include "support/code_page.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(PageEncoding, PagesHoldEveryCharacterTheirEncodingCannot)
{
    const QString text = QStringLiteral("caf\u00e9 \u65e5\u672c \U0001F600 \u0101 <b>&amp;");
#ifdef Q_OS_WIN
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    // No best fit: "ā" stays a reference rather than becoming "a".
    EXPECT_EQ(toPageEncoding(text), QByteArray("caf\xE9 &#26085;&#26412; &#128512; &#257; <b>&amp;"));
#else
    EXPECT_EQ(toPageEncoding(text), text.toUtf8());
#endif
    EXPECT_EQ(toPageEncoding(QStringLiteral("plain\r\n")), QByteArray("plain\r\n"));
}

} // namespace
