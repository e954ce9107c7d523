// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_system.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A regular file read whole. Opening never waits, whatever stands at the path: a named pipe without a writer, a
// device, a socket or a folder is seen for what it is and refused.
class RegularFile {
public:
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens the file at the path, or the one of that name in a folder held open (see openIn), and reads it into
    // sink, a piece at a time, and no more than the size it was opened with: a file that grows while it is read
    // cannot make the reading endless. A file that ends early, has bytes past that size, or another size or time
    // of last write once read, is Changed.
    static ReadOutcome readWhole(const QString& name, ChunkSink& sink, std::optional<qintptr> folder = std::nullopt);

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
    RegularFile() = default;

    // False, with outcome saying why, when the path holds no file or it cannot be opened.
    bool open(const QString& path, ReadOutcome& outcome);
    // The file of that name in a folder held open: folder is its descriptor on Linux, where the name is looked
    // up in the folder itself, and its handle on Windows, where the folder is held so that nobody can rename
    // it and the name is looked up by the folder's path.
    bool openIn(qintptr folder, const QString& name, ReadOutcome& outcome);
    ReadOutcome readInto(ChunkSink& sink);
    // Up to max bytes; 0 at the end of the file, -1 with error set when reading failed.
    qint64 read(char* into, qint64 max, QString& error);
    // The open file's state as the system tells it now; nothing when it cannot tell.
    std::optional<State> stateNow() const;
    // Opening failed: anything but a file there is named for what it is; nothing there, or a link to nothing, is
    // missing; otherwise the file is there and the system's reason says why it could not be opened.
    static bool refused(PathKind kind, bool nothingThere, const QString& systemError, ReadOutcome& outcome);

    qintptr handle_ = -1;
    State opened_;
};
