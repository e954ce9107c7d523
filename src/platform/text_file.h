#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Text files are 8-bit text in the system's encoding (UTF-8 on Linux, the ANSI code page on Windows),
// CR LF line breaks, no byte-order mark.

QString fromSystemEncoding(QByteArrayView bytes);
QByteArray toSystemEncoding(const QString& text);

// Splits text into lines: CR LF, a lone LF and a lone CR each end a line; a last line without a break is a
// line; a final break adds no empty line. A UTF-8 byte-order mark at the very start is dropped.
QStringList decodeTextLines(QByteArrayView bytes);

// The text in the system's encoding followed by CR LF.
QByteArray encodeTextLine(const QString& text);
