#include "platform/file_system.h"

#include "platform/folder_flusher_linux.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return qt_error_string(code);
}

NewFileResult namingFailed(int code, QString& error)
{
    if (code == EEXIST)
        return NewFileResult::AlreadyExists;
    error = systemError(code);
    return NewFileResult::Failed;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(fd, bytes.data(), size_t(bytes.size()));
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

using Naming = LocalFileSystem::Naming;

// The ways of writing and naming files that the folder's file system takes, learnt from its refusals: a way
// it refuses is given up for as long as the folder is held.
class NamingWays {
public:
    explicit NamingWays(Naming best)
        : way_(best)
    {
        // Without /proc an unnamed file can be named only by a privileged process.
        if (way_ == Naming::UnnamedFile && access("/proc/self/fd", F_OK) != 0)
            way_ = Naming::TemporaryName;
    }

    bool unnamedFiles() const { return way_ == Naming::UnnamedFile; }
    void noUnnamedFiles() { way_ = Naming::TemporaryName; }
    bool renamingThatRefusesToReplace() const { return way_ != Naming::TemporaryNameLinked; }
    void noRenamingThatRefusesToReplace() { way_ = Naming::TemporaryNameLinked; }
    // Only a privileged process may link a descriptor directly; others link it through /proc.
    bool linkThroughProc() const { return linkThroughProc_; }
    void onlyLinkThroughProc() { linkThroughProc_ = true; }

private:
    Naming way_;
    bool linkThroughProc_ = false;
};

// The last flush of a run, made by the folder's flusher.
class LinuxFlush final : public FolderFlush {
public:
    LinuxFlush(int folder, std::unique_ptr<FolderFlusher> flusher)
        : folder_(fcntl(folder, F_DUPFD_CLOEXEC, 0))
        , flusher_(std::move(flusher))
    {
    }
    ~LinuxFlush() override
    {
        if (folder_ >= 0)
            close(folder_);
    }

    bool wait(std::chrono::milliseconds atMost, QString& error) override
    {
        int code = 0;
        if (!flusher_->wait(atMost, code))
            return false;
        if (code < 0) // the flusher was ended from outside before it answered
            code = syncfs(folder_) == 0 ? 0 : errno;
        if (code != 0)
            error = systemError(code);
        return true;
    }

private:
    int folder_;
    std::unique_ptr<FolderFlusher> flusher_;
};

class LinuxFolder final : public OpenFolder {
public:
    LinuxFolder(int fd, QByteArray path, const struct stat& identity, Naming best)
        : fd_(fd)
        , path_(std::move(path))
        , identity_(identity)
        , ways_(best)
    {
    }
    ~LinuxFolder() override
    {
        stopFlushing();
        close(fd_);
    }

    std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString& error) override;
    bool stillAtItsPath() override
    {
        struct stat now { };
        return stat(path_.constData(), &now) == 0 && now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino;
    }

    // The disk takes the pages while the run writes more, so that the flush at the end waits only for the last
    // moment's pages: a run of 100,000 pages flushed only at its end waited about a second more.
    void startFlushing() override
    {
        if (!flusher_)
            flusher_ = std::make_unique<FolderFlusher>(fd_);
        if (!flusher_->started())
            flusher_.reset();
    }
    void stopFlushing() override { flusher_.reset(); }

    std::unique_ptr<FolderFlush> flush() override
    {
        startFlushing();
        if (!flusher_) // no process could be made for it: the flush is made here
            return std::make_unique<FinishedFlush>(syncfs(fd_) == 0 ? QString() : systemError(errno));
        flusher_->finish();
        return std::make_unique<LinuxFlush>(fd_, std::move(flusher_));
    }

private:
    std::unique_ptr<PendingFile> writeUnderTemporaryName(QByteArrayView bytes, QString& error);

    int fd_;
    QByteArray path_;
    struct stat identity_;
    NamingWays ways_;
    int temporaryNames_ = 0;
    std::unique_ptr<FolderFlusher> flusher_; // while pages are written
};

// A file without a name (O_TMPFILE): the system removes it when its descriptor closes unnamed, even when the
// program is killed.
class UnnamedFile final : public PendingFile {
public:
    UnnamedFile(int folder, NamingWays& ways, int fd)
        : folder_(folder)
        , ways_(ways)
        , fd_(fd)
    {
    }
    ~UnnamedFile() override { close(fd_); }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        const QByteArray target = QFile::encodeName(fileName);
        if (!ways_.linkThroughProc()) {
            if (linkat(fd_, "", folder_, target.constData(), AT_EMPTY_PATH) == 0)
                return NewFileResult::Written;
            if (errno != ENOENT)
                return namingFailed(errno, error);
            ways_.onlyLinkThroughProc();
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        if (linkat(AT_FDCWD, self.constData(), folder_, target.constData(), AT_SYMLINK_FOLLOW) == 0)
            return NewFileResult::Written;
        return namingFailed(errno, error);
    }

private:
    int folder_;
    NamingWays& ways_;
    int fd_;
};

// A file under a temporary name, for file systems that cannot hold a file without a name. One left by a killed
// program is removed at the next start.
class TemporaryFile final : public PendingFile {
public:
    TemporaryFile(int folder, NamingWays& ways, QByteArray temporaryName)
        : folder_(folder)
        , ways_(ways)
        , temporaryName_(std::move(temporaryName))
    {
    }
    ~TemporaryFile() override
    {
        if (!named_)
            unlinkat(folder_, temporaryName_.constData(), 0);
    }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        const QByteArray target = QFile::encodeName(fileName);
        const int dir = folder_;
        if (ways_.renamingThatRefusesToReplace()) {
            if (renameat2(dir, temporaryName_.constData(), dir, target.constData(), RENAME_NOREPLACE) == 0) {
                named_ = true;
                return NewFileResult::Written;
            }
            if (errno != EINVAL && errno != ENOSYS)
                return namingFailed(errno, error);
            ways_.noRenamingThatRefusesToReplace();
        }
        // A link refuses a taken name as well; the temporary name goes once the page has its own.
        if (linkat(dir, temporaryName_.constData(), dir, target.constData(), 0) != 0)
            return namingFailed(errno, error);
        named_ = true;
        unlinkat(dir, temporaryName_.constData(), 0);
        return NewFileResult::Written;
    }

private:
    int folder_;
    NamingWays& ways_;
    QByteArray temporaryName_;
    bool named_ = false;
};

std::unique_ptr<PendingFile> LinuxFolder::write(QByteArrayView bytes, QString& error)
{
    if (ways_.unnamedFiles()) {
        const int fd = openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            auto file = std::make_unique<UnnamedFile>(fd_, ways_, fd);
            if (writeAll(fd, bytes))
                return file;
            error = systemError(errno);
            return nullptr;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = systemError(errno);
            return nullptr;
        }
        ways_.noUnnamedFiles(); // this file system holds no file without a name
    }
    return writeUnderTemporaryName(bytes, error);
}

std::unique_ptr<PendingFile> LinuxFolder::writeUnderTemporaryName(QByteArrayView bytes, QString& error)
{
    for (;;) {
        QByteArray name = QFile::encodeName(temporaryFileName(getpid(), ++temporaryNames_));
        const int fd = openat(fd_, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = systemError(errno);
            return nullptr;
        }
        auto file = std::make_unique<TemporaryFile>(fd_, ways_, std::move(name));
        // Some file systems report a failed write only when the file is closed.
        const bool written = writeAll(fd, bytes);
        const int writeError = errno;
        if (close(fd) == 0 && written)
            return file;
        error = systemError(written ? errno : writeError);
        return nullptr;
    }
}

} // namespace

std::unique_ptr<OpenFolder> LocalFileSystem::openFolder(const QString& path, QString& error)
{
    QByteArray encoded = QFile::encodeName(path);
    const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat identity { };
    if (fd < 0 || fstat(fd, &identity) != 0) {
        error = systemError(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    return std::make_unique<LinuxFolder>(fd, std::move(encoded), identity, best_);
}
