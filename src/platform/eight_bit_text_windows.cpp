// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/eight_bit_text.h"

#include <algorithm>

#include <windows.h>

// The ANSI code page, called directly: Qt's own decoder drops a NUL that ends its input.
QString eightBitToText(QByteArrayView bytes)
{
    QString text;
    // In pieces that an int can count; a piece never ends inside a double-byte character.
    constexpr qsizetype pieceSize = 1 << 28;
    while (!bytes.isEmpty()) {
        qsizetype size = std::min(bytes.size(), pieceSize);
        if (size < bytes.size()) {
            qsizetype lead = 0; // the lead bytes just before the cut, each of which may start a character
            while (lead < size && IsDBCSLeadByte(BYTE(bytes[size - 1 - lead])))
                ++lead;
            size -= lead % 2;
        }
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(size), nullptr, 0);
        const qsizetype start = text.size();
        text.resize(start + length);
        MultiByteToWideChar(
            CP_ACP, 0, bytes.data(), int(size), reinterpret_cast<wchar_t*>(text.data() + start), length);
        bytes = bytes.sliced(size);
    }
    return text;
}

std::optional<QByteArray> textToSystemEightBit(QStringView text)
{
    if (GetACP() == CP_UTF8) // a Windows set to use UTF-8 for its 8-bit text holds every character
        return text.toUtf8();
    if (text.isEmpty())
        return QByteArray();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = int(text.size());
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr, nullptr);
    // A converter may drop a character, such as a stray byte-order mark, without calling it lost.
    if (eightBitToText(bytes) != text)
        return std::nullopt;
    return bytes;
}
