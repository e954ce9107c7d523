// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>

#include <utility>

// The program's rules for keyword lists and page names, written the plain way, as oracles for the
// property test and the fuzz targets.

// The whole file decoded at once: a mark says UTF-8 or UTF-16; without one, valid UTF-8 is UTF-8 and anything
// else the 8-bit code page. Then every CR LF, then every lone CR, becomes LF; a final break adds nothing, and
// each line loses one byte-order mark at its start.
inline QStringList referenceKeywordLines(QByteArray bytes)
{
    constexpr auto keepMarks = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    // An odd last byte of UTF-16 is no character, but not nothing either: a replacement character, even alone.
    const auto utf16 = [keepMarks](QStringConverter::Encoding encoding, QByteArrayView units) {
        QString text = QStringDecoder(encoding, keepMarks)(units.first(units.size() / 2 * 2));
        if (units.size() % 2)
            text += QChar::ReplacementCharacter;
        return text;
    };
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = utf16(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = utf16(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QStringDecoder(QStringConverter::Utf8, keepMarks)(bytes.sliced(3));
    else if (QByteArrayView(bytes).isValidUtf8())
        text = QStringDecoder(QStringConverter::Utf8, keepMarks)(bytes);
    else
#ifdef Q_OS_WIN
        // Qt's Windows decoder drops a NUL that ends its input: a last byte of its own keeps it.
        text = QString::fromLocal8Bit(bytes + 'x').chopped(1);
#else
        // ICU's Windows-1252 takes the five bytes it leaves unassigned for Latin-1's U+0081, U+008D ...
        text = QStringDecoder("windows-1252")(bytes);
#endif
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    for (QString& line : lines)
        if (line.startsWith(QChar::ByteOrderMark))
            line.remove(0, 1);
    return lines;
}

inline bool referenceRefusedCharacter(char16_t u)
{
    return u < 0x20 || u == 0x7F || QStringView(u"/\\<>:\"|?*").contains(QChar(u));
}

// Signs that do not show or that turn the text's direction (and the control characters from U+0080 on), which no
// page name holds; the joiners U+200C and U+200D are kept.
inline bool referenceInvisibleSign(char32_t c)
{
    const std::pair<char32_t, char32_t> ranges[]
        = { { 0x80, 0x9F }, { 0xAD, 0xAD }, { 0x61C, 0x61C }, { 0x200B, 0x200B }, { 0x200E, 0x200F },
              { 0x2028, 0x202E }, { 0x2060, 0x2060 }, { 0x2066, 0x2069 }, { 0xFEFF, 0xFEFF } };
    for (const auto& [first, last] : ranges)
        if (c >= first && c <= last)
            return true;
    return false;
}

// Windows compares device names in ASCII letters only, and takes the part before the first dot, without
// the blanks that end it, for the device.
inline bool referenceDeviceName(const QString& stem)
{
    QString upper = stem.section(u'.', 0, 0);
    while (upper.endsWith(u' '))
        upper.chop(1);
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL")
        return true;
    static const QRegularExpression port(QStringLiteral("^(COM|LPT)[0-9\u00b9\u00b2\u00b3]$"));
    return port.match(upper).hasMatch();
}

// Refused by some system or leading out of the folder. Names hold at most 255 bytes on Linux (and under Wine,
// which keeps them in UTF-8 there) and 255 UTF-16 units on Windows.
inline bool referenceStemRefused(const QString& stem)
{
    const QString name = stem + QStringLiteral(".html");
    if (name.toUtf8().size() > 255 || name.size() > 255)
        return true;
    for (const QChar c : stem)
        if (referenceRefusedCharacter(c.unicode()) || referenceInvisibleSign(c.unicode()))
            return true;
    for (qsizetype i = 0; i < stem.size(); ++i) { // half of a pair of UTF-16 units, which no name holds
        if (stem.at(i).isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate())
            ++i;
        else if (stem.at(i).isSurrogate())
            return true;
    }
    return referenceDeviceName(stem);
}

// A page's bytes: its text in ASCII, on every system, where a character beyond it stands as a decimal HTML
// character reference.
inline QByteArray referencePageBytes(const QString& text)
{
    QByteArray bytes;
    for (const char32_t c : text.toUcs4())
        bytes += c < 0x80 ? QByteArray(1, char(c)) : "&#" + QByteArray::number(c) + ';';
    return bytes;
}
