#pragma once

#include "platform/file_system.h"

#include <QFileInfo>
#include <QMap>

#include <chrono>
#include <condition_variable>
#include <mutex>

// One working folder held in memory, on a server that can stall as a stopped sftp server does: the chosen step (the
// reading of the list, the write of a page's bytes, the naming of a page, the start of the flush) blocks at its
// given call until the test releases it, as a call into a stalled mount waits in the kernel. Safe to use from the
// run's thread while the test looks on.
class StallingFileSystem : public FileSystem {
public:
    enum class Step { None, ReadList, Write, Name, Flush };

    StallingFileSystem(QString folder, QByteArray list, Step stallAt = Step::None, int atCall = 1)
        : folder_(std::move(folder))
        , stallAt_(stallAt)
        , atCall_(atCall)
    {
        files_.insert(QStringLiteral("list.txt"), std::move(list));
    }

    ~StallingFileSystem() override { release(); }

    // Waits until a call is blocked at the step; false after atMost.
    bool waitUntilStalled(std::chrono::milliseconds atMost = std::chrono::seconds(30))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, atMost, [this] { return stalled_; });
    }

    // Whether a call is still blocked at the step.
    bool stalled()
    {
        const std::lock_guard lock(mutex_);
        return stalled_ && !released_;
    }

    void release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    QMap<QString, QByteArray> files()
    {
        const std::lock_guard lock(mutex_);
        return files_;
    }

    bool FolderExists(const QString& path) override { return path == folder_; }
    bool CreateFolder(const QString& path, QString&) override { return path == folder_; }
    bool FileExists(const QString& path) override
    {
        const std::lock_guard lock(mutex_);
        return QFileInfo(path).path() == folder_ && files_.contains(QFileInfo(path).fileName());
    }
    ReadResult readFile(const QString& path, ChunkSink& sink, QString& error) override
    {
        return Folder(*this).readFile(QFileInfo(path).fileName(), sink, error);
    }
    std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& error) override
    {
        if (path != folder_) {
            error = QStringLiteral("No such file or directory");
            return nullptr;
        }
        return std::make_unique<Folder>(*this);
    }
    void removeAbandonedFiles(const QString&) override { }

private:
    // Blocks the call if it is the one to stall.
    void pass(Step step)
    {
        std::unique_lock lock(mutex_);
        if (step != stallAt_ || ++calls_ != atCall_)
            return;
        stalled_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }

    class Page : public PendingFile {
    public:
        Page(StallingFileSystem& fileSystem, QByteArray bytes)
            : fileSystem_(fileSystem)
            , bytes_(std::move(bytes))
        {
        }
        NewFileResult name(const QString& fileName, QString&) override
        {
            fileSystem_.pass(Step::Name);
            const std::lock_guard lock(fileSystem_.mutex_);
            if (fileSystem_.files_.contains(fileName))
                return NewFileResult::AlreadyExists;
            fileSystem_.files_.insert(fileName, bytes_);
            return NewFileResult::Written;
        }

    private:
        StallingFileSystem& fileSystem_;
        QByteArray bytes_;
    };

    class Folder : public OpenFolder {
    public:
        explicit Folder(StallingFileSystem& fileSystem)
            : fileSystem_(fileSystem)
        {
        }
        ReadResult readFile(const QString& fileName, ChunkSink& sink, QString& error) override
        {
            fileSystem_.pass(Step::ReadList);
            QByteArray bytes;
            {
                const std::lock_guard lock(fileSystem_.mutex_);
                if (!fileSystem_.files_.contains(fileName)) {
                    error = QStringLiteral("No such file or directory");
                    return ReadResult::Failed;
                }
                bytes = fileSystem_.files_.value(fileName);
            }
            if (!sink.start(bytes.size()) || !sink.add(bytes))
                return ReadResult::Stopped;
            return ReadResult::Read;
        }
        std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString&) override
        {
            fileSystem_.pass(Step::Write);
            return std::make_unique<Page>(fileSystem_, bytes.toByteArray());
        }
        bool stillAtItsPath() override { return true; }
        std::unique_ptr<FolderFlush> flush() override
        {
            fileSystem_.pass(Step::Flush);
            return std::make_unique<FinishedFlush>();
        }

    private:
        StallingFileSystem& fileSystem_;
    };

    const QString folder_;
    const Step stallAt_;
    const int atCall_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool stalled_ = false;
    bool released_ = false;
    QMap<QString, QByteArray> files_;
};
