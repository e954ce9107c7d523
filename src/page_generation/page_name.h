// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// Page files lie directly in the working folder, named by a stem plus ".html". A stem must not lead
// elsewhere or be refused by Windows, so that one list gives the same pages on every system.

inline constexpr QLatin1StringView pageExtension(".html");

// A line of more code units than this holds more than 255 characters in any encoding, as none spends more than
// four bytes on one: no file name can take it, and it is refused without being decoded.
inline constexpr qsizetype longestLineOfAName = 4 * 255;

// True when stem + ".html" is a name that every file system takes: at most 255 UTF-16 units and 255 bytes.
bool fitsInAFileName(QStringView stem);

// What keeps a stem from naming a page file.
struct StemProblem {
    enum class Kind : quint8 {
        None,
        TooLong,
        PathSeparator,
        ControlCharacter, // U+0000 to U+001F and U+007F, the signs a keyboard makes: a tab, say
        InvisibleSign, // any other sign that isRefusedSign names, told by its code
        RefusedCharacter,
        ReservedDeviceName,
        BrokenCharacter, // half of a UTF-16 pair, which no name holds: it would be written as another character
    };
    // The characters that no file name holds besides separators and control characters.
    static constexpr QStringView refusedCharacters = u"<>:\"|?*";

    Kind kind = Kind::None;
    QChar character = {}; // PathSeparator, RefusedCharacter and InvisibleSign: which one

    bool isNone() const { return kind == Kind::None; }
};

// A sign that no page name holds, though file systems would take it, because it does not show or changes how the
// name reads: the control characters (U+0000 to U+001F, U+007F to U+009F), the marks and overrides of the text's
// direction (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which make a name read backwards, the
// signs of no width (U+200B, U+2060, U+FEFF), the soft hyphen (U+00AD) and the line and paragraph separators
// (U+2028, U+2029). The joiners U+200C and U+200D are not refused: Persian and Indic words and emoji need them.
bool isRefusedSign(char32_t sign);

// Why the stem cannot name a page file; None when it can. The empty stem is valid.
StemProblem pageStemProblem(QStringView stem);

// CON, PRN, AUX, NUL, COM0 to COM9 and LPT0 to LPT9 (with the superscripts ¹ ² ³ as well) in any case, alone
// or before an extension or blanks: Windows takes such a file name for a device.
bool isReservedDeviceName(QStringView stem);
