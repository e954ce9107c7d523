#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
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

// Writes files into a folder held open under no name and names them, in the best way its file system takes.
class PageNaming {
public:
    // folder: the folder's descriptor, held by its owner for as long as this lives.
    PageNaming(int folder, Naming best)
        : fd_(folder)
        , ways_(best)
    {
    }

    // The bytes in a new file of the folder that has no name yet, or nothing with error set.
    std::unique_ptr<PendingFile> write(QByteArrayView bytes, QString& error);
    bool wroteFilesInPlace() const { return ways_.wroteFilesInPlace(); }

    int fd() const { return fd_; }
    NamingWays& ways() { return ways_; }
    // A new file under a temporary name with the bytes in it, locked: its descriptor, or -1 with error set.
    int writeTemporaryFile(QByteArrayView bytes, QByteArray& name, QString& error);

    // Whether the name still leads to the file held open: some FUSE file systems count no links for any file.
    bool stillNamed(const QByteArray& name, const struct stat& held) const
    {
        struct stat named { };
        return fstatat(fd_, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino;
    }

private:
    int createTemporaryFile(QByteArray& name, QString& error);

    int fd_;
    NamingWays ways_;
    int temporaryNames_ = 0;
};
