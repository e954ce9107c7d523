#include "platform/file_system.h"

#include "platform/regular_file.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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

    ReadResult readFile(const QString& fileName, ChunkSink& sink, QString& error) override
    {
        RegularFile file;
        return readRegularFile(file, file.openIn(fd_, fileName, error), sink, error);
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
        if (flusher_.joinable())
            return;
        {
            const std::lock_guard lock(flusherMutex_);
            stopRequested_ = false;
        }
        flusher_ = std::thread([this] {
            std::unique_lock lock(flusherMutex_);
            while (!flusherStop_.wait_for(lock, flushEvery, [this] { return stopRequested_; })) {
                lock.unlock();
                if (syncfs(fd_) != 0) {
                    int none = 0;
                    flushError_.compare_exchange_strong(none, errno);
                }
                lock.lock();
            }
        });
    }
    void stopFlushing() override
    {
        if (!flusher_.joinable())
            return;
        {
            const std::lock_guard lock(flusherMutex_);
            stopRequested_ = true;
        }
        flusherStop_.notify_one();
        flusher_.join();
    }

    bool flush(QString& error) override
    {
        stopFlushing();
        int code = syncfs(fd_) == 0 ? 0 : errno;
        if (code == 0)
            code = flushError_.load();
        if (code == 0)
            return true;
        error = systemError(code);
        return false;
    }

private:
    std::unique_ptr<PendingFile> writeUnderTemporaryName(QByteArrayView bytes, QString& error);

    static constexpr std::chrono::milliseconds flushEvery { 100 };

    int fd_;
    QByteArray path_;
    struct stat identity_;
    NamingWays ways_;
    int temporaryNames_ = 0;
    std::thread flusher_;
    std::mutex flusherMutex_;
    std::condition_variable flusherStop_;
    bool stopRequested_ = false;
    std::atomic<int> flushError_ = 0; // the first fault the disk reported to the flusher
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
