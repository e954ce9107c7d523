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
