#include "platform/regular_file.h"

#include "platform/folder_calls_linux.h"
#include "platform/path_kind_linux.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFile::State stateOf(const struct stat& info)
{
    return { info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec };
}


} // namespace

FolderCalls& RegularFile::calls() const
{
    static FolderCalls madeHere;
    return calls_ ? *calls_ : madeHere;
}

RegularFile::~RegularFile()
{
    if (handle_ != -1)
        calls().close(int(handle_));
}

RegularFile::Opened RegularFile::open(const QString& path, QString& error)
{
    return openIn(AT_FDCWD, path, error);
}

RegularFile::Opened RegularFile::openIn(qintptr folder, const QString& name, QString& error)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, which may never come. Whether it is a file
    // is asked of what was opened, not of the path again, which may lead elsewhere by then.
    const QByteArray encoded = QFile::encodeName(name);
    const int descriptor = calls().openat(int(folder), encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = qt_error_string(errno);
        return refusedOrFailed(pathKindIn(int(folder), encoded), error);
    }
    handle_ = descriptor;
    struct stat info { };
    if (calls().fstat(descriptor, &info) != 0) {
        error = qt_error_string(errno);
        return Opened::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = pathKindText(pathKindOfMode(info.st_mode));
        return Opened::NotAFile;
    }
    opened_ = stateOf(info);
    return Opened::File;
}

std::optional<RegularFile::State> RegularFile::stateNow() const
{
    struct stat info { };
    if (calls().fstat(int(handle_), &info) != 0)
        return std::nullopt;
    return stateOf(info);
}

qint64 RegularFile::read(char* into, qint64 max, QString& error)
{
    for (;;) {
        const ssize_t got = calls().read(int(handle_), into, size_t(max));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = qt_error_string(errno);
            return -1;
        }
    }
}
