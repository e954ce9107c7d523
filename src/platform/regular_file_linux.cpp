// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regular_file.h"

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

RegularFile::~RegularFile()
{
    if (handle_ != -1)
        close(int(handle_));
}

bool RegularFile::open(const QString& path, ReadOutcome& outcome)
{
    return openIn(AT_FDCWD, path, outcome);
}

bool RegularFile::openIn(qintptr folder, const QString& name, ReadOutcome& outcome)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, which may never come. Whether it is a file
    // is asked of what was opened, not of the path again, which may lead elsewhere by then.
    const QByteArray encoded = QFile::encodeName(name);
    const int descriptor = openat(int(folder), encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int code = errno;
        return refused(pathKindIn(int(folder), encoded), code == ENOENT, qt_error_string(code), outcome);
    }
    handle_ = descriptor;
    struct stat info { };
    if (fstat(descriptor, &info) != 0)
        return refused(PathKind::File, false, qt_error_string(errno), outcome);
    if (!S_ISREG(info.st_mode))
        return refused(pathKindOfMode(info.st_mode), false, {}, outcome);
    opened_ = stateOf(info);
    return true;
}

std::optional<RegularFile::State> RegularFile::stateNow() const
{
    struct stat info { };
    if (fstat(int(handle_), &info) != 0)
        return std::nullopt;
    return stateOf(info);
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
