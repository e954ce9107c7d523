#include "platform/file_system.h"

#include "platform/folder_calls_linux.h"
#include "platform/folder_flusher_linux.h"
#include "platform/page_naming_linux.h"
#include "platform/path_kind_linux.h"
#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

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
    LinuxFolder(int fd, QByteArray path, const struct stat& identity, const struct statfs& fileSystem, Naming best,
        std::unique_ptr<FolderCalls> calls)
        : fd_(fd)
        , path_(std::move(path))
        , identity_(identity)
        , calls_(std::move(calls))
        , naming_(fd, *calls_, best)
        , onFuse_(FolderCalls::onFuse(fileSystem))
    {
    }
    ~LinuxFolder() override
    {
        flusher_.reset();
        calls_->close(fd_);
    }

    ReadResult readFile(const QString& fileName, ChunkSink& sink, QString& error) override
    {
        RegularFile file(calls_.get());
        return readRegularFile(file, file.openIn(fd_, fileName, error), sink, error);
    }
    std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString& error) override
    {
        if (!flushingStarted_) {
            flushingStarted_ = true;
            startFlushing();
        }
        return naming_.write(bytes, error);
    }
    bool stillAtItsPath() override
    {
        struct stat now { };
        return calls_->fstatat(AT_FDCWD, path_.constData(), &now, 0) == 0 && now.st_dev == identity_.st_dev
            && now.st_ino == identity_.st_ino;
    }

    QString connectionLost() override
    {
        // Asked of the file system itself, past the attributes the kernel keeps of a FUSE folder.
        struct statfs fileSystem { };
        if (calls_->fstatfs(fd_, &fileSystem) == 0)
            return {};
        const int code = errno;
        // A FUSE file system whose process or server is gone may answer no more than that.
        return meansLostConnection(code) || (code == EIO && onFuse_) ? systemError(code) : QString();
    }

    std::unique_ptr<FolderFlush> flush() override
    {
        startFlushing();
        if (!flusher_) // no process could be made for it: the flush is made here
            return std::make_unique<FinishedFlush>(syncfs(fd_) == 0 ? QString() : systemError(errno));
        flusher_->finish();
        return std::make_unique<LinuxFlush>(fd_, std::move(flusher_));
    }

    bool wroteFilesInPlace() const override { return naming_.wroteFilesInPlace(); }

private:
    // From the first page on, the disk takes the pages while more are written, so that the last flush waits only
    // for the last moment's pages.
    void startFlushing()
    {
        if (!flusher_)
            flusher_ = std::make_unique<FolderFlusher>(fd_);
        if (!flusher_->started())
            flusher_.reset();
    }

    int fd_;
    QByteArray path_;
    struct stat identity_;
    std::unique_ptr<FolderCalls> calls_; // for as long as anything of the folder is open
    PageNaming naming_;
    std::unique_ptr<FolderFlusher> flusher_; // while pages are written
    bool flushingStarted_ = false;
    bool onFuse_ = false;
};

} // namespace

bool LocalFileSystem::makeFolder(const QString& path, QString& error)
{
    if (mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    error = systemError(errno);
    return false;
}

std::unique_ptr<OpenFolder> LocalFileSystem::openFolder(const QString& path, QString& error)
{
    QByteArray encoded = QFile::encodeName(path);
    // Whether the folder is on a server is known only once it is open, which may wait on that server already.
    auto calls = std::make_unique<FolderCalls>(true);
    const int fd = calls->openat(AT_FDCWD, encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat identity { };
    struct statfs fileSystem { };
    if (fd < 0 || calls->fstat(fd, &identity) != 0 || calls->fstatfs(fd, &fileSystem) != 0) {
        error = systemError(errno);
        if (fd >= 0)
            calls->close(fd);
        return nullptr;
    }
    if (!FolderCalls::onAServer(fileSystem) && callsMade_ == FolderCallsMade::ByAProcessOnServers)
        calls->makeThemHere(); // a local disk: no round trips
    return std::make_unique<LinuxFolder>(fd, std::move(encoded), identity, fileSystem, best_, std::move(calls));
}

