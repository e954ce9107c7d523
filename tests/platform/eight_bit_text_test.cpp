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
