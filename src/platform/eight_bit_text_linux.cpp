// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/eight_bit_text.h"

QString eightBitToText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

std::optional<QByteArray> textToSystemEightBit(QStringView text)
{
    return text.toUtf8(); // UTF-8 holds every character
}
