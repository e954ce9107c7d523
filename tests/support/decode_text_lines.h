// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/text_lines.h"

#include <QByteArrayView>
#include <QStringList>

// Every line, in order.
inline QStringList allLines(const TextLines& lines)
{
    QStringList all;
    all.reserve(lines.size());
    TextLines::Span line;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        line = i == 0 ? lines.span(0) : lines.next(line);
        all.append(lines.text(line));
    }
    return all;
}

// The lines of a whole file at once.
inline QStringList decodeTextLines(QByteArrayView bytes)
{
    TextLinesReader reader(bytes.size());
    reader.add(bytes);
    return allLines(reader.finish());
}
