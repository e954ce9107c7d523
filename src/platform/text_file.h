#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Text files are written as 8-bit text in the system's encoding (UTF-8 on Linux, the ANSI code page on
// Windows), CR LF line breaks, no byte-order mark.
//
// The keyword list is read as the user's editor saved it: UTF-8 with or without a byte-order mark, UTF-16
// with its mark, or else the 8-bit code page of older editors (the ANSI code page on Windows, Latin-1
// elsewhere).

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, EightBit };

// The encoding of a whole file and the length of its byte-order mark. A mark decides; without one, bytes that
// are valid UTF-8 are UTF-8 and anything else is the 8-bit code page.
struct DetectedEncoding {
    TextEncoding encoding;
    qsizetype markLength;
};
DetectedEncoding detectEncoding(QByteArrayView bytes);

// Splits a file into lines: CR LF, a lone LF and a lone CR each end a line; a last line without a break is a
// line; a final break adds no empty line. The file's byte-order mark is dropped, and so is one at the start
// of a later line (lists joined end to end); inside a line it stays.
QStringList decodeTextLines(QByteArrayView bytes);

// The text in the system's 8-bit encoding, for a page: a character that the encoding cannot hold becomes an
// HTML character reference (&#26085;), so that the page still shows it. Text the encoding holds is unchanged.
QByteArray toPageEncoding(const QString& text);

// The text in the system's encoding followed by CR LF.
QByteArray encodeTextLine(const QString& text);
