#pragma once

#include <QString>
#include <QtGlobal>

// A regular file opened for reading. Opening never waits, whatever stands at the path: a named pipe without a
// writer, a device, a socket or a folder is seen for what it is and refused.
class RegularFile {
public:
    enum class Opened { File, NotAFile, Failed };

    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // error says what stands at the path when it is not a file ("a named pipe"), or why opening failed.
    Opened open(const QString& path, QString& error);
    // The file's size as it was opened.
    qint64 size() const { return size_; }
    // Up to max bytes; 0 at the end of the file, -1 with error set when reading failed.
    qint64 read(char* into, qint64 max, QString& error);

private:
    // Opening failed: a socket, for one, cannot be opened at all. Anything but a file there is named for what it
    // is; otherwise error keeps the system's reason.
    static Opened refusedOrFailed(const QString& path, QString& error);

    qintptr handle_ = -1;
    qint64 size_ = 0;
};
