// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regular_file.h"

#include "platform/system_error_windows.h"

#include <QDir>

#include <algorithm>
#include <vector>

#include <windows.h>

namespace {

// Opens a path for reading on Windows, accepts only regular disk files, and reads them through a
// HANDLE kept in handle_ as an integer, with -1 for none. Opening by folder handle first turns
// that handle back into a path, then takes the ordinary way through open. A successful open
// records the file's identity, size and write time in opened_; stateNow takes the same snapshot
// from the live handle, so the two can be compared.
HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

RegularFile::State stateOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    // The high half is widened before the shift, as shifting a 32-bit DWORD by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    const auto joined = [](DWORD high, DWORD low) { return (quint64(high) << 32) | low; };
    return { info.dwVolumeSerialNumber, joined(info.nFileIndexHigh, info.nFileIndexLow),
        qint64(joined(info.nFileSizeHigh, info.nFileSizeLow)),
        qint64(joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)), 0 };
}

// The path of a folder held open, as the system names it now, without the "\\?\" it puts first.
QString heldFolderPath(HANDLE folder)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        // The length leaves out the final null when the path fits but counts it when the buffer is
        // too small, so only a length below the size is a success. A path of 300 characters first
        // returns 301, the buffer grows to 302, and the second call returns 300.
        const DWORD length = GetFinalPathNameByHandleW(folder, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return {};
        if (length < path.size()) {
            const QString named = QString::fromWCharArray(path.data(), int(length));
            // The UNC form is tested first because it also starts with the shorter prefix:
            // "\\?\UNC\server\share" becomes "\\server\share", while "\\?\C:\dir" becomes
            // "C:\dir".
            if (named.startsWith(QStringLiteral("\\\\?\\UNC\\")))
                return QStringLiteral("\\\\") + named.sliced(8);
            return named.startsWith(QStringLiteral("\\\\?\\")) ? named.sliced(4) : named;
        }
        path.resize(length + 1);
    }
}

} // namespace

RegularFile::~RegularFile()
{
    if (handle_ != -1)
        CloseHandle(handleOf(handle_));
}

bool RegularFile::open(const QString& path, ReadOutcome& outcome)
{
    // Backup semantics open a folder too, so that it is told apart from a file that cannot be opened.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
        GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read before pathKind, whose own system calls may replace the last error.
        const DWORD code = GetLastError();
        const bool nothingThere = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        return refused(pathKind(path), nothingThere, systemError(code), outcome);
    }
    // Stored before the checks below, so that the destructor closes the handle of a refused file
    // too.
    handle_ = reinterpret_cast<qintptr>(handle);
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info {};
    // Pipes and devices skip this query and are refused by type below.
    if (type == FILE_TYPE_DISK && !GetFileInformationByHandle(handle, &info))
        return refused(PathKind::File, false, systemError(GetLastError()), outcome);
    if (type != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const PathKind kind = type == FILE_TYPE_PIPE ? PathKind::Pipe
            : type == FILE_TYPE_DISK                 ? PathKind::Folder
                                                     : PathKind::Device;
        return refused(kind, false, {}, outcome);
    }
    opened_ = stateOf(info);
    return true;
}

bool RegularFile::openIn(qintptr folder, const QString& name, ReadOutcome& outcome)
{
    // The folder is held without FILE_SHARE_DELETE: its path leads to it for as long as it is held.
    const QString folderPath = heldFolderPath(handleOf(folder));
    if (folderPath.isEmpty())
        return refused(PathKind::File, false, systemError(GetLastError()), outcome);
    return open(folderPath + u'\\' + name, outcome);
}

std::optional<RegularFile::State> RegularFile::stateNow() const
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(handleOf(handle_), &info))
        return std::nullopt;
    return stateOf(info);
}

qint64 RegularFile::read(char* into, qint64 max, QString& error)
{
    DWORD got = 0;
    // ReadFile counts in a DWORD, so one call asks for at most 1 GiB and may return less than max;
    // 0 means the end of the file.
    if (!ReadFile(handleOf(handle_), into, DWORD(std::min<qint64>(max, 1 << 30)), &got, nullptr)) {
        error = systemError(GetLastError());
        return -1;
    }
    return got;
}
