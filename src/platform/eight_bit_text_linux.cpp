// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/eight_bit_text.h"

namespace {

// Windows-1252 from 0x80 to 0x9F, where Latin-1 has control characters that no one types: the euro sign, the
// curly quotes, the dashes, the ellipsis ... The five bytes it leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// keep Latin-1's meaning: control characters, which page names refuse.
constexpr char16_t windows1252From0x80[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

} // namespace

// Read as Windows-1252, as Notepad saves a list as "ANSI" on a Western Windows; every other byte means what it does
// in Latin-1, one character a byte.
QString eightBitToText(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? windows1252From0x80[b - 0x80] : char16_t(b));
    }
    return text;
}

std::optional<QByteArray> textToSystemEightBit(QStringView text)
{
    return text.toUtf8(); // UTF-8 holds every character
}
