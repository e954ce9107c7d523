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
    // Pages name no character set, so every character beyond ASCII is a reference: they read the same as
    // UTF-8, Latin-1 or Windows-1252.
    EXPECT_EQ(toPageEncoding(text), QByteArray("caf&#233; &#26085;&#26412; &#128512; &#257; <b>&amp;"));
#endif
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

#ifndef Q_OS_WIN
struct LinuxPageCase {
    const char* name;
    const char16_t* text;
    const char* bytes;
};

class LinuxPageBytes : public testing::TestWithParam<LinuxPageCase> { };

TEST_P(LinuxPageBytes, AreAsciiWithDecimalReferences)
{
    EXPECT_EQ(toPageEncoding(QString::fromUtf16(GetParam().text)), QByteArray(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Characters, LinuxPageBytes,
    testing::Values(LinuxPageCase { "Latin1", u"\u00e9\u00ff\u00a0", "&#233;&#255;&#160;" },
        LinuxPageCase { "FirstBeyondAscii", u"\u0080", "&#128;" },
        LinuxPageCase { "Euro", u"\u20ac5", "&#8364;5" },
        LinuxPageCase { "NonBmpAsOneReference", u"a\U0001F600b\U00010000", "a&#128512;b&#65536;" },
        LinuxPageCase { "LoneSurrogate", u"a\xD800" u"b", "a&#65533;b" },
        LinuxPageCase { "ByteOrderMark", u"x\uFEFF", "x&#65279;" }),
    [](const testing::TestParamInfo<LinuxPageCase>& info) { return std::string(info.param.name); });
#endif

} // namespace
