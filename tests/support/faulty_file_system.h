#pragma once

#include "platform/file_system.h"

#include <QStringList>

#include <functional>

// The real file system with faults switched on by tests: a disk that fills up, a write that stops part-way,
// a folder that turns read-only, a file that cannot be read, a name that cannot be tested, a disk that fails
// to flush. Faults happen where the real layer meets them, and the double answers as the real layer does (a
// write that fails part-way leaves no file).
class FaultyFileSystem : public LocalFileSystem {
public:
    static bool never(const QString&) { return false; }

    std::function<bool(const QString& path)> failRead = never;
    // Reading fails with an I/O error once the file is open and more than this many of its bytes are read, as a
    // disk or a server that fails half-way does. Negative: never.
    qint64 readFailsAfterBytes = -1;
    // Runs before every read; a test can remove or replace the file here.
    std::function<void(const QString& path)> beforeRead = [](const QString&) {};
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
    // The disk takes this many waits for a flush, then as long as the real one, before it has taken everything.
    // Negative: it never does.
    int waitsBeforeFlushed = 0;

    int newFilesWritten = 0;
    int writes = 0; // every write of a page's bytes, failed or not
    QStringList writeAttempts; // every path a file was given or tried to be given, in order
    int flushes = 0;
    int flushWaits = 0; // every wait for a flush, over or not

    ReadResult readFile(const QString& path, ChunkSink& sink, QString& error) override
    {
        return read(path, sink, error, [&](ChunkSink& s) { return LocalFileSystem::readFile(path, s, error); });
    }

    std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& error) override
    {
        std::unique_ptr<OpenFolder> real = LocalFileSystem::openFolder(path, error);
        if (!real)
            return nullptr;
        return std::make_unique<Folder>(*this, path, std::move(real));
    }

private:
    bool reached(int limit) const { return limit >= 0 && newFilesWritten >= limit; }

    // Passes the bytes read on until readFailsAfterBytes are passed.
    class FailingSink : public ChunkSink {
    public:
        FailingSink(ChunkSink& sink, qint64 failAfter)
            : sink_(sink)
            , failAfter_(failAfter)
        {
        }
        bool start(qint64 size) override { return sink_.start(size); }
        bool add(QByteArrayView bytes) override
        {
            read_ += bytes.size();
            failed = failAfter_ >= 0 && read_ > failAfter_;
            return !failed && sink_.add(bytes);
        }
        bool failed = false;

    private:
        ChunkSink& sink_;
        qint64 failAfter_;
        qint64 read_ = 0;
    };

    // A read by path, or in a folder held open, with the faults of reading.
    template <typename Read> ReadResult read(const QString& path, ChunkSink& sink, QString& error, Read realRead)
    {
        beforeRead(path);
        if (failRead(path)) {
            error = QStringLiteral("Input/output error");
            return ReadResult::Failed;
        }
        FailingSink failing(sink, readFailsAfterBytes);
        const ReadResult result = realRead(failing);
        if (!failing.failed)
            return result;
        error = QStringLiteral("Input/output error");
        return ReadResult::Failed;
    }

    class File : public PendingFile {
    public:
        File(FaultyFileSystem& faults, const QString& folder, std::unique_ptr<PendingFile> real)
            : faults_(faults)
            , folder_(folder)
            , real_(std::move(real))
        {
        }
        NewFileResult name(const QString& fileName, QString& error) override
        {
            const QString path = folder_ + u'/' + fileName;
            faults_.writeAttempts.append(path);
            if (faults_.seemsTaken(path))
                return NewFileResult::AlreadyExists;
            if (faults_.failExistenceTest(path)) {
                error = QStringLiteral("Input/output error");
                return NewFileResult::Failed;
            }
            const NewFileResult result = real_->name(fileName, error);
            if (result == NewFileResult::Written)
                ++faults_.newFilesWritten;
            return result;
        }

    private:
        FaultyFileSystem& faults_;
        QString folder_;
        std::unique_ptr<PendingFile> real_;
    };

    class Flush : public FolderFlush {
    public:
        Flush(FaultyFileSystem& faults, std::unique_ptr<FolderFlush> real)
            : faults_(faults)
            , real_(std::move(real))
        {
        }
        bool wait(std::chrono::milliseconds atMost, QString& error) override
        {
            const int wait = faults_.flushWaits++;
            if (faults_.waitsBeforeFlushed < 0 || wait < faults_.waitsBeforeFlushed)
                return false;
            if (faults_.failFlush) {
                error = QStringLiteral("Input/output error");
                return true;
            }
            // The real disk's pace would make the waits a test counts vary.
            while (!real_->wait(atMost, error)) { }
            return true;
        }

    private:
        FaultyFileSystem& faults_;
        std::unique_ptr<FolderFlush> real_;
    };

    class Folder : public OpenFolder {
    public:
        Folder(FaultyFileSystem& faults, const QString& path, std::unique_ptr<OpenFolder> real)
            : faults_(faults)
            , path_(path)
            , real_(std::move(real))
        {
        }
        ReadResult readFile(const QString& fileName, ChunkSink& sink, QString& error) override
        {
            return faults_.read(path_ + u'/' + fileName, sink, error,
                [&](ChunkSink& s) { return real_->readFile(fileName, s, error); });
        }
        std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString& error) override
        {
            const int write = faults_.writes++;
            if (faults_.reached(faults_.newFilesBeforeReadOnly)) {
                error = QStringLiteral("Permission denied");
                return nullptr;
            }
            if (faults_.reached(faults_.newFilesBeforeDiskFull) || faults_.failWrite(write)) {
                // Part of the bytes reach the disk before it refuses more; the real layer drops them again.
                real_->write(bytes.first(bytes.size() / 2), error);
                error = QStringLiteral("No space left on device");
                return nullptr;
            }
            std::unique_ptr<PendingFile> file = real_->write(bytes, error);
            if (!file)
                return nullptr;
            return std::make_unique<File>(faults_, path_, std::move(file));
        }
        bool stillAtItsPath() override { return real_->stillAtItsPath(); }
        QString connectionLost() override { return real_->connectionLost(); }
        std::unique_ptr<FolderFlush> flush() override
        {
            ++faults_.flushes;
            return std::make_unique<Flush>(faults_, real_->flush());
        }
        bool wroteFilesInPlace() const override { return real_->wroteFilesInPlace(); }

    private:
        FaultyFileSystem& faults_;
        QString path_;
        std::unique_ptr<OpenFolder> real_;
    };
};
