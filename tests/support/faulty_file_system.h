#pragma once

#include "platform/file_system.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

// The real file system with faults switched on by tests: a disk that fills up, a write that stops part-way,
// a folder that turns read-only, a file that cannot be read, an existence test that fails. Faults happen
// where the real layer meets them, and the double answers as the real layer does (a write that fails part-way
// leaves no file).
class FaultyFileSystem : public LocalFileSystem {
public:
    static bool never(const QString&) { return false; }

    std::function<bool(const QString& path)> failRead = never;
    // Runs before every read; a test can remove or replace the file here.
    std::function<void(const QString& path)> beforeRead = [](const QString&) {};
    // Fails the write of a new file after creating it with part of its bytes, as a full disk would.
    std::function<bool(const QString& path)> failWrite = never;
    // Creating the file fails, and so does the test whether the name is taken (an I/O error on the folder).
    std::function<bool(const QString& path)> failExistenceTest = never;
    // The existence test answers "taken" though the name is free.
    std::function<bool(const QString& path)> seemsTaken = never;
    // The disk fills up after this many new files: every later write stops part-way. Negative: never.
    int newFilesBeforeDiskFull = -1;
    // The folder turns read-only after this many new files: creating a file is refused. Negative: never.
    int newFilesBeforeReadOnly = -1;

    int newFilesWritten = 0;
    QStringList writeAttempts; // every path a new file was tried at, in order

    ReadResult readFile(const QString& path, ChunkSink& sink, QString& error) override
    {
        beforeRead(path);
        if (failRead(path)) {
            error = QStringLiteral("Input/output error");
            return ReadResult::Failed;
        }
        return LocalFileSystem::readFile(path, sink, error);
    }

    NewFileResult writeNewFile(const QString& path, QByteArrayView bytes, QString& error) override
    {
        writeAttempts.append(path);
        if (reached(newFilesBeforeReadOnly)) {
            if (const QFileInfo info(path); info.exists() || info.isSymLink())
                return NewFileResult::AlreadyExists;
            error = QStringLiteral("Permission denied");
            return NewFileResult::Failed;
        }
        if (seemsTaken(path))
            return NewFileResult::AlreadyExists;
        if (failExistenceTest(path)) {
            error = QStringLiteral("Input/output error");
            return NewFileResult::Failed;
        }
        if (reached(newFilesBeforeDiskFull) || failWrite(path))
            return writePartOfAndFail(path, bytes, error);
        const NewFileResult result = LocalFileSystem::writeNewFile(path, bytes, error);
        if (result == NewFileResult::Written)
            ++newFilesWritten;
        return result;
    }

private:
    bool reached(int limit) const { return limit >= 0 && newFilesWritten >= limit; }

    NewFileResult writePartOfAndFail(const QString& path, QByteArrayView bytes, QString& error)
    {
        const NewFileResult created = LocalFileSystem::writeNewFile(path, bytes.first(bytes.size() / 2), error);
        if (created != NewFileResult::Written)
            return created;
        QFile::remove(path);
        error = QStringLiteral("No space left on device");
        return NewFileResult::Failed;
    }
};
