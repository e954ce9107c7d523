// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The system's 8-bit text, as older editors save it and as text files are written. On Windows both ways are
// the ANSI code page; elsewhere 8-bit text is read as Windows-1252, which Western Windows writes, and written as
// UTF-8.

// Bytes in the 8-bit code page, every byte kept: a NUL at the end too.
QString eightBitToText(QByteArrayView bytes);

// The text in the system's 8-bit encoding, or nothing when a character has no place in it. No best fit: "ā"
// must not quietly become "a", and the bytes read back as the text.
std::optional<QByteArray> textToSystemEightBit(QStringView text);
