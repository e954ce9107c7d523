#include "platform/eight_bit_text.h"

QString eightBitToText(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

std::optional<QByteArray> textToSystemEightBit(QStringView text)
{
    return text.toUtf8(); // UTF-8 holds every character
}

std::optional<QByteArray> textToPageBytes(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    return text.toLatin1();
}
