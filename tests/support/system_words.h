// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cerrno>

#ifdef Q_OS_WIN
#include "platform/system_error_windows.h"
#endif

// The system's words for an error, as its file calls give them: for errno's code on Linux, for the Windows one
// on Windows.
inline QString systemWords([[maybe_unused]] int linuxCode, [[maybe_unused]] int windowsCode)
{
#ifdef Q_OS_WIN
    return systemError(DWORD(windowsCode));
#else
    return qt_error_string(linuxCode);
#endif
}

// The words for the errors the tests meet, as this system's file calls give them.
namespace systemText {
inline const QString diskFull = systemWords(ENOSPC, 112); // ERROR_DISK_FULL
inline const QString accessDenied = systemWords(EACCES, 5); // ERROR_ACCESS_DENIED
inline const QString tooManyOpenFiles = systemWords(EMFILE, 4); // ERROR_TOO_MANY_OPEN_FILES
inline const QString diskFault = systemWords(EIO, 23); // ERROR_CRC
inline const QString linkChain = systemWords(ELOOP, 1921); // ERROR_CANT_RESOLVE_FILENAME
inline const QString readOnlyDisk = systemWords(EROFS, 19); // ERROR_WRITE_PROTECT
} // namespace systemText
