// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/text_lines.h"

#include <QByteArrayView>
#include <QStringList>

// The lines of a whole file at once.
inline QStringList decodeTextLines(QByteArrayView bytes)
{
    TextLinesReader reader(bytes.size());
    reader.add(bytes);
    return reader.finish().toStringList();
}
