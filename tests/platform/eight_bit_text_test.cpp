// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/eight_bit_text.h"
#include "support/code_page.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks the conversion between eight-bit text and QString in both directions. Reading is tried
// directly with a few byte strings; writing runs through a table whose rows hold the expected
// bytes for each system, and the parameterized test compares against the column of the system it
// is built for.
TEST(EightBitText, IsReadByteForByte)
{
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    EXPECT_EQ(eightBitToText("caf\xE9"), QStringLiteral("caf\u00e9"));
    // The length is passed because a literal taken alone would end at its NUL; the 4 bytes must
    // come back as 4 characters.
    EXPECT_EQ(eightBitToText(QByteArray("nul\0", 4)), QStringView(u"nul\0", 4).toString()) << "a NUL at the end stays";
    EXPECT_EQ(eightBitToText(""), QString());
}

// A list saved as "ANSI" by a Western Windows is Windows-1252: from 0x80 to 0x9F it holds the euro sign, the curly
// quotes and the dashes, where Latin-1 has control characters.
TEST(EightBitText, IsWindows1252)
{
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    EXPECT_EQ(eightBitToText("it\x92s \x93quoted\x94 \x96 \x97 \x80\x85"),
        QStringLiteral("it\u2019s \u201Cquoted\u201D \u2013 \u2014 \u20AC\u2026"));
    EXPECT_EQ(eightBitToText("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98"
                             "\x99\x9A\x9B\x9C\x9E\x9F"),
        QStringLiteral(
            "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018\u2019\u201C"
            "\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178"));
    EXPECT_EQ(eightBitToText("\x7F\xA0\xC0\xE9\xFF"), QStringLiteral("\u007F\u00A0\u00C0\u00E9\u00FF")) << "as Latin-1";
}

#ifndef Q_OS_WIN
// The five bytes that Windows-1252 leaves unassigned stay the control characters of Latin-1, which no page name
// holds. (On Windows they are what the ANSI code page makes of them.)
TEST(EightBitText, TheUnassignedBytesOfWindows1252AreLatin1)
{
    EXPECT_EQ(eightBitToText("\x81\x8D\x8F\x90\x9D"), QStringLiteral("\u0081\u008D\u008F\u0090\u009D"));
}
#endif

// An absent value means that the text cannot be written without loss. It differs from an empty
// QByteArray, which is the right answer for the empty text.
struct WrittenCase {
    const char* name;
    QString text;
    std::optional<QByteArray> onLinux; // UTF-8
    std::optional<QByteArray> onWindows; // code page 1252
};

// GoogleTest calls this to show the parameter in its messages.
void PrintTo(const WrittenCase& c, std::ostream* os)
{
    *os << c.name;
}

class EightBitWriting : public testing::TestWithParam<WrittenCase> { };

TEST_P(EightBitWriting, GivesTheTextExactlyOrNothing)
{
#ifdef Q_OS_WIN
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    EXPECT_EQ(textToSystemEightBit(GetParam().text), GetParam().onWindows);
#else
    EXPECT_EQ(textToSystemEightBit(GetParam().text), GetParam().onLinux);
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, EightBitWriting,
    testing::Values(WrittenCase { "Empty", "", QByteArray(), QByteArray() },
        WrittenCase { "Ascii", "plain\r\n", QByteArray("plain\r\n"), QByteArray("plain\r\n") },
        WrittenCase { "Western", QStringLiteral("caf\u00e9"), QByteArray("caf\xC3\xA9"), QByteArray("caf\xE9") },
        // No best fit: "ā" is not "a".
        WrittenCase { "NoBestFit", QStringLiteral("\u0101"), QByteArray("\xC4\x81"), std::nullopt },
        WrittenCase { "Japanese", QStringLiteral("\u65e5"), QByteArray("\xE6\x97\xA5"), std::nullopt },
        // A converter may drop a stray byte-order mark without calling it lost.
        WrittenCase { "StrayMark", QStringLiteral("a\uFEFF"), QByteArray("a\xEF\xBB\xBF"), std::nullopt }),
    [](const testing::TestParamInfo<WrittenCase>& info) { return info.param.name; });

} // namespace
