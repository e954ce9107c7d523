// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/code_page.h"
#include "support/decode_text_lines.h"
#include "support/qt_printers.h"
#include "text/text_lines.h"

#include <gtest/gtest.h>

namespace {

// The lines of bytes that arrive in pieces of the given size, as a file is read.
QStringList readInPieces(QByteArrayView bytes, qsizetype pieceSize)
{
    TextLinesReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        reader.add(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)));
    return allLines(reader.finish());
}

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

// A piece may end anywhere: inside a mark, between CR and LF, inside a character or a UTF-16 unit.
TEST_P(KeywordListLines, SplitTheSameInWhateverPiecesTheFileArrives)
{
    for (const qsizetype pieceSize : { 1, 2, 3, 5 })
        EXPECT_EQ(readInPieces(GetParam().bytes, pieceSize), GetParam().lines) << "pieces of " << pieceSize;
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
        LinesCase { "BomAlone", "\xEF\xBB\xBF", {} }, LinesCase { "HalfABom", "\xEF\xBB", { "\u00EF\u00BB" } },
        // A mark decides over the bytes: after a UTF-8 mark a stray byte is a replacement character.
        LinesCase { "StrayByteAfterAUtf8Mark",
            "\xEF\xBB\xBF"
            "caf\xE9",
            { QStringLiteral("caf\uFFFD") } },
        // An odd last byte of UTF-16 is not dropped silently, nor one that follows a break.
        LinesCase { "Utf16OddLastByte", QByteArray("\xFF\xFEk\0w\0x", 7), { QStringLiteral("kw\uFFFD") } },
        LinesCase { "Utf16MarkAndOneByte", "\xFE\xFFk", { QStringLiteral("\uFFFD") } },
        LinesCase { "Utf16OddByteAfterABreak", QByteArray("\xFF\xFEk\0\r\0x", 7), { "k", QStringLiteral("\uFFFD") } },
        // A mark at the start of a later UTF-16 line is dropped, as in UTF-8.
        LinesCase { "Utf16MarkOfJoinedLists",
            QByteArray("\xFF\xFE"
                       "a\0\r\0\n\0\xFF\xFE"
                       "b\0",
                12),
            { "a", "b" } },
        LinesCase { "Utf16BigEndianCrLf", QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10), { "a", "b" } }),
    [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

// The same two keywords, "café" and "日本", as editors save them. UTF-16 has its NUL bytes inside the text.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

class KeywordListEncodings : public testing::TestWithParam<EncodingCase> { };

TEST_P(KeywordListEncodings, AreReadAsTheEditorSavedThem)
{
    const QStringList expected { QStringLiteral("caf\u00e9"), QStringLiteral("\u65e5\u672c") };
    EXPECT_EQ(decodeTextLines(GetParam().bytes), expected);
    for (const qsizetype pieceSize : { 1, 2, 3 })
        EXPECT_EQ(readInPieces(GetParam().bytes, pieceSize), expected) << "pieces of " << pieceSize;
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
    EXPECT_EQ(decodeTextLines("caf\xC3\xA9 caf\xE9"), QStringList { QStringLiteral("caf\u00c3\u00a9 caf\u00e9") });
    EXPECT_EQ(decodeTextLines("caf\xC3\xA9"), QStringList { QStringLiteral("caf\u00e9") });
    EXPECT_EQ(decodeTextLines("plain ASCII"), QStringList { "plain ASCII" });
}

// Whether bytes without a mark are UTF-8 is known only at their end: one byte that is not, however late,
// makes every line of the file 8-bit text.
TEST(KeywordListEncodings, TheLastPieceCanMakeTheWholeFileEightBit)
{
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    QByteArray bytes;
    for (int i = 0; i < 50000; ++i)
        bytes += "caf\xC3\xA9\r\n";
    const QStringList utf8Read = readInPieces(bytes, 4096);
    EXPECT_EQ(utf8Read.size(), 50000);
    EXPECT_EQ(utf8Read.first(), QStringLiteral("caf\u00e9"));

    bytes += "na\xEFve";
    const QStringList lines = readInPieces(bytes, 4096);
    ASSERT_EQ(lines.size(), 50001);
    EXPECT_EQ(lines.first(), QStringLiteral("caf\u00c3\u00a9"));
    EXPECT_EQ(lines.last(), QStringLiteral("na\u00efve"));
}

// Lines of every length, one longer than the stretch between marks, found alike going through them in order
// and straight from their number.
TEST(TextLines, AnyLineIsFoundAsInOrder)
{
    QStringList expected;
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) {
        const QString line = i == 500 ? QString(200000, u'L') : QString(i % 97, QChar(u'a' + i % 26));
        expected.append(line);
        bytes += line.toUtf8() + (i % 3 ? "\n" : "\r\n");
    }
    TextLinesReader reader;
    reader.add(bytes);
    const TextLines lines = reader.finish();
    ASSERT_EQ(allLines(lines), expected);
    for (int i = 999; i >= 0; --i)
        ASSERT_EQ(lines.line(i), expected.at(i)) << i;
    EXPECT_EQ(lines.span(500).size(), 200000);
}

struct StartCase {
    const char* name;
    QByteArray bytes; // a file of one line
    qsizetype length;
    QString start;
    bool more;
};

class LineStart : public testing::TestWithParam<StartCase> { };

TEST_P(LineStart, IsCutWithoutHalvingACharacter)
{
    TextLinesReader reader;
    reader.add(GetParam().bytes);
    const TextLines lines = reader.finish();
    bool more = !GetParam().more;
    EXPECT_EQ(lines.textStart(lines.span(0), GetParam().length, more), GetParam().start);
    EXPECT_EQ(more, GetParam().more);
}

INSTANTIATE_TEST_SUITE_P(Table, LineStart,
    testing::Values(StartCase { "Shorter", "hedge", 6, "hedge", false },
        StartCase { "AsLong", "hedge", 5, "hedge", false }, StartCase { "Longer", "hedges", 5, "hedge", true },
        StartCase { "EmojiAcrossTheCut", "ab\xF0\x9F\x98\x80", 3, "ab", true },
        StartCase { "EmojiBeforeTheCut", "ab\xF0\x9F\x98\x80", 4, QStringLiteral("ab\U0001F600"), false },
        StartCase { "ThreeByteCharacters", QString(400, u'\u65e5').toUtf8(), 250, QString(250, u'\u65e5'), true },
        StartCase { "MarkAtTheLineStart",
            "\xEF\xBB\xBF\xEF\xBB\xBF"
            "bbbb",
            2, "bb", true },
        StartCase { "Utf16", "\xFF\xFE" + QByteArray("x\0y\0z\0", 6), 2, "xy", true },
        StartCase { "EightBit", "caf\xE9s", 4, QStringLiteral("caf\u00e9"), true }),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

struct CutCase {
    const char* name;
    QString text;
    qsizetype length;
    QString kept;
};

class TextCut : public testing::TestWithParam<CutCase> { };

TEST_P(TextCut, KeepsAtMostTheLengthAndNeverHalfAPair)
{
    EXPECT_EQ(leftWhole(GetParam().text, GetParam().length), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Table, TextCut,
    testing::Values(CutCase { "Shorter", "hedge", 6, "hedge" }, CutCase { "AsLong", "hedge", 5, "hedge" },
        CutCase { "Longer", "hedges", 5, "hedge" }, CutCase { "Nothing", "hedge", 0, "" },
        CutCase { "PairAcrossTheCut", QStringLiteral("ab\U0001F600c"), 3, "ab" },
        CutCase { "PairBeforeTheCut", QStringLiteral("ab\U0001F600c"), 4, QStringLiteral("ab\U0001F600") },
        CutCase { "PairFirst", QStringLiteral("\U0001F600"), 1, "" },
        CutCase { "LoneSecondHalfKept", u'a' + QString(QChar(0xDE00)) + u'b', 2, u'a' + QString(QChar(0xDE00)) }),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(TextLines, LineIsWrittenInTheSystemEncodingWithCrLfAndNoBom)
{
    EXPECT_EQ(encodeTextLine(QStringLiteral("http://www.kwpages.test")), QByteArray("http://www.kwpages.test\r\n"));
#ifdef Q_OS_WIN
    SKIP_UNLESS_WESTERN_CODE_PAGE();
    EXPECT_EQ(encodeTextLine(QStringLiteral("caf\u00e9")), QByteArray("caf\xE9\r\n"));
#else
    EXPECT_EQ(encodeTextLine(QStringLiteral("caf\u00e9")), QByteArray("caf\xC3\xA9\r\n"));
#endif
}

// Where the 8-bit code page cannot hold the line, it is written as UTF-8, which the list reader takes back.
TEST(TextLines, ALineIsReadBackAsItWasWritten)
{
    const QString line = QStringLiteral("caf\u00e9 \u65e5\u672c \U0001F600");
    EXPECT_EQ(decodeTextLines(encodeTextLine(line)), QStringList { line });
}

} // namespace
