// SPDX-License-Identifier: GPL-3.0-or-later
// The help names exactly the signs that do not show which a keyword must not hold, by their codes, as the
// closing message names them.
#include "page_generation/page_name.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <set>

namespace {

QString helpText()
{
    QFile file(QStringLiteral(KWPAGES_HELP_PAGE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).simplified();
}

// Every code that "U+0000 to U+001F" and "U+00AD" in the text stand for.
std::set<char32_t> codesNamed(const QString& text)
{
    std::set<char32_t> codes;
    static const QRegularExpression code(QStringLiteral("U\\+([0-9A-F]{4,6})(?: to U\\+([0-9A-F]{4,6}))?"));
    for (const QRegularExpressionMatch& match : code.globalMatch(text)) {
        const char32_t first = match.captured(1).toUInt(nullptr, 16);
        const char32_t last = match.hasCaptured(2) ? match.captured(2).toUInt(nullptr, 16) : first;
        for (char32_t c = first; c <= last; ++c)
            codes.insert(c);
    }
    return codes;
}

TEST(HelpSigns, NamesExactlyTheSignsThatNoNameHolds)
{
    const QString help = helpText();
    ASSERT_FALSE(help.isEmpty()) << "cannot read " << KWPAGES_HELP_PAGE;
    const QRegularExpressionMatch refused
        = QRegularExpression(QStringLiteral("those with a sign that does not show:(.*?); the names Windows keeps"))
              .match(help);
    ASSERT_TRUE(refused.hasMatch()) << "the help does not list the signs that do not show";
    std::set<char32_t> expected;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        if (isRefusedSign(c))
            expected.insert(c);
    EXPECT_EQ(codesNamed(refused.captured(1)), expected);

    const QRegularExpressionMatch kept
        = QRegularExpression(QStringLiteral("The two joiners (U\\+200C and U\\+200D)[^.]* are kept\\.")).match(help);
    ASSERT_TRUE(kept.hasMatch()) << "the help does not say that the joiners are kept";
    for (const char32_t c : codesNamed(kept.captured(1)))
        EXPECT_FALSE(isRefusedSign(c)) << std::hex << quint32(c);
}

} // namespace
