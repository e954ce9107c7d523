#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Takes a file's bytes as they are read, a piece at a time.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    // The file's size as it was opened, before its first byte; false stops the reading there.
    virtual bool start(qint64 size) = 0;
    // The next bytes of the file; false stops the reading.
    virtual bool add(QByteArrayView bytes) = 0;
};

// The file-system operations the program relies on. Behind an interface so that tests can make the
// disk fill up or turn read-only without breaking the machine.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool FolderExists(const QString& path) = 0;
    // Creates the last level of the path only; returns false and sets error when the folder is not there afterwards.
    virtual bool CreateFolder(const QString& path, QString& error) = 0;
    // True only for a file (not a folder) of that name.
    virtual bool FileExists(const QString& path) = 0;
    // Creates an empty file, replacing an existing one.
    virtual bool CreateTextFile(const QString& path, QString& error) = 0;

    enum class ReadResult { Read, NotAFile, Failed, Stopped };
    // Reads a regular file into sink, the bytes it held when it was opened, without ever holding them all.
    // Anything else is refused at once, without waiting on it, and error then says what it is ("a named
    // pipe"); on a failure it says why.
    virtual ReadResult readFile(const QString& path, ChunkSink& sink, QString& error) = 0;

    enum class NewFileResult { Written, AlreadyExists, Failed };
    // Creates the file only if no file or folder of that name exists, in one step, and writes bytes into it.
    // A file whose write fails is removed again, so that no partial file is left.
    virtual NewFileResult writeNewFile(const QString& path, QByteArrayView bytes, QString& error) = 0;
};

// The real file system of the machine.
class LocalFileSystem : public FileSystem {
public:
    bool FolderExists(const QString& path) override;
    bool CreateFolder(const QString& path, QString& error) override;
    bool FileExists(const QString& path) override;
    bool CreateTextFile(const QString& path, QString& error) override;
    ReadResult readFile(const QString& path, ChunkSink& sink, QString& error) override;
    NewFileResult writeNewFile(const QString& path, QByteArrayView bytes, QString& error) override;
};
