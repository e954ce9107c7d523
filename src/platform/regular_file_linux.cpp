#include "platform/regular_file.h"

#include "platform/path_kind_linux.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        return refusedOrFailed(path, error);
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
