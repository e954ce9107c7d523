// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a system error is about, for the few that call for advice of their own; Other for the rest.
enum class SystemErrorKind {
    Other,
    DiskFull,
    QuotaExceeded, // the disk space the user may take is used up
    FileTooLarge, // a limit on the size of a file the process may write
    AccessDenied,
    ReadOnlyDisk,
    TooManyOpenFiles,
    LinkChain, // a chain of links that loops or is too long
    DiskFault, // the disk, or the server behind it, reported an input or output fault
    LostConnection, // the connection to the file system's server was lost
};

// The kind of a system error as this system's file calls word it (on Linux "No space left on device" is DiskFull).
SystemErrorKind systemErrorKind(const QString& systemError);
