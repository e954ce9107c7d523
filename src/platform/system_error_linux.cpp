// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_error.h"

#include "platform/path_kind_linux.h"

#include <cerrno>
#include <utility>

// Works back from an error's text to its kind, by wording each known code again and comparing; a
// text that matches none is Other.
SystemErrorKind systemErrorKind(const QString& systemError)
{
    // The file calls word their errors with qt_error_string, so each of these codes has its one text.
    using Kind = SystemErrorKind;
    static const std::pair<int, Kind> kinds[] {
        { ENOSPC, Kind::DiskFull },
        { EDQUOT, Kind::QuotaExceeded },
        { EFBIG, Kind::FileTooLarge },
        { EACCES, Kind::AccessDenied },
        { EPERM, Kind::AccessDenied },
        { EROFS, Kind::ReadOnlyDisk },
        { EMFILE, Kind::TooManyOpenFiles },
        { ENFILE, Kind::TooManyOpenFiles },
        { ELOOP, Kind::LinkChain },
        { EIO, Kind::DiskFault },
    };
    for (const auto& [code, kind] : kinds)
        if (systemError == qt_error_string(code))
            return kind;
    // Which codes mean a lost connection is left to meansLostConnection, so the codes 1 to 255 are
    // tried in turn. The table goes first, so its kind wins for a text found in both.
    for (int code = 1; code < 256; ++code)
        if (meansLostConnection(code) && systemError == qt_error_string(code))
            return Kind::LostConnection;
    return Kind::Other;
}
