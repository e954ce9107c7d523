// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/folder_flusher_linux.h"
#include "platform/publishing_linux.h"
#include "platform/path_kind_linux.h"
#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr decltype(statfs::f_type) fuseType = 0x65735546;

class LinuxFolder final : public OpenFolder {
public:
    LinuxFolder(int fd, QByteArray path, const struct stat& identity, bool onFuse, LocalFileSystem::Naming best)
        : fd_(fd)
        , path_(std::move(path))
        , identity_(identity)
        , onFuse_(onFuse)
        , naming_(fd, onFuse, best)
    {
    }
    ~LinuxFolder() override
    {
        flusher_.reset();
        close(fd_);
    }

    ReadOutcome readFile(const QString& fileName, ChunkSink& sink) override
    {
        RegularFile file;
        ReadOutcome outcome;
        return file.openIn(fd_, fileName, outcome) ? file.readInto(sink) : outcome;
    }

    std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error) override
    {
        // From the first page on, the disk takes the pages while more are written, so that the last flush waits only
        // for the last moment's pages.
        if (!flusherTried_)
            startFlusher();
        return naming_.write(bytes, error);
    }

    bool stillAtItsPath() override
    {
        struct stat now { };
        return stat(path_.constData(), &now) == 0 && now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino;
    }

    QString connectionLost() override
    {
        // Asked of the file system itself, past the attributes the kernel keeps of a FUSE folder.
        struct statfs fileSystem { };
        if (fstatfs(fd_, &fileSystem) == 0)
            return {};
        const int code = errno;
        // A FUSE file system whose process or server is gone may answer no more than that.
        return meansLostConnection(code) || (code == EIO && onFuse_) ? systemError(code) : QString();
    }

    bool flush(std::chrono::milliseconds atMost, QString& error) override
    {
        if (!lastFlushAsked_) {
            lastFlushAsked_ = true;
            if (!flusherTried_)
                startFlusher();
            if (flusher_)
                flusher_->finish();
        }
        int code = 0;
        if (flusher_) {
            if (!flusher_->wait(atMost, code))
                return false;
            if (code < 0) // the flusher was ended from outside before it answered
                code = syncfs(fd_) == 0 ? 0 : errno;
        } else { // no process could be made for it: the flush is made here
            code = syncfs(fd_) == 0 ? 0 : errno;
        }
        if (code != 0)
            error = systemError(code);
        return true;
    }

    bool wroteFilesInPlace() const override { return naming_.wroteFilesInPlace(); }

private:
    void startFlusher()
    {
        flusherTried_ = true;
        flusher_ = std::make_unique<FolderFlusher>(fd_);
        if (!flusher_->started())
            flusher_.reset();
    }

    int fd_;
    QByteArray path_;
    struct stat identity_;
    bool onFuse_;
    PagePublisher naming_;
    std::unique_ptr<FolderFlusher> flusher_; // while pages are written, and for the last flush
    bool flusherTried_ = false;
    bool lastFlushAsked_ = false;
};

} // namespace

bool LocalFileSystem::makeFolder(const QString& path, QString& systemError)
{
    if (mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    systemError = ::systemError(errno);
    return false;
}

std::unique_ptr<OpenFolder> LocalFileSystem::openFolder(const QString& path, QString& systemError)
{
    QByteArray encoded = QFile::encodeName(path);
    const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat identity { };
    struct statfs fileSystem { };
    if (fd < 0 || fstat(fd, &identity) != 0 || fstatfs(fd, &fileSystem) != 0) {
        systemError = ::systemError(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    return std::make_unique<LinuxFolder>(fd, std::move(encoded), identity, fileSystem.f_type == fuseType, best_);
}
