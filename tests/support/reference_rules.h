#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The program's rules for keyword lists and page names, written the plain way, as oracles for the
// property test and the fuzz targets.

// Every CR LF, then every lone CR, becomes LF; a leading byte-order mark and a final break add nothing.
inline QStringList referenceKeywordLines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.isEmpty())
        return {};
    bytes.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> pieces = bytes.split('\n');
    if (bytes.endsWith('\n'))
        pieces.removeLast();
    QStringList lines;
    for (const QByteArray& piece : pieces)
        lines.append(QString::fromLocal8Bit(piece));
    return lines;
}

inline bool referenceRefusedCharacter(char16_t u)
{
    return u < 0x20 || u == 0x7F || QStringView(u"/\\<>:\"|?*").contains(QChar(u));
}

// Windows compares device names in ASCII letters only.
inline bool referenceDeviceName(const QString& stem)
{
    QString upper = stem;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL")
        return true;
    return upper.size() == 4 && (upper.startsWith(u"COM") || upper.startsWith(u"LPT")) && upper.at(3) >= u'1'
        && upper.at(3) <= u'9';
}

// Refused by some system or leading out of the folder.
inline bool referenceStemRefused(const QString& stem)
{
    for (const QChar c : stem)
        if (referenceRefusedCharacter(c.unicode()))
            return true;
    return referenceDeviceName(stem);
}
