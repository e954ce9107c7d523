// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/path_kind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

// Takes a file's bytes as they are read, a piece at a time.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    // The file's size as it was opened, before its first byte; false stops the reading there.
    virtual bool start(qint64 size) = 0;
    // The next bytes of the file; false stops the reading.
    virtual bool add(QByteArrayView bytes) = 0;
};

// How reading a file ended. Changed: the file was cut, grew, or was written to while it was read, so that what
// was read is not what it holds, nor what it held.
struct ReadOutcome {
    enum Result { Read, Missing, NotAFile, Failed, Stopped, Changed };
    Result result = Failed;
    PathKind found = PathKind::File; // NotAFile: what stands at the path instead
    QString systemError; // Failed: the system's reason, whether the file could not be opened or failed half-way
};

enum class NewFileResult { Written, AlreadyExists, Failed };

// A file written whole in a folder but not yet under its name: nobody sees it as a page until it is named. If
// it gets no name it is removed, and if the program is ended meanwhile it leaves no page behind.
class PendingFile {
public:
    // Removes the file when it got no name; a named one's temporary name, where it had one, goes now. Either can
    // wait on the folder.
    virtual ~PendingFile() = default;
    // Gives the file the name in one step, only if no file, folder or link has it yet; a taken name leaves the
    // file pending, so that another name can be tried.
    virtual NewFileResult name(const QString& fileName, QString& error) = 0;
};

// Counts the calls a folder answers, once it is told where: a folder that answers each call, however slowly, is
// then told from one that stopped answering.
class AnsweredCalls {
public:
    void countIn(std::atomic<quint64>* counter) { counter_ = counter; }
    void operator()() const
    {
        if (counter_)
            counter_->fetch_add(1, std::memory_order_relaxed);
    }

private:
    std::atomic<quint64>* counter_ = nullptr;
};

// A folder held open while files are written into it: every file goes into the folder that was there when it
// was opened, whatever happens to its path meanwhile.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;
    // From now on every call this folder makes of the system and gets its answer to, reading aside, adds one to the
    // counter, which outlives the folder.
    virtual void countAnswersIn(std::atomic<quint64>& counter) { answered_.countIn(&counter); }
    // Reads the regular file of that name in this folder into sink, as FileSystem::readFile does, whatever
    // the folder's path leads to meanwhile.
    virtual ReadOutcome readFile(const QString& fileName, ChunkSink& sink) = 0;
    // Writes that go on at the same time, each on a thread of its own, that a folder at a distance keeps apart.
    static constexpr int lanes = 4;
    // The bytes in a new file of the folder that has no name yet, or nothing with error set. Taken as a QByteArray,
    // whose bytes a pending file can keep without a copy. lane: 0, or for pages written at the same time on
    // several threads, the thread's own from 1 to lanes, each written on by one thread at a time: where the files
    // wait for their names under temporary names, each lane's wait in a folder of their own, so that the changes
    // one lane makes to a folder do not queue behind another's.
    virtual std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error, int lane = 0) = 0;
    // False once the folder's path leads elsewhere or nowhere: the folder was moved, deleted or replaced, or it
    // cannot be reached any more (connectionLost() tells).
    virtual bool stillAtItsPath() = 0;
    // The system's reason when the folder itself cannot be reached any more, the connection to its file system
    // lost (a network or FUSE mount whose server or process went away); empty otherwise.
    virtual QString connectionLost() { return {}; }
    // Puts everything written on the folder's disk. The first call starts it; each call waits at most atMost and is
    // true once the disk has taken everything, or has reported a fault, now or while the files were written (then in
    // error). A flush nobody waits for to its end goes on by itself after the folder is let go.
    virtual bool flush(std::chrono::milliseconds atMost, QString& error) = 0;
    // Whether a file was written under its own name from its first byte, as on a file system that can neither
    // rename without replacing nor link (exFAT and FAT through FUSE): had the program been ended meanwhile,
    // such a file would have been left incomplete.
    virtual bool wroteFilesInPlace() const { return false; }

protected:
    AnsweredCalls answered_;
};

// The file-system operations the program relies on. Behind an interface so that tests can make the
// disk fill up or turn read-only without breaking the machine.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool FolderExists(const QString& path) = 0;
    // Creates the last level of the path only; false with the system's reason when the folder is not there
    // afterwards.
    virtual bool CreateFolder(const QString& path, QString& systemError) = 0;
    // True only for a file (not a folder) of that name.
    virtual bool FileExists(const QString& path) = 0;

    // Reads a regular file into sink, the bytes it held when it was opened, without ever holding them all; a
    // file that changes meanwhile is Changed. Anything else is refused at once, without waiting on it.
    virtual ReadOutcome readFile(const QString& path, ChunkSink& sink) = 0;

    // The folder held open for writing, or nothing with the system's reason.
    virtual std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& systemError) = 0;

    // Removes what killed runs of the program left in the folder: regular files under a temporary name that no
    // live copy of the program holds, wherever that copy runs.
    virtual void removeAbandonedFiles(const QString& folder) = 0;

    // Creates the file with its bytes only if no file or folder of that name exists: it appears whole, or not at
    // all.
    NewFileResult writeNewFile(const QString& path, const QByteArray& bytes, QString& error);
};

// The real file system of the machine.
class LocalFileSystem : public FileSystem {
public:
    // How a page is written under no name and then named, best first (which file systems need which:
    // publishing_linux.h). A way the folder's file system refuses is given up for the next one, for the rest of the
    // run; tests begin further down to try the others. The last writes the file under its own name, where a file
    // system offers nothing better. Windows has temporary names only.
    enum class Naming { UnnamedFile, TemporaryName, InPlace };
    explicit LocalFileSystem(Naming best = Naming::UnnamedFile)
        : best_(best)
    {
    }

    bool FolderExists(const QString& path) override;
    bool CreateFolder(const QString& path, QString& systemError) override;
    bool FileExists(const QString& path) override;
    ReadOutcome readFile(const QString& path, ChunkSink& sink) override;
    std::unique_ptr<OpenFolder> openFolder(const QString& path, QString& systemError) override;
    void removeAbandonedFiles(const QString& folder) override;

private:
    // Makes the last level of the path; false with the system's reason ("Read-only file system").
    static bool makeFolder(const QString& path, QString& systemError);

    Naming best_; // unused on Windows
};

// The name a file has while it is written, on systems where it cannot be written under no name: never a page's
// name. The process that writes it holds it locked (on Windows: open without sharing) until it is named, so that
// the start-up clean-up of any other copy, in another PID namespace or on another machine, leaves it alone.
QString temporaryFileName(qint64 processId, int attempt);
// The folder in the working folder where pages written at the same time wait under their temporary names, each
// lane in a folder of its own named by its number (1 to OpenFolder::lanes), on systems where files cannot be
// written under no name. Made for a run that needs it and removed once it is empty again.
inline constexpr char temporaryFolderName[] = ".kwpages-temporary";
// Whether the name is exactly one that temporaryFileName() makes: ".kwpages-", a process id of 1 to 2^32 - 1,
// "-", an attempt of 1 to 2^31 - 1, ".tmp", the numbers without leading zeros.
bool isTemporaryFileName(const QString& name);
