#pragma once

#include "platform/file_system.h"
#include "platform/path_kind.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class FolderCalls;

// A regular file opened for reading. Opening never waits, whatever stands at the path: a named pipe without a
// writer, a device, a socket or a folder is seen for what it is and refused.
class RegularFile {
public:
    enum class Opened { File, NotAFile, Failed };

    RegularFile() = default;
    // On Linux, a file of a folder whose system calls are made by a process of their own (folder_calls_linux.h).
    explicit RegularFile(FolderCalls* calls)
        : calls_(calls)
    {
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // error says what stands at the path when it is not a file ("a named pipe"), or why opening failed.
    Opened open(const QString& path, QString& error);
    // The file of that name in a folder held open: folder is its descriptor on Linux, where the name is looked
    // up in the folder itself, and its handle on Windows, where the folder is held so that nobody can rename
    // it and the name is looked up by the folder's path.
    Opened openIn(qintptr folder, const QString& name, QString& error);
    // The file's size as it was opened.
    qint64 size() const { return opened_.size; }
    // Up to max bytes; 0 at the end of the file, -1 with error set when reading failed.
    qint64 read(char* into, qint64 max, QString& error);
    // Reads the file into sink, a piece at a time, and no more than the size it was opened with: a file that
    // grows while it is read cannot make the reading endless. A file that ends early, has bytes past that
    // size, or another size or time of last write once read, is Changed.
    ReadResult readInto(ChunkSink& sink, QString& error);

    // What tells a file's content apart: which file it is, its size and when it was last written.
    struct State {
        quint64 device = 0;
        quint64 file = 0;
        qint64 size = 0;
        qint64 written = 0;
        qint64 writtenFraction = 0;
        bool operator==(const State&) const = default;
    };

private:
    // The open file's state as the system tells it now; nothing when it cannot tell.
    std::optional<State> stateNow() const;
    // Opening failed: a socket, for one, cannot be opened at all. Anything but a file there is named for what it
    // is; otherwise error keeps the system's reason.
    static Opened refusedOrFailed(PathKind kind, QString& error);

    FolderCalls& calls() const; // Linux: the folder's, or made on the calling thread
    FolderCalls* calls_ = nullptr; // unused on Windows
    qintptr handle_ = -1;
    State opened_;
};

// Reads a file just opened into sink, or tells why it was not opened.
ReadResult readRegularFile(RegularFile& file, RegularFile::Opened opened, ChunkSink& sink, QString& error);
