// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/path_kind_linux.h"
#include "platform/publishing_linux.h"
#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr decltype(statfs::f_type) fuseType = 0x65735546;

// Flushes the file system of a folder (syncfs) on a thread of its own: every 100 ms while a run writes, so that the
// disk keeps up and the last flush waits only for the last moment's pages, then once more when the run asks for it.
// A flush waits, uninterruptibly, for as long as the disk takes: the thread holds its own descriptor of the folder
// and is never joined, so that nobody waits for it but the run, which may stop waiting; a process that ends during
// a flush ends once that flush returns.
class FolderFlush {
public:
    // Flushing from now on; started() is false when no thread could be had.
    explicit FolderFlush(int folder)
    {
        const int fd = fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return;
        auto state = std::make_shared<State>(fd);
        try {
            std::thread([state] { flushUntilTheLast(*state); }).detach();
        } catch (const std::system_error&) {
            return;
        }
        state_ = std::move(state);
    }
    // The flushing in the background stops after the flush under way; a last flush asked for goes on by itself.
    ~FolderFlush()
    {
        if (!state_)
            return;
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
        state_->changed.notify_all();
    }
    FolderFlush(const FolderFlush&) = delete;
    FolderFlush& operator=(const FolderFlush&) = delete;

    bool started() const { return state_ != nullptr; }

    // Asks for the last flush, after the ones in the background.
    void finish()
    {
        const std::lock_guard lock(state_->mutex);
        state_->last = true;
        state_->changed.notify_all();
    }
    // After finish(): waits at most atMost; true once the last flush is over, with errno's code of the first fault
    // the disk reported (0 for none) in code.
    bool wait(std::chrono::milliseconds atMost, int& code)
    {
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_for(lock, atMost, [this] { return state_->lastDone; }))
            return false;
        code = state_->firstFault;
        return true;
    }

private:
    struct State {
        explicit State(int folder)
            : fd(folder)
        {
        }
        ~State() { close(fd); }
        const int fd;
        std::mutex mutex;
        std::condition_variable changed;
        bool last = false;
        bool lastDone = false;
        bool stop = false;
        int firstFault = 0;
    };

    static void flushUntilTheLast(State& state)
    {
        constexpr std::chrono::milliseconds flushEvery { 100 };
        std::unique_lock lock(state.mutex);
        for (;;) {
            state.changed.wait_for(lock, flushEvery, [&] { return state.last || state.stop; });
            if (state.stop && !state.last)
                return;
            const bool last = state.last;
            lock.unlock();
            const int fault = syncfs(state.fd) == 0 ? 0 : errno;
            lock.lock();
            if (state.firstFault == 0)
                state.firstFault = fault;
            if (last) {
                state.lastDone = true;
                state.changed.notify_all();
                return;
            }
        }
    }

    std::shared_ptr<State> state_;
};

class LinuxFolder final : public OpenFolder {
public:
    LinuxFolder(int fd, QByteArray path, const struct stat& identity, bool onFuse, LocalFileSystem::Naming best)
        : fd_(fd)
        , path_(std::move(path))
        , identity_(identity)
        , onFuse_(onFuse)
        , naming_(fd, onFuse, best, answered_)
    {
    }
    ~LinuxFolder() override
    {
        naming_.closeLanes();
        flusher_.reset();
        close(fd_);
    }

    ReadOutcome readFile(const QString& fileName, ChunkSink& sink) override
    {
        return RegularFile::readWhole(fileName, sink, fd_);
    }

    std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error, int lane) override
    {
        // From the first page on, the disk takes the pages while more are written, so that the last flush waits only
        // for the last moment's pages. Pages may be written on several threads at once.
        startFlusher();
        return naming_.write(bytes, error, lane);
    }

    bool stillAtItsPath() override
    {
        struct stat now { };
        const bool looked = stat(path_.constData(), &now) == 0;
        answered_();
        return looked && now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino;
    }

    QString connectionLost() override
    {
        // Asked of the file system itself, past the attributes the kernel keeps of a FUSE folder.
        struct statfs fileSystem { };
        const bool reached = fstatfs(fd_, &fileSystem) == 0;
        answered_();
        if (reached)
            return {};
        const int code = errno;
        // A FUSE file system whose process or server is gone may answer no more than that.
        return meansLostConnection(code) || (code == EIO && onFuse_) ? systemError(code) : QString();
    }

    bool flush(std::chrono::milliseconds atMost, QString& error) override
    {
        if (!lastFlushAsked_) {
            lastFlushAsked_ = true;
            startFlusher();
            if (flusher_)
                flusher_->finish();
        }
        int code = 0;
        if (flusher_) {
            if (!flusher_->wait(atMost, code))
                return false;
        } else { // no thread could be had for it: the flush is made here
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
        std::call_once(flusherTried_, [this] {
            flusher_ = std::make_unique<FolderFlush>(fd_);
            if (!flusher_->started())
                flusher_.reset();
        });
    }

    int fd_;
    QByteArray path_;
    struct stat identity_;
    bool onFuse_;
    PagePublisher naming_;
    std::unique_ptr<FolderFlush> flusher_; // while pages are written, and for the last flush
    std::once_flag flusherTried_;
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
