#include "platform/text_file.h"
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
        LinesCase { "Utf8", "caf\xC3\xA9\r\n", { QStringLiteral("caf\u00e9") } }, LinesCase { "Empty", "", {} },
        LinesCase { "OneBreak", "\r\n", { "" } }, LinesCase { "BomAlone", "\xEF\xBB\xBF", {} }),
    [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

TEST(TextFile, LineIsWrittenInLocalEncodingWithCrLfAndNoBom)
{
    EXPECT_EQ(encodeTextLine(QStringLiteral("http://www.kwpages.test")), QByteArray("http://www.kwpages.test\r\n"));
#ifndef Q_OS_WIN
    EXPECT_EQ(encodeTextLine(QStringLiteral("caf\u00e9")), QByteArray("caf\xC3\xA9\r\n"));
#endif
}

} // namespace
