#include "platform/file_system.h"

#include "platform/folder_flusher_linux.h"
#include "platform/regular_file.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
// it refuses is given up for the next one for as long as the folder is held.
class NamingWays {
public:
    explicit NamingWays(Naming best)
        : way_(best)
    {
        // Without /proc an unnamed file can be named only by a privileged process.
        if (way_ == Naming::UnnamedFile && access("/proc/self/fd", F_OK) != 0)
            way_ = Naming::TemporaryName;
    }

    Naming way() const { return way_; }
    void fallBackTo(Naming worse) { way_ = std::max(way_, worse); }
    // Only a privileged process may link a descriptor directly; others link it through /proc.
    bool linkThroughProc() const { return linkThroughProc_; }
    void onlyLinkThroughProc() { linkThroughProc_ = true; }
    bool wroteFilesInPlace() const { return wroteFilesInPlace_; }
    void wroteAFileInPlace() { wroteFilesInPlace_ = true; }

private:
    Naming way_;
    bool linkThroughProc_ = false;
    bool wroteFilesInPlace_ = false;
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

    bool wroteFilesInPlace() const override { return ways_.wroteFilesInPlace(); }

    int fd() const { return fd_; }
    NamingWays& ways() { return ways_; }
    // A new file under a temporary name with the bytes in it, locked: its descriptor, or -1 with error set.
    int writeTemporaryFile(QByteArrayView bytes, QByteArray& name, QString& error);

    // Whether the name still leads to the file held open: some FUSE file systems count no links for any file.
    bool stillNamed(const QByteArray& name, const struct stat& held) const
    {
        struct stat named { };
        return fstatat(fd_, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino;
    }

private:
    int createTemporaryFile(QByteArray& name, QString& error);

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

// Creates the file under its own name, only if the name is free, and writes the bytes into it. A failed write
// takes the file away again.
NewFileResult writeInPlace(int folder, const QByteArray& name, QByteArrayView bytes, NamingWays& ways, QString& error)
{
    const int fd = openat(folder, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return namingFailed(errno, error);
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    // Some file systems report a failed write only when the file is closed.
    if (close(fd) == 0 && written) {
        ways.wroteAFileInPlace();
        return NewFileResult::Written;
    }
    error = systemError(written ? errno : writeError);
    unlinkat(folder, name.constData(), 0); // created by this call a moment ago
    return NewFileResult::Failed;
}

// A file under a temporary name, for file systems that cannot hold a file without a name, held open and locked
// until it is named. One left by a killed program is removed at the next start. Its bytes are kept as well, to be
// written again should the file be taken away, or under the name itself where it cannot be named.
class TemporaryFile final : public PendingFile {
public:
    TemporaryFile(LinuxFolder& folder, int fd, QByteArray temporaryName, QByteArrayView bytes)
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
        close(fd_);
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
        close(fd_);
        fd_ = fd;
        temporaryName_ = std::move(newName);
        vanished_ = false;
        return nameOnce(target, error);
    }

private:
    NewFileResult nameOnce(const QByteArray& target, QString& error)
    {
        const int dir = folder_.fd();
        NamingWays& ways = folder_.ways();
        if (ways.way() <= Naming::TemporaryName) {
            if (renameat2(dir, temporaryName_.constData(), dir, target.constData(), RENAME_NOREPLACE) == 0) {
                named_ = true;
                return NewFileResult::Written;
            }
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return failed(errno, error);
            ways.fallBackTo(Naming::TemporaryNameLinked);
        }
        if (ways.way() == Naming::TemporaryNameLinked) {
            // A link refuses a taken name as well; the temporary name goes once the page has its own.
            if (linkat(dir, temporaryName_.constData(), dir, target.constData(), 0) == 0) {
                named_ = true;
                unlinkat(dir, temporaryName_.constData(), 0);
                return NewFileResult::Written;
            }
            if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
                return failed(errno, error);
            ways.fallBackTo(Naming::InPlace);
        }
        // The file system can neither rename without replacing nor link: the bytes go under the name itself.
        return writeInPlace(dir, target, bytes_, ways, error);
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
        if (fstat(fd_, &held) == 0 && folder_.stillNamed(temporaryName_, held))
            unlinkat(folder_.fd(), temporaryName_.constData(), 0);
    }

    LinuxFolder& folder_;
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
    InPlaceFile(int folder, NamingWays& ways, QByteArrayView bytes)
        : folder_(folder)
        , ways_(ways)
        , bytes_(bytes.toByteArray())
    {
    }

    NewFileResult name(const QString& fileName, QString& error) override
    {
        return writeInPlace(folder_, QFile::encodeName(fileName), bytes_, ways_, error);
    }

private:
    int folder_;
    NamingWays& ways_;
    QByteArray bytes_;
};

std::unique_ptr<PendingFile> LinuxFolder::write(QByteArrayView bytes, QString& error)
{
    if (ways_.way() == Naming::UnnamedFile) {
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
        ways_.fallBackTo(Naming::TemporaryName); // this file system holds no file without a name
    }
    if (ways_.way() == Naming::InPlace)
        return std::make_unique<InPlaceFile>(fd_, ways_, bytes);
    QByteArray name;
    const int fd = writeTemporaryFile(bytes, name, error);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TemporaryFile>(*this, fd, std::move(name), bytes);
}

int LinuxFolder::writeTemporaryFile(QByteArrayView bytes, QByteArray& name, QString& error)
{
    const int fd = createTemporaryFile(name, error);
    if (fd < 0)
        return -1;
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    // NFS and FUSE report a failed write when a descriptor of the file is closed: a copy is closed for that, as
    // the file stays open, and locked, until it is named.
    const int copy = written ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (written && copy >= 0 && close(copy) == 0)
        return fd;
    error = systemError(written ? errno : writeError);
    unlinkat(fd_, name.constData(), 0);
    close(fd);
    return -1;
}

int LinuxFolder::createTemporaryFile(QByteArray& name, QString& error)
{
    // A start-up clean-up that takes the new file's lock before its writer does removes it; it is then written
    // under the next name. Should that happen time and again, another program is at work.
    constexpr int attemptsAfterRemovals = 10;
    for (int removals = 0; removals < attemptsAfterRemovals;) {
        name = QFile::encodeName(temporaryFileName(getpid(), ++temporaryNames_));
        const int fd = openat(fd_, name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = systemError(errno);
            return -1;
        }
        // The lock tells every other copy of the program, whatever its PID namespace or machine, that the file is
        // being written. A file system without locks leaves the file unlocked, and other copies leave it alone.
        const bool lockTaken = flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool takenByACleanUp = !lockTaken && errno == EWOULDBLOCK;
        struct stat status { };
        if (!takenByACleanUp && fstat(fd, &status) == 0 && (status.st_nlink > 0 || stillNamed(name, status)))
            return fd;
        close(fd);
        ++removals;
    }
    error = QStringLiteral("another program keeps removing its temporary files");
    return -1;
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

namespace {

// Removes a file left under a temporary name, if it is a regular file that no copy of the program holds locked: a
// copy in another PID namespace or on another machine has a process number that means nothing here, but its lock
// holds wherever the folder is seen. Nothing else that bears such a name is touched, and opening waits on no pipe.
void removeIfAbandoned(int folder, const QByteArray& name)
{
    struct stat seen { };
    if (fstatat(folder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return;
    const auto open = [&](int access) {
        return openat(folder, name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    };
    // Write access for NFS, which locks a file opened for writing only; a file without it is tried as it opens.
    int fd = open(O_RDWR);
    if (fd < 0 && errno == EACCES)
        fd = open(O_RDONLY);
    if (fd < 0)
        return;
    struct stat opened { };
    struct stat stillThere { };
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == seen.st_dev
        && opened.st_ino == seen.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0
        && fstatat(folder, name.constData(), &stillThere, AT_SYMLINK_NOFOLLOW) == 0
        && stillThere.st_dev == opened.st_dev && stillThere.st_ino == opened.st_ino)
        unlinkat(folder, name.constData(), 0);
    close(fd);
}

void removeAbandonedFilesIn(const QByteArray& folder)
{
    DIR* listing = opendir(folder.constData());
    if (!listing)
        return;
    std::vector<QByteArray> temporary;
    while (const dirent* entry = readdir(listing)) {
        if (isTemporaryFileName(QFile::decodeName(entry->d_name)))
            temporary.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : temporary)
        removeIfAbandoned(dirfd(listing), name);
    closedir(listing);
}

} // namespace

void LocalFileSystem::removeAbandonedFiles(const QString& folder)
{
    // On FUSE, opening a file waits for a write under way in it, which another copy may be holding for long: the
    // clean-up goes on in the background when it takes more than a moment, so that the start-up never waits on
    // another copy of the program.
    constexpr std::chrono::seconds longestWait { 2 };
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    try {
        std::thread([folder = QFile::encodeName(folder), done] {
            removeAbandonedFilesIn(folder);
            done->set_value();
        }).detach();
    } catch (const std::system_error&) {
        removeAbandonedFilesIn(QFile::encodeName(folder));
        return;
    }
    finished.wait_for(longestWait);
}
