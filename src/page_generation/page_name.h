#pragma once

#include <QString>
#include <QStringView>

// Page files lie directly in the working folder, named by a stem plus ".html". A stem must not lead
// elsewhere or be refused by Windows, so that one list gives the same pages on every system.

inline constexpr QLatin1StringView pageExtension(".html");

// True when stem + ".html" is a name that every file system takes: at most 255 UTF-16 units and 255 bytes.
bool fitsInAFileName(QStringView stem);

// The reason given for a keyword too long for a file name.
QString nameTooLongReason();

// Why the stem cannot name a page file, or an empty string when it can. The empty stem is valid.
QString pageStemProblem(QStringView stem);

// CON, PRN, AUX, NUL, COM0 to COM9 and LPT0 to LPT9 (with the superscripts ¹ ² ³ as well) in any case, alone
// or before an extension or blanks: Windows takes such a file name for a device.
bool isReservedDeviceName(QStringView stem);

QString pageFilePath(const QString& folder, const QString& stem);
