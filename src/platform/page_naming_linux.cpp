#include "platform/page_naming_linux.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

NamingWays::NamingWays(Naming best)
    : way_(best)
{
    // Without /proc an unnamed file can be named only by a privileged process.
    if (way_ == Naming::UnnamedFile && access("/proc/self/fd", F_OK) != 0)
        way_ = Naming::TemporaryName;
}

namespace {

NewFileResult namingFailed(int code, QString& error)
{
    if (code == EEXIST)
        return NewFileResult::AlreadyExists;
    error = systemError(code);
    return NewFileResult::Failed;
}

bool writeAll(FolderCalls& calls, int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = calls.write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes = bytes.sliced(written);
    }
    return true;
}

// A file without a name (O_TMPFILE): the system removes it when its descriptor closes unnamed, even when the
// program is killed.
class UnnamedFile final : public PendingFile {
public:
    UnnamedFile(int folder, FolderCalls& calls, NamingWays& ways, int fd)
        : folder_(folder)
        , calls_(calls)
        , ways_(ways)
        , fd_(fd)
    {
    }
    ~UnnamedFile() override { calls_.close(fd_); }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        const QByteArray target = QFile::encodeName(fileName);
        if (!ways_.linkThroughProc()) {
            if (calls_.linkat(fd_, "", folder_, target.constData(), AT_EMPTY_PATH) == 0)
                return NewFileResult::Written;
            if (errno != ENOENT)
                return namingFailed(errno, error);
            ways_.onlyLinkThroughProc();
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        if (calls_.linkat(AT_FDCWD, self.constData(), folder_, target.constData(), AT_SYMLINK_FOLLOW) == 0)
            return NewFileResult::Written;
        return namingFailed(errno, error);
    }

private:
    int folder_;
    FolderCalls& calls_;
    NamingWays& ways_;
    int fd_;
};

// Creates the file under its own name, only if the name is free, and writes the bytes into it. A failed write
// takes the file away again.
NewFileResult writeInPlace(FolderCalls& calls, int folder, const QByteArray& name, QByteArrayView bytes,
    NamingWays& ways, QString& error)
{
    const int fd
        = calls.openat(folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return namingFailed(errno, error);
    const bool written = writeAll(calls, fd, bytes);
    const int writeError = errno;
    // Some file systems report a failed write only when the file is closed.
    if (calls.close(fd) == 0 && written) {
        ways.wroteAFileInPlace();
        return NewFileResult::Written;
    }
    error = systemError(written ? errno : writeError);
    calls.unlinkat(folder, name.constData(), 0); // created by this call a moment ago
    return NewFileResult::Failed;
}

// A file under a temporary name, for file systems that cannot hold a file without a name, held open and locked
// until it is named. One left by a killed program is removed at the next start. Its bytes are kept as well, to be
// written again should the file be taken away, or under the name itself where it cannot be named.
class TemporaryFile final : public PendingFile {
public:
    TemporaryFile(PageNaming& folder, int fd, QByteArray temporaryName, QByteArrayView bytes)
        : folder_(folder)
        , fd_(fd)
        , temporaryName_(std::move(temporaryName))
        , bytes_(bytes.toByteArray())
    {
    }
    ~TemporaryFile() override
    {
        if (!named_)
            removeIfStillOurs();
        folder_.calls().close(fd_);
    }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        const QByteArray target = QFile::encodeName(fileName);
        const NewFileResult result = nameOnce(target, error);
        if (!vanished_ || writtenAgain_)
            return result;
        // Another program removed the temporary file: the page is written once more, under a new temporary name.
        writtenAgain_ = true;
        QByteArray newName;
        const int fd = folder_.writeTemporaryFile(bytes_, newName, error);
        if (fd < 0)
            return NewFileResult::Failed;
        folder_.calls().close(fd_);
        fd_ = fd;
        temporaryName_ = std::move(newName);
        vanished_ = false;
        return nameOnce(target, error);
    }

private:
    NewFileResult nameOnce(const QByteArray& target, QString& error)
    {
        const int dir = folder_.fd();
        FolderCalls& calls = folder_.calls();
        NamingWays& ways = folder_.ways();
        if (ways.way() <= Naming::TemporaryName) {
            if (calls.renameat2(dir, temporaryName_.constData(), dir, target.constData(), RENAME_NOREPLACE) == 0) {
                named_ = true;
                return NewFileResult::Written;
            }
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return failed(errno, error);
            ways.fallBackTo(Naming::TemporaryNameLinked);
        }
        if (ways.way() == Naming::TemporaryNameLinked) {
            // A link refuses a taken name as well; the temporary name goes once the page has its own.
            if (calls.linkat(dir, temporaryName_.constData(), dir, target.constData(), 0) == 0) {
                named_ = true;
                calls.unlinkat(dir, temporaryName_.constData(), 0);
                return NewFileResult::Written;
            }
            if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
                return failed(errno, error);
            ways.fallBackTo(Naming::InPlace);
        }
        // The file system can neither rename without replacing nor link: the bytes go under the name itself.
        return writeInPlace(calls, dir, target, bytes_, ways, error);
    }

    NewFileResult failed(int code, QString& error)
    {
        if (code != ENOENT)
            return namingFailed(code, error);
        vanished_ = true;
        error = QStringLiteral("another program removed its temporary file %1 while it was written; run again to "
                               "write it")
                    .arg(QFile::decodeName(temporaryName_));
        return NewFileResult::Failed;
    }

    // A temporary name that another program took away may have been given to another copy's file since.
    void removeIfStillOurs()
    {
        struct stat held { };
        if (folder_.calls().fstat(fd_, &held) == 0 && folder_.stillNamed(temporaryName_, held))
            folder_.calls().unlinkat(folder_.fd(), temporaryName_.constData(), 0);
    }

    PageNaming& folder_;
    int fd_;
    QByteArray temporaryName_;
    QByteArray bytes_;
    bool named_ = false;
    bool vanished_ = false;
    bool writtenAgain_ = false;
};

// The page for file systems that take neither renaming without replacing nor links: its bytes wait until its name
// is known.
class InPlaceFile final : public PendingFile {
public:
    InPlaceFile(int folder, FolderCalls& calls, NamingWays& ways, QByteArrayView bytes)
        : folder_(folder)
        , calls_(calls)
        , ways_(ways)
        , bytes_(bytes.toByteArray())
    {
    }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        return writeInPlace(calls_, folder_, QFile::encodeName(fileName), bytes_, ways_, error);
    }

private:
    int folder_;
    FolderCalls& calls_;
    NamingWays& ways_;
    QByteArray bytes_;
};

} // namespace

Naming chooseNaming(Naming best, const std::function<WayAnswer(Naming)>& tryWay)
{
    bool created = false;
    for (Naming way = best; way < Naming::InPlace; way = Naming(int(way) + 1)) {
        const WayAnswer answer = tryWay(way);
        if (answer.created != 0)
            continue;
        if (answer.named == 0 || answer.named == EEXIST)
            return way;
        created = true;
    }
    return created ? Naming::InPlace : best;
}

WayAnswer PageNaming::tryOnScratch(Naming way)
{
    const QByteArray scratch = QFile::encodeName(temporaryFileName(getpid(), ++temporaryNames_));
    WayAnswer answer;
    if (way == Naming::UnnamedFile) {
        const int fd = calls_.openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0)
            return { errno, 0 };
        QString error;
        if (UnnamedFile(fd_, calls_, ways_, fd).name(QFile::decodeName(scratch), error) != NewFileResult::Failed)
            calls_.unlinkat(fd_, scratch.constData(), 0);
        else
            answer.named = errno != 0 ? errno : EIO;
        return answer;
    }
    QByteArray name;
    QString error;
    const int fd = createTemporaryFile(name, error);
    if (fd < 0)
        return { errno != 0 ? errno : EIO, 0 };
    const int named = way == Naming::TemporaryName
        ? calls_.renameat2(fd_, name.constData(), fd_, scratch.constData(), RENAME_NOREPLACE)
        : calls_.linkat(fd_, name.constData(), fd_, scratch.constData(), 0);
    answer.named = named == 0 ? 0 : errno;
    // Written to and closed before it is removed: a mount that sends a file to its server once it is closed
    // (rclone) sends one never written to after close() returns, and would leave it there after its removal.
    writeAll(calls_, fd, "x");
    calls_.close(fd);
    if (named == 0)
        calls_.unlinkat(fd_, scratch.constData(), 0);
    if (named != 0 || way == Naming::TemporaryNameLinked)
        calls_.unlinkat(fd_, name.constData(), 0);
    return answer;
}

std::unique_ptr<PendingFile> PageNaming::write(QByteArrayView bytes, QString& error)
{
    if (!wayChosen_) {
        wayChosen_ = true;
        ways_.fallBackTo(chooseNaming(ways_.way(), [this](Naming way) { return tryOnScratch(way); }));
    }
    if (ways_.way() == Naming::UnnamedFile) {
        const int fd = calls_.openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            auto file = std::make_unique<UnnamedFile>(fd_, calls_, ways_, fd);
            if (writeAll(calls_, fd, bytes))
                return file;
            error = systemError(errno);
            return nullptr;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = systemError(errno);
            return nullptr;
        }
        ways_.fallBackTo(Naming::TemporaryName); // this file system holds no file without a name
    }
    if (ways_.way() == Naming::InPlace)
        return std::make_unique<InPlaceFile>(fd_, calls_, ways_, bytes);
    QByteArray name;
    const int fd = writeTemporaryFile(bytes, name, error);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TemporaryFile>(*this, fd, std::move(name), bytes);
}

int PageNaming::writeTemporaryFile(QByteArrayView bytes, QByteArray& name, QString& error)
{
    const int fd = createTemporaryFile(name, error);
    if (fd < 0)
        return -1;
    const bool written = writeAll(calls_, fd, bytes);
    const int writeError = errno;
    // NFS and FUSE report a failed write when a descriptor of the file is closed: a copy is closed for that, as
    // the file stays open, and locked, until it is named.
    const int copy = written ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (written && copy >= 0 && calls_.close(copy) == 0)
        return fd;
    error = systemError(written ? errno : writeError);
    calls_.unlinkat(fd_, name.constData(), 0);
    calls_.close(fd);
    return -1;
}

int PageNaming::createTemporaryFile(QByteArray& name, QString& error)
{
    // A start-up clean-up that takes the new file's lock before its writer does removes it; it is then written
    // under the next name. Should that happen time and again, another program is at work.
    constexpr int attemptsAfterRemovals = 10;
    for (int removals = 0; removals < attemptsAfterRemovals;) {
        name = QFile::encodeName(temporaryFileName(getpid(), ++temporaryNames_));
        const int fd
            = calls_.openat(fd_, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = systemError(errno);
            return -1;
        }
        // The lock tells every other copy of the program, whatever its PID namespace or machine, that the file is
        // being written. A file system without locks leaves the file unlocked, and other copies leave it alone.
        const bool lockTaken = calls_.flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool takenByACleanUp = !lockTaken && errno == EWOULDBLOCK;
        struct stat status { };
        if (!takenByACleanUp && calls_.fstat(fd, &status) == 0 && (status.st_nlink > 0 || stillNamed(name, status)))
            return fd;
        calls_.close(fd);
        ++removals;
    }
    error = QStringLiteral("another program keeps removing its temporary files");
    return -1;
}

