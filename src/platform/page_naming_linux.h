#pragma once

#include "platform/file_system.h"
#include "platform/folder_calls_linux.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

inline QString systemError(int code)
{
    return qt_error_string(code);
}

using Naming = LocalFileSystem::Naming;

// The ways of writing and naming files that the folder's file system takes, learnt from its refusals: a way
// it refuses is given up for the next one for as long as the folder is held.
class NamingWays {
public:
    explicit NamingWays(Naming best);

    Naming way() const { return way_; }
    void fallBackTo(Naming worse) { way_ = std::max(way_, worse); }
    // Only a privileged process may link a descriptor directly; others link it through /proc.
    bool linkThroughProc() const { return linkThroughProc_; }
    void onlyLinkThroughProc() { linkThroughProc_ = true; }
    bool wroteFilesInPlace() const { return wroteFilesInPlace_; }
    void wroteAFileInPlace() { wroteFilesInPlace_ = true; }

private:
    Naming way_;
    bool linkThroughProc_ = false;
    bool wroteFilesInPlace_ = false;
};

// What a way of naming answered when it was tried on a scratch file in the folder: 0 for each call that
// worked, else its errno.
struct WayAnswer {
    int created = 0; // the scratch file's creation
    int named = 0; // its naming under a free name
};

// The way a folder's pages are written, chosen from what the folder answered when each way, best first, was tried
// on a scratch file: the first that named one (a taken name refused counts: the call works), else in place where
// a file could be created, as an exclusive create of the page's own name then works too. Where no scratch file
// could be created at all, best: the pages tell why, as nothing was learnt.
Naming chooseNaming(Naming best, const std::function<WayAnswer(Naming)>& tryWay);

// Writes files into a folder held open under no name and names them, in the best way its file system takes.
// The way is chosen once, before the first file: a file system may refuse a way in any manner (an rclone mount
// answers a rename without replacing with EINVAL and a link with EIO), and no page is lost to that.
class PageNaming {
public:
    // folder: the folder's descriptor, held by its owner for as long as this lives, as are the calls made on it.
    PageNaming(int folder, FolderCalls& calls, Naming best)
        : fd_(folder)
        , calls_(calls)
        , ways_(best)
    {
    }

    // The bytes in a new file of the folder that has no name yet, or nothing with error set.
    std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString& error);
    bool wroteFilesInPlace() const { return ways_.wroteFilesInPlace(); }

    int fd() const { return fd_; }
    FolderCalls& calls() const { return calls_; }
    NamingWays& ways() { return ways_; }
    // A new file under a temporary name with the bytes in it, locked: its descriptor, or -1 with error set.
    int writeTemporaryFile(QByteArrayView bytes, QByteArray& name, QString& error);

    // Whether the name still leads to the file held open: some FUSE file systems count no links for any file.
    bool stillNamed(const QByteArray& name, const struct stat& held) const
    {
        struct stat named { };
        return calls_.fstatat(fd_, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino;
    }

private:
    int createTemporaryFile(QByteArray& name, QString& error);
    // Tries a way on a scratch file under a temporary name, which a start-up clean-up removes should the program
    // be ended meanwhile, and takes the file away again.
    WayAnswer tryOnScratch(Naming way);

    int fd_;
    FolderCalls& calls_;
    NamingWays ways_;
    int temporaryNames_ = 0;
    bool wayChosen_ = false;
};
