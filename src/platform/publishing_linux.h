// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <memory>
#include <sys/types.h>

inline QString systemError(int code)
{
    return qt_error_string(code);
}

// Publishes pages in a folder held open, as careful writers publish a file: each is written whole where nobody sees
// it, then given its own name in one step that refuses a name already taken, and rolled back by unlinking when it
// gets none. The way is learnt from the pages themselves, best first: a call the folder's file system refuses as not
// supported there gives that way up for the next, for the page in hand and every later one, so that no page is lost
// to it. The ways, each with the file systems that need it:
//  - UnnamedFile: a file without a name (O_TMPFILE), linked to its name (through /proc, but for a privileged
//    process): local disks;
//  - TemporaryName: a file under a temporary name, held locked, linked to its name (the file held, as above, where
//    /proc can be had), then unlinked: FUSE and network file systems without files that have no name (sshfs);
//  - InPlace: the page created under its own name only where that name is free (O_EXCL), and written: file systems
//    with neither links nor a rename that refuses to replace (exFAT and FAT through FUSE, rclone mounts).
// What killed runs left under temporary names is removed by LocalFileSystem::removeAbandonedFiles, here too: only
// files that no copy of the program holds locked.
class PagePublisher {
public:
    using Naming = LocalFileSystem::Naming;

    // folder: the folder's descriptor, held by its owner for as long as this lives. onFuse: the folder is on a
    // FUSE mount, where a call that is not supported may fail as an I/O error does (rclone answers a link so).
    // answered: counts each call made of the folder's file system.
    PagePublisher(int folder, bool onFuse, Naming best, const AnsweredCalls& answered);

    // The bytes in a new file of the folder that has no name yet, or nothing with error set. Pages may be written
    // on several threads at once, and named on another.
    std::unique_ptr<PendingFile> write(const QByteArray& bytes, QString& error);
    bool wroteFilesInPlace() const { return wroteFilesInPlace_; }

private:
    friend class Page;

    // A page's bytes as they wait for its name: a descriptor, with a temporary name where the way needs one. The way
    // that writes in place has nothing before the name is known.
    struct Pending {
        Naming way = Naming::UnnamedFile; // the way it was written in, which another page may have given up since
        int fd = -1;
        QByteArray temporaryName;
        dev_t device = 0; // of the file, once it had to be looked at
        ino_t inode = 0;
    };

    // Writes the bytes in the way in use; false with errno's code when that fails for another reason than the way.
    bool prepare(QByteArrayView bytes, Pending& pending, int& code);
    // Names the pending bytes in the way they were written: 0, or errno's code (EEXIST for a taken name). Where /proc
    // can be had, the file held itself is linked, whatever its temporary name leads to by now.
    int nameOnce(Pending& pending, QByteArrayView bytes, const QByteArray& target);
    // Takes the pending bytes away unnamed.
    void discard(Pending& pending);
    bool refusedAsNotSupported(int code, Naming way) const;
    // Gives up the way for the next one, unless another page did already.
    void fallBack(Naming from);

    int writeTemporaryFile(QByteArrayView bytes, Pending& pending, int& code);
    int createTemporaryFile(Pending& pending, int& code);
    // Whether a temporary file just made and locked still has its name, which a clean-up may have taken before the
    // lock: asked only where the file is linked by that name.
    bool stillNamed(int fd, Pending& pending);
    // The page under its own name from its first byte: 0, or errno's code.
    int writeInPlace(QByteArrayView bytes, const QByteArray& target);
    // What a name leads to: the pending file itself (known by its descriptor, looked at once), another file, or
    // nothing that can be looked at. Asked once a call failed, so that a page named at once costs no look.
    enum class Named { Nothing, ThisPage, AnotherFile };
    Named whatIsNamed(const QByteArray& name, Pending& pending) const;

    int folder_;
    bool onFuse_;
    // Pages may be written on several threads at once.
    std::atomic<Naming> way_;
    std::atomic<bool> wroteFilesInPlace_ = false;
    std::atomic<int> temporaryNames_ = 0;
    qint64 processId_ = 0; // in the temporary names, asked of the system once
    bool procFds_ = false; // whether /proc can be had, through which any process links a descriptor
    std::atomic<bool> linkThroughProc_ = false; // only a privileged process may link a descriptor itself
    const AnsweredCalls& answered_;
};
