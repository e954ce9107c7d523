#include "platform/regular_file.h"

#include "platform/path_kind.h"

#include <QDir>

#include <algorithm>

#include <windows.h>

namespace {

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

RegularFile::~RegularFile()
{
    if (handle_ != -1)
        CloseHandle(handleOf(handle_));
}

RegularFile::Opened RegularFile::open(const QString& path, QString& error)
{
    // Backup semantics open a folder too, so that it is told apart from a file that cannot be opened.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
        GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = qt_error_string(-1);
        return refusedOrFailed(path, error);
    }
    handle_ = reinterpret_cast<qintptr>(handle);
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info {};
    if (type == FILE_TYPE_DISK && !GetFileInformationByHandle(handle, &info)) {
        error = qt_error_string(-1);
        return Opened::Failed;
    }
    if (type != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const PathKind kind = type == FILE_TYPE_PIPE ? PathKind::Pipe
            : type == FILE_TYPE_DISK                 ? PathKind::Folder
                                                     : PathKind::Device;
        error = pathKindText(kind);
        return Opened::NotAFile;
    }
    size_ = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return Opened::File;
}

qint64 RegularFile::read(char* into, qint64 max, QString& error)
{
    DWORD got = 0;
    if (!ReadFile(handleOf(handle_), into, DWORD(std::min<qint64>(max, 1 << 30)), &got, nullptr)) {
        error = qt_error_string(-1);
        return -1;
    }
    return got;
}
