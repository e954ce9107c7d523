// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_generation/page_name.h"

namespace {

bool equalsAsciiUpper(QStringView text, QStringView upper)
{
    if (text.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        if (c != upper.at(i).unicode())
            return false;
    }
    return true;
}

bool isPortNumber(QChar c)
{
    // Windows takes the superscript digits of its code pages as port numbers too.
    return (c >= u'0' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

} // namespace

bool isReservedDeviceName(QStringView stem)
{
    // Windows names the device by the part before the first dot, without the blanks that end it: "nul.txt",
    // "con.foo" and "CON " are the devices NUL and CON. A page name always has an extension, ".html".
    QStringView base = stem.first(stem.contains(u'.') ? stem.indexOf(u'.') : stem.size());
    while (base.endsWith(u' '))
        base.chop(1);
    if (base.size() == 3) {
        for (const char16_t* name : { u"CON", u"PRN", u"AUX", u"NUL" })
            if (equalsAsciiUpper(base, QStringView(name)))
                return true;
        return false;
    }
    if (base.size() == 4 && isPortNumber(base.at(3))) {
        const QStringView prefix = base.first(3);
        return equalsAsciiUpper(prefix, u"COM") || equalsAsciiUpper(prefix, u"LPT");
    }
    return false;
}

bool isRefusedSign(char32_t sign)
{
    if (sign < 0x20 || (sign >= 0x7F && sign <= 0x9F))
        return true;
    switch (sign) {
    case 0x00AD:
    case 0x061C:
    case 0x200B:
    case 0x200E:
    case 0x200F:
    case 0x2028:
    case 0x2029:
    case 0x2060:
    case 0xFEFF:
        return true;
    default:
        return (sign >= 0x202A && sign <= 0x202E) || (sign >= 0x2066 && sign <= 0x2069);
    }
}

bool fitsInAFileName(QStringView stem)
{
    // 255 is the longest name on NTFS (in UTF-16 units) and on Linux file systems (in bytes, as UTF-8, which
    // Wine uses too). The UTF-16 length comes first: it is known at once, and bounds the UTF-8 one.
    constexpr qsizetype longestName = 255;
    const qsizetype limit = longestName - pageExtension.size();
    return stem.size() <= limit && stem.toUtf8().size() <= limit;
}

StemProblem pageStemProblem(QStringView stem)
{
    using Kind = StemProblem::Kind;
    if (!fitsInAFileName(stem))
        return { Kind::TooLong };
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const QChar c = stem.at(i);
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\')
            return { Kind::PathSeparator, c };
        if (isRefusedSign(u))
            return { u < 0x20 || u == 0x7F ? Kind::ControlCharacter : Kind::InvisibleSign, c };
        if (StemProblem::refusedCharacters.contains(c))
            return { Kind::RefusedCharacter, c };
        if (c.isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return { Kind::BrokenCharacter };
    }
    if (isReservedDeviceName(stem))
        return { Kind::ReservedDeviceName };
    return {};
}
