#include "platform/regular_file.h"

#include "platform/path_kind.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Opening failed: a socket, for one, cannot be opened at all. Anything but a file there is named for what it
// is; otherwise error keeps the system's reason.
RegularFile::Opened failedToOpen(const QString& path, QString& error)
{
    const PathKind kind = pathKind(path);
    if (kind == PathKind::File || kind == PathKind::Missing || kind == PathKind::LinkToNothing)
        return RegularFile::Opened::Failed;
    error = pathKindText(kind);
    return RegularFile::Opened::NotAFile;
}

} // namespace

#ifdef Q_OS_WIN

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
        return failedToOpen(path, error);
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

#else

RegularFile::~RegularFile()
{
    if (handle_ != -1)
        ::close(int(handle_));
}

RegularFile::Opened RegularFile::open(const QString& path, QString& error)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, which may never come. Whether it is a file
    // is asked of what was opened, not of the path again, which may lead elsewhere by then.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = qt_error_string(errno);
        return failedToOpen(path, error);
    }
    handle_ = descriptor;
    struct stat info { };
    if (::fstat(descriptor, &info) != 0) {
        error = qt_error_string(errno);
        return Opened::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = pathKindText(pathKindOfMode(info.st_mode));
        return Opened::NotAFile;
    }
    size_ = info.st_size;
    return Opened::File;
}

qint64 RegularFile::read(char* into, qint64 max, QString& error)
{
    for (;;) {
        const ssize_t got = ::read(int(handle_), into, size_t(max));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = qt_error_string(errno);
            return -1;
        }
    }
}

#endif
