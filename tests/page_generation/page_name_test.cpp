// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/page_name.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Checks which stems, the part of a page's file name before ".html", are accepted. Each table case
// goes through pageStemProblem, whose isNone() must equal the case's flag, and the length limit is
// checked through fitsInAFileName at both sides of its edge. Table stems are read up to their
// first NUL, so a NUL inside a stem has a test of its own.
struct StemCase {
    const char16_t* stem;
    bool valid;
};

// gtest picks this overload by the argument's type, so a failing case is reported by its stem and
// not as the struct's raw bytes.
void PrintTo(const StemCase& c, std::ostream* os)
{
    PrintTo(QString::fromUtf16(c.stem), os);
}

class PageStem : public testing::TestWithParam<StemCase> { };

TEST_P(PageStem, IsRefusedOnlyWhenItWouldLeaveTheFolderOrWindowsRefusesIt)
{
    const QString stem = QString::fromUtf16(GetParam().stem);
    EXPECT_EQ(pageStemProblem(stem).isNone(), GetParam().valid) << stem.toStdString();
}

// Near misses stand among the refusals. A device name counts when it is all that precedes the
// first dot, blanks after it ignored: "CON  .txt" and "nul.tar.gz" fail, "CONSOLE.txt" and " CON"
// pass. ".." passes because its page is the file "...html".
INSTANTIATE_TEST_SUITE_P(Table, PageStem,
    testing::Values(StemCase { u"", true }, StemCase { u"garden shears", true }, StemCase { u"..", true },
        StemCase { u".hidden", true }, StemCase { u"caf\u00e9", true }, StemCase { u"\u65e5\u672c", true },
        StemCase { u"CONSOLE", true }, StemCase { u"CONSOLE.txt", true }, StemCase { u" CON", true },
        StemCase { u".CON", true }, StemCase { u"COM", true }, StemCase { u"COM10", true }, StemCase { u"LPT10", true },
        StemCase { u"COM\u2074", true }, StemCase { u"COMx.txt", true }, StemCase { u"a/b", false },
        StemCase { u"../../x", false }, StemCase { u"/etc/passwd", false }, StemCase { u"a\\b", false },
        StemCase { u"C:", false }, StemCase { u"http://www.kwpages.test", false }, StemCase { u"a<b", false },
        StemCase { u"a>b", false }, StemCase { u"say \"hi\"", false }, StemCase { u"a|b", false },
        StemCase { u"why?", false }, StemCase { u"*", false }, StemCase { u"tab\there", false },
        StemCase { u"nul\0x", false }, StemCase { u"del\x7f", false }, StemCase { u"CON", false },
        StemCase { u"con", false }, StemCase { u"Prn", false }, StemCase { u"aux", false }, StemCase { u"NUL", false },
        StemCase { u"COM1", false }, StemCase { u"com9", false }, StemCase { u"LPT1", false },
        StemCase { u"lpt9", false }, StemCase { u"COM0", false }, StemCase { u"lpt0", false },
        StemCase { u"COM\u00b9", false }, StemCase { u"com\u00b2", false }, StemCase { u"LPT\u00b3", false },
        StemCase { u"NUL.txt", false }, StemCase { u"con.foo", false }, StemCase { u"nul.tar.gz", false },
        StemCase { u"CON ", false }, StemCase { u"CON  .txt", false }, StemCase { u"aux.", false },
        StemCase { u"Com1.page", false }, StemCase { u"\U0001F600 pair", true }, StemCase { u"lone \xD800", false },
        StemCase { u"\xDC00 low first", false }, StemCase { u"reversed \xDC00\xD800", false }));

// Signs that a file system takes but that do not show or turn the text's direction: a name that holds one looks
// like another name, or reads backwards. Each is refused, and named by its code.
class InvisibleSign : public testing::TestWithParam<char16_t> { };

TEST_P(InvisibleSign, IsRefusedAndNamed)
{
    const QString stem = QStringLiteral("a") + QChar(GetParam()) + QStringLiteral("b");
    const StemProblem problem = pageStemProblem(stem);
    EXPECT_EQ(problem.kind, StemProblem::Kind::InvisibleSign);
    EXPECT_EQ(problem.character, QChar(GetParam()));
    EXPECT_TRUE(isRefusedSign(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signs, InvisibleSign,
    testing::Values(u'\u0080', u'\u0085', u'\u009F', u'\u00AD', u'\u061C', u'\u200B', u'\u200E', u'\u200F', u'\u202A',
        u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2028', u'\u2029', u'\u2060', u'\u2066', u'\u2067', u'\u2068',
        u'\u2069', u'\uFEFF'),
    [](const testing::TestParamInfo<char16_t>& info) { return std::to_string(info.param); });

// The joiners that Persian and Indic words and emoji sequences need, and the neighbours of the refused signs.
class VisibleOrNeededSign : public testing::TestWithParam<char16_t> { };

TEST_P(VisibleOrNeededSign, IsKept)
{
    const QString stem = QStringLiteral("a") + QChar(GetParam()) + QStringLiteral("b");
    EXPECT_TRUE(pageStemProblem(stem).isNone());
    EXPECT_FALSE(isRefusedSign(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signs, VisibleOrNeededSign,
    testing::Values(u'~', u'\u00A0', u'\u00A1', u'\u00AC', u'\u00AE', u'\u061B', u'\u061D', u'\u200A', u'\u200C',
        u'\u200D', u'\u2010', u'\u2027', u'\u202F', u'\u205F', u'\u2061', u'\u2065', u'\u206A', u'\uFEFE', u'\uFF01'),
    [](const testing::TestParamInfo<char16_t>& info) { return std::to_string(info.param); });

TEST(PageStem, KeepsTheJoinersOfPersianWordsAndEmoji)
{
    EXPECT_TRUE(pageStemProblem(u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645").isNone()) << "a Persian word";
    EXPECT_TRUE(pageStemProblem(u"\u0915\u094D\u200D\u0937").isNone()) << "a Devanagari conjunct";
    EXPECT_TRUE(pageStemProblem(u"\U0001F468\u200D\U0001F469\u200D\U0001F467").isNone()) << "a family emoji";
}

TEST(PageStem, ANameHoldsAtMost255UnitsAndBytes)
{
    // stem + ".html": 255 UTF-16 units on Windows, 255 bytes (as UTF-8) on Linux and under Wine.
    EXPECT_TRUE(fitsInAFileName(QString(250, u'a')));
    EXPECT_FALSE(fitsInAFileName(QString(251, u'a')));
    EXPECT_TRUE(fitsInAFileName(QString(125, QChar(0xE9)))); // 250 bytes
    EXPECT_FALSE(fitsInAFileName(QString(126, QChar(0xE9))));
    EXPECT_TRUE(fitsInAFileName(QString(83, QChar(0x65E5)))); // 249 bytes
    // 84 characters of three bytes take 252 bytes, 257 with ".html": too long, though the name has
    // only 89 UTF-16 units.
    EXPECT_FALSE(fitsInAFileName(QString(84, QChar(0x65E5))));
    EXPECT_EQ(pageStemProblem(QString(200000000, u'a')).kind, StemProblem::Kind::TooLong);
}

TEST(PageStem, NulInsideTheStemIsSeen)
{
    // The length is given because a read up to the NUL would see only "a", a valid stem.
    EXPECT_FALSE(pageStemProblem(QStringView(u"a\0b", 3)).isNone());
}

} // namespace
