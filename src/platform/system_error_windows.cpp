// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_error.h"

#include "platform/system_error_windows.h"

#include <utility>

// Words Windows error codes for use inside a sentence, and finds the kind of an error from such a
// text. Both directions share systemError, so the comparison holds in whatever language the system
// words its messages.
QString systemError(DWORD code)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the call stores a pointer to its own buffer in text, hence the cast of
    // the pointer's address; LocalFree must release it. On failure the length is 0.
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Trimming takes off the line break that ends system messages, which would otherwise hide the
    // full stop from the check below.
    QString message = length ? QString::fromWCharArray(text, length).trimmed() : QString();
    LocalFree(text);
    if (message.endsWith(u'.'))
        message.chop(1); // it stands after "could not be written: "
    return message.isEmpty() ? QStringLiteral("error %1").arg(code) : message;
}

SystemErrorKind systemErrorKind(const QString& text)
{
    // The file calls word their errors with systemError, so each of these codes has its one text.
    using Kind = SystemErrorKind;
    static const std::pair<DWORD, Kind> kinds[] {
        { ERROR_DISK_FULL, Kind::DiskFull },
        { ERROR_HANDLE_DISK_FULL, Kind::DiskFull },
        { 1295, Kind::QuotaExceeded }, // ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack
        { ERROR_FILE_TOO_LARGE, Kind::FileTooLarge },
        { ERROR_ACCESS_DENIED, Kind::AccessDenied },
        { ERROR_WRITE_PROTECT, Kind::ReadOnlyDisk },
        { ERROR_TOO_MANY_OPEN_FILES, Kind::TooManyOpenFiles },
        { ERROR_CANT_RESOLVE_FILENAME, Kind::LinkChain },
        { ERROR_CRC, Kind::DiskFault },
        { ERROR_IO_DEVICE, Kind::DiskFault },
        { ERROR_NETNAME_DELETED, Kind::LostConnection },
        { ERROR_UNEXP_NET_ERR, Kind::LostConnection },
        { ERROR_NETWORK_UNREACHABLE, Kind::LostConnection },
        { ERROR_CONNECTION_ABORTED, Kind::LostConnection },
        { ERROR_SEM_TIMEOUT, Kind::LostConnection },
    };
    // Should two codes share a text, the earlier entry decides.
    for (const auto& [code, kind] : kinds)
        if (text == systemError(code))
            return kind;
    return Kind::Other;
}
