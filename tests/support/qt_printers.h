// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/message_boxes.h"

#include <ostream>

// Readable failure output for Qt values in GoogleTest.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// CR comes out as the two characters \r and LF as \n plus a real line break, so "a\r\nb" shows
// a\r\n with b on the line below.
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << "bytes \"";
    for (char c : b) {
        if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n\n";
        else
            *os << c;
    }
    *os << '"';
}

// A separator follows the last item too: a and b print as ["a", "b", ], an empty list as [].
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    for (const QString& s : list) {
        PrintTo(s, os);
        *os << ", ";
    }
    *os << ']';
}

inline void PrintTo(const Message& message, std::ostream* os)
{
    *os << "icon " << int(message.icon) << ", text ";
    PrintTo(message.text, os);
    *os << ", details ";
    PrintTo(message.details, os);
}
