#include "platform/text_file.h"
#include "support/code_page.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class KeywordListLines : public testing::TestWithParam<LinesCase> { };

TEST_P(KeywordListLines, SplitAsTheUserSeesThem)
{
    EXPECT_EQ(decodeTextLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Table, KeywordListLines,
    testing::Values(LinesCase { "CrLf", "one\r\ntwo\r\n", { "one", "two" } },
        LinesCase { "Lf", "one\ntwo\n", { "one", "two" } }, LinesCase { "Cr", "one\rtwo\r", { "one", "two" } },
        LinesCase { "Mixed", "a\r\nb\nc\rd", { "a", "b", "c", "d" } },
        LinesCase { "LfCrIsTwoBreaks", "a\n\rb", { "a", "", "b" } },
        LinesCase { "NoFinalBreak", "one\r\ntwo", { "one", "two" } },
        LinesCase { "EmptyLinesStay", "\r\na\r\n\r\n\r\nb\r\n\r\n", { "", "a", "", "", "b", "" } },
        LinesCase { "BlanksStay", "  a b \r\n", { "  a b " } }, LinesCase { "Duplicates", "a\r\na\r\n", { "a", "a" } },
        LinesCase { "Bom", "\xEF\xBB\xBFone\r\ntwo", { "one", "two" } },
        // A mark at the start of a later line (lists joined end to end) is dropped too; inside a line it stays.
        LinesCase { "BomOfJoinedLists",
            "a\r\n\xEF\xBB\xBF"
            "b",
            { "a", "b" } },
        LinesCase { "BomInsideALine",
            "a\xEF\xBB\xBF"
            "b",
            { QStringLiteral("a\uFEFFb") } },
        LinesCase { "Empty", "", {} }, LinesCase { "OneBreak", "\r\n", { "" } },
        LinesCase { "BomAlone", "\xEF\xBB\xBF", {} }),
    [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

// The same two keywords, "café" and "日本", as editors save them. UTF-16 has its NUL bytes inside the text.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

class KeywordListEncodings : public testing::TestWithParam<EncodingCase> { };

TEST_P(KeywordListEncodings, AreReadAsTheEditorSavedThem)
{
    EXPECT_EQ(decodeTextLines(GetParam().bytes),
        QStringList({ QStringLiteral("caf\u00e9"), QStringLiteral("\u65e5\u672c") }));
}

INSTANTIATE_TEST_SUITE_P(Table, KeywordListEncodings,
    testing::Values(EncodingCase { "Utf8", "caf\xC3\xA9\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n" },
        EncodingCase { "Utf8WithMark",
            "\xEF\xBB\xBF"
            "caf\xC3\xA9\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n" },
        EncodingCase { "Utf16LittleEndian",
            QByteArray("\xFF\xFE"
                       "c\0a\0f\0\xE9\0\r\0\n\0\xE5\x65\x2C\x67\r\0\n\0",
                22) },
        EncodingCase { "Utf16BigEndian",
            QByteArray("\xFE\xFF"
                       "\0c\0a\0f\0\xE9\0\r\0\n\x65\xE5\x67\x2C\0\r\0\n",
                22) },
        EncodingCase { "Utf16WithoutFinalBreak",
            QByteArray("\xFF\xFE"
                       "c\0a\0f\0\xE9\0\n\0\xE5\x65\x2C\x67",
                16) }),
    [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

TEST(KeywordListEncodings, BytesThatAreNotUtf8AreTheEightBitCodePage)
{
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    // "café" as older editors save it, and a UTF-8 "é" in the same file, which makes the file not UTF-8.
    EXPECT_EQ(decodeTextLines("caf\xE9\r\nna\xEFve\r\n"),
        QStringList({ QStringLiteral("caf\u00e9"), QStringLiteral("na\u00efve") }));
    EXPECT_EQ(detectEncoding("caf\xC3\xA9 caf\xE9").encoding, TextEncoding::EightBit);
    EXPECT_EQ(detectEncoding("caf\xC3\xA9").encoding, TextEncoding::Utf8);
    EXPECT_EQ(detectEncoding("plain ASCII").encoding, TextEncoding::Utf8);
}

TEST(KeywordListEncodings, AMarkDecidesOverTheBytes)
{
    // A UTF-8 mark before a stray byte: still UTF-8, the byte a replacement character.
    EXPECT_EQ(decodeTextLines("\xEF\xBB\xBF"
                              "caf\xE9"),
        QStringList { QStringLiteral("caf\uFFFD") });
    // An odd last byte of UTF-16 is not dropped silently.
    EXPECT_EQ(decodeTextLines(QByteArray("\xFF\xFEk\0w\0x", 7)), QStringList { QStringLiteral("kw\uFFFD") });
    // A mark at the start of a later UTF-16 line is dropped, as in UTF-8.
    EXPECT_EQ(decodeTextLines(QByteArray("\xFF\xFE"
                                         "a\0\n\0\xFF\xFE"
                                         "b\0",
                  10)),
        QStringList({ "a", "b" }));
}

TEST(TextFile, LineIsWrittenInTheSystemEncodingWithCrLfAndNoBom)
{
    EXPECT_EQ(encodeTextLine(QStringLiteral("http://www.kwpages.test")), QByteArray("http://www.kwpages.test\r\n"));
#ifdef Q_OS_WIN
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    EXPECT_EQ(encodeTextLine(QStringLiteral("caf\u00e9")), QByteArray("caf\xE9\r\n"));
#else
    EXPECT_EQ(encodeTextLine(QStringLiteral("caf\u00e9")), QByteArray("caf\xC3\xA9\r\n"));
#endif
}

TEST(TextFile, PagesHoldEveryCharacterTheirEncodingCannot)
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
