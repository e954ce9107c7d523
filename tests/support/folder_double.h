// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page_generation/generation_run.h"
#include "platform/file_system.h"
#include "support/system_words.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// The real file system with what a test needs switched on:
// - faults where the real layer meets them, answered as the real layer does (a write that fails part-way leaves no
//   file): a disk that fills up, a write that stops part-way, a folder that turns read-only, a list that cannot be
//   read, a name that cannot be tested, a disk that fails to flush or takes long to;
// - a step that stalls at a given call until the test releases it, as a call into a mount whose server stopped waits
//   in the kernel;
// - the pages kept in memory instead of on the disk, for tests about anything but writing files;
// - a look at what the run does: hooks that act meanwhile, and every page named, in order.
// The folder and its list are the real ones. Safe to use from a run's threads while the test looks on.
class FolderDouble : public LocalFileSystem {
public:
    enum class Step { None, Open, ReadList, Write, Name, Flush };

    static bool never(const QString&) { return false; }

    using LocalFileSystem::LocalFileSystem;
    ~FolderDouble() override { release(); }

    // Faults and hooks, set before the run.
    std::function<bool(const QString& path)> failRead = never;
    // Reading fails with an I/O error once the file is open and more than this many of its bytes are read, as a
    // disk or a server that fails half-way does. Negative: never.
    qint64 readFailsAfterBytes = -1;
    // Runs before every read; a test can remove or replace the file here.
    std::function<void(const QString& path)> beforeRead = [](const QString&) {};
    // Runs after every piece of a file read, told how many bytes are read so far.
    std::function<void(qint64 bytesRead)> whileReading = [](qint64) {};
    // Runs before the write of every page's bytes, told how many writes came before.
    std::function<void(int write)> beforeWrite = [](int) {};
    // Stops the write of a page's bytes part-way, as a full disk would; told how many writes came before.
    std::function<bool(int write)> failWrite = [](int) { return false; };
    // Naming the file fails, as when the test whether the name is taken meets an I/O error on the folder.
    std::function<bool(const QString& path)> failExistenceTest = never;
    // The name counts as taken though it is free.
    std::function<bool(const QString& path)> seemsTaken = never;
    // The disk fills up after this many new files: every later write stops part-way. Negative: never.
    int newFilesBeforeDiskFull = -1;
    // The folder turns read-only after this many new files: creating a file is refused. Negative: never.
    int newFilesBeforeReadOnly = -1;
    // Putting what was written on the disk fails.
    bool failFlush = false;
    // The disk takes this many waits for a flush, each as long as the run waits, then as long as the real one, before
    // it has taken everything.
    // Negative: it never does.
    int waitsBeforeFlushed = 0;
    // How long each call of the folder's takes (the write, the look at its path and the naming of a page), as on a
    // server at a distance; each is answered.
    std::chrono::milliseconds callsTake { 0 };
    // Runs before every wait for the flush, told how many came before.
    std::function<void(int wait)> beforeFlushWait = [](int) {};
    // Pages are kept in pages() instead of being written to the disk. A name is free there unless seemsTaken()
    // says it is or a page already has it. Without keepPages nothing is kept, not even the names tried, for a test
    // that measures the run's own memory.
    bool pagesInMemory = false;
    bool keepPages = true;

    // What the run did; read once it is over, but for pages() and named(), which can be read meanwhile.
    int newFilesWritten = 0;
    int writes = 0; // every write of a page's bytes, failed or not
    QStringList writeAttempts; // every path a file was given or tried to be given, in order
    int flushes = 0;
    int flushWaits = 0; // every wait for a flush, over or not

    // The threads that wrote pages' bytes.
    std::set<std::thread::id> writingThreads() const
    {
        const std::lock_guard lock(mutex_);
        return writingThreads_;
    }
    QMap<QString, QByteArray> pages() const
    {
        const std::lock_guard lock(mutex_);
        return pages_;
    }
    // The file names pages were given, in order.
    QStringList named() const
    {
        const std::lock_guard lock(mutex_);
        return named_;
    }
    // The file name keyword i's page got in the last run, whose outcome is given; empty when it got none.
    QString pageName(const RunResult& result, qsizetype i) const
    {
        if (!result.outcomes.written(i))
            return {};
        qsizetype before = 0;
        for (qsizetype k = 0; k < i; ++k)
            before += result.outcomes.written(k) ? 1 : 0;
        const QStringList names = named();
        return names.value(names.size() - result.pagesWritten + before);
    }

    // The call'th time the run reaches the step, it waits there until release().
    void stallAt(Step step, int call = 1)
    {
        const std::lock_guard lock(mutex_);
        stallAt_ = step;
        atCall_ = call;
    }
    // Waits until a call is held at the step; false after atMost.
    bool waitUntilStalled(std::chrono::milliseconds atMost = std::chrono::seconds(30))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, atMost, [this] { return stalled_; });
    }
    // Whether a call is still held at the step.
    bool stalled() const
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

    ReadOutcome readFile(const QString& path, ChunkSink& sink) override
    {
        return read(path, sink, [&](ChunkSink& s) { return LocalFileSystem::readFile(path, s); });
    }

    std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& error) override
    {
        pass(Step::Open);
        std::unique_ptr<OpenFolder> real = LocalFileSystem::openFolder(path, error);
        return real ? std::make_unique<Folder>(*this, path, std::move(real)) : nullptr;
    }

private:
    bool reached(int limit) const { return limit >= 0 && newFilesWritten >= limit; }

    void takeTheCallsTime(const AnsweredCalls& answered) const
    {
        if (callsTake.count() == 0)
            return;
        std::this_thread::sleep_for(callsTake);
        answered();
    }

    // Holds the call if it is the one to stall.
    void pass(Step step)
    {
        std::unique_lock lock(mutex_);
        if (step != stallAt_ || ++calls_ != atCall_)
            return;
        stalled_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }

    // Passes the bytes read on, with the faults and hooks of reading.
    class WatchedSink : public ChunkSink {
    public:
        WatchedSink(FolderDouble& owner, ChunkSink& sink)
            : owner_(owner)
            , sink_(sink)
        {
        }
        bool start(qint64 size) override { return sink_.start(size); }
        bool add(QByteArrayView bytes) override
        {
            read_ += bytes.size();
            failed = owner_.readFailsAfterBytes >= 0 && read_ > owner_.readFailsAfterBytes;
            if (failed || !sink_.add(bytes))
                return false;
            owner_.whileReading(read_);
            return true;
        }
        bool failed = false;

    private:
        FolderDouble& owner_;
        ChunkSink& sink_;
        qint64 read_ = 0;
    };

    // A read by path, or in a folder held open.
    template <typename Read> ReadOutcome read(const QString& path, ChunkSink& sink, Read realRead)
    {
        pass(Step::ReadList);
        beforeRead(path);
        ReadOutcome failed;
        failed.systemError = systemText::diskFault;
        if (failRead(path))
            return failed;
        WatchedSink watched(*this, sink);
        const ReadOutcome outcome = realRead(watched);
        return watched.failed ? failed : outcome;
    }

    // A page: on the disk through the real layer, or in memory.
    class Page : public PendingFile {
    public:
        Page(FolderDouble& owner, const QString& folder, std::unique_ptr<PendingFile> real, const QByteArray& bytes,
            const AnsweredCalls& answered)
            : owner_(owner)
            , folder_(folder)
            , real_(std::move(real))
            , bytes_(!real_ && owner.keepPages ? bytes : QByteArray())
            , answered_(answered)
        {
        }
        NewFileResult name(const QString& fileName, QString& error) override
        {
            owner_.pass(Step::Name);
            owner_.takeTheCallsTime(answered_);
            const QString path = folder_ + u'/' + fileName;
            if (owner_.keepPages) {
                const std::lock_guard lock(owner_.mutex_);
                owner_.writeAttempts.append(path);
            }
            if (owner_.seemsTaken(path))
                return NewFileResult::AlreadyExists;
            if (owner_.failExistenceTest(path)) {
                error = systemText::diskFault;
                return NewFileResult::Failed;
            }
            NewFileResult result = NewFileResult::Written;
            const std::lock_guard lock(owner_.mutex_);
            if (real_)
                result = real_->name(fileName, error);
            else if (owner_.pages_.contains(fileName))
                result = NewFileResult::AlreadyExists;
            else if (owner_.keepPages)
                owner_.pages_.insert(fileName, bytes_);
            if (result == NewFileResult::Written) {
                ++owner_.newFilesWritten;
                if (owner_.keepPages)
                    owner_.named_.append(fileName);
            }
            return result;
        }

    private:
        FolderDouble& owner_;
        QString folder_;
        std::unique_ptr<PendingFile> real_;
        QByteArray bytes_;
        const AnsweredCalls& answered_;
    };

    class Folder : public OpenFolder {
    public:
        Folder(FolderDouble& owner, const QString& path, std::unique_ptr<OpenFolder> real)
            : owner_(owner)
            , path_(path)
            , real_(std::move(real))
        {
        }
        ReadOutcome readFile(const QString& fileName, ChunkSink& sink) override
        {
            return owner_.read(
                path_ + u'/' + fileName, sink, [&](ChunkSink& s) { return real_->readFile(fileName, s); });
        }
        void countAnswersIn(std::atomic<quint64>& counter) override
        {
            OpenFolder::countAnswersIn(counter);
            real_->countAnswersIn(counter);
        }
        std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error, int lane) override
        {
            int write = 0;
            {
                const std::lock_guard lock(owner_.mutex_);
                write = owner_.writesBegun_++;
            }
            owner_.beforeWrite(write);
            owner_.pass(Step::Write);
            owner_.takeTheCallsTime(answered_);
            bool readOnly = false;
            bool diskFull = false;
            {
                const std::lock_guard lock(owner_.mutex_);
                ++owner_.writes;
                owner_.writingThreads_.insert(std::this_thread::get_id());
                readOnly = owner_.reached(owner_.newFilesBeforeReadOnly);
                diskFull = owner_.reached(owner_.newFilesBeforeDiskFull);
            }
            if (readOnly) {
                error = systemText::accessDenied;
                return nullptr;
            }
            if (diskFull || owner_.failWrite(write)) {
                // Part of the bytes reach the disk before it refuses more; the real layer drops them again.
                if (!owner_.pagesInMemory)
                    real_->write(bytes.first(bytes.size() / 2), error, lane);
                error = systemText::diskFull;
                return nullptr;
            }
            if (owner_.pagesInMemory)
                return std::make_unique<Page>(owner_, path_, nullptr, bytes, answered_);
            std::unique_ptr<PendingFile> file = real_->write(bytes, error, lane);
            if (!file)
                return nullptr;
            return std::make_unique<Page>(owner_, path_, std::move(file), bytes, answered_);
        }
        bool stillAtItsPath() override
        {
            owner_.takeTheCallsTime(answered_);
            return owner_.pagesInMemory || real_->stillAtItsPath();
        }
        QString connectionLost() override { return real_->connectionLost(); }
        bool flush(std::chrono::milliseconds atMost, QString& error) override
        {
            const int wait = waits_++;
            if (wait == 0) {
                owner_.pass(Step::Flush);
                ++owner_.flushes;
            }
            ++owner_.flushWaits;
            owner_.beforeFlushWait(wait);
            if (owner_.waitsBeforeFlushed < 0 || wait < owner_.waitsBeforeFlushed) {
                // As a disk still taking the pages answers: once the wait is over.
                std::this_thread::sleep_for(atMost);
                return false;
            }
            if (owner_.failFlush) {
                error = systemText::diskFault;
                return true;
            }
            // The real disk's pace would make the waits a test counts vary.
            while (!real_->flush(atMost, error)) { }
            return true;
        }
        bool wroteFilesInPlace() const override { return real_->wroteFilesInPlace(); }

    private:
        FolderDouble& owner_;
        QString path_;
        std::unique_ptr<OpenFolder> real_;
        int waits_ = 0; // for this folder's flush
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Step stallAt_ = Step::None;
    int atCall_ = 1;
    int calls_ = 0;
    bool stalled_ = false;
    bool released_ = false;
    QMap<QString, QByteArray> pages_;
    QStringList named_;
    int writesBegun_ = 0;
    std::set<std::thread::id> writingThreads_;
};
