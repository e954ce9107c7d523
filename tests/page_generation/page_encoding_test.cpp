// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/page_template.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Pages name no character set, and servers send them with their own or none: every character beyond ASCII is a
// reference, on every system, so that they read the same as UTF-8, Latin-1 or any Windows code page. No best fit:
// "ā" stays a reference rather than becoming "a".
TEST(PageEncoding, PagesHoldEveryCharacterBeyondAsciiAsAReference)
{
    const QString text = QStringLiteral("caf\u00e9 \u65e5\u672c \U0001F600 \u0101 <b>&amp;");
    EXPECT_EQ(toPageEncoding(text), QByteArray("caf&#233; &#26085;&#26412; &#128512; &#257; <b>&amp;"));
}

// Text that is all ASCII keeps its bytes, controls, DEL and a reference typed as text among them.
TEST(PageEncoding, AsciiKeepsItsBytes)
{
    QString ascii;
    for (char16_t c = 0; c < 0x80; ++c)
        ascii += QChar(c);
    ascii += QStringLiteral("&#233; plain\r\n");
    EXPECT_EQ(toPageEncoding(ascii), ascii.toLatin1());
    EXPECT_EQ(toPageEncoding(QString()), QByteArray());
}

struct PageCase {
    const char* name;
    const char16_t* text;
    const char* bytes;
};

class PageBytes : public testing::TestWithParam<PageCase> { };

TEST_P(PageBytes, AreAsciiWithDecimalReferences)
{
    EXPECT_EQ(toPageEncoding(QString::fromUtf16(GetParam().text)), QByteArray(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Characters, PageBytes,
    testing::Values(PageCase { "Latin1", u"\u00e9\u00ff\u00a0", "&#233;&#255;&#160;" },
        PageCase { "FirstBeyondAscii", u"\u0080", "&#128;" }, PageCase { "Euro", u"\u20ac5", "&#8364;5" },
        PageCase { "NonBmpAsOneReference", u"a\U0001F600b\U00010000", "a&#128512;b&#65536;" },
        PageCase { "LoneSurrogate",
            u"a\xD800"
            u"b",
            "a&#65533;b" },
        PageCase { "ByteOrderMark", u"x\uFEFF", "x&#65279;" }),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

} // namespace
